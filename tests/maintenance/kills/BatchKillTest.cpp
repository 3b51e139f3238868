// A batch change of 10,000 chapter rows killed at random moments: the bank keeps all of it or none; a
// roll-over to the next data file killed at every step leaves nothing that stops 压缩题库.
#include "maintenance/ChapterWorkbooks.h"
#include "maintenance/Compaction.h"

#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"
#include "support/FreshBank.h"
#include "support/KilledChild.h"
#include "support/KilledSave.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;

// The parent fills 章节 and timu with matching rows, and a child process changes the version of
// every row. After each round the parent reopens the bank and counts the changed rows in both
// tables, so a half-written change shows as a count between 0 and 10000 or as two tables that
// disagree.
TEST(BatchChangeKilled, KeepsAllOrNone)
{
    test::FreshBank bank{test::DatabaseOnly()};
    ASSERT_TRUE(bank.openDB());
    QList<QStringList> rows;
    {
        // One transaction covers all 20,000 inserts, so the setup does not pay for a commit per
        // row.
        db::Transaction t(ProgramBank().DBCn);
        for (int i = 0; i < 10000; ++i) {
            // Each chapter gets 100 sections: i = 250 gives 章2 and 节250. All 10,000 places differ,
            // so each row of the change has one chapter row and one question to hit.
            const QVariantList place{QStringLiteral("旧版"), QStringLiteral("章%1").arg(i / 100), QStringLiteral("节%1").arg(i)};
            ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"), place);
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (教材版本, 章, 节) values (?, ?, ?)"), place);
            // A row holds the old place and then the new one. Only the version differs, so
            // counting 新版 counts the changed rows.
            rows.append({place[0].toString(), place[1].toString(), place[2].toString(), QStringLiteral("新版"),
                         place[1].toString(), place[2].toString()});
        }
        t.commit();
    }
    // The parent lets go of the bank before forking, because an SQLite connection must not be
    // carried into a child process. The child opens its own.
    CloseDB(ProgramBank());
    // The table name goes into the SQL text because a table name cannot be a bound value.
    auto changed = [](const QString& table) {
        return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from %1 where 教材版本='新版'").arg(table)).toInt();
    };

    qint64 runNs = 0;
    // Round 0 measures a full run; rounds 1 to 7 are killed, using that time.
    for (int round = 0; round < 8; ++round) {
        const pid_t child =
            test::ForkStartedCommand([] { return OpenDB(ProgramBank()).opened; }, [&] { BatchChangeChapters(ProgramBank(), rows); });
        ASSERT_GT(child, 0);
        QElapsedTimer clock;
        clock.start();
        if (round == 0) {
            // One run that goes through, timed, then undone for the kills.
            const int status = test::WaitStatus(child);
            runNs = clock.nsecsElapsed();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ASSERT_TRUE(OpenDB(ProgramBank()).opened);
            EXPECT_EQ(changed(QStringLiteral("章节")), 10000);
            EXPECT_EQ(changed(QStringLiteral("timu")), 10000);
            // Putting the version back is a full undo, since chapter and section were the same on
            // both sides of the change.
            ProgramBank().DBCn.execute(QStringLiteral("update 章节 set 教材版本='旧版'"));
            ProgramBank().DBCn.execute(QStringLiteral("update timu set 教材版本='旧版'"));
            CloseDB(ProgramBank());
            continue;
        }
        test::KillAtRandomMoment(child, runNs, round);
        // An uncommitted change is rolled back by SQLite when the bank is next used, so the counts
        // below show what the program would find after the kill.
        ASSERT_TRUE(OpenDB(ProgramBank()).opened) << round;
        const int chapters = changed(QStringLiteral("章节"));
        const int questions = changed(QStringLiteral("timu"));
        // Both outcomes are right, depending on whether the kill came before or after the commit.
        // 10000 chapters with 0 questions would mean that the two tables were not changed in one
        // transaction.
        EXPECT_TRUE((chapters == 0 && questions == 0) || (chapters == 10000 && questions == 10000))
            << "round " << round << ": " << chapters << " chapters, " << questions << " questions";
        // The kill came after the commit, so the next round needs the old version back; otherwise
        // it would count this round's rows as its own.
        if (chapters) {
            ProgramBank().DBCn.execute(QStringLiteral("update 章节 set 教材版本='旧版'"));
            ProgramBank().DBCn.execute(QStringLiteral("update timu set 教材版本='旧版'"));
        }
        CloseDB(ProgramBank());
    }
}

