// The main window's start: the bank's first page shows while the office is still starting, and the
// preview pane follows once the office answers. An office that stops answering in the middle of a
// preview is ended; the bank keeps every question and the next row starts a new office.
#include "browse/Formmain.h"

#include "PreviewPane.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/EnvGuard.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/OfficeTree.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using test::storeDoc;
using test::storedText;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);
// A new office on a loaded computer.
constexpr int kOfficeStartMs = 120'000;

class BrowseStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        DFTSet[cXianShiDaAn].value1 = 0.0; // the question alone in the preview
        SaveSet();
        ASSERT_TRUE(bank.open());
        first = bank.addRow(QStringLiteral("timu"));
        storeDoc(first, QStringLiteral("ti"), QStringLiteral("甲题的题干"));
        second = bank.addRow(QStringLiteral("timu"));
        storeDoc(second, QStringLiteral("ti"), QStringLiteral("乙题的题干"));
        CloseSearchIndex(ProgramBank().DBCn); // as the program closes it: the next start knows it
        w.resize(1000, 700);
        w.show();
    }

    void TearDown() override
    {
        office::OfficeApp::instance().setStartProgram(QString());
        office::OfficeApp::instance().setCallStallMs(0);
    }

    QString preview() const { return w.DocPreview->documentText().trimmed(); }

    // The window loaded, its preview showing the first question, the teacher working in it.
    void showFirst()
    {
        w.Form_Load(bank.path());
        test::waitForPreviewPane(w);
        ASSERT_NE(w.DocPreview, nullptr);
        ASSERT_EQ(preview(), QStringLiteral("甲题的题干"));
        ASSERT_NO_FATAL_FAILURE(activate(w));
    }

    static void activate(QWidget& window)
    {
        window.activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return window.isActiveWindow(); }));
    }

    // The first question back in the preview, in an office that answers.
    bool firstShownAgain()
    {
        return test::waitFor(
                   [&] {
                       return office::OfficeApp::instance().answers() && w.DocPreview->hasDocument()
                           && w.PreviewFetch.id == first;
                   },
                   kOfficeStartMs)
            && preview() == QStringLiteral("甲题的题干");
    }

    // The one sentence the main window says when its office went away.
    static bool toldOfficeGone(const ui::ScriptedMessageBoxes& boxes)
    {
        return boxes.shown().size() == 1
            && boxes.shown().first().text
            == QStringLiteral("办公软件已不再响应，预览中未保存的修改已丢失，题目将从题库重新显示。");
    }

    // The window loaded and three rows chosen with an office that cannot work: one box, saying sentence.
    void expectNamedOnce(const QString& sentence)
    {
        office::OfficeApp& app = office::OfficeApp::instance();
        app.quit();
        boxes.answer(Answer::No);
        w.Form_Load(bank.path());
        test::waitForPreviewPane(w);
        choose(2);
        choose(1);
        choose(2);
        ASSERT_EQ(boxes.shown().size(), 1) << boxes.shown().last().text.toStdString();
        EXPECT_TRUE(boxes.shown().first().text.contains(QStringLiteral("\n\n") + sentence + QStringLiteral("   - ")))
            << boxes.shown().first().text.toStdString();
        EXPECT_EQ(app.processId(), 0);
    }

    // A row chosen as the user does: the grid's current row changes.
    void choose(int row)
    {
        w.MSFlexGrid1->setRow(row);
        w.MSFlexGrid1_RowColChange();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    test::FixtureStoreBank bank;
    ui::ScriptedMessageBoxes boxes;
    Formmain w{ProgramBank(), ProgramPaper(), true};
    qint64 first = 0, second = 0;
};

