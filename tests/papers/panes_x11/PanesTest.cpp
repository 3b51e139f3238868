// The paper centre's two embedded panes on a real X server: what each row shows, what a click costs,
// the saves (after a move, and refused when the panes show no question), the bars, closing, and the
// grid copied into a workbook.
#include "papers/FormSJZX.h"
#include "papers/PaperLoad.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "papers/SJZXFixture.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/SheetDoc.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/BoxesOver.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace quor;
using papers::FormSJZX;
using test::kPaperName;
using test::ProgramBank;
using test::ProgramPaper;
using test::SJZXBank;
using test::storeDoc;
using test::storedText;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class PaperCentrePanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(b.build());
        storeDoc(b.q[0], QStringLiteral("ti"), QStringLiteral("集合题干"));
        storeDoc(b.q[0], QStringLiteral("da"), QStringLiteral("集合解答"));
        storeDoc(b.q[1], QStringLiteral("ti"), QStringLiteral("函数题干"));
        ProgramBank().DBCn.execute(QStringLiteral("update timu set 答案文本=? where 库编号=?"), {QStringLiteral("函数答案文本"), b.q[1]});
        storeDoc(b.q[2], QStringLiteral("ti"), QStringLiteral("三角题干"));
        storeDoc(b.q[3], QStringLiteral("ti"), QStringLiteral("数列题干"));
        w = std::make_unique<FormSJZX>(ProgramBank(), ProgramPaper(), FormSJZX::Panes::Embedded);
        w->resize(1000, 760);
        w->show();
        QCoreApplication::processEvents();
        ASSERT_NE(w->hWndSJZXTi, nullptr);
        ASSERT_NE(w->hWndSJZXDa, nullptr);
        ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    }
    void TearDown() override
    {
        w.reset();
        test::closeBank();
    }

    static QString text(const office::WordDoc& d) { return d.text().trimmed(); }
    // The teacher works in window.
    static void activate(QWidget& window)
    {
        window.activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return window.isActiveWindow(); }));
    }
    void click(int row)
    {
        w->MSFlexGrid1_MouseDown(row);
        w->MSFlexGrid1_MouseUp(1, row, 0);
    }

    SJZXBank b;
    std::unique_ptr<FormSJZX> w;
};

TEST_F(PaperCentrePanes, BothPanesSitTwoPixelsBeyondTheirPictureBoxes)
{
    for (auto [pane, pic] : {std::pair{w->hWndSJZXTi, w->Picture1}, std::pair{w->hWndSJZXDa, w->Picture2}}) {
        EXPECT_EQ(pane->parentWidget(), pic);
        EXPECT_EQ(pane->geometry(), QRect(-2, -2, pic->width() + 4, pic->height() + 4));
        EXPECT_EQ(pane->zoom(), 100);
        EXPECT_FALSE(pane->pageBoundaries());
    }
    // A new size moves them along.
    w->resize(1100, 800);
    QCoreApplication::processEvents();
    w->Form_Resize();
    EXPECT_EQ(w->hWndSJZXTi->geometry(), QRect(-2, -2, w->Picture1->width() + 4, w->Picture1->height() + 4));
}

TEST_F(PaperCentrePanes, EachRowShowsItsQuestionAndAnswer)
{
    EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("集合题干"));
    EXPECT_EQ(text(w->DocSJZXDa), QStringLiteral("集合解答"));

    // The same row again is not fetched and shown anew: an edit not yet saved stays in the pane.
    w->DocSJZXTi.setText(QStringLiteral("改了一半的题干"));
    click(1);
    EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("改了一半的题干"));
    EXPECT_EQ(w->SJZXDocFetch.id, b.q[0]);

    click(2); // an answer kept as text only
    EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("函数题干"));
    EXPECT_EQ(text(w->DocSJZXDa), QStringLiteral("函数答案文本"));
    EXPECT_EQ(w->SJZXDocFetch.id, b.q[1]);

    click(4); // no answer at all: the pane is emptied, not left with the previous one
    EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("数列题干"));
    EXPECT_EQ(text(w->DocSJZXDa), QString());

    click(5); // the question is gone from the bank
    EXPECT_EQ(text(w->DocSJZXTi), papers::kDeletedNote);
    EXPECT_EQ(text(w->DocSJZXDa), QString());
    EXPECT_EQ(w->SJZXDocFetch.id, 0);
}

