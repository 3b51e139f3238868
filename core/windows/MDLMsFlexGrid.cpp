/*
 * Does a window's chores on its grid: storing and restoring column widths, laying an editor or
 * list over a cell, filling, selecting and moving rows, numbering them and copying the grid to a
 * workbook. Positions are worked out in twips and become pixels only when a Qt widget is placed.
 * The file helpers throw Error with a message, which ends in the ErrorScope of the public function
 * that called them. Block selection goes through selectRows, so plain selection and a finished
 * move mark rows the same way.
 */
#include "core/windows/MDLMsFlexGrid.h"

#include "core/bank/MdlShiJuan.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace quor {

using ui::ErrorScope;
using ui::FlexGrid;
using ui::pxToTwips;
using ui::twipsToPx;

namespace {

constexpr int ParkedLeft = -10000; // twips: lists wait off the window

// The existing file that path names, its name matched without regard to case; empty when none.
QString existingFile(const QString& path)
{
    const QFileInfo info(path);
    const QString found = os::findNoCase(info.absolutePath(), info.fileName());
    // A directory of that name counts as no file, so MFGReadSet leaves quietly instead of failing
    // on the read.
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

// The file to write: an existing one of another spelling, else path as given.
QString fileToWrite(const QString& path)
{
    const QFileInfo info(path);
    return os::resolveNoCase(info.absolutePath(), info.fileName());
}

// The width fields of a column-width file's first line.
QStringList readWidthFields(const QString& file)
{
    const std::optional<QStringList> lines = os::readTextLines(file);
    // A failed read and a file without lines get different messages; both throw before any column
    // has been changed.
    if (!lines)
        throw Error(QStringLiteral("无法读取文件：%1").arg(file));
    if (lines->isEmpty())
        throw Error(QStringLiteral("输入超出文件尾：%1").arg(file));
    // Empty parts are kept, so "450//3000" gives three fields and 3000 still belongs to column 2.
    return lines->first().split(u'/');
}

int widthOf(const QString& field)
{
    // An empty result from clng is reported as an overflow: "2500000000" lies above 2147483647,
    // the largest 32-bit value.
    const std::optional<qint32> twips = db::clng(db::val(field));
    if (!twips)
        throw Error(QStringLiteral("溢出：%1").arg(field));
    return *twips;
}

// The grid's top-left corner in twips, in the coordinates of the widget that holds placed: the
// grid's own position when both share a parent, as the windows lay them out.
QPoint gridOrigin(const FlexGrid& grid, const QWidget* placed)
{
    // Without a parent, placed is a top-level widget positioned in screen coordinates, so the
    // grid's corner is then taken globally too.
    const QWidget* host = placed->parentWidget();
    QPoint px = grid.pos();
    if (grid.parentWidget() != host)
        px = host ? host->mapFromGlobal(grid.mapToGlobal(QPoint(0, 0))) : grid.mapToGlobal(QPoint(0, 0));
    return {pxToTwips(px.x()), pxToTwips(px.y())};
}

void selectRows(FlexGrid& grid, int first, int firstCol, int last)
{
    // The current cell is set before the opposite corner; with 5 columns the selection reaches
    // column 4.
    grid.setRow(first);
    grid.setCol(firstCol);
    grid.setRowSel(last);
    grid.setColSel(grid.cols() - 1);
}

} // namespace

void MFGReadSet(const QString& path, FlexGrid& grid)
{
    ErrorScope::run(QStringLiteral("Public Sub MFGReadSet/MDLMsFlexGrid"), [&](ErrorScope& s) {
        const QString file = existingFile(path);
        if (file.isEmpty())
            return;
        // Stays empty when the read step is skipped; n is then 0 and no width changes.
        QStringList fields;
        // Fewer widths than columns set the first columns; widths beyond the last column are ignored.
        s.step([&] { fields = readWidthFields(file); });
        const int n = std::min(int(fields.size()), grid.cols());
        // Each column is a step of its own, so skipping one bad field still lets the later widths
        // be applied.
        for (int i = 0; i < n; ++i)
            s.step([&] { grid.setColWidth(i, widthOf(fields[i])); });
    });
}

void MFGSaveSet(const QString& path, const FlexGrid& grid)
{
    ErrorScope::run(QStringLiteral("Public Sub MFGSaveSet/MDLMsFlexGrid"), [&] {
        QStringList widths;
        widths.reserve(grid.cols());
        for (int c = 0; c < grid.cols(); ++c)
            widths << QString::number(grid.colWidth(c));
        // Writing to the spelling already on disk avoids a second file that differs only in case,
        // which a later read could pick instead.
        os::writeTextFile(fileToWrite(path), widths.join(u'/') + QStringLiteral("\r\n"));
    });
}

void ShowTextInMFG(QLineEdit* editor, const FlexGrid& grid, int row, int col)
{
    ErrorScope::run(QStringLiteral("Public Sub ShowTextInMFG/MDLMsFlexGrid"), [&] {
        const QPoint origin = gridOrigin(grid, editor);
        // The size loses 20 twips because the corner has already moved in by 10: a 1200-twip
        // column gets a 1180-twip editor.
        editor->setGeometry(twipsToPx(origin.x() + grid.colPos(col) + 10), twipsToPx(origin.y() + grid.rowPos(row) + 10),
                            twipsToPx(grid.colWidth(col) - 20), twipsToPx(grid.rowHeight(row) - 20));
        editor->setText(grid.textMatrix(row, col));
        // Must follow setText, which drops any selection; the first key typed then replaces the
        // old text.
        editor->selectAll();
        editor->raise();
        editor->show();
        editor->setFocus();
    });
}

void ShowListInMFG(QWidget* form, QListWidget* list, const FlexGrid& grid, int row, int col, int minWidth)
{
    ErrorScope::run(QStringLiteral("Public Sub ShowListInMFG/MDLMsFlexGrid"), [&] {
        list->resize(twipsToPx(std::max(grid.colWidth(col), minWidth)), list->height());
        // The first item is looked at only when it is the sole one, so item(0) is never asked of
        // an empty list.
        const bool nothingToPick = list->count() < 2 && (list->count() == 0 || list->item(0)->text().isEmpty());
        if (nothingToPick) {
            // Moved away rather than hidden, so it can still take the focus below.
            list->move(twipsToPx(ParkedLeft), list->y());
        } else {
            const QPoint origin = gridOrigin(grid, list);
            const int listHeight = pxToTwips(list->height());
            int y = origin.y() + grid.rowPos(row) + grid.rowHeight(row);
            // With the cell's top at 3000, a row of 300, a list of 1500 and a form of 4500, the
            // bottom would be 4800, so the list goes up to 3000 - 1500 = 1500.
            if (y + listHeight > pxToTwips(form->frameGeometry().height()))
                y = origin.y() + grid.rowPos(row) - listHeight;
            list->move(twipsToPx(origin.x() + grid.colPos(col)), twipsToPx(y));
            list->raise();
        }
        const QString text = grid.textMatrix(row, col);
        // Splitting an empty string gives one empty part, which would select a blank item; an
        // empty cell must select nothing.
        const QStringList parts = text.isEmpty() ? QStringList() : text.split(u'+');
        const bool single = list->selectionMode() == QAbstractItemView::SingleSelection;
        for (const QString& part : parts)
            for (int i = 0; i < list->count(); ++i) {
                // The search goes on after a match, so duplicate items are all selected. In a
                // single-choice list the last match wins: "A+B" ends on B when both are present.
                QListWidgetItem* item = list->item(i);
                if (item->text() != part)
                    continue;
                if (single)
                    list->setCurrentItem(item); // a single-choice list moves its one selection
                else
                    item->setSelected(true);
            }
        list->setFocus();
    });
}

void FillMFG(const QVariant& value, FlexGrid& grid, int rowA, int rowB, int colA, int colB)
{
    ErrorScope::run(QStringLiteral("Public Sub FillMFG/MDLMsFlexGrid"), [&] {
        const QString text = value.toString();
        // Both ends are included, whichever is larger: rows 5 to 2 step by -1 and stop on reaching
        // 1. Equal corners write one cell.
        const int rowStep = rowA > rowB ? -1 : 1;
        const int colStep = colA > colB ? -1 : 1;
        for (int r = rowA; r != rowB + rowStep; r += rowStep)
            for (int c = colA; c != colB + colStep; c += colStep)
                grid.setTextMatrix(r, c, text);
    });
}

void SelRowS(FlexGrid& grid, int firstRow, int& lastRow)
{
    ErrorScope::run(QStringLiteral("Public Sub SelRowS/MDLMsFlexGrid"), [&] {
        // Leaves before the clipping, so lastRow goes back to the caller untouched.
        if (grid.rows() <= 1 || firstRow == 0)
            return;
        if (lastRow > grid.rows() - 1)
            lastRow = grid.rows() - 1;
        selectRows(grid, firstRow, 0, lastRow);
    });
}

void MoveMFGData(FlexGrid& grid, int& first, int& last, int offset)
{
    ErrorScope::run(QStringLiteral("Public Sub MoveMFGData/MDLMsFlexGrid"), [&] {
        // These are the caller's variables: they come back in ascending order even when nothing
        // moves.
        if (first > last)
            std::swap(first, last);
        const int lastRow = grid.rows() - 1;
        // Only a block already at the edge is let off quietly; one at row 2 asked to go up 3 gives
        // lo = -1 and throws below.
        if ((first == 1 && offset > 0) || (last == lastRow && offset < 0))
            return;
        // Rows that change: the block and the rows it passes over.
        const int lo = offset > 0 ? first - offset : first;
        const int hi = offset > 0 ? last : last - offset;
        if (first < 1 || lo < 1 || hi > lastRow)
            throw Error(QStringLiteral("移动超出数据行：第 %1 至 %2 行移动 %3 行").arg(first).arg(last).arg(offset));

        const int cols = grid.cols();
        // The affected rows are copied in full before the first write, since the two groups trade
        // places and would otherwise overwrite rows still to be read.
        std::vector<QStringList> texts(hi - lo + 1);
        std::vector<QVariant> data(hi - lo + 1);
        for (int r = lo; r <= hi; ++r) {
            data[r - lo] = grid.rowData(r);
            QStringList& row = texts[r - lo];
            row.reserve(cols);
            for (int c = 0; c < cols; ++c)
                row << grid.textMatrix(r, c);
        }
        const int size = last - first + 1;
        for (int r = lo; r <= hi; ++r) {
            const bool inBlock = r >= first && r <= last;
            // Moving rows 4 to 5 up by 2 gives lo = 2 and hi = 5: rows 4 and 5 go to 2 and 3,
            // while rows 2 and 3 go down by the block's size to 4 and 5.
            const int target = inBlock ? r - offset : (offset > 0 ? r + size : r - size);
            for (int c = 0; c < cols; ++c)
                grid.setTextMatrix(target, c, texts[r - lo][c]);
            grid.setRowData(target, data[r - lo]);
        }

        // A positive offset means up, hence the subtraction; the selection below needs the new
        // rows.
        first -= offset;
        last -= offset;
        if (first > last)
            std::swap(first, last);
        selectRows(grid, first, 1, last);
    });
}

void WriteNumerals(FlexGrid& grid, int col, const PaperItem& format, const std::function<int(int row)>& numberOf)
{
    for (int i = 1; i < grid.rows(); ++i) {
        // Zero still gets a numeral; only a negative number leaves the cell alone.
        if (const int n = numberOf(i); n >= 0)
            grid.setTextMatrix(i, col, GetXuHao(n, format));
    }
}

office::SheetDoc MFGToExcel(const FlexGrid& grid)
{
    // Declared outside the try so that a workbook already made is returned even when filling it
    // fails.
    office::SheetDoc book;
    try {
        book = office::SheetDoc::create(true);
        if (grid.rows() == 0 || grid.cols() == 0)
            return book;
        QList<QVariantList> cells;
        cells.reserve(grid.rows());
        for (int i = 0; i < grid.rows(); ++i) {
            QVariantList row;
            row.reserve(grid.cols());
            for (int j = 0; j < grid.cols(); ++j) {
                const QString t = grid.textMatrix(i, j);
                // An empty cell is passed as an invalid QVariant, which keeps it distinct from a
                // text of length zero.
                row << (t.isEmpty() ? QVariant() : QVariant(t));
            }
            cells << row;
        }
        book.setCells(1, 1, 1, cells); // one call to the office for the whole grid
    } catch (const std::exception&) {
        // No message by design: the user sees no workbook, or the workbook as far as it got.
    }
    return book;
}

} // namespace quor
