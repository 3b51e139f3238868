// A batch change killed while its transaction is under way leaves all its rows or none.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "maintenance/ChapterWorkbooks.h"
#include "support/FixtureBank.h"
#include "support/ProgramBank.h"

#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quor::test {
namespace {

// Kills a process in the middle of a batch change and looks at what the database file holds
// afterwards. For each of five delays a new bank gets this many chapters and questions, a forked
// child runs the change, and the parent kills it once the journal file shows that writing has
// begun. The parent then opens the bank itself and counts.
constexpr int kRows = 10000;

TEST(BatchChangeKill, KilledInsideTheDatabaseHalfLeavesAllOrNone)
{
    QList<QStringList> rows;
    for (int i = 0; i < kRows; ++i)
        rows.append({"旧版", QStringLiteral("第%1章").arg(i), "节", "新版", QStringLiteral("第%1章").arg(i), "节"});
    int killedInside = 0;
    for (const int delayMs : {0, 5, 30, 100, 250}) {
        SCOPED_TRACE(delayMs);
        FixtureBank bank;
        {
            // This block closes the connection before the fork, because an SQLite connection must
            // not be carried into a child process.
            db::Database db;
            db.open(bank.path());
            db::Transaction t(db);
            for (int i = 0; i < kRows; ++i) {
                const QString c = QStringLiteral("第%1章").arg(i);
                db.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('旧版', ?, '节')"), {c});
                db.execute(QStringLiteral("insert into timu (教材版本, 章, 节) values ('旧版', ?, '节')"), {c});
            }
            t.commit();
        }
        const QString journal = bank.path() + QStringLiteral("-journal");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProgramBank().DBPath = bank.path();
            OpenDB(ProgramBank());
            BatchChangeChapters(ProgramBank(), rows);
            // Leaves without running destructors or the test framework's exit code, which belong
            // to the parent.
            _exit(ProgramBank().DBCn.isOpen() ? 0 : 3);
        }
        QElapsedTimer clock;
        clock.start();
        // Stops when the journal appears, after 20 seconds, or when the child has ended by itself.
        // In the last case the child is already collected and status below stays 0, which does not
        // count as killed.
        while (!QFileInfo::exists(journal) && clock.elapsed() < 20000 && waitpid(child, nullptr, WNOHANG) == 0)
            QThread::usleep(200);
        const bool underWay = QFileInfo::exists(journal);
        QThread::msleep(delayMs);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (underWay && WIFSIGNALED(status))
            ++killedInside;

        db::Database db;
        db.open(bank.path()); // a hot journal is rolled back here
        const qint64 chapters = db.scalar(QStringLiteral("select count(*) from 章节 where 教材版本='新版'")).toLongLong();
        const qint64 questions = db.scalar(QStringLiteral("select count(*) from timu where 教材版本='新版'")).toLongLong();
        EXPECT_TRUE(chapters == 0 || chapters == kRows) << chapters;
        EXPECT_EQ(questions, chapters);
        // The change renames rows, so their total must stay the same either way.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 章节")).toLongLong(), kRows);
        EXPECT_EQ(db.scalar(QStringLiteral("pragma quick_check")).toString(), QStringLiteral("ok"));
    }
    // The kill must have hit the transaction at least once, or the test showed nothing.
    EXPECT_GT(killedInside, 0);
}

} // namespace
} // namespace quor::test
