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

} // namespace quor::office
