#pragma once
// The entry points the program's main window reaches through its hooks.
#include <QString>

namespace quor {

struct OpenBank;
struct OpenPaper;

// Opens the paper set-up dialog afresh, modeless, with the caption "手动组卷" or "自动组卷"; the
// caller has set paper's ZJMode and reset the mode's paper.
void OpenPaperSetup(OpenBank& bank, OpenPaper& paper, const QString& caption);
// SelDaTi of the structure window; -1 while the window does not exist.
int StructureSelDaTi(OpenBank& bank, OpenPaper& paper);
// Rebuilds the structure window's tree (making the window, hidden, when needed).
void StructureShowSJXX(OpenBank& bank, OpenPaper& paper);
// Shows the structure window modeless.
void ShowStructureWindow(OpenBank& bank, OpenPaper& paper);

} // namespace quor
