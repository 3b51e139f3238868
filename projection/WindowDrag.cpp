/*
 * Remembers where the handle was pressed, then lets start hand the drag to the window system. If
 * that is refused, the event filter moves the window itself and keeps moves and the release from
 * the handle.
 */
#include "projection/WindowDrag.h"

#include <QMouseEvent>
#include <QWindow>

namespace quor::show {

WindowDrag::WindowDrag(QWidget* window, QWidget* handle) : QObject(window), m_window(window)
{
    handle->installEventFilter(this);
}

void WindowDrag::start()
{
    QWindow* w = m_window->windowHandle();
    if (w && w->startSystemMove())
        return;
    m_dragging = true;
    // Pressed at (500,300) with the window at (480,290), the offset is (20,10); a move to
    // (510,305) then puts the window at (490,295).
    m_offset = m_pressAt - m_window->pos();
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    // Where the button went down, before the handle reports the drag.
    if (event->type() == QEvent::MouseButtonPress)
        m_pressAt = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (m_dragging) {
        if (event->type() == QEvent::MouseMove) {
            m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_offset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quor::show
