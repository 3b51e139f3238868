/*
 * Stores and reads the named set-ups and the reusable headings. A set-up has no record of its own:
 * it is the group of 组卷设置 rows that share a szm, so it exists as long as one row bears the name.
 * SaveSetup refuses a name in use, so replacing a set-up takes DeleteSetup first. Headings are
 * single dtxx rows addressed by id.
 */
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

// order is pasted into the statement because column names cannot be bound as parameters; both
// callers pass fixed text.
std::vector<Heading> headings(OpenBank& bank, const QString& order)
{
    std::vector<Heading> out;
    for (const QVariantList& r : bank.DBCn.rows(QStringLiteral("select id, dtmc, dtsm from dtxx order by ") + order))
        out.push_back({r[0].toLongLong(), text(r[1]), text(r[2])});
    return out;
}

} // namespace

QStringList SetupNames(OpenBank& bank)
{
    QStringList names;
    for (const QVariant& v : bank.DBCn.column(QStringLiteral("select distinct szm from 组卷设置 where szm is not null "
                                                             "order by szm collate zh")))
        names << v.toString();
    return names;
}

bool SetupExists(OpenBank& bank, const QString& name)
{
    return !bank.DBCn.scalar(QStringLiteral("select 1 from 组卷设置 where szm=? limit 1"), {name}).isNull();
}

std::optional<StoredSetup> LoadSetup(OpenBank& bank, const QString& name)
{
    const auto rows = bank.DBCn.rows(QStringLiteral("select 试卷格式, 大题名称, 大题说明, 题型, xts from 组卷设置 "
                                                    "where szm=? order by 编号"),
                                     {name});
    if (rows.isEmpty())
        return std::nullopt;
    StoredSetup setup;
    // SaveSetup writes the same format code into each row, so the first one speaks for the whole
    // set-up.
    setup.formatCode = text(rows.front()[0]);
    for (const QVariantList& r : rows) {
        // numeral and available are not stored and stay empty for the caller to fill.
        SetupRow row;
        row.name = text(r[1]);
        row.note = text(r[2]);
        row.types = text(r[3]);
        row.count = text(r[4]);
        setup.rows.push_back(row);
    }
    return setup;
}

void SaveSetup(OpenBank& bank, const QString& name, const QString& formatCode, const std::vector<SetupRow>& rows)
{
    if (rows.empty())
        throw Error(MsgNoBigQuestion);
    // The check and all inserts share one transaction, so a failure on a later row leaves no
    // partial set-up behind.
    db::Transaction transaction(bank.DBCn);
    if (SetupExists(bank, name))
        throw Error(QStringLiteral("当前设置名已存在！,请输入新的设置名！"));
    for (const SetupRow& row : rows)
        bank.DBCn.execute(QStringLiteral("insert into 组卷设置 (szm, 试卷格式, 大题名称, 大题说明, 题型, xts) "
                                         "values (?, ?, ?, ?, ?, ?)"),
                          {name, formatCode, row.name, row.note, row.types, SmallCount(row.count)});
    transaction.commit();
}

int DeleteSetup(OpenBank& bank, const QString& name)
{
    db::Transaction transaction(bank.DBCn);
    const int n = bank.DBCn.execute(QStringLiteral("delete from 组卷设置 where szm=?"), {name});
    transaction.commit();
    return n;
}

std::vector<Heading> HeadingsById(OpenBank& bank)
{
    return headings(bank, QStringLiteral("id"));
}

std::vector<Heading> HeadingsByName(OpenBank& bank)
{
    // The id settles the order of headings with equal names, so the list does not change between
    // reads.
    return headings(bank, QStringLiteral("dtmc collate zh, id"));
}

qint64 AddHeading(OpenBank& bank, const QString& name, const QString& note)
{
    bank.DBCn.execute(QStringLiteral("insert into dtxx (dtmc, dtsm) values (?, ?)"), {name, note});
    // Must be read on the same connection before any other insert, which would replace the value.
    return bank.DBCn.lastInsertId();
}

void UpdateHeading(OpenBank& bank, qint64 id, const QString& name, const QString& note)
{
    // The number of changed rows is not looked at, so an id that no longer exists changes nothing
    // and goes unreported.
    bank.DBCn.execute(QStringLiteral("update dtxx set dtmc=?, dtsm=? where id=?"), {name, note, id});
}

void DeleteHeading(OpenBank& bank, qint64 id)
{
    bank.DBCn.execute(QStringLiteral("delete from dtxx where id=?"), {id});
}

} // namespace quor
