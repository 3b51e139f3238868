// Renaming and deleting nodes of the category trees, with the bank rows they stand for.
// A node is found in the bank by the stored value it keeps (null included), never by its label:
// a chapter is renamed within its edition, a section within its chapter. A chapter or paper delete
// removes the questions that a click on the node lists; a knowledge-point delete only those filed
// under that point alone. The statements are core's (MdlTree); here are the confirmations.
#include "browse/Formmain.h"

#include "core/bank/CellText.h"
#include "core/bank/MdlTree.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>

namespace quor {

using ui::Answer;
using ui::Buttons;
using ui::ErrorScope;
using ui::MsgBox;

namespace {

const QString kListPrefix = QStringLiteral("select * from timu where ");

QTreeWidgetItem* itemOf(QTreeWidget* tree, const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    if (!index.parent().isValid())
        return tree->topLevelItem(index.row());
    QTreeWidgetItem* parent = itemOf(tree, index.parent());
    return parent ? parent->child(index.row()) : nullptr;
}

// Hands the text of a finished label edit to a handler instead of writing it into the node; the
// handler sets the label when the rename went through.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    LabelEditDelegate(QTreeWidget* tree, std::function<void(QTreeWidgetItem*, const QString&)> after)
        : QStyledItemDelegate(tree), m_tree(tree), m_after(std::move(after))
    {
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // A confirmation box takes the focus from the editor, which commits it once more.
        if (m_busy)
            return;
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* node = itemOf(m_tree, index);
        if (!line || !node)
            return;
        m_busy = true;
        m_after(node, line->text());
        m_busy = false;
    }

private:
    QTreeWidget* m_tree;
    std::function<void(QTreeWidgetItem*, const QString&)> m_after;
    mutable bool m_busy = false;
};

// The condition of the questions a click on the node lists; false for a list without one (the
// bank node lists the whole bank, which no category command deletes).
bool listedCondition(OpenBank& bank, int tree, const QTreeWidgetItem* node, db::Query* cond)
{
    const db::Query list = Formmain::TreeNodeQuery(bank, tree, node);
    if (!list.sql.startsWith(kListPrefix))
        return false;
    *cond = db::Query(list.sql.mid(kListPrefix.size()), list.values);
    return true;
}

// Texts from the top-level node down to node, joined by "\".
QString nodePath(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        texts.prepend(n->text(0));
    return texts.join(QLatin1Char('\\'));
}

// Asks whether the category node `name` (kind "章节" or "知识点") goes, with its questions (Yes) or
// without (No); with a count, the Yes line says how many questions go. Then deletes the kind's table
// rows matching rows and, on Yes, the questions matching questions (none when not given). True when
// the node is to leave its tree.
bool deleteCategory(OpenBank& bank, const QString& procedure, const QString& kind, const QString& name,
                    const db::Query& rows, const std::optional<db::Query>& questions,
                    std::optional<qint64> count = std::nullopt)
{
    const QString counted = count ? QStringLiteral("（共 %1 道）").arg(*count) : QString();
    const Answer a = MsgBox(QStringLiteral("你确实要删除 ") + kind + QStringLiteral("：  ") + name
                                + QStringLiteral("吗？\n删除后不可恢复！！！ 是否同时删除对应的题目？\n\n"
                                                 "是：同时删除对应的题目")
                                + counted + QStringLiteral("\n否：只删除") + kind
                                + QStringLiteral("，不删除对应的题目\n"),
                            Buttons::YesNoCancel, ui::Icon::None, QStringLiteral("删除") + kind);
    if (a == Answer::Cancel)
        return false;
    return ErrorScope::runThrough(procedure + Formmain::kUnit, [&] {
        DeleteCategory(bank, kind, rows, a == Answer::Yes ? questions : std::nullopt);
    });
}

} // namespace

void Formmain::WireTreeEditing()
{
    WireActions({{mTreeEdit, &Formmain::mTreeEdit_Click}, {MTreeDelItem, &Formmain::MTreeDelItem_Click}});
    for (QTreeWidget* tree : {TreeView1, TreeView2, TreeView3, TreeView4}) {
        // Labels are edited through the popup's command only.
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setItemDelegate(new LabelEditDelegate(
            tree, [this](QTreeWidgetItem* node, const QString& text) { TreeView_AfterLabelEdit(node, text); }));
    }
}

