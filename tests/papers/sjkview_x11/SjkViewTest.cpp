// The library's paper view on a real X server: papers' documents fetched from the content store
// into the embedded office view, switched between question and answer, saved back, and deleted.
#include "papers/FormSJK.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/BoxesOver.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <csignal>

using namespace quor;
using test::ProgramBank;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

void storePaperDoc(qint64 id, const QString& kind, const QString& text)
{
    test::storeDoc(id, kind, text, StoreKind::Sjk);
}

QString storedPaperText(qint64 id, const QString& kind)
{
    return test::storedText(id, kind, StoreKind::Sjk);
}

class SjkView : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        ProgramBank().FieldNames = ProgramBank().DBCn.columns(QStringLiteral("timu"));
        a = bank.addRow(QStringLiteral("sjk"));
        storePaperDoc(a, QStringLiteral("ti"), QStringLiteral("甲卷题目"));
        storePaperDoc(a, QStringLiteral("da"), QStringLiteral("甲卷答案"));
        b = bank.addRow(QStringLiteral("sjk"), QStringLiteral("乙卷的答案文本"));
        storePaperDoc(b, QStringLiteral("ti"), QStringLiteral("乙卷题目"));
        c = bank.addRow(QStringLiteral("sjk"));
        d = bank.addRow(QStringLiteral("sjk"));
        storePaperDoc(d, QStringLiteral("ti"), QStringLiteral("丁卷题目"));
        // The last stored document loses its tail: its fetch fails.
        QFile bin(bank.file(QStringLiteral("sjk1.bin")));
        ASSERT_TRUE(bin.resize(bin.size() - 200));
        ProgramBank().DBCn.execute(QStringLiteral("update sjk set 年级='初一'"));

        w.resize(1000, 700);
        w.show();
        w.Form_Load();
        QApplication::processEvents();
        ASSERT_NE(w.DocSJK, nullptr);
    }

    QString view() const { return w.DocSJK->documentText().trimmed(); }
    void showRow(int row)
    {
        w.ClickRow = row;
        w.XianShiTi();
    }
    int rowOf(qint64 id) const
    {
        for (int r = 1; r < w.MSFlexGrid1->rows(); ++r)
            if (w.MSFlexGrid1->textMatrix(r, 0) == QString::number(id))
                return r;
        return 0;
    }

    test::FreshBank bank;
    FormSJK w{ProgramBank(), nullptr, true};
    qint64 a = 0, b = 0, c = 0, d = 0;
};

