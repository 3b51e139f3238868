/*
 * Two helpers for callers that must go on regardless: one revives the office and swallows the
 * error, the other selects whole grid rows.
 */
#include "projection/ModuleWord.h"

#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"

namespace quor::show {

void CheckWord()
{
    try {
        office::OfficeApp::instance().ensureRunning();
    } catch (const Error&) {
        // The next office call reports what is wrong.
    }
}

void SelRowS(ui::FlexGrid& grid, int firstRow, int& lastRow)
{
    ui::ErrorScope::run(QStringLiteral("Public Sub SelRowS/ModuleWord"), [&] {
        if (lastRow == 0 || firstRow > grid.rows() - 1)
            return;
        // In a grid of 10 rows a lastRow of 15 becomes 9, even when firstRow is 0 and nothing is
        // selected.
        if (lastRow > grid.rows() - 1)
            lastRow = grid.rows() - 1;
        if (firstRow == 0)
            return;
        grid.setRow(firstRow);
        grid.setCol(0);
        grid.setRowSel(lastRow);
        grid.setColSel(grid.cols() - 1);
    });
}

} // namespace quor::show
