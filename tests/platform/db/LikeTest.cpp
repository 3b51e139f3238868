#include "DbFixture.h"
#include "platform/db/Like.h"

namespace quor::db::test {

using LikeTest = DbFixture;

// A value's own wildcards and escape character match only themselves; ASCII letters match without
// regard to case, other letters as they are. The substring search finds what the pattern finds.
TEST_F(LikeTest, ContainsTakesTheTextLiterally)
{
    db.execute(QStringLiteral("CREATE TABLE k (id INTEGER, v TEXT)"));
    const char* const rows[] = {"%", "50%折扣", "_", "a_b", "axb", "\\", "C:\\x", "100", "函数", "函数性质", "%_\\",
                                "ABC点", "Ärger", "ärger", "ＡＢ", "ａｂ"};
    int id = 0;
    for (const char* r : rows)
        db.execute(QStringLiteral("INSERT INTO k VALUES (?, ?)"), {++id, QString::fromUtf8(r)});
    db.execute(QStringLiteral("INSERT INTO k VALUES (?, NULL)"), {++id});
    db.execute(QStringLiteral("INSERT INTO k VALUES (?, 1234)"), {++id});

    struct Case {
        const char* text;
        QVariantList ids;
    };
    const Case cases[] = {
        {"%", {1, 2, 11}},
        {"_", {3, 4, 11}},
        {"\\", {6, 7, 11}},
        {"a_b", {4}},
        {"%_\\", {11}},
        {"0%", {2}},
        {"函数", {9, 10}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18}}, // every value, never null
        {"a", {4, 5, 12}},
        {"bc点", {12}},
        {"AB", {12}},
        {"ärger", {14}},
        {"ａｂ", {16}},
        {"23", {18}},
        {"点x", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        for (const Query& q : {likeContains(QStringLiteral("v"), text), textContains(QStringLiteral("v"), text)}) {
            EXPECT_FALSE(q.sql.contains(QLatin1Char('\''))); // bound, not pasted
            EXPECT_EQ(db.column(QStringLiteral("SELECT id FROM k WHERE ") + q.sql + QStringLiteral(" ORDER BY id"), q.values),
                      c.ids)
                << q.sql.toStdString();
        }
    }
    EXPECT_EQ(likeEscaped(QStringLiteral("a%b_c\\d")), QStringLiteral("a\\%b\\_c\\\\d"));
}

} // namespace quor::db::test
