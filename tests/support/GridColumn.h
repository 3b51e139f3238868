#pragma once
// The texts of one grid column below the header. Header-only: only executables that link the ui
// layer include it.
#include "platform/ui/FlexGrid.h"

#include <QStringList>

namespace quor::test {

inline QStringList gridColumn(const ui::FlexGrid& grid, int col = 0)
{
    QStringList texts;
    for (int r = 1; r < grid.rows(); ++r)
        texts << grid.textMatrix(r, col);
    return texts;
}

} // namespace quor::test
