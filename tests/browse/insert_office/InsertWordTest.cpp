// "插入Word": the selected question, numbered and with its answer, appended to the user's own visible
// document, and the notice once it stands there.
#include "browse/FormTiShi.h"
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/StoreDoc.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

QString notice()
{
    FormTiShi* n = FormTiShi::current();
    return n ? n->Label1->text() : QString();
}

class InsertWord : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        // 甲: answer document, 题号 7; 乙: answer text, no 题号; 丙: no question document.
        jia = question(7, QStringLiteral("期中考试"));
        test::storeDoc(jia, QStringLiteral("ti"), QStringLiteral("甲题干"));
        test::storeDoc(jia, QStringLiteral("da"), QStringLiteral("甲答案"));
        yi = question(QVariant(), QStringLiteral("单元测验"), QStringLiteral("乙答案文本"));
        test::storeDoc(yi, QStringLiteral("ti"), QStringLiteral("乙题干"));
        bing = question(9, QString(), QStringLiteral("丙答案"));
        // 丁: no answer at all; 戊: an answer document that went bad (it lies beyond its data file's end).
        ding = question(QVariant(), QString());
        test::storeDoc(ding, QStringLiteral("ti"), QStringLiteral("丁题干"));
        wu = question(QVariant(), QString());
        test::storeDoc(wu, QStringLiteral("ti"), QStringLiteral("戊题干"));
        test::storeDoc(wu, QStringLiteral("da"), QStringLiteral("戊答案"));
        DocIndexRecord damaged = ReadIdxRec(ProgramBank(), StoreKind::Dat, wu);
        damaged.daPos += 1e6;
        WriteIdxRec(ProgramBank(), StoreKind::Dat, wu, damaged);
        ProgramBank().DBCn.close();

        UserDocUnsaved = false;
        w = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
        w->Form_Load(bank.path());
        setNumbering(1, QStringLiteral("1,***"));
        setInformation(0, QStringLiteral("1,17,1,-1,-1"));
    }
    void TearDown() override
    {
        delete FormTiShi::current();
        if (w)
            w->DocInsert.close();
        w.reset();
        test::closeBank();
    }

    static qint64 question(const QVariant& number, const QString& source, const QString& answer = QString())
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题号, 试题来源, 考试类型, 教材版本, 答案文本) values (?, ?, ?, ?, ?)"),
                     {number, source, QStringLiteral("月考"), QStringLiteral("人教版"), answer});
        return ProgramBank().DBCn.lastInsertId();
    }
    static void setNumbering(const QVariant& mode, const QString& value2) { DFTSet[cChaRuTiHao] = {mode, value2}; }
    static void setInformation(const QVariant& on, const QString& value2) { DFTSet[cChaRuTiMuXinXi] = {on, value2}; }

    // Inserts grid row `row`; no box may come up.
    void insert(int row)
    {
        ScriptedMessageBoxes boxes;
        w->SelGridRow = row;
        w->mtChaRuWord->trigger();
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
    }
    QString text() const { return w->DocInsert.text(); }
    static int uses(qint64 id)
    {
        return ProgramBank().DBCn.scalar(QStringLiteral("select 引用次数 from timu where 库编号=?"), {id}).toInt();
    }

    test::FixtureStoreBank bank;
    std::unique_ptr<Formmain> w;
    qint64 jia = 0, yi = 0, bing = 0, ding = 0, wu = 0;
};

TEST_F(InsertWord, TheFirstInsertionMakesAVisibleDocumentAndConfirmsItAfterwards)
{
    ASSERT_TRUE(w->DocInsert.isNull());
    EXPECT_TRUE(notice().isEmpty());
    insert(1);

    EXPECT_TRUE(UserDocUnsaved);
    EXPECT_TRUE(w->DocInsert.isVisible());
    EXPECT_EQ(text(), QStringLiteral("\r1.甲题干\r答案：甲答案\r"));
    EXPECT_EQ(notice(), QStringLiteral("题目   1    已插入到Word"));
    EXPECT_EQ(uses(jia), 1);
}

