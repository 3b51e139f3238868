// The four category trees of the main window and the question lists their nodes run.
// Each tree is filled by one query (the papers of a group when it opens); a node keeps the stored
// value it stands for, so the list query of a node binds that value and never depends on how the
// node's text or path reads.
#include "browse/Formmain.h"

#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlTree.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"

#include <QComboBox>
#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>

namespace quor {

using ui::ErrorScope;

namespace {

const QString kNotSet = QStringLiteral("（未设置）");

QTreeWidgetItem* makeNode(const QVariant& value, const QString& tag, int kind, bool bold = false)
{
    auto* node = new QTreeWidgetItem(QStringList{value.toString()});
    node->setData(0, Formmain::TreeTagRole, tag);
    node->setData(0, Formmain::TreeValueRole, value.isNull() ? QVariant() : QVariant(value.toString()));
    node->setData(0, Formmain::TreeKindRole, kind);
    if (bold) {
        QFont f = node->font(0);
        f.setBold(true);
        node->setFont(0, f);
    }
    return node;
}

// A grouping node whose text is also the value its query looks for.
QTreeWidgetItem* groupNode(const QString& text, bool bold)
{
    return makeNode(text, QString(), Formmain::NodeGroup, bold);
}

// Key of a value as a node's list compares it (ValueCondition): case-insensitive, NULL apart from ''.
QString valueKey(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("\x01") : QLatin1Char('=') + db::caseKey(v.toString());
}

// Starts filling a tree: forgets its nodes and holds its painting until done.
struct TreeFill {
    QTreeWidget* tree;
    explicit TreeFill(QTreeWidget* t) : tree(t)
    {
        tree->setUpdatesEnabled(false);
        tree->clear();
    }
    ~TreeFill()
    {
        if (tree->topLevelItemCount() > 0)
            tree->scrollToItem(tree->topLevelItem(0));
        tree->setUpdatesEnabled(true);
    }
};

QString procedure(const char* name)
{
    return QStringLiteral("Public Sub ") + QLatin1String(name) + QStringLiteral("()") + Formmain::kUnit;
}

// A tree of one bold, expanded root whose children are the first column of query's rows, tagged
// with tag; with notSet a bold "（未设置）" comes last.
void fillUnderRoot(ErrorScope& s, QTreeWidget* tree, const QString& rootText,
                   const std::function<QVariantList()>& read, const QString& tag, bool notSet)
{
    TreeFill fill(tree);
    QTreeWidgetItem* root = groupNode(rootText, true);
    tree->addTopLevelItem(root);
    s.step([&] {
        const QVariantList values = read();
        QList<QTreeWidgetItem*> nodes;
        nodes.reserve(values.size());
        for (const QVariant& v : values)
            nodes << makeNode(v, tag, Formmain::NodeValue);
        root->addChildren(nodes);
    });
    if (notSet)
        root->addChild(makeNode(kNotSet, QString(), Formmain::NodeNotSet, true));
    root->setExpanded(true);
}

} // namespace

db::Query Formmain::ValueCondition(const QString& column, const QVariant& value)
{
    return quor::ValueCondition(column, value);
}

QString Formmain::TreeTag(const QTreeWidgetItem* node)
{
    return node ? node->data(0, TreeTagRole).toString() : QString();
}

void Formmain::ForgetTreeNode(const QTreeWidget* tree)
{
    if (CurTreeNode && CurTreeNode->treeWidget() == tree)
        CurTreeNode = nullptr;
}

// Editions, chapters and sections of 章节 in the order they first appear there; a chapter without
// sections stays childless. "（未设置）" hangs under the last edition.
void Formmain::ShowTreeZJ()
{
    ForgetTreeNode(TreeView1);
    ErrorScope::run(procedure("ShowTreeZJ"), [&](ErrorScope& s) {
        TreeFill fill(TreeView1);
        TreeView1->addTopLevelItem(makeNode(m_bank.BankName, QString(), NodeBank, true));
        QList<QVariantList> rows; // read in one pass
        s.step([&] { rows = ChapterRows(m_bank); });
        QHash<QString, QTreeWidgetItem*> editions, chapters;
        QSet<QString> sections;
        QList<QTreeWidgetItem*> editionOrder, chapterOrder;
        s.step([&] {
            for (const QVariantList& row : std::as_const(rows)) {
                const QVariant e = row[0], c = row[1], sec = row[2];
                const QString ek = valueKey(e);
                QTreeWidgetItem*& edition = editions[ek];
                if (!edition) {
                    edition = makeNode(e, QString(), NodeValue, true);
                    TreeView1->addTopLevelItem(edition);
                    editionOrder << edition;
                }
                const QString ck = ek + QChar(0x1f) + valueKey(c);
                QTreeWidgetItem*& chapter = chapters[ck];
                if (!chapter) {
                    chapter = makeNode(c, QStringLiteral("章"), NodeValue, true);
                    edition->addChild(chapter);
                    chapterOrder << chapter;
                }
                if (sec.toString().isEmpty())
                    continue;
                const QString sk = ck + QChar(0x1f) + valueKey(sec);
                if (!sections.contains(sk)) {
                    sections.insert(sk);
                    chapter->addChild(makeNode(sec, QStringLiteral("节"), NodeValue));
                }
            }
        });
        QTreeWidgetItem* notSet = makeNode(kNotSet, QString(), NodeNotSet, true);
        if (!editionOrder.isEmpty())
            editionOrder.last()->addChild(notSet);
        else
            TreeView1->addTopLevelItem(notSet); // no edition to hang it under
        for (QTreeWidgetItem* e : std::as_const(editionOrder))
            e->setExpanded(true);
        for (QTreeWidgetItem* c : std::as_const(chapterOrder))
            c->setExpanded(true);
    });
}

void Formmain::ShowTreeZSD()
{
    ForgetTreeNode(TreeView2);
    ErrorScope::run(procedure("ShowTreeZSD"), [&](ErrorScope& s) {
        fillUnderRoot(s, TreeView2, QStringLiteral("知识点"), [this] { return KnowledgePointNames(m_bank); },
                      QStringLiteral("知识点"), true);
    });
}

// Source papers under their exam types (in 编号 order, newest paper first); papers of a type that is
// not listed go under "其它", papers without a type nowhere. One query makes the groups with their
// paper counts; a group's papers are read when it opens.
void Formmain::ShowTreeWD()
{
    ForgetTreeNode(TreeView3);
    ErrorScope::run(procedure("ShowTreeWD"), [&](ErrorScope& s) {
        TreeFill fill(TreeView3);
        QList<QVariantList> groups;
        s.step([&] { groups = ExamTypeGroups(m_bank); });
        QTreeWidgetItem* firstType = nullptr;
        for (const QVariantList& g : std::as_const(groups)) {
            const bool others = g.value(0).toInt() == 1;
            const qint64 papers = g.value(3).toLongLong();
            if (others && papers == 0)
                continue;
            QTreeWidgetItem* group =
                others ? groupNode(QStringLiteral("其它"), false) : groupNode(g.value(2).toString(), true);
            TreeView3->addTopLevelItem(group);
            if (papers > 0) {
                group->setData(0, TreeLeavesRole, others ? OtherPapers : TypePapers);
                group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            }
            if (!firstType && !others)
                firstType = group;
        }
        if (firstType)
            firstType->setExpanded(true);
    });
    FillOpenLeaves(TreeView3);
}

void Formmain::ShowTreeShiJian()
{
    ForgetTreeNode(TreeView4);
    {
        TreeFill fill(TreeView4);
        QTreeWidgetItem* root = groupNode(QStringLiteral("考试时间"), true);
        TreeView4->addTopLevelItem(root);
        root->setData(0, TreeLeavesRole, AllPapers);
        root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        root->setExpanded(true);
    }
    FillOpenLeaves(TreeView4);
}

void Formmain::FillTreeLeaves(QTreeWidgetItem* node)
{
    const int which = node ? node->data(0, TreeLeavesRole).toInt() : 0;
    if (!which)
        return;
    const PaperGroup group = which == AllPapers     ? PaperGroup::All
                           : which == OtherPapers ? PaperGroup::Others
                                                  : PaperGroup::OfType;
    const QVariant examType = group == PaperGroup::OfType ? node->data(0, TreeValueRole) : QVariant();
    QTreeWidget* tree = node->treeWidget();
    // A failed read leaves the group to be read at its next opening.
    ErrorScope::run(procedure(which == AllPapers ? "ShowTreeShiJian" : "ShowTreeWD"), [&](ErrorScope& s) {
        s.step([&] {
            const QVariantList values = PaperSources(m_bank, group, examType);
            QList<QTreeWidgetItem*> nodes;
            nodes.reserve(values.size());
            for (const QVariant& v : values)
                nodes << makeNode(v, QStringLiteral("试题来源"), NodeValue);
            node->setData(0, TreeLeavesRole, QVariant());
            node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
            const bool painting = tree && tree->updatesEnabled();
            if (tree)
                tree->setUpdatesEnabled(false);
            node->addChildren(nodes);
            if (tree)
                tree->setUpdatesEnabled(painting);
        });
    });
}

void Formmain::FillOpenLeaves(QTreeWidget* tree)
{
    const QTreeWidget* const trees[] = {TreeView1, TreeView2, TreeView3, TreeView4};
    const int tab = SSTab1->currentIndex();
    if (tab < 0 || tab > 3 || trees[tab] != tree)
        return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        if (node->isExpanded())
            FillTreeLeaves(node);
    }
}

