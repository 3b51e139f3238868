// The question entry window on a real X server with its two embedded panes: the hand-over from the
// import window, the marker, the bars, pick lists, typing over a dragged range, a click on the shown
// row, the close question, and "全部入库" after the import document changed.
#include "EntryWindow.h"

#include "core/links/MainListLinks.h"
#include "entry/LRTKCut.h"
#include "platform/office/OfficeApp.h"
#include "support/AtPoints.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/PaneView.h"
#include "support/StoreDoc.h"
#include "support/WindowCentre.h"

#include <QMainWindow>
#include <QPointer>
#include <QWindow>

#include <csignal>
#include <memory>

using namespace quor;
using test::ProgramBank;
using namespace quor::entry;
using namespace quor::entry::testing;
using quor::test::waitFor;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

} // namespace

TEST_F(EntryWindowTest, HandOverShowsTheRowsTheMarkerAndTheFirstQuestion)
{
    FormLRTK& w = handOver(kFive);
    ui::FlexGrid& g = *w.MSFlexGrid1;
    ASSERT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(0, 9), QStringLiteral("知识点"));
    EXPECT_EQ(g.textMatrix(1, 0), kStar);
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(g.textMatrix(r, 0), "") << r;
    EXPECT_EQ(g.textMatrix(3, 4), "3");
    EXPECT_EQ(g.textMatrix(5, 19), "p"); // the file's title
    EXPECT_EQ(w.CurTiMuRow, 1);
    ASSERT_TRUE(w.hwndLRTi && w.hwndLRDa);
    EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文"));
    EXPECT_EQ(paneText(w.hwndLRDa), "A");
    EXPECT_TRUE(importWindow->isMinimized());

    // "下一个" moves the marker and the panes; the question with "3. " loses its blank too.
    w.Command2_Click();
    w.Command2_Click();
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("  "));
    EXPECT_EQ(g.textMatrix(3, 0), kStar);
    EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("丙题正文"));
    EXPECT_EQ(paneText(w.hwndLRDa), "C");

    // "隐藏菜单" switches both panes' bars, and back.
    ASSERT_FALSE(w.hwndLRTi->visibleBars().isEmpty());
    w.Command3_Click();
    EXPECT_EQ(w.Command3->text(), QStringLiteral("显示菜单"));
    EXPECT_TRUE(w.hwndLRTi->visibleBars().isEmpty());
    EXPECT_TRUE(w.hwndLRDa->visibleBars().isEmpty());
    w.Command3_Click();
    EXPECT_EQ(w.Command3->text(), QStringLiteral("隐藏菜单"));
    EXPECT_FALSE(w.hwndLRTi->visibleBars().isEmpty());
    EXPECT_FALSE(w.hwndLRDa->visibleBars().isEmpty());

    // "录入新题": a new last row, current, with empty panes.
    w.Command7_Click();
    ASSERT_EQ(g.rows(), 7);
    EXPECT_EQ(w.CurTiMuRow, 6);
    EXPECT_EQ(g.textMatrix(6, 0), kStar);
    EXPECT_EQ(paneText(w.hwndLRTi), "");
    EXPECT_EQ(paneText(w.hwndLRDa), "");
    // "下一个" on the last row changes nothing.
    w.Command2_Click();
    EXPECT_EQ(w.CurTiMuRow, 6);
    EXPECT_EQ(g.textMatrix(6, 0), kStar);
}

