#pragma once
// Paper generation as the windows run it: the progress window, the common error box per step and
// the closing message.
#include "core/bank/MdlMakePaper.h"

namespace quor {

struct OpenBank;

// What a generated paper is called in the sentence of an office's end that took it unsaved.
inline const QString kPaperWhat = QStringLiteral("生成的试卷");

// MakePaper with FormJDT showing the progress, its steps under the error box kMakePaperProc (是 runs
// a step again, 否 skips it, 取消 leaves) and each question fetched under kGetDocProc. Ends with a
// message that says whether every question went in (and which did not); after a cancel, what was
// made of the paper is shown and no message follows. The paper on screen goes by its own name, numbered
// when another generated document has it (office::madeOnScreen). Returns the document; a null document when it
// could not be made at all.
office::WordDoc MakePaperInWindow(OpenBank& bank, Paper& items);

} // namespace quor
