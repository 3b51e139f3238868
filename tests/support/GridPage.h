#pragma once
// One page of a list as the browse grid is filled with it: 50 rows of 29 columns with drawing off,
// every row 300 twips high, drawing on again. Round n writes other texts than round n - 1.
#include "platform/ui/FlexGrid.h"

namespace quor::test {

inline void fillGridPage(ui::FlexGrid& grid, int round, bool drawingOff = true)
{
    if (drawingOff)
        grid.setRedraw(false);
    grid.setRows(51);
    for (int r = 1; r <= 50; ++r)
        for (int c = 0; c < 29; ++c)
            grid.setTextMatrix(r, c, QStringLiteral("第%1题 %2").arg(r + round).arg(c));
    for (int r = 0; r <= 50; ++r)
        grid.setRowHeight(r, 300);
    if (drawingOff)
        grid.setRedraw(true);
}

} // namespace quor::test
