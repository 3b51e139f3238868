// The paper lists, the search and the deletes of papers and rows.
#include "PapersBank.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlTree.h"
#include "core/bank/PaperReplace.h"
#include "papers/PaperTrees.h"
#include "platform/os/Error.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QTreeWidget>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;
using test::PapersBank;

namespace {

using Trees = PapersBank;

// Returns the headings in group order, so that one comparison checks both which groups exist and
// their sequence.
QStringList groupTexts(const std::vector<TreeGroup>& groups)
{
    QStringList out;
    for (const TreeGroup& g : groups)
        out << g.text;
    return out;
}

// Papers are listed by 出卷时间, newest first, and papers of the same time keep the order in which
// they were stored.
TEST_F(Trees, HeadersNewestFirstThenInOrderOfStoring)
{
    // The oldest paper is stored first, so plain storing order would not pass.
    header(QStringLiteral("旧"), QStringLiteral("12112"), QStringLiteral("2023-01-01 00:00:00"));
    header(QStringLiteral("新"), QStringLiteral("12112"), QStringLiteral("2024-09-01 00:00:00"));
    header(QStringLiteral("同一"), QStringLiteral("12112"), QStringLiteral("2023-06-01 00:00:00"));
    header(QStringLiteral("同二"), QStringLiteral("12112"), QStringLiteral("2023-06-01 00:00:00"));
    // A question row of 新 must not list the paper a second time; only rows with 库编号 0 are headers.
    row(QStringLiteral("新"), 1, 1, 1);
    EXPECT_EQ(PaperHeaders(ProgramBank()), (QStringList{"新", "同一", "同二", "旧"}));
    QTreeWidget tree;
    ShowTreeWD(ProgramBank(), &tree);
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("新"));
    // The tree is flat: a paper is a top-level item without children and not in bold.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(tree.topLevelItem(0)->font(0).bold());
}

// Groups follow 编号 of the exam type list, and papers whose type is missing from the list are
// gathered in "其它" at the end.
TEST_F(Trees, WholePapersByExamTypeAndTheRestUnderOther)
{
    // Clears whatever types the bank holds, so that the groups can be counted on below.
    exec(QStringLiteral("delete from 考试类型"));
    exec(QStringLiteral("insert into 考试类型 (编号, 考试类型) values (1, '月考'), (2, '期中考试'), (3, '高考')"));
    wholePaper(QStringLiteral("月考旧"), QStringLiteral("月考"), QStringLiteral("2023-03-01"));
    wholePaper(QStringLiteral("月考新"), QStringLiteral("月考"), QStringLiteral("2024-03-01"));
    wholePaper(QStringLiteral("高考卷"), QStringLiteral("高考"), QStringLiteral("2024-06-07"));
    wholePaper(QStringLiteral("竞赛卷"), QStringLiteral("竞赛"), QStringLiteral("2024-01-01"));
    wholePaper(QStringLiteral("空类卷"), QStringLiteral(""), QStringLiteral("2024-01-02"));
    // Three ways to end up in "其它": a type that is not listed, an empty one and a null one.
    wholePaper(QStringLiteral("无类卷"), QVariant(), QStringLiteral("2024-01-03"));

    std::vector<TreeGroup> g = WholePaperGroups(ProgramBank());
    EXPECT_EQ(groupTexts(g), (QStringList{"月考", "期中考试", "高考", "其它"}));
    // Stored with the older paper first, so the order shows sorting by 考试时间, newest first.
    EXPECT_EQ(g[0].children, (QStringList{"月考新", "月考旧"}));
    EXPECT_TRUE(g[1].children.isEmpty()); // an exam type without papers still shows
    EXPECT_EQ(g[2].children, (QStringList{"高考卷"}));
    // These stand in the order they were stored, here also oldest first, unlike the listed type
    // above.
    EXPECT_EQ(g[3].children, (QStringList{"竞赛卷", "空类卷", "无类卷"}));
    // Only the first group starts open; the others stay folded until the user opens them.
    EXPECT_TRUE(g[0].expanded && g[0].bold);
    EXPECT_FALSE(g[1].expanded || g[2].expanded || g[3].expanded);
    EXPECT_FALSE(g[3].bold);

    QTreeWidget tree;
    ShowTreeTJ(ProgramBank(), &tree);
    // The widget must carry over the groups' order, open state and bold type unchanged.
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree.topLevelItem(0)->font(0).bold());
    EXPECT_FALSE(tree.topLevelItem(3)->font(0).bold());
    EXPECT_EQ(tree.topLevelItem(3)->child(2)->text(0), QStringLiteral("无类卷"));

    // Every paper is somewhere when the list is empty; nothing at all without papers.
    exec(QStringLiteral("delete from 考试类型"));
    g = WholePaperGroups(ProgramBank());
    EXPECT_EQ(groupTexts(g), (QStringList{"其它"}));
    // With no type to match, all six papers move to "其它", including those of 月考 and 高考 that had
    // their own groups before.
    EXPECT_EQ(g[0].children.size(), 6);
    exec(QStringLiteral("delete from 整卷"));
    // "其它" appears only when it has papers to hold.
    EXPECT_TRUE(WholePaperGroups(ProgramBank()).empty());
}

