// The pick lists and the other list reads the windows share: each way of reading one table, and the
// exam-type groups of the paper trees.
#include "BankRows.h"

#include "core/bank/AttributeLists.h"
#include "support/ProgramBank.h"

namespace quor::test {
namespace {

class AttributeLists : public BankRows {
protected:
    static QStringList shown(const QVariantList& values)
    {
        QStringList out;
        for (const QVariant& v : values)
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }
};

// One table with a repeat, a Null, an empty text and a Latin value, in 编号 order unlike their
// Chinese order: each sort and drop the windows use.
TEST_F(AttributeLists, EachWayOfReadingAList)
{
    exec(QStringLiteral("delete from 难度"));
    for (const char* v : std::initializer_list<const char*>{"易", nullptr, "难", "", "易", "Abc"})
        exec(QStringLiteral("insert into 难度 (难度) values (?)"), {text(v)});
    const AttributeTable d = AttributeTable::Difficulty;
    const struct {
        AttributeSort sort;
        AttributeDrop drop;
        QStringList values;
    } cases[] = {
        {AttributeSort::ByNumber, AttributeDrop::Nothing, {"易", "<null>", "难", "", "易", "Abc"}},
        {AttributeSort::ByNumber, AttributeDrop::Nulls, {"易", "难", "", "易", "Abc"}},
        {AttributeSort::ByNumber, AttributeDrop::NullsAndEmpties, {"易", "难", "易", "Abc"}},
        {AttributeSort::ChineseDistinct, AttributeDrop::Nulls, {"", "Abc", "难", "易"}},
        {AttributeSort::ChineseDistinct, AttributeDrop::NullsAndEmpties, {"Abc", "难", "易"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(AttributeValues(ProgramBank(), d, c.sort, c.drop)), c.values)
            << int(c.sort) << "/" << int(c.drop);
    EXPECT_EQ(shown(AttributeRows(ProgramBank(), d)), cases[0].values);
    EXPECT_EQ(shown(AttributeRows(ProgramBank(), QStringLiteral("难度"), RowOrder::ByNumber)), cases[0].values);
    // A table name from data is checked against the schema before it reaches a statement.
    EXPECT_ANY_THROW(AttributeRows(ProgramBank(), QStringLiteral("难度 order by 1; drop table 难度"), RowOrder::ByNumber));
    EXPECT_EQ(AttributeTableName(AttributeTable::ExamType), QStringLiteral("考试类型"));
}

// The exam-type tree: one group per listed type with its paper count, then the papers of no listed
// type, and each group's papers newest first.
// A chapter's sections are those of every spelling of its case, as its tree node lists them.
TEST_F(AttributeLists, AChaptersSectionsAreThoseOfItsCase)
{
    exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('版', 'σ章', '1'), ('版', 'ς章', '2'), "
                        "('版', 'Σ章', '3'), ('版', 'ı章', '4'), ('版', 'I章', '5')"));
    EXPECT_EQ(shown(ChapterSections(ProgramBank(), QStringLiteral("ς章"))), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(shown(ChapterSections(ProgramBank(), QStringLiteral("ı章"))), QStringList{"4"});
}

TEST_F(AttributeLists, ExamTypeGroupsAndTheirPapers)
{
    exec(QStringLiteral("delete from 考试类型"));
    exec(QStringLiteral("delete from 整卷"));
    exec(QStringLiteral("insert into 考试类型 (考试类型) values ('期中考试'), ('期末考试')"));
    exec(QStringLiteral("insert into 整卷 (考试类型, 试题来源, 考试时间) values "
                        "('期中考试', '旧卷', '2020'), ('期中考试', '新卷', '2024'), ('月考', '月卷', '2022')"));
    const QList<QVariantList> groups = ExamTypeGroups(ProgramBank());
    ASSERT_EQ(groups.size(), 3);
    const QStringList ids = texts(QStringLiteral("select 编号 from 考试类型 order by 编号"));
    EXPECT_EQ(shown(groups[0]), (QStringList{"0", ids[0], "期中考试", "2"}));
    EXPECT_EQ(shown(groups[1]), (QStringList{"0", ids[1], "期末考试", "0"}));
    EXPECT_EQ(shown(groups[2]), (QStringList{"1", "0", "<null>", "1"}));
    EXPECT_EQ(shown(PaperSources(ProgramBank(), PaperGroup::OfType, QStringLiteral("期中考试"))),
              (QStringList{"新卷", "旧卷"}));
    EXPECT_EQ(shown(PaperSources(ProgramBank(), PaperGroup::Others)), QStringList{"月卷"});
    EXPECT_EQ(shown(PaperSources(ProgramBank(), PaperGroup::All)), (QStringList{"新卷", "月卷", "旧卷"}));
}

} // namespace
} // namespace quor::test
