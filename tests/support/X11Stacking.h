#pragma once
// Stacking order of top-level windows on the X server, for the x11 tests that link Xlib
// (target_link_libraries(<test> PRIVATE X11::X11)). Header-only.
#include <QApplication>
#include <QWidget>

#include <X11/Xlib.h>

namespace quor::test {

// The window of the screen's stack (a window manager's frame, or the window itself) that holds w.
inline Window stackedWindow(Display* d, Window w)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return w;
        w = parent;
    }
}

// True when window a (another program's, say) lies above b in the X server's stacking order.
inline bool stackedAbove(WId a, WId b)
{
    Display* d = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    const Window wa = stackedWindow(d, a);
    const Window wb = stackedWindow(d, b);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
    int ia = -1, ib = -1; // bottom first
    for (unsigned i = 0; i < n; ++i) {
        if (children[i] == wa)
            ia = int(i);
        if (children[i] == wb)
            ib = int(i);
    }
    if (children)
        XFree(children);
    return ib >= 0 && ia > ib;
}

inline bool stackedAbove(QWidget* a, QWidget* b)
{
    return stackedAbove(a->winId(), b->winId());
}

// True when the X keyboard focus lies in a window of another program (the office's, say): none of ours.
inline bool focusInOtherProgram()
{
    Display* d = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(d))
        return false;
    const Window top = stackedWindow(d, focus);
    if (top == 0)
        return false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->internalWinId() && stackedWindow(d, w->internalWinId()) == top)
            return false;
    }
    return true;
}

} // namespace quor::test
