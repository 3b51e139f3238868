/*
 * Shows a tip over one widget by filtering that widget's events: entering or moving starts a
 * single-shot delay timer, its timeout places and shows the frame, and a second timer hides it
 * again. Create copies the settings into the frame and the shown values, and the setters touch the
 * live widgets only while m_tip is set. Labels, layout and timers are children of the frame, so
 * Destroy frees them by deleting it and must clear their pointers at the same time.
 */
#include "assembly/CTooltip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace quor {

namespace {

QColor defaultFore()
{
    return QApplication::palette().color(QPalette::ToolTipText);
}
QColor defaultBack()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

// Numbers 1 to 3 pick a standard icon; any other gives a null pixmap, which applyTitle takes as
// the sign to hide the icon label.
QPixmap iconPixmap(int icon)
{
    QStyle::StandardPixmap sp;
    switch (icon) {
    case 1: sp = QStyle::SP_MessageBoxInformation; break;
    case 2: sp = QStyle::SP_MessageBoxWarning; break;
    case 3: sp = QStyle::SP_MessageBoxCritical; break;
    default: return {};
    }
    return QApplication::style()->standardIcon(sp).pixmap(16, 16);
}

} // namespace

CTooltip::CTooltip() = default;

CTooltip::~CTooltip()
{
    Destroy();
}

// The lowest byte is red and the top byte is dropped: 0x00FF8000 gives red 0, green 128, blue 255.
QColor CTooltip::bgr(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

void CTooltip::setIcon(int v)
{
    // Kept even when it is not shown now, so a later non-empty title brings out both.
    m_icon = v;
    if (m_tip && !m_title.isEmpty() && v != 0)
        applyTitle();
}

void CTooltip::setTitle(const QString& v)
{
    m_title = v;
    if (m_tip && !v.isEmpty() && m_icon != 0)
        applyTitle();
}

void CTooltip::setForeColor(qint32 v)
{
    m_foreColor = v;
    if (m_tip)
        applyColours(true, false);
}

void CTooltip::setBackColor(qint32 v)
{
    m_backColor = v;
    if (m_tip)
        applyColours(false, true);
}

void CTooltip::setTipText(const QString& v)
{
    m_tipText = v;
    if (m_tip) {
        m_textLabel->setText(v);
        m_tip->adjustSize();
    }
}

bool CTooltip::Create(QWidget* widget)
{
    // Must come before m_tool changes: Destroy takes the event filter off the old widget, which
    // would otherwise go on driving the new tip.
    Destroy();
    m_tool = widget;
    auto* tip = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    tip->setObjectName(QStringLiteral("CTooltip"));
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    m_tip = tip;
    m_shownBalloon = m_style == 1;
    tip->setFrameShape(QFrame::Box);
    m_iconLabel = new QLabel(tip);
    m_titleLabel = new QLabel(tip);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_textLabel = new QLabel(m_tipText, tip);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setTextFormat(Qt::PlainText);
    auto* layout = new QGridLayout(tip);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_iconLabel, 0, 0);
    layout->addWidget(m_titleLabel, 0, 1);
    layout->addWidget(m_textLabel, 1, 0, 1, 2);
    m_iconLabel->hide();
    m_titleLabel->hide();
    m_shownIcon = 0;
    // Both defaults go in first, because applyColours replaces just the flagged colours but writes
    // both into the style sheet.
    m_fore = defaultFore();
    m_back = defaultBack();
    // Either one is enough here, while the setters on a live tip need both.
    if (!m_title.isEmpty() || m_icon != 0)
        applyTitle();
    applyColours(m_foreColor != 0, m_backColor != 0);
    m_shownVisible = m_visibleTime;
    m_shownDelay = m_delayTime;
    m_delay = new QTimer(tip);
    m_delay->setSingleShot(true);
    m_delay->setInterval(m_delayTime);
    connect(m_delay, &QTimer::timeout, tip, [this] { showAtCursor(); });
    m_visible = new QTimer(tip);
    m_visible->setSingleShot(true);
    m_visible->setInterval(m_visibleTime);
    connect(m_visible, &QTimer::timeout, tip, [tip] { tip->hide(); });
    // With a null widget the tip exists but never appears, as showAtCursor needs m_tool. Without
    // mouse tracking, moves would arrive only while a button is held.
    if (widget) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
        // The mouse may already rest over the widget.
        if (widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(QCursor::pos())))
            m_delay->start();
    }
    return false;
}

void CTooltip::Destroy()
{
    // m_tool is a QPointer, so a widget deleted before the tip reads as null here.
    if (m_tool)
        m_tool->removeEventFilter(this);
    if (!m_tip)
        return;
    delete m_tip;
    m_tip = nullptr;
    m_iconLabel = m_titleLabel = m_textLabel = nullptr;
    m_delay = m_visible = nullptr;
}

QString CTooltip::shownTitle() const
{
    // isVisibleTo asks whether the label would show along with the tip, so the title is reported
    // while the frame itself is hidden.
    return m_tip && m_titleLabel->isVisibleTo(m_tip) ? m_titleLabel->text() : QString();
}

QString CTooltip::shownText() const
{
    return m_tip ? m_textLabel->text() : QString();
}

QColor CTooltip::shownForeColor() const
{
    return m_tip ? m_fore : QColor();
}

QColor CTooltip::shownBackColor() const
{
    return m_tip ? m_back : QColor();
}

void CTooltip::applyTitle()
{
    m_shownIcon = m_icon;
    const QPixmap pm = iconPixmap(m_icon);
    m_iconLabel->setPixmap(pm);
    m_iconLabel->setVisible(!pm.isNull());
    m_titleLabel->setText(m_title);
    m_titleLabel->setVisible(true);
    m_tip->adjustSize();
}

void CTooltip::applyColours(bool fore, bool back)
{
    if (fore)
        m_fore = bgr(m_foreColor);
    if (back)
        m_back = bgr(m_backColor);
    const QString radius = m_shownBalloon ? QStringLiteral("8px") : QStringLiteral("0px");
    // The object name in the selector keeps the border off the labels, since QLabel is a QFrame
    // too.
    m_tip->setStyleSheet(QStringLiteral("QFrame#CTooltip { background: %1; border: 1px solid %2; border-radius: %3; }"
                                        "QLabel { color: %2; background: transparent; }")
                             .arg(m_back.name(), m_fore.name(), radius));
}

void CTooltip::showAtCursor()
{
    if (!m_tip || !m_tool)
        return;
    m_tip->adjustSize();
    QPoint at = QCursor::pos() + QPoint(12, 18);
    // Centred under the widget instead of at the mouse: a widget at x 100, 200 wide, has its
    // centre at 199, so a tip 80 wide starts at 159.
    if (m_centered) {
        const QRect r(m_tool->mapToGlobal(QPoint(0, 0)), m_tool->size());
        at = QPoint(r.center().x() - m_tip->width() / 2, r.bottom() + 4);
    }
    if (const QScreen* screen = QApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow; a tip wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_tip->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - m_tip->height())));
    }
    m_tip->move(at);
    m_tip->show();
    // Restarted at each call, so the tip stays up while the mouse keeps moving and hides
    // m_shownVisible milliseconds after it rests.
    m_visible->start();
}

bool CTooltip::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_tool && m_tip) {
        switch (e->type()) {
        case QEvent::MouseMove:
            if (m_tip->isVisible())
                showAtCursor(); // follows the mouse
            else if (!m_delay->isActive())
                m_delay->start();
            break;
        case QEvent::Enter:
            m_delay->start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            m_delay->stop();
            m_tip->hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(o, e);
}

} // namespace quor
