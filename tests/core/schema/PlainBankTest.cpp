// A bank stays a plain SQLite file: after the program opens it, the stock sqlite3 shell checks,
// counts and lists it, and the list keeps the pinyin order of types.
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/MdlTree.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Recordset.h"

#include <QProcess>

namespace quor::test {
namespace {

// Types of every kind the order must keep: Chinese, Latin in both cases, digits, empty, NULL.
const QVariantList kTypes = {QStringLiteral("选择题"), QStringLiteral("abc"),  QStringLiteral("填空题"),
                             QVariant(),                QStringLiteral("ABD"),  QStringLiteral(""),
                             QStringLiteral("Abc"),     QStringLiteral("123"),  QStringLiteral("9"),
                             QStringLiteral("阅读理解"), QStringLiteral("a选择"), QStringLiteral("选择题"),
                             QStringLiteral("Zebra"),   QStringLiteral("判断题"), QVariant(),
                             QStringLiteral("解答题"),   QStringLiteral(""),     QStringLiteral("ABC")};

// Runs the stock shell on the bank: its output, or the test fails.
QString shell(const QString& bank, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-bail"), bank, sql});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList ids(const QVariantList& column)
{
    QStringList out;
    for (const QVariant& v : column)
        out << v.toString();
    return out;
}

class PlainBank : public ::testing::Test {
protected:
    // A bank as the build before kept it: no key column, the type index under the zh collation.
    void SetUp() override
    {
        db::Database d;
        d.open(fresh.path());
        d.execute(QStringLiteral("drop index timu_题型序"));
        d.execute(QStringLiteral("drop index timu_题型"));
        d.execute(QStringLiteral("alter table timu drop column 题型序"));
        d.execute(QStringLiteral("create index timu_题型 on timu (题型)"));
        d.execute(QStringLiteral("create index timu_题型_zh on timu (题型 collate zh)"));
        for (const QVariant& t : kTypes)
            d.execute(QStringLiteral("insert into timu (题型) values (?)"), {t});
        expected = ids(d.column(QStringLiteral("select 库编号 from timu order by 题型 collate zh, 库编号")));
    }

    void open() { ASSERT_TRUE(fresh.openDB()); }

    // The main window's whole-bank list sorted as the sort setting (by type unless told) builds it.
    QStringList programList(const QString& keys = QStringLiteral("6,-1,-1,-1"),
                            const QString& directions = QStringLiteral("0,-1,-1,-1"))
    {
        bank.FieldNames = TimuFields(bank.DBCn);
        DFTSet[cSouSuoPaiXu] = {keys, directions};
        GetOrderBy(ProgramBank());
        db::Recordset rs;
        rs.open(bank.DBCn, QStringLiteral("select * from timu") + bank.OrderBySQL);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(colId).toString();
        return out;
    }

    // The types of the whole list as the zh collation orders them (types it takes as equal are one).
    QStringList typesInOrder(const QString& direction)
    {
        return ids(bank.DBCn.column(QStringLiteral("select hex(zh_key(题型)) from timu order by 题型 collate zh ")
                                    + direction));
    }
    QStringList typeKeysOf(const QStringList& rows)
    {
        QStringList out;
        for (const QString& id : rows)
            out << bank.DBCn.scalar(QStringLiteral("select hex(zh_key(题型)) from timu where 库编号=?"), {id})
                       .toString();
        return out;
    }

    int staleKeys()
    {
        return bank.DBCn.scalar(QStringLiteral("select count(*) from timu where 题型序 is not zh_key(题型)")).toInt();
    }

    FreshBank fresh{DatabaseOnly()};
    OpenBank& bank = fresh.bank;
    QStringList expected;
};

TEST_F(PlainBank, AnOpenedBankIsReadByTheStockShellInTheSameOrder)
{
    open();
    EXPECT_EQ(
        bank.DBCn.scalar(QStringLiteral("select count(*) from sqlite_master where sql like '%collate zh%'")).toInt(),
        0);
    EXPECT_FALSE(TimuFields(bank.DBCn).contains(TypeKeyColumn));
    EXPECT_EQ(programList(), expected);
    EXPECT_EQ(shell(fresh.path(), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(shell(fresh.path(), QStringLiteral("select count(*) from timu")), QString::number(kTypes.size()));
    EXPECT_EQ(shell(fresh.path(), QStringLiteral("select 库编号 from timu order by 题型序, 库编号")).split('\n'),
              expected);
    // The plan of the whole list walks the key's index instead of sorting the bank.
    EXPECT_FALSE(
        shell(fresh.path(), QStringLiteral("explain query plan select 库编号 from timu order by 题型序, 库编号"))
            .contains(QStringLiteral("TEMP B-TREE")));
}

// Types another tool wrote without their keys (a new row, a changed type, a key of no type) are
// keyed again at the next opening.
TEST_F(PlainBank, KeysAnotherToolLeftStaleAreSetAtTheNextOpening)
{
    open();
    shell(fresh.path(),
          QStringLiteral("insert into timu (题型) values ('啊'); update timu set 题型='b' where 库编号=1; "
                         "update timu set 题型序=x'01' where 题型 is null"));
    CloseDB(ProgramBank());
    open();
    EXPECT_EQ(staleKeys(), 0);
    EXPECT_EQ(programList(),
              ids(bank.DBCn.column(QStringLiteral("select 库编号 from timu order by 题型 collate zh, 库编号"))));
}

// The type sorts in the direction asked, alone and as any key of several (the others here are
// NULL in every row, so the type decides).
TEST_F(PlainBank, TheTypeSortsInTheDirectionAsked)
{
    open();
    struct Case {
        const char* keys;
        const char* directions;
        const char* order;
    };
    const Case cases[] = {
        {"6,-1,-1,-1", "1,-1,-1,-1", "desc"}, {"6,-1,-1,-1", "0,-1,-1,-1", "asc"}, {"2,6,3,-1", "0,1,0,-1", "desc"},
        {"2,3,6,-1", "1,1,1,-1", "desc"},     {"6,2,3,-1", "1,0,0,-1", "desc"},    {"2,3,6,-1", "1,1,0,-1", "asc"},
    };
    for (const Case& c : cases) {
        // Types only: rows of equal types may come in any order.
        EXPECT_EQ(typeKeysOf(programList(QString::fromUtf8(c.keys), QString::fromUtf8(c.directions)))
                      .join(u' ')
                      .toStdString(),
                  typesInOrder(QString::fromUtf8(c.order)).join(u' ').toStdString())
            << c.keys << " / " << c.directions;
    }
}

// Every program write of a type keeps its key.
TEST_F(PlainBank, WritesOfATypeKeepItsKey)
{
    open();
    SaveEditCell(ProgramBank(), 2, colType, QStringLiteral("名词解释"), QStringLiteral("timu"));
    EXPECT_EQ(staleKeys(), 0);
    RenameCategory(ProgramBank(), QStringLiteral("题型"), QStringLiteral("题型"), db::Query(QStringLiteral("题型=?"), {QStringLiteral("选择题")}),
                   QStringLiteral("单选题"));
    EXPECT_EQ(staleKeys(), 0);
    EXPECT_EQ(programList(),
              ids(bank.DBCn.column(QStringLiteral("select 库编号 from timu order by 题型 collate zh, 库编号"))));
}

} // namespace
} // namespace quor::test
