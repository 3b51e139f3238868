/*
 * Sizes the question grid, fills its rows from an analysis, moves the current-row marker and tells
 * whether a row still waits to be stored. Column 0 is shared by the marker, its first character,
 * and the text GetMFGTiHao reads, so a marker move keeps what stands behind that character. The
 * caller owns the marked row's number and sets it to 0 when it replaces the rows.
 */
#include "entry/FormLRTKGrid.h"

#include <algorithm>
#include <cmath>

namespace quor::entry {

namespace {

// The text without its first character, blanks trimmed.
QString afterFirst(const QString& t) { return t.mid(1).trimmed(); }

} // namespace

void writeLRTKHeader(ui::FlexGrid& grid, const QStringList& fieldNames)
{
    for (int i = 0; i < LRTKHeaderCols && i < grid.cols(); ++i)
        grid.setTextMatrix(0, i, fieldNames.value(i));
}

void setupLRTKGrid(ui::FlexGrid& grid, const QStringList& fieldNames, double fontPoints)
{
    grid.setCols(LRTKCols);
    grid.setRows(2);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    // Width per header character: at 10.5 points c is 262.5, so a header of four characters gets
    // 1050.
    const double c = fontPoints * 25;
    for (int i = 0; i < LRTKHeaderCols; ++i) {
        const QString header = fieldNames.value(i);
        grid.setTextMatrix(0, i, header);
        grid.setColWidth(i, int(std::lround(header.size() * c)));
    }
    // Must follow the loop above, which sized these columns by their headers.
    for (int i : {2, 3, 7})
        grid.setColWidth(i, int(std::lround(5 * c)));
    for (int i = 28; i < LRTKCols; ++i)
        grid.setColWidth(i, 0);
}

void ShowGrid(ui::FlexGrid& grid)
{
    for (int r = 0; r < grid.rows(); ++r)
        grid.setRowHeight(r, LRTKRowHeight);
}

void SetMFGPic(ui::FlexGrid& grid, int& markRow, int row)
{
    // The grid may have shrunk since the last call; a marked row outside it counts as none.
    if (markRow < 0 || markRow >= grid.rows())
        markRow = 0;
    if (row <= 0 || row >= grid.rows())
        return;
    // Already marked: the marker is only put back if the cell has lost it.
    if (row == markRow) {
        const QString t = grid.textMatrix(row, 0);
        if (t.size() > 2 && !t.startsWith(kMarker))
            grid.setTextMatrix(row, 0, kMarker + afterFirst(t));
        else if (t.isEmpty())
            grid.setTextMatrix(row, 0, kMarker);
        return;
    }
    if (markRow > 0) {
        const QString old = grid.textMatrix(markRow, 0);
        if (old.startsWith(kMarker))
            grid.setTextMatrix(markRow, 0, kWasMarked + afterFirst(old));
    }
    const QString t = grid.textMatrix(row, 0);
    // Text of one or two characters is replaced whole; longer text loses only its first character.
    if (t.size() > 2) {
        if (!t.startsWith(kMarker))
            grid.setTextMatrix(row, 0, kMarker + afterFirst(t));
    } else {
        grid.setTextMatrix(row, 0, kMarker);
    }
    markRow = row;
}

bool NotLROK(const ui::FlexGrid& grid, int shownRow, bool panesEdited)
{
    for (int r = 1; r < grid.rows(); ++r) {
        // Tested first, since a stored or empty row with edited panes counts too.
        if (r == shownRow && panesEdited)
            return true;
        if (GetMFGTiHao(grid, r) == 0 && rowHasContent(grid, r))
            return true;
    }
    return false;
}

// The item's own end if it has one, else one worked out from what follows; 0 when none can be
// given.
int questionEnd(const split::TiMuFX& list, int i)
{
    const split::SplitItem& item = list.item(i);
    const int from = int(item.num(split::TiMuDuanQi));
    if (from <= 0)
        return 0;
    if (item.num(split::TiMuDuanZhi) > 0)
        return int(item.num(split::TiMuDuanZhi));
    if (item.num(split::DaAnDuanQi) > 0)
        return 0;
    int to = int(item.num(split::DaAnDuanZhi));
    // With the next question starting at 12 the end is 11; if that question has a heading at 10,
    // it is 9.
    if (i < list.TiMuFXCount()) {
        // A heading in front of the next question belongs to neither.
        const split::SplitItem& next = list.item(i + 1);
        to = int(next.num(next.num(split::DaTiDuanQi) > 0 ? split::DaTiDuanQi : split::TiMuDuanQi)) - 1;
    }
    // An end before the start is dropped.
    return to >= from ? to : 0;
}

void fillLRTKGrid(ui::FlexGrid& grid, const split::TiMuFX& list)
{
    const int n = list.TiMuFXCount();
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    // Cutting back to the header first drops the old rows' text; an empty list still gets one data
    // row.
    grid.setRows(1);
    grid.setRows(std::max(n, 1) + 1);
    for (int i = 1; i <= n; ++i) {
        const split::SplitItem& item = list.item(i);
        for (int j = 1; j < std::min(grid.cols(), split::SlotCount); ++j)
            grid.setTextMatrix(i, j, item.text(j));
        // Only the cell receives the derived end; the list's item stays as it was.
        if (split::TiMuDuanZhi < grid.cols() && item.num(split::TiMuDuanZhi) <= 0) {
            if (const int to = questionEnd(list, i); to > 0)
                grid.setTextMatrix(i, split::TiMuDuanZhi, QString::number(to));
        }
    }
    ShowGrid(grid);
    grid.setRedraw(redraw);
}

} // namespace quor::entry
