#pragma once
// Private to platform/office: the program's keys taken on the X server before the office sees them, so an
// embedded office window needs no key handler of ours.
#include <QKeySequence>
#include <QSet>

#include <functional>

class QWidget;

namespace quor::office {

// The program's keys (QKeyCombination::toCombined()) taken on the X server while the focus is inside host:
// each pressed runs onKey on the Qt thread, and the office never sees it. A new call replaces the keys.
void grabProgramKeys(QWidget* host, const QSet<int>& keys, std::function<void(const QKeySequence&)> onKey);
void releaseProgramKeys(QWidget* host);

// The office takes every FocusIn on its windows (its own, host's, and the pane's window holding host, its
// "shell", where it puts the focus at a click) for a keyboard focus of its own, those the X server sends only
// because the pointer rests over it while a window holding the pane gets the focus included; and when that
// focus goes with the pointer elsewhere, it gets no FocusOut and its text cursor blinks on. After this call,
// the focus that lands on host's window or on a window holding the pane moves on to an input-only window
// beside the pane, which reaches none of the office's windows: the office has the focus only when it takes it
// itself. Keys typed meanwhile go to the window holding the pane, not to the office.
void keepFocusBesideOffice(QWidget* host);
void releaseFocusSink(QWidget* host);

} // namespace quor::office
