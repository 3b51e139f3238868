// The slot condition: the rows each case's statement admits, the same rows for its readable text
// and for the count, the usage filter's cut-offs, and values that must not act as SQL or patterns.
#include "AutoBank.h"

#include "assembly/AutoSelect.h"
#include "core/bank/OpenBank.h"
#include "platform/os/Error.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using namespace quor::test;

namespace {

using AutoCondition = AutoBank;

// The four usage sets split questions 1 to 30 without overlap (14, 5, 5 and 6 ids), so an expected
// result can be written as a sum of sets or as everything minus one. Moving an id between sets
// needs the same change in the bank's rows.
const QSet<qint64> kNever = idSet({1, 5, 6, 10, 11, 14, 16, 17, 20, 21, 24, 26, 27, 30});
const QSet<qint64> kToday_ = idSet({2, 7, 12, 19, 25});
// The cut-off cases below fix the hour of these uses: a cut-off of 19:12 on 2026-03-14 admits them
// and one of 18:00 does not, so they lie from 18:00 up to, but not including, 19:12.
const QSet<qint64> kYesterday = idSet({3, 8, 13, 23, 29});
// Last used on 2026-02-12: the 30-day cut-off, 2026-02-13 00:00, admits them and the 31-day one,
// 2026-02-12 00:00, does not.
const QSet<qint64> k31Days = idSet({4, 9, 15, 18, 22, 28});
const QSet<qint64> kSingle = idSet({1, 2, 3, 9, 13, 17, 18, 22, 24, 27});
// Ids 4, 7, 11, 24 and 25 are left out because they match 方程的应用, which contains 方程 as text but is
// a different part of the cell.
const QSet<qint64> kPointFangCheng = idSet({1, 3, 6, 9, 10, 13, 14, 19, 22, 27, 29});

struct Case {
    const char* name;
    SlotCells cells;
    UsageFilter filter;
    QSet<qint64> expected;
};

SlotCells type(const char* t) { return {QString::fromUtf8(t), {}, {}, {}, {}}; }
SlotCells range(const char* r) { return {{}, QString::fromUtf8(r), {}, {}, {}}; }
SlotCells points(const char* p) { return {{}, {}, {}, {}, QString::fromUtf8(p)}; }
UsageFilter all() { return {UsageAll, {}}; }
// The days text is given only with UsageDaysTyped. An entry of -1 means nothing is chosen and
// filters nothing, like UsageAll.
UsageFilter entry(int e, const char* days = "") { return {e, QString::fromUtf8(days)}; }

TEST_F(AutoCondition, EachCaseAdmitsItsRowsInStatementTextAndCount)
{
    // A + separates alternatives inside a cell, a backslash separates edition, chapter and section
    // inside a range item, and filled cells narrow one another. For example, 函数 alone admits 12
    // questions; with UsageNotToday, ids 2 and 25 drop out because they are in kToday_, which
    // leaves 10.
    const Case cases[] = {
        {"all empty, 所有题目", {}, all(), idRange(1, 30)},
        {"all empty, no entry", {}, entry(-1), idRange(1, 30)},
        {"单选题, 未使用过的题目", type("单选题"), entry(UsageNeverUsed), idSet({1, 17, 24, 27})},
        {"two types", type("单选题+多选题"), all(),
         idSet({1, 2, 3, 4, 5, 9, 10, 13, 17, 18, 20, 22, 23, 24, 27, 30})},
        {"type cell trimmed", type("  单选题 "), all(), kSingle},
        {"empty part compares with the empty text", type("单选题+"), all(), kSingle},
        {"edition only", range("北师大版"), all(), idSet({9, 10, 11, 12, 13, 14, 17, 19, 21, 23, 25, 27, 29})},
        {"edition and chapter", range("人教版\\第二章"), all(), idSet({5, 6, 7, 8, 18, 20, 24, 28})},
        {"edition, chapter, section", range("人教版\\第一章\\第二节"), all(), idSet({3, 4, 16, 26})},
        {"two range items", range("北师大版\\第二章\\第一节+人教版\\第一章\\第二节"), all(),
         idSet({3, 4, 12, 16, 19, 26, 27})},
        {"range cell not trimmed", range(" 人教版"), all(), {}},
        {"exam type", {{}, {}, QStringLiteral("月考"), {}, {}}, all(), idSet({4, 7, 11, 14, 17, 21, 22, 28})},
        {"two difficulties", {{}, {}, {}, QStringLiteral("容易+较难"), {}}, all(),
         idSet({1, 3, 4, 6, 7, 9, 10, 12, 14, 16, 17, 18, 20, 21, 23, 24, 26, 27, 28, 29})},
        {"type and difficulty", {QStringLiteral("单选题"), {}, {}, QStringLiteral("较难"), {}}, all(),
         idSet({3, 17, 24, 27})},
        {"a point inside two-point cells", points("函数"), all(), idSet({2, 3, 5, 8, 10, 13, 18, 20, 21, 25, 26, 30})},
        {"a point that is a substring of another", points("方程"), all(), kPointFangCheng},
        {"the longer point", points("方程的应用"), all(), idSet({4, 7, 11, 24, 25})},
        {"points without regard to case", points("abc"), all(), idSet({17})},
        {"two points", points("不等式+ABC"), all(), idSet({6, 8, 12, 15, 17, 19, 23, 28})},
        {"an empty point", points("方程+"), all(), kPointFangCheng + idSet({16})},
        {"type, edition, 30 days", {QStringLiteral("填空题"), QStringLiteral("北师大版"), {}, {}, {}},
         entry(UsageDays30), idSet({11})},
        {"point, not used today", points("函数"), entry(UsageNotToday), idSet({3, 5, 8, 10, 13, 18, 20, 21, 26, 30})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One condition feeds both forms of the select, while the count starts again from the
        // cells, so a difference between the three routes fails one of the checks.
        const SlotCondition condition = BuildSlotCondition(c.cells, c.filter, kToday);
        const SlotStatement select = SlotSelectStatement(condition);
        EXPECT_EQ(ids(ProgramBank().DBCn.rows(select.query.sql, select.query.values)), c.expected);
        // The readable text is the same statement with its values written in.
        EXPECT_EQ(ids(ProgramBank().DBCn.rows(select.text)), c.expected) << select.text.toStdString();
        EXPECT_EQ(CountSlotQuestions(ProgramBank(), c.cells, c.filter, kToday), c.expected.size());
    }
}

TEST_F(AutoCondition, UsageEntriesWithAFixedToday)
{
    const QSet<qint64> everything = idRange(1, 30);
    // A row passes when its last use is before the cut-off or missing. Typed days are taken off
    // midnight of 2026-03-15 and may be fractions: 0.2 days is 4 h 48 min, which gives 19:12 the
    // day before. A negative number moves the cut-off forward, so -1 admits even today's uses.
    // Text without a number counts as 0, " 31天" counts as 31, and a huge number stops at the year
    // 100.
    const struct {
        UsageFilter filter;
        QString cutOff; // empty: no cut-off
        QSet<qint64> expected;
    } cases[] = {
        {entry(UsageNeverUsed), {}, kNever},
        {entry(UsageNotToday), "2026-03-15 00:00:00", everything - kToday_},
        {entry(UsageDays30), "2026-02-13 00:00:00", kNever + k31Days},
        {entry(UsageDays180), "2025-09-16 00:00:00", kNever},
        {entry(UsageDays360), "2025-03-20 00:00:00", kNever},
        {entry(UsageDays720), "2024-03-25 00:00:00", kNever},
        {entry(UsageDaysTyped, "1"), "2026-03-14 00:00:00", kNever + k31Days},
        {entry(UsageDaysTyped, "0.2"), "2026-03-14 19:12:00", everything - kToday_},
        {entry(UsageDaysTyped, "0.25"), "2026-03-14 18:00:00", kNever + k31Days}, // 18:00 is not before 18:00
        {entry(UsageDaysTyped, " 31天"), "2026-02-12 00:00:00", kNever},
        {entry(UsageDaysTyped, "-1"), "2026-03-16 00:00:00", everything},
        {entry(UsageDaysTyped, ""), "2026-03-15 00:00:00", everything - kToday_},
        {entry(UsageDaysTyped, "abc"), "2026-03-15 00:00:00", everything - kToday_},
        {entry(UsageDaysTyped, "99999999"), "0100-01-01 00:00:00", kNever},
        {entry(UsageAll), {}, everything},
        {entry(-1), {}, everything},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.entry);
        SCOPED_TRACE(c.filter.daysText.toStdString());
        const QDateTime cut = UsageCutOff(c.filter, kToday);
        EXPECT_EQ(cut.isValid() ? cut.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(), c.cutOff);
        const SlotStatement s = SlotSelectStatement(BuildSlotCondition({}, c.filter, kToday));
        EXPECT_EQ(ids(ProgramBank().DBCn.rows(s.query.sql, s.query.values)), c.expected);
        EXPECT_EQ(ids(ProgramBank().DBCn.rows(s.text)), c.expected);
    }
    // The clock the window reads.
    EXPECT_EQ(AssemblyToday(), kToday);
}

TEST_F(AutoCondition, ReadableStatements)
{
    EXPECT_EQ(SlotSelectStatement(BuildSlotCondition({}, all(), kToday)).text, QStringLiteral("select * from timu"));
    EXPECT_EQ(SlotSelectStatement(BuildSlotCondition(type("单选题"), entry(UsageNeverUsed), kToday)).text,
              QStringLiteral("select * from timu where (题型='单选题') and 最后引用 is null"));
    const SlotCells mixed{QStringLiteral("单选题+多选题"), QStringLiteral("人教版\\第一章+北师大版"), {}, {},
                          QStringLiteral("方程")};
    // Parentheses around each cell's alternatives keep its "or" from escaping into the "and" that
    // joins the cells. Inside the range group none are needed, as "and" binds tighter than "or".
    // Without those around the usage group, "or 最后引用 is null" would admit never-used questions of
    // any type.
    EXPECT_EQ(SlotSelectStatement(BuildSlotCondition(mixed, entry(UsageDays30), kToday)).text,
              QStringLiteral("select * from timu where (题型='单选题' or 题型='多选题') and "
                             "(教材版本='人教版' and 章='第一章' or 教材版本='北师大版') and "
                             "(has_part(知识点, '方程', '，,；;、+')) and "
                             "(最后引用 < '2026-02-13 00:00:00' or 最后引用 is null)"));
    EXPECT_EQ(SlotCountStatement(BuildSlotCondition(type("选'择"), all(), kToday)).text,
              QStringLiteral("select count(*) from timu where (题型='选''择')"));
    // The first unchosen question: the chosen ones bound, 库编号 order, one row.
    const SlotStatement first = SlotFirstUnchosenStatement(BuildSlotCondition({}, all(), kToday), {1, 2});
    // There is one placeholder per chosen id. With 1 and 2 chosen and no other condition, the
    // lowest id left is 3.
    EXPECT_EQ(first.query.sql, QStringLiteral("select * from timu where 库编号 not in (?,?) order by 库编号 limit 1"));
    EXPECT_EQ(ids(ProgramBank().DBCn.rows(first.query.sql, first.query.values)), idSet({3}));
}

TEST_F(AutoCondition, OnePressCountsEachDistinctConditionOnce)
{
    // The counter remembers counts by statement, so cells that differ only in spaces around the
    // type share one entry, and a remembered count does not see later inserts.
    SlotCounter press(ProgramBank());
    EXPECT_EQ(press.count(type("单选题"), all(), kToday), 10);
    EXPECT_EQ(press.count(type(" 单选题"), entry(UsageNeverUsed), kToday), 4);
    addQuestion(40, "人教版", "第一章", "第一节", "单选题", "容易", "月考", "", nullptr);
    // The same statement within the press gives its first count; the next press counts anew.
    EXPECT_EQ(press.count(type("单选题 "), all(), kToday), 10);
    EXPECT_EQ(SlotCounter(ProgramBank()).count(type("单选题"), all(), kToday), 11);
    // This condition is new to the press, so it is read now and includes question 40: 16 from the
    // fixed rows plus 1.
    EXPECT_EQ(press.count(type("单选题+多选题"), all(), kToday), 17);
}

TEST_F(AutoCondition, ARangeItemOfFourPartsIsAnError)
{
    EXPECT_THROW(BuildSlotCondition(range("人教版\\第一章\\第一节\\第一课"), all(), kToday), Error);
    // One bad item spoils the whole cell, even after a valid one, and the count passes the error
    // on instead of returning 0.
    EXPECT_THROW(CountSlotQuestions(ProgramBank(), range("北师大版+人教版\\第一章\\第一节\\x"), all(), kToday), Error);
}

TEST_F(AutoCondition, QuotesPatternsAndOperatorsAreJustCharacters)
{
    // Questions 32 and 34 hold what a careless comparison would also match: 难_度 as a pattern meets
    // 难x度, 50% meets 50分 and a_b meets axb. 35 and 36 put x=y and x like y in the point cell
    // instead of the type. A value that occurs must find its literal holder alone.
    addQuestion(31, "O'Neil版", "第'章", "", "选'择", "难_度", "期中;期末", "50%", nullptr);
    addQuestion(32, "ONeil版", "第章", "", "选择", "难x度", "期中", "50分", nullptr);
    addQuestion(33, "O版", "", "", "x=y", "难%", "期末", "a_b", nullptr);
    addQuestion(34, "O版", "", "", "x like y", "难度", "期中;期末;", "axb", nullptr);
    addQuestion(35, "O版", "", "", "填空题", "中等", "月考", "x=y", nullptr);
    addQuestion(36, "O版", "", "", "填空题", "中等", "月考", "x like y", nullptr);
    const QString before = bankImage() + QString::number(count(QStringLiteral("select count(*) from timu")));
    // A semicolon splits points but not exam types: 期中;期末 is one value there, so 32 with 期中, 33
    // with 期末 and 34 with a trailing semicolon stay out. O'Neil is in no point cell; its case
    // shows that the quote gives an empty result and not a syntax error.
    const Case cases[] = {
        {"quote in a type", type("选'择"), all(), idSet({31})},
        {"quote in a range", range("O'Neil版\\第'章"), all(), idSet({31})},
        {"= in a type", type("x=y"), all(), idSet({33})},
        {"_ in a difficulty", {{}, {}, {}, QStringLiteral("难_度"), {}}, all(), idSet({31})},
        {"% in a difficulty", {{}, {}, {}, QStringLiteral("难%"), {}}, all(), idSet({33})},
        {"; in an exam type", {{}, {}, QStringLiteral("期中;期末"), {}, {}}, all(), idSet({31})},
        {"% in a point", points("50%"), all(), idSet({31})},
        {"_ in a point", points("a_b"), all(), idSet({33})},
        {"= in a point", points("x=y"), all(), idSet({35})},
        {"quote in a point", points("O'Neil"), all(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotStatement select = SlotSelectStatement(BuildSlotCondition(c.cells, c.filter, kToday));
        EXPECT_EQ(ids(ProgramBank().DBCn.rows(select.query.sql, select.query.values)), c.expected);
        EXPECT_EQ(ids(ProgramBank().DBCn.rows(select.text)), c.expected);
        EXPECT_EQ(CountSlotQuestions(ProgramBank(), c.cells, c.filter, kToday), c.expected.size());
    }
    EXPECT_EQ(bankImage() + QString::number(count(QStringLiteral("select count(*) from timu"))), before);
}

TEST_F(AutoCondition, TheConditionIndexIsAddedWhenMissingAndUsedByTheCount)
{
    const QString exists = QStringLiteral("select count(*) from sqlite_master where type='index' and name='timu_条件'");
    EXPECT_EQ(count(exists), 1); // new banks carry it
    exec(QStringLiteral("drop index timu_条件"));
    EnsureConditionIndex(ProgramBank());
    EXPECT_EQ(count(exists), 1);
    EnsureConditionIndex(ProgramBank()); // a second call finds it
    EXPECT_EQ(count(exists), 1);
    const SlotCells cells{QStringLiteral("单选题+多选题"), QStringLiteral("人教版\\第一章"), {}, QStringLiteral("容易"), {}};
    const SlotStatement s = SlotCountStatement(BuildSlotCondition(cells, entry(UsageDays30), kToday));
    QString plan;
    for (const QVariantList& r : ProgramBank().DBCn.rows(QStringLiteral("explain query plan ") + s.query.sql, s.query.values))
        plan += r.last().toString() + u'\n';
    // COVERING means SQLite answers from the index alone without fetching table rows. That
    // requires each column the count names to be in the index: here 题型, 教材版本, 章, 难度 and 最后引用.
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX timu_条件"))) << plan.toStdString();
}

} // namespace
