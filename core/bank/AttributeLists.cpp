#include "core/bank/AttributeLists.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"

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
        return bank.DBCn.column(
            (QStringLiteral("select distinct %1 from %1") + where + QStringLiteral(" order by %1 collate zh")).arg(name));
    }
    const QVariantList all = bank.DBCn.column(QStringLiteral("select %1 from %1 order by 编号").arg(name));
    if (drop == AttributeDrop::Nothing)
        return all;
    QVariantList kept;
    kept.reserve(all.size());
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

} // namespace quor