// A paper's exam type meets the listed type of any spelling of its case (µ/μ, Ä/ä), not "其它".
TEST_F(Trees, WholePapersJoinTheExamTypeOfTheirCase)
{
    exec(QStringLiteral("delete from 考试类型"));
    // The listed µ is the micro sign and the paper's μ is the Greek letter: two code points that
    // are equal once case is folded.
    exec(QStringLiteral("insert into 考试类型 (编号, 考试类型) values (1, 'µ考'), (2, 'Ä考')"));
    wholePaper(QStringLiteral("P1"), QStringLiteral("μ考"), QStringLiteral("2020-01-01"));
    wholePaper(QStringLiteral("P2"), QStringLiteral("ä考"), QStringLiteral("2021-01-01"));
    // The dotless ı matches neither listed type, so P3 shows that the comparison does not simply
    // ignore the first letter.
    wholePaper(QStringLiteral("P3"), QStringLiteral("ı考"), QStringLiteral("2022-01-01"));
    const std::vector<TreeGroup> g = WholePaperGroups(ProgramBank());
    // The headings keep the spelling of the list, not that of the papers.
    EXPECT_EQ(groupTexts(g), (QStringList{"µ考", "Ä考", "其它"}));
    EXPECT_EQ(g[0].children, QStringList{"P1"});
    EXPECT_EQ(g[1].children, QStringList{"P2"});
    EXPECT_EQ(g[2].children, QStringList{"P3"});
}

