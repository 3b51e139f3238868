// Loading papers into the paper centre's grid and array.
#include "PapersBank.h"

#include "core/windows/MDLMsFlexGrid.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;
using test::PapersBank;

namespace {

using Load = PapersBank;

// Each case stores the same three questions under its own paper name and loads them twice, once
// with ReadShiJuan alone and once with ShowShiJuan into the grid and the program's array. The
// formats differ only in the first digit, which must come back as the style.
TEST_F(Load, AssembledPapersInEveryFormat)
{
    for (int id = 1; id <= 4; ++id)
        question(id, QStringLiteral("题目%1").arg(id));
    struct Case {
        const char* name;
        QVariant format;  // invalid: no header row
        QStringList numerals; // column 1, in grid order
        int style;
    };
    // Style 1 numbers big questions 一, 二, style 2 uses Ⅰ, Ⅱ and style 3 leaves the numeral blank.
    // An empty format, a null one and a paper without a header row must all load exactly like
    // "12112".
    const Case cases[] = {
        {"一式", QStringLiteral("12112"), {"一", "一", "二"}, 1},
        {"二式", QStringLiteral("22112"), {"Ⅰ", "Ⅰ", "Ⅱ"}, 2},
        {"三式", QStringLiteral("32112"), {"", "", ""}, 3},
        {"空式", QStringLiteral(""), {"一", "一", "二"}, 1},
        {"无式", QVariant(QMetaType(QMetaType::QString)), {"一", "一", "二"}, 1},
        {"无头", QVariant(), {"一", "一", "二"}, 1},
    };
    // The bank is not emptied between cases, so the distinct names keep each paper at three
    // question rows.
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(name.toStdString());
        // A null string variant is still valid, so 无式 gets a header row; only 无头 goes without one.
        if (c.format.isValid())
            header(name, c.format);
        // Stored out of order: the load orders by 大题号, 小题号.
        const qint64 k3 = row(name, 3, 2, 1, QStringLiteral("解答题"), QStringLiteral("每题10分"));
        const qint64 k2 = row(name, 2, 1, 2, QStringLiteral("选择题"), QStringLiteral("每题3分"));
        // The row stored last has to come first: by 大题号 and 小题号 the order is k1, k2, k3.
        const qint64 k1 = row(name, 1, 1, 1, QStringLiteral("选择题"), QStringLiteral("每题3分"));

        const std::optional<LoadedPaper> p = ReadShiJuan(ProgramBank(), name);
        // ASSERT rather than EXPECT, because the lines below dereference the optional and index
        // its vectors.
        ASSERT_TRUE(p);
        ASSERT_EQ(p->rows.size(), 3u);
        ASSERT_EQ(p->paper.size(), 4u); // the header count is the question rows, with or without a header
        const PaperItem& head = p->paper[0];
        // The helper stores 大题号 2 in the header row, so 3 can only come from counting the question
        // rows.
        EXPECT_EQ(head.bigNo, 3);
        EXPECT_EQ(head.name, name);
        EXPECT_EQ(head.bigStyle, c.style);
        // These settings are the same for all six cases, so the three without a usable format must
        // get them as defaults.
        EXPECT_EQ(head.bigSep, QStringLiteral("、"));
        EXPECT_EQ(head.smallRight, QStringLiteral("."));
        EXPECT_EQ(head.continuity, 1);
        EXPECT_EQ(head.answerPlace, 2);

        ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, name));
        // column() skips the heading row. Column 0 runs through the whole paper, while column 4
        // starts again at 1 with big question 二, hence 1, 2, 1.
        EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(column(1), c.numerals);
        EXPECT_EQ(column(2), (QStringList{"选择题", "选择题", "解答题"}));
        EXPECT_EQ(column(3), (QStringList{"每题3分", "每题3分", "每题10分"}));
        EXPECT_EQ(column(4), (QStringList{"1", "2", "1"}));
        EXPECT_EQ(column(kFirstTimuCol), (QStringList{"1", "2", "3"}));
        // Each text must stand beside its own 库编号, although the paper rows were stored in the
        // reverse order.
        EXPECT_EQ(column(kFirstTimuCol + colQuestionText), (QStringList{"题目1", "题目2", "题目3"}));
        // The chapter comes from timu: the copy in the paper row says "三" and is not used while
        // the question exists.
        EXPECT_EQ(column(kFirstTimuCol + colChapter), (QStringList{"第一章", "第一章", "第一章"}));
        // A row's identity is its 组卷 key, its 库编号 and its big question number, so the third grid
        // row, stored first, is {k3, 3, 2}.
        EXPECT_EQ(RowId(grid, 1), (PaperRowId{k1, 1, 1}));
        EXPECT_EQ(RowId(grid, 2), (PaperRowId{k2, 2, 1}));
        EXPECT_EQ(RowId(grid, 3), (PaperRowId{k3, 3, 2}));

        // Element 0 is the paper's header and elements 1 to 3 match grid rows 1 to 3, so a grid
        // row number also indexes the array.
        ASSERT_EQ(ProgramPaper().SJZXPaper.size(), 4u);
        EXPECT_EQ(ProgramPaper().SJZXPaper[0].bigStyle, c.style);
        EXPECT_EQ(ProgramPaper().SJZXPaper[3].bigNo, 2);
        EXPECT_EQ(ProgramPaper().SJZXPaper[3].seqText, c.numerals[2]);
        // In a question's element the name is that of its big question; in element 0 it is the
        // paper's name.
        EXPECT_EQ(ProgramPaper().SJZXPaper[3].name, QStringLiteral("解答题"));
        EXPECT_EQ(ProgramPaper().SJZXPaper[3].note, QStringLiteral("每题10分"));
        EXPECT_EQ(ProgramPaper().SJZXPaper[2].smallNo, 2);
        EXPECT_EQ(ProgramPaper().SJZXPaper[2].values[colId].toString(), QStringLiteral("2"));
        EXPECT_EQ(ProgramPaper().SJZXPaper[2].values[colQuestionText].toString(), QStringLiteral("题目2"));
    }
    // The texts 题目1 to 题目3 differ only in their last character, yet six loads raise no warning of
    // near duplicates.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A header row alone is a paper with no questions and loads; a name with no row at all fails and
