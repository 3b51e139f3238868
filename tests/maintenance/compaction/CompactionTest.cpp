// Compaction of a bank's content store and database, and the replacement of its files: the result,
// the refusals, and a child killed (or a write failed) at every step leaving the old or the new bank.
#include "maintenance/Compaction.h"
#include "maintenance/FormPKG.h"

#include "core/bank/BankReplace.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlTree.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBoxes.h"
#include "support/AtPoints.h"
#include "support/FixtureStore.h"
#include "support/KilledChild.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <QElapsedTimer>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quor;
using test::ProgramBank;
using test::docBytes;
using test::fileBytes;

namespace {

// What a bank holds, as the user sees it: every row's documents by kind and id.
using Contents = QMap<QString, QByteArray>;

Contents contents()
{
    Contents out;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const QString table = kind == StoreKind::Dat ? QStringLiteral("timu") : QStringLiteral("sjk");
        for (const QVariant& v : ProgramBank().DBCn.column(QStringLiteral("select 库编号 from ") + table + QStringLiteral(" order by 库编号"))) {
            const qint64 id = v.toLongLong();
            DocFetch f;
            const bool ok = kind == StoreKind::Dat ? GetDoc(ProgramBank(), f, id, QStringLiteral("test")) : GetDocSJ(ProgramBank(), f, id, QStringLiteral("test"));
            const QString key = table + QString::number(id);
            out.insert(key + QStringLiteral(".ti"), ok ? fileBytes(f.tiFile) : QByteArray("none"));
            out.insert(key + QStringLiteral(".da"), ok && !f.daFile.isEmpty() ? fileBytes(f.daFile) : QByteArray());
        }
    }
    return out;
}

// Names and sizes of the bank's file set.
QMap<QString, qint64> fileSet(const QString& dir, const QString& dbName)
{
    QMap<QString, qint64> out;
    for (const QString& n : BankSetFiles(dir, dbName))
        out.insert(n, QFileInfo(dir + u'/' + n).size());
    return out;
}

// Entries of the folder other than the set, the backup and the locks: a work folder or journal left over.
QStringList leftovers(const QString& dir, const QString& dbName)
{
    QStringList out;
    const QStringList set = BankSetFiles(dir, dbName);
    for (const QString& n : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!set.contains(n) && n != dbName + QStringLiteral(".bak")
            && n != QStringLiteral(".") + dbName + QStringLiteral(".lock") && n != QStringLiteral(".dat.cdx.lock")
            && n != QStringLiteral(".") + dbName + QStringLiteral(".search"))
            out << n;
    }
    return out;
}

// As the main window lets go of its bank for the swap: the lock stays held.
void release()
{
    CloseRS(ProgramBank().rsList);
    CloseDB(ProgramBank(), true);
}

CompactionResult compact()
{
    const CompactionCheck check = CheckCompaction(ProgramBank());
    EXPECT_EQ(CompactionRefusal(ProgramBank(), check), QString());
    return CompactBank(ProgramBank(), check, release);
}

// A bank with what compaction must handle: re-saved questions, deleted ones, one without an answer,
// documents in data file 2, a data file holding only deleted documents, papers.
struct Sample {
    test::FixtureStoreBank bank;
    qint64 lastTimu = 0;
    qint64 lastSjk = 0;

