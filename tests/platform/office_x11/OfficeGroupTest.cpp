// The process group of an office that ended is signalled no more: once reaped, its id is free, and the system
// hands it to the next new process, which may lead a group of its own (another program's office does). The
// office of DocPaneTest.cpp serves these too.
#include "platform/office/CallWatch_p.h"
#include "platform/office/OfficeApp.h"
#include "support/OfficeTestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

using namespace quor;
using namespace quor::office;

namespace {

// A process that does nothing and leads a group of its own (a session, as an office's) by the time this
// returns: the parent makes the group too, so none of its signals to the group can come first.
pid_t idleGroupLeader()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        for (;;)
            ::pause();
    }
    if (child > 0)
        ::setpgid(child, child); // fails harmlessly once the child's own setsid came first
    return child;
}

// A process of its own group whose id is `id`, made by asking the kernel for that id next (root only); 0 when
// the id could not be had (another process took it first, or no right to ask).
pid_t groupLeaderWithId(pid_t id)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QFile next(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!next.open(QIODevice::WriteOnly) || next.write(QByteArray::number(id - 1)) <= 0 || !next.flush())
            return 0;
        next.close();
        const pid_t child = idleGroupLeader();
        if (child == id)
            return child;
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    return 0;
}

// The main thread waits in a futex for ms, as in a call to the office, without a turn in between.
void mainWaits(int ms)
{
    std::mutex m;
    std::condition_variable never;
    std::unique_lock l(m);
    never.wait_for(l, std::chrono::milliseconds(ms), [] { return false; });
}

// The watch judges the group it watches; once that office has ended and been reaped, its id is free, and the
// watch may no longer judge or signal it, though no start has armed the watch again.
TEST(OfficeGroup, TheWatchLetsAReapedGroupGo)
{
    CallWatch watch;
    watch.setStallMs(300);
    // A group armed that answers nothing is ended: the watch judges in this test's setting.
    const pid_t stopped = idleGroupLeader();
    ASSERT_GT(stopped, 0);
    watch.arm(stopped, {}, 0);
    mainWaits(4000);
    EXPECT_TRUE(watch.killed(stopped)) << "the watch never judged the group";
    watch.whileHeld([&] {
        ::kill(-stopped, SIGKILL);
        return ::waitpid(stopped, nullptr, 0) == stopped;
    });

    // The next office ends as in a crash and the program reaps it; a new process then leads a group with its id.
    const pid_t office = idleGroupLeader();
    ASSERT_GT(office, 0);
    watch.arm(office, {}, 0);
    ASSERT_TRUE(watch.whileHeld([&] {
        ::kill(-office, SIGKILL);
        return ::waitpid(office, nullptr, 0) == office;
    }));
    const int ended = watch.ended();
    const pid_t stranger = groupLeaderWithId(office);
    if (stranger == 0)
        GTEST_SKIP() << "the process id " << office << " could not be taken (it needs root)";
    mainWaits(4000);
    EXPECT_EQ(watch.ended(), ended);
    EXPECT_EQ(::waitpid(stranger, nullptr, WNOHANG), 0) << "the watch ended the stranger's group";
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

// The office ends as in a crash and the program notices (which reaps it); a new process then leads a group
// with the freed id. Neither the next start nor the quit may end that group.
TEST(OfficeGroup, AnEndedOfficesGroupIdIsNotSignalledAgain)
{
    OfficeApp& app = OfficeApp::instance();
    app.ensureRunning();
    const auto group = pid_t(app.processId());
    ASSERT_GT(group, 0);
    ASSERT_NO_FATAL_FAILURE(test::killTestOffice());
    // The id is free once the last process of the group is gone.
    QElapsedTimer t;
    t.start();
    while (::kill(-group, 0) == 0 && t.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_NE(::kill(-group, 0), 0) << "the ended office's processes are still there";
    const pid_t stranger = groupLeaderWithId(group);
    if (stranger == 0)
        GTEST_SKIP() << "the process id " << group << " could not be taken (it needs root)";

    app.ensureRunning();
    EXPECT_TRUE(app.answers());
    int status = 0;
    EXPECT_EQ(::waitpid(stranger, &status, WNOHANG), 0) << "the new office's start ended the stranger's group";
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

} // namespace
