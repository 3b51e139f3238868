// The paper centre's lists: assembled papers (TreeView1), whole papers by exam type (TreeView2), the
// search (TextSS, TreeView3); a left click opens a paper, a right click offers "删除试卷" for the
// node under the pointer without touching the paper shown.
#include "papers/FormSJZX.h"

#include "core/bank/OpenBank.h"
#include "papers/PaperTrees.h"
#include "platform/ui/ErrorScope.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

namespace quor::papers {

void FormSJZX::ShowTreeWD()
{
    ui::ErrorScope::run(QStringLiteral("Public Sub ShowTreeWD/FormSJZX"),
                        [&] { papers::ShowTreeWD(m_bank, TreeView1); });
}

void FormSJZX::ShowTreeTJ()
{
    ui::ErrorScope::run(QStringLiteral("Public Sub ShowTreeTJ/FormSJZX"),
                        [&] { papers::ShowTreeTJ(m_bank, TreeView2); });
}

void FormSJZX::FindSJ(const QString& text)
{
    m_menuNode = nullptr;
    m_menuTree = nullptr;
    ui::ErrorScope::run(QStringLiteral("Public Sub FindSJ/FormSJZX"), [&] { papers::FindSJ(m_bank, TreeView3, text); });
}

void FormSJZX::refillTrees()
{
    // Papers assembled or imported since the last show appear; the menu's node may be gone.
    m_menuNode = nullptr;
    m_menuTree = nullptr;
    if (!m_bank.DBCn.isOpen())
        return;
    ShowTreeWD();
    ShowTreeTJ();
    selectShownNode();
}

void FormSJZX::selectShownNode()
{
    if (CurPaper.isEmpty())
        return;
    QTreeWidget* tree = ShowsWholePaper() ? TreeView2 : TreeView1;
    const QList<QTreeWidgetItem*> hits = tree->findItems(CurPaper, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : hits) {
        if (tree == TreeView2 && !item->parent())
            continue;
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        return;
    }
}

void FormSJZX::popupTreeMenu(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The menu acts on the node right-clicked, which becomes the selected one; the paper shown stays.
    tree->setCurrentItem(item);
    m_menuNode = item;
    m_menuTree = tree;
    mtc2->popup(QCursor::pos());
}

void FormSJZX::TreeView1_MouseUp(int button, QTreeWidgetItem* item)
{
    if (!item || item->text(0).isEmpty())
        return;
    if (button == 1) {
        TreeView1->setCurrentItem(item);
        LoadAssembledPaper(item->text(0));
    } else if (button == 2) {
        popupTreeMenu(TreeView1, item);
    }
}

void FormSJZX::TreeView2_MouseUp(int button, QTreeWidgetItem* item)
{
    // A group (exam type) is no paper.
    if (!item || !item->parent())
        return;
    if (button == 1) {
        TreeView2->setCurrentItem(item);
        LoadWholePaper(item->text(0), true);
    } else if (button == 2) {
        popupTreeMenu(TreeView2, item);
    }
}

void FormSJZX::TreeView3_MouseUp(int button, QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    if (button == 1) {
        TreeView3->setCurrentItem(item);
        if (item->parent()->text(0) == kMyPapers)
            LoadAssembledPaper(item->text(0));
        else
            LoadWholePaper(item->text(0), false);
    } else if (button == 2) {
        popupTreeMenu(TreeView3, item);
    }
}

void FormSJZX::TextSS_KeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        FindSJ(TextSS->text());
}

} // namespace quor::papers
