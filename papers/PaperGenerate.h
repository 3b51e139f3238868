#pragma once
// Generation from the paper centre: the grid, as the window shows it after moves and edits, becomes
// the question elements of the paper array; element 0 (count from the grid, name, format) stays as
// loading and the format dialog left it.
#include "core/bank/MdlShiJuan.h"

#include <QString>

namespace quor::ui {
class FlexGrid;
}

namespace quor::papers {

inline const QString kNoPaper = QStringLiteral("当前没有试卷！");
inline const QString kGenerateProc = QStringLiteral("Private Sub Command3_Click/FormSJZX");

// Rebuilds elements 1..N of paper from grid rows 1..N (seqText column 1, bigNo its numeral's
// number, name 2, note 3, smallNo the leading number of column 4, values columns 5 to 33) and sets
// element 0's count to N. False, with paper unchanged, when the grid has no question row or paper
// has no header element. A numeral in column 1 beyond 32767 throws, paper unchanged.
bool GridToPaper(const ui::FlexGrid& grid, Paper& paper);

} // namespace quor::papers
