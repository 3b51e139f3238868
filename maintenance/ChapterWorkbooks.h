#pragma once
// Chapter exchange with workbooks: the export of 章节, the batch add of a workbook's rows and the batch
// change of old places to new ones. Workbooks have no header row; a sheet is read from row 1 to
// the first row whose column A is empty (at most 80000 rows), in blocks of rows, one office call each.
// The table changes of a batch run in one transaction: all rows or none.
#include "core/bank/OpenBank.h"
#include "platform/office/SheetDoc.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quor {

// A cell's text: a number through NumText (1 → "1"), an empty cell "".
QString ChapterCellText(const QVariant& cell);

// Rows of a sheet (the first by default), each `columns` texts wide.
QList<QStringList> ReadChapterRows(const office::SheetDoc& book, int columns, int sheet = 1);
// The sheet (from 1) the batch add reads: the one named "章节", as the export names it, else the first.
int ChapterAddSheet(const QStringList& sheetNames);

// Rows of A..F (old edition, chapter, section; new ones), applied in order, so a later row sees the
// earlier ones. An empty old cell matches a null or an empty text. Returns the number of rows read.
int BatchChangeChapters(OpenBank& bank, const QList<QStringList>& rows);
// A batch change checked before anything is written.
struct BatchChangePlan {
    QList<int> refused; // rows (from 1) whose new edition, column D, is empty
    int chapters = 0;   // 章节 rows the change reaches
    int questions = 0;  // questions it moves
};
// Refuses the rows without a new edition; when none is refused, counts what the rows reach.
BatchChangePlan PlanBatchChange(OpenBank& bank, const QList<QStringList>& rows);

// Rows of A..C appended to 章节 as they are, duplicates included.
int BatchAddChapters(OpenBank& bank, const QList<QStringList>& rows);

// The chapter rows as the export writes them: ordered by 节, a null as "".
QList<QVariantList> ChapterExportRows(OpenBank& bank);
// The file the export writes for a chosen path: ".xlsx" added when the name has no extension.
QString ChapterExportPath(const QString& chosen);
// Writes the rows into a new hidden workbook with one sheet "章节" at path (".xls" as Excel 97,
// anything else as Excel 2007 XML), built under a temporary name beside it, synced and renamed over it.
void ExportChapters(const QString& path, const QList<QVariantList>& rows);

} // namespace quor
