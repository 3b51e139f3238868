#include "projection/FormZoom.h"

#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quor::show {

namespace {

const QString kLoadProc = QStringLiteral("Private Sub Form_Load/FormZoom");
const QString kChangeProc = QStringLiteral("Private Sub Text1_Change/FormZoom");
constexpr int kMinZoom = 50;
constexpr int kMaxZoom = 500;

} // namespace

FormZoom::FormZoom(PlayViewLinks links, QWidget* parent) : QDialog(parent), m_links(std::move(links))
{
    setObjectName(QStringLiteral("FormZoom"));
    setWindowTitle(QStringLiteral("放大比例"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    Text1 = new QLineEdit(this);
    Text1->setMaximumWidth(70);
    Text2 = new QLineEdit(QStringLiteral("%"), this);
    Text2->setReadOnly(true);
    Text2->setFocusPolicy(Qt::NoFocus);
    Text2->setFrame(false);
    Text2->setMaximumWidth(24);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setRange(kMinZoom, kMaxZoom);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(10);
    HScroll1->setMinimumWidth(260);

    auto* row = new QHBoxLayout;
    row->addWidget(Text1);
    row->addWidget(Text2);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(HScroll1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ui::ErrorScope::run(kLoadProc, [&] {
        const int zoom = m_links.zoom ? m_links.zoom() : 100;
        Text1->setText(QString::number(zoom));
        Text1_Change();
        // The nearest value the bar has for a zoom outside its range.
        HScroll1->setValue(std::clamp(zoom, kMinZoom, kMaxZoom));
    });

    connect(Text1, &QLineEdit::textChanged, this, &FormZoom::Text1_Change);
    connect(Text1, &QLineEdit::textEdited, this, &FormZoom::Text1_KeyUp);
    // Every move of the bar by the user applies: thumb, arrows, track and keys alike.
    connect(HScroll1, &QScrollBar::valueChanged, this, &FormZoom::HScroll1_Change);

    // Centred on the screen, not over the bar that opens it.
    ensurePolished();
    adjustSize();
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FormZoom::Text1_Change()
{
    const double typed = db::val(Text1->text());
    if (typed < kMinZoom || !m_links.setZoom)
        return;
    const std::optional<qint32> zoom = db::clng(typed);
    // The pane takes no more than 500: a larger number waits for the user to finish typing.
    if (!zoom || *zoom > kMaxZoom)
        return;
    ui::ErrorScope::run(kChangeProc, [&] { m_links.setZoom(*zoom); });
}

void FormZoom::Text1_KeyUp()
{
    const double typed = db::val(Text1->text());
    if (typed < kMinZoom || typed > kMaxZoom)
        return;
    const std::optional<qint32> zoom = db::clng(typed);
    if (!zoom)
        return;
    // The bar follows the typed number without writing it back into the box.
    m_fromScroll = true;
    HScroll1->setValue(*zoom);
    m_fromScroll = false;
}

void FormZoom::HScroll1_Change(int value)
{
    if (m_fromScroll)
        return;
    Text1->setText(QString::number(value));
}

} // namespace quor::show
