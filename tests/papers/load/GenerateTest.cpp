// The grid as the window shows it becomes the paper array generation reads.
#include "PapersBank.h"

#include "core/windows/MDLMsFlexGrid.h"
#include "papers/PaperGenerate.h"
#include "platform/os/Error.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;
using test::PapersBank;

namespace {

using Generate = PapersBank;

// Checks GridToPaper, which turns the grid as shown into the array that generation reads, and
// RenumberBigQuestions, which rewrites the numerals after a change of format. The tests load a
// paper with ShowShiJuan or ShowRS, edit cells as a user would, convert, and look at the elements.
// Element 0 of the array is the paper's header and the questions follow from 1, so seqTexts starts
// at 1. The header is carried over from the array already loaded, which is why a paper must be
// loaded before converting.
QStringList seqTexts(const Paper& p)
{
    QStringList out;
    for (size_t i = 1; i < p.size(); ++i)
        out << p[i].seqText;
    return out;
}

// Follows edits of order, numeral, small number and question text from the grid into the array.
// After the move the rows hold questions 1, 2, 4, 3, and the later cell edits refer to these new
// positions.
TEST_F(Generate, GridRowsInTheirShownOrderWithEdits)
{
    for (int id = 1; id <= 4; ++id)
        question(id, QStringLiteral("题%1").arg(id));
    // The format field holds the five-digit code with the template's file name directly behind it.
    header(QStringLiteral("甲"), QStringLiteral("21322模板.doc"));
    row(QStringLiteral("甲"), 1, 1, 1, QStringLiteral("选择题"));
    row(QStringLiteral("甲"), 2, 2, 1, QStringLiteral("填空题"), QStringLiteral("每空2分"));
    row(QStringLiteral("甲"), 3, 2, 2, QStringLiteral("填空题"), QStringLiteral("每空2分"));
    row(QStringLiteral("甲"), 4, 2, 3, QStringLiteral("填空题"), QStringLiteral("每空2分"));
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    ProgramPaper().SJZXPaper[0].templateName = QStringLiteral("别的.doc"); // as the format dialog leaves it

    int first = 4, last = 4;
    MoveMFGData(grid, first, last, 1); // question 4 above question 3
    grid.setTextMatrix(3, 1, QStringLiteral("Ⅲ")); // an edited numeral between two "Ⅱ" rows
    // A small number is read from the leading digits, so 7题 gives 7, while abc in row 4 gives 0.
    grid.setTextMatrix(2, 4, QStringLiteral("7题"));
    grid.setTextMatrix(4, 4, QStringLiteral("abc"));
    // The timu fields start at column kFirstTimuCol. The array must take this edited text and not
    // the one in the bank.
    grid.setTextMatrix(1, kFirstTimuCol + colQuestionText, QStringLiteral("改过"));

    ASSERT_TRUE(GridToPaper(grid, ProgramPaper().SJZXPaper));
    // One header element plus four questions.
    ASSERT_EQ(ProgramPaper().SJZXPaper.size(), 5u);
    const PaperItem& head = ProgramPaper().SJZXPaper[0];
    // The header counts headings and not distinct numerals: Ⅰ, Ⅱ, Ⅲ and the second Ⅱ make 4.
    EXPECT_EQ(head.bigNo, 4);
    EXPECT_EQ(head.name, QStringLiteral("甲"));
    EXPECT_EQ(head.bigStyle, 2);
    EXPECT_EQ(head.smallLeft, QStringLiteral("("));
    EXPECT_EQ(head.continuity, 2);
    // The template name comes from the array as it stood, not from the stored format field, so a
    // choice made in the format dialog is not lost.
    EXPECT_EQ(head.templateName, QStringLiteral("别的.doc"));
    // Three headings follow from the numerals: Ⅱ, Ⅲ, Ⅱ after Ⅰ.
    EXPECT_EQ(seqTexts(ProgramPaper().SJZXPaper), (QStringList{"Ⅰ", "Ⅱ", "Ⅲ", "Ⅱ"}));
    // Each question's 大题号 is read back from its numeral, Ⅲ as 3 and Ⅱ as 2. The edit therefore
    // changed row 3 and left the row after it in big question 2.
    EXPECT_EQ(ProgramPaper().SJZXPaper[3].bigNo, 3);
    EXPECT_EQ(ProgramPaper().SJZXPaper[4].bigNo, 2);
    EXPECT_EQ(ProgramPaper().SJZXPaper[3].values[colId].toString(), QStringLiteral("4"));
    EXPECT_EQ(ProgramPaper().SJZXPaper[4].values[colId].toString(), QStringLiteral("3"));
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].name, QStringLiteral("填空题"));
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].note, QStringLiteral("每空2分"));
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].smallNo, 7);
    EXPECT_EQ(ProgramPaper().SJZXPaper[4].smallNo, 0);
    EXPECT_EQ(ProgramPaper().SJZXPaper[1].values[colQuestionText].toString(), QStringLiteral("改过"));
}

