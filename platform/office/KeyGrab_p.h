#pragma once
// Private to platform/office: the keyboard of an embedded office window on the X server. The program's keys
// are taken before the office sees them, so an embedded office window needs no key handler of ours, and the
// focus goes where the teacher's clicks put it.
#include <QKeySequence>
#include <QSet>

#include <functional>

class QWidget;

namespace quor::office {

// The program's keys (QKeyCombination::toCombined()) taken on the X server while the focus is inside host:
// each pressed runs onKey on the Qt thread, and the office never sees it. A new call replaces the keys.
void grabProgramKeys(QWidget* host, const QSet<int>& keys, std::function<void(const QKeySequence&)> onKey);
void releaseProgramKeys(QWidget* host);

// The keyboard of the pane whose office window host holds goes by the teacher's clicks, never by where the
// pointer rests. The office puts the X focus on the window holding host (its "shell") when it takes it at a
// click into the pane; keys typed then would go to whichever window of ours lies under the pointer, the
// office's only while the pointer rests over it. From there the focus goes on into the office's own window:
// every key reaches the office, wherever the pointer rests, until a click on a widget of the pane's window
// gives the keyboard back to the program. The focus given to host or a window holding the pane by anyone else
// (the window manager, the program's activation of its window, a window that closed) goes on to a window of
// ours beside the pane, which holds none of the office's windows: the program's widgets take the keys then,
// and the office, which takes every FocusIn on its windows for a focus of its own (those the X server sends
// only because the pointer rests over them included) and would then take no focus at the next click, gets
// its FocusOut. Once the office's window is in host; again after it is made anew, it changes nothing.
// Each click held freezes the whole display's input until a thread of ours lets it go on: a program stopped
// by a debugger or kill -STOP freezes the display at the first click on its window (KeyGrabFocus.cpp says
// why; QUOR_NO_CLICK_HOLD turns the hold off).
void takeFocusByClicks(QWidget* host);
void releaseFocus(QWidget* host);

} // namespace quor::office