TEST_F(EntryWindowTest, PicksFillTheDraggedRangeAndKnowledgePointsAddUp)
{
    FormLRTK& w = handOver(kFive);
    ui::FlexGrid& g = *w.MSFlexGrid1;
    g.setTextMatrix(2, 9, QStringLiteral("电路"));
    clickCell(w, 2, 9);
    ASSERT_EQ(w.List1->count(), 2);
    EXPECT_GE(w.List1->x(), 0); // laid over the grid
    EXPECT_EQ(w.Text1->text(), QStringLiteral("电路"));
    QListWidgetItem* item = w.List1->findItems(QStringLiteral("力学"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(item);
    QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, w.List1->visualItemRect(item).center());
    EXPECT_EQ(g.textMatrix(2, 9), QStringLiteral("电路，力学"));
    EXPECT_LT(w.List1->x(), 0); // parked again

    // In another column a pick replaces the text, over every row dragged.
    ProgramBank().DBCn.execute("delete from 难度");
    ProgramBank().DBCn.execute("insert into 难度 values (1, '中等')");
    dragCells(w, 4, 2, 11);
    ASSERT_EQ(w.List1->count(), 1);
    item = w.List1->item(0);
    QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, w.List1->visualItemRect(item).center());
    for (int r : {2, 3, 4})
        EXPECT_EQ(g.textMatrix(r, 11), QStringLiteral("中等")) << r;
    EXPECT_EQ(g.textMatrix(1, 11), "");
    EXPECT_EQ(g.textMatrix(5, 11), "");
}

TEST_F(EntryWindowTest, TypingReachesOnlyTheEditedColumnOfTheDraggedRows)
{
    FormLRTK& w = handOver(kFive);
    ui::FlexGrid& g = *w.MSFlexGrid1;
    const QString col28Before = g.textMatrix(3, 28);
    ASSERT_FALSE(col28Before.isEmpty());
    for (const auto& [from, to] : {std::pair{2, 4}, std::pair{5, 3}}) {
        dragCells(w, from, to, 12);
        ASSERT_GE(w.Text1->x(), 0) << from;
        ASSERT_TRUE(waitFor([&] { return w.Text1->hasFocus(); }));
        const QString text = QStringLiteral("ab%1").arg(from);
        QTest::keyClicks(w.Text1, text);
        for (int r = std::min(from, to); r <= std::max(from, to); ++r)
            EXPECT_EQ(g.textMatrix(r, 12), text) << r;
        EXPECT_EQ(g.textMatrix(3, 28), col28Before);
        EXPECT_EQ(g.textMatrix(3, 13), "");
        // Each text typed joins the list.
        EXPECT_FALSE(w.List1->findItems(text, Qt::MatchExactly).isEmpty());
        QTest::keyClick(w.Text1, Qt::Key_Return);
        EXPECT_LT(w.Text1->x(), 0);
    }
    EXPECT_EQ(g.textMatrix(1, 12), "");
}

TEST_F(EntryWindowTest, AClickOnTheShownRowKeepsThePaneEdits)
{
    FormLRTK& w = handOver(kFive);
    clickCell(w, 2, 4);
    ASSERT_EQ(paneText(w.hwndLRTi), QStringLiteral("乙题正文"));
    EXPECT_FALSE(w.panesEdited());
    office::WordDoc ti = w.hwndLRTi->document();
    ti.insertBefore(office::DocRange{0, 0}, QStringLiteral("改"));
    EXPECT_TRUE(w.panesEdited());
    clickCell(w, 2, 12);
    EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("改乙题正文"));
    EXPECT_EQ(w.shownRow(), 2);
    // Another row is cut as before.
    clickCell(w, 4, 4);
    EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("丁题正文"));
    EXPECT_EQ(paneText(w.hwndLRDa), "D");
}

TEST_F(EntryWindowTest, ClosingWithUnstoredRowsAsks)
{
    FormLRTK& w = handOver(kFive);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        w.close();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kNotStoredQuestion);
        EXPECT_EQ(boxes.shown()[0].title, kNotStoredTitle);
        EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::OkCancel);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.MSFlexGrid1->rows(), 6);
    EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文"));

    // A new hand-over asks the same; Cancel keeps the rows.
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        importWindow->mKsLr_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kNotStoredQuestion);
    }
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 0), kStar);

    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.close();
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(w.MSFlexGrid1->rows(), 2);
    EXPECT_FALSE(w.NotLROK());
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 0), kStar);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7), "");
    EXPECT_EQ(paneText(w.hwndLRTi), "");
    EXPECT_EQ(paneText(w.hwndLRDa), "");

    // Shown again from the main menu, centred on the main window: one empty row; with nothing unstored the
    // close asks nothing.
    QMainWindow main;
    test::showOffCentre(main);
    FormLRTK::showWindow(ProgramBank());
    ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
    EXPECT_TRUE(test::centredOn(w, main));
    ui::ScriptedMessageBoxes none;
    w.close();
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_FALSE(w.isVisible());
    // Text typed into the empty row's panes is unstored work.
    office::WordDoc ti = w.hwndLRTi->document();
    ti.insertBefore(office::DocRange{0, 0}, QStringLiteral("手打"));
    EXPECT_TRUE(w.NotLROK());
}

