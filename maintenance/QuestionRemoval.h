#pragma once
// Before deleting a set of questions (the settings window's chapters and lists, duplicate detection):
// how many of them stand in a paper or a slide set, and the line that tells the user. The delete
// itself is DeleteQuestionSet (core/bank/MdlTiMu.h): such paper rows stay and show the question as
// deleted.
#include "core/bank/OpenBank.h"
#include "platform/db/Query.h"

#include <QString>

namespace quor {

// How many questions matching where stand in a paper or a slide set.
qint64 QuestionsInUse(OpenBank& bank, const db::Query& where);

// The line a confirming question gains when some of the questions are in use; empty for 0.
QString InUseLine(qint64 used);

} // namespace quor
