// The main window started on a bank with its office preview: the buttons under the grid show the
// question or the answer, and saving stores exactly what the preview shows, into the question and the
// bank it was fetched from.
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "PreviewPane.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quor;
using quor::test::storeDoc;
using quor::test::storedText;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class PreviewSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        DFTSet[cXianShiDaAn].value1 = 0.0; // the question alone in the preview
        SaveSet();
        ASSERT_TRUE(bank.open());
        first = bank.addRow(QStringLiteral("timu"));
        storeDoc(first, QStringLiteral("ti"), QStringLiteral("甲题的题干"));
        storeDoc(first, QStringLiteral("da"), QStringLiteral("甲题的解答"));
        second = bank.addRow(QStringLiteral("timu"), QStringLiteral("乙题的答案文本"));
        storeDoc(second, QStringLiteral("ti"), QStringLiteral("乙题的题干"));
        ProgramBank().DBCn.close();

        w.InputBox = [](const QString&, const QString&) {
            ADD_FAILURE() << "no question expected";
            return QString();
        };
        w.resize(1000, 700);
        w.show();
        w.Form_Load(bank.path());
        test::waitForPreviewPane(w);
        ASSERT_NE(w.DocPreview, nullptr);
    }

    QString preview() const { return w.DocPreview->documentText().trimmed(); }

    void select(int row)
    {
        w.SelGridRow = w.CurRow = row;
        w.XianShiTi();
    }

    test::FixtureStoreBank bank;
    ui::ScriptedMessageBoxes boxes;
    Formmain w{ProgramBank(), ProgramPaper(), true};
    qint64 first = 0, second = 0;
};

TEST_F(PreviewSave, SavesTheEditedQuestionIntoTheBankAndTheGrid)
{
    EXPECT_EQ(preview(), QStringLiteral("甲题的题干"));
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存题目"));
    w.CurRow = 1;
    w.DocPreview->document().setText(QStringLiteral("甲题改过的题干"));

    boxes.answer(Answer::Ok); // the store's confirmation
    w.Command15_Click();
    EXPECT_EQ(boxes.pending(), 0);
    EXPECT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("甲题改过的题干"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7).trimmed(), QStringLiteral("甲题改过的题干"));
    EXPECT_EQ(storedText(first, QStringLiteral("da")), QStringLiteral("甲题的解答"));
}

// Deleted since it was shown (here or by another program): one sentence, and nothing is written.
TEST_F(PreviewSave, AQuestionDeletedMeanwhileIsNotStored)
{
    ASSERT_EQ(preview(), QStringLiteral("甲题的题干"));
    w.CurRow = 1;
    w.DocPreview->document().setText(QStringLiteral("甲题改过的题干"));
    ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=?"), {first});
    const QString cdx = CdxPath(ProgramBank(), StoreKind::Dat);
    const QString bin = BinPath(ProgramBank(), StoreKind::Dat, CurBinNo(ProgramBank(), StoreKind::Dat));
    const qint64 cdxSize = QFileInfo(cdx).size(), binSize = QFileInfo(bin).size();
    const QString cell = w.MSFlexGrid1->textMatrix(1, 7);

    boxes.answer(Answer::Ok);
    w.Command15_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kQuestionGone);
    EXPECT_EQ(QFileInfo(cdx).size(), cdxSize);
    EXPECT_EQ(QFileInfo(bin).size(), binSize);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7), cell);
}

TEST_F(PreviewSave, TheAnswerButtonShowsTheAnswerAndSavingStoresItAsTheAnswer)
{
    select(2);
    ASSERT_EQ(preview(), QStringLiteral("乙题的题干"));
    w.Command5_Click();
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存答案"));
    EXPECT_EQ(preview(), QStringLiteral("乙题的答案文本"));
    w.DocPreview->document().setText(QStringLiteral("乙题的新答案"));

    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, 8).trimmed(), QStringLiteral("乙题的新答案"));

    // "题目" brings the question back; the id stays the fetched question's.
    w.Command1_Click();
    EXPECT_EQ(preview(), QStringLiteral("乙题的题干"));
    EXPECT_EQ(w.PreviewFetch.id, second);
    // (A fetch empties the preview's temporary folder: the bank is read back last.)
    EXPECT_EQ(storedText(second, QStringLiteral("da")), QStringLiteral("乙题的新答案"));
    EXPECT_EQ(storedText(second, QStringLiteral("ti")), QStringLiteral("乙题的题干"));
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存题目"));
}

