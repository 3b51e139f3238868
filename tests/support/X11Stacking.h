#pragma once
// Stacking order of top-level windows and the keyboard focus on the X server, for the x11 tests, read as the
// office layer reads them (platform/office/X11Stack.h). Header-only.
#include "platform/office/X11Stack.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace quor::test {

// True when window a (another program's, say) lies above b in the X server's stacking order.
inline bool stackedAbove(WId a, WId b)
{
    xcb_connection_t* c = office::x11::connection();
    xcb_window_t root = XCB_NONE;
    const xcb_window_t wa = office::x11::stackedWindow(c, xcb_window_t(a), &root);
    const xcb_window_t wb = office::x11::stackedWindow(c, xcb_window_t(b));
    int ia = -1, ib = -1; // bottom first
    int i = 0;
    for (const xcb_window_t w : office::x11::stack(c, root)) {
        if (w == wa)
            ia = i;
        if (w == wb)
            ib = i;
        ++i;
    }
    return wa && wb && ib >= 0 && ia > ib;
}

inline bool stackedAbove(QWidget* a, QWidget* b)
{
    return stackedAbove(a->winId(), b->winId());
}

// True when the X keyboard focus lies in a window of another program (the office's, say): none of ours.
inline bool focusInOtherProgram()
{
    xcb_connection_t* c = office::x11::connection();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    xcb_window_t root = XCB_NONE;
    const xcb_window_t top = office::x11::stackedWindow(c, focus, &root);
    if (top == 0 || focus == root)
        return false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->internalWinId() && office::x11::stackedWindow(c, xcb_window_t(w->internalWinId())) == top)
            return false;
    }
    return true;
}

} // namespace quor::test
