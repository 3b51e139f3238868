// Membership in a list-valued text: the C++ split and the has_part function of every connection.
#include "DbFixture.h"

#include "platform/db/TextParts.h"

namespace quor::db::test {

using TextPartsTest = DbFixture;

TEST_F(TextPartsTest, PartsAndMembership)
{
    const QString seps = QStringLiteral("，,；;、+");
    EXPECT_EQ(textParts(QStringLiteral(" 方程，函数;;不等式\t数列\u3000概率、统计+ "), seps),
              (QStringList{QStringLiteral("方程"), QStringLiteral("函数"), QStringLiteral("不等式"), QStringLiteral("数列"),
                           QStringLiteral("概率"), QStringLiteral("统计")}));
    EXPECT_TRUE(textParts(QStringLiteral(" ，; "), seps).isEmpty());
    EXPECT_EQ(textParts(QStringLiteral("a-b c"), QString()), (QStringList{QStringLiteral("a-b"), QStringLiteral("c")}));

    const struct {
        const char* text;
        const char* value;
        int expected; // -1: NULL
    } cases[] = {
        {"方程，函数", "函数", 1},
        {"方程的应用", "方程", 0},   // a substring is no part
        {"方程的应用，函数", "方程的应用", 1},
        {"ABC；x", "abc", 1},         // case does not count
        {"Ｆｕｎ", "ｆｕｎ", 1},       // nor for full-width letters
        {"50%", "5%", 0},            // no pattern characters
        {"a_b", "a_b", 1},
        {"axb", "a_b", 0},
        {"x=y", "x=y", 1},
        {"方程", "", 0},
        {"", "", 0},
        {"方程，函数", "方程，函数", 0}, // a value holding a separator is no single part
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text), value = QString::fromUtf8(c.value);
        EXPECT_EQ(hasTextPart(text, value, seps), c.expected == 1) << c.text << " / " << c.value;
        EXPECT_EQ(db.scalar(QStringLiteral("select has_part(?, ?, ?)"), {text, value, seps}).toInt(), c.expected)
            << c.text << " / " << c.value;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select has_part(null, 'a', ',')")).toInt(), 0);
    EXPECT_TRUE(db.scalar(QStringLiteral("select has_part('a', null, ',')")).isNull());
    EXPECT_TRUE(db.scalar(QStringLiteral("select has_part('a', 'a', null)")).isNull());
}

TEST_F(TextPartsTest, OneStatementOverManyRowsKeepsItsArguments)
{
    const char* texts[] = {"函数，方程", "方程", "函数", "不等式;函数", "函 数", "函数的图像"};
    for (const char* t : texts)
        db.execute(QStringLiteral("insert into timu (题型, 题目文本) values ('x', ?)"), {QString::fromUtf8(t)});
    EXPECT_EQ(db.column(QStringLiteral("select 库编号 from timu where has_part(题目文本, ?, ?) order by 库编号"),
                        {QStringLiteral("函数"), QStringLiteral("，,；;、+")}),
              (QVariantList{1, 3, 4}));
    // The separators may differ from row to row.
    EXPECT_EQ(db.column(QStringLiteral("select 库编号 from timu where has_part('a|b', 'b', 题型 || '|') "
                                       "and 库编号 < 3 order by 库编号")),
              (QVariantList{1, 2}));
}

} // namespace quor::db::test