    Sample()
    {
        EXPECT_TRUE(bank.open());
        const qint64 a = bank.addRow(QStringLiteral("timu"));
        for (char salt : {1, 2, 3})
            StoreItemDocs(ProgramBank(), StoreKind::Dat, a, docBytes(50000, salt), docBytes(97, salt), 1);
        const qint64 gone = bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, gone, docBytes(5000, 9), docBytes(96, 9), 1);
        const qint64 noAnswer = bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, noAnswer, docBytes(96, 4), std::nullopt, 1);
        // Data file 2 gets a live question and a deleted one; file 3 only a deleted one.
        ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
        const qint64 second = bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, second, docBytes(3000, 5), docBytes(97, 5), 1);
        const qint64 gone2 = bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, gone2, docBytes(2000, 6), docBytes(1, 6), 1);
        ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 2)).size();
        const qint64 gone3 = bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, gone3, docBytes(4000, 7), std::nullopt, 1);
        ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
        const qint64 paper = bank.addRow(QStringLiteral("sjk"));
        StoreItemDocs(ProgramBank(), StoreKind::Sjk, paper, docBytes(8000, 8), docBytes(97, 8), 1);
        StoreDocBytes(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), docBytes(8100, 9));
        const qint64 paperGone = bank.addRow(QStringLiteral("sjk"));
        StoreItemDocs(ProgramBank(), StoreKind::Sjk, paperGone, docBytes(700, 1), std::nullopt, 1);
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号 in (?,?,?)"), {gone, gone2, gone3});
        ProgramBank().DBCn.execute(QStringLiteral("delete from sjk where 库编号=?"), {paperGone});
        lastTimu = gone3;
        lastSjk = paperGone;
        // Opened again, as a bank in use is: the first close of a bank whose indexes the opening
        // looked up writes the planner's statistics, and the files then stay as they are.
        CloseDB(ProgramBank());
        EXPECT_TRUE(bank.open());
    }
    QString dbName() const { return QFileInfo(bank.path()).fileName(); }
};

} // namespace

TEST(Compaction, KeepsEveryCurrentDocumentAndDropsTheRest)
{
    ui::ScriptedMessageBoxes noBoxes;
    Sample s;
    const Contents before = contents();
    const qint64 bin1 = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
    const qint64 dbBytes = QFileInfo(ProgramBank().DBPath).size();
    ASSERT_EQ(CurBinNo(ProgramBank(), StoreKind::Dat), 3);

    const CompactionResult r = compact();
    EXPECT_LT(r.bytesAfter, r.bytesBefore);
    ASSERT_TRUE(s.bank.open());
    EXPECT_EQ(contents(), before);

    // Each data file holds its header and its live documents once.
    const qint64 head = IdxRecPos(ProgramBank(), StoreKind::Dat, 1) - 1; // test files share one key length
    EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size(), head + 50001 + 98 + 97);
    EXPECT_LT(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size(), bin1);
    EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 2)).size(), head + 3001 + 98);
    EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 3)).size(), head); // only deleted documents: header only
    EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Sjk, 1)).size(), head + 8101 + 98);
    // Records of deleted rows are empty; the kept ones point inside their files.
    for (qint64 id : {qint64(2), qint64(5), qint64(6)})
        EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, id), DocIndexRecord()) << id;
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Sjk, s.lastSjk), DocIndexRecord());
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, 3).daLen, 0);

    // The old database is the backup, nothing else is left, and numbering goes on above every old id.
    EXPECT_EQ(QFileInfo(ProgramBank().DBPath + QStringLiteral(".bak")).size(), dbBytes);
    EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList());
    EXPECT_GT(s.bank.addRow(QStringLiteral("timu")), s.lastTimu);
    EXPECT_GT(s.bank.addRow(QStringLiteral("sjk")), s.lastSjk);
}