TEST_F(EntryWindowTest, AnImportEditedAndAnalysedAgainIsRefusedOrTakenAgain)
{
    FormLRTK& w = handOver(kFive);
    // The teacher adds a heading line at the top and analyses again: the rows still name the old paragraphs.
    office::WordDoc doc = importWindow->pane().document();
    doc.insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
    ASSERT_TRUE(importWindow->mFX_Click());
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 5);
    const qint64 before = questionCount();
    {
        // 否: refused, one message for the whole batch.
        ui::ScriptedMessageBoxes boxes{Answer::No, Answer::Ok};
        w.Command4_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].text, kRetakeQuestion);
        EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(boxes.shown()[1].text, split::SourceChangedText + "\n" + kNotStoredHead
                                             + QStringLiteral("\n第 1 行\n第 2 行\n第 3 行\n第 4 行\n第 5 行"));
    }
    EXPECT_EQ(questionCount(), before);
    // The import window keeps its own analysis.
    EXPECT_EQ(TiMuFX().item(1).text(split::TiMuDuanQi), "2");
    {
        // 是: the rows are taken again from the new analysis and stored.
        ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Ok};
        w.Command4_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].text, kRetakeQuestion);
        EXPECT_EQ(boxes.shown()[1].text, kAllStoredText + QStringLiteral("\n新录入 5 题。"));
    }
    ASSERT_EQ(questionCount(), before + 5);
    const char* const ti[] = {"甲题正文", "乙题正文", "丙题正文", "丁题正文", "戊题正文"};
    const char* const da[] = {"A", "B", "C", "D", "A"};
    for (int r = 1; r <= 5; ++r) {
        const qint64 id = GetMFGTiHao(*w.MSFlexGrid1, r);
        ASSERT_GT(id, 0) << r;
        EXPECT_EQ(test::storedText(id, "ti"), QString::fromUtf8(ti[r - 1])) << r;
        EXPECT_EQ(test::storedText(id, "da"), QString::fromUtf8(da[r - 1])) << r;
    }
}

TEST_F(EntryWindowTest, ARowStoredBeforeTheImportWasAnalysedAgainIsNotStoredTwice)
{
    FormLRTK& w = handOver(kFive);
    // Row 1 stored alone, with an edit in its pane.
    w.hwndLRTi->document().insertBefore(office::DocRange{0, 0}, QStringLiteral("改过的"));
    w.Command1_Click();
    const qint64 first = GetMFGTiHao(*w.MSFlexGrid1, 1);
    ASSERT_GT(first, 0);
    const qint64 before = questionCount();
    office::WordDoc doc = importWindow->pane().document();
    doc.insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
    ASSERT_TRUE(importWindow->mFX_Click());
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Ok};
        w.Command4_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].text, kRetakeQuestion);
        EXPECT_EQ(boxes.shown()[1].text, kAllStoredText + QStringLiteral("\n新录入 4 题，更新题库中已有的 1 题。"));
    }
    EXPECT_EQ(questionCount(), before + 4);
    EXPECT_EQ(GetMFGTiHao(*w.MSFlexGrid1, 1), first);
    EXPECT_EQ(test::storedText(first, "ti"), QStringLiteral("改过的甲题正文"));
    EXPECT_FALSE(w.NotLROK());
}

