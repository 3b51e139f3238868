#pragma once
// The main window listing every question of the open bank: the bank node clicked with 所有题型.
#include "browse/Formmain.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

namespace quor::bench {

// Lists the whole bank in w and returns the rows the grid shows (the header row left out).
inline int listWholeBank(Formmain& w)
{
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("所有题型")));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    QApplication::processEvents();
    return w.MSFlexGrid1->rows() - 1;
}

} // namespace quor::bench