// Damage of the search index no read reports (a leaf zeroed, half its page map gone: FTS5's own
// check says ok to the latter) does not outlive the compaction: the index is made anew from the
// rows, and the opening after it believes it as it is.
TEST(Compaction, LeavesTheSearchIndexMadeAnew)
{
    const QString trigger = [] {
        test::FixtureStoreBank b;
        EXPECT_TRUE(b.open());
        return ProgramBank()
            .DBCn.scalar(QStringLiteral("select sql from sqlite_master where name='timu_search_update'"))
            .toString();
    }();
    const QString damages[] = {
        // an index of other texts: rows changed while its update trigger was away
        QStringLiteral("drop trigger timu_search_update; update timu set 知识点='改' || 知识点 where 库编号 % 7 = 0 "
                       "and 库编号 < 3000; ")
            + trigger,
        QStringLiteral("update timu_search_data set block=zeroblob(length(block)) where id = (select id from "
                       "timu_search_data where id > 10 order by id limit 1 offset (select count(*) / 2 from "
                       "timu_search_data where id > 10))"),
        QStringLiteral("delete from timu_search_idx where (segid, term) in (select segid, term from timu_search_idx "
                       "order by segid, term limit -1 offset (select count(*) / 2 from timu_search_idx))"),
    };
    for (const QString& damage : damages) {
        SCOPED_TRACE(damage.toStdString());
        ui::ScriptedMessageBoxes noBoxes;
        Sample s;
        ProgramBank().DBCn.execute(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) insert into "
                           "timu (库编号, 知识点) select 100 + i, '点' || (i % 97) || '函数' from n"));
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {ProgramBank().DBPath, damage});
        ASSERT_TRUE(shell.waitForFinished(60000));
        ASSERT_EQ(shell.exitCode(), 0);
        compact();
        EXPECT_TRUE(SearchIndexKnown(ProgramBank().DBPath));
        ASSERT_TRUE(s.bank.open());
        ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
        // Each knowledge point's click.
        for (int i = 0; i < 2 * 97; ++i) {
            const QString word = (i < 97 ? QStringLiteral("点%1函") : QStringLiteral("改点%1")).arg(i % 97);
            const db::Query listed = KnowledgePointListed(ProgramBank(), word);
            EXPECT_EQ(
                ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu where ") + listed.sql, listed.values),
                ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu where contains_text(知识点, ?)"),
                                          {word}))
                << word.toStdString();
        }
    }
}

TEST(Compaction, TwiceGivesTheSameContent)
{
    ui::ScriptedMessageBoxes noBoxes;
    Sample s;
    compact();
    ASSERT_TRUE(s.bank.open());
    QMap<QString, QByteArray> once;
    for (const QString& n : BankSetFiles(s.bank.dir(), s.dbName()))
        if (n != s.dbName())
            once.insert(n, fileBytes(s.bank.dir() + u'/' + n));
    const QByteArray onceDb = fileBytes(ProgramBank().DBPath);
    compact();
    ASSERT_TRUE(s.bank.open());
    for (auto it = once.cbegin(); it != once.cend(); ++it)
        EXPECT_EQ(fileBytes(s.bank.dir() + u'/' + it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(fileBytes(ProgramBank().DBPath + QStringLiteral(".bak")), onceDb);
    EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList());
}

TEST(Compaction, DamagedRecordChangesNothing)
{
    ui::ScriptedMessageBoxes noBoxes;
    Sample s;
    // Question 1's document said to lie past the end of its file.
    DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, 1);
    rec.tiPos += 1e6;
    WriteIdxRec(ProgramBank(), StoreKind::Dat, 1, rec);
    const QMap<QString, qint64> files = fileSet(s.bank.dir(), s.dbName());
    const CompactionCheck check = CheckCompaction(ProgramBank());
    EXPECT_EQ(check.damaged, QList<qint64>{1});
    EXPECT_EQ(CompactionRefusal(ProgramBank(), check), kCompactDamaged + QStringLiteral("\n1"));
    EXPECT_THROW(CompactBank(ProgramBank(), check, release), Error);
    EXPECT_TRUE(ProgramBank().DBCn.isOpen());
    EXPECT_EQ(fileSet(s.bank.dir(), s.dbName()), files);
    EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList());
}

TEST(Compaction, RefusedWhileAnotherProgramHoldsTheBank)
{
    ui::ScriptedMessageBoxes noBoxes;
    Sample s;
    const CompactionCheck check = CheckCompaction(ProgramBank());
    CloseDB(ProgramBank());
    // A child takes the lock and waits.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        ProgramBank().DBPath = s.bank.path();
        ProgramBank().BankOpen = true;
        const bool opened = OpenDB(ProgramBank()).opened;
        char c = opened ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    try {
        CompactBank(ProgramBank(), check, [] {});
        ADD_FAILURE() << "compacted a bank another program holds";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), kBankInUse);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList());
}

