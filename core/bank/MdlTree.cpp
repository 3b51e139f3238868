/*
 * Builds conditions on category columns and applies them to the category tables and timu together.
 * The writing functions join a condition's text after "where" and bind its values, committing only
 * after their last statement. RenameCategory and DeletePaperSource run one condition against two
 * tables, so it may name only columns that both have.
 */
#include "core/bank/MdlTree.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Like.h"

#include <QRegularExpression>
#include <QSet>

namespace quor {

namespace {

// Values in first are bound ahead of the condition's own, matching the order of the placeholders:
// "set 章节=? where 章节=?" needs the new text, then the old.
void execute(OpenBank& bank, const QString& sql, const db::Query& where, const QVariantList& first = {})
{
    bank.DBCn.execute(sql + where.sql, first + where.values);
}

} // namespace

db::Query ValueCondition(const QString& column, const QVariant& value)
{
    return db::textEquals(column, value);
}

// Both paths end in the same contains test, so the search index affects speed and not the result.
// When SearchCandidates returns nothing for a point, the subquery below serves instead.
db::Query KnowledgePointListed(OpenBank& bank, const QString& point)
{
    // The rows are found on the knowledge-point index alone, then read by number: scanning the whole
    // table for the few rows that hold the point reads every question's texts.
    const db::Query contains = db::textContains(QStringLiteral("知识点"), point);
    // The search index names the rows that may hold the point; each is checked as before.
    if (SearchIndexInUse(bank.DBCn))
        if (const std::optional<db::Query> rows = SearchCandidates(colPoints, point))
            return db::Query(rows->sql + QStringLiteral(" and ") + contains.sql, rows->values + contains.values);
    return db::Query(QStringLiteral("库编号 in (select 库编号 from timu where ") + contains.sql + QLatin1Char(')'),
                     contains.values);
}

db::Query KnowledgePointExact(const QVariant& point)
{
    return ValueCondition(QStringLiteral("知识点"), point);
}

qint64 CountQuestions(OpenBank& bank, const db::Query& where)
{
    // count(*) yields a row even when nothing matches, so the result is then 0.
    return bank.DBCn.scalar(QStringLiteral("select count(*) from timu where ") + where.sql, where.values).toLongLong();
}

void RenameCategory(OpenBank& bank, const QString& table, const QString& column, const db::Query& where,
                    const QString& newText)
{
    db::Transaction transaction(bank.DBCn);
    for (const QString& t : {table, QStringLiteral("timu")})
        execute(bank,
                QStringLiteral("update ") + bank.DBCn.checkedTable(t) + QStringLiteral(" set ")
                    + bank.DBCn.checkedColumn(t, column) + QStringLiteral("=? where "),
                where, {newText});
    // The rows already carry newText here, so the old condition may no longer find them. Looking
    // them up by the new type also takes in questions that had it before.
    if (column.compare(QStringLiteral("题型"), Qt::CaseInsensitive) == 0)
        KeepTypeKeys(bank.DBCn, db::Query(QStringLiteral("题型=?"), {newText}));
    transaction.commit();
}

int DeleteCategory(OpenBank& bank, const QString& table, const db::Query& rows,
                   const std::optional<db::Query>& questions)
{
    db::Transaction transaction(bank.DBCn);
    execute(bank, QStringLiteral("delete from ") + bank.DBCn.checkedTable(table) + QStringLiteral(" where "), rows);
    int deleted = 0;
    // Without questions the timu rows stay and 0 is returned; the category rows removed above are
    // never counted.
    if (questions)
        deleted = bank.DBCn.execute(QStringLiteral("delete from timu where ") + questions->sql, questions->values);
    transaction.commit();
    return deleted;
}

int DeletePaperSource(OpenBank& bank, const db::Query& where)
{
    db::Transaction transaction(bank.DBCn);
    // Only this count is returned; the 整卷 rows deleted next are not part of it.
    const int n = bank.DBCn.execute(QStringLiteral("delete from timu where ") + where.sql, where.values);
    execute(bank, QStringLiteral("delete from 整卷 where "), where);
    transaction.commit();
    return n;
}

QStringList UpdateKnowledgePoints(OpenBank& bank)
{
    // The stars keep neighbouring values apart: 集合 and 函数 become *集合**函数*, so 合函 is not found
    // across the border, while 集 is found and counts as known.
    QString known;
    for (const QVariant& v : bank.DBCn.column(QStringLiteral("select distinct 知识点 from 知识点")))
        known += QLatin1Char('*') + v.toString() + QLatin1Char('*');
    // The plus sign takes a run of separators as one, so "集合; 函数" splits into two parts.
    static const QRegularExpression separators(QStringLiteral("[ ;、\\t，；,\\r\\n]+"));
    QStringList points;
    QSet<QString> taken;
    for (const QVariant& v : bank.DBCn.column(QStringLiteral("select distinct 知识点 from timu"))) {
        for (const QString& part : v.toString().split(separators, Qt::SkipEmptyParts)) {
            // Listed points match by substring, but points gathered in this run only as a whole:
            // if neither is known yet, 集合 and 集 are both added.
            if (known.contains(part) || taken.contains(part))
                continue;
            taken.insert(part);
            points << part;
        }
    }
    // All or nothing: a refused point leaves the list as it was.
    db::Transaction transaction(bank.DBCn);
    for (const QString& point : points)
        bank.DBCn.execute(QStringLiteral("insert into 知识点 (知识点) values (?)"), {point});
    transaction.commit();
    return points;
}

} // namespace quor
