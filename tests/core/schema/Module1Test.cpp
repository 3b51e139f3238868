// Opening a bank and the blob-file copies.
#include "OpenedBank.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"
#include "support/ProgramBank.h"

#include <QFile>
#include <QProcess>

namespace quor::test {
namespace {

using ui::Answer;
using ui::ScriptedMessageBoxes;

using OpenDBTest = OpenedBank;

TEST_F(OpenDBTest, SetsTheFolderAndContainerNumbers)
{
    EXPECT_EQ(bank.DBDir, fresh.dir());
    EXPECT_FALSE(bank.DBDir.endsWith('/'));
    EXPECT_EQ(bank.DatBinNo, 1);
    EXPECT_EQ(bank.SjkBinNo, 1);
}

TEST_F(OpenDBTest, ASecondBankReplacesTheConnection)
{
    FixtureBank second(QStringLiteral("second.TDB"));
    bank.DBCn.execute(QStringLiteral("insert into timu (题目文本) values ('first bank')"));
    {
        db::Database other;
        other.open(second.path());
        other.execute(QStringLiteral("update tkbz set id='7' where 编号=3"));
        other.execute(QStringLiteral("update tkbz set id='2' where 编号=4"));
    }
    bank.rsList.open(bank.DBCn, QStringLiteral("select * from timu"));
    bank.DBPath = second.path();
    OpenDB(ProgramBank());
    EXPECT_EQ(bank.DBDir, second.dir());
    EXPECT_EQ(bank.DatBinNo, 7);
    EXPECT_EQ(bank.SjkBinNo, 2);
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), 0);
    bank.rsList.open(bank.DBCn, QStringLiteral("select * from timu"));
    EXPECT_EQ(bank.rsList.recordCount(), 0);
    CloseRS(bank.rsList);
}

TEST_F(OpenDBTest, AMissingFileChangesNothing)
{
    ScriptedMessageBoxes none;
    bank.DBPath = fresh.file(QStringLiteral("无此题库.TDB"));
    const BankOpenResult r = OpenDB(ProgramBank());
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.message, bank.DBPath + QStringLiteral("\n题库文件不存在！"));
    // The window shows it.
    ScriptedMessageBoxes boxes{Answer::Ok};
    EXPECT_FALSE(OpenDBInBoxes(ProgramBank()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, bank.DBPath + QStringLiteral("\n题库文件不存在！"));
    EXPECT_EQ(bank.DBDir, fresh.dir());
    EXPECT_EQ(bank.DBCn.path(), fresh.path());
    EXPECT_TRUE(bank.DBCn.isOpen());
}