TEST_F(PreviewSave, TheButtonsShowTheQuestionsDocumentsAfterAnotherWindowFetched)
{
    // The question with its text answer; 答案, a new answer typed and saved as the answer.
    DFTSet[cXianShiDaAn].value1 = 1.0;
    select(2);
    w.Command5_Click();
    ASSERT_EQ(preview(), QStringLiteral("乙题的答案文本"));
    w.DocPreview->document().setText(QStringLiteral("乙题的新答案"));
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    ASSERT_EQ(boxes.pending(), 0);

    // Another window fetches a question meanwhile (试卷中心, 录入题目 and 插入题目 do).
    DocFetch elsewhere;
    ASSERT_TRUE(GetDoc(ProgramBank(), elsewhere, first, QStringLiteral("test")));
    w.Command1_Click();
    EXPECT_EQ(preview(), QStringLiteral("乙题的题干"));
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存题目"));
    // An edit there is stored as the question.
    w.DocPreview->document().setText(QStringLiteral("乙题改过的题干"));
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.shown().last().text, SavedDocMessage(second, QStringLiteral("ti")));

    DocFetch later;
    ASSERT_TRUE(GetDoc(ProgramBank(), later, first, QStringLiteral("test")));
    w.Command5_Click();
    EXPECT_EQ(preview(), QStringLiteral("乙题的新答案"));
    EXPECT_EQ(storedText(second, QStringLiteral("ti")), QStringLiteral("乙题改过的题干"));
    EXPECT_EQ(storedText(second, QStringLiteral("da")), QStringLiteral("乙题的新答案"));
}

TEST_F(PreviewSave, AQuestionWithItsAppendedAnswerIsNotStoredAsTheQuestion)
{
    w.mtChaKanDaAn_Click();
    const QString withAnswer = preview();
    EXPECT_TRUE(withAnswer.startsWith(QStringLiteral("甲题的题干\n答案："))) << withAnswer.toStdString();
    EXPECT_TRUE(withAnswer.endsWith(QStringLiteral("甲题的解答"))) << withAnswer.toStdString();
    w.mtChaKanDaAn_Click(); // once only
    EXPECT_EQ(preview(), withAnswer);

    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("当前显示的内容与保存方式不符，当前内容 未 保存！"));

    // The question alone again can be saved.
    w.Command1_Click();
    EXPECT_EQ(preview(), QStringLiteral("甲题的题干"));
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.pending(), 0);
    EXPECT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
    EXPECT_EQ(storedText(first, QStringLiteral("da")), QStringLiteral("甲题的解答"));
}

// A preview that shows the answer below the question already (the display setting) gets no second copy.
TEST_F(PreviewSave, TheAnswerShownWithTheQuestionIsNotAppendedAgain)
{
    DFTSet[cXianShiDaAn].value1 = 1.0;
    SaveSet();
    select(2);
    const QString shown = preview();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("乙题的答案文本"))) << shown.toStdString();
    w.mtChaKanDaAn_Click();
    EXPECT_EQ(preview(), shown);
}

// 查看答案 after another window's fetch emptied the shared temporary folder: the answer document is
// fetched again, not left out under an empty "答案：".
TEST_F(PreviewSave, TheAppendedAnswerIsShownAfterAnotherWindowFetched)
{
    DocFetch elsewhere;
    ASSERT_TRUE(GetDoc(ProgramBank(), elsewhere, second, QStringLiteral("test")));
    ASSERT_FALSE(QFileInfo::exists(w.PreviewFetch.daFile));
    w.mtChaKanDaAn_Click();
    const QString withAnswer = preview();
    EXPECT_TRUE(withAnswer.startsWith(QStringLiteral("甲题的题干\n答案："))) << withAnswer.toStdString();
    EXPECT_TRUE(withAnswer.endsWith(QStringLiteral("甲题的解答"))) << withAnswer.toStdString();
    EXPECT_EQ(w.PreviewFetch.id, first);
}

const QString kNoQuestion = QStringLiteral("当前没有打开的题目，不能保存修改！");
const QString kAnswerCutOff = QStringLiteral("库编号为：  2 的试题的  [答案文件] 超出文件尾，打开文件失败！");

// A second bank B, made while the window shows question 1 of its bank A: B's question 1 has no
// answer at all; once the window opened B, the answer document of its question 2 is cut off by the end
// of its data file (an opening refuses a data file shorter than its index says). The connection is left
// on B, behind the window's back.
class PreviewSource : public PreviewSave {
protected:
    void SetUp() override
    {
        PreviewSave::SetUp();
        ASSERT_EQ(preview(), QStringLiteral("甲题的题干"));
        ASSERT_TRUE(bankB.open());
        ASSERT_EQ(bankB.addRow(QStringLiteral("timu")), 1);
        storeDoc(1, QStringLiteral("ti"), QStringLiteral("乙库第一题"));
        ASSERT_EQ(bankB.addRow(QStringLiteral("timu")), 2);
        // The answer first: storing the question carries it behind, to the end of the data file.
        storeDoc(2, QStringLiteral("da"), QStringLiteral("乙库第二题的解答"));
        storeDoc(2, QStringLiteral("ti"), QStringLiteral("乙库第二题"));
    }