// must leave the earlier load untouched.
TEST_F(Load, HeaderWithoutQuestionsAndNoPaperAtAll)
{
    question(1, QStringLiteral("题目1"));
    header(QStringLiteral("乙"));
    row(QStringLiteral("乙"), 1, 1, 1);
    // Puts a question row into the grid first, so that the empty paper below has something to
    // clear.
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("乙")));

    header(QStringLiteral("空卷"), QStringLiteral("22112"));
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("空卷")));
    // Only the heading row is left, and the array keeps only its header element, with a count of 0
    // and the style read from "22112".
    EXPECT_EQ(grid.rows(), 1);
    ASSERT_EQ(ProgramPaper().SJZXPaper.size(), 1u);
    EXPECT_EQ(ProgramPaper().SJZXPaper[0].bigNo, 0);
    EXPECT_EQ(ProgramPaper().SJZXPaper[0].bigStyle, 2);

    // A name without any row loads nothing: grid, array and the row picked for replacement stay.
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("乙")));
    // Set after the load, since a successful load resets it to 0.
    ProgramPaper().ReplaceRow = 1;
    EXPECT_FALSE(ReadShiJuan(ProgramBank(), QStringLiteral("无此卷")));
    EXPECT_FALSE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("无此卷")));
    EXPECT_EQ(ProgramPaper().ReplaceRow, 1);
    // Two rows are the heading and the one question of 乙, still in place after the failed load.
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(ProgramPaper().SJZXPaper[0].name, QStringLiteral("乙"));
    // Names are data: a quote or a pattern character finds only its own paper.
    EXPECT_FALSE(ReadShiJuan(ProgramBank(), QStringLiteral("乙' or '1'='1")));
    EXPECT_FALSE(ReadShiJuan(ProgramBank(), QStringLiteral("%")));
}

