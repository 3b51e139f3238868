// The entry window's grid handlers: a click picks the row the panes show and opens the cell's editor; a
// pick or typed text fills the edited column over the dragged rows.
#include "core/bank/OpenBank.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "entry/FormLRTK.h"
#include "entry/FormLRTKEdit.h"
#include "platform/ui/ErrorScope.h"

#include <QCursor>
#include <QKeyEvent>

namespace quor::entry {

void FormLRTK::MSFlexGrid1_MouseDown()
{
    EditRow = MSFlexGrid1->mouseRow();
    park(List1);
    park(Text1);
}

void FormLRTK::MSFlexGrid1_Scroll()
{
    park(List1);
    park(Text1);
}

void FormLRTK::MSFlexGrid1_MouseUp(int button)
{
    ui::FlexGrid& grid = *MSFlexGrid1;
    ui::ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUP/FormLRTK"), [&](ui::ErrorScope& s) {
        if (button == 2)
            mt->popup(QCursor::pos());
        const int row = grid.mouseRow(), col = grid.mouseCol();
        park(List1);
        park(Text1);
        // Below the last row or right of the last column there is no cell.
        if (row >= grid.rows() || col >= grid.cols())
            return;
        CurTiMuRow = row;
        EditCol = col;
        if (row == 0)
            return;
        SetMFGPic(row);
        // The row the panes already show keeps what the user changed in them.
        if (row != shownRow())
            s.step([&] { meShowDoc(row); });
        if (isPickColumn(col)) {
            ListEditing = false;
            List1->clear();
            if (col == KnowledgeCol)
                ShowTextInMFG(Text1, grid, row, col);
            s.step([&] {
                List1->clear();
                List1->addItems(pickListEntries(m_bank.DBCn, col, grid.textMatrix(0, col), grid.textMatrix(row, 2)));
            });
            ShowListInMFG(this, List1, grid, row, col, 2000);
            ListEditing = true;
        } else if (col > 0) {
            ShowTextInMFG(Text1, grid, row, col);
        }
    });
}

void FormLRTK::Text1_KeyUp(int key)
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Text1_KeyUp/FormLRTK"), [&] {
        const QString text = Text1->text();
        // The edited column only, over the rows from the press to the selection's end.
        writeRange(*MSFlexGrid1, EditRow, MSFlexGrid1->rowSel(), EditCol, text);
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            park(Text1);
            park(List1);
        }
        if (List1->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            List1->addItem(text);
    });
}

void FormLRTK::List1_Click(QListWidgetItem* item)
{
    if (!ListEditing || !item)
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub List1_Click/FormLRTK"), [&] {
        park(List1);
        Text1->setText(pickedText(EditCol, Text1->text(), item->text()));
        writeRange(*MSFlexGrid1, EditRow, MSFlexGrid1->rowSel(), EditCol, Text1->text());
    });
}

bool FormLRTK::eventFilter(QObject* o, QEvent* e)
{
    if (o == Text1 && e->type() == QEvent::KeyRelease)
        Text1_KeyUp(static_cast<QKeyEvent*>(e)->key());
    return QWidget::eventFilter(o, e);
}

} // namespace quor::entry
