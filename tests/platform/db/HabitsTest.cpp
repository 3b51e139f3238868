/*
 * Checks what the bank adds to SQLite: the zh and UNOCASE collations, the SQL functions isnull,
 * cdate, clng and val, and the C++ date and rounding conversions. Most tests store or bind values
 * through the fixture's database and read back what an SQL statement makes of them. The zh tests
 * feed the same bytes to ICU through a separate reference object, so the collation and its kept
 * keys are judged against ICU itself. The conversion test at the end needs no database and calls
 * the functions directly.
 */
#include "DbFixture.h"
#include "platform/db/Jet.h"
#include "platform/db/RawRows.h"
#include "support/CaseSpellings.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

namespace quor::db::test {

using HabitsTest = DbFixture;

// ICU's collator set up as the bank's zh collation: the order it must give, -1, 0 or 1.
class ZhReference {
public:
    ZhReference()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_zh.reset(icu::Collator::createInstance(icu::Locale("zh"), status));
        // Secondary strength tells accents apart but not case: "a" equals "A", while "ä" differs
        // from "a".
        m_zh->setStrength(icu::Collator::SECONDARY);
        // ICU's zh locale puts Chinese before Latin. The code for no reordering undoes that, so
        // "alpha" comes before "阿".
        const int32_t noReorder = UCOL_REORDER_CODE_NONE;
        m_zh->setReorderCodes(&noReorder, 1, status);
        if (U_FAILURE(status))
            throw std::runtime_error(u_errorName(status));
    }
    int operator()(const QByteArray& a, const QByteArray& b) const
    {
        // The lengths are passed along and the bytes are compared as UTF-8 without going through
        // QString, so ill-formed sequences reach ICU as they are.
        UErrorCode st = U_ZERO_ERROR;
        const auto r = m_zh->compareUTF8(icu::StringPiece(a.constData(), int32_t(a.size())),
                                         icu::StringPiece(b.constData(), int32_t(b.size())), st);
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }

private:
    std::unique_ptr<icu::Collator> m_zh;
};

TEST_F(HabitsTest, ZhSortsByPinyinAndIgnoresCase)
{
    // The column declares no collation, so the order can come only from the COLLATE in the query.
    db.execute(QStringLiteral("CREATE TABLE w (w TEXT)"));
    for (const char* w : {"中", "北", "阿", "Beta", "alpha", "重庆"})
        db.execute(QStringLiteral("INSERT INTO w VALUES (?)"), {QString::fromUtf8(w)});
    // Latin first, then Chinese in pinyin order: a(阿) b(北) ch(重庆) zh(中).
    EXPECT_EQ(db.column(QStringLiteral("SELECT w FROM w ORDER BY w COLLATE zh")),
              (QVariantList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("阿"), QStringLiteral("北"),
                            QStringLiteral("重庆"), QStringLiteral("中")}));
    // COLLATE binds to the right operand alone, but an explicit collation on either side governs
    // the whole comparison.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 'BETA' = 'beta' COLLATE zh")).toInt(), 1);
}

