// The condition cells of the automatic assembly window: pick lists and the range tree over the
// grid, the header row's column-width menu and the tooltip over the cells. What a choice writes is
// AutoCells'; this file places the editors and moves the texts.
#include "assembly/AutoCells.h"
#include "assembly/CTooltip.h"
#include "assembly/FormZDZJ.h"
#include "core/bank/ProgramState.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace quor {

using ui::ErrorScope;
using ui::twipsToPx;

namespace {

const QString kUnit = QStringLiteral("/FormZDZJ");
constexpr int kParkedLeft = -10000; // twips
constexpr int kListMinWidth = 1500; // twips

QString proc(const char* name)
{
    return QStringLiteral("Private Sub ") + QString::fromUtf8(name) + kUnit;
}

// Moves the widget far to the left of the window at its present height. It is moved and not
// hidden, so isVisible() does not tell whether an editor is open.
void park(QWidget* w)
{
    w->move(twipsToPx(kParkedLeft), w->y());
}

// A null parent makes a top-level node. Qt draws a check box only for an item that has a check
// state, so the state is set here even though it is Unchecked.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, bool bold)
{
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    if (bold) {
        QFont f = node->font(0);
        f.setBold(true);
        node->setFont(0, f);
    }
    return node;
}

// Left and every other button come out as 1; the handlers below test for 2, the right button.
int buttonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 1;
}

} // namespace

void FormZDZJ::parkEditors()
{
    park(List1);
    park(Text4);
}

// The iterator walks depth first, each parent before its children. openTree and TreeView1_MouseUp
// match this list with m_treePaths by position, so both must keep the same order and length.
QList<QTreeWidgetItem*> FormZDZJ::treeNodes() const
{
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        nodes << *it;
    return nodes;
}

// Climbs from the node to its root, putting each text in front: section C of chapter B of edition
// A gives "A\B\C". A null node gives an empty string.
QString FormZDZJ::nodePath(const QTreeWidgetItem* node)
{
    QStringList parts;
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join(QLatin1Char('\\'));
}

void FormZDZJ::ShowTreeZJ()
{
    TreeView1->clear();
    // Set before the read, so that if it fails the single path still matches the single node in
    // the tree.
    m_treePaths = {kNoChoice};
    ErrorScope::run(QStringLiteral("Sub ShowTreeZJ") + kUnit, [&](ErrorScope& s) {
        addNode(TreeView1, nullptr, kNoChoice, true);
        QList<RangeEdition> tree;
        if (!s.step([&] { tree = ReadRangeTree(m_bank); }))
            return;
        for (const RangeEdition& edition : std::as_const(tree)) {
            QTreeWidgetItem* e = addNode(TreeView1, nullptr, edition.name, true);
            for (const RangeChapter& chapter : edition.chapters) {
                QTreeWidgetItem* c = addNode(TreeView1, e, chapter.name, true);
                for (const QString& section : chapter.sections)
                    addNode(TreeView1, c, section, false);
                c->setExpanded(true);
            }
            e->setExpanded(true);
        }
        // Replaced only once all nodes stand in the tree. The paths must come in the order
        // treeNodes walks, or ticks would be written as other ranges.
        m_treePaths = RangeTreePaths(tree);
        TreeView1->scrollToItem(TreeView1->topLevelItem(0));
    });
}

// Keeps the cell where the press began. MouseUP keeps the one where it ended, and ChoiceRows gets
// both to tell which rows a choice fills.
void FormZDZJ::MSFlexGrid1_MouseDown()
{
    DownRow = MSFlexGrid1->mouseRow();
    DownCol = MSFlexGrid1->mouseCol();
}

