#pragma once
// The X11 calls of the drawing overlay, kept apart so Xlib's macros stay out of Qt code. Each does nothing
// when the program does not run on X (the offscreen platform of the gui tests).
#include <QRegion>
#include <QWidget>

namespace quor::show::x11 {

// A compositing manager owns _NET_WM_CM_S0.
bool compositorRunning();
// Sets the window's input shape: the region, or the whole window when region is null.
void setInputShape(WId window, const QRegion* region);
// Waits until the X server has handled every request sent so far.
void sync();

} // namespace quor::show::x11
