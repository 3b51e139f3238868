#pragma once
// What the paper-structure window changes in the bank: taking one question out of the paper under
// manual assembly. Throws quor::Error on a database failure.
#include "core/bank/MdlShiJuan.h"

#include <QString>

namespace quor {

struct OpenBank;

// Removes the question row of element `item` of the paper named paper, and renumbers the paper, in
// one transaction: the row with its 库编号, or, for a question gone from the bank (no 库编号), the
// row with its 大题号 and 小题号. The header row (库编号 0) is never touched. Returns the rows removed.
int RemovePaperQuestion(OpenBank& bank, const QString& paper, const PaperItem& item);

// The text of a question node: 库编号(题型, 难度)题目文本.
QString QuestionNodeText(const PaperItem& item);

} // namespace quor
