#include "assembly/SetupStore.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"

namespace quor {

namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

std::vector<Heading> headings(const QString& order)
{
    std::vector<Heading> out;
    for (const QVariantList& r : CurrentBank().DBCn.rows(QStringLiteral("select id, dtmc, dtsm from dtxx order by ") + order))
        out.push_back({r[0].toLongLong(), text(r[1]), text(r[2])});
    return out;
}

} // namespace

QStringList SetupNames()
{
    QStringList names;
    for (const QVariant& v : CurrentBank().DBCn.column(QStringLiteral("select distinct szm from 组卷设置 where szm is not null "
                                                        "order by szm collate zh")))
        names << v.toString();
    return names;
}

bool SetupExists(const QString& name)
{
    return !CurrentBank().DBCn.scalar(QStringLiteral("select 1 from 组卷设置 where szm=? limit 1"), {name}).isNull();
}

std::optional<StoredSetup> LoadSetup(const QString& name)
{
    const auto rows = CurrentBank().DBCn.rows(QStringLiteral("select 试卷格式, 大题名称, 大题说明, 题型, xts from 组卷设置 "
                                               "where szm=? order by 编号"),
                                {name});
    if (rows.isEmpty())
        return std::nullopt;
    StoredSetup setup;
    setup.formatCode = text(rows.front()[0]);
    for (const QVariantList& r : rows) {
        SetupRow row;
        row.name = text(r[1]);
        row.note = text(r[2]);
        row.types = text(r[3]);
        row.count = text(r[4]);
        setup.rows.push_back(row);
    }
    return setup;
}

void SaveSetup(const QString& name, const QString& formatCode, const std::vector<SetupRow>& rows)
{
    if (rows.empty())
        throw Error(MsgNoBigQuestion);
    db::Transaction transaction(CurrentBank().DBCn);
    if (SetupExists(name))
        throw Error(QStringLiteral("当前设置名已存在！,请输入新的设置名！"));
    for (const SetupRow& row : rows)
        CurrentBank().DBCn.execute(QStringLiteral("insert into 组卷设置 (szm, 试卷格式, 大题名称, 大题说明, 题型, xts) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {name, formatCode, row.name, row.note, row.types, SmallCount(row.count)});
    transaction.commit();
}

int DeleteSetup(const QString& name)
{
    db::Transaction transaction(CurrentBank().DBCn);
    const int n = CurrentBank().DBCn.execute(QStringLiteral("delete from 组卷设置 where szm=?"), {name});
    transaction.commit();
    return n;
}

std::vector<Heading> HeadingsById()
{
    return headings(QStringLiteral("id"));
}

std::vector<Heading> HeadingsByName()
{
    return headings(QStringLiteral("dtmc collate zh, id"));
}

qint64 AddHeading(const QString& name, const QString& note)
{
    CurrentBank().DBCn.execute(QStringLiteral("insert into dtxx (dtmc, dtsm) values (?, ?)"), {name, note});
    return CurrentBank().DBCn.lastInsertId();
}

void UpdateHeading(qint64 id, const QString& name, const QString& note)
{
    CurrentBank().DBCn.execute(QStringLiteral("update dtxx set dtmc=?, dtsm=? where id=?"), {name, note, id});
}

void DeleteHeading(qint64 id)
{
    CurrentBank().DBCn.execute(QStringLiteral("delete from dtxx where id=?"), {id});
}

} // namespace quor