TEST_F(InsertWord, TheNumberAndTheInformationFollowTheSettings)
{
    struct Case {
        int row;
        QVariant mode;
        QString numbering;
        QVariant infoOn;
        QString info;
        QString question; // the paragraph of the heading and the question
    };
    const Case cases[] = {
        {1, 1, "1,***", 0, "1,17,1,-1,-1", "1.甲题干"},
        {2, 1, "1,***", 1, "1,-1,-1,-1,-1", "2.(单元测验)乙题干"}, // the question's source
        {1, 1, "1,***", 1, "2,14,1,-1,-1", "1.(月考人教版)甲题干"},  // two chosen columns
        {1, 1, "1,***", 1, "2,-1,-1,-1,-1", "1.甲题干"},          // none chosen
        {1, 3, "1,***", 0, "1,-1,-1,-1,-1", "7.甲题干"},           // its 题号
        {2, 3, "1,第，题", 0, "1,-1,-1,-1,-1", "第，题.乙题干"},   // no 题号: the fallback text
        {1, QStringLiteral("9"), "1,***", 0, "", ".甲题干"},       // no numbering mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        setNumbering(c.mode, c.numbering);
        setInformation(c.infoOn, c.info);
        insert(c.row);
        const int n = w->DocInsert.paragraphCount();
        EXPECT_EQ(w->DocInsert.paragraphText(n - 1), c.question + QLatin1Char('\r'));
    }
}

TEST_F(InsertWord, RunningNumbersGoOnAcrossInsertionsAndIntoNewDocumentsAfterTheUserClosedOne)
{
    setNumbering(2, QStringLiteral("5,***"));
    insert(1);
    insert(2);
    EXPECT_EQ(text(), QStringLiteral("\r5.甲题干\r答案：甲答案\r6.乙题干\r答案：乙答案文本\r"));

    office::WordDoc first = w->DocInsert;
    first.close(); // as the user closes it
    insert(2);
    EXPECT_FALSE(first.answers());
    EXPECT_TRUE(w->DocInsert.isVisible());
    EXPECT_EQ(text(), QStringLiteral("\r7.乙题干\r答案：乙答案文本\r"));
    EXPECT_EQ(notice(), QStringLiteral("题目   2    已插入到Word"));
    EXPECT_EQ(uses(yi), 2);

    // The user quit the office itself: it starts again with a new document.
    office::OfficeApp::instance().quit();
    insert(1);
    EXPECT_TRUE(w->DocInsert.isVisible());
    EXPECT_EQ(text(), QStringLiteral("\r8.甲题干\r答案：甲答案\r"));
}

// As in a generated paper: a question without an answer goes in alone, with no box and no empty label;
// a damaged answer is left out too and named once, after the question stands in the document.
TEST_F(InsertWord, AMissingOrDamagedAnswerLeavesNoLabelAndADamagedOneIsNamedOnce)
{
    insert(4);
    const QString alone = QStringLiteral("\r%1.丁题干\r").arg(ding);
    EXPECT_EQ(text(), alone);
    EXPECT_EQ(notice(), QStringLiteral("题目   %1    已插入到Word").arg(ding));

    ScriptedMessageBoxes boxes{Answer::Ok};
    w->SelGridRow = 5;
    w->mtChaRuWord->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              Formmain::kNotInserted + QStringLiteral("\n\n库编号为：%1 的试题的答案：").arg(wu) + kDocEndOfFile);
    EXPECT_EQ(text(), alone + QStringLiteral("%1.戊题干\r").arg(wu));
    EXPECT_EQ(notice(), QStringLiteral("题目   %1    已插入到Word").arg(wu));
    EXPECT_EQ(uses(ding), 1);
    EXPECT_EQ(uses(wu), 1);
}

TEST_F(InsertWord, AQuestionWithoutItsDocumentIsReportedAndNotConfirmed)
{
    insert(1);
    delete FormTiShi::current();
    ScriptedMessageBoxes boxes{Answer::Cancel};
    w->SelGridRow = 3;
    w->mtChaRuWord->trigger();

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(FormTiShi::current(), nullptr);
    EXPECT_EQ(uses(bing), 0);
}

} // namespace
