#include "DbFixture.h"
#include "platform/db/Like.h"

namespace quor::db::test {

using LikeTest = DbFixture;

// A value's own wildcards and escape character match only themselves. The pattern matches ASCII
// letters without regard to case, other letters as they are; the substring search finds what the
// pattern finds, but for every letter without regard to case (caseKey's rule).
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
        QVariantList folded = {}; // what the substring search finds, when more than the pattern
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
        {"ärger", {14}, {13, 14}},
        {"ÄRGER", {13}, {13, 14}},
        {"ａｂ", {16}, {15, 16}},
        {"23", {18}},
        {"点x", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const Query like = likeContains(QStringLiteral("v"), text);
        const Query contains = textContains(QStringLiteral("v"), text);
        for (const auto& [q, ids] :
             {std::pair{like, c.ids}, std::pair{contains, c.folded.isEmpty() ? c.ids : c.folded}}) {
            EXPECT_FALSE(q.sql.contains(QLatin1Char('\''))); // bound, not pasted
            EXPECT_EQ(db.column(QStringLiteral("SELECT id FROM k WHERE ") + q.sql + QStringLiteral(" ORDER BY id"),
                                q.values),
                      ids)
                << q.sql.toStdString();
        }
    }
    // A byte that starts no character matches only itself.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT contains_text(CAST(x'41ff42' AS TEXT), 'a' || CAST(x'ff' AS TEXT))")).toInt(),
        1);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT contains_text(CAST(x'41ff42' AS TEXT), 'a' || CAST(x'fe' AS TEXT))")).toInt(),
        0);
    EXPECT_EQ(likeEscaped(QStringLiteral("a%b_c\\d")), QStringLiteral("a\\%b\\_c\\\\d"));
}

} // namespace quor::db::test
