// Collations and SQL functions that the program's statements expect from its old engine.
#include "platform/db/Internal.h"
#include "platform/db/Jet.h"

#include <QChar>
#include <sqlite3.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace quor::db {

namespace {

// ---- collations ----

int zhCompare(void* collator, int len1, const void* s1, int len2, const void* s2)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto r = static_cast<icu::Collator*>(collator)->compareUTF8(
        icu::StringPiece(static_cast<const char*>(s1), len1), icu::StringPiece(static_cast<const char*>(s2), len2),
        status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void zhDestroy(void* collator)
{
    delete static_cast<icu::Collator*>(collator);
}

// Next code point of UTF-8 text; a broken sequence gives its first byte alone.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more == 0 || end - p < more)
        return c;
    char32_t cp = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += more;
    return cp;
}

// Code point order after simple case folding: the engine's own NOCASE for ASCII, extended to all
// letters that have case (Ａ/ａ, Ä/ä, Я/я).
int nocaseCompare(void*, int len1, const void* s1, int len2, const void* s2)
{
    auto p1 = static_cast<const unsigned char*>(s1);
    auto p2 = static_cast<const unsigned char*>(s2);
    const auto e1 = p1 + len1;
    const auto e2 = p2 + len2;
    // Equal bytes are equal text: skip them, then step back to the start of the character they split.
    const auto start = p1;
    while (p1 < e1 && p2 < e2 && *p1 == *p2) {
        ++p1;
        ++p2;
    }
    while (p1 < e1 && p2 < e2 && p1 > start && ((*p1 & 0xC0) == 0x80 || (*p2 & 0xC0) == 0x80)) {
        --p1;
        --p2;
    }
    while (p1 < e1 && p2 < e2) {
        char32_t a, b;
        if (*p1 < 0x80 && *p2 < 0x80) {
            a = *p1++;
            b = *p2++;
            if (a >= 'A' && a <= 'Z')
                a += 32;
            if (b >= 'A' && b <= 'Z')
                b += 32;
        } else {
            a = QChar::toCaseFolded(nextCodePoint(p1, e1));
            b = QChar::toCaseFolded(nextCodePoint(p2, e2));
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
    return (p1 < e1) - (p2 < e2);
}

// ---- functions ----

QString argText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text64(ctx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultError(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_error(ctx, b.constData(), int(b.size()));
}

// A number as the old engine read one from text: plain numeric text, else a date's serial.
std::optional<double> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const QString s = argText(v).trimmed();
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok)
            return d;
        if (const auto dt = parseDateTime(s))
            return dateSerial(*dt);
        return std::nullopt;
    }
    }
}

void fnIsnull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL);
}

void fnCdate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        if (const auto dt = parseDateTime(argText(v)))
            return resultText(ctx, dateTimeText(*dt));
    }
    const auto n = numberOf(v);
    if (!n || std::abs(*n) > 2958465.0) // the old engine's last day: 9999-12-31
        return resultError(ctx, QStringLiteral("cdate(): 不是日期：") + argText(v));
    resultText(ctx, dateTimeText(fromDateSerial(*n)));
}

void fnClng(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto n = numberOf(v);
    if (!n)
        return resultError(ctx, QStringLiteral("clng(): 类型不匹配：") + argText(v));
    const auto r = clng(*n);
    if (!r)
        return resultError(ctx, QStringLiteral("clng(): 溢出：") + argText(v));
    sqlite3_result_int(ctx, *r);
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_value(ctx, v);
    default:
        break;
    }
    const double d = val(argText(v));
    if (d == std::trunc(d) && std::abs(d) < 9.0e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        throw engineError(db);
}

} // namespace

void registerHabits(sqlite3* db)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator* zh = icu::Collator::createInstance(icu::Locale("zh"), status);
    if (zh) {
        zh->setStrength(icu::Collator::SECONDARY); // letters' case does not count, as in the old engine
        // Latin before Chinese, as the old engine sorted on a Chinese system (ICU's zh puts Han first).
        const int32_t noReorder = UCOL_REORDER_CODE_NONE;
        zh->setReorderCodes(&noReorder, 1, status);
    }
    if (U_FAILURE(status) || !zh) {
        delete zh;
        throw DbError(QStringLiteral("无法建立中文排序规则：") + QString::fromLatin1(u_errorName(status)));
    }
    if (sqlite3_create_collation_v2(db, "zh", SQLITE_UTF8, zh, zhCompare, zhDestroy) != SQLITE_OK) {
        delete zh; // not taken over on failure
        throw engineError(db);
    }
    check(db, sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare, nullptr));

    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(db, sqlite3_create_function_v2(db, isnullFunction, 1, flags, nullptr, fnIsnull, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "cdate", 1, flags, nullptr, fnCdate, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "clng", 1, flags, nullptr, fnClng, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "val", 1, flags, nullptr, fnVal, nullptr, nullptr, nullptr));
}

} // namespace quor::db
