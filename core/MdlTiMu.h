#pragma once
// Operations on single question rows: recording a use, testing whether a question stands in a
// paper, and storing one edited cell of the question grid.
#include <QString>
#include <QtGlobal>

namespace quor {

// Stamps the question's 最后引用 with the current date and time and adds 1 to its use count
// (an empty count becomes 1).
void UseRec(qint64 id);

// True when the question stands in the named paper (kind "sj", table 组卷) or, for kind "hd",
// in the named Word slide set (table 投影片). Uses rsWork3.
bool TestRepeat(qint64 id, const QString& kind, const QString& name);

// Stores the text of an edited grid cell into timu column col (1 to 28) of question id:
// number columns take the text's leading number, date columns a valid date (else the message
// "日期格式不正确！" and nothing is stored), the others the text unchanged. Uses rsWork3.
void SaveEditCell(qint64 id, int col, const QString& text);

} // namespace quor
