#include "platform/ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <gtest/gtest.h>

using namespace quor::ui;

namespace {

// Counts the posted events it receives.
struct Counter : QObject {
    int seen = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++seen;
        return true;
    }
};

} // namespace

TEST(ProgressWindow, ShowsProgressAndLetsTheEventLoopRunAtBoundedRate)
{
    ProgressWindow w;
    w.show();
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    Counter c;
    QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    // The window's round starts within the first update, and its check of the interval falls within the
    // second: these two clocks bound how long after the round that check came.
    QElapsedTimer beforeFirst;
    beforeFirst.start();
    w.setProgress(40, QStringLiteral("生成Word文档  40%"));
    QElapsedTimer afterFirst;
    afterFirst.start();
    EXPECT_EQ(w.ProgressBar1->value(), 40);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("生成Word文档  40%"));
    EXPECT_EQ(c.seen, 1);

    // A second update within the interval paints but does not spin the event loop again; one after it
    // does. A loaded computer may stretch "right away" past the interval.
    QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    const qint64 lateAtLeast = afterFirst.elapsed();
    w.setProgress(41, QStringLiteral("41"));
    const qint64 lateAtMost = beforeFirst.elapsed();
    if (lateAtMost < ProgressWindow::RefreshInterval)
        EXPECT_EQ(c.seen, 1);
    else if (lateAtLeast >= ProgressWindow::RefreshInterval)
        EXPECT_EQ(c.seen, 2);
    const int seen = c.seen;
    EXPECT_TRUE(seen == 1 || seen == 2) << seen;
    if (seen == 2) // one more for the next round to show
        QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    QThread::msleep(ProgressWindow::RefreshInterval + 10);
    w.refresh();
    EXPECT_EQ(c.seen, seen + 1);
}
