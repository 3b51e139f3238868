#pragma once
// Private to platform/office: the bars of a Writer frame, for panes and top-level frames alike.
#include "platform/office/UnoBridge_p.h"

#include <QStringList>
#include <com/sun/star/frame/XFrame.hpp>

namespace quor::office::uno {

// Switches the frame's menu bar, its standard, formatting and drawing toolbars, its status bar and the
// rulers of its view; each step on its own, a bar the office lacks is skipped. Off, the frame's layout is
// hidden as a whole, so the bars the office shows by itself later stay away too. Nothing fails.
void switchBars(const Reference<css::frame::XFrame>& frame, bool on);

// Hides the progress bar that a load or insertion left at the bottom of a frame without status bar.
void hideProgressBar(const Reference<css::frame::XFrame>& frame);

// Hides a frame about to close and takes down its bars, its layout held until bringBackFrame. A frame that
// outlives its document's close (a pane's) comes back with bringBackFrame, given its container window, for the
// next document.
void takeDownBars(const Reference<css::frame::XFrame>& frame);
void bringBackFrame(const Reference<css::frame::XFrame>& frame, const Reference<css::awt::XWindow>& container);
// Resource names of the frame's bars now shown ("private:resource/…", the progress bar included), plus
// "rulers" while rulers show.
QStringList visibleBars(const Reference<css::frame::XFrame>& frame);

} // namespace quor::office::uno