void FormZDZJ::MSFlexGrid1_MouseUP()
{
    ErrorScope::run(proc("MSFlexGrid1_MouseUP"), [&](ErrorScope& s) {
        EditRow = MSFlexGrid1->mouseRow();
        EditCol = MSFlexGrid1->mouseCol();
        // Below the last row the open editors stay as they are, though EditRow now names no row;
        // writeRows and Text4_Change check the row against the grid.
        if (EditRow == MSFlexGrid1->rows())
            return;
        if (EditRow == 0) {
            MFGKD->popup(QCursor::pos());
            return;
        }
        parkEditors();
        if (EditCol >= MSFlexGrid1->cols()) { // right of the last column: no cell there
            TreeView1->hide();
            return;
        }
        const QString header = MSFlexGrid1->textMatrix(0, EditCol);
        if (EditCol == ZdzjType) {
            // The list must be filled before ShowDbInfo, which ticks the cell's values among its
            // items. The step's result is not checked, so ShowDbInfo also follows a failed fill
            // and sets ListFilling back to false.
            s.step([&] { findDB(EditCol); });
            ShowDbInfo();
        }
        if (header == ColNames.value(ZdzjRange))
            openTree();
        if (header == ColNames.value(ZdzjExamType) || header == ColNames.value(ZdzjDifficulty) ||
            header == ColNames.value(ZdzjPoints)) {
            s.step([&] { findDB(EditCol); });
            ShowDbInfo();
        }
        if (EditCol != ZdzjRange)
            TreeView1->hide();
    });
}

// While ListFilling is true List1_Click returns at once, so selection changes caused by clearing
// and filling cannot write into the grid.
void FormZDZJ::findDB(int column)
{
    ListFilling = true;
    List1->clear();
    List1->addItems(PickListItems(m_bank, column));
    ListFilling = false;
}

void FormZDZJ::ShowDbInfo()
{
    park(List1);
    // Row 0 holds the column headers and gets no list.
    if (EditRow == 0)
        return;
    park(Text4);
    // Ticking the cell's values is the window's own doing, not a choice.
    ListFilling = true;
    ErrorScope::run(QStringLiteral("Sub ShowDbInfo") + kUnit, [&] {
        List1->clearSelection();
        ShowListInMFG(this, List1, *MSFlexGrid1, EditRow, EditCol, kListMinWidth);
        List1->raise();
    });
    ListFilling = false;
}

void FormZDZJ::openTree()
{
    const QList<QTreeWidgetItem*> nodes = treeNodes();
    const QList<bool> ticked = SelectedByCell(m_treePaths, MSFlexGrid1->textMatrix(EditRow, EditCol));
    // value(i) gives false past the end of the list, so a node without an entry is unticked
    // instead of reading out of range.
    for (int i = 0; i < nodes.size(); ++i)
        nodes[i]->setCheckState(0, ticked.value(i) ? Qt::Checked : Qt::Unchecked);
    const QRect g = MSFlexGrid1->geometry();
    // The tree starts at the left edge of the ZdzjExamType column and takes the grid's full
    // height, so the columns to its left stay in view.
    TreeView1->setGeometry(g.x() + twipsToPx(MSFlexGrid1->colPos(ZdzjExamType)), g.y(), TreeView1->width(), g.height());
    TreeView1->show();
    TreeView1->raise();
}

// Row 0 and rows past the end are skipped, so a drag that ended on the header or below the grid
// cannot overwrite titles or write outside it.
void FormZDZJ::writeRows(const QList<int>& rows, int col, const QString& text)
{
    for (int r : rows)
        if (r > 0 && r < MSFlexGrid1->rows())
            MSFlexGrid1->setTextMatrix(r, col, text);
}

void FormZDZJ::List1_Click()
{
    if (ListFilling)
        return;
    ErrorScope::run(proc("List1_Click"), [&] {
        QStringList items;
        QList<bool> selected;
        // items and selected grow together, one entry per list row, because ListChoiceText pairs
        // them by position.
        for (int i = 0; i < List1->count(); ++i) {
            items << List1->item(i)->text();
            selected << List1->item(i)->isSelected();
        }
        const QString text = EditRow > 0 ? ListChoiceText(items, selected) : QString();
        if (EditCol < MSFlexGrid1->cols())
            writeRows(ChoiceRows(Editor::List, DownRow, DownCol, EditRow, EditCol), EditCol, text);
    });
    // Parked whether or not anything was written, so one click finishes the choice.
    park(List1);
}

void FormZDZJ::List1_MouseDown(int button)
{
    if (button == 2)
        parkEditors();
}