void Formmain::SSTab1_Click()
{
    SetTips();
    if (TreeView3 && TreeView4) {
        FillOpenLeaves(TreeView3);
        FillOpenLeaves(TreeView4);
    }
}

void Formmain::SetTips()
{
    static const char* const tips[] = {"按章节顺序显示题目", "按知识点显示题目", "按指定的考试类型顺序显示试卷来源",
                                       "按考试时间顺序显示试卷来源"};
    const int i = SSTab1->currentIndex();
    if (i >= 0 && i < 4)
        SSTab1->setToolTip(QString::fromUtf8(tips[i]));
}

db::Query Formmain::TreeNodeQuery(quor::OpenBank& bank, int tree, const QTreeWidgetItem* node, db::Query* where)
{
    db::Query cond;
    const int kind = node->data(0, TreeKindRole).toInt();
    const QVariant value = node->data(0, TreeValueRole);
    db::Query sql(QStringLiteral("select * from timu where "));
    if (tree == 1) {
        // The node's column values from its top-level node down: edition, chapter, section.
        QList<const QTreeWidgetItem*> path;
        for (const QTreeWidgetItem* n = node; n; n = n->parent())
            path.prepend(n);
        static const QString columns[] = {QStringLiteral("教材版本"), QStringLiteral("章"), QStringLiteral("节")};
        for (int i = 0; i < path.size() && i < 3; ++i) {
            if (i > 0)
                cond.append(QStringLiteral(" and "));
            const db::Query equals = ValueCondition(columns[i], path[i]->data(0, TreeValueRole));
            cond.append(equals.sql, equals.values);
        }
        if (kind == NodeBank)
            sql = db::Query(QStringLiteral("select * from timu"));
        else if (kind == NodeNotSet)
            sql = db::Query(QStringLiteral("select * from timu where 章 is null or 节 is null"));
        else
            sql.append(cond.sql, cond.values);
    } else if (tree == 2) {
        const db::Query listed = KnowledgePointListed(bank, node->text(0));
        cond.append(listed.sql, listed.values);
        if (kind == NodeNotSet)
            sql = db::Query(QStringLiteral("select * from timu where 知识点 is null"));
        else
            sql.append(cond.sql, cond.values);
    } else {
        cond = ValueCondition(QStringLiteral("试题来源"), value);
        sql.append(cond.sql, cond.values);
    }
    if (where)
        *where = cond;
    return sql;
}