TEST_F(BrowseStart, TheFirstPageShowsBeforeTheOfficeAndARowChosenMeanwhileFollows)
{
    // The office starts only once the test opens its gate.
    QTemporaryDir dir;
    const QString gate = dir.filePath(QStringLiteral("open")), script = dir.filePath(QStringLiteral("office"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\nexec '%2' \"$@\"\n")
                .arg(gate, office::OfficeApp::officeProgram())
                .toUtf8());
    f.close();
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    office::OfficeApp& app = office::OfficeApp::instance();
    app.quit();
    app.setStartProgram(script);

    // The office starts from the event loop once the window is painted, not inside Form_Load, whose
    // first page it would delay.
    w.Form_Load(bank.path());
    EXPECT_FALSE(app.starting());
    ASSERT_EQ(w.MSFlexGrid1->textMatrix(2, 0).trimmed(), QString::number(second));
    QElapsedTimer t;
    t.start();
    while (!app.starting() && t.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(app.starting());
    EXPECT_EQ(w.DocPreview, nullptr);
    ASSERT_NE(w.PreviewComing, nullptr);
    EXPECT_TRUE(w.PreviewComing->isVisible());
    EXPECT_EQ(w.PreviewComing->text(), QStringLiteral("正在启动文档引擎…"));
    choose(2);
    EXPECT_EQ(w.SelGridRow, 2);

    ASSERT_TRUE(QFile(gate).open(QIODevice::WriteOnly));
    test::waitForPreviewPane(w);
    ASSERT_NE(w.DocPreview, nullptr);
    EXPECT_EQ(w.PreviewComing, nullptr);
    EXPECT_EQ(preview(), QStringLiteral("乙题的题干"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Nothing was edited in the preview: the end is no loss to speak of, and the row chosen shows in a new office.
TEST_F(BrowseStart, AnOfficeStoppedInAPreviewIsEndedAndTheNextRowStartsANewOne)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    ASSERT_NO_FATAL_FAILURE(showFirst());
    const quint64 generation = app.generation();

    // Stopped as a deadlock inside the office would leave it: it answers nothing and works no more.
    app.setCallStallMs(1000);
    ASSERT_NO_FATAL_FAILURE(test::stopTestOffice());
    choose(2);
    ASSERT_TRUE(
        test::waitFor([&] { return app.answers() && w.DocPreview->hasDocument() && w.PreviewFetch.id == second; },
                      kOfficeStartMs));
    EXPECT_EQ(preview(), QStringLiteral("乙题的题干"));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().first().text.toStdString();

    // Every question is still there, as it was stored.
    EXPECT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
    EXPECT_EQ(storedText(second, QStringLiteral("ti")), QStringLiteral("乙题的题干"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 0).trimmed(), QString::number(first));

    choose(1);
    EXPECT_EQ(preview(), QStringLiteral("甲题的题干"));
    EXPECT_GT(app.generation(), generation);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The office killed while the teacher edits the preview: the window says so at once, in Chinese, and the
// question comes back from the bank in a new office, the edit gone.
TEST_F(BrowseStart, AnOfficeKilledDuringAPreviewEditIsToldAndThePreviewComesBackFromTheBank)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    ASSERT_NO_FATAL_FAILURE(showFirst());
    w.DocPreview->document().setText(QStringLiteral("改了一半的题干"));
    const quint64 generation = app.generation();

    boxes.answer(Answer::Ok);
    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    ASSERT_TRUE(test::waitFor([&] { return !boxes.shown().isEmpty(); }, kOfficeStartMs));
    EXPECT_TRUE(toldOfficeGone(boxes)) << boxes.shown().first().text.toStdString();
    EXPECT_FALSE(boxes.shown().first().text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));

    EXPECT_TRUE(firstShownAgain());
    EXPECT_GT(app.generation(), generation);
    EXPECT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
    EXPECT_EQ(boxes.shown().size(), 1);
}

// The main window in front, or out of the teacher's reach (minimised, as it is for the entry windows, or
// behind the window the teacher works in): at the office's end it says nothing when its preview held no
// edit (what the program showed is none), and what was lost when it held one, at each of the ends in a
// row; either way the question comes back.
TEST_F(BrowseStart, AMainWindowSpeaksOfTheOfficeEndOnlyWhenItsPreviewHeldAnEdit)
{
    enum Window { InFront, Minimised, Behind };
    const struct {
        const char* name;
        Window window;
        bool answer; // 答案 showed the answer first
        bool edited;
    } cases[] = {
        {"in front", InFront, false, false},
        {"in front, edited", InFront, false, true},
        {"in front, the answer shown", InFront, true, false},
        {"minimised", Minimised, false, false},
        {"minimised, edited", Minimised, false, true},
        {"behind another window", Behind, false, false},
        {"behind another window, the answer shown", Behind, true, false},
        {"behind another window, edited", Behind, false, true},
    };
    office::OfficeApp& app = office::OfficeApp::instance();
    ASSERT_NO_FATAL_FAILURE(showFirst());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.showNormal();
        ASSERT_NO_FATAL_FAILURE(activate(w));
        if (c.answer)
            w.Command5_Click();
        if (c.edited)
            w.DocPreview->document().setText(QStringLiteral("改了一半的题干"));
        QWidget other;
        if (c.window == Minimised) {
            w.showMinimized();
            ASSERT_TRUE(w.isMinimized());
        } else if (c.window == Behind) {
            other.setWindowTitle(QStringLiteral("录入题目"));
            other.resize(300, 200);
            other.show();
            ASSERT_NO_FATAL_FAILURE(activate(other));
            ASSERT_FALSE(w.isActiveWindow());
        }
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        ui::ScriptedMessageBoxes told{Answer::Ok};
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(test::waitFor([&] { return ends == 1; }, kOfficeStartMs));
        EXPECT_TRUE(firstShownAgain());
        if (c.edited) {
            EXPECT_TRUE(toldOfficeGone(told));
        } else {
            EXPECT_TRUE(told.shown().isEmpty()) << told.shown().first().text.toStdString();
        }
    }
}

// A save the office stops in is ended by the second line: the teacher hears only that the office went
// away, never another reason, and the bank keeps the question as it was.
TEST_F(BrowseStart, ASaveTheOfficeStopsInSaysOnlyThatTheOfficeWentAway)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    ASSERT_NO_FATAL_FAILURE(showFirst());
    w.DocPreview->document().setText(QStringLiteral("没存下的题干"));

    app.setCallStallMs(1000);
    ASSERT_NO_FATAL_FAILURE(test::stopTestOffice());
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_TRUE(test::waitFor([&] { return !boxes.shown().isEmpty(); }, kOfficeStartMs));
    EXPECT_TRUE(firstShownAgain());
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_TRUE(toldOfficeGone(boxes)) << boxes.shown().first().text.toStdString();
    EXPECT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
}

