// A paper loaded into the paper centre's grid, moved and edited there, generated in the office.
#include "core/bank/OpenBank.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/ProgramState.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "papers/PaperGenerate.h"
#include "papers/PaperLoad.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// Builds a paper in the bank, loads it into a grid with ShowShiJuan, changes the grid or the
// format, and compares the text of the document that GenerateFromGrid makes. Control runs from the
// rows of 组卷 through the grid and the array SJZXPaper to the document. The array belongs to the
// program and outlives a test, so the fixture clears it before and after each one. Every
// generation needs a scripted answer for the message box it ends with.
const auto* const kEnv = test::addOfficeTestEnv();

// Joins paragraphs the way the document's text has them, with \r after each one, the last
// included. An empty entry is an empty paragraph.
QString paras(const QStringList& list)
{
    QString s;
    for (const QString& p : list)
        s += p + QLatin1Char('\r');
    return s;
}

class GenerateOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.open());
        // The last fetch and the paper array are program-wide, so what an earlier test left in
        // them is dropped before the grid is set up.
        PaperFetch = DocFetch{};
        ProgramPaper().SJZXPaper.clear();
        grid.setCols(kPaperGridCols);
        // One row is the heading row alone, which is how a grid without a paper looks.
        grid.setRows(1);
    }
    void TearDown() override
    {
        doc.close();
        ProgramPaper().SJZXPaper.clear();
    }

    // Adds a question whose stored documents carry its name, so 甲 prints as 甲题干 and 甲答案 and can be
    // recognised in the output.
    qint64 add(const QString& name)
    {
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        test::storeDoc(id, QStringLiteral("ti"), name + QStringLiteral("题干"));
        test::storeDoc(id, QStringLiteral("da"), name + QStringLiteral("答案"));
        return id;
    }
    static void paperRow(qint64 id, int big, int small, const QString& name)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称) values (?, ?, ?, ?, ?)"),
                     {QStringLiteral("期中卷"), id, big, small, name});
    }
    // 甲 (选择题) and 乙 (填空题) in the big questions given, in a paper of that format, in the grid.
    void jiaYiPaper(const char* format, int jiaBig, int yiBig)
    {
        const qint64 jia = add(QStringLiteral("甲")), yi = add(QStringLiteral("乙"));
        // The row with 库编号 0 is the paper's header and carries the format code. The questions
        // follow in rows of their own.
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 试卷格式, 大题号) values (?, 0, ?, 2)"),
                     {QStringLiteral("期中卷"), QString::fromLatin1(format)});
        paperRow(jia, jiaBig, 1, QStringLiteral("选择题"));
        paperRow(yi, yiBig, 1, QStringLiteral("填空题"));
        // A failed ASSERT in a helper leaves the helper but not the test that called it, so the
        // test would go on with an unloaded paper and fail again further down.
        ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("期中卷")));
    }

    test::FixtureStoreBank bank;
    ui::FlexGrid grid;
    office::WordDoc doc;
};

TEST_F(GenerateOffice, TheGridAsShownIsThePaper)
{
    const qint64 jia = add(QStringLiteral("甲")), yi = add(QStringLiteral("乙")), bing = add(QStringLiteral("丙")),
                 ding = add(QStringLiteral("丁"));
    ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 试卷格式, 大题号) values (?, 0, '12111', 2)"),
                 {QStringLiteral("期中卷")});
    paperRow(jia, 1, 1, QStringLiteral("选择题"));
    paperRow(yi, 2, 1, QStringLiteral("填空题"));
    paperRow(bing, 2, 2, QStringLiteral("填空题"));
    paperRow(ding, 2, 3, QStringLiteral("填空题"));
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("期中卷")));

    {
        // A script without answers, since the move is not expected to ask anything.
        ScriptedMessageBoxes none;
        int first = 4, last = 4;
        // Moves the block from row 4 to row 4 up, so the order becomes 甲, 乙, 丁, 丙. The bank still
        // holds the old order.
        MoveMFGData(grid, first, last, 1); // 丁 above 丙
    }
    grid.setTextMatrix(3, 1, QStringLiteral("三")); // between two rows of 二: three headings
    grid.setTextMatrix(3, 4, QStringLiteral("x"));  // the document numbers the questions itself

    ScriptedMessageBoxes boxes{Answer::Ok};
    doc = GenerateFromGrid(ProgramBank(), ProgramPaper(), grid);
    ASSERT_FALSE(doc.isNull());
    ASSERT_EQ(boxes.shown().size(), 1);
    // Generating does not save the paper, and the message reminds the user of that.
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("导出完毕!\n\n试卷尚未保存，请保存试卷。"));
    // The headings follow the numerals in the grid, so 填空题 appears three times, as 二, 三 and 二
    // again. The questions count on from 1 to 4 across the headings and ignore the x typed above.
    // An empty paragraph stands before each heading and none follows the last answer.
    EXPECT_EQ(doc.text(), paras({QStringLiteral("期中卷"), StudentLine, {},
                                 QStringLiteral("一、选择题"), QStringLiteral("1.甲题干"), QStringLiteral("答案：甲答案"), {},
                                 QStringLiteral("二、填空题"), QStringLiteral("2.乙题干"), QStringLiteral("答案：乙答案"), {},
                                 QStringLiteral("三、填空题"), QStringLiteral("3.丁题干"), QStringLiteral("答案：丁答案"), {},
                                 QStringLiteral("二、填空题"), QStringLiteral("4.丙题干"), QStringLiteral("答案：丙答案")}))
        << doc.text().toStdString();
    // The header element now holds the number of headings generated, 4, and not the 2 stored in
    // the bank.
    EXPECT_EQ(ProgramPaper().SJZXPaper[0].bigNo, 4);
}