// The office killed with the teacher in the window, or in another one: the view shows the paper again from
// the bank, so that 保存试卷 never stores an empty document in its place, and one Chinese sentence over the
// window says what was lost only when the view held an edit.
TEST_F(SjkView, AnOfficeKilledIsToldOnlyOfAnEditTheViewHeldAndThePaperShowsAgain)
{
    const struct {
        const char* name;
        bool inReach; // else behind another window
        bool edited;
    } cases[] = {
        {"the teacher in it", true, false},
        {"the teacher in it, edited", true, true},
        {"behind another window", false, false},
        {"behind another window, edited", false, true},
    };
    office::OfficeApp& app = office::OfficeApp::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::waitFor([&] { return w.SjkDocFetch.id == a && w.DocSJK->hasDocument(); }, 120'000));
        w.activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return w.isActiveWindow(); }));
        if (c.edited)
            w.DocSJK->document().setText(QStringLiteral("改了一半的试卷"));
        QWidget other;
        if (!c.inReach) {
            other.resize(300, 200);
            other.show();
            other.activateWindow();
            ASSERT_TRUE(test::waitFor([&] { return other.isActiveWindow(); }));
        }
        const quint64 generation = app.generation();
        test::ScriptedBoxesOver boxes;
        if (c.edited)
            boxes.answer(ui::Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(test::waitFor(
            [&] { return app.generation() > generation && w.SjkDocFetch.id == a && w.DocSJK->hasDocument(); },
            120'000));
        EXPECT_EQ(view(), QStringLiteral("甲卷题目"));
        ASSERT_EQ(boxes.shown().size(), c.edited ? 1 : 0);
        if (c.edited) {
            EXPECT_EQ(boxes.shown()[0].text, kViewOfficeGone);
            EXPECT_EQ(boxes.over[0], &w);
        }
    }

    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    w.Command15_Click();
    EXPECT_EQ(storedPaperText(a, QStringLiteral("ti")), QStringLiteral("甲卷题目"));
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(SjkView, QuestionAnswerAndEmptyViews)
{
    ui::ScriptedMessageBoxes boxes; // no box may show
    EXPECT_EQ(w.DocSJK->parentWidget(), w.PictureDoc);
    EXPECT_EQ(w.DocSJK->overhang(), QMargins(3, 0, 3, 3));
    EXPECT_EQ(w.SjkDocFetch.id, a);
    EXPECT_EQ(view(), QStringLiteral("甲卷题目"));
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存试卷"));
    w.Command5_Click();
    EXPECT_EQ(view(), QStringLiteral("甲卷答案"));
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存答案"));
    showRow(1); // the paper already fetched: the view keeps the answer
    EXPECT_EQ(view(), QStringLiteral("甲卷答案"));
    w.Command1_Click();
    EXPECT_EQ(view(), QStringLiteral("甲卷题目"));

    showRow(rowOf(b));
    EXPECT_EQ(view(), QStringLiteral("乙卷题目"));
    w.Command5_Click();
    EXPECT_EQ(view(), QStringLiteral("乙卷的答案文本"));

    // Without documents: the view empties, in the mode of the button.
    showRow(rowOf(c));
    EXPECT_EQ(view(), QString());
    EXPECT_EQ(w.Holds, FormSJK::ViewHolds::Question);
    w.Command5_Click();
    EXPECT_EQ(view(), QString());
    EXPECT_EQ(w.Holds, FormSJK::ViewHolds::Answer);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(SjkView, DamagedEntryEmptiesTheViewAndRefusesTheSave)
{
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
    showRow(rowOf(d));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kDocEndOfFile);
    EXPECT_EQ(view(), QString());
    EXPECT_EQ(w.SjkDocFetch.id, 0);
    w.Command15_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("当前没有打开的试卷，不能保存！"));
    EXPECT_EQ(storedPaperText(a, QStringLiteral("ti")), QStringLiteral("甲卷题目"));

    // A grade click empties the view and shows the same first paper again.
    w.ClickRow = 1;
    w.XianShiTi();
    ASSERT_EQ(w.SjkDocFetch.id, a);
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.TreeMouseUp(w.TreeView1, 1);
    EXPECT_EQ(view(), QStringLiteral("甲卷题目"));
}

TEST_F(SjkView, SavesLandInStoreRowAndGridRowAfterASort)
{
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
    ASSERT_EQ(w.SjkDocFetch.id, a);
    w.PaiXu(0, QStringLiteral("↓"));
    ASSERT_NE(rowOf(a), 1);
    w.DocSJK->document().setText(QStringLiteral("甲卷新题目"));
    w.Command15_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, SavedPaperDocMessage(a, QStringLiteral("ti")));
    EXPECT_EQ(storedPaperText(a, QStringLiteral("ti")), QStringLiteral("甲卷新题目"));
    EXPECT_EQ(storedPaperText(a, QStringLiteral("da")), QStringLiteral("甲卷答案"));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from sjk where 库编号=?"), {a}).toString().trimmed(),
              QStringLiteral("甲卷新题目"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(rowOf(a), 7).trimmed(), QStringLiteral("甲卷新题目"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7), QString());

    // The answer text of paper b saved as its answer document.
    w.ClickRow = rowOf(b);
    w.XianShiTi();
    w.Command5_Click();
    w.Command15_Click();
    EXPECT_EQ(storedPaperText(b, QStringLiteral("da")), QStringLiteral("乙卷的答案文本"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(rowOf(b), 8).trimmed(), QStringLiteral("乙卷的答案文本"));
    EXPECT_EQ(storedPaperText(b, QStringLiteral("ti")), QStringLiteral("乙卷题目"));
    // Seen again after another paper.
    w.ClickRow = rowOf(a);
    w.XianShiTi();
    EXPECT_EQ(view(), QStringLiteral("甲卷新题目"));
}

// The view follows the grid: the paper shown next takes the deleted one's place.
TEST_F(SjkView, DeletingThePaperInViewShowsTheNextOne)
{
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
    w.ClickRow = rowOf(a);
    w.XianShiTi();
    ASSERT_EQ(view(), QStringLiteral("甲卷题目"));
    w.mtSCSJ_Click();
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt(), 3);
    EXPECT_EQ(w.ClickRow, rowOf(b));
    EXPECT_EQ(w.SjkDocFetch.id, b);
    EXPECT_EQ(view(), QStringLiteral("乙卷题目"));
}

// The office window of a 3000 x 1500 twip pane sits at (-3, 0), 206 x 103 pixels; keys typed into
// the view go into the document that a save stores.
TEST_F(SjkView, PaneGeometryAndTypedTextSaved)
{
    ASSERT_TRUE(test::programInstalled("xwininfo"));
    ASSERT_TRUE(test::programInstalled("xdotool"));
    w.PictureDoc->resize(200, 100);
    w.SetDocRec();
    EXPECT_TRUE(test::waitFor([&] { return test::xDescendants(w.DocSJK->winId()).contains(QRect(-3, 0, 206, 103)); }));
    w.Form_Resize();
    // The office follows a resize in its own time; a click before its inner window has grown lands beside it.
    const QSize grown(w.DocSJK->width() + 6, w.DocSJK->height() + 3);
    QList<QRect> windows;
    ASSERT_TRUE(test::waitFor(
        [&] {
            windows = test::xDescendants(w.DocSJK->winId());
            return windows.contains(QRect(QPoint(-3, 0), grown)) && windows.contains(QRect(QPoint(0, 0), grown));
        },
        20000))
        << test::describe(windows);

    ASSERT_EQ(w.SjkDocFetch.id, a);
    const QPoint at = w.DocSJK->mapToGlobal(QPoint(w.DocSJK->width() / 2, 40));
    auto xdo = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(p.waitForFinished(10000));
        test::waitFor([] { return false; }, 300);
    };
    xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    // Keys sent before the office has taken the focus from the click go to our window instead.
    ASSERT_TRUE(test::waitFor([&] { return test::xFocusWithin(w.DocSJK->winId()); }, 20000));
    xdo({"key", "ctrl+Home"});
    xdo({"type", "--delay", "30", "typed"});
    ASSERT_TRUE(test::waitFor([&] { return w.DocSJK->documentText().contains(QStringLiteral("typed")); }, 20000))
        << w.DocSJK->documentText().toStdString();
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    w.Command15_Click();
    EXPECT_EQ(storedPaperText(a, QStringLiteral("ti")), QStringLiteral("typed甲卷题目"));
}

} // namespace
