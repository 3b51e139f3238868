// The batch change of chapters from workbook rows, without the office: how a row's old cells match the
// stored places, and what the change reports before it runs.
#include "core/bankwrites/BankRows.h"

#include "maintenance/ChapterStatements.h"
#include "maintenance/ChapterWorkbooks.h"
#include "support/ProgramBank.h"

namespace quor::test {
namespace {

const QVariant Null;

class BatchChange : public BankRows {
protected:
    // Each place once in 章节 and once in timu (question numbers from 1, in this order).
    void places(const QList<QVariantList>& rows)
    {
        qint64 id = 0;
        for (const QVariantList& r : rows) {
            exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"), r);
            exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (?, ?, ?, ?)"), QVariantList{++id} + r);
        }
    }
    static QStringList rowsOf(const QString& table)
    {
        return texts(QStringLiteral("select ifnull(教材版本,'<null>')||'|'||ifnull(章,'<null>')||'|'||ifnull(节,'<null>') from ")
                     + table + QStringLiteral(" order by rowid"));
    }
};

// The export writes a null as an empty cell; the same empty cell given back must find the null.
TEST_F(BatchChange, AnEmptyOldCellMatchesNullAndEmptyText)
{
    places({{"人教版", "第一章", Null},
            {"人教版", "第一章", ""},
            {"人教版", Null, Null},
            {"人教版", "第一章", "1.1"},
            {"北师大版", "第一章", Null}});
    BatchChangeChapters(ProgramBank(),
                        {{"人教版", "第一章", "", "新版", "第一章", ""}, {"人教版", "", "", "新版", "", "总论"}});
    const QStringList expected = {"新版|第一章|", "新版|第一章|", "新版||总论", "人教版|第一章|1.1", "北师大版|第一章|<null>"};
    EXPECT_EQ(rowsOf(QStringLiteral("章节")), expected);
    EXPECT_EQ(rowsOf(QStringLiteral("timu")), expected);
    // The null and the empty section now make one node of the tree, not two.
    const QList<ChapterBranch> tree = ChapterTree(ProgramBank());
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[2].value.toString(), QStringLiteral("新版"));
    ASSERT_EQ(tree[2].children.size(), 2);
    EXPECT_EQ(tree[2].children[1].children.size(), 1);
}

TEST_F(BatchChange, PlanRefusesRowsWithoutANewEditionAndCountsWhatTheRowsReach)
{
    places({{"X", "c", "s"}, {"x", "C", "s"}, {"Y", "c", "s"}, {"Z", "c", Null}, {"W", "w", "w"}});
    exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (9, 'X', 'c', 's')"));
    // Rows 2 and 4 have no new edition: the whole batch is refused before anything is counted.
    const BatchChangePlan refused = PlanBatchChange(
        ProgramBank(),
        {{"X", "c", "s", "A", "c", "s"}, {"Y", "c", "s", "", "c", "s"}, {"Z", "c", "", "B", "", ""}, {"W", "w", "w"}});
    EXPECT_EQ(refused.refused, (QList<int>{2, 4}));
    EXPECT_EQ(refused.chapters + refused.questions, 0);

    // X and x are one place (case), Y is reached twice and through the chain X→Y→Z, the empty section
    // finds the null one; a row that matches nothing adds nothing. Each row is counted once.
    const QList<QStringList> rows = {{"X", "c", "s", "Y", "c", "s"},
                                     {"Y", "c", "s", "Z", "c", "s"},
                                     {"y", "C", "S", "V", "c", "s"},
                                     {"Z", "c", "", "U", "c", "s"},
                                     {"无", "无", "无", "T", "c", "s"}};
    const BatchChangePlan plan = PlanBatchChange(ProgramBank(), rows);
    EXPECT_TRUE(plan.refused.isEmpty());
    EXPECT_EQ(plan.chapters, 4);
    EXPECT_EQ(plan.questions, 5);
    // The counts are the rows the change then alters.
    const QStringList chaptersBefore = rowsOf(QStringLiteral("章节"));
    const QStringList questionsBefore = rowsOf(QStringLiteral("timu"));
    BatchChangeChapters(ProgramBank(), rows);
    auto altered = [](const QStringList& before, const QStringList& after) {
        int n = 0;
        for (int i = 0; i < before.size(); ++i)
            n += before[i] != after.value(i);
        return n;
    };
    EXPECT_EQ(altered(chaptersBefore, rowsOf(QStringLiteral("章节"))), plan.chapters);
    EXPECT_EQ(altered(questionsBefore, rowsOf(QStringLiteral("timu"))), plan.questions);
}

TEST(ChapterAddSheet, TheSheetNamedForChaptersElseTheFirst)
{
    const struct {
        QStringList names;
        int sheet;
    } cases[] = {
        {{"Sheet1"}, 1},
        {{"知识点", "章节"}, 2},
        {{"章节", "知识点"}, 1},
        {{"知识点", "章节 ", "Sheet3"}, 1},
        {{}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChapterAddSheet(c.names), c.sheet) << c.names.join(u',').toStdString();
}

} // namespace
} // namespace quor::test
