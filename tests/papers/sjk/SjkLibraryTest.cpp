// The original-paper library without its window: tree rows, the listings of their nodes, listing
// rows, deletes, pick lists and the write-back of in-cell edits.
#include "SjkBank.h"

#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "papers/SjkLibrary.h"
#include "platform/db/Recordset.h"
#include "support/ProgramBank.h"

#include <QTreeWidget>

namespace quor::test {
namespace {

using namespace quor::papers;

// Takes the direct children only, in tree order, so one comparison checks the names, their order
// and their number on a single level.
QStringList childTexts(const SjkNode& n)
{
    QStringList out;
    for (const SjkNode& c : n.children)
        out << c.text;
    return out;
}

// Runs a node's query inside an outer select that reads just 库编号, whatever columns the inner one
// names, and passes its bound values along. The ids keep the order of the result, and QList
// compares in order, so expected lists must be written in that order too.
QList<qint64> idsOf(const db::Query& q)
{
    QList<qint64> ids;
    for (const QVariant& v : ProgramBank().DBCn.column(QStringLiteral("select 库编号 from (%1)").arg(q.sql), q.values))
        ids << v.toLongLong();
    return ids;
}

// An empty subclass gives these tests a suite name of their own; the set-up and the helpers come
// from the base.
class SjkTrees : public SjkBank {};

TEST_F(SjkTrees, GradeTreeHasBoldExpandedGradesWithTaggedTerms)
{
    const SjkNode root = SjkTreeRows(ProgramBank(), SjkTree::Grade);
    EXPECT_EQ(root.text, QStringLiteral("年级"));
    EXPECT_TRUE(root.bold);
    EXPECT_TRUE(root.expanded);
    // The first three names are the rows SetUp inserted, in that order; the last is a node the
    // tree adds for papers without a grade.
    ASSERT_EQ(childTexts(root), (QStringList{"初一", "初二", "七年级", "（未设定）"}));
    const SjkNode& grade = root.children[1];
    EXPECT_TRUE(grade.bold);
    EXPECT_TRUE(grade.expanded);
    EXPECT_TRUE(grade.tag.isEmpty());
    ASSERT_EQ(childTexts(grade), (QStringList{"第一学期", "第二学期"}));
    // Both grades' term nodes read the same (第一学期, 第二学期), so the tag has to carry the grade;
    // without it a click on a term could not tell whose term it is.
    EXPECT_EQ(grade.children[0].tag, QStringLiteral("初二"));
    EXPECT_EQ(grade.children[1].tag, QStringLiteral("初二"));
    // The unset node is styled like a grade but has no terms below it.
    EXPECT_TRUE(root.children.back().bold);
    EXPECT_TRUE(root.children.back().children.empty());
}

TEST_F(SjkTrees, ExamTypeAndTimeTreesArePlain)
{
    paper({}, {}, QStringLiteral("2021-06"));
    paper({}, {}, QStringLiteral("2023-01"));
    paper({}, {}, QStringLiteral("2021-06"));
    // Empty text and Null are two ways of having no time. Neither may give a node of its own; both
    // belong under the one unset node.
    paper({}, {}, QString(""));
    paper({}, {}, QVariant());
    const SjkNode types = SjkTreeRows(ProgramBank(), SjkTree::ExamType);
    EXPECT_EQ(types.text, QStringLiteral("考试类型"));
    EXPECT_TRUE(types.bold);
    EXPECT_EQ(childTexts(types), (QStringList{"期中考试", "期末考试", "月考", "（未设定）"}));
    for (const SjkNode& c : types.children)
        EXPECT_FALSE(c.bold) << c.text.toStdString();
    const SjkNode times = SjkTreeRows(ProgramBank(), SjkTree::ExamTime);
    EXPECT_EQ(times.text, QStringLiteral("考试时间"));
    // Five papers give two dated nodes: 2021-06 is stored twice but listed once, and the later
    // time comes first.
    EXPECT_EQ(childTexts(times), (QStringList{"2023-01", "2021-06", "（未设定）"}));
}

TEST_F(SjkTrees, FillKeepsStyleAndTags)
{
    QTreeWidget tree;
    FillSjkTree(&tree, SjkTreeRows(ProgramBank(), SjkTree::Grade));
    FillSjkTree(&tree, SjkTreeRows(ProgramBank(), SjkTree::Grade)); // a rebuild replaces, never adds
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 4);
    // The second term of the first grade, 初一. Its tag must survive the step from row to tree item,
    // while the grade item above it has none.
    QTreeWidgetItem* term = root->child(0)->child(1);
    EXPECT_TRUE(root->child(0)->isExpanded());
    EXPECT_EQ(term->text(0), QStringLiteral("第二学期"));
    EXPECT_EQ(SjkNodeTag(term), QStringLiteral("初一"));
    EXPECT_EQ(SjkNodeTag(root->child(0)), QString());
}

// Ten papers cover both names of a grade, Null and empty fields, quotes in values and kinds
// outside the bank's list. Each case builds a node's query and compares the ids it finds.
TEST_F(SjkTrees, NodeListingsAgainstTheBank)
{
    const qint64 a = paper(QStringLiteral("初二第二学期"), QStringLiteral("期中考试"), QStringLiteral("2021"));
    const qint64 b = paper(QStringLiteral("八年级第二学期"), QStringLiteral("期末考试"), QStringLiteral("2022"));
    const qint64 c = paper(QStringLiteral("初二第一学期"), QVariant(), QString(""));
    const qint64 d = paper(QStringLiteral("七年级"), QString(""), QVariant());
    const qint64 e = paper(QVariant(), QStringLiteral("O'Neil's 测验"), QStringLiteral("O'2020"));
    const qint64 f = paper(QString(""), QStringLiteral("期中考试"), QStringLiteral("2021"));
    // Its exam type and time equal the captions of two top nodes. If a top node were matched as an
    // ordinary value, it would list this paper alone instead of all ten.
    const qint64 g = paper(QStringLiteral("初二"), QStringLiteral("考试类型"), QStringLiteral("考试时间"));
    // The kinds a paper's title gives ("期中", "期末") begin the bank's entries; "高考" begins none.
    const qint64 h = paper(QVariant(), QStringLiteral("期中"), QVariant());
    const qint64 i = paper(QVariant(), QStringLiteral("期末"), QVariant());
    const qint64 j = paper(QVariant(), QStringLiteral("高考"), QVariant());
    const QList<qint64> all{a, b, c, d, e, f, g, h, i, j};
    // text and tag are what the clicked node carries, and root marks the top node, whose caption
    // must not be used as a filter.
    struct Case {
        SjkTree tree;
        QString text, tag;
        bool root;
        QList<qint64> ids;
    };
    // 第二学期 under 初二 finds a and also b, stored as 八年级第二学期, but the plain grade 初二 finds only g,
    // whose grade has no term. The unset exam type takes Null (c), empty (d) and kinds that begin
    // no entry of the bank (e, g, j), while the unset time takes just Null and empty, so e and g
    // stay out.
    const Case cases[] = {
        {SjkTree::Grade, "第二学期", "初二", false, {a, b}},
        {SjkTree::Grade, "第一学期", "初二", false, {c}},
        {SjkTree::Grade, "初二", "", false, {g}},
        {SjkTree::Grade, "七年级", "", false, {d}},
        {SjkTree::Grade, "（未设定）", "", false, {e, f, h, i, j}},
        {SjkTree::Grade, "年级", "", true, all},
        {SjkTree::ExamType, "期中考试", "", false, {a, f, h}},
        {SjkTree::ExamType, "期末考试", "", false, {b, i}},
        {SjkTree::ExamType, "月考", "", false, {}},
        {SjkTree::ExamType, "（未设定）", "", false, {c, d, e, g, j}},
        {SjkTree::ExamType, "O'Neil's 测验", "", false, {e}},
        {SjkTree::ExamType, "考试类型", "", true, all},
        {SjkTree::ExamTime, "2021", "", false, {a, f}},
        {SjkTree::ExamTime, "（未设定）", "", false, {c, d, h, i, j}},
        {SjkTree::ExamTime, "O'2020", "", false, {e}},
        {SjkTree::ExamTime, "考试时间", "", true, all},
    };
    for (const Case& k : cases)
        EXPECT_EQ(idsOf(SjkNodeQuery(k.tree, k.text, k.tag, k.root)), k.ids)
            << int(k.tree) << " " << k.text.toStdString() << " " << k.tag.toStdString();
    // Every grade in the text is swapped, not just the first: 初一 becomes 七年级 and 初三 becomes 九年级.
    EXPECT_EQ(OtherGradeName(QStringLiteral("初一初三")), QStringLiteral("七年级九年级"));
}

class SjkRows : public SjkBank {};

// The papers are stored with the texts 'q' and 'a', so empty cells show that the listing leaves
// the texts out on purpose and not for lack of data.
TEST_F(SjkRows, ListingRowsLeaveTextsAndMarkerEmpty)
{
    const qint64 a = paper(QStringLiteral("初一"), QVariant(), QStringLiteral("2020"));
    exec(QStringLiteral("update sjk set 题号=2, 题数=2.5, 最后引用='2024-01-02 03:04:05' where 库编号=?"), {a});
    const qint64 b = paper(QVariant(), QStringLiteral("月考"), QVariant());
    db::Recordset rs;
    rs.open(ProgramBank().DBCn, SjkAllQuery());
    const std::vector<QStringList> rows = SjkListingRows(rs);
    ASSERT_EQ(rows.size(), 2u);
    // Building the rows reads the recordset to its end; a caller that wants to walk it again has
    // to go back or reopen it.
    EXPECT_TRUE(rs.eof());
    for (const QStringList& r : rows) {
        ASSERT_EQ(r.size(), kSjkCols);
        EXPECT_TRUE(r[colQuestionText].isEmpty());
        EXPECT_TRUE(r[colAnswerText].isEmpty());
        EXPECT_TRUE(r[kSjkMarkCol].isEmpty());
    }
    EXPECT_EQ(rows[0][colId], QString::number(a));
    EXPECT_EQ(rows[0][colQuestionNo], QStringLiteral("2"));
    // The count is a fraction, 2.5, and must not be rounded on its way to the cell.
    EXPECT_EQ(rows[0][colQuestionCount], QStringLiteral("2.5"));
    EXPECT_EQ(rows[0][colLastUse], QStringLiteral("2024-01-02 03:04:05"));
    EXPECT_EQ(rows[0][colGrade], QStringLiteral("初一"));
    EXPECT_EQ(rows[0][colExamType], QString());
    EXPECT_EQ(rows[1][colId], QString::number(b));
    EXPECT_EQ(rows[1][colTime], QString());
    // No paper has the id -1, so this covers a recordset that is open but has no rows.
    rs.open(ProgramBank().DBCn, db::Query(QStringLiteral("select * from sjk where 库编号=-1")));
    EXPECT_TRUE(SjkListingRows(rs).empty());
}

TEST_F(SjkRows, DeletesCountWhatWent)
{
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << paper(QStringLiteral("初一"), {}, {});
    const qint64 kept = paper(QStringLiteral("初二"), {}, {});
    EXPECT_EQ(DeleteSjkPaper(ProgramBank(), ids[1]), 1);
    EXPECT_EQ(DeleteSjkPaper(ProgramBank(), ids[1]), 0);
    EXPECT_EQ(DeleteSjkPaper(ProgramBank(), ids[3]), 1);
    // The list still names all five papers, but two are already gone, so the result is 5 - 2 = 3:
    // rows really deleted, not ids passed in.
    EXPECT_EQ(DeleteSjkPapers(ProgramBank(), ids), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sjk")), 1);
    // With one row left, the helper's scalar is that row's id, which shows that the right paper
    // survived.
    EXPECT_EQ(count(QStringLiteral("select 库编号 from sjk")), kept);
    // An empty list must delete nothing; the kept paper is still in the table here, so a delete
    // without a condition would return 1.
    EXPECT_EQ(DeleteSjkPapers(ProgramBank(), {}), 0);
}

TEST_F(SjkRows, FailedDeleteAllLeavesEveryRow)
{
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << paper(QStringLiteral("初一"), {}, {});
    // SQLite allows no bound parameters in a trigger, so the id is written into the text. The
    // abort hits the fourth of five papers, and finding all five afterwards means the deletes run
    // as one unit.
    exec(QStringLiteral("create trigger keep before delete on sjk when old.库编号=%1 "
                        "begin select raise(abort, 'kept'); end").arg(ids[3]));
    EXPECT_THROW(DeleteSjkPapers(ProgramBank(), ids), Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sjk")), 5);
}

// The lists follow different rules: editions, sections, points and exam types are sorted and hold
// no repeats, while question types keep the table's order and its repeats. Null entries are left
// out of them all.
TEST_F(SjkRows, PickLists)
{
    const char* rows[][3] = {{"人教版", "第一章", "第一节"}, {"人教版", "第一章", "第二节"},
                             {"北师版", "第二章", "第三节"}, {"北师版", "O'章", "第四节"}};
    for (const auto& r : rows)
        exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
             {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('人教版', '第一章', NULL)"));
    for (const char* t : {"填空题", "选择题", "填空题"})
        exec(QStringLiteral("insert into 题型 (题型) values (?)"), {QString::fromUtf8(t)});
    exec(QStringLiteral("insert into 题型 (题型) values (NULL)"));
    for (const char* k : {"力", "电", "力"})
        exec(QStringLiteral("insert into 知识点 (知识点) values (?)"), {QString::fromUtf8(k)});
    exec(QStringLiteral("insert into 知识点 (知识点) values (NULL)"));

    // The order is that of the Chinese reading, bei before ren, not of the code points, where 人
    // (U+4EBA) would come before 北 (U+5317).
    EXPECT_EQ(SjkPickList(ProgramBank(), colEdition, {}), (QStringList{"北师版", "人教版"}));
    EXPECT_EQ(SjkPickList(ProgramBank(), colSection, QStringLiteral("第一章")), (QStringList{"第二节", "第一节"}));
    EXPECT_EQ(SjkPickList(ProgramBank(), colSection, QStringLiteral("O'章")), (QStringList{"第四节"}));
    // Without a chapter the sections of all chapters are offered: four, as the row with a Null
    // section does not count.
    EXPECT_EQ(SjkPickList(ProgramBank(), colSection, {}).size(), 4);
    EXPECT_EQ(SjkPickList(ProgramBank(), colType, {}), (QStringList{"填空题", "选择题", "填空题"}));
    EXPECT_EQ(SjkPickList(ProgramBank(), colPoints, {}), (QStringList{"电", "力"}));
    EXPECT_EQ(SjkPickList(ProgramBank(), colExamType, {}), (QStringList{"期末考试", "期中考试", "月考"}));
    EXPECT_TRUE(SjkPickList(ProgramBank(), colRegion, {}).isEmpty());
    // Column 0 holds the id, 7 and 8 the question and answer texts and 28 the marker; none of
    // these may be typed over in the grid.
    for (int col = 0; col < kSjkCols; ++col) {
        const bool editable = col != 0 && col != 7 && col != 8 && col != 28;
        EXPECT_EQ(SjkColumnEditable(col), editable) << col;
    }
    EXPECT_TRUE(SjkColumnHasList(colAttribute));
    EXPECT_FALSE(SjkColumnHasList(colRegion));
}

// The result has one stored value for each id passed, in the form the column keeps, so that a
// caller can show what the bank now holds instead of what was typed.
TEST_F(SjkRows, EditsAreStoredByTheColumnsRules)
{
    const qint64 a = paper(QStringLiteral("初一"), {}, {});
    const qint64 b = paper(QStringLiteral("初二"), {}, {});
    const qint64 other = paper(QStringLiteral("初三"), {}, {});
    EXPECT_EQ(StoreSjkEdit(ProgramBank(), {a, b}, colGrade, QStringLiteral("八年级")),
              (QStringList{"八年级", "八年级"}));
    // A number column takes the leading number and drops the rest: " 12abc" becomes 12.
    EXPECT_EQ(StoreSjkEdit(ProgramBank(), {b, a}, colQuestionNo, QStringLiteral(" 12abc")), (QStringList{"12", "12"}));
    // A date column fills up month and day and adds midnight, so 2024-3-5 is kept as 2024-03-05
    // 00:00:00.
    EXPECT_EQ(StoreSjkEdit(ProgramBank(), {a}, colEntered, QStringLiteral("2024-3-5")),
              (QStringList{"2024-03-05 00:00:00"}));
    // Text that is no date is refused with nullopt, which is different from a failure: nothing is
    // thrown, and neither of the two rows is touched.
    EXPECT_EQ(StoreSjkEdit(ProgramBank(), {a, b}, colUpdated, QStringLiteral("明天")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sjk where 更新时间 is not null")), 0);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 年级 from sjk where 库编号=?"), {other}).toString(),
              QStringLiteral("初三"));
    // A paper gone meanwhile: the whole edit fails and no row changes.
    EXPECT_THROW(StoreSjkEdit(ProgramBank(), {a, other + 100}, colGrade, QStringLiteral("九年级")), Error);
    // Paper a stands before the missing one in the list, yet it keeps 八年级 from the first edit, so
    // a part of an edit is never left behind.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 年级 from sjk where 库编号=?"), {a}).toString(),
              QStringLiteral("八年级"));
}

} // namespace
} // namespace quor::test
