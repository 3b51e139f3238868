#pragma once
// The X server's stacking order of top-level windows, over the program's own connection to it: the office
// layer reads it to bring a document above our windows, the x11 tests to check what lies above what.
#include <xcb/xcb.h>

#include <vector>

namespace quor::office::x11 {

// The program's connection to the X server; null without one.
xcb_connection_t* connection();
// The child of the root that holds w (a window manager's frame, or w itself), and the root; 0 once w is gone.
xcb_window_t stackedWindow(xcb_connection_t* c, xcb_window_t w, xcb_window_t* root = nullptr);
// The children of the root, bottom first.
std::vector<xcb_window_t> stack(xcb_connection_t* c, xcb_window_t root);

} // namespace quor::office::x11