// A question gone from timu: "已删除" and the paper row's copies, nothing of another question, and
// the row still knows its 组卷 row and the 库编号 stored there.
TEST_F(Load, DeletedQuestionShowsTheCopiesOfItsPaperRow)
{
    // Only 1 and 3 exist in timu; 57 is never stored there and stands between them, so values
    // slipping over from either neighbour would show.
    question(1, QStringLiteral("题目1"));
    question(3, QStringLiteral("题目3"));
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1);
    const qint64 gone = row(QStringLiteral("甲"), 57, 1, 2, QStringLiteral("填空"), QStringLiteral("说明"));
    row(QStringLiteral("甲"), 3, 1, 3);
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    ASSERT_EQ(grid.rows(), 4);
    // The identity still holds 57 although the 库编号 cell shows the mark, so code that needs the
    // stored number has to ask RowId and not the cell.
    EXPECT_EQ(RowId(grid, 2), (PaperRowId{gone, 57, 1}));
    for (int c = 0; c < kPaperGridCols; ++c) {
        const int f = c - kFirstTimuCol;
        // Columns left of kFirstTimuCol have a negative f and keep their own value here; columns
        // 1, 2 and 4 are checked after the loop.
        QString expected = grid.textMatrix(2, c);
        switch (f) {
        case colId: expected = kDeletedMark; break;
        // The copies written by row() differ from what question() stores, 填空题 against 选择题 for
        // instance, so each value shows which table it came from.
        case colType: expected = QStringLiteral("填空题"); break;
        case colEdition: expected = QStringLiteral("北师版"); break;
        case colChapter: expected = QStringLiteral("三"); break;
        case colSection: expected = QStringLiteral("四"); break;
        case colPoints: expected = QStringLiteral("函数"); break;
        case colDifficulty: expected = QStringLiteral("较难"); break;
        case colExamType: expected = QStringLiteral("月考"); break;
        default:
            // Question columns without a copy in the paper row, such as the text, must be empty.
            if (f >= 0)
                expected = QString();
        }
        EXPECT_EQ(grid.textMatrix(2, c), expected) << "column " << c;
    }
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("一"));
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("填空"));
    EXPECT_EQ(grid.textMatrix(2, 4), QStringLiteral("2"));
    // The array gets the same mark and the same empty text as the grid.
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].values[colId].toString(), kDeletedMark);
    EXPECT_EQ(ProgramPaper().SJZXPaper[2].values[colQuestionText].toString(), QString());
}

// Questions 1 and 3 differ by one trailing blank and stand in different big questions, so the
// check has to compare across the whole paper. Question 2 is unrelated and must not be listed.
TEST_F(Load, NearDuplicatesAreReportedInOneBox)
{
    const QString text = QStringLiteral("已知函数f(x)=x²+2x+1，求f(x)的最小值及取得最小值时x的值。");
    question(1, text);
    question(2, QStringLiteral("下列各组词语中，加点字的读音全都正确的一项是哪一项？"));
    question(3, text + QStringLiteral(" "));
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1);
    row(QStringLiteral("甲"), 2, 1, 2);
    row(QStringLiteral("甲"), 3, 2, 1);
    // The answer has to be scripted before the load, because an unscripted box fails the test.
    boxes.answer(ui::Answer::Ok);
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    ASSERT_EQ(boxes.shown().size(), 1);
    const QString box = boxes.shown()[0].text;
    EXPECT_TRUE(box.startsWith(QStringLiteral("下列题目相似度极高，可能是重题 \n\n"))) << box.toStdString();
    // Two of the three line breaks belong to the heading tested above, which leaves one for the
    // list.
    EXPECT_EQ(box.count(u'\n'), 3) << box.toStdString(); // one pair
    EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(boxes.shown()[0].scrolling); // a long paper's list scrolls

    // A whole paper is not checked.
    exec(QStringLiteral("update timu set 试题来源=?"), {QStringLiteral("整")});
    // The update gave all three questions the source 整, so the near duplicates are both in this
    // paper. No second answer is scripted, and the box count must stay at 1.
    EXPECT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整"), WholePaperOrder::ByNumber));
    EXPECT_EQ(boxes.shown().size(), 1);
}

// Every load forgets the row the main window's replacement aimed at.
TEST_F(Load, EveryLoadForgetsTheReplacementRow)
{
    // The source 整 lets one question serve both the assembled paper and the whole paper.
    question(1, QStringLiteral("a"), QStringLiteral("选择题"), 1, QStringLiteral("整"));
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1);
    ProgramPaper().ReplaceRow = 1;
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
    // Set again before each load, since the load before has already cleared it.
    ProgramPaper().ReplaceRow = 1;
    ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整"), WholePaperOrder::ByNumberThenId));
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
    ProgramPaper().ReplaceRow = 1;
    // A source without questions still counts as a load: it returns true and clears the row,
    // unlike ShowShiJuan with an unknown name.
    ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("无题"), WholePaperOrder::ByNumber));
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
}

