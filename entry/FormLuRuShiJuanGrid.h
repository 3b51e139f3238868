#pragma once
// The paper list of the paper-folder import window ("导入试卷"): one row per Word paper of a folder,
// columns 0 to 28 the bank's paper fields, then the paper's file, its answer file and the tick.
// Everything here works on the grid alone (and the open bank for the pick lists), so it runs
// without the window and without the office.
#include "core/bank/OpenBank.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace quor::ui {
class FlexGrid;
}

namespace quor::entry {

inline constexpr int colPaperFile = 29;  // "题目文件": full path of the paper
inline constexpr int colAnswerFile = 30; // "答案文件": full path of its answer, when one exists
inline constexpr int colTick = 31;       // "选择": seven blanks and the tick picture
inline constexpr int kPaperCols = 32;
// Rows of a new grid, header included; a longer listing grows it.
inline constexpr int kPaperRows = 100;
// What a ticked cell holds.
inline const QString kTickText = QStringLiteral("       ");

// 32 columns, kPaperRows rows, the header: the bank's field names (FieldNames) in columns 0 to 28.
void SetupPaperGrid(OpenBank& bank, ui::FlexGrid& grid);
// Empties every row below the header (texts, ticks, pictures) and gives the grid kPaperRows rows;
// header and column widths stay.
void ClearPaperGrid(ui::FlexGrid& grid);

// One paper file of a folder and what the listing reads from its name.
struct FolderPaper {
    QString path;   // the paper file
    QString answer; // its answer file; empty when there is none
    QString title;  // the file's name without folder and extension
};
// The papers lying directly in folder (no sub-folders), in name order: files ending in ".doc" or
// ".docx" (any case) whose name before the extension does not end in "答案". A paper's answer is the
// file named like it with "答案" before the same extension, else with "参考答案", matched without
// regard to case. A file without an extension is no paper.
QList<FolderPaper> FolderPapers(const QString& folder);

// Clears the grid and lists folder's papers from row 1: columns 29, 30, 19 and, from the title,
// 12 (year), 13 (region), 14 (exam kind) and 15 (grade and term). Returns the number of papers.
int ListPaperFolder(ui::FlexGrid& grid, const QString& folder);

bool IsListed(const ui::FlexGrid& grid, int row);
bool IsTicked(const ui::FlexGrid& grid, int row);
// Ticks an unticked row and unticks a ticked one. The current cell ends on (row, 0).
void SetMFGPic(ui::FlexGrid& grid, int row, const QPixmap& tick);
// Listed rows, or only the listed and ticked ones, in grid order.
QList<int> PaperRows(const ui::FlexGrid& grid, bool tickedOnly);

// Columns that offer a pick list: 1 to 3 from the chapter table, 6, 11, 14, 15 and 16 from the
// lookup table that bears the column's name.
bool HasPickList(int col);
// The pick list of column col for row: its header's distinct values; column 3 only the sections of
// the row's chapter (column 2) when that cell is not empty. The values are bound, the names checked
// against the open bank's schema (a bank without the table throws).
QStringList PaperPickList(OpenBank& bank, const ui::FlexGrid& grid, int row, int col);

// Columns the text editor may write: 1 to 28 but for the texts of the stored files (7 and 8).
bool IsEditableColumn(int col);
// Writes value into column col of every row of the selection's row range.
void WriteOverRows(ui::FlexGrid& grid, int col, const QString& value);
// Removes the rows of the selection's row range from the list (header excluded); the rows below
// move up, and the grid keeps at least kPaperRows rows. No file is touched.
void RemoveSelectedPapers(ui::FlexGrid& grid);

} // namespace quor::entry
