#pragma once
// A command run in a forked child that the test kills: at a random moment of its run, or at the
// n-th step its hooks report. The child's exit code says how it ended: 0 done, 2 the command threw,
// 3 it could not start.
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quor::test {

// Runs work() in a child, which exits with its code above (3 when start() fails).
inline pid_t ForkCommand(const std::function<bool()>& start, const std::function<void()>& work,
                         const std::function<void()>& started = {})
{
    const pid_t child = fork();
    if (child == 0) {
        if (!start())
            _exit(3);
        if (started)
            started();
        try {
            work();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    return child;
}

// As ForkCommand, returning once the child has started (-1 when it could not be forked or died
// before that), so that the caller's clock counts the command alone.
inline pid_t ForkStartedCommand(const std::function<bool()>& start, const std::function<void()>& work)
{
    int started[2];
    if (pipe(started) != 0)
        return -1;
    const pid_t child = ForkCommand(start, work, [&] { (void)!write(started[1], "s", 1); });
    // The parent's write end closed, a child that dies before it starts ends the read.
    close(started[1]);
    char c = 0;
    const bool ok = child > 0 && read(started[0], &c, 1) == 1;
    close(started[0]);
    return ok ? child : -1;
}

// Kills child at a moment drawn by seed from [0, spanNs] and reaps it.
inline void KillAtRandomMoment(pid_t child, qint64 spanNs, unsigned seed)
{
    std::mt19937 gen(seed);
    std::this_thread::sleep_for(std::chrono::nanoseconds(qint64(gen() % quint64(spanNs + 1))));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// A step hook that kills its own process at the n-th step (from 0). Its copies count together, so
// that one hook set on several steppers counts their steps in the order they come.
inline std::function<void(const QString&)> KillAtStep(int n)
{
    auto seen = std::make_shared<int>(0);
    return [seen, n](const QString&) {
        if ((*seen)++ == n)
            raise(SIGKILL);
    };
}

// The wait status of child, once it has ended.
inline int WaitStatus(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

} // namespace quor::test