// The right button closes the tree without writing. Any other release collects all ticks anew and
// rewrites the whole text, so the cell follows each tick while the tree stays open.
void FormZDZJ::TreeView1_MouseUp(int button)
{
    if (button == 2) {
        TreeView1->hide();
        return;
    }
    ErrorScope::run(proc("TreeView1_MouseUp"), [&] {
        QList<bool> ticked;
        for (QTreeWidgetItem* node : treeNodes())
            ticked << (node->checkState(0) == Qt::Checked);
        // The column is fixed and not EditCol: a click on the header row changes EditCol but
        // leaves the tree open, and the ranges must still land in their own column.
        writeRows(ChoiceRows(Editor::Tree, DownRow, DownCol, EditRow, EditCol), ZdzjRange,
                  TreeChoiceText(m_treePaths, ticked));
        // Node 0 is the kNoChoice node. Ticking it ends the choice; with other nodes the tree
        // stays open for more ticks.
        if (ticked.value(0))
            TreeView1->hide();
    });
}

void FormZDZJ::TreeView1_KeyUp(int key)
{
    if (key == Qt::Key_Escape)
        TreeView1->hide();
}

// The editors are placed over a cell by position and would not move with it when the grid scrolls.
void FormZDZJ::MSFlexGrid1_Scroll()
{
    parkEditors();
}

// Every change goes into the cell at once, so Enter has nothing to store and only parks the box.
// The header row and positions outside the grid are left alone.
void FormZDZJ::Text4_Change()
{
    if (EditRow > 0 && EditRow < MSFlexGrid1->rows() && EditCol < MSFlexGrid1->cols())
        MSFlexGrid1->setTextMatrix(EditRow, EditCol, Text4->text());
}

void FormZDZJ::Text4_KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        park(Text4);
}

void FormZDZJ::MSFlexGrid1_MouseMove()
{
    const int r = MSFlexGrid1->mouseRow(), c = MSFlexGrid1->mouseCol();
    // Mouse moves within one cell end here; the tooltip is made again only when the pointer enters
    // another cell.
    if (r == TipRow && c == TipCol)
        return;
    TipRow = r;
    TipCol = c;
    const bool cell = r < MSFlexGrid1->rows() && c < MSFlexGrid1->cols();
    // The title depends on the column alone. Below the last row but inside a column it still shows
    // that column's header, with an empty text.
    GridTip->setTitle(c < MSFlexGrid1->cols() ? MSFlexGrid1->textMatrix(0, c) : QString());
    GridTip->setTipText(cell ? MSFlexGrid1->textMatrix(r, c) : QString());
    GridTip->Create(MSFlexGrid1->view()->viewport());
}

void FormZDZJ::SetMFGwidth_Click()
{
    ErrorScope::run(proc("SetMFGwidth_Click"), [&](ErrorScope& s) {
        s.step([&] { ShowWidthDialog(this); });
        // Runs whatever the first step returned, so the grid is set from ZDZJ.CFG after a failed
        // dialog too.
        s.step([&] { MFGReadSet(SysPath(QStringLiteral("ZDZJ.CFG")), *MSFlexGrid1); });
    });
}

// Qt item views receive mouse events on their viewport but keys on the view itself, hence the
// different objects compared here. Only a right press on the list is swallowed; all other events
// go on to their widget.
bool FormZDZJ::eventFilter(QObject* o, QEvent* e)
{
    if (o == List1->viewport() && e->type() == QEvent::MouseButtonPress) {
        const int button = buttonOf(static_cast<QMouseEvent*>(e)->button());
        if (button == 2) {
            List1_MouseDown(button);
            return true; // a right press closes the list and chooses nothing
        }
    } else if (o == TreeView1->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // The tick changes as the tree takes this release: read the ticks after it.
        const int button = buttonOf(static_cast<QMouseEvent*>(e)->button());
        // The button is copied into the lambda because the event no longer exists when the timer
        // fires. With this as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, button] { TreeView1_MouseUp(button); });
    } else if (o == TreeView1 && e->type() == QEvent::KeyRelease) {
        TreeView1_KeyUp(static_cast<QKeyEvent*>(e)->key());
    } else if (o == Text4 && e->type() == QEvent::KeyPress) {
        Text4_KeyDown(static_cast<QKeyEvent*>(e)->key());
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quor
