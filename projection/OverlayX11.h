#pragma once
// The X11 calls of the drawing overlay and of the windows kept above the play page, kept apart so Xlib's
// macros stay out of Qt code. Each does nothing when the program does not run on X (the offscreen platform
// of the gui tests).
#include <QRegion>
#include <QWidget>

namespace quor::show::x11 {

// A compositing manager owns _NET_WM_CM_S0.
bool compositorRunning();
// Sets the window's input shape: the region, or the whole window when region is null. The region counts in
// the window's device-independent pixels, ratio of them to the X server's.
void setInputShape(WId window, const QRegion* region, qreal ratio);
// Waits until the X server has handled every request sent so far.
void sync();
// Makes top a transient window of page (WM_TRANSIENT_FOR): a window manager stacks it above page and in its
// layer, also while a full-screen page is active and lifted above the windows that stay on top. Without a
// window manager it changes nothing: whoever raises the page raises top again.
void holdAbove(QWidget* top, QWidget* page);

} // namespace quor::show::x11
