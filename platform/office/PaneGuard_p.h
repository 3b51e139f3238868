#pragma once
// Private to platform/office: what keeps an embedded pane the program's. Nothing here hands the office an
// object of ours: an office that calls the program can wait for its answer while it holds its global lock,
// while the program waits for the office. The office's side runs inside the office (a Basic module of
// ours, installed at each start); the keys are taken on the X server (KeyGrab_p.h).
#include "platform/office/UnoBridge_p.h"

#include <QStringList>

#include <com/sun/star/frame/XFrame.hpp>

namespace quor::office::uno {

// The office's own commands that end, close or save a document or the office; a pane never runs them.
const QStringList& blockedCommands();

// Guards a pane's frame inside the office, in one call: its dispatches of the blocked commands go nowhere,
// and a bar the office brings back by itself while the pane keeps its bars hidden is hidden again once the
// office is done with what showed it.
// Returns the frame's guard, to release it again.
int guardFrame(const Reference<css::frame::XFrame>& frame);
void releaseFrame(int guard);
// The office ends when it swaps the component of a frame with an interceptor made in Basic: the guard's
// interceptor leaves the frame for a load and comes back after it.
void unhookFrame(int guard);
void rehookFrame(int guard);
// Switches the guarded frame's bars (see switchBars) in one call; while off, the guard keeps them off.
void setGuardedBars(int guard, bool on);
// The guarded frame's bars now shown (see visibleBars), in one call; a bar the guard is about to hide again
// is hidden first.
QStringList guardedBars(int guard);
// How often the guard hid a bar again that the office brought back by itself.
int barsHiddenAgain(int guard);

} // namespace quor::office::uno
