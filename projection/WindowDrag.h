#pragma once
// Moving a frameless window by a drag that starts on one of its children (the player's bar, the
// drawing palette): the window manager moves it where one does; without one (as under Xvfb) the window
// follows the mouse until the button is up.
#include <QObject>
#include <QPoint>
#include <QWidget>

namespace quor::show {

class WindowDrag : public QObject {
public:
    // Watches handle's mouse; window is the one that moves (and the owner of this object).
    WindowDrag(QWidget* window, QWidget* handle);

    // The handle asked for a drag: the press that began it is the point that stays under the mouse.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_dragging = false;
    QPoint m_offset;
    QPoint m_pressAt;
};

} // namespace quor::show