// The format dialog's new numeral style reaches the headings of the paper generated after it.
TEST_F(GenerateOffice, ANewStyleReachesTheHeadings)
{
    jiaYiPaper("11111", 1, 2);

    // The first digit of the code selects the numeral: 2 gives Ⅰ., 3 gives the name alone, 1 gives
    // 一、. The last case follows the style without numerals, so it also shows that they can be
    // brought back.
    const struct {
        const char* code;
        QString first, second;
    } cases[] = {
        {"21111", QStringLiteral("Ⅰ.选择题"), QStringLiteral("Ⅱ.填空题")},
        {"31111", QStringLiteral("选择题"), QStringLiteral("填空题")},
        {"12111", QStringLiteral("一、选择题"), QStringLiteral("二、填空题")},
    };
    for (const auto& c : cases) {
        // SJGSFromCode overwrites the header element in place, so the old format is copied first.
        // RenumberBigQuestions needs both the old and the new one.
        const PaperItem before = ProgramPaper().SJZXPaper[0];
        SJGSFromCode(QString::fromLatin1(c.code), ProgramPaper().SJZXPaper[0]);
        RenumberBigQuestions(grid, before, ProgramPaper().SJZXPaper[0]);
        ScriptedMessageBoxes boxes{Answer::Ok};
        // doc still holds the document of the round before, which is closed before the next one
        // takes its place.
        doc.close();
        doc = GenerateFromGrid(ProgramBank(), ProgramPaper(), grid);
        ASSERT_FALSE(doc.isNull());
        EXPECT_EQ(doc.text(), paras({QStringLiteral("期中卷"), StudentLine, {}, c.first, QStringLiteral("1.甲题干"),
                                     QStringLiteral("答案：甲答案"), {}, c.second, QStringLiteral("2.乙题干"),
                                     QStringLiteral("答案：乙答案")}))
            << c.code << ": " << doc.text().toStdString();
    }
}

// A question stored above the first big question (大题号 0) comes first, under no heading.
TEST_F(GenerateOffice, AQuestionAboveTheFirstBigQuestionHasNoHeading)
{
    jiaYiPaper("12111", 0, 1);
    ScriptedMessageBoxes boxes{Answer::Ok};
    doc = GenerateFromGrid(ProgramBank(), ProgramPaper(), grid);
    ASSERT_FALSE(doc.isNull());
    // The empty paragraph belongs to a heading, so none stands between the student line and
    // question 1. The first real heading is still 一, and the question numbers run on to 2.
    EXPECT_EQ(doc.text(), paras({QStringLiteral("期中卷"), StudentLine, QStringLiteral("1.甲题干"),
                                 QStringLiteral("答案：甲答案"), {}, QStringLiteral("一、填空题"),
                                 QStringLiteral("2.乙题干"), QStringLiteral("答案：乙答案")}))
        << doc.text().toStdString();
}

// Nothing was loaded, so the array is empty and the grid has its heading row alone. The user gets
// one message and the result is a null document.
TEST_F(GenerateOffice, NoPaperNoDocument)
{
    ScriptedMessageBoxes boxes{Answer::Ok};
    doc = GenerateFromGrid(ProgramBank(), ProgramPaper(), grid);
    EXPECT_TRUE(doc.isNull());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kNoPaper);
}

} // namespace
