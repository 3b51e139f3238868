// The projection centre's two embedded panes on a real X server: what a row shows, saves after a
// move and after the bank changed, the bars, an export after edits that were saved, and the panes
// after an office's end.
#include "core/bank/OpenBank.h"
#include "exchange/FormWPT.h"

#include "centre/CentreFixture.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/store/Document.h"
#include "support/BoxesOver.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::exchange;
using test::kSetOne;
using test::storeDoc;
using test::storedText;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class CentrePanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(b.build());
        storeDoc(b.q[0], QStringLiteral("ti"), QStringLiteral("集合题干"));
        storeDoc(b.q[0], QStringLiteral("da"), QStringLiteral("集合解答"));
        storeDoc(b.q[1], QStringLiteral("ti"), QStringLiteral("函数题干"));
        storeDoc(b.q[2], QStringLiteral("ti"), QStringLiteral("三角题干"));
        storeDoc(b.q[3], QStringLiteral("ti"), QStringLiteral("数列题干"));
        w = std::make_unique<FormWPT>(ProgramBank(), ProgramPaper(), FormWPT::Panes::Embedded);
        w->resize(1100, 760);
        test::showSet(*w, kSetOne);
        ASSERT_NE(w->hWndTi, nullptr);
        ASSERT_NE(w->hWndDa, nullptr);
        ASSERT_EQ(w->MSFlexGrid1->rows(), 6);
    }
    void TearDown() override
    {
        w.reset();
        test::closeBank();
    }

    static QString text(const office::WordDoc& d) { return d.text().trimmed(); }
    void click(int top, int bottom = 0)
    {
        w->MSFlexGrid1->setRow(top);
        w->MSFlexGrid1->setRowSel(bottom ? bottom : top);
        w->MSFlexGrid1_MouseUp();
    }

    test::CentreBank b;
    std::unique_ptr<FormWPT> w;
};

TEST_F(CentrePanes, EachRowShowsItsQuestionAndAnswer)
{
    click(1);
    EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("集合题干"));
    EXPECT_EQ(text(w->DocWPTDa), QStringLiteral("集合解答"));
    // The same row again is not fetched and shown anew: an edit not yet saved stays in the pane.
    w->DocWPTTi.setText(QStringLiteral("改了一半的题干"));
    click(1);
    EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("改了一半的题干"));
    EXPECT_EQ(w->ShownId, b.q[0]);

    click(2); // the answer kept as text only
    EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("函数题干"));
    EXPECT_EQ(text(w->DocWPTDa), QStringLiteral("答案：乙答"));

    click(5); // gone from the bank: nothing fetched, nothing to save
    EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("题目已被删除！"));
    EXPECT_EQ(text(w->DocWPTDa), QString());
    ui::ScriptedMessageBoxes boxes({Answer::Ok});
    w->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kNoQuestionToSave);
}

TEST_F(CentrePanes, SavesAfterAMoveStoreIntoTheShownQuestion)
{
    click(1); // panes: q[0]
    click(1); // unchanged
    w->Command10_Click(); // q[0] moves to row 2, q[1] is now the current row's question
    ASSERT_EQ(w->MSFlexGrid1->textMatrix(1, 1).toLongLong(), b.q[1]);
    w->DocWPTTi.setText(QStringLiteral("改过的集合题干"));
    w->DocWPTDa.setText(QStringLiteral("改过的集合解答"));
    {
        ui::ScriptedMessageBoxes boxes({Answer::Ok, Answer::Ok});
        w->Command4_Click();
        w->Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].text, SavedDocMessage(b.q[0], QStringLiteral("ti")));
        EXPECT_EQ(boxes.shown()[1].text, SavedDocMessage(b.q[0], QStringLiteral("da")));
    }
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("ti")), QStringLiteral("改过的集合题干"));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("da")), QStringLiteral("改过的集合解答"));
    EXPECT_EQ(storedText(b.q[1], QStringLiteral("ti")), QStringLiteral("函数题干"));
    // The grid row holding the question takes the texts (Word's whole text, its last paragraph
    // mark included), wherever it moved.
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(2, 8).trimmed(), QStringLiteral("改过的集合题干"));
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(2, 9).trimmed(), QStringLiteral("改过的集合解答"));
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(1, 8), QStringLiteral("乙题"));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from timu where 库编号=?"), {b.q[0]}).toString().trimmed(),
              QStringLiteral("改过的集合题干"));

    // Exported after the move: the saved documents, in grid order.
    const QString templateFile = QDir(QString::fromLocal8Bit(qgetenv("QUOR_DATA_DIR"))).filePath(qvty::kTemplateFile);
    AppDir = QFileInfo(templateFile).absolutePath() + QLatin1Char('/');
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("课.QVTY"));
    {
        ScriptedFileChooser files({path});
        ui::ScriptedMessageBoxes boxes;
        w->Command3_Click();
    }
    qvty::Document doc;
    doc.openReadOnly(path);
    ASSERT_EQ(doc.questionCount(), 4);
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("2.doc"));
    ASSERT_TRUE(doc.blobToFile(doc.idOfXh(2), qvty::Blob::Question, file));
    office::WordDoc d = office::WordDoc::open(file);
    EXPECT_EQ(d.text().trimmed(), QStringLiteral("改过的集合题干"));
    d.close();
}