// A folder where the bank's lock belongs is named, not taken for another program.
TEST(Compaction, AFolderInTheLocksPlaceIsNamed)
{
    ui::ScriptedMessageBoxes noBoxes;
    Sample s;
    const CompactionCheck check = CheckCompaction(ProgramBank());
    CloseDB(ProgramBank());
    const QString lock = BankLockPath(s.bank.path());
    ASSERT_TRUE(QDir().mkdir(lock));
    const QMap<QString, qint64> files = fileSet(s.bank.dir(), s.dbName());
    try {
        CompactBank(ProgramBank(), check, [] {});
        ADD_FAILURE() << "compacted a bank whose lock could not be made";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("文件夹")) && e.text().contains(lock)) << e.text().toStdString();
    }
    EXPECT_TRUE(QFileInfo(lock).isDir());
    EXPECT_EQ(fileSet(s.bank.dir(), s.dbName()), files);
}

TEST(Compaction, AnOutsideWriterIsRefusedBeforeAnythingIsCopied)
{
    ui::ScriptedMessageBoxes noBoxes;
    Sample s;
    const CompactionCheck check = CheckCompaction(ProgramBank());
    const QMap<QString, qint64> files = fileSet(s.bank.dir(), s.dbName());
    // Another program writing the database without this program's locks: its journal lies beside it.
    db::Database writer;
    writer.open(s.bank.path());
    ASSERT_TRUE(TrustSearchIndex(writer)); // a writer that keeps the bank's search index, as the shell does
    db::Transaction write(writer);
    writer.execute(QStringLiteral("insert into timu (题目文本) values ('x')"));
    ASSERT_TRUE(QFileInfo::exists(s.bank.path() + QStringLiteral("-journal")));
    QStringList steps;
    bool released = false;
    {
        const test::AtPoints at(test::AtSteps({TestPoint::Compaction, TestPoint::BankReplace},
                                              [&](const QString& step) { steps << step; }));
        try {
            CompactBank(ProgramBank(), check, [&] { released = true; });
            ADD_FAILURE() << "compacted a bank another program writes";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), kBankInUse);
        }
    }
    EXPECT_EQ(steps, QStringList());
    EXPECT_FALSE(released);
    EXPECT_EQ(fileSet(s.bank.dir(), s.dbName()), files);
    EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList{s.dbName() + QStringLiteral("-journal")});
}

// What a program killed in a write leaves is no writer: its journal is settled (rolled back when
// the file needs it) and the bank compacts with what it held before the write.
TEST(Compaction, AKilledWritersJournalIsSettledNotTakenForAnotherProgram)
{
    ui::ScriptedMessageBoxes noBoxes;
    const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const struct {
        const char* what;
        int rows;
        QByteArray head; // the journal's first bytes: the magic once the engine counts on it
    } cases[] = {
        {"killed before its journal was synced", 1, QByteArray(8, '\0')},
        {"killed after pages reached the file", 2000, magic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        const Contents before = contents();
        const QString journal = s.bank.path() + QStringLiteral("-journal");
        const pid_t child = fork();
        if (child == 0) {
            db::Database writer;
            writer.open(s.bank.path());
            TrustSearchIndex(writer);
            if (c.rows > 1)
                writer.execute(QStringLiteral("PRAGMA cache_size=8")); // a long write spills into the file
            db::Transaction write(writer);
            for (int i = 0; i < c.rows; ++i)
                writer.execute(QStringLiteral("insert into sjk (题目文本) values (?)"), {QString(200, u'题')});
            raise(SIGKILL);
        }
        ASSERT_TRUE(WIFSIGNALED(test::WaitStatus(child)));
        ASSERT_EQ(fileBytes(journal).left(8), c.head);
        // Nothing of this program has read the file since: the settling alone rolls back.
        EXPECT_NO_THROW(RequireBankAtRest(s.bank.path()));
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(contents(), before);
        EXPECT_NO_THROW(compact());
        ASSERT_TRUE(s.bank.open());
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    }
}

// The step names of a compaction and the two file sets, from one run that goes through.
struct StepRun {
    QStringList steps; // "c:" compaction's, "r:" the replacement's
    QMap<QString, qint64> oldSet, newSet;
    Contents reference;

    StepRun()
    {
        Sample s;
        reference = contents();
        oldSet = fileSet(s.bank.dir(), s.dbName());
        {
            const test::AtPoints at([&](TestPoint p, const QString& step, int) {
                if (p == TestPoint::Compaction || p == TestPoint::BankReplace)
                    steps << (p == TestPoint::Compaction ? QStringLiteral("c:") : QStringLiteral("r:")) + step;
            });
            compact();
        }
        newSet = fileSet(s.bank.dir(), s.dbName());
    }

    // The bank opens as the old set or the new one, its documents all there, nothing left over.
    void expectWhole(Sample& s, const std::string& where) const
    {
        ASSERT_TRUE(s.bank.open()) << where;
        const QMap<QString, qint64> now = fileSet(s.bank.dir(), s.dbName());
        EXPECT_TRUE(now == oldSet || now == newSet) << where;
        EXPECT_EQ(contents(), reference) << where;
        EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList()) << where;
    }
};

