#include "browse/FormTiShi.h"

#include "platform/ui/Twips.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QTimer>

namespace quor {

namespace {

QPointer<FormTiShi> s_notice;

constexpr int kLabelLeft = 80; // twips, the margin left and right of the text
constexpr int kLabelTop = 60;  // twips, the margin above and below it
constexpr int kTicks = 20;

} // namespace

FormTiShi::FormTiShi() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormTiShi"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1 = new QLabel(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

FormTiShi& FormTiShi::instance()
{
    if (!s_notice)
        s_notice = new FormTiShi;
    return *s_notice;
}

FormTiShi* FormTiShi::current() { return s_notice.data(); }

void FormTiShi::fit(const QString& text, QWidget* owner, bool ownerActive)
{
    Shape1->move(0, 0);
    Label1->setText(text);
    Label1->adjustSize();
    const int left = ui::twipsToPx(kLabelLeft);
    const int top = ui::twipsToPx(kLabelTop);
    Label1->move(left, top);
    resize(2 * left + Label1->width(), 2 * top + Label1->height());
    Shape1->resize(size());

    // A child of the owner, at the pointer: it moves and goes with the owner's window.
    if (owner != parentWidget())
        setParent(owner, owner ? Qt::Widget : Qt::ToolTip | Qt::FramelessWindowHint);
    QPoint at = QCursor::pos();
    if (owner) {
        at = owner->mapFromGlobal(at);
        // Kept inside the owner, so a command given from the keyboard still shows its notice.
        at.setX(qBound(0, at.x(), qMax(0, owner->width() - width())));
        at.setY(qBound(0, at.y(), qMax(0, owner->height() - height())));
    }
    move(at);
    show();
    raise();

    NoticeTicks = 0;
    Timer1->start();
    if (owner && ownerActive)
        owner->window()->activateWindow();
}

void FormTiShi::Timer1_Timer()
{
    if (++NoticeTicks < kTicks)
        return;
    NoticeTicks = 0;
    unload();
}

void FormTiShi::unload()
{
    Timer1->stop();
    hide();
    if (s_notice == this)
        s_notice = nullptr;
    deleteLater();
}

} // namespace quor