TEST_F(CentrePanes, NoSaveGoesIntoAnotherBank)
{
    click(1);
    const QString firstBank = ProgramBank().DBPath;
    test::closeBank();
    test::FixtureStoreBank other;
    ASSERT_TRUE(other.open());
    other.addRow(QStringLiteral("timu"));
    // The shown window forgot the old bank's question at once: there is none to save.
    EXPECT_TRUE(w->DocWPTTi.text().trimmed().isEmpty());
    w->DocWPTTi.setText(QStringLiteral("不该存的"));
    ui::ScriptedMessageBoxes boxes({Answer::Ok});
    w->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kNoQuestionToSave);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from timu")).toString(), QString());
    ASSERT_NE(ProgramBank().DBPath, firstBank);
}

TEST_F(CentrePanes, TheBarsOfBothPanesGoAndComeBack)
{
    ASSERT_FALSE(w->hWndTi->visibleBars().isEmpty());
    w->Command7_Click();
    EXPECT_EQ(w->Command7->text(), QStringLiteral("显示菜单"));
    EXPECT_TRUE(w->hWndTi->visibleBars().isEmpty());
    EXPECT_TRUE(w->hWndDa->visibleBars().isEmpty());
    w->Command7_Click();
    EXPECT_EQ(w->Command7->text(), QStringLiteral("隐藏菜单"));
    EXPECT_FALSE(w->hWndTi->visibleBars().isEmpty());
    EXPECT_FALSE(w->hWndDa->visibleBars().isEmpty());
}

TEST_F(CentrePanes, ClosingHidesAndKeepsTheContents)
{
    click(1);
    w->close();
    EXPECT_FALSE(w->isVisible());
    w->showCentre();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->MSFlexGrid1->rows(), 6);
    EXPECT_EQ(w->ShownId, b.q[0]);
    EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("集合题干"));
}

// The office killed while the window is open (the teacher in it, or in another window) or closed: the panes
// come back in a new office with the question they showed, as the bank holds it, and one sentence over the
// window says so only when they lost an edit. A row shown, edited and stored then lands in the bank.
TEST_F(CentrePanes, AfterAnOfficeEndThePanesComeBackAndSpeakOnlyOfAnEditTheyHeld)
{
    enum Window { InReach, Behind, Closed };
    const struct {
        const char* name;
        Window window;
        bool edited;
        bool told;
    } cases[] = {
        {"the teacher in it", InReach, false, false},
        {"the teacher in it, edited", InReach, true, true},
        {"behind another window", Behind, false, false},
        {"behind another window, edited", Behind, true, true},
        {"closed", Closed, false, false},
        {"closed, edited", Closed, true, true},
    };
    office::OfficeApp& app = office::OfficeApp::instance();
    click(2);
    click(1); // q[0] in the panes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.ensureRunning();
        w->showCentre();
        ASSERT_TRUE(test::waitFor([&] { return w->isActiveWindow(); }));
        if (c.edited)
            w->DocWPTDa.setText(QStringLiteral("改了一半的解答"));
        QWidget other;
        if (c.window == Behind) {
            other.resize(300, 200);
            other.show();
            other.activateWindow();
            ASSERT_TRUE(test::waitFor([&] { return other.isActiveWindow(); }));
        } else if (c.window == Closed) {
            w->close();
            ASSERT_FALSE(w->isVisible());
        }
        const quint64 generation = app.generation();
        bool seen = false; // runs after the window's own listener, which came first
        QObject listener;
        app.onEnded(&listener, [&] { seen = true; });
        test::ScriptedBoxesOver boxes;
        if (c.told)
            boxes.answer(Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(test::waitFor([&] { return seen; }, 120'000));
        if (c.window == Closed) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_EQ(app.generation(), generation) << "a closed window started an office";
            w->showCentre();
        }
        ASSERT_TRUE(test::waitFor(
            [&] {
                return app.generation() > generation && w->hWndTi->hasDocument() && w->hWndDa->hasDocument()
                    && text(w->DocWPTDa) == QStringLiteral("集合解答");
            },
            120'000));
        EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("集合题干"));
        EXPECT_EQ(w->ShownId, b.q[0]);
        ASSERT_EQ(boxes.shown().size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(boxes.shown()[0].text, kCentreOfficeGone);
            EXPECT_EQ(boxes.over[0], w.get());
        }
    }

    click(3);
    EXPECT_EQ(text(w->DocWPTTi), QStringLiteral("三角题干"));
    w->DocWPTTi.setText(QStringLiteral("重新改过的三角题干"));
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    w->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, SavedDocMessage(b.q[2], QStringLiteral("ti")));
    EXPECT_EQ(storedText(b.q[2], QStringLiteral("ti")), QStringLiteral("重新改过的三角题干"));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("ti")), QStringLiteral("集合题干"));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("da")), QStringLiteral("集合解答"));
}

} // namespace