// Kills a child that opened s's bank at step i of its compaction (as StepRun counts them).
void killCompactionAt(Sample& s, int i, const std::string& where)
{
    CloseDB(ProgramBank());
    const pid_t child = test::ForkCommand(
        [&] {
            InstallTestPointHandler(
                test::AtSteps({TestPoint::Compaction, TestPoint::BankReplace}, test::KillAtStep(i)));
            return s.bank.open();
        },
        [] { compact(); });
    const int status = test::WaitStatus(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where << " status " << status;
}

// Every step of the build and of the replacement, by the order the hooks see them.
TEST(Compaction, KilledOrFailedAtEachStepLeavesTheOldOrTheNewBank)
{
    ui::ScriptedMessageBoxes noBoxes;
    const StepRun run;
    const QStringList& steps = run.steps;
    ASSERT_GT(steps.size(), 15);
    ASSERT_NE(run.oldSet, run.newSet);
    auto expectWhole = [&](Sample& s, const std::string& where) { run.expectWhole(s, where); };

    for (int i = 0; i < steps.size(); ++i) {
        const std::string where = "killed at " + steps[i].toStdString();
        Sample s;
        killCompactionAt(s, i, where);
        expectWhole(s, where);
    }

    // A write, sync or creation that fails, one after another: the command fails, nothing half-done
    // stays. Once the new bank is in place the command has succeeded: what a failed removal of the old
    // files leaves, the next opening removes.
    for (int n = 0;; ++n) {
        Sample s;
        int seen = 0;
        bool fired = false, removing = false, firedRemoving = false;
        const test::AtPoints at(test::AtSteps({TestPoint::BankReplace}, [&](const QString& step) {
            removing = removing || step == QLatin1String("clean");
        }));
        FileFault = [&](FileOp op, const QString&) {
            if (op == FileOp::Marker || seen++ != n)
                return 0;
            fired = true;
            firedRemoving = removing;
            return EIO;
        };
        bool threw = false;
        try {
            compact();
        } catch (const Error&) {
            threw = true;
        }
        FileFault = nullptr;
        if (!fired)
            break;
        EXPECT_EQ(threw, !firedRemoving) << "fault " << n;
        expectWhole(s, "fault " + std::to_string(n));
    }
}

// A replacement cut off under the build before this one, whose journal is the JSON alone (no header
// line), is still finished or undone at the next opening, and a journal that build left half
// written (before its rename) goes, as one of this build does.
TEST(Compaction, AJournalOfTheBuildBeforeIsStillRecovered)
{
    ui::ScriptedMessageBoxes noBoxes;
    const StepRun run;
    const QByteArray halfWritten[] = {QByteArrayLiteral("{\n    \"backup\": \"ab"), QByteArrayLiteral("quor bank repl"),
                                      QByteArray()};
    int cases = 0;
    for (const char* step : {"r:work", "r:journal:swapping", "r:new:", "r:journal:cleaning", "r:bak", "r:clean"}) {
        int i = 0;
        while (i < run.steps.size() && !run.steps[i].startsWith(QLatin1String(step)))
            ++i;
        ASSERT_LT(i, run.steps.size()) << step;
        const std::string where = "killed at " + run.steps[i].toStdString();
        Sample s;
        killCompactionAt(s, i, where);
        const QString journal = s.bank.dir() + QStringLiteral("/.") + s.dbName() + QStringLiteral(".replace");
        QByteArray bytes = fileBytes(journal);
        ASSERT_TRUE(bytes.contains("\"phase\"")) << where;
        bytes = bytes.mid(bytes.indexOf('{'));
        QFile::remove(journal);
        test::writeFile(journal, bytes);
        test::writeFile(journal + QStringLiteral(".tmp"), halfWritten[cases++ % 3]);
        run.expectWhole(s, where);
    }
}

// A larger bank killed by the parent at random moments of its compaction.
TEST(Compaction, KilledAtRandomMomentsOnAThousandsOfQuestionsBank)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FixtureStoreBank bank;
    ASSERT_TRUE(bank.open());
    const QString dbName = QFileInfo(bank.path()).fileName();
    {
        StoreBatch batch(ProgramBank());
        db::Transaction t(ProgramBank().DBCn);
        for (int i = 0; i < 3000; ++i) {
            const qint64 id = bank.addRow(QStringLiteral("timu"));
            StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(1500 + i % 700, char(i)), docBytes(200, char(i + 1)), 1);
        }
        batch.commit();
        t.commit();
    }
    ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号 % 7 = 0"));
    const Contents reference = contents();
    const QMap<QString, qint64> oldSet = fileSet(bank.dir(), dbName);
    CloseDB(ProgramBank());

    // How long one run takes, to spread the kills over it; the clock starts when the child has
    // opened the bank.
    qint64 runNs = 0;
    for (int round = 0; round < 10; ++round) {
        const pid_t child = test::ForkStartedCommand([&] { return bank.open(); }, [] { compact(); });
        ASSERT_GT(child, 0);
        QElapsedTimer clock;
        clock.start();
        if (round == 0) {
            const int status = test::WaitStatus(child);
            runNs = clock.nsecsElapsed();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            test::KillAtRandomMoment(child, runNs, round);
        }
        const std::string where = "round " + std::to_string(round);
        ASSERT_TRUE(bank.open()) << where;
        EXPECT_EQ(contents(), reference) << where;
        EXPECT_EQ(leftovers(bank.dir(), dbName).join(u' ').toStdString(), "") << where;
        const QMap<QString, qint64> now = fileSet(bank.dir(), dbName);
        EXPECT_TRUE(now == oldSet || now.value(QStringLiteral("dat1.bin")) < oldSet.value(QStringLiteral("dat1.bin"))) << where;
        CloseDB(ProgramBank());
    }
}