// ShowRS builds a paper straight from timu by 试题来源, with every question in big question 一 and no
// 组卷 rows behind it.
TEST_F(Load, WholePaperIsOneBigQuestionInEitherOrder)
{
    question(1, QStringLiteral("a"));
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1, QStringLiteral("名"), QStringLiteral("说明"));
    // Fills the grid with a big question name and note first, so that leftovers would show in
    // columns 2 and 3 below.
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));

    // 题号 2, 1, 1, 3 for 库编号 10..13, and one question of another source.
    const double numbers[] = {2, 1, 1, 3};
    for (int i = 0; i < 4; ++i)
        question(10 + i, QStringLiteral("整%1").arg(i), QStringLiteral("选择题"), numbers[i], QStringLiteral("整卷's"));
    // 整卷 is the beginning of 整卷's, so a match on part of the source would bring in a fifth row.
    question(20, QStringLiteral("别"), QStringLiteral("选择题"), 1, QStringLiteral("整卷"));
    for (WholePaperOrder order : {WholePaperOrder::ByNumberThenId, WholePaperOrder::ByNumber}) {
        ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整卷's"), order));
        EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(column(1), (QStringList{"一", "一", "一", "一"}));
        EXPECT_EQ(column(2), (QStringList{"", "", "", ""}));
        EXPECT_EQ(column(3), (QStringList{"", "", "", ""}));
        EXPECT_EQ(column(4), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(column(kFirstTimuCol + colQuestionNo), (QStringList{"1", "1", "2", "3"}));
        // Questions 11 and 12 share 题号 1 and ByNumber promises no order between them, so the first
        // two rows are skipped. Then come 10 with 题号 2 and 13 with 题号 3.
        EXPECT_EQ(column(kFirstTimuCol + colId).mid(2), (QStringList{"10", "13"}));
        // The key is 0 because no 组卷 row stands behind the question.
        EXPECT_EQ(RowId(grid, 4), (PaperRowId{0, 13, 1}));
        ASSERT_EQ(ProgramPaper().SJZXPaper.size(), 5u);
        EXPECT_EQ(ProgramPaper().SJZXPaper[0].bigNo, 4);
        EXPECT_EQ(ProgramPaper().SJZXPaper[0].name, QStringLiteral("整卷's"));
        // A whole paper has no stored format, so its header must encode to the default.
        EXPECT_EQ(SJGSToCode(ProgramPaper().SJZXPaper[0]), QStringLiteral("12112"));
        EXPECT_TRUE(ProgramPaper().SJZXPaper[1].values[colId].isNull()); // generation fills them from the grid
    }
    ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整卷's"), WholePaperOrder::ByNumberThenId));
    // With 库编号 as the second key the tie is settled: 11 and 12 with 题号 1, then 10, then 13.
    EXPECT_EQ(column(kFirstTimuCol + colId), (QStringList{"11", "12", "10", "13"}));

    // A source without questions: the grid keeps its heading row only.
    ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("无"), WholePaperOrder::ByNumber));
    EXPECT_EQ(grid.rows(), 1);
}

// ReNewXuHao numbers by runs of equal text in column 1, not by big question, so a big question
// split by a move starts again at 1 in each part.
TEST_F(Load, RenumberingAfterMovesFollowsTheRunsOfColumnOne)
{
    for (int id = 1; id <= 5; ++id)
        question(id, QStringLiteral("题%1").arg(id));
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1);
    row(QStringLiteral("甲"), 2, 1, 2);
    row(QStringLiteral("甲"), 3, 1, 3);
    row(QStringLiteral("甲"), 4, 2, 1);
    row(QStringLiteral("甲"), 5, 2, 2);
    ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
    int first = 3, last = 3;
    // The last argument is the number of rows to move up: from row 3 by 2 to row 1, which gives 3,
    // 1, 2, 4, 5.
    MoveMFGData(grid, first, last, 2); // question 3 to the top of big question 一
    first = 4;
    last = 4;
    // Row 4 goes up by one, past question 2, which gives 3, 1, 4, 2, 5.
    MoveMFGData(grid, first, last, 1); // question 4 up into big question 一
    ReNewXuHao(grid);
    EXPECT_EQ(column(kFirstTimuCol), (QStringList{"3", "1", "4", "2", "5"}));
    // The hidden identities must move with the visible cells, or a later delete would reach the
    // wrong 组卷 row.
    EXPECT_EQ(storedIds(), (QList<qint64>{3, 1, 4, 2, 5}));
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4", "5"}));
    // Column 1 travels with its row and is not rewritten. The runs are 一一, 二, 一, 二, so column 4
    // becomes 1, 2, 1, 1, 1.
    EXPECT_EQ(column(1), (QStringList{"一", "一", "二", "一", "二"}));
    EXPECT_EQ(column(4), (QStringList{"1", "2", "1", "1", "1"}));
    // Style 3: one run through the paper.
    for (int r = 1; r < grid.rows(); ++r)
        grid.setTextMatrix(r, 1, QString());
    // With column 1 blank everywhere all five rows form a single run, so the count never restarts.
    ReNewXuHao(grid);
    EXPECT_EQ(column(4), (QStringList{"1", "2", "3", "4", "5"}));
}

} // namespace
