// Named set-ups, stored headings and taking a question out of a paper.
#include "AssemblyBank.h"

#include "assembly/PaperStructure.h"
#include "assembly/SetupStore.h"
#include "platform/os/Error.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using test::AssemblyBank;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

using Store = AssemblyBank;

TEST_F(Store, SetupsRoundTripWithQuotesAndPercent)
{
    // The quote would end an SQL literal and the % would act as a wildcard in a LIKE comparison,
    // so the name tests both.
    const QString name = QStringLiteral("王's 50%");
    // Saving order, not name order.
    ASSERT_NO_THROW(SaveSetup(ProgramBank(), name, QStringLiteral("22321"),
                              {row("一", "Z题", "it's", "选择题+填空题", "3.7"), row("二", "A题", "", "", "2题")}));
    ASSERT_NO_THROW(
        SaveSetup(ProgramBank(), QStringLiteral("王"), QStringLiteral("12112"), {row("一", "x", "", "", "1")}));
    ASSERT_NO_THROW(
        SaveSetup(ProgramBank(), QStringLiteral("阿"), QStringLiteral("12112"), {row("一", "y", "", "", "1")}));
    // The names come in the order of their pronunciation, 阿 before 王; by character code 王 would be
    // first.
    EXPECT_EQ(SetupNames(ProgramBank()), (QStringList{QStringLiteral("阿"), QStringLiteral("王"), name}));
    EXPECT_TRUE(SetupExists(ProgramBank(), name));
    // Read as a pattern, 王's 5% would match 王's 50%; names have to be compared exactly.
    EXPECT_FALSE(SetupExists(ProgramBank(), QStringLiteral("王's 5%")));

    const auto setup = LoadSetup(ProgramBank(), name);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->formatCode, QStringLiteral("22321"));
    ASSERT_EQ(setup->rows.size(), 2u);
    EXPECT_EQ(setup->rows[0].name, QStringLiteral("Z题"));
    EXPECT_EQ(setup->rows[0].note, QStringLiteral("it's"));
    EXPECT_EQ(setup->rows[0].types, QStringLiteral("选择题+填空题"));
    // Counts are stored as whole numbers, so the text does not come back as typed: 3.7 becomes 3
    // and 2题 becomes 2.
    EXPECT_EQ(setup->rows[0].count, QStringLiteral("3"));
    EXPECT_EQ(setup->rows[1].count, QStringLiteral("2"));
    EXPECT_FALSE(LoadSetup(ProgramBank(), QStringLiteral("%")));

    // A name that exists is refused; the delete takes only that name's rows.
    EXPECT_THROW(SaveSetup(ProgramBank(), name, QStringLiteral("12112"), {row("一", "", "", "", "1")}), Error);
    EXPECT_EQ(DeleteSetup(ProgramBank(), QStringLiteral("%")), 0);
    // A set-up is stored as one row for each big question, so deleting this one removes two.
    EXPECT_EQ(DeleteSetup(ProgramBank(), name), 2);
    EXPECT_EQ(count("select count(*) from 组卷设置"), 2);
}

// With a row for each big question, a set-up without any would leave nothing to find by its name,
// so saving it throws instead of silently storing nothing.
TEST_F(Store, AnEmptySetupIsRefused)
{
    EXPECT_THROW(SaveSetup(ProgramBank(), QStringLiteral("空"), QStringLiteral("12112"), {}), Error);
    EXPECT_EQ(count("select count(*) from 组卷设置"), 0);
}