namespace {

// Records the boxes' texts and lets another thread wait for the first one.
class WatchedBoxes : public ui::MessageBoxes {
public:
    WatchedBoxes() : m_previous(install(this)) {}
    ~WatchedBoxes() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts << box.text;
        m_shown.notify_all();
        return ui::Answer::Ok;
    }
    bool waitForOne()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_shown.wait_for(lock, std::chrono::seconds(10), [this] { return !m_texts.isEmpty(); });
    }
    QStringList texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    ui::MessageBoxes* m_previous;
    std::mutex m_mutex;
    std::condition_variable m_shown;
    QStringList m_texts;
};

// Every entry of the folder with its bytes (a folder as empty bytes).
QMap<QString, QByteArray> folderBytes(const QString& dir)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        out.insert(e.fileName(), e.isFile() ? test::fileBytes(e.filePath()) : QByteArray());
    return out;
}

QMap<qint64, QByteArray> fetched(const QList<qint64>& ids)
{
    QMap<qint64, QByteArray> out;
    for (qint64 id : ids) {
        DocFetch f;
        out.insert(id, GetDocBytes(ProgramBank(), f, id) ? f.tiBytes : QByteArray("none"));
    }
    return out;
}

bool openAt(const QString& path)
{
    ProgramBank().DBPath = path;
    ProgramBank().BankOpen = true;
    return OpenBankInBoxes(ProgramBank());
}

// Questions 1 to 5 stored in bank, which is then copied beside itself as copyName; the copy, left
// open, stores a question of its own. The six questions' numbers.
QList<qint64> withACopy(test::FixtureStoreBank& bank, const QString& copyName)
{
    QList<qint64> ids;
    EXPECT_TRUE(bank.open());
    for (char k = 1; k <= 5; ++k) {
        ids << bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, ids.last(), docBytes(2000 + k, k), docBytes(97, k), 1);
    }
    CloseDB(ProgramBank());
    EXPECT_TRUE(QFile::copy(bank.path(), bank.file(copyName)));
    EXPECT_TRUE(openAt(bank.file(copyName)));
    ids << bank.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, ids.last(), docBytes(3000, 9), docBytes(97, 9), 1);
    return ids;
}

} // namespace

