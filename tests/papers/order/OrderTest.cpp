// The reordering's logic without the office: one monitor pass over a document's lines, the summary,
// the paper's rows as the document is built from them, and applying an order to 组卷.
#include "core/bank/MDLWord.h"
#include "core/bank/OpenBank.h"
#include "papers/PaperOrder.h"
#include "papers/load/PapersBank.h"
#include "platform/os/Error.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;

namespace {

const QString kXZ = QStringLiteral("选择题");
const QString kTK = QStringLiteral("填空题");

QString info(int n, const QString& type, qint64 id) { return WordPaiXuInfo(n, type, id); }

// Key first, 库编号 second: both are qint64, so the compiler would accept them swapped. The last
// field, deleted, is false for each row built here; ApplyOrderTest covers a deleted one.
OrderRow row(qint64 key, qint64 id, const QString& type, int big)
{
    return OrderRow{PaperRowId{key, id}, type, big, false};
}

// Questions 11 and 12 (选择题) in big question 1, 13 (填空题) in big question 2.
const std::vector<OrderRow> kPaper = {row(1, 11, kXZ, 1), row(2, 12, kXZ, 1), row(3, 13, kTK, 2)};

// The big question number is the count of markers met so far, whatever number a marker shows: a
// second marker reading 7 is rewritten to 2. Information lines are numbered from 1 through the
// whole document, not per big question.
TEST(OrderPass, ReadsTheDocumentsLines)
{
    const QString m1 = BigMarker(1), m2 = BigMarker(2);
    struct Case {
        const char* what;
        QStringList lines;
        std::vector<OrderEntry> entries;
        // Paragraph number, counted from 1, and its new text, just for paragraphs that have to
        // change. In the first case the second marker is the eighth line, hence {8, m2}.
        std::vector<OrderRewrite> rewrites;
        // The defaults describe a pass without a problem, so the clean cases leave the last three
        // fields out. In these cases a paragraph is given for Repeated but not for Unknown or
        // TooMany.
        OrderProblem problem = OrderProblem::None;
        qint64 problemId = 0;
        int problemParagraph = 0;
    };
    // In the moved-block case question 13 carries number 3 at paragraph 3 but is met first, so its
    // line becomes info(1, 填空题, 13), and 11 and 12 shift to 2 and 3. The entry for 99 has an empty
    // type although its line says 选择题, as no row of kPaper holds it. A fourth information line
    // gives TooMany even though its 14 is unknown too.
    const Case cases[] = {
        {"markers as first written get the canonical form",
         {"", "[题目标志：第1大题]", info(1, kXZ, 11), "题", "答案：甲", info(2, kXZ, 12), "题",
          "[题目标志：第2大题]", info(3, kTK, 13), "题", ""},
         {{1, 11, kXZ}, {1, 12, kXZ}, {2, 13, kTK}},
         {{2, m1}, {8, m2}}},
        {"a canonical document stays as it is",
         {"", m1, info(1, kXZ, 11), info(2, kXZ, 12), m2, info(3, kTK, 13), ""},
         {{1, 11, kXZ}, {1, 12, kXZ}, {2, 13, kTK}},
         {}},
        {"a marker with text around it and a marker's number edited",
         {"前[题目标志：第 1 大题]", info(1, kXZ, 11), "[题目标志：第 7 大题]", info(2, kXZ, 12), info(3, kTK, 13)},
         {{1, 11, kXZ}, {2, 12, kXZ}, {2, 13, kTK}},
         {{1, m1}, {3, m2}}},
        {"block 3 moved above block 1",
         {"", m1, info(3, kTK, 13), info(1, kXZ, 11), info(2, kXZ, 12), m2},
         {{1, 13, kTK}, {1, 11, kXZ}, {1, 12, kXZ}},
         {{3, info(1, kTK, 13)}, {4, info(2, kXZ, 11)}, {5, info(3, kXZ, 12)}}},
        {"a block under the next marker",
         {"", m1, info(1, kXZ, 11), m2, info(2, kXZ, 12), info(3, kTK, 13)},
         {{1, 11, kXZ}, {2, 12, kXZ}, {2, 13, kTK}},
         {}},
        {"a block above the first marker",
         {"", info(2, kXZ, 12), m1, info(1, kXZ, 11), m2, info(3, kTK, 13)},
         {{0, 12, kXZ}, {1, 11, kXZ}, {2, 13, kTK}},
         {{2, info(1, kXZ, 12)}, {4, info(2, kXZ, 11)}}},
        {"a block deleted",
         {"", m1, info(1, kXZ, 11), m2, info(3, kTK, 13)},
         {{1, 11, kXZ}, {2, 13, kTK}},
         {{5, info(2, kTK, 13)}}},
        {"numbers with blanks read as numbers",
         {"[题目标志：题号= 1 ，题型=选择题，库编号= 1 1 ]"},
         {{0, 11, kXZ}},
         {}},
        {"a block copied right after itself ends the pass at the copy",
         {"", m1, info(2, kXZ, 11), "题", info(2, kXZ, 11), info(3, kXZ, 12)},
         {{1, 11, kXZ}},
         {{3, info(1, kXZ, 11)}},
         OrderProblem::Repeated, 11, 5},
        {"a 库编号 the paper does not hold",
         {m1, info(1, kXZ, 11), info(2, kXZ, 99), info(3, kXZ, 12)},
         {{1, 11, kXZ}, {1, 99, ""}, {1, 12, kXZ}},
         {},
         OrderProblem::Unknown, 99},
        {"库编号 0 is none of the paper's",
         {info(1, kXZ, 0)},
         {{0, 0, ""}},
         {},
         OrderProblem::Unknown, 0},
        {"a repeat outranks an unknown 库编号 met before it",
         {info(1, kXZ, 99), info(2, kXZ, 11), info(3, kXZ, 11)},
         {{0, 99, ""}, {0, 11, kXZ}},
         {},
         OrderProblem::Repeated, 11, 3},
        {"more information lines than the paper has questions",
         {info(1, kXZ, 11), info(2, kXZ, 12), info(3, kTK, 13), info(4, kXZ, 14)},
         {{0, 11, kXZ}, {0, 12, kXZ}, {0, 13, kTK}, {0, 14, ""}},
         {},
         OrderProblem::TooMany},
        {"no marker at all", {"", "只有文字", ""}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OrderPass pass = ReadOrderPass(c.lines, kPaper);
        // Entries and rewrites are checked for passes with a problem as well: the copied block
        // still yields the rewrite of paragraph 3, met before the pass stops at paragraph 5.
        EXPECT_EQ(pass.entries, c.entries);
        EXPECT_EQ(pass.rewrites, c.rewrites);
        EXPECT_EQ(pass.problem, c.problem);
        EXPECT_EQ(pass.complete(), c.problem == OrderProblem::None);
        EXPECT_EQ(pass.problemId, c.problemId);
        EXPECT_EQ(pass.problemParagraph, c.problemParagraph);
    }
}

TEST(OrderPass, LinesAreParagraphsAndTheSummaryCountsTypesInOrderMet)
{
    // The literal is split before c because \x07c would be read as one hex escape, 0x7c. The final
    // \r leaves an empty last item, and \x07 stays at the head of the paragraph it precedes.
    EXPECT_EQ(OrderLines(QStringLiteral("a\rb\r\x07" "c\r")), QStringList({"a", "b", "\x07" "c", ""}));
    EXPECT_EQ(OrderSummary({{1, 11, kXZ}, {1, 12, kXZ}, {2, 13, kTK}}),
              QStringLiteral("总题数 3\n\n选择题  2\n填空题  1\n\n"));
    // Question 13 is met first, so 填空题 leads; the list follows first appearance, not the number of
    // questions.
    EXPECT_EQ(OrderSummary({{1, 13, kTK}, {1, 11, kXZ}}), QStringLiteral("总题数 2\n\n填空题  1\n选择题  1\n\n"));
    EXPECT_EQ(OrderSummary({}), QStringLiteral("总题数 0\n\n\n"));
}

// The paper has 11 and 12 in big question 1, 13 and 14 in big question 2, with 小题号 starting again
// at 1 in each. rows is read once in SetUp, so a test that changes 组卷 later passes ApplyOrder
// outdated rows.
class ApplyOrderTest : public test::PapersBank {
protected:
    void SetUp() override
    {
        PapersBank::SetUp();
        for (qint64 id : {11, 12, 13})
            question(id, QStringLiteral("题%1").arg(id), id == 13 ? kTK : kXZ);
        headerKey = header(paper);
        row(paper, 11, 1, 1, QStringLiteral("选择"));
        row(paper, 12, 1, 2, QStringLiteral("选择"), QStringLiteral("每题3分"));
        row(paper, 13, 2, 1, QStringLiteral("填空"));
        row(paper, 14, 2, 2, QStringLiteral("填空")); // gone from timu
        // Another paper holding 12 keeps it whatever happens here.
        header(QStringLiteral("别卷"));
        row(QStringLiteral("别卷"), 12, 1, 1);
        ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, paper));
        rows = OrderRowsFromGrid(ProgramBank(), grid, paper);
    }

