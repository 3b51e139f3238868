#pragma once
// Generation from the paper centre: the grid, as the window shows it after moves and edits, becomes
// the question elements of the paper array; element 0 (count from the grid, name, format) stays as
// loading and the format dialog left it.
#include "core/bank/MdlShiJuan.h"
#include "platform/office/WordDoc.h"

#include <QString>

namespace quor::ui {
class FlexGrid;
}

namespace quor {
struct OpenBank;
struct OpenPaper;
}

namespace quor::papers {

inline const QString kNoPaper = QStringLiteral("当前没有试卷！");
inline const QString kGenerateProc = QStringLiteral("Private Sub Command3_Click/FormSJZX");

// Rebuilds elements 1..N of paper from grid rows 1..N (seqText column 1, bigNo its numeral's
// number, or 0 for a row stored above the first big question while its cell still shows that; name
// 2, note 3, smallNo the leading number of column 4, values columns 5 to 33) and sets element 0's
// count to N. False, with paper unchanged, when the grid has no question row or paper
// has no header element. A numeral in column 1 beyond 32767 throws, paper unchanged.
bool GridToPaper(const ui::FlexGrid& grid, Paper& paper);

// The paper centre's "生成试卷": the grid into SJZXPaper (under the error box kGenerateProc), then
// the paper and its answers in Word with the progress window and the closing message. A grid
// without question rows says kNoPaper and makes nothing; so does a step that failed and was skipped
// or cancelled. Returns the document left to the user (null when none was made).
office::WordDoc GenerateFromGrid(OpenBank& bank, OpenPaper& openPaper, const ui::FlexGrid& grid);

} // namespace quor::papers