// 开始压缩 says it is done once the new bank is in place, while the old files are still being
// removed; a failed compaction says why and never that it is done.
TEST(Compaction, WindowSaysDoneBeforeTheOldFilesAreRemoved)
{
    {
        Sample s;
        WatchedBoxes boxes;
        bool shownBeforeRemoval = false;
        const test::AtPoints at(test::AtSteps({TestPoint::BankReplace}, [&](const QString& step) {
            if (step == QLatin1String("clean"))
                shownBeforeRemoval = boxes.waitForOne();
        }));
        FormPKG form(ProgramBank());
        EXPECT_TRUE(form.Command1_Click());
        EXPECT_TRUE(shownBeforeRemoval);
        EXPECT_EQ(boxes.texts(), QStringList{kCompactDone});
        EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList());
    }
    {
        Sample s;
        const QMap<QString, qint64> files = fileSet(s.bank.dir(), s.dbName());
        WatchedBoxes boxes;
        FileFault = [](FileOp op, const QString&) { return op == FileOp::Sync ? EIO : 0; };
        FormPKG form(ProgramBank());
        EXPECT_FALSE(form.Command1_Click());
        FileFault = nullptr;
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_NE(boxes.texts()[0], kCompactDone);
        ASSERT_TRUE(s.bank.open());
        EXPECT_EQ(fileSet(s.bank.dir(), s.dbName()), files);
        EXPECT_EQ(leftovers(s.bank.dir(), s.dbName()), QStringList());
    }
}

// The data files of a folder are shared by every bank file in it, and a compaction rewrites them from
// one bank's rows. A teacher's copy beside the bank stores a question of its own and keeps questions
// 1 to 5, which the bank then deletes: compacting the bank, by the window or by the call, refuses
// and changes no file, and the copy's questions still fetch.
TEST(CompactionSharedFolder, RefusedWhileACopyOfTheBankLiesBesideIt)
{
    WatchedBoxes boxes;
    test::FixtureStoreBank bank;
    const QString copyName = QStringLiteral("测试题库 - 副本.TDB");
    const QList<qint64> ids = withACopy(bank, copyName);
    const QMap<qint64, QByteArray> copyDocs = fetched(ids);
    for (qint64 id : ids)
        ASSERT_NE(copyDocs.value(id), QByteArray("none")) << id;

    ASSERT_TRUE(openAt(bank.path()));
    ProgramBank().DBCn.execute(QStringLiteral("delete from timu"));
    const QMap<QString, QByteArray> before = folderBytes(bank.dir());
    const QString refusal = CompactSharedFolderText({copyName});
    const qsizetype said = boxes.texts().size();
    {
        FormPKG form(ProgramBank());
        EXPECT_FALSE(form.Command1_Click());
        EXPECT_EQ(boxes.texts().mid(said), QStringList{refusal});
    }
    if (!ProgramBank().DBCn.isOpen()) {
        ASSERT_TRUE(openAt(bank.path()));
    }
    const CompactionCheck check = CheckCompaction(ProgramBank());
    EXPECT_EQ(CompactionRefusal(ProgramBank(), check), refusal);
    try {
        CompactBank(ProgramBank(), check, [] { CloseDB(ProgramBank(), true); });
        ADD_FAILURE() << "compacted a bank whose folder holds another bank";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), refusal);
    }
    EXPECT_TRUE(ProgramBank().DBCn.isOpen());
    EXPECT_EQ(folderBytes(bank.dir()), before);

    ASSERT_TRUE(openAt(bank.file(copyName)));
    EXPECT_EQ(fetched(ids), copyDocs);
}

