#include "core/windows/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace quor {

namespace {

// The windows kept on the screen: framed top-level windows in their normal state. Bars, overlays and pop-ups
// place themselves; maximised windows are the window manager's.
bool placedByUs(const QWidget* w)
{
    if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowFlags flags = w->windowFlags();
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    if (flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
        return false;
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

QMargins frameOf(const QWidget* w)
{
    return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

class Placer : public QObject {
public:
    using QObject::QObject;

    void forget(QObject* window) { m_framing.remove(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched->isWidgetType()) {
                auto* w = static_cast<QWidget*>(watched);
                if (!placedByUs(w))
                    break;
                const QMargins frame = frameOf(w);
                placeOnScreen(w, frame);
                // Not framed yet: a window manager frames it once it is mapped; look again then.
                if (frame.isNull()) {
                    m_framing.insert(w);
                    connect(w, &QObject::destroyed, this, &Placer::forget, Qt::UniqueConnection);
                }
            }
            break;
        case QEvent::Move:
            // The window manager framed the window and put it where it goes: only now are both its frame
            // and its position known (a resize or an expose may come before the position, and the widget
            // learns its position after its native window).
            if (m_framing.contains(watched)) {
                auto* w = static_cast<QWidget*>(watched);
                if (const QMargins frame = frameOf(w); !frame.isNull()) {
                    m_framing.remove(watched);
                    if (placedByUs(w))
                        placeOnScreen(w, frame);
                }
            }
            break;
        case QEvent::Hide:
            forget(watched);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Windows shown before the window manager framed them (without one, they stay here until hidden).
    QSet<QObject*> m_framing;
};

} // namespace

QRect keepInside(const QRect& frame, const QRect& area, const QSize& minimum)
{
    if (area.isEmpty())
        return frame;
    QRect r = frame;
    r.setSize(frame.size().boundedTo(area.size()).expandedTo(minimum.boundedTo(frame.size())));
    // Right and bottom edges first: a frame that cannot fit keeps its top-left corner inside.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void placeOnScreen(QWidget* window, const QMargins& frameMargins)
{
    const QRect inner = window->geometry();
    QScreen* screen = QGuiApplication::screenAt(inner.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect frame = inner.marginsAdded(frameMargins);
    const QRect target = keepInside(frame, screen->availableGeometry(), window->minimumSize().grownBy(frameMargins));
    if (target == frame)
        return;
    if (target.size() != frame.size())
        window->resize(target.size().shrunkBy(frameMargins));
    // A window's position is that of its frame.
    window->move(target.topLeft());
}

void keepWindowsOnScreen()
{
    static QPointer<Placer> placer;
    if (placer || !QCoreApplication::instance())
        return;
    placer = new Placer(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(placer);
}

QWidget* shownMainWindow(const QWidget* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

void centreOn(QWidget* window, const QWidget* owner)
{
    if (!window || !owner || owner == window || !owner->isVisible())
        return;
    // The size it shows with: its layout may still grow it to its minimum, and a window never sized takes the
    // size its contents ask for.
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    // Not framed yet: its frame will be like the owner's.
    QRect frame(QPoint(), window->size() + (owner->frameGeometry().size() - owner->size()));
    frame.moveCenter(owner->frameGeometry().center());
    QScreen* screen = owner->screen();
    if (screen)
        frame = keepInside(frame, screen->availableGeometry());
    window->move(frame.topLeft());
}

void centreOnMainWindow(QWidget* window)
{
    centreOn(window, shownMainWindow(window));
}

void bringBack(QWidget* window)
{
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quor
