#pragma once
// The available-question counts of many slotCells in one read of the rows: the condition index's
// columns that some slot tests are read once (only the types the slotCells name, when each names
// some) and every slot's condition is evaluated on each row with the comparisons its statement makes
// (AutoCondition.h), so that each count is that statement's count(*), without a statement per slot.
#include "assembly/AutoCondition.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace quor {

struct OpenBank;

// The counts keyed by SlotCondition::text; a slot whose cells are no condition (a range item of
// more than three parts) is left out. Nothing when the bank's columns do not compare as the
// evaluation expects (another collation or affinity, a text encoding other than UTF-8): the
// statements count then.
std::optional<QHash<QString, int>> CountSlotsInOnePass(OpenBank& bank, const std::vector<SlotCells>& slotCells,
                                                       const UsageFilter& filter, const QDate& today);

} // namespace quor