// The window made by its first 录入题目, its panes filled before it shows: both panes fill their places
// once it is on screen (the office missed the resize that came while the window was off screen, and the
// question pane stayed blank under a menu bar cut after 文件).
static void expectPanesFillWhenFirstShown(FormLRTK& w)
{
    ASSERT_TRUE(waitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    for (office::DocPane* pane : {w.hwndLRTi, w.hwndLRDa})
        EXPECT_TRUE(waitFor([&] { return test::viewFillsPane(pane); })) << test::paneView(pane);
}

TEST_F(EntryWindowTest, PanesFillTheirPlacesWhenTheWindowFirstShows)
{
    delete FormLRTK::existing();
    expectPanesFillWhenFirstShown(handOver(kFive));
}

class EntryWindowUnderWindowManager : public test::UnderWindowManager<EntryWindowTest> {
protected:
    static void SetUpTestSuite()
    {
        EntryWindowTest::SetUpTestSuite();
        UnderWindowManager::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        UnderWindowManager::TearDownTestSuite();
        EntryWindowTest::TearDownTestSuite();
    }
};

TEST_F(EntryWindowUnderWindowManager, PanesFillTheirPlacesWhenTheWindowFirstShows)
{
    delete FormLRTK::existing();
    expectPanesFillWhenFirstShown(handOver(kFive));
}

// The import window the program minimised for 录入题目 stays so after 录入题目 closes: at the office's end it
// opens its paper again without a word, unless its document held an unsaved edit as it went out of reach.
static void expectAMinimisedImportSpeaksOnlyOfALostEdit(FormLRTK& w, FormDRSJ& import)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        if (edited) {
            // Back to the paper: a heading typed, the paper analysed again and handed over again.
            import.showNormal();
            import.pane().document().insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
            ui::ScriptedMessageBoxes none;
            ASSERT_TRUE(import.mFX_Click());
            import.mKsLr_Click();
            ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
        }
        {
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            w.close(); // its rows let go
        }
        ASSERT_FALSE(w.isVisible());
        ASSERT_TRUE(import.isMinimized());
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        ui::ScriptedMessageBoxes told{Answer::Ok};
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        // The probe hears of the end after the windows that listened before it.
        ASSERT_TRUE(waitFor([&] { return ends == 1; }, 120'000));
        ASSERT_TRUE(waitFor([&] { return import.pane().hasDocument(); }, 120'000));
        EXPECT_TRUE(import.pane().documentText().contains(QStringLiteral("戊题正文")));
        if (edited) {
            ASSERT_EQ(told.shown().size(), 1);
            EXPECT_EQ(told.shown()[0].text, kImportReopened);
        } else {
            EXPECT_TRUE(told.shown().isEmpty()) << told.shown().first().text.toStdString();
        }
    }
}

TEST_F(EntryWindowTest, AMinimisedImportSpeaksOfTheOfficeEndOnlyWhenItLostAnEdit)
{
    expectAMinimisedImportSpeaksOnlyOfALostEdit(handOver(kFive), *importWindow);
}

TEST_F(EntryWindowUnderWindowManager, AMinimisedImportSpeaksOfTheOfficeEndOnlyWhenItLostAnEdit)
{
    expectAMinimisedImportSpeaksOnlyOfALostEdit(handOver(kFive), *importWindow);
}

// 全部入库, the window closed, 录入题目 again from the same analysis and 全部入库 again: the questions
// are in the bank once, their rows take their 库编号 again.
TEST_F(EntryWindowTest, RowsTakenAgainAfterTheWindowWasClosedAreNotStoredTwice)
{
    FormLRTK& w = handOver(kFive);
    const qint64 before = questionCount();
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.Command4_Click();
    }
    ASSERT_EQ(questionCount(), before + 5);
    const qint64 first = GetMFGTiHao(*w.MSFlexGrid1, 1);
    ASSERT_GT(first, 0);
    {
        ui::ScriptedMessageBoxes none;
        w.close();
        EXPECT_TRUE(none.shown().isEmpty());
    }
    ASSERT_FALSE(w.isVisible());
    importWindow->mKsLr_Click();
    ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.Command4_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kAllStoredText + QStringLiteral("\n新录入 0 题，更新题库中已有的 5 题。"));
    }
    EXPECT_EQ(questionCount(), before + 5);
    EXPECT_EQ(GetMFGTiHao(*w.MSFlexGrid1, 1), first);
}

