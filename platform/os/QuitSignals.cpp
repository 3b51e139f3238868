/*
 * Carries a termination signal from its handler into the Qt event loop through a pipe. The handler
 * stores the number and writes a byte; the notifier on the read end drains the pipe and makes the
 * loop exit. g_signal is never cleared, so quitSignal still answers after the loop has ended.
 */
#include "platform/os/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quor::os {

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_signal{0};

// Async-signal-safe: only records the number and wakes the event loop.
extern "C" void onQuitSignal(int sig)
{
    const int saved = errno;
    int expected = 0;
    // The first signal wins: SIGINT (2) after SIGTERM (15) finds 15 instead of 0 and changes
    // nothing, so the exit code stays 143.
    g_signal.compare_exchange_strong(expected, sig);
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnSignals()
{
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (const int sig = g_signal.load())
            QCoreApplication::exit(128 + sig);
    });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

int quitSignal()
{
    return g_signal.load();
}

} // namespace quor::os
