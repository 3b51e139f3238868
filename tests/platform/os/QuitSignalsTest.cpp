#include "platform/os/QuitSignals.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

// A polite kill leaves the event loop with 128 + the signal, so main() can still clean up.
TEST(QuitSignals, TermEndsTheEventLoopThroughMain)
{
    quor::os::quitOnSignals();
    quor::os::quitOnSignals(); // installing twice is harmless
    EXPECT_EQ(quor::os::quitSignal(), 0);

    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(-1); }); // the signal was lost
    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
    EXPECT_EQ(quor::os::quitSignal(), SIGTERM);

    // Delivered once: a second polite kill gets the default action again.
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
