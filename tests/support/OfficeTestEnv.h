#pragma once
// The one office of an office test executable: started before its first test, quit after its last,
// and checked to leave no process behind. Header-only: only the executables that link the office
// layer include it.
//
//     const auto* const kEnv = quor::test::addOfficeTestEnv(quor::test::OfficeView::Headless);
//
// A suite that must do work before the office starts calls startTestOffice() and quitTestOffice()
// from its own SetUpTestSuite() and TearDownTestSuite() instead.
#include "platform/office/OfficeApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace quor::test {

// Headless offices show no pane or frame; Default leaves the choice to the office layer.
enum class OfficeView { Default, Headless, Visible };

inline void startTestOffice(OfficeView view = OfficeView::Default)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    if (view != OfficeView::Default)
        app.setHeadless(view == OfficeView::Headless);
    app.ensureRunning();
}

// Quits the office; a running one must end by itself with exit status 0 (no crash at its end), it must
// no longer answer and its process group must be gone (the killed processes take a moment to disappear).
// No call may have come from the office into the program: one that does can wait for the program while
// the office holds its global lock.
inline void quitTestOffice()
{
    office::OfficeApp& app = office::OfficeApp::instance();
    EXPECT_EQ(office::OfficeApp::callsFromOffice(), 0u) << "calls from the office into the program";
    const qint64 pid = app.processId();
    const bool running = app.answers();
    app.quit();
    if (running) {
        EXPECT_EQ(app.exitStatus(), 0) << "how the office ended";
    }
    EXPECT_FALSE(app.answers());
    if (pid <= 0)
        return;
    QElapsedTimer t;
    t.start();
    while (::kill(pid_t(-pid), 0) == 0 && t.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_NE(::kill(pid_t(-pid), 0), 0) << "office process group still alive";
}

// Kills the office as a crash would and waits until the program has noticed. The office's processes end before
// its watch process (the group's leader), as on a loaded computer they can: the lost connection tells the
// program of the end while the watch process still runs.
inline void killTestOffice()
{
    office::OfficeApp& app = office::OfficeApp::instance();
    const qint64 pid = app.processId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    for (const QString& member : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (member.toInt() != pid && ::getpgid(member.toInt()) == pid)
            ::kill(member.toInt(), SIGKILL);
    }
    QElapsedTimer t;
    t.start();
    while (app.answers() && t.elapsed() < 5000)
        QThread::msleep(20);
    ASSERT_EQ(::kill(pid_t(-pid), SIGKILL), 0);
    ASSERT_FALSE(app.answers());
    // Its next use reaps the ended watch process (until then the program holds the group's id): the id is
    // then free for any new process.
    while (app.processId() == pid && t.elapsed() < 10000) {
        app.answers();
        QThread::msleep(20);
    }
    ASSERT_NE(app.processId(), pid) << "the program never reaped the ended office";
}

// Stops the office's process group as a deadlock inside it would, and returns once every thread of it has
// stopped. A stop signal stops a process only when one of its threads takes it: on a loaded computer the
// others can still answer a call or two after kill() returned.
inline void stopTestOffice()
{
    const qint64 group = office::OfficeApp::instance().processId();
    ASSERT_GT(group, 0);
    ASSERT_EQ(::kill(pid_t(-group), SIGSTOP), 0);
    // The state letter follows the command's closing parenthesis; the group comes two fields later.
    const auto running = [group] {
        int count = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
            for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile f(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray stat = f.readAll();
                const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
                if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "T" && fields[0] != "t")
                    ++count;
            }
        }
        return count;
    };
    QElapsedTimer t;
    t.start();
    int left = running();
    while (left > 0 && t.elapsed() < 60000) {
        QThread::msleep(10);
        left = running();
    }
    ASSERT_EQ(left, 0) << "threads of the office still run a minute after it was stopped";
}

class OfficeTestEnv : public ::testing::Environment {
public:
    explicit OfficeTestEnv(OfficeView view = OfficeView::Default) : m_view(view) {}
    void SetUp() override { startTestOffice(m_view); }
    void TearDown() override { quitTestOffice(); }

private:
    OfficeView m_view;
};

// Registers the environment with GoogleTest, which owns it; call at namespace scope.
inline ::testing::Environment* addOfficeTestEnv(OfficeView view = OfficeView::Default)
{
    return ::testing::AddGlobalTestEnvironment(new OfficeTestEnv(view));
}

} // namespace quor::test
