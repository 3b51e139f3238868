/*
 * Reads the chapter tree from 章节 and adds, renames and deletes places in it; renaming, and
 * deleting on request, reach the questions in timu too. ChapterCondition turns a path into the
 * where clause shared by reading, deleting and renaming, and it fits both tables because they use
 * the same column names. Changes that may touch both tables run between a Transaction and its
 * commit.
 */
#include "maintenance/ChapterStatements.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/MdlTree.h"
#include "platform/db/Database.h"

namespace quor {

// The position in this list is the position in a ChapterPath, so the order must stay top level
// first.
const QStringList& ChapterLevelNames()
{
    static const QStringList names = {QStringLiteral("教材版本"), QStringLiteral("章"), QStringLiteral("节")};
    return names;
}

// A path of two values gives a condition on 教材版本 and one on 章, leaving 节 free, which takes in
// everything below the node. An empty path gives an empty query, so a caller must not put "where"
// before it.
db::Query ChapterCondition(const ChapterPath& path)
{
    db::Query q;
    for (int i = 0; i < path.size() && i < 3; ++i) {
        const db::Query one = ValueCondition(ChapterLevelNames().at(i), path.at(i));
        q.append(i ? QStringLiteral(" and ") + one.sql : one.sql, one.values);
    }
    return q;
}

QString ChapterPathText(const ChapterPath& path)
{
    QStringList parts;
    for (const QVariant& v : path)
        parts << v.toString();
    return parts.join(QLatin1Char('\\'));
}

QVariantList ChapterValues(OpenBank& bank, const ChapterPath& path)
{
    // The path's length picks the next level: one value (an edition) selects 章. A path of three
    // values has no level below it and must not be passed.
    const QString column = ChapterLevelNames().at(path.size());
    QString sql = QStringLiteral("select distinct ") + column + QStringLiteral(" from 章节");
    const db::Query where = ChapterCondition(path);
    if (!path.isEmpty())
        sql += QStringLiteral(" where ") + where.sql;
    return bank.DBCn.column(sql + QStringLiteral(" order by ") + column + QStringLiteral(" collate zh"), where.values);
}

namespace {

// Equal as the bank compares the chapter columns: without case, a null only equal to a null.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<ChapterBranch> ChapterTree(OpenBank& bank)
{
    // One statement for the whole tree; equal values of a level come together in 'zh' order.
    const QList<QVariantList> rows = bank.DBCn.rows(QStringLiteral(
        "select distinct 教材版本, 章, 节 from 章节 order by 教材版本 collate zh, 章 collate zh, 节 collate zh"));
    // One pass is enough because the rows are sorted: each value is compared only with the last
    // node of its level. Rows (A,1,x), (A,1,y), (A,2,x) give A with 1 holding x and y, and 2
    // holding x. A new node starts without children, so the levels under it always open new nodes
    // too.
    QList<ChapterBranch> tree;
    for (const QVariantList& r : rows) {
        if (tree.isEmpty() || !sameValue(tree.last().value, r.at(0)))
            tree.append({r.at(0), {}});
        // Taken after the append above, which may move the list's elements.
        QList<ChapterBranch>& chapters = tree.last().children;
        if (chapters.isEmpty() || !sameValue(chapters.last().value, r.at(1)))
            chapters.append({r.at(1), {}});
        QList<ChapterBranch>& sections = chapters.last().children;
        if (sections.isEmpty() || !sameValue(sections.last().value, r.at(2)))
            sections.append({r.at(2), {}});
    }
    return tree;
}

// path needs at least one value, since the where clause is built from it.
int DeleteChapterNode(OpenBank& bank, const ChapterPath& path, bool questions)
{
    const db::Query where = ChapterCondition(path);
    db::Transaction transaction(bank.DBCn);
    bank.DBCn.execute(QStringLiteral("delete from 章节 where ") + where.sql, where.values);
    const int deleted = questions ? DeleteQuestionSet(bank, where) : 0;
    transaction.commit();
    return deleted;
}

int DeleteAllChapters(OpenBank& bank, bool questions)
{
    db::Transaction transaction(bank.DBCn);
    bank.DBCn.execute(QStringLiteral("delete from 章节"));
    // The condition "1" is true for every row.
    const int deleted = questions ? DeleteQuestionSet(bank, db::Query(QStringLiteral("1"))) : 0;
    transaction.commit();
    return deleted;
}

void AddChapter(OpenBank& bank, const QVariant& edition, const QVariant& chapter, const QVariant& section)
{
    bank.DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
                      {edition, chapter, section});
}

// path holds the old values and must not be empty. A missing entry in newValues would be stored as
// null.
void RenameChapterNode(OpenBank& bank, const ChapterPath& path, const QVariantList& newValues)
{
    const db::Query where = ChapterCondition(path);
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < path.size() && i < 3; ++i) {
        sets << ChapterLevelNames().at(i) + QStringLiteral("=?");
        values << newValues.value(i);
    }
    db::Transaction transaction(bank.DBCn);
    // Both tables change in one transaction, so questions stay filed under a place that 章节 has.
    // The new values are bound before the old ones, as the placeholders stand: path (A, B) renamed
    // to (A, C) binds A, C, A, B.
    for (const QString& table : {QStringLiteral("章节"), QStringLiteral("timu")})
        bank.DBCn.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                              + QStringLiteral(" where ") + where.sql,
                          values + where.values);
    transaction.commit();
}

} // namespace quor
