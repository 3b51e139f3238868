/*
 * Reads a bank's pick lists, chapter lists and paper groups as plain values. The functions query
 * the bank's DBCn afresh on each call and keep nothing between calls. Table names that vary cannot
 * be passed as query values, so they are quoted or checked before they enter the SQL. The chapter
 * or exam type searched for travels apart from the SQL text, in the values db::textEquals returns.
 */
#include "core/bank/AttributeLists.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"

namespace quor {

QString AttributeTableName(AttributeTable which)
{
    switch (which) {
    case AttributeTable::Type: return QStringLiteral("题型");
    case AttributeTable::Difficulty: return QStringLiteral("难度");
    case AttributeTable::Grade: return QStringLiteral("年级");
    case AttributeTable::ExamType: return QStringLiteral("考试类型");
    case AttributeTable::Course: return QStringLiteral("科类");
    case AttributeTable::Attribute: return QStringLiteral("试题属性");
    }
    return {};
}

QVariantList AttributeValues(OpenBank& bank, AttributeTable which, AttributeSort sort, AttributeDrop drop)
{
    const QString name = db::Database::quoteIdentifier(AttributeTableName(which));
    if (sort == AttributeSort::ChineseDistinct) {
        // The engine leaves the values out, so that DISTINCT and the order see only those kept.
        const QString where = drop == AttributeDrop::Nothing ? QString()
                            : drop == AttributeDrop::Nulls   ? QStringLiteral(" where %1 is not null")
                                                             : QStringLiteral(" where %1<>''");
        // The where clause is joined on before arg, so one call fills every %1. Type with Nulls
        // gives, quoting aside, select distinct 题型 from 题型 where 题型 is not null order by 题型
        // collate zh. The <>'' form drops Nulls as well, since a comparison with Null is not true.
        return bank.DBCn.column(
            (QStringLiteral("select distinct %1 from %1") + where + QStringLiteral(" order by %1 collate zh")).arg(name));
    }
    const QVariantList all = bank.DBCn.column(QStringLiteral("select %1 from %1 order by 编号").arg(name));
    if (drop == AttributeDrop::Nothing)
        return all;
    QVariantList kept;
    kept.reserve(all.size());
    // A Null's text is empty, so the second test drops Nulls and empty strings alike. From Null,
    // "" and "A", Nulls keeps "" and "A", while NullsAndEmpties keeps only "A".
    for (const QVariant& v : all)
        if (drop == AttributeDrop::Nulls ? !v.isNull() : !v.toString().isEmpty())
            kept << v;
    return kept;
}

QVariantList AttributeRows(OpenBank& bank, AttributeTable which)
{
    QVariantList values;
    for (const QVariantList& row : bank.DBCn.rows(QStringLiteral("select * from %1 order by 编号")
                                                      .arg(db::Database::quoteIdentifier(AttributeTableName(which)))))
        values << row.value(1);
    return values;
}

QVariantList AttributeRows(OpenBank& bank, const QString& table, RowOrder order)
{
    QString sql = QStringLiteral("select * from ") + bank.DBCn.checkedTable(table);
    if (order == RowOrder::ByNumber)
        sql += QStringLiteral(" order by 编号");
    db::Recordset rs;
    rs.open(bank.DBCn, sql);
    QVariantList values;
    for (; !rs.eof(); rs.moveNext())
        values << rs.value(1);
    return values;
}

QVariantList ChapterEditions(OpenBank& bank)
{
    return bank.DBCn.column(QStringLiteral("select distinct 教材版本 from 章节 order by 教材版本 collate zh"));
}

QVariantList ChapterNames(OpenBank& bank)
{
    return bank.DBCn.column(QStringLiteral("select distinct 章 from 章节 order by 章 collate zh"));
}

QVariantList ChapterSections(OpenBank& bank, const QString& chapter)
{
    if (chapter.isEmpty())
        return bank.DBCn.column(QStringLiteral("select distinct 节 from 章节 order by 节 collate zh"));
    const db::Query of = db::textEquals(QStringLiteral("章"), chapter);
    return bank.DBCn.column(QStringLiteral("select 节 from 章节 where ") + of.sql
                                + QStringLiteral(" order by 节 collate zh"),
                            of.values);
}

QVariantList KnowledgePointNames(OpenBank& bank)
{
    return bank.DBCn.column(QStringLiteral("select 知识点 from 知识点 order by 知识点 collate zh"));
}

QList<QVariantList> ChapterRows(OpenBank& bank)
{
    return bank.DBCn.rows(QStringLiteral("select 教材版本, 章, 节 from 章节 order by 编号"));
}

QList<QVariantList> ExamTypeGroups(OpenBank& bank)
{
    // The second select is a bare count, so it gives its row even when no paper matches. The
    // exists test holds that count at 0 for an empty type list, where not in would be true of
    // every paper. Nulls are kept out of the inner list because a single one would stop not in
    // from ever being true. With types A (编号 1) and B (编号 2) and papers A, a and C, the rows are
    // (0, 1, A, 2), (0, 2, B, 0) and (1, 0, Null, 1).
    return bank.DBCn.rows(QStringLiteral(
        "select 0 as grp, k.编号, k.考试类型, "
        "(select count(*) from 整卷 z where z.考试类型 = k.考试类型 collate UNOCASE) "
        "from 考试类型 k "
        "union all "
        "select 1, 0, null, count(*) from 整卷 z "
        "where exists (select 1 from 考试类型) "
        "and z.考试类型 collate UNOCASE not in (select 考试类型 from 考试类型 where 考试类型 is not null) "
        "order by 1, 2"));
}

QVariantList PaperSources(OpenBank& bank, PaperGroup group, const QVariant& examType)
{
    switch (group) {
    case PaperGroup::All:
        return bank.DBCn.column(QStringLiteral("select 试题来源 from 整卷 order by 考试时间 desc, 编号"));
    case PaperGroup::Others:
        return bank.DBCn.column(
            QStringLiteral("select 试题来源 from 整卷 where 考试类型 collate UNOCASE not in "
                           "(select 考试类型 from 考试类型 where 考试类型 is not null) order by 编号"));
    case PaperGroup::OfType:
        // Only this case goes on to the query below, the one that uses examType.
        break;
    }
    const db::Query ofType = db::textEquals(QStringLiteral("考试类型"), examType);
    return bank.DBCn.column(QStringLiteral("select 试题来源 from 整卷 where ") + ofType.sql
                                + QStringLiteral(" order by 考试时间 desc, 编号"),
                            ofType.values);
}

} // namespace quor