// 退出 (or the window's ✕) with an edit in the preview: one question names it with the unsaved documents;
// 保存 stores it into the bank as 保存题目 does, 不保存 lets it go, 取消 keeps the program and the edit.
class PreviewAtQuit : public BrowseStart, public ::testing::WithParamInterface<Answer> {};

TEST_P(PreviewAtQuit, AnEditIsAskedAbout)
{
    const Answer answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(showFirst());
    w.DocPreview->document().setText(QStringLiteral("改过的甲题"));

    boxes.answer(answer);
    if (answer == Answer::Yes)
        boxes.answer(Answer::Ok); // the store's own confirmation
    const bool ended = answer == Answer::Cancel ? (w.close(), !w.isVisible()) : w.ExitWord();
    ASSERT_FALSE(boxes.shown().isEmpty());
    const ui::MessageBox& asked = boxes.shown().first();
    EXPECT_EQ(asked.text,
              ui::kUnsavedDocuments + QStringLiteral("\n\n预览中的题目（库编号 ") + QString::number(first)
                  + QStringLiteral("）"));
    EXPECT_EQ(asked.buttons, ui::Buttons::SaveDiscardCancel);
    EXPECT_EQ(ended, answer != Answer::Cancel);
    EXPECT_EQ(boxes.pending(), 0);
    EXPECT_EQ(storedText(first, QStringLiteral("ti")),
              answer == Answer::Yes ? QStringLiteral("改过的甲题") : QStringLiteral("甲题的题干"));
    if (answer == Answer::Cancel)
        EXPECT_EQ(preview(), QStringLiteral("改过的甲题"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PreviewAtQuit, ::testing::Values(Answer::Yes, Answer::No, Answer::Cancel),
                         [](const ::testing::TestParamInfo<Answer>& i) {
                             return i.param == Answer::Yes ? "Save" : i.param == Answer::No ? "Discard" : "Cancel";
                         });

// What the program shows in the preview is no edit (答案, 题目, 查看答案), and a store leaves none: a quit then
// asks nothing.
TEST_F(BrowseStart, AQuitAsksNothingWhenThePreviewHoldsNoEdit)
{
    ASSERT_NO_FATAL_FAILURE(showFirst());
    w.Command5_Click();
    EXPECT_FALSE(w.PreviewHoldsEdit()) << "答案";
    w.Command1_Click();
    EXPECT_FALSE(w.PreviewHoldsEdit()) << "题目";
    w.mtChaKanDaAn_Click();
    EXPECT_FALSE(w.PreviewHoldsEdit()) << "查看答案";
    w.Command1_Click();
    w.DocPreview->document().setText(QStringLiteral("改过的甲题"));
    EXPECT_TRUE(w.PreviewHoldsEdit());
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    ASSERT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("改过的甲题"));
    EXPECT_TRUE(w.ExitWord());
    EXPECT_EQ(boxes.shown().size(), 1); // the store's confirmation
}

// A part of the office missing or broken: the window says so once, in the program's own sentence, in the box
// of the preview's making; the rows chosen after add no box, and no office is started again.
TEST_F(BrowseStart, AnOfficeLackingItsPythonProviderIsNamedOnce)
{
    const test::OfficeTree tree(
        {QStringLiteral("program/services/scriptproviderforpython.rdb"), QStringLiteral("program/pythonscript.py")});
    const test::EnvGuard home("QUOR_OFFICE_HOME", tree.path());
    ASSERT_NO_FATAL_FAILURE(expectNamedOnce(
        office::officeLacksText({office::officePart(QStringLiteral("libreoffice-script-provider-python"))})));
}

TEST_F(BrowseStart, AnOfficeWhosePythonCannotStartIsNamedOnceAndStartedOnce)
{
    const test::OfficeWithBrokenPython broken;
    office::OfficeApp::instance().setStartProgram(broken.program());
    ASSERT_NO_FATAL_FAILURE(expectNamedOnce(office::kOfficePythonBroken));
    EXPECT_EQ(broken.starts(), 1);
}

} // namespace
