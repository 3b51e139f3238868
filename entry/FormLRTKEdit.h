#pragma once
// Editing the entry grid's attributes: which columns pick from a list, the entries of each list as the
// bank gives them, and how an edit reaches the cells of a dragged range of rows.
#include "platform/ui/FlexGrid.h"

#include <QString>
#include <QStringList>

namespace quor::db {
class Database;
}

namespace quor::entry {

// Columns 1, 2, 3, 6, 9, 11, 14, 15, 16 and 25 pick from a list.
bool isPickColumn(int col);
// Knowledge points (column 9) add up: picks are joined with "，".
inline constexpr int KnowledgeCol = 9;

// The entries of col's pick list, in the bank's order, duplicates kept: editions, chapters, the sections
// of chapter (every distinct section when chapter is empty), knowledge points, or field 1 of the lookup
// table named by header (ordered by 编号). Values are bound and the table name is checked against the
// bank: a table the bank lacks throws db::DbError. A column without a list gives none.
QStringList pickListEntries(db::Database& db, int col, const QString& header, const QString& chapter);

// The text a pick leaves in the editor: knowledge points add the pick behind "，", other columns take it.
QString pickedText(int col, const QString& editorText, const QString& picked);

// Writes text into column col of rows editRow to toRow (either may be the larger), as an edit of a
// dragged range does. Rows outside the grid's data rows are skipped.
void writeRange(ui::FlexGrid& grid, int editRow, int toRow, int col, const QString& text);

} // namespace quor::entry