void Formmain::mTreeEdit_Click()
{
    QTreeWidget* const trees[] = {TreeView1, TreeView2, TreeView3, TreeView4};
    const int tab = SSTab1->currentIndex();
    QTreeWidget* tree = trees[tab >= 0 && tab < 3 ? tab : 3];
    QTreeWidgetItem* node = tree->currentItem();
    if (!node)
        return;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    tree->editItem(node);
}

// The rename is for the node whose label was edited.
void Formmain::TreeView_AfterLabelEdit(QTreeWidgetItem* node, const QString& newText)
{
    CurTreeNode = node;
    TreeEdit(newText);
}

void Formmain::TreeEdit(const QString& newText)
{
    QTreeWidgetItem* node = CurTreeNode;
    if (!node)
        return;
    const QString tag = TreeTag(node);
    const QString oldText = node->text(0);
    QTreeWidget* tree = node->treeWidget();
    if (tag.isEmpty() || node->data(0, TreeKindRole).toInt() != NodeValue) {
        MsgBox(QStringLiteral("该项目不能修改！"));
        return;
    }
    const Answer a = MsgBox(QStringLiteral("确实将： ") + oldText + QStringLiteral("\n\n修改为： ") + newText,
                            Buttons::OkCancel, ui::Icon::None, QStringLiteral("确认修改"));
    if (a != Answer::Ok) {
        node->setText(0, oldText);
        return;
    }
    const int treeNo = tree == TreeView1 ? 1 : tree == TreeView2 ? 2 : tree == TreeView3 ? 3 : 4;
    // The lists of the node and the nodes below it, as they were: the list shown may be one of them.
    QList<QPair<QTreeWidgetItem*, db::Query>> oldQueries;
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* n) {
        oldQueries.append({n, TreeNodeQuery(m_bank, treeNo, n)});
        for (int i = 0; i < n->childCount(); ++i)
            collect(n->child(i));
    };
    collect(node);
    // The rows the node stands for: its own value, under its edition and chapter in the chapter tree.
    db::Query cond;
    QString table;
    if (tree == TreeView1) {
        TreeNodeQuery(m_bank, 1, node, &cond);
        table = QStringLiteral("章节");
    } else if (tree == TreeView2) {
        cond = ValueCondition(QStringLiteral("知识点"), node->data(0, TreeValueRole));
        table = QStringLiteral("知识点");
    } else {
        TreeNodeQuery(m_bank, 3, node, &cond);
        table = QStringLiteral("整卷");
    }
    const bool renamed = ErrorScope::runThrough(QStringLiteral("Private Sub TreeEdit(NewString As String)") + kUnit,
                                                [&] { RenameCategory(m_bank, table, tag, cond, newText); });
    node->setText(0, renamed ? newText : oldText);
    if (!renamed)
        return;
    node->setData(0, TreeValueRole, newText);
    FollowGridAfterRename(oldQueries, treeNo);
}

void Formmain::FollowGridAfterRename(const QList<QPair<QTreeWidgetItem*, db::Query>>& oldQueries, int tree)
{
    for (const auto& [item, query] : oldQueries) {
        if (query != CurSQL)
            continue;
        // The list was the node's: it becomes the renamed node's, with the same type filter and order.
        db::Query where;
        const db::Query renamed = TreeNodeQuery(m_bank, tree, item, &where);
        const QString type = Combo1->currentText();
        if (ListSQL == FilteredQuery(CurSQL, type, m_bank.OrderBySQL))
            ListSQL = FilteredQuery(renamed, type, m_bank.OrderBySQL);
        CurSQL = renamed;
        TreeWhere = where;
        break;
    }
    ErrorScope::run(QStringLiteral("Public Sub FollowGridAfterRename()") + kUnit, [&] {
        const QHash<qint64, QVariantList> stored = GridRowsInBank();
        const int columns = std::min(MSFlexGrid1->cols(), int(colCustom4));
        for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
            const auto it = stored.constFind(GridQuestionId(r));
            if (it == stored.constEnd())
                continue;
            for (int c = 0; c < columns && c < it->size(); ++c)
                MSFlexGrid1->setTextMatrix(r, c, CellText(it->at(c)));
        }
    });
}