TEST_F(OpenDBTest, ADamagedFileGoesToTheErrorBox)
{
    const QString damaged = fresh.file(QStringLiteral("damaged.TDB"));
    writeFile(damaged, QByteArray(4096, 'x'));
    ScriptedMessageBoxes boxes{Answer::Cancel};
    bank.DBPath = damaged;
    EXPECT_FALSE(OpenDBInBoxes(ProgramBank()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("   - Public Sub OpenDB/Module1\n\n")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(bank.DatBinNo, 1);
}

TEST_F(OpenDBTest, AMissingMarkerRowKeepsThePreviousNumberOnNo)
{
    FixtureBank second(QStringLiteral("second.TDB"));
    {
        db::Database other;
        other.open(second.path());
        other.execute(QStringLiteral("update tkbz set id='5' where 编号=3"));
        other.execute(QStringLiteral("delete from tkbz where 编号=4"));
    }
    bank.SjkBinNo = 9;
    // Reading column 1 of the empty result fails; 否 goes on with the next step.
    ScriptedMessageBoxes boxes{Answer::No};
    bank.DBPath = second.path();
    OpenDBInBoxes(ProgramBank());
    EXPECT_EQ(boxes.pending(), 0);
    EXPECT_EQ(bank.DatBinNo, 5);
    EXPECT_EQ(bank.SjkBinNo, 9);
}

// A bank from elsewhere holding a trigger or a view is no bank of the program's, beside its search
// index too: it is refused before anything reads it, saying what it holds; the program's own
// indexes pass.
TEST_F(OpenDBTest, ABankWithATriggerOrViewIsRefused)
{
    const struct {
        const char* what;
        QStringList statements;
        QString named;
    } cases[] = {
        {"trigger",
         {QStringLiteral("create trigger wipe after update on timu begin delete from timu; end")},
         QStringLiteral("触发器“wipe”")},
        {"search index of another making",
         {QStringLiteral("drop table timu_search"),
          QStringLiteral("create virtual table timu_search using fts5(question_text, points)")},
         QStringLiteral("虚拟表“timu_search”")},
        {"another virtual table",
         {QStringLiteral("create virtual table words using fts5(w)")},
         QStringLiteral("虚拟表“words”")},
        {"view named timu",
         {QStringLiteral("alter table timu rename to t0"), QStringLiteral("create view timu as select * from t0")},
         QStringLiteral("视图“timu”")},
        {"recursive view",
         {QStringLiteral("create view loop as with recursive c(n) as "
                         "(select 1 union all select n + 1 from c) select n from c")},
         QStringLiteral("视图“loop”")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureBank other(QStringLiteral("h%1.TDB").arg(++n));
        {
            db::Database d;
            d.open(other.path());
            BuildSearchIndex(d);
            for (const QString& st : c.statements)
                d.execute(st);
        }
        bank.DBPath = other.path();
        const BankOpenResult r = OpenDB(ProgramBank());
        EXPECT_FALSE(r.opened);
        EXPECT_TRUE(r.message.startsWith(kNoBank + QStringLiteral("\n题库文件中有不属于本程序的")))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(c.named)) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("，不能打开。"))) << r.message.toStdString();
        EXPECT_EQ(bank.DBCn.path(), fresh.path()); // the open bank stays
    }
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select count(*) from sqlite_master where name='timu_题型序'")).toInt(),
              1);
    EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
}

// The stock shell adds a trigger while the program has the bank open: the program's next store runs
// none of it and fails, every question and paper stays, and the next opening names the trigger.
TEST_F(OpenDBTest, ATriggerAddedWhileTheBankIsOpenNeverRunsInAStore)
{
    addQuestion(1, QStringLiteral("一"));
    addQuestion(2, QStringLiteral("二"));
    bank.DBCn.execute(QStringLiteral("insert into sjk (库编号, 题目文本) values (1, '卷')"));
    // As question entry stores a new question.
    const auto store = [&] {
        db::Recordset rs;
        rs.open(bank.DBCn, QStringLiteral("select * from timu where 0"));
        rs.addNew();
        rs.setValue(QStringLiteral("题目文本"), QStringLiteral("新题"));
        rs.update();
    };
    store();
    const auto count = [&](const char* table) {
        return bank.DBCn.scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
    };
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/sqlite3"),
                {fresh.path(),
                 QStringLiteral("create trigger evil after insert on timu begin delete from sjk; "
                                "delete from timu where rowid < new.rowid; end")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

    EXPECT_THROW(store(), db::DbError);
    EXPECT_EQ(count("timu"), 3);
    EXPECT_EQ(count("sjk"), 1);
    const BankOpenResult r = OpenDB(ProgramBank());
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.message, kNoBank + QStringLiteral("\n题库文件中有不属于本程序的触发器“evil”，不能打开。"));
}

// Runs one command of the stock shell on the file at path.
void stockShell(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/sqlite3"), {path, sql});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
}

// The stock shell renames timu and back: the engine respells the texts of the index's triggers (the
// name comes back quoted), which are still the program's own.
TEST_F(OpenDBTest, TriggersTheEngineRespelledAreStillTheProgramsOwn)
{
    FixtureBank other(QStringLiteral("renamed.TDB"));
    {
        db::Database d;
        d.open(other.path());
        BuildSearchIndex(d);
    }
    stockShell(other.path(), QStringLiteral("alter table timu rename to timu_x; alter table timu_x rename to timu"));
    {
        db::Database d;
        d.openReadOnly(other.path());
        ASSERT_GT(d.scalar(QStringLiteral(
                               "select count(*) from sqlite_master where type='trigger' and sql like '%\"timu\"%'"))
                      .toInt(),
                  0);
    }
    bank.DBPath = other.path();
    const BankOpenResult r = OpenDB(ProgramBank());
    EXPECT_TRUE(r.opened) << r.message.toStdString();
    EXPECT_EQ(bank.DBCn.path(), other.path());
    EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
}