TEST_F(Generate, StyleThreeAndWholePapersHaveNoNumeralNumber)
{
    // Both questions get the source 整, by which the second half of the test loads them as a whole
    // paper.
    for (int id = 1; id <= 2; ++id)
        question(id, QStringLiteral("题%1").arg(id), QStringLiteral("选择题"), id, QStringLiteral("整"));
    header(QStringLiteral("卷"), QStringLiteral("32112"));
    row(QStringLiteral("卷"), 1, 1, 1, QStringLiteral("卷Ⅰ"));
    row(QStringLiteral("卷"), 2, 2, 1, QStringLiteral("卷Ⅱ"));
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("卷")));
    ASSERT_TRUE(GridToPaper(grid, ProgramPaper().SJZXPaper));
    // Style 3 shows no numerals, so there is nothing to read a number from, and 大题号 becomes -1.
    // The names 卷Ⅰ and 卷Ⅱ are still taken over.
    EXPECT_EQ(seqTexts(ProgramPaper().SJZXPaper), (QStringList{"", ""}));
    EXPECT_EQ(ProgramPaper().SJZXPaper[1].bigNo, -1);
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].bigNo, -1);
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].name, QStringLiteral("卷Ⅱ"));

    // Loads a whole paper over the one before, replacing its format as well: the header code ends
    // as 12112 and not 32112. All questions stand under one 一 without a name, with small numbers 1
    // and 2.
    ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整"), WholePaperOrder::ByNumber));
    ASSERT_TRUE(GridToPaper(grid, ProgramPaper().SJZXPaper));
    EXPECT_EQ(seqTexts(ProgramPaper().SJZXPaper), (QStringList{"一", "一"}));
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].bigNo, 1);
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].smallNo, 2);
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].name, QString());
    EXPECT_EQ(SJGSToCode(ProgramPaper().SJZXPaper[0]), QStringLiteral("12112"));
}