TEST_F(EntryWindowTest, AnImportEditedAfterTheHandOverStopsTheBatchWithOneMessage)
{
    FormLRTK& w = handOver(kFive);
    office::WordDoc doc = importWindow->pane().document();
    doc.insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
    const qint64 before = questionCount();
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    w.Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, split::SourceChangedText + "\n" + kNotStoredHead
                                         + QStringLiteral("\n第 1 行\n第 2 行\n第 3 行\n第 4 行\n第 5 行"));
    EXPECT_EQ(questionCount(), before);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("录入题目"));
}

TEST_F(EntryWindowTest, AnEmptyAnalysisHandsNothingOver)
{
    FormLRTK& w = handOver(kFive);
    importWindow->showNormal();
    importWindow->pane().document().setText(QStringLiteral("没有题号"));
    ASSERT_TRUE(importWindow->mFX_Click());
    ASSERT_TRUE(TiMuFX().isEmpty());
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    importWindow->mKsLr_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("没有分析出题目，请先打开并分析文档！"));
    EXPECT_FALSE(importWindow->isMinimized());
    ASSERT_EQ(w.MSFlexGrid1->rows(), 6);
    EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文"));
}

// Ctrl+Z in the question pane of a row cut from the paper reaches only the teacher's own keys: 录入题库
// stores the question shown, and the next row shown stays what it is.
TEST_F(EntryWindowTest, UndoInThePanesStopsAtTheRowShown)
{
    FormLRTK& w = handOver(kFive);
    const auto undoIn = [&](office::DocPane* pane, const QString& shown) {
        ASSERT_EQ(paneText(pane), shown);
        ASSERT_TRUE(test::clickInto(*pane));
        EXPECT_TRUE(test::undoThenTypeAndUndo([&] { return paneText(pane); }, 3));
        EXPECT_EQ(paneText(pane), shown);
    };
    undoIn(w.hwndLRTi, QStringLiteral("甲题正文"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        w.Command1_Click();
    }
    const qint64 stored = GetMFGTiHao(*w.MSFlexGrid1, 1);
    ASSERT_GT(stored, 0);
    EXPECT_EQ(test::storedText(stored, QStringLiteral("ti")), QStringLiteral("甲题正文"));

    w.Command2_Click();
    undoIn(w.hwndLRTi, QStringLiteral("乙题正文"));
}

// An edit that reaches the panes once 录入题库 has read them, before it ends (keys the office handles while
// it stores), is not in the bank: it stays an edit, and leaving asks.
TEST_F(EntryWindowTest, EditsMadeDuringAStoreStayUnstoredAndLeavingAsks)
{
    FormLRTK& w = handOver("<p>1．甲题正文</p><p>答案：A</p>");
    ASSERT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文"));
    office::WordDoc ti = w.hwndLRTi->document();
    ti.insertBefore(office::DocRange{4, 4}, QStringLiteral(" T1base"));
    {
        const test::AtPoints typing(test::AtSteps({TestPoint::EntryStore}, [&](const QString& step) {
            if (step == QStringLiteral("after"))
                ti.insertBefore(office::DocRange{11, 11}, QStringLiteral("DURINGSTORE"));
        }));
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        w.Command1_Click();
    }
    ASSERT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文 T1baseDURINGSTORE"));
    const qint64 stored = GetMFGTiHao(*w.MSFlexGrid1, 1);
    ASSERT_GT(stored, 0);
    EXPECT_EQ(test::storedText(stored, QStringLiteral("ti")), QStringLiteral("甲题正文 T1base"));
    EXPECT_TRUE(w.panesEdited());
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        w.close();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kNotStoredQuestion);
    }
    EXPECT_TRUE(w.isVisible());
}

// The main window reads its list again after each store.
TEST_F(EntryWindowTest, StoresTellTheMainWindow)
{
    int told = 0;
    mainListLinks().QuestionsChanged = [&] { ++told; };
    FormLRTK& w = handOver(kFive);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        w.Command1_Click();
    }
    EXPECT_EQ(told, 1);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.Command4_Click();
    }
    EXPECT_EQ(told, 2);
    mainListLinks() = {};
}

