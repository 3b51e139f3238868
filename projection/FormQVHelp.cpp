#include "projection/FormQVHelp.h"

#include <QLabel>

namespace quor::show {

namespace {

constexpr int kScale = 2;      // the bar's picture at twice its size
constexpr int kMargin = 16;
constexpr int kLabelRow = 22;  // height of one row of names under the picture

} // namespace

FormQVHelp::FormQVHelp(const QPixmap& shot, const QList<BarMovie::Item>& items, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("帮助"));
    auto* picture = new QLabel(this);
    picture->setPixmap(shot.scaled(shot.size() * kScale, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setGeometry(kMargin, kMargin, shot.width() * kScale, shot.height() * kScale);

    // Names alternate between two rows so neighbours never overlap; a thin line leads up to the button.
    const int top = picture->geometry().bottom() + 8;
    int row = 0;
    for (const BarMovie::Item& it : items) {
        const int centre = kMargin + it.rect.center().x() * kScale;
        auto* line = new QLabel(this);
        line->setStyleSheet(QStringLiteral("background:#7a8696"));
        line->setGeometry(centre, top - 6, 1, 6 + row * kLabelRow);
        auto* name = new QLabel(it.tip, this);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->adjustSize();
        const int w = name->width() + 4;
        name->setGeometry(centre - w / 2, top + row * kLabelRow, w, kLabelRow);
        row = 1 - row;
    }

    auto* note = new QLabel(kBarKeysNote, this);
    note->adjustSize();
    note->move(kMargin, top + 2 * kLabelRow + 12);
    setFixedSize(qMax(picture->geometry().right(), note->geometry().right()) + kMargin,
                 note->geometry().bottom() + kMargin);
}

} // namespace quor::show
