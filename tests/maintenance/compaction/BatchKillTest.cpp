// A batch change of 10,000 chapter rows killed at random moments: the bank keeps all of it or none.
#include "maintenance/ChapterWorkbooks.h"

#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "platform/db/Database.h"
#include "support/FreshBank.h"
#include "support/KilledChild.h"
#include "support/ProgramBank.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;

// Seeds two tables with the same rows, then has a forked child run the batch change on them, eight
// times over. Round 0 runs to its end, and its duration is handed to the kills of the later
// rounds. After each round the parent reopens the bank, counts the changed rows in both tables and
// puts the old version back where needed, so that every child starts from the same state.
TEST(BatchChangeKilled, KeepsAllOrNone)
{
    test::FreshBank bank{test::DatabaseOnly()};
    ASSERT_TRUE(bank.openDB());
    QList<QStringList> rows;
    {
        db::Transaction t(ProgramBank().DBCn);
        for (int i = 0; i < 10000; ++i) {
            // 100 sections to a chapter: i = 250 gives 章2 and 节250.
            const QVariantList place{QStringLiteral("旧版"), QStringLiteral("章%1").arg(i / 100), QStringLiteral("节%1").arg(i)};
            ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"), place);
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (教材版本, 章, 节) values (?, ?, ?)"), place);
            // Old place first, then the new one; only the version differs, so counting 新版 rows
            // counts the changed ones.
            rows.append({place[0].toString(), place[1].toString(), place[2].toString(), QStringLiteral("新版"),
                         place[1].toString(), place[2].toString()});
        }
        t.commit();
    }
    // An SQLite connection must not be carried across a fork, so the parent holds none when a
    // child starts.
    CloseDB(ProgramBank());
    auto changed = [](const QString& table) {
        // A table name cannot be a bound parameter, hence the arg().
        return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from %1 where 教材版本='新版'").arg(table)).toInt();
    };

    qint64 runNs = 0;
    for (int round = 0; round < 8; ++round) {
        const pid_t child =
            test::ForkStartedCommand([] { return OpenDB(ProgramBank()).opened; }, [&] { BatchChangeChapters(ProgramBank(), rows); });
        ASSERT_GT(child, 0);
        QElapsedTimer clock;
        clock.start();
        if (round == 0) {
            // One run that goes through, timed, then undone for the kills.
            const int status = test::WaitStatus(child);
            // Read before the bank is reopened, so that the opening does not lengthen the measured
            // run.
            runNs = clock.nsecsElapsed();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ASSERT_TRUE(OpenDB(ProgramBank()).opened);
            EXPECT_EQ(changed(QStringLiteral("章节")), 10000);
            EXPECT_EQ(changed(QStringLiteral("timu")), 10000);
            ProgramBank().DBCn.execute(QStringLiteral("update 章节 set 教材版本='旧版'"));
            ProgramBank().DBCn.execute(QStringLiteral("update timu set 教材版本='旧版'"));
            CloseDB(ProgramBank());
            continue;
        }
        test::KillAtRandomMoment(child, runNs, round);
        ASSERT_TRUE(OpenDB(ProgramBank()).opened) << round;
        const int chapters = changed(QStringLiteral("章节"));
        const int questions = changed(QStringLiteral("timu"));
        // Counts of 10000 and 0 fail too: the two tables must change together.
        EXPECT_TRUE((chapters == 0 && questions == 0) || (chapters == 10000 && questions == 10000))
            << "round " << round << ": " << chapters << " chapters, " << questions << " questions";
        // The change was committed before the kill took effect.
        if (chapters) {
            ProgramBank().DBCn.execute(QStringLiteral("update 章节 set 教材版本='旧版'"));
            ProgramBank().DBCn.execute(QStringLiteral("update timu set 教材版本='旧版'"));
        }
        CloseDB(ProgramBank());
    }
}