// The zh collation keeps sort keys of the values it has seen; it must order exactly as ICU's
// collator does: every pair of a table of awkward values, then a sort of more distinct values
// than it keeps (so kept keys are dropped and made again), long values and ill-formed UTF-8.
TEST_F(HabitsTest, ZhKeptSortKeysOrderAsTheCollator)
{
    ZhReference reference;

    // Both long values share 900 bytes (9 bytes, 100 times) and differ in the last letter, so a
    // key cut short would make them equal.
    const QByteArray longA = QByteArray("选择题").repeated(100) + "a";
    const QByteArray longB = QByteArray("选择题").repeated(100) + "B";
    // Groups that are easy to get wrong: case and accent variants, full-width letters, digits,
    // spaces at either end, traditional against simplified characters, a character outside the
    // BMP, and bytes that are not valid UTF-8.
    const QList<QByteArray> table = {"", "a", "A", "b", "ab", "aB", "Ab", "ä", "Ä", "ａ", "Ａ", "1", "10", "2", "-", " a",
                                     "a ", "阿", "啊", "北", "中", "重庆", "重", "選擇題", "选择题", "选择题1", "Zeta",
                                     "ZETA", "\xF0\x9F\x98\x80", "\xE9\x98\xBF\xFF", "\xFF", "\xC3", longA, longB,
                                     longA + "b"};
    for (int round = 0; round < 2; ++round) { // the second round reads kept keys
        for (const QByteArray& a : table)
            for (const QByteArray& b : table) {
                // The CASE turns the collation's answer into the reference's -1, 0 or 1. Casting
                // bound bytes to TEXT keeps ill-formed ones, which a QString would replace. Each
                // pair is met in both orders, so a lopsided answer shows too.
                const int got = db.scalar(QStringLiteral("SELECT CASE WHEN CAST(?1 AS TEXT) < CAST(?2 AS TEXT) COLLATE zh THEN -1 "
                                                         "WHEN CAST(?1 AS TEXT) = CAST(?2 AS TEXT) COLLATE zh THEN 0 ELSE 1 END"),
                                          {a, b})
                                    .toInt();
                EXPECT_EQ(got, reference(a, b)) << a.toHex().constData() << " vs " << b.toHex().constData();
            }
    }

    // Many distinct values: made of pieces, some long.
    const char* const pieces[] = {"a", "B", "c", "Zh", "zh", "李", "张", "王", "中国", "重", "1", "9", "-", " ", "Ä", "ß", "選"};
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QList<QByteArray> values;
    db.execute(QStringLiteral("CREATE TABLE w (w TEXT)"));
    Transaction t(db);
    for (int i = 0; i < 60000; ++i) {
        QByteArray v;
        const int n = 1 + int(random() % 6);
        for (int k = 0; k < n; ++k)
            v += pieces[random() % std::size(pieces)];
        // One value in 500 is made 60 times as long, 120 of the 60,000.
        if (i % 500 == 0)
            v = v.repeated(60);
        values << v;
        db.execute(QStringLiteral("INSERT INTO w VALUES (CAST(? AS TEXT))"), {v});
    }
    t.commit();
    QList<QByteArray> expected = values;
    // Values such as "Zh" and "zh" compare equal. The stable sort leaves them in insertion order,
    // which is what the rowid in the query's ORDER BY does on the other side; without both, ties
    // could differ with no fault in the collation.
    std::stable_sort(expected.begin(), expected.end(), [&](const QByteArray& a, const QByteArray& b) { return reference(a, b) < 0; });
    QList<QByteArray> sorted;
    // Read as a BLOB, the values are compared byte for byte, so two equal-sorting spellings that
    // changed places would be noticed.
    for (const QVariant& v : db.column(QStringLiteral("SELECT CAST(w AS BLOB) FROM w ORDER BY w COLLATE zh, rowid")))
        sorted << v.toByteArray();
    ASSERT_EQ(sorted.size(), expected.size());
    EXPECT_TRUE(sorted == expected);
}

// Each comparison here meets two values not seen before, long enough that the kept keys fill up
// every few thousand rows: the keys are dropped while a comparison holds the first value's key.
TEST_F(HabitsTest, ZhComparesRightWhenItsKeptKeysFillUp)
{
    db.execute(QStringLiteral("CREATE TABLE p (a TEXT, b TEXT)"));
    QList<std::pair<QByteArray, QByteArray>> pairs;
    Transaction t(db);
    for (int i = 0; i < 30000; ++i) {
        // The row number makes each stem new, and the two values differ only after it: row 0
        // compares a stem ending "0B" with one ending "0a", which must give 1.
        const QByteArray stem = QByteArray("选择题").repeated(20) + QByteArray::number(i);
        pairs.append({stem + (i % 3 ? "b" : "B"), stem + "a"});
        db.execute(QStringLiteral("INSERT INTO p VALUES (CAST(? AS TEXT), CAST(? AS TEXT))"),
                   {pairs.back().first, pairs.back().second});
    }
    t.commit();
    // Ordering by rowid lines result i up with pairs[i].
    const QVariantList got =
        db.column(QStringLiteral("SELECT CASE WHEN a < b COLLATE zh THEN -1 WHEN a = b COLLATE zh THEN 0 ELSE 1 END "
                                 "FROM p ORDER BY rowid"));
    ASSERT_EQ(got.size(), pairs.size());
    const ZhReference reference;
    for (qsizetype i = 0; i < pairs.size(); ++i)
        ASSERT_EQ(got[i].toInt(), reference(pairs[i].first, pairs[i].second)) << i;
}