// A new format's style reaches column 1: numerals (edited ones too) and cells that show their stored
// 大题号 are written anew, other edited text stays; a row above the first big question keeps 0.
TEST_F(Generate, ANewStyleRewritesTheNumerals)
{
    for (int id = 1; id <= 4; ++id)
        question(id, QStringLiteral("题%1").arg(id));
    header(QStringLiteral("甲"), QStringLiteral("32112"));
    // 大题号 0 puts this question above the first big question. The 13 below is a number that both
    // numeral styles show as plain digits.
    row(QStringLiteral("甲"), 1, 0, 1, QStringLiteral("选择题"));
    row(QStringLiteral("甲"), 2, 1, 1, QStringLiteral("选择题"));
    row(QStringLiteral("甲"), 3, 2, 1, QStringLiteral("填空题"));
    row(QStringLiteral("甲"), 4, 13, 1, QStringLiteral("解答题"));
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    ASSERT_EQ(column(1), (QStringList{"", "", "", ""}));

    // Each step starts from the state the step before left. Style 3 empties the column and the
    // last step fills it again, which works only if the numbers come from somewhere other than the
    // visible cells.
    const struct {
        const char* code;
        QStringList numerals;
    } steps[] = {
        {"12112", {"O", "一", "二", "13"}},
        {"22112", {"O", "Ⅰ", "Ⅱ", "13"}},
        {"32112", {"", "", "", ""}},
        {"12112", {"O", "一", "二", "13"}},
    };
    for (const auto& step : steps) {
        // Copied before SJGSFromCode changes the header in place, because the renumbering compares
        // the old style with the new one.
        const PaperItem before = ProgramPaper().SJZXPaper[0];
        SJGSFromCode(QString::fromLatin1(step.code), ProgramPaper().SJZXPaper[0]);
        RenumberBigQuestions(grid, before, ProgramPaper().SJZXPaper[0]);
        EXPECT_EQ(column(1), step.numerals) << step.code;
    }

    // Edited cells: a numeral follows the style, other text stays.
    grid.setTextMatrix(2, 1, QStringLiteral("三"));
    // Not a numeral in any style, so the renumbering must leave it alone.
    grid.setTextMatrix(3, 1, QStringLiteral("甲"));
    const PaperItem before = ProgramPaper().SJZXPaper[0];
    SJGSFromCode(QStringLiteral("22112"), ProgramPaper().SJZXPaper[0]);
    RenumberBigQuestions(grid, before, ProgramPaper().SJZXPaper[0]);
    EXPECT_EQ(column(1), (QStringList{"O", "Ⅲ", "甲", "13"}));

    // Generation keeps the first row above the first big question, the edited one without a number.
    ASSERT_TRUE(GridToPaper(grid, ProgramPaper().SJZXPaper));
    // Reading the column back gives O as 0, Ⅲ as 3 and 13 as 13, while 甲 is no number and gives
    // -1. So 0 means above the first big question and -1 means no number, and the two must not be
    // mixed up.
    EXPECT_EQ(ProgramPaper().SJZXPaper[1].bigNo, 0);
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].bigNo, 3);
    EXPECT_EQ(ProgramPaper().SJZXPaper[3].bigNo, -1);
    EXPECT_EQ(ProgramPaper().SJZXPaper[4].bigNo, 13);
}

// No paper, an emptied paper, an unreadable numeral: the array generation would use stays as it was.
TEST_F(Generate, RefusalsLeaveTheArray)
{
    // A small array with recognisable values. Every refused conversion is checked against it.
    Paper before(2);
    before[0].name = QStringLiteral("旧卷");
    before[0].bigNo = 1;
    before[1].seqText = QStringLiteral("一");
    Paper paper = before;
    EXPECT_FALSE(GridToPaper(grid, paper)); // heading row only
    EXPECT_EQ(paper.size(), 2u);
    EXPECT_EQ(paper[0].name, QStringLiteral("旧卷"));

    question(1, QStringLiteral("题"));
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1);
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    // This time the grid has a paper and the target array is empty. Without element 0 there is no
    // name or format to carry over, so the call returns false and adds nothing.
    Paper none;
    EXPECT_FALSE(GridToPaper(grid, none)); // no header element to keep
    EXPECT_TRUE(none.empty());

    // A number too large to be read as 大题号 raises Error instead of returning false.
    grid.setTextMatrix(1, 1, QStringLiteral("99999"));
    paper = before;
    EXPECT_THROW(GridToPaper(grid, paper), Error);
    // The exception must leave both the size and the contents as they were, so the conversion may
    // not write into the caller's array before every row has been read.
    EXPECT_EQ(paper.size(), 2u);
    EXPECT_EQ(paper[1].seqText, QStringLiteral("一"));
}

} // namespace
