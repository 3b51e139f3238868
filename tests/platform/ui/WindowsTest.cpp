#include "platform/ui/ProgressWindow.h"

#include <QCoreApplication>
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
    w.setProgress(40, QStringLiteral("生成Word文档  40%"));
    EXPECT_EQ(w.ProgressBar1->value(), 40);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("生成Word文档  40%"));
    EXPECT_EQ(c.seen, 1);

    // a second update right away paints but does not spin the event loop again
    QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    w.setProgress(41, QStringLiteral("41"));
    EXPECT_EQ(c.seen, 1);
    QThread::msleep(ProgressWindow::RefreshInterval + 10);
    w.refresh();
    EXPECT_EQ(c.seen, 2);
}