TEST_F(Store, Headings)
{
    EXPECT_TRUE(HeadingsById(ProgramBank()).empty());
    // Added in the order b, a, c, so that the order by id differs from the order by name.
    const qint64 b = AddHeading(ProgramBank(), QStringLiteral("填空题"), QStringLiteral("每空2分"));
    const qint64 a = AddHeading(ProgramBank(), QStringLiteral("选择题"), QStringLiteral("每题3分'"));
    const qint64 c = AddHeading(ProgramBank(), QStringLiteral("解答题"), QString());
    const auto names = [](const std::vector<Heading>& list) {
        QStringList out;
        for (const Heading& h : list)
            out << h.name;
        return out;
    };
    EXPECT_EQ(names(HeadingsById(ProgramBank())),
              (QStringList{QStringLiteral("填空题"), QStringLiteral("选择题"), QStringLiteral("解答题")}));
    // Ordered by pronunciation again; by character code 填空题 would come before 解答题.
    EXPECT_EQ(names(HeadingsByName(ProgramBank())),
              (QStringList{QStringLiteral("解答题"), QStringLiteral("填空题"), QStringLiteral("选择题")}));
    EXPECT_EQ(HeadingsByName(ProgramBank())[0].note, QString());
    UpdateHeading(ProgramBank(), a, QStringLiteral("单选题"), QStringLiteral("新"));
    DeleteHeading(ProgramBank(), b);
    const auto list = HeadingsById(ProgramBank());
    ASSERT_EQ(list.size(), 2u);
    // An update keeps the id, so the renamed heading also keeps its place in the list by id.
    EXPECT_EQ(list[0].id, a);
    EXPECT_EQ(list[0].name, QStringLiteral("单选题"));
    EXPECT_EQ(list[0].note, QStringLiteral("新"));
    EXPECT_EQ(list[1].id, c);
}

TEST_F(Store, RemovingAQuestionNeverTouchesTheHeader)
{
    addDozen();
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 大题名和大题说明) values ('卷', 0, 2, ?)",
         {QStringLiteral("'a'b") + QChar(3) + QStringLiteral("''")});
    // Question 99 is not in the dozen and stands for one deleted after the paper was made.
    // Question 3 is also in another paper, whose row must survive.
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('卷', 3, 1, 1), ('卷', 99, 1, 2), ('卷', 5, 2, 3), "
         "('别的卷', 3, 1, 1)");
    // The reader reports the question gone from the bank.
    EXPECT_EQ(DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("卷")),
              QStringList{QStringLiteral("2::99::99")});
    // The elements are the header, 3, 99 and 5: the gone question keeps its place, so the user can
    // still select it and take it out.
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 4u);
    ASSERT_EQ(ProgramPaper().SDZJPaper[2].note, QStringLiteral("题目已被删除！"));

    // The gone question goes by its numbers, the header stays.
    EXPECT_EQ(RemovePaperQuestion(ProgramBank(), QStringLiteral("卷"), ProgramPaper().SDZJPaper[2]), 1);
    // The header sits in the same table under the same paper name, so a condition that is too wide
    // would delete it too.
    EXPECT_EQ(count("select count(*) from 组卷 where 试卷名='卷' and 库编号=0"), 1);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=99"), 0);
    // By 库编号, only this paper's row; renumbered.
    EXPECT_EQ(RemovePaperQuestion(ProgramBank(), QStringLiteral("卷"), ProgramPaper().SDZJPaper[1]), 1);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=3"), 1);
    // Question 5 had 小题号 3; with both questions before it gone, it moves up to 1.
    EXPECT_EQ(scalar("select 小题号 from 组卷 where 试卷名='卷' and 库编号=5").toInt(), 1);
    // A second removal of the same element removes nothing.
    EXPECT_EQ(RemovePaperQuestion(ProgramBank(), QStringLiteral("卷"), ProgramPaper().SDZJPaper[1]), 0);
    EXPECT_EQ(count("select count(*) from 组卷 where 试卷名='卷'"), 2);
}

// The text is built from values 0, 6, 11 and 7, in that order. Missing values leave their place
// empty and the punctuation stays, so an empty item gives "(, )".
TEST(QuestionNode, Text)
{
    PaperItem item;
    item.values[0] = 1024;
    item.values[6] = QStringLiteral("选择题");
    item.values[11] = QStringLiteral("中等");
    item.values[7] = QStringLiteral("题干");
    EXPECT_EQ(QuestionNodeText(item), QStringLiteral("1024(选择题, 中等)题干"));
    EXPECT_EQ(QuestionNodeText(PaperItem{}), QStringLiteral("(, )"));
}

} // namespace
