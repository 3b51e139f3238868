// Saving from the default preview, which shows the question with its answer below it: "1" stores
// the part before the answer as the question, "2" the answer; a failed store reports no success.
#include "browse/Formmain.h"

#include "PreviewPane.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quor;
using quor::test::storeDoc;
using quor::test::storedText;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;

namespace {

// The initialiser runs as a static of this namespace, which registers the office environment
// before any test starts.
const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

TEST(AnswerBoundary, FoundWhereTheShownCountsPutIt)
{
    // Both a and other begin with the answer's label, so the cases can tell a label that starts
    // the answer from one that merely occurs in a part.
    const QString q = QStringLiteral("题干"), a = QStringLiteral("答案：甲"), other = QStringLiteral("答案：乙");
    struct Case {
        const char* what;
        QStringList paragraphs;
        // The paragraph counts the two parts had when shown, then the position of the answer's
        // first paragraph, counted from 1, or 0 when it can't be told. With counts 2 and 2, a
        // grown question gives five paragraphs and the answer is still the last two, so 5 - 2 + 1
        // = 4; a grown answer leaves the question's two in front, so 2 + 1 = 3. When both grew,
        // neither count lands on a label: a single label still decides (4), while two labels leave
        // it open (0).
        int question, answer, expected;
    } cases[] = {
        {"as shown", {q, q, a, q}, 2, 2, 3},
        {"question grew", {q, q, q, a, q}, 2, 2, 4},
        {"answer grew", {q, q, a, q, q}, 2, 2, 3},
        {"both grew, one label", {q, q, q, a, q, q}, 2, 2, 4},
        {"a label inside the answer", {q, a, other}, 1, 2, 2},
        {"a label in the question, answer kept", {other, q, a}, 2, 1, 3},
        {"label removed", {q, q, q}, 2, 1, 0},
        {"both grew, two labels", {other, q, q, a, q, q}, 1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formmain::AnswerBoundary(c.paragraphs, c.question, c.answer), c.expected) << c.what;
}

// Each test starts from one stored question and its answer, loaded into a real main window whose
// preview shows both. A test edits the pane, scripts the choice of part and the message boxes,
// then saves or quits and compares the pane, the grid and the bank.
class PreviewSplitSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder(); // the defaults: the question with its answer
        // The tests need the preview that joins both parts; with this setting at 0 the question
        // would show alone and there would be no boundary to find.
        ASSERT_EQ(SettingNumber(DFTSet[cXianShiDaAn].value1), 1);
        ASSERT_TRUE(bank.open());
        id = bank.addRow(QStringLiteral("timu"));
        storeDoc(id, QStringLiteral("ti"), QStringLiteral("甲题的题干"));
        storeDoc(id, QStringLiteral("da"), QStringLiteral("甲题的解答"));
        // The documents are stored first, through the open connection; the window is then given
        // the bank by its path.
        ProgramBank().DBCn.close();

        w.resize(1000, 700);
        w.show();
        w.Form_Load(bank.path());
        // The pane is not there yet when Form_Load returns, because the office starts from the
        // event loop; DocPreview may be used only after this wait.
        test::waitForPreviewPane(w);
        ASSERT_NE(w.DocPreview, nullptr);
        w.CurRow = 1;
        ASSERT_EQ(w.Command15->text(), QStringLiteral("保存修改"));
        // The label 答案： belongs to the preview: the answer was stored without it, so a save of the
        // answer must leave it out again.
        ASSERT_EQ(preview(), QStringLiteral("甲题的题干\n答案：甲题的解答"));
        // Column 7 holds the question's text and column 8 the answer's. The untrimmed value is
        // kept so that a refused or failed save can be shown to have left the cell alone.
        gridQuestion = w.MSFlexGrid1->textMatrix(1, 7);
    }