    // 库编号, 大题号, 小题号, 大题名称 of the paper's question rows in load order.
    QList<QVariantList> stored() const
    {
        // Sorting by 大题号 first puts a question with 大题号 0 ahead of those with 1, whatever its 小题号;
        // 编号 settles ties. 库编号>0 leaves the header row out.
        return ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 大题号, 小题号, 大题名称 from 组卷 where 试卷名=? and "
                                        "库编号>0 order by 大题号, 小题号, 编号"),
                         {paper});
    }
    // Gives 1 while the header row still has 大题号 2 and no 小题号, and 0 once it has been deleted or
    // renumbered.
    int headerRows() const
    {
        return count(QStringLiteral("select count(*) from 组卷 where 编号=? and 库编号=0 and 大题号=2 and 小题号 is "
                                    "null"),
                     {headerKey});
    }

    const QString paper = QStringLiteral("期中卷");
    qint64 headerKey = 0;
    std::vector<OrderRow> rows;
};

TEST_F(ApplyOrderTest, RowsCarryTheirStoredBigQuestionAndDeletion)
{
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].bigNo, 1);
    EXPECT_EQ(rows[2].bigNo, 2);
    EXPECT_EQ(rows[2].type, kTK);
    EXPECT_FALSE(rows[2].deleted);
    // 14 has no timu row, yet it is loaded, marked deleted and carries a real key, so an order can
    // keep or drop it like the others.
    EXPECT_TRUE(rows[3].deleted);
    EXPECT_EQ(rows[3].id.storedId, 14);
    EXPECT_GT(rows[3].id.key, 0);
}

