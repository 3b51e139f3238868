// The process group of an office that ended is signalled no more: once reaped, its id is free, and the system
// hands it to the next new process, which may lead a group of its own (another program's office does). The
// office of DocPaneTest.cpp serves these too.
#include "platform/office/OfficeApp.h"
#include "support/OfficeTestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quor;
using namespace quor::office;

namespace {

// A process of its own group whose id is `id`, made by asking the kernel for that id next (root only); 0 when
// the id could not be had (another process took it first, or no right to ask).
pid_t groupLeaderWithId(pid_t id)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QFile next(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!next.open(QIODevice::WriteOnly) || next.write(QByteArray::number(id - 1)) <= 0 || !next.flush())
            return 0;
        next.close();
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            for (;;)
                ::pause();
        }
        if (child == id)
            return child;
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    return 0;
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