// The answer pane keeps the questions' language (Chinese), not the office's English default, for an answer put in
// as text and for an empty pane the teacher types into; after a paper generated as well.
TEST_F(PaperCentrePanes, TheAnswerPaneKeepsTheQuestionsLanguage)
{
    const QString chinese = QStringLiteral("zh-CN");
    click(2); // an answer kept as text only
    ASSERT_EQ(text(w->DocSJZXDa), QStringLiteral("函数答案文本"));
    EXPECT_EQ(w->DocSJZXDa.language(), chinese);
    click(4); // no answer at all
    EXPECT_EQ(w->DocSJZXDa.language(), chinese);
    {
        ScriptedMessageBoxes boxes{Answer::Ok};
        w->Command3_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
    }
    EXPECT_EQ(w->DocSJZXDa.language(), chinese);
    click(2);
    EXPECT_EQ(w->DocSJZXDa.language(), chinese);
    for (office::WordDoc paper : office::WordDoc::unsavedOnScreen()) {
        EXPECT_EQ(paper.language(), chinese) << paper.title().toStdString();
        paper.close();
    }
}

TEST_F(PaperCentrePanes, ASaveAfterAMoveStoresUnderThePanesQuestion)
{
    // Rows 2 to 3 picked by a drag: the panes show row 3 (q[2]).
    w->MSFlexGrid1_MouseDown(2);
    w->MSFlexGrid1_MouseUp(1, 3, 0);
    ASSERT_EQ(w->SJZXDocFetch.id, b.q[2]);
    w->DocSJZXTi.setText(QStringLiteral("改过的题干"));
    // "↑": row 3 (ClickRow) now holds q[0], the panes still show q[2].
    w->Command9_Click();
    ASSERT_EQ(w->ClickRow, 3);
    ASSERT_EQ(w->MSFlexGrid1->textMatrix(3, 5).toLongLong(), b.q[0]);
    ASSERT_EQ(w->MSFlexGrid1->textMatrix(2, 5).toLongLong(), b.q[2]);
    const QString q0Text = w->MSFlexGrid1->textMatrix(3, 12);

    ScriptedMessageBoxes boxes{Answer::Ok};
    w->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, SavedDocMessage(b.q[2], QStringLiteral("ti")));
    EXPECT_EQ(storedText(b.q[2], QStringLiteral("ti")), QStringLiteral("改过的题干"));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("ti")), QStringLiteral("集合题干"));
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(2, 12).trimmed(), QStringLiteral("改过的题干"));
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(3, 12), q0Text);
}

// The office killed while the teacher edits a pane: one Chinese sentence says so at once, the panes show
// the question again from the bank in a new office, and a save then stores into the bank as usual.
TEST_F(PaperCentrePanes, AnOfficeKilledDuringAnEditIsToldAndThePanesShowTheQuestionAgain)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    ASSERT_EQ(w->SJZXDocFetch.id, b.q[0]);
    ASSERT_NO_FATAL_FAILURE(activate(*w));
    w->DocSJZXTi.setText(QStringLiteral("改了一半的题干"));
    const quint64 generation = app.generation();

    ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    ASSERT_TRUE(test::waitFor([&] { return !boxes.shown().isEmpty(); }, 120'000));
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("办公软件已不再响应，试卷中心窗格中未保存的修改已丢失，题目将从题库重新显示。"));
    ASSERT_TRUE(test::waitFor([&] { return w->SJZXDocFetch.id == b.q[0]; }, 120'000));
    EXPECT_GT(app.generation(), generation);
    EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("集合题干"));
    EXPECT_EQ(text(w->DocSJZXDa), QStringLiteral("集合解答"));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("ti")), QStringLiteral("集合题干"));

    w->DocSJZXTi.setText(QStringLiteral("重新改过的题干"));
    boxes.answer(Answer::Ok);
    w->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].text, SavedDocMessage(b.q[0], QStringLiteral("ti")));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("ti")), QStringLiteral("重新改过的题干"));
}