// The two collations differ only outside ASCII: "ＡＢ" and "ａｂ" are equal under UNOCASE and
// different under NOCASE.
TEST_F(HabitsTest, UnocaseFoldsBeyondAsciiWhileNocaseStaysTheEngines)
{
    struct Case {
        const char* a;
        const char* b;
        int unocase; // equal under UNOCASE
        int nocase;  // equal under NOCASE
    };
    for (const Case& c : {Case{"选择题", "选择题", 1, 1}, Case{"ABC", "abc", 1, 1}, Case{"ＡＢ", "ａｂ", 1, 0},
                          Case{"Ärger", "ärger", 1, 0}, Case{"Яблоко", "яблоко", 1, 0}, Case{"Ω章", "ω章", 1, 0},
                          Case{"选择题", "填空题", 0, 0}, Case{"ab", "abc", 0, 0}}) {
        const QVariantList both = {QString::fromUtf8(c.a), QString::fromUtf8(c.b)};
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT ? = ? COLLATE UNOCASE"), both).toInt(), c.unocase)
            << c.a << " vs " << c.b;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT ? = ? COLLATE NOCASE"), both).toInt(), c.nocase)
            << c.a << " vs " << c.b;
    }
    // Declared on the column, NOCASE governs WHERE and ORDER BY as in every other tool: ASCII
    // letters folded, the rest by their bytes.
    db.execute(QStringLiteral("INSERT INTO timu (题型) VALUES ('Abc'), ('abd'), ('ABB'), ('ω'), ('Ω'), ('Å'), ('ä')"));
    // The UTF-8 bytes decide past ASCII: Å is C3 85, ä is C3 A4, Ω is CE A9 and ω is CF 89.
    // Folding would have put Å after ä.
    EXPECT_EQ(db.column(QStringLiteral("SELECT 题型 FROM timu ORDER BY 题型")),
              (QVariantList{QStringLiteral("ABB"), QStringLiteral("Abc"), QStringLiteral("abd"), QStringLiteral("Å"),
                            QStringLiteral("ä"), QStringLiteral("Ω"), QStringLiteral("ω")}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu WHERE 题型='ABC'")).toInt(), 1);
}

// One case rule: UNOCASE, the raw-row comparison and the key the trees group by say the same of
// every pair of spellings, and equal exactly within a group.
TEST_F(HabitsTest, UnocaseRawComparisonAndCaseKeyAgree)
{
    const QList<QStringList> groups = quor::test::caseSpellingGroups(QStringLiteral("型"));
    for (qsizetype g = 0; g < groups.size(); ++g)
        for (qsizetype h = 0; h < groups.size(); ++h)
            for (const QString& a : groups[g])
                for (const QString& b : groups[h]) {
                    SCOPED_TRACE((a + QStringLiteral(" vs ") + b).toStdString());
                    // Spellings are equal exactly when they come from the same group. The loops
                    // also meet each spelling with itself and each pair in both orders.
                    const bool same = g == h;
                    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ? = ? COLLATE UNOCASE"), {a, b}).toBool(), same);
                    EXPECT_EQ(unocaseCompare(a.toUtf8(), b.toUtf8()) == 0, same);
                    EXPECT_EQ(caseKey(a) == caseKey(b), same);
                }
    EXPECT_LT(unocaseCompare("ab", "abc"), 0);
    // Folding comes before ordering: å is C3 A5, after ä at C3 A4, whereas the unfolded Å at C3 85
    // would come first.
    EXPECT_GT(unocaseCompare("Å", "ä"), 0); // å after ä
}

TEST_F(HabitsTest, FunctionsGiveTheOldResults)
{
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Noon on 2025-12-13 is
    // serial 46004.5 and gives 46004; one second later is past the half and gives 46005. val skips
    // spaces and stops at the first character that cannot continue the number, so '.5.5' gives
    // 0.5.
    const Case cases[] = {
        {"SELECT isnull(NULL)", 1LL},
        {"SELECT isnull('')", 0LL},
        {"SELECT isnull(0)", 0LL},
        {"SELECT cdate('2026/3/4')", QStringLiteral("2026-03-04 00:00:00")},
        {"SELECT cdate('2026-12-14 9:05')", QStringLiteral("2026-12-14 09:05:00")},
        {"SELECT cdate('2026年1月2日')", QStringLiteral("2026-01-02 00:00:00")},
        {"SELECT cdate(46005.5)", QStringLiteral("2025-12-14 12:00:00")},
        {"SELECT cdate(NULL)", QVariant()},
        {"SELECT clng(2.5)", 2LL},
        {"SELECT clng(3.5)", 4LL},
        {"SELECT clng(-2.5)", -2LL},
        {"SELECT clng(2.6)", 3LL},
        {"SELECT clng(' 7 ')", 7LL},
        {"SELECT clng('2025-12-13 12:00:00')", 46004LL}, // a date gives its day serial, halves to even
        {"SELECT clng('2025-12-13 12:00:01')", 46005LL},
        {"SELECT clng(NULL)", QVariant()},
        {"SELECT val('12abc')", 12LL},
        {"SELECT val('  -3.5 kg')", -3.5},
        {"SELECT val('1 2 3')", 123LL},
        {"SELECT val('abc')", 0LL},
        {"SELECT val('.5.5')", 0.5},
        {"SELECT val('--5')", 0LL},
        {"SELECT val(7)", 7LL},
    };
    for (const Case& c : cases) {
        const QVariant got = db.scalar(QString::fromUtf8(c.sql));
        // Nullness is checked on its own, so a NULL result cannot pass for 0 or empty text.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.sql;
        if (!c.expected.isNull()) {
            EXPECT_EQ(got, c.expected) << c.sql << " gave " << got.toString().toStdString();
        }
    }
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT cdate('no date')")), DbError);
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT clng('abc')")), DbError);
    // The value is a number but exceeds the 32-bit limit of 2147483647.
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT clng(3000000000)")), DbError);
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT cdate('2026-02-30')")), DbError);
}

TEST_F(HabitsTest, StoredDatesCompareAsDates)
{
    // The usage filter of automatic assembly: never used, or last used before a cut-off day.
    db.execute(QStringLiteral("INSERT INTO timu (库编号, 最后引用) VALUES (1, NULL), (2, ?), (3, ?)"),
               {QDateTime(QDate(2026, 1, 5), QTime(8, 0)), QDate(2026, 11, 20)});
    // Dates are stored as zero-padded text, so text order is date order once cdate has brought the
    // cut-off to the same form. Compared with the raw "2026/11/14", row 3 would wrongly match,
    // because '-' sorts before '/'. Row 1 needs the isnull branch, as NULL < anything is not true.
    EXPECT_EQ(db.column(QStringLiteral("SELECT 库编号 FROM timu WHERE (最后引用<cdate(\"2026/11/14\")  or "
                                       "isnull(最后引用)) ORDER BY 库编号")),
              (QVariantList{1LL, 2LL}));
    // A date bound without a time is stored with midnight.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 最后引用 FROM timu WHERE 库编号=3")).toString(),
              QStringLiteral("2026-11-20 00:00:00"));
}

TEST(JetConversions, DatesRoundTrip)
{
    const QDateTime t(QDate(2026, 12, 14), QTime(13, 45, 30));
    EXPECT_EQ(dateTimeText(t), QStringLiteral("2026-12-14 13:45:30"));
    EXPECT_EQ(parseDateTime(dateTimeText(t)), t);
    EXPECT_EQ(parseDateTime(QStringLiteral("2026.12.14")), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_FALSE(parseDateTime(QStringLiteral("14/12/2026")).has_value());
    EXPECT_FALSE(parseDateTime(QStringLiteral("2026-13-01")).has_value());
    EXPECT_FALSE(parseDateTime(QStringLiteral("2026-12-14 25:00")).has_value());
    EXPECT_DOUBLE_EQ(dateSerial(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), 2.0);
    // Before day 0, 1899-12-30, the whole part counts days back while the fraction still counts
    // the time forward: 06:00 on day -1 is -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(dateSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(fromDateSerial(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // 13:45:30 has no exact binary fraction of a day, so the way back must round to recover the
    // second.
    EXPECT_EQ(fromDateSerial(dateSerial(t)), t);
    // Rounding comes before the range check: .4 rounds down to the largest 32-bit value, while .6
    // rounds up past it and gives no value.
    EXPECT_EQ(clng(2147483647.4), 2147483647);
    EXPECT_FALSE(clng(2147483647.6).has_value());
    EXPECT_EQ(clng(-0.5), 0);
}

} // namespace quor::db::test
