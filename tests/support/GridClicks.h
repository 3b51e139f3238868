#pragma once
// A real mouse click on a grid cell, so a window's press and release handlers run as for a user.
// Header-only: only executables that link the ui layer include it.
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QTest>

namespace quor::test {

// Press and release over cell (row, col); positions are in the grid's twips (15 per pixel).
inline void clickGridCell(ui::FlexGrid& g, int row, int col)
{
    const QPoint p((g.colPos(col) + g.colWidth(col) / 2) / 15 + 2, (g.rowPos(row) + 90) / 15 + 2);
    QWidget* target = g.childAt(p) ? g.childAt(p) : &g;
    const QPoint at = target->mapFrom(&g, p);
    QTest::mouseMove(target, at);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

} // namespace quor::test