void Formmain::MTreeDelItem_Click()
{
    if (!CurTreeNode)
        return;
    const QTreeWidget* tree = CurTreeNode->treeWidget();
    if (tree == TreeView1)
        DbDelJie();
    else if (tree == TreeView2)
        DelZSD();
    else if (tree == TreeView3 || tree == TreeView4)
        DbDelShiJuan(TreeNodeText);
}

void Formmain::DbDelJie()
{
    QTreeWidgetItem* node = CurTreeNode;
    if (!node || node->treeWidget() != TreeView1)
        return;
    db::Query rows; // the 章节 rows of the node: its path of stored values
    TreeNodeQuery(m_bank, 1, node, &rows);
    db::Query questions;
    const bool withList = listedCondition(m_bank, 1, node, &questions);
    TreeWhere = withList ? questions : rows;
    const int listed = ListedBeforeDelete();
    if (deleteCategory(m_bank, QStringLiteral("Private Sub DbDelJie()"), QStringLiteral("章节"), nodePath(node), rows,
                       withList ? std::optional(questions) : std::nullopt)) {
        DropDeletedNode(node, listed);
    }
}

void Formmain::DelZSD()
{
    QTreeWidgetItem* node = CurTreeNode;
    if (!node || node->treeWidget() != TreeView2)
        return;
    const QString procedure = QStringLiteral("Private Sub DelZSD()");
    const QVariant point = node->data(0, TreeValueRole);
    const db::Query rows = ValueCondition(QStringLiteral("知识点"), point);
    // Only the questions filed under this point alone go; "（未设置）" stands for those without one.
    const db::Query questions =
        KnowledgePointExact(node->data(0, TreeKindRole).toInt() == NodeNotSet ? QVariant() : point);
    qint64 count = 0;
    if (!ErrorScope::runThrough(procedure + kUnit, [&] { count = CountQuestions(m_bank, questions); }))
        return;
    const int listed = ListedBeforeDelete();
    if (deleteCategory(m_bank, procedure, QStringLiteral("知识点"), node->text(0), rows, questions, count)) {
        DropDeletedNode(node, listed);
    }
}

QTreeWidgetItem* Formmain::ListedNode(QTreeWidget* tree, int treeNo)
{
    if (CurSQL.isEmpty() || ListSQL != FilteredQuery(CurSQL, Combo1->currentText(), m_bank.OrderBySQL))
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (TreeNodeQuery(m_bank, treeNo, *it) == CurSQL)
            return *it;
    }
    return nullptr;
}

void Formmain::DropDeletedNode(QTreeWidgetItem* node, int listedBefore)
{
    QTreeWidget* tree = node->treeWidget();
    const int treeNo = tree == TreeView1 ? 1 : tree == TreeView2 ? 2 : tree == TreeView3 ? 3 : 4;
    QTreeWidgetItem* listed = ListedNode(tree, treeNo);
    bool listGoes = false;
    for (const QTreeWidgetItem* n = listed; n && !listGoes; n = n->parent())
        listGoes = n == node;
    CurTreeNode = nullptr;
    // The view highlights a neighbour of the node in its place.
    delete node;
    FollowGridAfterCategoryDelete(listedBefore);
    ForgetDeletedPreview();
    if (listGoes) {
        TreeMouseUp(treeNo, 1);
    } else if (listed) {
        tree->setCurrentItem(listed);
    } else {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
    }
}

// The paper of CurTreeNode, named name in the question; its questions always go with it.
void Formmain::DbDelShiJuan(const QString& name)
{
    QTreeWidgetItem* node = CurTreeNode;
    if (!node || (node->treeWidget() != TreeView3 && node->treeWidget() != TreeView4))
        return;
    db::Query cond;
    const bool withList = listedCondition(m_bank, 3, node, &cond);
    const Answer a = MsgBox(QStringLiteral("你确实要删除试卷《") + name + QStringLiteral("》吗？\n删除后不可恢复！！！"),
                            Buttons::OkCancel, ui::Icon::None, QStringLiteral("删除试卷"));
    if (a != Answer::Ok)
        return;
    const int listed = ListedBeforeDelete();
    if (ErrorScope::runThrough(QStringLiteral("Private Sub DbDelShiJuan(sjm)") + kUnit, [&] {
            if (withList)
                DeletePaperSource(m_bank, cond);
        })) {
        DropDeletedNode(node, listed);
    }
}

} // namespace quor