// The teacher has moved the copy aside and moves it back while 压缩题库 works: at each step up to
// the check of the files in place, the compaction gives up, names the copy, and changes no file; the
// copy's questions still fetch.
TEST(CompactionSharedFolder, ACopyPutBackDuringTheCompactionStopsIt)
{
    const struct {
        TestPoint point;
        const char* step;
    } steps[] = {
        {TestPoint::BankReplace, "work"},           {TestPoint::Compaction, "work"},
        {TestPoint::Compaction, "copied:dat1.bin"}, {TestPoint::Compaction, "copied:sjk1.bin"},
        {TestPoint::Compaction, "vacuumed"},        {TestPoint::Compaction, "indexes"},
        {TestPoint::Compaction, "verified"},        {TestPoint::BankReplace, "synced"},
        {TestPoint::BankReplace, "check"},
    };
    const QString copyName = QStringLiteral("测试题库 - 副本.TDB");
    for (const auto& c : steps) {
        SCOPED_TRACE(c.step);
        WatchedBoxes boxes;
        test::FixtureStoreBank bank;
        const QList<qint64> ids = withACopy(bank, copyName);
        const QMap<qint64, QByteArray> copyDocs = fetched(ids);
        ASSERT_TRUE(openAt(bank.path()));
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号 > 2"));
        // Let go of and taken again, as the compaction's own release and the next opening do.
        CloseDB(ProgramBank());
        const QString aside = bank.file(QStringLiteral("aside"));
        ASSERT_TRUE(QDir().mkdir(aside));
        const QMap<QString, QByteArray> before = folderBytes(bank.dir());
        ASSERT_TRUE(QFile::rename(bank.file(copyName), aside + u'/' + copyName));
        ASSERT_TRUE(openAt(bank.path()));

        const CompactionCheck check = CheckCompaction(ProgramBank());
        ASSERT_EQ(CompactionRefusal(ProgramBank(), check), QString());
        bool putBack = false;
        {
            const test::AtPoints at([&](TestPoint p, const QString& step, int) {
                if (p == c.point && step == QLatin1String(c.step) && !putBack)
                    putBack = QFile::rename(aside + u'/' + copyName, bank.file(copyName));
            });
            try {
                CompactBank(ProgramBank(), check, release);
                ADD_FAILURE() << "compacted over a bank file put back into the folder";
            } catch (const Error& e) {
                EXPECT_EQ(e.text(), CompactMateCameText({copyName}));
            }
        }
        ASSERT_TRUE(putBack);
        CloseDB(ProgramBank());
        EXPECT_TRUE(folderBytes(bank.dir()) == before);
        ASSERT_TRUE(openAt(bank.file(copyName)));
        EXPECT_EQ(fetched(ids), copyDocs);
    }
}

// Any bank file beside the bank refuses, whatever the case of its extension and hidden too; other files
// do not.
TEST(CompactionSharedFolder, NamesEveryBankFileBesideTheBank)
{
    WatchedBoxes boxes;
    test::FixtureStoreBank bank;
    ASSERT_TRUE(bank.open());
    const struct {
        QStringList files;
        QStringList named;
    } cases[] = {
        {{QStringLiteral("旧题库.mdb")}, {QStringLiteral("旧题库.mdb")}},
        {{QStringLiteral("b.Tdb"), QStringLiteral("a.MDB")}, {QStringLiteral("a.MDB"), QStringLiteral("b.Tdb")}},
        // A teacher's hidden backup of a bank.
        {{QStringLiteral(".backup.TDB")}, {QStringLiteral(".backup.TDB")}},
        {{QStringLiteral(".old.mdb"), QStringLiteral(".hidden.txt")}, {QStringLiteral(".old.mdb")}},
        // The backup a compaction leaves, and a teacher's own notes.
        {{QStringLiteral("测试题库.TDB.bak"), QStringLiteral("笔记.txt")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(u' ').toStdString());
        for (const QString& f : c.files)
            test::writeFile(bank.file(f), "x");
        const CompactionCheck check = CheckCompaction(ProgramBank());
        EXPECT_EQ(CompactionRefusal(ProgramBank(), check),
                  c.named.isEmpty() ? QString() : CompactSharedFolderText(c.named));
        for (const QString& f : c.files)
            QFile::remove(bank.file(f));
    }
}