// The office killed with the teacher in the window or elsewhere: behind another window, or closed (which
// neither speaks nor starts an office then, and shows its panes again at the next show). Its panes show the
// question from the bank, and one sentence over the window says what was lost only when they held an edit.
TEST_F(PaperCentrePanes, AnOfficeKilledIsToldOnlyOfAnEditThePanesHeld)
{
    enum Window { InReach, Behind, Closed };
    const struct {
        const char* name;
        Window window;
        bool edited;
    } cases[] = {
        {"the teacher in it", InReach, false},
        {"the teacher in it, edited", InReach, true},
        {"behind another window", Behind, false},
        {"behind another window, edited", Behind, true},
        {"closed", Closed, false},
        {"closed, edited", Closed, true},
    };
    office::OfficeApp& app = office::OfficeApp::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.ensureRunning();
        w->show();
        ASSERT_NO_FATAL_FAILURE(activate(*w));
        if (c.edited)
            w->DocSJZXTi.setText(QStringLiteral("改了一半的题干"));
        QWidget other;
        if (c.window == Closed) {
            w->close();
            ASSERT_FALSE(w->isVisible());
        } else if (c.window == Behind) {
            other.resize(300, 200);
            other.show();
            ASSERT_NO_FATAL_FAILURE(activate(other));
        }
        const quint64 generation = app.generation();
        bool seen = false; // runs after the window's own listener, which came first
        QObject listener;
        app.onEnded(&listener, [&] { seen = true; });
        test::ScriptedBoxesOver boxes;
        if (c.edited)
            boxes.answer(Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(test::waitFor([&] { return seen; }, 120'000));
        if (c.window == Closed) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_EQ(app.generation(), generation) << "a closed window started an office";
            w->show();
        }
        ASSERT_TRUE(test::waitFor(
            [&] { return app.generation() > generation && w->SJZXDocFetch.id == b.q[0] && !boxes.pending(); },
            120'000));
        ASSERT_EQ(boxes.shown().size(), c.edited ? 1 : 0);
        if (c.edited) {
            EXPECT_EQ(boxes.shown()[0].text, papers::kPanesOfficeGone);
            EXPECT_EQ(boxes.over[0], w.get());
        }
        EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("集合题干"));
        EXPECT_EQ(text(w->DocSJZXDa), QStringLiteral("集合解答"));
    }
}

TEST_F(PaperCentrePanes, SavesAreRefusedWhileThePanesShowNoQuestion)
{
    // A question without a stored document.
    ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题目文本) values ('无文档')"));
    const qint64 bare = ProgramBank().DBCn.lastInsertId();
    w->MSFlexGrid1->setTextMatrix(3, 5, QString::number(bare));
    {
        ScriptedMessageBoxes fetch; // the pane says so, no box
        click(3);
    }
    EXPECT_EQ(w->SJZXDocFetch.id, 0);
    EXPECT_EQ(text(w->DocSJZXTi), papers::kOpenQuestionFailed);
    for (int row : {3, 5}) {
        click(row);
        const QString before = w->MSFlexGrid1->textMatrix(row, 12);
        ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        w->Command4_Click();
        w->Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 2) << row;
        EXPECT_EQ(boxes.shown()[0].text, papers::kNothingToSave);
        EXPECT_EQ(boxes.shown()[1].text, papers::kNothingToSave);
        EXPECT_EQ(w->MSFlexGrid1->textMatrix(row, 12), before);
    }
}

TEST_F(PaperCentrePanes, HideMenusTwiceBringsTheBarsBack)
{
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    const QStringList shown = sorted(w->hWndSJZXTi->visibleBars());
    ASSERT_FALSE(shown.isEmpty());
    w->Command7_Click();
    EXPECT_EQ(w->Command7->text(), papers::kShowBars);
    EXPECT_TRUE(w->hWndSJZXTi->visibleBars().isEmpty());
    EXPECT_TRUE(w->hWndSJZXDa->visibleBars().isEmpty());
    w->Command7_Click();
    EXPECT_EQ(w->Command7->text(), papers::kHideBars);
    // The menu bar, status bar and rulers come back (a toolbar the office shows by context may lag).
    for (const QString& bar : {QStringLiteral("private:resource/menubar/menubar"),
                               QStringLiteral("private:resource/statusbar/statusbar"), QStringLiteral("rulers")}) {
        ASSERT_TRUE(shown.contains(bar)) << bar.toStdString();
        EXPECT_TRUE(w->hWndSJZXTi->visibleBars().contains(bar)) << bar.toStdString();
        EXPECT_TRUE(w->hWndSJZXDa->visibleBars().contains(bar)) << bar.toStdString();
    }
}

TEST_F(PaperCentrePanes, ClosingAndShowingAgainKeepsPaperRowsAndPanes)
{
    click(2);
    const int rows = w->MSFlexGrid1->rows();
    w->close();
    EXPECT_FALSE(w->isVisible());
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CurPaper, kPaperName);
    EXPECT_EQ(w->MSFlexGrid1->rows(), rows);
    EXPECT_EQ(w->SJZXDocFetch.id, b.q[1]);
    EXPECT_EQ(text(w->DocSJZXTi), QStringLiteral("函数题干"));
    EXPECT_EQ(w->hWndSJZXTi->parentWidget(), w->Picture1);
}

TEST_F(PaperCentrePanes, TheTwoWayTableHoldsTheGridAsShown)
{
    office::SheetDoc sheet = w->Command2_Click();
    ASSERT_FALSE(sheet.isNull());
    const QList<QVariantList> cells = sheet.cells(1, 1, 1, w->MSFlexGrid1->rows(), 34);
    sheet.close();
    ASSERT_EQ(cells.size(), w->MSFlexGrid1->rows());
    EXPECT_EQ(cells[0][0].toString(), QStringLiteral("序号"));
    EXPECT_EQ(cells[0][5].toString(), QStringLiteral("库编号"));
    EXPECT_EQ(cells[1][5].toString(), QString::number(b.q[0]));
    EXPECT_EQ(cells[5][5].toString(), papers::kDeletedMark);
    EXPECT_EQ(cells[4][2].toString(), QStringLiteral("填空题"));
}

} // namespace