    // Trimming drops the closing paragraph mark, and the marks between paragraphs become line
    // feeds, so expected texts can be written with \n.
    QString preview() const { return w.DocPreview->documentText().trimmed().replace(u'\r', u'\n'); }
    // The teacher's edit in the pane.
    void edit(const QString& from, const QString& to) { ASSERT_EQ(w.DocPreview->document().replaceAll(from, to), 1); }
    // Stands in for the prompt that asks which part to save. The choice is captured by value
    // because the function stays installed after this call returns, until another one replaces it.
    void answerWith(const QString& choice)
    {
        w.InputBox = [choice](const QString&, const QString&) { return choice; };
    }

    // Members are destroyed in reverse order, so the window goes first, while the scripted boxes
    // and the bank still exist. Keep w declared after both.
    test::FixtureStoreBank bank;
    ui::ScriptedMessageBoxes boxes;
    Formmain w{ProgramBank(), ProgramPaper(), true};
    qint64 id = 0;
    QString gridQuestion;
};

TEST_F(PreviewSplitSave, OneStoresThePartBeforeTheAnswerAsTheQuestion)
{
    edit(QStringLiteral("甲题的题干"), QStringLiteral("甲题改过的题干"));
    answerWith(QStringLiteral("1"));
    boxes.answer(Answer::Ok); // the store's confirmation
    w.Command15_Click();
    // An answer still pending would mean that the expected box never came up.
    EXPECT_EQ(boxes.pending(), 0);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_TRUE(boxes.shown().last().text.endsWith(QStringLiteral("[题目文件] 已更新！")));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7).trimmed(), QStringLiteral("甲题改过的题干"));
    EXPECT_EQ(preview(), QStringLiteral("甲题改过的题干\n答案：甲题的解答")); // the pane as typed
    // The part not chosen must stay as stored, though it stood in the same document.
    EXPECT_EQ(storedText(id, QStringLiteral("da")), QStringLiteral("甲题的解答"));
    EXPECT_EQ(storedText(id, QStringLiteral("ti")), QStringLiteral("甲题改过的题干"));
}