// The office killed while the entry window shows a stored row, with the import document open: one Chinese
// sentence says what became of the paper and names only what was edited as lost; the entry panes show the
// row again from the bank, and the import document is opened again from its file.
TEST_F(EntryWindowTest, AnOfficeKilledIsToldOnceAndTheWindowsShowTheirDocumentsAgain)
{
    const struct {
        const char* name;
        bool panes, paper;
        QString lost;
    } cases[] = {
        {"nothing edited", false, false, QString()},
        {"the entry pane edited", true, false, kPanesLost},
        {"the paper edited", false, true, kPaperLost},
        {"both edited", true, true, kPanesAndPaperLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        FormLRTK& w = handOver(kFive);
        {
            ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
            w.Command1_Click();
        }
        const qint64 stored = GetMFGTiHao(*w.MSFlexGrid1, 1);
        ASSERT_GT(stored, 0);
        if (c.panes)
            w.hwndLRTi->document().setText(QStringLiteral("改了一半的题"));
        if (c.paper)
            importWindow->pane().document().insertBefore(office::DocRange{0, 0}, QStringLiteral("改了一半的试卷\r"));
        office::OfficeApp& app = office::OfficeApp::instance();
        const quint64 generation = app.generation();

        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return !boxes.shown().isEmpty(); }, 120'000));

        ASSERT_TRUE(
            waitFor([&] { return app.answers() && w.hwndLRTi->hasDocument() && importWindow->pane().hasDocument(); },
                    120'000));
        EXPECT_GT(app.generation(), generation);
        EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文"));
        EXPECT_EQ(paneText(w.hwndLRDa), "A");
        EXPECT_EQ(test::storedText(stored, QStringLiteral("ti")), QStringLiteral("甲题正文"));
        EXPECT_TRUE(importWindow->pane().documentText().contains(QStringLiteral("戊题正文")));
        QStringList told;
        for (const auto& box : boxes.shown())
            told << box.text;
        EXPECT_EQ(told, QStringList{office::kOfficeGoneText + QStringLiteral("，") + c.lost + kPaperReopenedTail});
    }
}

// The import document's own window closed while 录入题目 shows rows cut from it: 录入题目 goes with the
// paper, asking first about the rows not stored; 取消 keeps both open.
TEST_F(EntryWindowTest, ClosingThePaperClosesTheEntryWindowOnIt)
{
    FormLRTK& w = handOver(kFive);
    QPointer<FormDRSJ> import = importWindow;
    ImportDocWindow& doc = importWindow->docWindow();
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        doc.close();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kNotStoredQuestion);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(doc.isVisible());
    EXPECT_TRUE(doc.pane().hasDocument());
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        doc.close();
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(doc.isVisible());
    EXPECT_TRUE(waitFor([&] { return import.isNull(); }));
    importWindow = nullptr;
}

namespace {

// 录入题库 on row 1, the office killed, the paper analysed again in the import window (opened again from
// its file, another document now) and handed over, with the entry window closed before or not: 全部入库
// knows row 1's question and stores it once.
class StoredRowAfterOfficeEnd : public EntryWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoredRowAfterOfficeEnd, IsNotStoredAgain)
{
    const bool closeEntry = GetParam();
    FormLRTK& w = handOver(kFive);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.Command1_Click();
    }
    const qint64 first = GetMFGTiHao(*w.MSFlexGrid1, 1);
    ASSERT_GT(first, 0);
    const qint64 before = questionCount();
    office::OfficeApp& app = office::OfficeApp::instance();
    const quint64 paperDoc = importWindow->pane().document().documentId();
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok, Answer::Ok};
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor(
            [&] {
                return !boxes.shown().isEmpty() && app.answers() && w.hwndLRTi->hasDocument()
                    && importWindow->pane().hasDocument();
            },
            120'000));
        // Another document of the same paper.
        ASSERT_NE(importWindow->pane().document().documentId(), paperDoc);
        if (closeEntry) {
            w.close();
            ASSERT_FALSE(w.isVisible());
        }
        ASSERT_TRUE(importWindow->mFX_Click());
        importWindow->mKsLr_Click();
        ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
        ASSERT_EQ(w.MSFlexGrid1->rows(), 6);
    }
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    w.Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kAllStoredText + QStringLiteral("\n新录入 4 题，更新题库中已有的 1 题。"));
    EXPECT_EQ(questionCount(), before + 4);
    EXPECT_EQ(GetMFGTiHao(*w.MSFlexGrid1, 1), first);
}