// The text is split at blanks and a name is found if it contains at least one of the words. The
// same search runs over the assembled papers and the whole papers.
TEST_F(Trees, SearchMatchesAnyWordLiterally)
{
    // 数学ab卷 is stored twice, so its two rows must give one entry in the result.
    for (const char* name : {"数学ab卷", "cd语文", "数学ab卷", "50%达标", "a_b练习", "it's卷", "英语"}) {
        const QString n = QString::fromUtf8(name);
        row(n, 1, 1, 1);
    }
    wholePaper(QStringLiteral("2023ab真题"), QStringLiteral("高考"), QStringLiteral("2023-06-07"));
    wholePaper(QStringLiteral("2024cd真题"), QStringLiteral("高考"), QStringLiteral("2024-06-07"));
    wholePaper(QStringLiteral("物理"), QStringLiteral("高考"), QStringLiteral("2022-06-07"));

    struct Case {
        const char* text;
        QStringList mine, whole;
    };
    // Assembled papers come sorted by name, whole papers by date with the newest first.
    const QStringList allMine{"50%达标", "a_b练习", "cd语文", "it's卷", "数学ab卷", "英语"};
    const QStringList allWhole{"2024cd真题", "2023ab真题", "物理"};
    // "ab cd" finds names with either word. "%" and "_" would match nearly everything as patterns
    // but must find only the names that contain them. "x' or 'x" is just three words that occur
    // nowhere.
    const Case cases[] = {
        {"ab cd", {"cd语文", "数学ab卷"}, {"2024cd真题", "2023ab真题"}},
        {"ab  cd", allMine, allWhole}, // two blanks: an empty word
        {"", allMine, allWhole},
        {"%", {"50%达标"}, {}},
        {"_", {"a_b练习"}, {}},
        {"'s", {"it's卷"}, {}},
        {"x' or 'x", {}, {}},
        {"无", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<TreeGroup> g = FindPapers(ProgramBank(), QString::fromUtf8(c.text));
        // Both groups are present even when nothing is found, as for "无".
        ASSERT_EQ(groupTexts(g), (QStringList{"我的试卷", "套卷"}));
        EXPECT_EQ(g[0].children, c.mine);
        EXPECT_EQ(g[1].children, c.whole);
        EXPECT_TRUE(g[0].bold && g[0].expanded && g[1].bold && g[1].expanded);
    }
    QTreeWidget tree;
    FindSJ(ProgramBank(), &tree, QStringLiteral("ab"));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    // Only 数学ab卷 contains "ab"; in a_b练习 the underscore separates the letters.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), QStringLiteral("2023ab真题"));
}

// Picked rows go by their own 组卷 rows; a header row is never among them.
TEST_F(Trees, PickedRowsAreDeletedByTheirKeys)
{
    const qint64 h = header(QStringLiteral("甲"));
    const qint64 a = row(QStringLiteral("甲"), 5, 1, 1);
    const qint64 b = row(QStringLiteral("甲"), 5, 1, 2); // the same question twice
    const qint64 c = row(QStringLiteral("甲"), 57, 1, 3); // gone from timu
    const qint64 other = row(QStringLiteral("乙"), 5, 1, 1);
    // Three keys go in but the result is 2, because the header's key is ignored.
    EXPECT_EQ(DeletePaperRows(ProgramBank(), {b, c, h}), 2);
    // Row a holds the same question 5 as the deleted row b and must survive, as must the row of
    // the other paper.
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 编号 from 组卷 order by 编号")), (QVariantList{h, a, other}));
    // An empty selection is allowed and deletes nothing.
    EXPECT_EQ(DeletePaperRows(ProgramBank(), {}), 0);
}

// Rows picked in the grid, dragged either way, reach their own 组卷 rows: a question that stands
// twice loses only the picked row, a "已删除" row goes by its key, and the header stays.
TEST_F(Trees, PickedGridRowsInEitherDirection)
{
    question(5, QStringLiteral("五"));
    question(6, QStringLiteral("六"));
    struct Case {
        int a, b;
        QList<qint64> left; // 库编号 of the question rows left, in paper order
    };
    // Grid rows 1 to 4 hold 5, 5, 57, 6. Rows 2 to 3, in either direction, take the second 5 and
    // 57 and leave 5, 6. An end past the last row is cut off, so 1 to 9 takes everything, and row
    // 0 is the heading, so 0 to 1 takes only the first 5.
    const Case cases[] = {{2, 3, {5, 6}}, {3, 2, {5, 6}}, {3, 3, {5, 5, 6}}, {1, 9, {}}, {0, 1, {5, 57, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        // Each case starts from the same four rows, since the case before has deleted some of
        // them.
        exec(QStringLiteral("delete from 组卷"));
        const qint64 h = header(QStringLiteral("甲"));
        row(QStringLiteral("甲"), 5, 1, 1);
        row(QStringLiteral("甲"), 5, 1, 2);
        row(QStringLiteral("甲"), 57, 1, 3);
        row(QStringLiteral("甲"), 6, 1, 4);
        ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
        EXPECT_EQ(RowQuestionId(grid, 3), 0); // "已删除": nothing to fetch
        EXPECT_EQ(RowQuestionId(grid, 4), 6);
        // Row 5 lies past the last row and gives 0 instead of failing.
        EXPECT_EQ(RowQuestionId(grid, 5), 0);
        DeletePaperRows(ProgramBank(), PickedRowKeys(grid, c.a, c.b));
        // This must succeed even after 1 to 9 has removed every question, because the header row
        // still makes it a paper.
        ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, QStringLiteral("甲")));
        EXPECT_EQ(storedIds(), c.left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from 组卷 where 编号=? and 库编号=0"), {h}), 1);
    }
    // A whole paper's rows have no 组卷 row to delete.
    question(7, QStringLiteral("七"), QStringLiteral("选择题"), 1, QStringLiteral("整"));
    ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整"), WholePaperOrder::ByNumber));
    // Rows loaded by ShowRS carry key 0, so there is nothing to collect, though their 库编号 can
    // still be read.
    EXPECT_TRUE(PickedRowKeys(grid, 1, 1).isEmpty());
    EXPECT_EQ(RowQuestionId(grid, 1), 7);
}

// Deleting a whole paper touches timu and 整卷, and both must change together or not at all.
TEST_F(Trees, WholePaperGoesWithItsQuestionsOrNotAtAll)
{
    // Builds the condition on 试题来源 from the bare name, quotes included, for the calls below.
    const auto source = [](const QString& name) { return ValueCondition(QStringLiteral("试题来源"), name); };
    question(1, QStringLiteral("一"), QStringLiteral("选择题"), 1, QStringLiteral("整'卷"));
    question(2, QStringLiteral("二"), QStringLiteral("选择题"), 2, QStringLiteral("整'卷"));
    question(3, QStringLiteral("三"), QStringLiteral("选择题"), 1, QStringLiteral("别卷"));
    wholePaper(QStringLiteral("整'卷"), QStringLiteral("高考"), QStringLiteral("2024"));
    wholePaper(QStringLiteral("别卷"), QStringLiteral("高考"), QStringLiteral("2024"));

    // A name that would widen a pasted statement removes nothing.
    EXPECT_EQ(DeletePaperSource(ProgramBank(), source(QStringLiteral("x' or '1'='1"))), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from timu")), 3);

    // The trigger makes the delete on 整卷 fail. SQLite's abort undoes only the failing statement
    // and leaves the transaction open, so DeletePaperSource has to roll back itself.
    exec(QStringLiteral("create trigger stop before delete on 整卷 begin select raise(abort, '拒绝'); end"));
    EXPECT_THROW(DeletePaperSource(ProgramBank(), source(QStringLiteral("整'卷"))), Error);
    // Both counts are unchanged, so no question is lost when its paper cannot be deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from timu")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 整卷")), 2);
    // A transaction left open here would swallow the statements that follow.
    EXPECT_FALSE(ProgramBank().DBCn.inTransaction());

    exec(QStringLiteral("drop trigger stop"));
    // The result counts the deleted questions: 1 and 2 make 2, and the 整卷 row that goes with them
    // is not added.
    EXPECT_EQ(DeletePaperSource(ProgramBank(), source(QStringLiteral("整'卷"))), 2);
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu")), (QVariantList{3}));
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 试题来源 from 整卷")), (QVariantList{QStringLiteral("别卷")}));
}

// The two names differ only by the quote, so neither a pasted statement nor a match on part of the
// name would pass.
TEST_F(Trees, AssembledPaperGoesWholeAndAlone)
{
    header(QStringLiteral("甲'"));
    row(QStringLiteral("甲'"), 1, 1, 1);
    header(QStringLiteral("甲"));
    row(QStringLiteral("甲"), 1, 1, 1);
    // Here the header row counts too: one header and one question make 2.
    EXPECT_EQ(DeleteAssembledPaper(ProgramBank(), QStringLiteral("甲'")), 2);
    // 甲 still has both its header and its question.
    EXPECT_EQ(count(QStringLiteral("select count(*) from 组卷 where 试卷名=?"), {QStringLiteral("甲")}), 2);
    EXPECT_EQ(DeleteAssembledPaper(ProgramBank(), QStringLiteral("%")), 0);
}

// A replacement for question 0 (a row whose question is gone, as an old grid showed it) never
// rewrites the paper's header row.
TEST_F(Trees, ReplacementNeverTakesTheHeaderRow)
{
    question(8, QStringLiteral("新题"), QStringLiteral("解答题"));
    const qint64 h = header(QStringLiteral("甲"));
    const qint64 gone = row(QStringLiteral("甲"), 57, 1, 1);
    QStringList fields;
    // The fields are addressed by timu column, so the list needs an entry for every column even
    // though only two are filled.
    for (int f = 0; f < TimuColumnCount; ++f)
        fields << QString();
    fields[colId] = QStringLiteral("8");
    fields[colType] = QStringLiteral("解答题");
    // The header row has 库编号 0 as well, so a search by paper and number alone would find and
    // overwrite it. The call must refuse and return false.
    EXPECT_FALSE(StoreReplacement(ProgramBank(), QStringLiteral("甲"), 0, fields));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 库编号 from 组卷 where 编号=?"), {h}).toInt(), 0);
    EXPECT_TRUE(StoreReplacement(ProgramBank(), QStringLiteral("甲"), 57, fields));
    // The row keeps its key while its 库编号 changes from 57 to 8, so the question keeps its place in
    // the paper.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 库编号 from 组卷 where 编号=?"), {gone}).toInt(), 8);
    // The copied attributes follow the new question: 题型 was 填空题 and is now taken from the fields.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题型 from 组卷 where 编号=?"), {gone}).toString(),
              QStringLiteral("解答题"));
    // Checked again, because the replacement that succeeded must not have touched the header
    // either.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 库编号 from 组卷 where 编号=?"), {h}).toInt(), 0);
}

} // namespace