TEST_F(PreviewSplitSave, TwoStoresTheAnswerWithoutItsLabel)
{
    edit(QStringLiteral("甲题的解答"), QStringLiteral("甲题新的解答"));
    answerWith(QStringLiteral("2"));
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.pending(), 0);
    // The cell takes the new answer without the label that precedes it in the pane.
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 8).trimmed(), QStringLiteral("甲题新的解答"));
    EXPECT_EQ(storedText(id, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
    EXPECT_EQ(storedText(id, QStringLiteral("da")), QStringLiteral("甲题新的解答"));
}

// 保存修改 stores the part chosen: the preview then holds an edit only when the other part holds one not yet
// stored, and a quit after the stores asks nothing.
TEST_F(PreviewSplitSave, AfterAPartIsStoredOnlyAnEditOfTheOtherPartCounts)
{
    // The steps share one window and depend on their order: the third edits the text the second
    // stored, and the fourth has no edit of its own but stores the one the third left behind.
    const struct {
        const char* name;
        const char* from; // the teacher's edit before the store, if any
        const char* to;
        const char* choice;
        bool held;
    } steps[] = {
        {"the question edited and stored", "甲题的题干", "甲题改过的题干", "1", false},
        {"the answer edited and stored", "甲题的解答", "甲题新的解答", "2", false},
        {"the answer edited, the question stored", "甲题新的解答", "甲题又改的解答", "1", true},
        {"then the answer stored", nullptr, nullptr, "2", false},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.name);
        if (c.from)
            edit(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        // In the last step this holds only because of the answer edited one step earlier, which
        // storing the question must not have marked as saved.
        EXPECT_TRUE(w.PreviewHoldsEdit());
        answerWith(QString::fromUtf8(c.choice));
        boxes.answer(Answer::Ok); // the store's confirmation
        w.Command15_Click();
        ASSERT_EQ(boxes.pending(), 0);
        EXPECT_EQ(w.PreviewHoldsEdit(), c.held);
    }
    // The third step stored the question again without a new edit, so its text is still that of
    // the first step.
    EXPECT_EQ(storedText(id, QStringLiteral("ti")), QStringLiteral("甲题改过的题干"));
    EXPECT_EQ(storedText(id, QStringLiteral("da")), QStringLiteral("甲题又改的解答"));
    EXPECT_TRUE(w.ExitWord());
    EXPECT_EQ(boxes.shown().size(), 4); // the stores' confirmations only
}

// 退出 with the question-with-answer preview edited: the one list names each part edited, and 保存 stores each
// of them, never asking which part: a part stored never leaves the other part's edit behind.
TEST_F(PreviewSplitSave, AtQuitSaveStoresEveryPartEdited)
{
    const QString question = QStringLiteral("甲题改过的题干"), answer = QStringLiteral("甲题新的解答");
    const struct {
        const char* what;
        bool question, answer;
    } cases[] = {{"the answer", false, true}, {"the question", true, false}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have stored its edits, so both parts are put back before the preview
        // is fetched again; otherwise edit() would not find the original text.
        storeDoc(id, QStringLiteral("ti"), QStringLiteral("甲题的题干"));
        storeDoc(id, QStringLiteral("da"), QStringLiteral("甲题的解答"));
        w.PreviewFetch.id = 0; // the question fetched again, as a click on its row does
        w.XianShiTi();
        if (c.question)
            edit(QStringLiteral("甲题的题干"), question);
        if (c.answer)
            edit(QStringLiteral("甲题的解答"), answer);
        int askedWhich = 0;
        // Counts the prompts instead of failing inside the window's code; a quit that asked for a
        // part would show up in askedWhich.
        w.InputBox = [&](const QString&, const QString&) {
            ++askedWhich;
            return QStringLiteral("1");
        };
        ui::ScriptedMessageBoxes quit{Answer::Yes, Answer::Ok, Answer::Ok}; // 保存, and each store's confirmation
        EXPECT_TRUE(w.ExitWord());
        QStringList named;
        if (c.question)
            named << QStringLiteral("预览中的题目（库编号 %1）").arg(id);
        if (c.answer)
            named << QStringLiteral("预览中的答案（库编号 %1）").arg(id);
        ASSERT_FALSE(quit.shown().isEmpty());
        EXPECT_EQ(quit.shown()[0].text, ui::kUnsavedDocuments + QStringLiteral("\n\n") + named.join(u'\n'));
        EXPECT_EQ(askedWhich, 0);
        // Three answers are queued: one for the list and one for each possible store. Both parts
        // edited use all three; a single part uses two and leaves one.
        EXPECT_EQ(quit.pending(), c.question && c.answer ? 0 : 1);
        EXPECT_EQ(storedText(id, QStringLiteral("ti")), c.question ? question : QStringLiteral("甲题的题干"));
        EXPECT_EQ(storedText(id, QStringLiteral("da")), c.answer ? answer : QStringLiteral("甲题的解答"));
    }
}

TEST_F(PreviewSplitSave, ASaveStoresExactlyWhatThePartHolds)
{
    // Each save from the question shown anew: a save without an edit leaves the stored text as it was.
    const struct {
        const char* choice;
        QString from, to; // the edit, none when from is empty
        const char* field;
        // The column's exact content, closing paragraph mark included. In the third case ^p
        // becomes a paragraph break, so the question grows to two paragraphs and the answer's
        // start moves from paragraph 2 to 3.
        QString stored;
    } cases[] = {
        {"1", {}, {}, "题目文本", QStringLiteral("甲题的题干\r")},
        {"2", {}, {}, "答案文本", QStringLiteral("甲题的解答\r")},
        {"1", QStringLiteral("甲题的题干"), QStringLiteral("甲题的题干^p第二段"), "题目文本",
         QStringLiteral("甲题的题干\r第二段\r")},
        {"2", QStringLiteral("甲题的解答"), QStringLiteral("新解答"), "答案文本", QStringLiteral("新解答\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + c.to.toStdString());
        // The second round saves what the first one stored, without an edit, so a paragraph mark
        // gained or lost on each save would show.
        for (int round = 1; round <= 2; ++round) {
            w.PreviewFetch.id = 0; // the question fetched again, as a click on its row does
            w.XianShiTi();
            if (!c.from.isEmpty() && round == 1)
                edit(c.from, c.to);
            answerWith(QString::fromLatin1(c.choice));
            boxes.answer(Answer::Ok);
            w.Command15_Click();
            ASSERT_EQ(boxes.pending(), 0);
            // A column name can't be bound as a parameter, so it is put into the text; the id is
            // bound.
            const QString column = QStringLiteral("select %1 from timu where 库编号=?").arg(QString::fromUtf8(c.field));
            EXPECT_EQ(ProgramBank().DBCn.scalar(column, {id}).toString(), c.stored) << "save " << round;
        }
    }
}

TEST_F(PreviewSplitSave, ARemovedBoundaryIsReportedAndNothingIsStored)
{
    // Only the label goes and the answer's text stays, so no paragraph marks where the answer
    // begins. This is the "label removed" case of AnswerBoundary.
    edit(QStringLiteral("答案："), QString());
    const QString typed = preview();
    // Either part needs the boundary, the question to know its end and the answer its start, so
    // both choices must be refused.
    for (const char* choice : {"1", "2"}) {
        answerWith(QString::fromLatin1(choice));
        boxes.answer(Answer::Ok);
        w.Command15_Click();
        ASSERT_EQ(boxes.pending(), 0);
        EXPECT_TRUE(boxes.shown().last().text.startsWith(QStringLiteral("找不到答案的开始位置"))) << choice;
    }
    EXPECT_EQ(preview(), typed);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7), gridQuestion);
    EXPECT_EQ(storedText(id, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
    EXPECT_EQ(storedText(id, QStringLiteral("da")), QStringLiteral("甲题的解答"));
}

TEST_F(PreviewSplitSave, AFailedStoreShowsNoSuccessAndTheGridKeepsTheStoredText)
{
    edit(QStringLiteral("甲题的题干"), QStringLiteral("甲题改过的题干"));
    answerWith(QStringLiteral("1"));
    // The data file cannot take the document: a folder stands in its place.
    const QString bin = bank.dir() + QStringLiteral("/dat1.bin");
    // Kept so that the data file can be put back after each round; the next round removes it again
    // and the final checks read the documents from it.
    const QByteArray binBytes = test::fileBytes(bin);
    for (const Answer a : {Answer::No, Answer::Cancel}) {
        SCOPED_TRACE(a == Answer::No ? "否" : "取消");
        ASSERT_TRUE(QFile::remove(bin));
        ASSERT_TRUE(QDir().mkdir(bin));
        // Enough answers for up to three boxes; how many appear is not checked, only that the
        // first is the error and that none reports success.
        ui::ScriptedMessageBoxes failing{a, a, a};
        w.Command15_Click();
        ASSERT_FALSE(failing.shown().isEmpty());
        EXPECT_EQ(failing.shown().first().title, QStringLiteral("错误"));
        for (const ui::MessageBox& box : failing.shown())
            EXPECT_FALSE(box.text.contains(QStringLiteral("已更新"))) << box.text.toStdString();
        EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 7), gridQuestion);
        // rmdir removes only an empty folder, so this also shows that the failed save left nothing
        // inside it.
        ASSERT_TRUE(QDir().rmdir(bin));
        test::writeFile(bin, binBytes);
    }
    // Compared untrimmed with the cell read at load: the text column must not run ahead of a
    // document that was never stored.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from timu where 库编号=?"), {id}).toString(), gridQuestion);
    EXPECT_EQ(storedText(id, QStringLiteral("ti")), QStringLiteral("甲题的题干"));
}

} // namespace
