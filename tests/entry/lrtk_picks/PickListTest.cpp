// The entries of the entry grid's pick lists, read from a bank made from the template.
#include "entry/FormLRTKEdit.h"
#include "platform/db/Database.h"
#include "support/FixtureBank.h"

#include <gtest/gtest.h>

using namespace quor;
using namespace quor::entry;

namespace {

class PickListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.open(bank.path());
        const char* sections[][3] = {
            {"人教版", "第一章", "第二节"}, {"人教版", "第一章", "第一节"}, {"北师大", "第二章", "第一节"},
            {"人教版", "王's章", "甲节"},   {"北师大", "第一章", "第一节"},
        };
        db.execute("delete from 章节");
        for (const auto& s : sections)
            db.execute("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)",
                       {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2])});
        db.execute("delete from 知识点");
        for (const char* k : {"电路", "力学", "光学"})
            db.execute("insert into 知识点 values (?)", {QString::fromUtf8(k)});
        // Values in reverse of their 编号 order, so the order shows.
        for (const QString& t : {QStringLiteral("题型"), QStringLiteral("科类"), QStringLiteral("试题属性")}) {
            db.execute("delete from " + t);
            db.execute("insert into " + t + " values (2, 'a" + t + "')");
            db.execute("insert into " + t + " values (1, 'b" + t + "')");
        }
    }

    QStringList picks(int col, const QString& header, const QString& chapter = QString())
    {
        return pickListEntries(db, col, header, chapter);
    }

    test::FixtureBank bank;
    db::Database db;
};

} // namespace

TEST_F(PickListTest, ChapterTableColumns)
{
    EXPECT_EQ(picks(1, "教材版本"), QStringList({"人教版", "北师大"}));
    EXPECT_EQ(picks(2, "章"), QStringList({"王's章", "第一章", "第二章"}));
    // The sections of the row's chapter, in section order, repeats kept.
    EXPECT_EQ(picks(3, "节", "第一章"), QStringList({"第一节", "第一节", "第二节"}));
    // A chapter holding a quote is a value like any other.
    EXPECT_EQ(picks(3, "节", "王's章"), QStringList({"甲节"}));
    EXPECT_EQ(picks(3, "节", "第九章"), QStringList());
    // No chapter: every distinct section.
    EXPECT_EQ(picks(3, "节"), QStringList({"甲节", "第一节", "第二节"}));
}

TEST_F(PickListTest, KnowledgePointsAndLookupTablesByHeader)
{
    EXPECT_EQ(picks(9, "知识点"), QStringList({"光学", "力学", "电路"}));
    EXPECT_EQ(picks(6, "题型"), QStringList({"b题型", "a题型"}));
    EXPECT_EQ(picks(16, "科类"), QStringList({"b科类", "a科类"}));
    EXPECT_EQ(picks(25, "试题属性"), QStringList({"b试题属性", "a试题属性"}));
    // The table is the column's header: a header the bank has no table for is refused.
    EXPECT_THROW(picks(15, "没有这张表"), db::DbError);
    EXPECT_THROW(picks(14, "考试类型; drop table timu"), db::DbError);
    EXPECT_TRUE(db.hasTable("timu"));
    // Columns without a list.
    EXPECT_EQ(picks(4, "题号"), QStringList());
    EXPECT_EQ(picks(0, "库编号"), QStringList());
}

TEST(PickText, KnowledgePointsAddUp)
{
    EXPECT_EQ(pickedText(9, "", "力学"), "力学");
    EXPECT_EQ(pickedText(9, "电路", "力学"), QStringLiteral("电路，力学"));
    EXPECT_EQ(pickedText(11, "难", "中等"), "中等");
}