// The 小题号 written is the entry's position in the whole order: 13 had 1 within big question 2 and
// gets 3 as the third entry. A row that no entry names is deleted. In the last case 13 is the
// second entry and has big question 0, so it is stored as (0, 2) and loads before (1, 1).
TEST_F(ApplyOrderTest, WritesSwapsDeletesAndMoves)
{
    using V = QVariantList;
    struct Case {
        const char* what;
        std::vector<OrderEntry> entries;
        QList<QVariantList> after;
    };
    const Case cases[] = {
        {"swap within big question 1",
         {{1, 12, kXZ}, {1, 11, kXZ}, {2, 13, kTK}, {2, 14, kTK}},
         {V{12, 1, 1, "选择"}, V{11, 1, 2, "选择"}, V{13, 2, 3, "填空"}, V{14, 2, 4, "填空"}}},
        {"12 dropped; 小题号 is the position in the document",
         {{1, 11, kXZ}, {2, 13, kTK}, {2, 14, kTK}},
         {V{11, 1, 1, "选择"}, V{13, 2, 2, "填空"}, V{14, 2, 3, "填空"}}},
        {"12 moved under big question 2 keeps its name",
         {{1, 11, kXZ}, {2, 12, kXZ}, {2, 13, kTK}, {2, 14, kTK}},
         {V{11, 1, 1, "选择"}, V{12, 2, 2, "选择"}, V{13, 2, 3, "填空"}, V{14, 2, 4, "填空"}}},
        {"a block above the first marker loads first; the 已删除 row leaves",
         {{1, 11, kXZ}, {0, 13, kTK}, {1, 12, kXZ}},
         {V{13, 0, 2, "填空"}, V{11, 1, 1, "选择"}, V{12, 1, 3, "选择"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rollback after each case restores the paper from SetUp, so the keys in rows fit
        // again. ApplyOrder therefore has to work inside a transaction that is already open.
        ProgramBank().DBCn.begin();
        ApplyOrder(ProgramBank(), rows, c.entries);
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(headerRows(), 1);
        // Dropping a question takes it out of this paper only; its timu row stays.
        EXPECT_EQ(count("select count(*) from timu"), 3);
        EXPECT_EQ(count("select count(*) from 组卷 where 试卷名='别卷' and 库编号=12 and 小题号=1"), 1);
        ProgramBank().DBCn.rollback();
    }
}

TEST_F(ApplyOrderTest, AFailureLeavesThePaperAsItWas)
{
    const QList<QVariantList> before = stored();
    // SQLite's raise(abort) undoes just the failing statement, so an unchanged paper shows that
    // the other writes were taken back too. This order has such writes to make: it drops 11 and 14
    // and moves 12 to position 1.
    exec(QStringLiteral("create trigger no13 before update on 组卷 when new.库编号=13 begin "
                        "select raise(abort, 'refused'); end"));
    EXPECT_THROW(ApplyOrder(ProgramBank(), rows, {{1, 12, kXZ}, {2, 13, kTK}}), std::exception);
    EXPECT_EQ(stored(), before);
    exec(QStringLiteral("drop trigger no13"));

    // A 库编号 the rows do not hold, rows without a 组卷 row (a whole paper), a row gone meanwhile.
    EXPECT_THROW(ApplyOrder(ProgramBank(), rows, {{1, 99, ""}}), Error);
    std::vector<OrderRow> whole = rows;
    // Key 0 stands for a row that is not stored in 组卷. It is given to question 12, which the order
    // leaves out, and the order is refused all the same.
    whole[1].id.key = 0;
    EXPECT_THROW(ApplyOrder(ProgramBank(), whole, {{1, 11, kXZ}}), Error);
    exec(QStringLiteral("delete from 组卷 where 试卷名=? and 库编号=13"), {paper});
    EXPECT_THROW(ApplyOrder(ProgramBank(), rows, {{1, 11, kXZ}, {1, 12, kXZ}, {2, 13, kTK}}), Error);
    QList<QVariantList> expected = before;
    // Index 2 is 13, the row deleted just above. 14 must still be there although the refused order
    // left it out.
    expected.removeAt(2);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(headerRows(), 1);
}

} // namespace