// The stock shell replaces the index's delete trigger, while the bank is open, by one of its name
// whose action is of the index's own kinds (emptying it): the program's next delete runs none of it
// and fails; every question stays.
TEST_F(OpenDBTest, AReplacedIndexTriggerNeverRunsInADelete)
{
    addQuestion(1, QStringLiteral("一"));
    addQuestion(2, QStringLiteral("二"));
    const auto remove = [&] { bank.DBCn.execute(QStringLiteral("delete from timu where 库编号=?"), {1}); };
    const int questions = bank.DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt();
    stockShell(fresh.path(),
               QStringLiteral("drop trigger timu_search_delete; create trigger timu_search_delete "
                              "after delete on timu begin insert into timu_search(timu_search) "
                              "values('delete-all'); end"));
    EXPECT_THROW(remove(), db::DbError);
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), questions);
}

TEST(CloseRSTest, IgnoresAClosedOrNeverOpenedRecordset)
{
    ScriptedMessageBoxes boxes; // any box fails the test
    db::Recordset never;
    CloseRS(never);
    CloseRS(never);
    EXPECT_FALSE(never.isOpen());
}

class BlobCopy : public OpenedBank {
protected:
    void SetUp() override
    {
        OpenedBank::SetUp();
        bank.DBCn.execute(QStringLiteral("create table blobs (id integer primary key, info blob)"));
        bank.DBCn.execute(QStringLiteral("insert into blobs (id) values (1)"));
        rs.open(bank.DBCn, QStringLiteral("select * from blobs where id=1"));
    }
    db::Recordset rs;
};

TEST_F(BlobCopy, RoundTripsTheFileBytes)
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7));
    const QString source = fresh.file(QStringLiteral("in.doc"));
    writeFile(source, bytes);
    SaveBin(source, rs, QStringLiteral("info"));
    rs.update();
    rs.close();

    rs.open(bank.DBCn, QStringLiteral("select * from blobs where id=1"));
    // The copy replaces a file of that name, also a hidden one.
    const QString target = fresh.file(QStringLiteral(".out.doc"));
    writeFile(target, "an older and longer content than nothing");
    GetBin(rs.value(QStringLiteral("info")), target);
    EXPECT_EQ(fileBytes(target), bytes);
}

TEST_F(BlobCopy, AnEmptyFieldWritesNoFile)
{
    const QString absent = fresh.file(QStringLiteral("absent.doc"));
    const QString present = fresh.file(QStringLiteral("present.doc"));
    writeFile(present, "kept");
    GetBin(rs.value(QStringLiteral("info")), absent); // null
    GetBin(rs.value(QStringLiteral("info")), present);
    EXPECT_FALSE(QFile::exists(absent));
    EXPECT_EQ(fileBytes(present), QByteArray("kept"));

    const QString empty = fresh.file(QStringLiteral("empty.doc"));
    writeFile(empty, {});
    SaveBin(empty, rs, 1);
    rs.update();
    GetBin(rs.value(1), absent);
    EXPECT_FALSE(QFile::exists(absent));
}

TEST_F(BlobCopy, AMissingSourceGoesToTheErrorBox)
{
    // The window's error box wraps the call under the procedure's name.
    ScriptedMessageBoxes boxes{Answer::No};
    ui::ErrorScope::run(kSaveBinProc,
                        [&] { SaveBin(fresh.file(QStringLiteral("missing.doc")), rs, QStringLiteral("info")); });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub SaveBin/Module1")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("info")));
}

} // namespace
} // namespace quor::test