namespace {

using RollOverKill = test::KilledSaveTest;

// Every data file of the folder, each with its size, by name.
QMap<QString, qint64> dataFiles(const QString& dir)
{
    // dat1.bin and SJK12.BIN match; dat.cdx and a name without a number do not.
    static const QRegularExpression name(QStringLiteral("^(dat|sjk)[0-9]+\\.bin$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QMap<QString, qint64> out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        if (name.match(f.fileName()).hasMatch())
            out.insert(f.fileName(), f.size());
    return out;
}

} // namespace

// A store that starts the next data file, killed at every step (the file's making, its header, the
// syncs, the marker, the row's commit): no data file is left without its header, and the stores that
// roll on past what the kill left and 压缩题库 keep every row with its own documents.
TEST_F(RollOverKill, ARollOverKilledAtAnyStepLeavesNoDataFileHalfMade)
{
    const qint64 question = fresh.addRow(QStringLiteral("timu"));
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, question, QStringLiteral("ti"), test::labelled(1), test::label(1),
                    true);
    const qint64 paper = fresh.addRow(QStringLiteral("sjk"));
    StoreDocWithRow(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), test::labelled(2), test::label(2),
                    true);
    // The least size of a finished data file: the fixed header and the key behind it. It is read
    // here while the bank is open, and serves as the bound for both kinds of file.
    const qint64 head = ContainerHeader::Size + ProgramBank().DatBinHead.keyLen;
    CloseDB(ProgramBank());
    QTemporaryDir saved;
    test::copyFolder(fresh.dir(), saved.path());
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        SCOPED_TRACE(StoreKindName(kind).toStdString());
        const qint64 item = kind == StoreKind::Sjk ? paper : question;
        // Sets the limit to the present size of the current data file, so that the next store has
        // to start another one. It must run again before each such store, because the current file
        // and its size change.
        const auto fill = [kind] {
            ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), kind, CurBinNo(ProgramBank(), kind))).size();
        };
        killAtEveryStep(
            saved.path(),
            [&] {
                fill();
                StoreDocWithRow(ProgramBank(), kind, item, QStringLiteral("ti"), test::labelled(3), test::label(3),
                                true);
            },
            [&](bool) {
                // This runs before anything else is stored, so a data file the kill left empty or
                // with part of its header is still there to be seen.
                for (auto [name, size] : dataFiles(fresh.dir()).asKeyValueRange())
                    EXPECT_GE(size, head) << name.toStdString();
                // The second store rolls over again, past whatever the kill left. It goes to "da",
                // so it does not overwrite the "ti" document that the killed store was writing.
                fill();
                StoreDocWithRow(ProgramBank(), kind, item, QStringLiteral("da"), test::labelled(4), test::label(4),
                                true);
                // The lowered limit would otherwise still hold during the compaction.
                ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
                try {
                    const CompactionCheck check = CheckCompaction(ProgramBank());
                    // An empty text means no refusal. A failed ASSERT leaves only this callback,
                    // not the whole test.
                    ASSERT_EQ(CompactionRefusal(ProgramBank(), check), QString());
                    CompactBank(ProgramBank(), check, [] {
                        CloseRS(ProgramBank().rsList);
                        CloseDB(ProgramBank(), true);
                    });
                } catch (const Error& e) {
                    ADD_FAILURE() << "压缩题库: " << e.text().toStdString();
                }
                // The compaction's callback closed the bank, so it has to be opened again before
                // rows and documents can be compared.
                ASSERT_TRUE(reopen());
                expectRowsMatchTheirDocuments(kind);
            });
    }
}
