/*
 * Lists assembled and whole papers as tree groups, searches both by name, and deletes rows from
 * 组卷. The functions that show a tree gather all their TreeGroup values first and only then call
 * FillTree, which clears the widget, so a query that throws leaves the old tree standing. The
 * delete functions work on the bank alone; a tree goes on showing a removed paper until it is
 * filled again.
 */
#include "papers/PaperTrees.h"

#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"
#include "platform/db/Like.h"

#include <QFont>
#include <QTreeWidget>

namespace quor::papers {

namespace {

QStringList texts(const QVariantList& column)
{
    QStringList out;
    out.reserve(column.size());
    // A Null becomes an empty text and keeps its place in the list.
    for (const QVariant& v : column)
        out << v.toString();
    return out;
}

// "(col like ? escape ? or col like ? escape ? ...)", one test per word, every word literal.
db::Query anyWord(const QString& column, const QStringList& words)
{
    // Needs at least one word, or the brackets would be empty SQL. QString::split meets this, as
    // it returns one empty word even for an empty text.
    db::Query q(QStringLiteral("("));
    for (int i = 0; i < words.size(); ++i) {
        const db::Query like = db::likeContains(column, words[i]);
        // The SQL and its values are appended together, so the placeholders and the bound values
        // stay in the same order.
        q.append(i ? QStringLiteral(" or ") + like.sql : like.sql, like.values);
    }
    q.append(QStringLiteral(")"));
    return q;
}

} // namespace

QStringList PaperHeaders(OpenBank& bank)
{
    return texts(
        bank.DBCn.column(QStringLiteral("select 试卷名 from 组卷 where 库编号=0 order by 出卷时间 desc, 编号")));
}

// The closing query leaves Null out of the exam type list because "not in" is never true against a
// list holding Null; one such entry would hide the papers of unlisted types.
std::vector<TreeGroup> WholePaperGroups(OpenBank& bank)
{
    std::vector<TreeGroup> groups;
    for (const QVariant& type : AttributeRows(bank, AttributeTable::ExamType)) {
        TreeGroup g;
        g.text = type.toString();
        // True only for the first group, as nothing has been pushed yet.
        g.expanded = groups.empty();
        g.children = texts(PaperSources(bank, PaperGroup::OfType, type));
        groups.push_back(std::move(g));
    }
    // Whatever no group above takes: a type outside the list, an empty text, Null.
    const QStringList others = texts(bank.DBCn.column(
        QStringLiteral("select 试题来源 from 整卷 where 考试类型 is null "
                       "or 考试类型 collate UNOCASE not in (select 考试类型 from 考试类型 where 考试类型 is not null) "
                       "order by 编号")));
    if (!others.isEmpty())
        groups.push_back({kOtherGroup, false, false, others});
    return groups;
}

std::vector<TreeGroup> FindPapers(OpenBank& bank, const QString& text)
{
    // A trailing blank matters: "期中 " splits into "期中" and an empty word, and the empty word
    // matches all names.
    const QStringList words = text.split(u' ');
    // distinct is needed because the header and each question row carry the 试卷名. anyWord is called
    // once for the SQL and once for the values, so both calls must get the same arguments.
    const db::Query mine = db::Query(QStringLiteral("select distinct 试卷名 from 组卷 where "))
                               .append(anyWord(QStringLiteral("试卷名"), words).sql,
                                       anyWord(QStringLiteral("试卷名"), words).values)
                               .append(QStringLiteral(" order by 试卷名 collate zh"));
    const db::Query whole = db::Query(QStringLiteral("select 试题来源 from 整卷 where "))
                                .append(anyWord(QStringLiteral("试题来源"), words).sql,
                                        anyWord(QStringLiteral("试题来源"), words).values)
                                .append(QStringLiteral(" order by 考试时间 desc, 编号"));
    return {{kMyPapers, true, true, texts(bank.DBCn.column(mine.sql, mine.values))},
            {kWholePapers, true, true, texts(bank.DBCn.column(whole.sql, whole.values))}};
}

void FillTree(QTreeWidget* tree, const std::vector<TreeGroup>& groups)
{
    tree->clear();
    for (const TreeGroup& g : groups) {
        auto* node = new QTreeWidgetItem(tree, QStringList{g.text});
        if (g.bold) {
            QFont f = node->font(0);
            f.setBold(true);
            node->setFont(0, f);
        }
        for (const QString& child : g.children)
            new QTreeWidgetItem(node, QStringList{child});
        // Works only on an item that already belongs to a tree; here the constructor has attached
        // it.
        node->setExpanded(g.expanded);
    }
    // An empty list of groups leaves no first node to scroll to.
    if (tree->topLevelItemCount() > 0)
        tree->scrollToItem(tree->topLevelItem(0));
}

void ShowTreeWD(OpenBank& bank, QTreeWidget* tree)
{
    std::vector<TreeGroup> nodes;
    for (const QString& name : PaperHeaders(bank))
        nodes.push_back({name, false, false, {}});
    FillTree(tree, nodes);
}

void ShowTreeTJ(OpenBank& bank, QTreeWidget* tree)
{
    FillTree(tree, WholePaperGroups(bank));
}

void FindSJ(OpenBank& bank, QTreeWidget* tree, const QString& text)
{
    FillTree(tree, FindPapers(bank, text));
}

int DeleteAssembledPaper(OpenBank& bank, const QString& name)
{
    db::Transaction t(bank.DBCn);
    // The match is by 试卷名 alone, so two papers sharing a name are removed together; an unknown
    // name returns 0.
    const int n = bank.DBCn.execute(QStringLiteral("delete from 组卷 where 试卷名=?"), {name});
    t.commit();
    return n;
}

int DeletePaperRows(OpenBank& bank, const QList<qint64>& keys)
{
    db::Transaction t(bank.DBCn);
    int n = 0;
    // A key given twice counts once, since its row is gone by the second delete. An exception
    // skips the commit, so no part of the selection is removed alone.
    for (qint64 key : keys)
        n += bank.DBCn.execute(QStringLiteral("delete from 组卷 where 编号=? and 库编号>0"), {key});
    t.commit();
    return n;
}

} // namespace quor::papers