    // 题库 > 打开题库 with bank B chosen, then B's data file cut short under the open bank; the preview
    // follows the painted grid.
    void openB()
    {
        ASSERT_TRUE(w.OpenBank(bankB.path(), false));
        QFile bin(bankB.file(QStringLiteral("dat1.bin")));
        ASSERT_TRUE(bin.resize(bin.size() - 200));
        QCoreApplication::processEvents();
    }

    test::FixtureStoreBank bankB;
};

TEST_F(PreviewSource, OpeningABankEmptiesThePreviewAndShowsOnlyItsOwnQuestion)
{
    w.DocPreview->document().setText(QStringLiteral("甲题改过的题干"));
    ASSERT_TRUE(w.OpenBank(bankB.path(), false));
    // Emptied at once; B's first row follows the painted grid.
    EXPECT_EQ(preview(), QString());
    EXPECT_EQ(w.PreviewShows, Formmain::PreviewContent::Nothing);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview(), QStringLiteral("乙库第一题"));

    // Saving stores what was fetched from B for B's row.
    w.CurRow = 1;
    w.DocPreview->document().setText(QStringLiteral("乙库第一题改过"));
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.shown().last().text, SavedDocMessage(1, QStringLiteral("ti")));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7).trimmed(), QStringLiteral("乙库第一题改过"));
    EXPECT_EQ(storedText(1, QStringLiteral("ti")), QStringLiteral("乙库第一题改过"));
    ASSERT_TRUE(bank.open());
    EXPECT_EQ(storedText(first, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(PreviewSource, APreviewOfAnotherBankIsNeitherSavedNorShownAgain)
{
    // The connection went to B behind the window's back: the preview is A's question 1.
    w.CurRow = 1;
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_TRUE(boxes.shown().last().text.endsWith(kNoQuestion));
    EXPECT_EQ(storedText(1, QStringLiteral("ti")), QStringLiteral("乙库第一题"));
    // The same number in the open bank is fetched afresh.
    select(1);
    EXPECT_EQ(preview(), QStringLiteral("乙库第一题"));
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(PreviewSource, AQuestionWithoutAnAnswerIsGivenOneFromTheAnswerButton)
{
    openB();
    ASSERT_EQ(preview(), QStringLiteral("乙库第一题"));
    w.Command5_Click();
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存答案"));
    EXPECT_EQ(preview(), QString());
    w.DocPreview->document().setText(QStringLiteral("乙库第一题的新答案"));

    w.CurRow = 1;
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.shown().last().text, SavedDocMessage(1, QStringLiteral("da")));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 8).trimmed(), QStringLiteral("乙库第一题的新答案"));
    w.Command1_Click();
    EXPECT_EQ(preview(), QStringLiteral("乙库第一题"));
    EXPECT_EQ(storedText(1, QStringLiteral("da")), QStringLiteral("乙库第一题的新答案"));
    EXPECT_EQ(storedText(1, QStringLiteral("ti")), QStringLiteral("乙库第一题"));
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(PreviewSource, AnEditedQuestionIsStoredWhenItsAnswerIsDamaged)
{
    DFTSet[cXianShiDaAn].value1 = 1.0; // the question with its answer
    SaveSet();
    openB();
    // The question stands alone: the preview says why, once.
    boxes.answer(Answer::Ok);
    select(2);
    EXPECT_EQ(preview(), QStringLiteral("乙库第二题"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().last().text, kAnswerCutOff);

    w.DocPreview->document().setText(QStringLiteral("乙库第二题改过"));
    w.InputBox = [](const QString&, const QString&) { return QStringLiteral("1"); };
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    // One box: stored, and the answer could not be read.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().last().text, SavedDocMessage(2, QStringLiteral("ti")) + QStringLiteral("\n\n") + kAnswerCutOff);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, 7).trimmed(), QStringLiteral("乙库第二题改过"));
    EXPECT_EQ(storedText(2, QStringLiteral("ti")), QStringLiteral("乙库第二题改过"));
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(PreviewSource, ADamagedAnswerIsReplacedFromTheAnswerButton)
{
    openB();
    select(2);
    ASSERT_EQ(preview(), QStringLiteral("乙库第二题"));
    EXPECT_TRUE(boxes.shown().isEmpty()); // the question alone was asked for
    boxes.answer(Answer::Ok);
    w.Command5_Click();
    EXPECT_EQ(preview(), QString());
    EXPECT_EQ(boxes.shown().last().text, kAnswerCutOff);
    w.Command5_Click(); // said once
    EXPECT_EQ(boxes.shown().size(), 1);

    w.DocPreview->document().setText(QStringLiteral("乙库第二题的新解答"));
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.shown().last().text, SavedDocMessage(2, QStringLiteral("da")));
    EXPECT_EQ(storedText(2, QStringLiteral("da")), QStringLiteral("乙库第二题的新解答"));
    EXPECT_EQ(storedText(2, QStringLiteral("ti")), QStringLiteral("乙库第二题"));
    EXPECT_EQ(boxes.pending(), 0);
}

} // namespace
