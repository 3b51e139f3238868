// A bank stays a plain SQLite file: after the program opens it, the stock sqlite3 shell checks,
// counts and lists it, and the list keeps the pinyin order of types.
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/MdlTree.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Recordset.h"

#include <QProcess>
#include <sqlite3.h>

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

// A connection checks the keys itself: one opened anew on the same object (at the address of the
// one that checked them) does not take the old one's check for its own.
TEST_F(PlainBank, ANewConnectionAtTheSameAddressChecksTheKeysAgain)
{
    open();
    bank.DBCn.close();
    shell(fresh.path(), QStringLiteral("update timu set 题型='b' where 库编号=1"));
    bank.DBCn.open(fresh.path());
    ASSERT_TRUE(TrustSearchIndex(bank.DBCn)); // as every opening of a bank does
    ASSERT_EQ(staleKeys(), 1);
    KeepTypeKeysCurrent(bank.DBCn);
    EXPECT_EQ(staleKeys(), 0);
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

// Another tool's index under the earlier build's name is the teacher's: at the opening that adds the
// key (the earlier build's index gone) and at every opening after, it stays as it is.
TEST_F(PlainBank, AnotherIndexUnderTheEarlierBuildsNameIsKept)
{
    for (const char* index : {"create index timu_题型_zh on timu (题型)", "create index timu_题型_zh on timu (难度)",
                              "create index timu_题型_zh on timu (题型 collate nocase, 难度)",
                              "create index timu_题型_zh on timu (题型) where 题型 is not null",
                              "create table 我的表 (题型); create index timu_题型_zh on 我的表 (题型)"}) {
        SCOPED_TRACE(index);
        CloseDB(ProgramBank());
        shell(fresh.path(),
              QStringLiteral("drop index if exists timu_题型_zh; drop table if exists 我的表; ")
                  + QString::fromUtf8(index));
        const QString made =
            shell(fresh.path(), QStringLiteral("select sql from sqlite_master where name='timu_题型_zh'"));
        for (int opening = 0; opening < 2; ++opening) {
            open();
            EXPECT_EQ(
                bank.DBCn.scalar(QStringLiteral("select sql from sqlite_master where name='timu_题型_zh'")).toString(),
                made);
            EXPECT_TRUE(HasTypeKeys(bank.DBCn));
            EXPECT_EQ(staleKeys(), 0);
            EXPECT_EQ(programList(), expected);
            CloseDB(ProgramBank());
        }
    }
}

// Names of one case pair (Ω/ω) and of letters that fold past ASCII (Å, ä): the engine's own NOCASE
// folds only ASCII, so they order by their bytes.
const QStringList kFoldNames = {QStringLiteral("Å章"), QStringLiteral("ä章"), QStringLiteral("Ω章"),
                                QStringLiteral("ω章"), QStringLiteral("b章"), QStringLiteral("B章")};

class StockOrder : public ::testing::Test {
protected:
    // Every text column that some index of the bank holds, by table.
    static QMap<QString, QStringList> indexedTextColumns(db::Database& d)
    {
        QMap<QString, QStringList> out;
        for (const QVariantList& r : d.rows(QStringLiteral(
                 "select distinct m.tbl_name, i.name from sqlite_master m, pragma_index_info(m.name) i, "
                 "pragma_table_info(m.tbl_name) c where m.type='index' and m.sql is not null and c.name=i.name "
                 "and c.type like '%TEXT%'")))
            out[r[0].toString()] << r[1].toString();
        return out;
    }

    // Each name in every indexed text column of every table, one row per name.
    static void storeNames(db::Database& d)
    {
        const QMap<QString, QStringList> columns = indexedTextColumns(d);
        ASSERT_TRUE(columns.contains(QStringLiteral("timu")));
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            QStringList quoted;
            for (const QString& c : it.value())
                quoted << db::Database::quoteIdentifier(c);
            const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(db::Database::quoteIdentifier(it.key()), quoted.join(u','),
                                         QStringList(quoted.size(), QStringLiteral("?")).join(u','));
            for (const QString& name : kFoldNames)
                d.execute(sql, QVariantList(quoted.size(), name));
        }
    }

    FreshBank fresh{DatabaseOnly()};
    OpenBank& bank = fresh.bank;
};

// The program's writes leave every index in the order the stock engine checks.
TEST_F(StockOrder, IndexesTheProgramWritesPassTheStockCheck)
{
    ASSERT_TRUE(fresh.openDB());
    storeNames(bank.DBCn);
    CloseDB(ProgramBank());
    EXPECT_EQ(shell(fresh.path(), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

// A bank whose indexes a build folding every letter's case wrote is put in order at its next opening.
TEST_F(StockOrder, IndexesOfAnEarlierBuildAreRebuiltAtTheOpening)
{
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(fresh.path().toUtf8().constData(), &raw), SQLITE_OK);
        const auto folded = [](void*, int n1, const void* s1, int n2, const void* s2) {
            const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1).toCaseFolded();
            const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2).toCaseFolded();
            return a < b ? -1 : (b < a ? 1 : 0);
        };
        sqlite3_create_collation(raw, "NOCASE", SQLITE_UTF8, nullptr, folded);
        for (const QString& name : kFoldNames)
            sqlite3_exec(raw,
                         ("insert into timu (章, 题型) values ('" + name + "', '" + name + "')").toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    ASSERT_NE(shell(fresh.path(), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    ASSERT_TRUE(fresh.openDB());
    CloseDB(ProgramBank());
    EXPECT_EQ(shell(fresh.path(), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

// Chapters another tool wrote are found by the program: each of the names finds the rows that hold
// it, whatever case of ASCII letters; letters beyond ASCII count as written.
TEST_F(StockOrder, LookupsFindTheRowsWhoeverWroteThem)
{
    QStringList inserts;
    for (const QString& name : kFoldNames)
        inserts
            << QStringLiteral("insert into timu (教材版本, 章, 节, 题型) values ('版', '%1', '节', '题');").arg(name);
    ASSERT_TRUE(fresh.openDB());
    CloseDB(ProgramBank());
    shell(fresh.path(), inserts.join(u' '));
    ASSERT_TRUE(fresh.openDB());
    struct Case {
        QString name;
        int rows;
    };
    const Case cases[] = {{QStringLiteral("Å章"), 1}, {QStringLiteral("ä章"), 1}, {QStringLiteral("Ω章"), 1},
                          {QStringLiteral("ω章"), 1}, {QStringLiteral("b章"), 2}, {QStringLiteral("B章"), 2}};
    for (const Case& c : cases) {
        // By the chapter index and by the condition index, as tree nodes and the automatic paper ask.
        EXPECT_EQ(bank.DBCn
                      .scalar(QStringLiteral("select count(*) from timu indexed by timu_章节 "
                                             "where 教材版本='版' and 章=?"),
                              {c.name})
                      .toInt(),
                  c.rows)
            << c.name.toStdString();
        EXPECT_EQ(bank.DBCn
                      .scalar(QStringLiteral("select count(*) from timu indexed by timu_条件 "
                                             "where 题型='题' and 教材版本='版' and 章=?"),
                              {c.name})
                      .toInt(),
                  c.rows)
            << c.name.toStdString();
    }
}

} // namespace
} // namespace quor::test