INSTANTIATE_TEST_SUITE_P(EntryClosedOrNot, StoredRowAfterOfficeEnd, ::testing::Bool());

} // namespace

namespace {

// 录入题目 with row 1 stored and four rows not, when another bank opens or the bank closes.
struct BankChange {
    const char* name;
    bool another; // another bank opens; else the bank closes
    Answer kept;  // the answer to the close question: Ok lets the rows go, Cancel keeps them
};

class EntryWhenTheBankChanges : public EntryWindowTest, public ::testing::WithParamInterface<BankChange> {};

// The window closes as at its close button, asking about the rows not stored. Rows kept are new
// questions to the bank open now: no store reaches a question of the new bank by the 库编号 a row had in
// the old one, and over no bank a store says so.
TEST_P(EntryWhenTheBankChanges, ClosesOrKeepsItsRowsAsNewOnes)
{
    const BankChange c = GetParam();
    FormLRTK& w = handOver(kFive);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.Command1_Click();
    }
    const qint64 stored = GetMFGTiHao(*w.MSFlexGrid1, 1);
    ASSERT_GT(stored, 0);
    const QStringList fieldNames = ProgramBank().FieldNames;
    auto other = std::make_unique<test::FixtureStoreBank>();
    {
        ui::ScriptedMessageBoxes boxes{c.kept};
        if (c.another) {
            ASSERT_TRUE(other->open());
        } else {
            CloseDB(ProgramBank());
        }
        EXPECT_EQ(boxes.pending(), 0);
        if (!boxes.shown().isEmpty()) {
            EXPECT_EQ(boxes.shown()[0].text, kNotStoredQuestion);
        }
    }
    const bool keep = c.kept == Answer::Cancel;
    EXPECT_EQ(w.isVisible(), keep);
    const auto otherText = [&] {
        return ProgramBank().DBCn.scalar("select 题目文本 from timu where 库编号=?", {stored}).toString();
    };
    // The new bank holds a question of its own under the number row 1 had in the old one.
    if (c.another)
        ProgramBank().DBCn.execute("insert into timu (库编号, 题目文本) values (?, '乙库的题')", {stored});
    if (keep) {
        EXPECT_EQ(w.MSFlexGrid1->rows(), 6);
        EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 0), kStar);
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.Command1_Click();
        if (c.another) {
            EXPECT_EQ(otherText(), QStringLiteral("乙库的题"));
            EXPECT_EQ(questionCount(), 2);
            EXPECT_NE(GetMFGTiHao(*w.MSFlexGrid1, 1), stored);
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, kNoOpenBank);
        }
    } else {
        EXPECT_EQ(w.MSFlexGrid1->rows(), 2);
        if (c.another) {
            // 录入题目 again from the same analysis: five questions new to this bank.
            importWindow->mKsLr_Click();
            ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            w.Command4_Click();
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, kAllStoredText + QStringLiteral("\n新录入 5 题。"));
            EXPECT_EQ(otherText(), QStringLiteral("乙库的题"));
            EXPECT_EQ(questionCount(), 6);
        }
    }
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w.close();
    }
    // The suite's bank again for the next test.
    other.reset();
    ASSERT_TRUE(bank->open());
    ProgramBank().FieldNames = fieldNames;
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryWhenTheBankChanges,
                         ::testing::Values(BankChange{"AnotherBankRowsLetGo", true, Answer::Ok},
                                           BankChange{"AnotherBankRowsKept", true, Answer::Cancel},
                                           BankChange{"BankClosedRowsKept", false, Answer::Cancel},
                                           BankChange{"BankClosedRowsLetGo", false, Answer::Ok}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
