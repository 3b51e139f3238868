// The notice window: its text and size, its place inside the owner, and its unloading after twenty
// ticks of 100 ms.
#include "browse/FormTiShi.h"
#include "browse/Formmain.h"
#include "support/ProgramBank.h"

#include "platform/ui/Twips.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

// Checks the notice window through its shared instance: instance() gives the window, fit() sets
// the text and shows it over an owner, and current() turns null once it has unloaded. Ticks are
// either fed by calling Timer1_Timer directly or left to the running timer. TearDown deletes a
// notice that is still up while its owner is alive, so the next test starts without one; with none
// left, deleting null does nothing.
class Notice : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(600, 400);
        owner.show();
    }
    void TearDown() override { delete FormTiShi::current(); }

    QWidget owner;
};

TEST_F(Notice, ShowsTheTextWithItsMarginsInsideTheOwner)
{
    FormTiShi& n = FormTiShi::instance();
    n.fit(QStringLiteral("题目   5    已插入到Word"), &owner);

    EXPECT_EQ(FormTiShi::current(), &n);
    EXPECT_EQ(n.Label1->text(), QStringLiteral("题目   5    已插入到Word"));
    EXPECT_TRUE(n.isVisible());
    EXPECT_EQ(n.parentWidget(), &owner);
    EXPECT_TRUE(owner.rect().contains(n.geometry()));
    const int left = ui::twipsToPx(80), top = ui::twipsToPx(60);
    EXPECT_EQ(n.Label1->pos(), QPoint(left, top));
    EXPECT_EQ(n.size(), QSize(2 * left + n.Label1->width(), 2 * top + n.Label1->height()));
    // The label must be wider than one holding two characters, which shows that it was sized to
    // the longer text.
    EXPECT_GT(n.Label1->width(), QLabel(QStringLiteral("题目")).sizeHint().width());
    EXPECT_EQ(n.Shape1->geometry(), n.rect());
    EXPECT_EQ(n.palette().color(QPalette::Window), QColor(255, 255, 192));
    EXPECT_TRUE(n.Timer1->isActive());
    EXPECT_EQ(n.Timer1->interval(), 100);
}

TEST_F(Notice, UnloadsAtTheTwentiethTickAndANewFitStartsTheCountAgain)
{
    QPointer<FormTiShi> n = &FormTiShi::instance();
    n->fit(QStringLiteral("一"), &owner);
    for (int i = 0; i < 10; ++i)
        n->Timer1_Timer();
    n->fit(QStringLiteral("二"), &owner);
    EXPECT_EQ(n->Label1->text(), QStringLiteral("二"));
    // Ten ticks came before the second fit and 19 follow it, 29 in all. Had the count not
    // restarted, the window would have gone at the tenth of these.
    for (int i = 0; i < 19; ++i)
        n->Timer1_Timer();
    ASSERT_EQ(FormTiShi::current(), n.data());
    EXPECT_TRUE(n->isVisible());

    n->Timer1_Timer();
    EXPECT_EQ(FormTiShi::current(), nullptr);
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->isVisible());
    // Deletion is deferred and no event loop runs here, so the object outlives current() until its
    // delete event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(n); // unloaded: the next fit makes a new one

    FormTiShi& again = FormTiShi::instance();
    EXPECT_FALSE(again.isVisible());
    again.fit(QStringLiteral("三"), &owner);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(Notice, GoesAwayByItselfAfterTwoSeconds)
{
    QElapsedTimer t;
    t.start();
    FormTiShi::instance().fit(QStringLiteral("题目"), &owner);
    // Waiting runs the event loop, which lets the timer fire: 20 ticks of 100 ms make 2000 ms, and
    // the lower bound below leaves 100 ms for timer inaccuracy.
    EXPECT_TRUE(QTest::qWaitFor([] { return FormTiShi::current() == nullptr; }, 5000));
    EXPECT_GE(t.elapsed(), 1900);
}

TEST_F(Notice, TheMainWindowsNoticeHookShowsIt)
{
    Formmain w(ProgramBank(), ProgramPaper(), false);
    w.show();
    ASSERT_TRUE(w.Notice);
    w.Notice(QStringLiteral("题目 3 已加入到投影"));
    FormTiShi* n = FormTiShi::current();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Label1->text(), QStringLiteral("题目 3 已加入到投影"));
    EXPECT_EQ(n->parentWidget(), &w);
}

} // namespace