void Formmain::TreeView1_MouseUp(int button, int, int, int)
{
    TreeMouseUp(1, button);
}

void Formmain::TreeView2_MouseUp(int button, int, int, int)
{
    TreeMouseUp(2, button);
}

void Formmain::TreeView3_MouseUp(int button, int, int, int)
{
    TreeMouseUp(3, button);
}

void Formmain::TreeView4_MouseUp(int button, int, int, int)
{
    TreeMouseUp(4, button);
}

void Formmain::TreeMouseUp(int tree, int button)
{
    QTreeWidget* const trees[] = {TreeView1, TreeView2, TreeView3, TreeView4};
    static const char* const deleteCaptions[] = {"删除章节和对应题目", "删除知识点和对应题目", "删除试卷", "删除试卷"};
    QTreeWidget* view = trees[tree - 1];
    QTreeWidgetItem* node = view->currentItem();
    if (!node)
        return;
    CurTreeNode = node;
    if (tree > 1)
        TreeNodeText = node->text(0);
    if (button == 2) {
        MTreeDelItem->setText(QString::fromUtf8(deleteCaptions[tree - 1]));
        mTreeE->popup(QCursor::pos());
        return;
    }
    if (button != 1)
        return;
    const QString proc = QStringLiteral("Private Sub TreeView%1_MouseUp(Button As Integer, Shift As Integer, "
                                        "x As Single, y As Single)")
                             .arg(tree) + kUnit;
    ErrorScope::run(proc, [&](ErrorScope& s) {
        if (tree == 1) {
            // The pane goes blank before the new list shows; the list's first row is then fetched
            // again even when it is the question that was shown.
            s.step([&] {
                ClearPreview();
            });
        }
        CurSQL = TreeNodeQuery(m_bank, tree, node, &TreeWhere);
        if (!s.step([&] { OpenList(FilteredQuery(CurSQL, Combo1->currentText(), m_bank.OrderBySQL)); }))
            return;
        s.step([&] { ShowRS(1, true); });
    });
}

} // namespace quor
