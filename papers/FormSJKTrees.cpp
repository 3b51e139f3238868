// The library's three trees and their clicks.
#include "papers/FormSJK.h"

#include "platform/ui/ErrorScope.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

namespace quor {

using ui::ErrorScope;

// Fills the three trees from the bank and turns a click on a node into a new listing. Each tree is
// filled in its own error scope, apart from the other two. Mouse releases reach eventFilter, which
// passes those on a node to TreeMouseUp; there the tree decides the kind of query and OpenListing
// runs it. The same filter catches Enter in the grid's edit box.
void FormSJK::ShowTreeNJ()
{
    ErrorScope::run(QStringLiteral("Private Sub ShowTreeNJ()/FormSJK"),
                    [&] { papers::FillSjkTree(TreeView1, papers::SjkTreeRows(m_bank, papers::SjkTree::Grade)); });
}

void FormSJK::ShowTreeWD()
{
    ErrorScope::run(QStringLiteral("Private Sub ShowTreeWD()/FormSJK"),
                    [&] { papers::FillSjkTree(TreeView2, papers::SjkTreeRows(m_bank, papers::SjkTree::ExamType)); });
}

void FormSJK::ShowTreeShiJian()
{
    ErrorScope::run(QStringLiteral("Private Sub ShowTreeShiJian()/FormSJK"),
                    [&] { papers::FillSjkTree(TreeView3, papers::SjkTreeRows(m_bank, papers::SjkTree::ExamTime)); });
}

void FormSJK::BuildTrees()
{
    ShowTreeNJ();
    ShowTreeWD();
    ShowTreeShiJian();
}

void FormSJK::TreeMouseUp(QTreeWidget* tree, int button)
{
    if (button != 1)
        return;
    // The release works on the current node, so the press must already have made it current.
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    const papers::SjkTree kind = tree == TreeView1   ? papers::SjkTree::Grade
                                 : tree == TreeView2 ? papers::SjkTree::ExamType
                                                     : papers::SjkTree::ExamTime;
    if (kind == papers::SjkTree::Grade) {
        // The view empties, and the listing's first paper is fetched again even when it was shown.
        ClearView(ViewHolds::Nothing);
        // XianShiTi skips a paper whose number is already here, and 0 matches no paper.
        SjkDocFetch.id = 0;
    }
    OpenListing(papers::SjkNodeQuery(kind, item->text(0), papers::SjkNodeTag(item), item->parent() == nullptr));
}

bool FormSJK::eventFilter(QObject* o, QEvent* e)
{
    // A tree's mouse events go to its viewport, not to the tree widget itself.
    for (QTreeWidget* t : {TreeView1, TreeView2, TreeView3}) {
        if (t && o == t->viewport() && e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            // The tree selects the node on the press; the release lists it.
            if (me->button() == Qt::LeftButton && t->itemAt(me->position().toPoint()))
                TreeMouseUp(t, 1);
            // The release is passed on, so the tree still does its own handling.
            return false;
        }
    }
    if (o == Text1 && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Text1_Enter();
            // The key ends here, since Text1_Enter has already committed and closed the editor.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quor
