#pragma once
// The entry window's grid without the window: its columns, the current-row marker in column 0, the
// test for rows not yet stored and the hand-over of the imported-question list.
// Everything here works on a FlexGrid alone, so it runs without the office or a bank.
#include "entry/LRTKStore.h"
#include "entry/split/SplitItem.h"
#include "platform/ui/FlexGrid.h"

#include <QStringList>

namespace quor::entry {

// Columns: 0 to 36 are the slots of an imported record; 0 to 28 carry the bank's field names.
inline constexpr int LRTKCols = 37;
inline constexpr int LRTKHeaderCols = 29;
inline constexpr int LRTKRowHeight = 300; // twips
inline const QString kMarker = QStringLiteral("★");
inline const QString kWasMarked = QStringLiteral("  ");

// Grid set-up: 37 columns, header row from fieldNames (positions 0 to 28, missing ones empty), widths by
// header length at 25 twips per point of the grid's font, columns 2, 3 and 7 five characters wide, the
// bookkeeping columns 28 to 36 hidden.
void setupLRTKGrid(ui::FlexGrid& grid, const QStringList& fieldNames, double fontPoints);
// Header texts again (cells (0, 0..28)).
void writeLRTKHeader(ui::FlexGrid& grid, const QStringList& fieldNames);
// ShowGrid: every row 300 twips high.
void ShowGrid(ui::FlexGrid& grid);

// Moves the marker to row (see the window's column 0): the marked row before keeps its number behind two
// blanks, the row gets "★" before its number, or "★" alone. A markRow outside the grid is forgotten (the
// rows it named are gone); row 0 or a row past the last changes nothing.
void SetMFGPic(ui::FlexGrid& grid, int& markRow, int row);
// True when a row is not stored yet: a row without 库编号 that holds something, or the shown row when its
// panes were edited since it was shown.
bool NotLROK(const ui::FlexGrid& grid, int shownRow, bool panesEdited);

// The list into the grid: one row per record (one empty row for an empty list), slots 1 to 36 as text in
// columns 1 to 36, column 0 empty, all earlier rows and their formats gone, row heights set. A question
// the analysis left without an end (no answer label) ends before the next record's question, the last
// record's at the end of its answer range (the end of the text).
void fillLRTKGrid(ui::FlexGrid& grid, const split::TiMuFX& list);

// The last paragraph of record i's question: its own end; for a question the analysis left without an
// end and without an answer (no answer label), the paragraph before the next record (before its
// big-question heading), the last record's at the end of its answer range. 0 when there is none.
int questionEnd(const split::TiMuFX& list, int i);

} // namespace quor::entry
