#pragma once
// What every window with a grid needs of it: the column-width file of the window, in-cell editors
// placed over a cell, one value written into a block of cells, whole-row selection, moving a block
// of rows, and a copy of the grid into a new workbook. Nothing is kept between calls: the windows
// pass their grid and editors each time. Rows and columns count from 0, row 0 being the header;
// sizes are twips.
//
// Column-width file: one line, the widths of columns 0, 1, 2 ... in whole twips joined by "/"
// ("450/1200/3000"), ended by CR LF; LF alone is read too. File names match without regard to case.
//
// Every operation but MFGToExcel reports failures through the common error box, under its own name.
#include "platform/office/SheetDoc.h"

#include <QString>
#include <QVariant>

#include <functional>

class QLineEdit;
class QListWidget;
class QWidget;

namespace quor {

namespace ui {
class FlexGrid;
}
struct PaperItem;

// Applies the widths of the file at path to the grid's columns; a missing file changes nothing.
// Fewer widths than columns set the first columns; widths beyond the last column are ignored.
// A file with no line to read raises the error box. A field that is not a number gives width 0
// (the column is hidden); fractions round half to even.
void MFGReadSet(const QString& path, ui::FlexGrid& grid);

// Writes the widths of all the grid's columns to the file at path, replacing it.
void MFGSaveSet(const QString& path, const ui::FlexGrid& grid);

// Lays editor over cell (row, col), 10 twips inside each edge, fills it with the cell's text, all
// of it selected, shows it and gives it the focus. Writing back and parking are the caller's.
void ShowTextInMFG(QLineEdit* editor, const ui::FlexGrid& grid, int row, int col);

// Lays list just below cell (row, col), or just above it when it would reach past form's bottom,
// as wide as the column but at least minWidth twips; its height stays. A list with fewer than two
// items whose first item is empty (or no item) is parked instead (left edge -10000 twips). Then
// every item equal to one of the "+"-separated parts of the cell's text is selected (items already
// selected stay so) and the list gets the focus, parked or not.
void ShowListInMFG(QWidget* form, QListWidget* list, const ui::FlexGrid& grid, int row, int col, int minWidth);

// Writes value, as text, into every cell of the rectangle with corners (rowA, colA) and
// (rowB, colB); either corner may be the larger one.
void FillMFG(const QVariant& value, ui::FlexGrid& grid, int rowA, int rowB, int colA, int colB);

// Selects whole rows firstRow..lastRow over all columns (current cell firstRow, column 0).
// lastRow is clipped to the grid's last row and handed back. Nothing happens when the grid has
// only its header row or firstRow is 0.
void SelRowS(ui::FlexGrid& grid, int firstRow, int& lastRow);

// Moves the texts of rows first..last (either order) up by offset rows, or down for a negative
// offset; the rows passed over take the freed places. first and last hand back the block's new
// rows, which are selected from column 1 to the last column. Nothing moves when the block already
// starts at row 1 (up) or ends on the last row (down). A block or move leaving the data rows is an
// error and changes nothing. Texts and each row's rowData move: row heights and cell formatting stay.
void MoveMFGData(ui::FlexGrid& grid, int& first, int& last, int offset);

// Writes into column col of every data row the big-question numeral of numberOf(row) in the style of
// format's header (GetXuHao); a row whose number is below 0 keeps its text. Fails in no way.
void WriteNumerals(ui::FlexGrid& grid, int col, const PaperItem& format, const std::function<int(int row)>& numberOf);

// Copies every cell of the grid, header included, into the first sheet of a new visible workbook:
// cell (i, j) goes to sheet row i + 1, column j + 1, as text. The workbook is left to the user.
// Never reports an error; returns the workbook (a null handle when none could be made), which
// callers may drop.
office::SheetDoc MFGToExcel(const ui::FlexGrid& grid);

} // namespace quor
