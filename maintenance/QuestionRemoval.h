#pragma once
// Deleting a set of questions, shared by the settings window (chapters, lists) and duplicate detection.
// Only timu rows go: paper (组卷) and slide-set (投影片) rows that name a deleted question stay, and the
// paper windows show them as deleted so that the teacher can replace them. Their stored documents stay
// in the content store until the bank is compacted.
#include "core/bank/OpenBank.h"
#include "platform/db/Query.h"

#include <QList>
#include <QString>

namespace quor {

// The questions whose 库编号 is one of ids (one bound value however many there are).
db::Query QuestionIdsCondition(const QList<qint64>& ids);

// How many questions matching where stand in a paper or a slide set.
qint64 QuestionsInUse(OpenBank& bank, const db::Query& where);

// The line a confirming question gains when some of the questions are in use; empty for 0.
QString InUseLine(qint64 used);

// Deletes the questions matching where, in one transaction (a savepoint inside the caller's own).
// Returns the number deleted.
int DeleteQuestionSet(OpenBank& bank, const db::Query& where);

} // namespace quor
