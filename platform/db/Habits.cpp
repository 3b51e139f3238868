// Collations and SQL functions that the program's statements expect from its old engine.
#include "platform/db/Internal.h"
#include "platform/db/Jet.h"
#include "platform/db/TextParts.h"

#include <QChar>
#include <sqlite3.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quor::db {

namespace {

// ---- collations ----

// The zh collation of one connection. A sort compares the same few values (a question type, a
// chapter) again and again, so each distinct value's ICU sort key is kept, and two values compare
// as their keys do: ICU guarantees that keys compare byte-wise as the collator does. Long values
// and ill-formed UTF-8 are compared by the collator itself.
class ZhCollation {
public:
    explicit ZhCollation(icu::Collator* collator) : m_collator(collator) {}
    ZhCollation(const ZhCollation&) = delete;
    ZhCollation& operator=(const ZhCollation&) = delete;

    int compare(std::string_view a, std::string_view b)
    {
        // The same text is equal under any collation.
        if (a == b)
            return 0;
        keepRoom(); // before the keys are taken: dropping them later would free the first one
        const std::string* ka = key(a);
        const std::string* kb = ka ? key(b) : nullptr;
        if (ka && kb) {
            const int r = ka->compare(*kb);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        UErrorCode status = U_ZERO_ERROR;
        const auto r = m_collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                               icu::StringPiece(b.data(), int32_t(b.size())), status);
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }

    // The sort key of any text: two texts' keys compare byte-wise as compare() orders them.
    std::string keyOf(std::string_view s)
    {
        keepRoom();
        if (const std::string* k = key(s))
            return *k;
        return sortKey(icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size()))));
    }

private:
    static constexpr size_t kLongestKept = 256;      // bytes of a value
    static constexpr size_t kKeptBytes = 4u << 20; // values and keys together, per connection

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    // Drops every kept key once they are over their size: never between key() and the use of its
    // result, so that a kept key lives until the next comparison.
    void keepRoom()
    {
        if (m_bytes > kKeptBytes) {
            m_keys.clear();
            m_bytes = 0;
        }
    }

    // The value's sort key, or nullptr when the collator compares it itself.
    const std::string* key(std::string_view s)
    {
        if (s.size() > kLongestKept)
            return nullptr;
        auto it = m_keys.find(s);
        if (it == m_keys.end()) {
            it = m_keys.emplace(std::string(s), sortKey(s)).first;
            m_bytes += it->first.size() + it->second.size() + 64;
        }
        return it->second.empty() ? nullptr : &it->second;
    }

    // Empty for ill-formed UTF-8: its replacement characters are left to compareUTF8.
    std::string sortKey(std::string_view s) const
    {
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
        std::string back;
        u.toUTF8String(back);
        if (back != s)
            return {};
        return sortKey(u);
    }

    std::string sortKey(const icu::UnicodeString& u) const
    {
        uint8_t buffer[512];
        int32_t n = m_collator->getSortKey(u, buffer, int32_t(sizeof buffer));
        if (n <= 0)
            return {};
        if (n <= int32_t(sizeof buffer))
            return std::string(reinterpret_cast<const char*>(buffer), size_t(n));
        std::string big(size_t(n), '\0');
        n = m_collator->getSortKey(u, reinterpret_cast<uint8_t*>(big.data()), n);
        big.resize(size_t(std::max(n, 0)));
        return big;
    }

    std::unique_ptr<icu::Collator> m_collator;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> m_keys;
    size_t m_bytes = 0;
};

int zhCompare(void* collation, int len1, const void* s1, int len2, const void* s2)
{
    return static_cast<ZhCollation*>(collation)->compare(std::string_view(static_cast<const char*>(s1), size_t(len1)),
                                                         std::string_view(static_cast<const char*>(s2), size_t(len2)));
}

// zh_key(x): the zh collation's sort key of x as a blob (NULL stays NULL). Sorting by the blob
// gives the order of "x COLLATE zh" without the collation, so a stored key needs none.
void fnZhKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    const std::string key =
        static_cast<ZhCollation*>(sqlite3_user_data(ctx))->keyOf(std::string_view(text ? text : "", size_t(n)));
    sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

void zhDestroy(void* collation)
{
    delete static_cast<ZhCollation*>(collation);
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
// letters that have case (Ａ/ａ, Ä/ä, Я/я). Registered as UNOCASE, never as NOCASE: the schema's
// indexes name NOCASE, and every other tool orders them by the engine's own.
int unicodeFoldCompare(void*, int len1, const void* s1, int len2, const void* s2)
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

// The code points of UTF-8 text up to its zero byte, each folded as caseKey folds it (a byte
// that starts no valid sequence stands for itself, above every code point, so it matches only
// itself).
void foldedCodePoints(const unsigned char* text, std::u32string& out)
{
    out.clear();
    for (const unsigned char* p = text; *p;) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out += char32_t(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++p;
            continue;
        }
        const int more = b >= 0xF5 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
        char32_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : b & 0x1F;
        int i = 1;
        for (; more > 0 && i <= more && (p[i] & 0xC0) == 0x80; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        const bool valid = more > 0 && i == more + 1 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)
            && c >= (more == 1       ? 0x80u
                         : more == 2 ? 0x800u
                                     : 0x10000u);
        if (!valid) {
            out += char32_t(0x110000 + b);
            ++p;
            continue;
        }
        out += QChar::toCaseFolded(c);
        p += more + 1;
    }
}

// contains_text(x, y): 1 when y occurs in x, every letter without regard to case as caseKey
// takes it (K, k and K alike; Ä and ä; Σ, σ and ς) and every other character as it is; NULL when
// either is NULL. Like the engine's LIKE it stops at a zero byte, without a pattern to walk.
// The sought text of contains_text: its code points folded, and its bytes with ASCII letters
// folded (the folded text's own when it is all ASCII).
struct SoughtText {
    std::u32string folded;
    std::string bytes;
    bool ascii = false;
};

char asciiLower(unsigned char c)
{
    return char(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

// True when needle occurs in text, ASCII letters of text folded.
bool holdsBytes(const unsigned char* text, size_t len, const std::string& needle)
{
    const size_t n = needle.size();
    for (size_t i = 0; i + n <= len; ++i) {
        size_t k = 0;
        while (k < n && asciiLower(text[i + k]) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

void fnContainsText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The folded text sought is kept with the statement's argument for the next row.
    SoughtText local;
    const auto* sought = static_cast<const SoughtText*>(sqlite3_get_auxdata(ctx, 1));
    if (!sought) {
        const unsigned char* y = sqlite3_value_text(argv[1]);
        if (!y)
            return sqlite3_result_error_nomem(ctx);
        foldedCodePoints(y, local.folded);
        local.ascii = std::all_of(local.folded.begin(), local.folded.end(), [](char32_t c) { return c < 0x80; });
        if (local.ascii)
            local.bytes.assign(local.folded.begin(), local.folded.end());
        else
            for (const unsigned char* p = y; *p; ++p)
                local.bytes += asciiLower(*p);
        sought = &local;
        sqlite3_set_auxdata(ctx, 1, new SoughtText(local), [](void* p) { delete static_cast<SoughtText*>(p); });
    }
    if (sought->folded.empty())
        return sqlite3_result_int(ctx, 1);
    const unsigned char* x = sqlite3_value_text(argv[0]);
    if (!x)
        return sqlite3_result_error_nomem(ctx);
    // The bytes first: a match there is one by the fold too; a text all ASCII matches no other way
    // when the folded text sought is all ASCII.
    const size_t len = std::strlen(reinterpret_cast<const char*>(x));
    if (holdsBytes(x, len, sought->bytes))
        return sqlite3_result_int(ctx, 1);
    if (sought->ascii && std::all_of(x, x + len, [](unsigned char c) { return c < 0x80; }))
        return sqlite3_result_int(ctx, 0);
    thread_local std::u32string folded;
    foldedCodePoints(x, folded);
    sqlite3_result_int(ctx, std::u32string_view(folded).find(sought->folded) != std::u32string_view::npos ? 1 : 0);
}

// A text argument that stays the same from row to row (the statement's own), decoded once and
// kept with the statement.
const QString& constantText(sqlite3_context* ctx, sqlite3_value** argv, int i, QString& local)
{
    if (const auto* kept = static_cast<const QString*>(sqlite3_get_auxdata(ctx, i)))
        return *kept;
    local = argText(argv[i]);
    sqlite3_set_auxdata(ctx, i, new QString(local), [](void* p) { delete static_cast<QString*>(p); });
    return local;
}

// has_part(text, value, separators): see TextParts.h.
void fnHasPart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_int(ctx, 0);
    QString value, separators;
    const QString& v = constantText(ctx, argv, 1, value);
    const QString& seps = constantText(ctx, argv, 2, separators);
    sqlite3_result_int(ctx, hasTextPart(argText(argv[0]), v, seps));
}

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        throw engineError(db);
}

} // namespace

int unocaseCompareUtf8(int len1, const void* s1, int len2, const void* s2)
{
    return unicodeFoldCompare(nullptr, len1, s1, len2, s2);
}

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
    auto* collation = new ZhCollation(zh);
    if (sqlite3_create_collation_v2(db, "zh", SQLITE_UTF8, collation, zhCompare, zhDestroy) != SQLITE_OK) {
        delete collation; // not taken over on failure
        throw engineError(db);
    }
    check(db, sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, unicodeFoldCompare, nullptr));

    // Only the program's own statements call these: a bank's schema may be trusted to run its
    // search index's triggers (Database::trustPlainSchema), never to call into the program.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    check(db, sqlite3_create_function_v2(db, isnullFunction, 1, flags, nullptr, fnIsnull, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "cdate", 1, flags, nullptr, fnCdate, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "clng", 1, flags, nullptr, fnClng, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "val", 1, flags, nullptr, fnVal, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "contains_text", 2, flags, nullptr, fnContainsText, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "has_part", 3, flags, nullptr, fnHasPart, nullptr, nullptr, nullptr));
    // The collation owns the object and outlives every statement of the connection.
    check(db, sqlite3_create_function_v2(db, "zh_key", 1, flags, collation, fnZhKey, nullptr, nullptr, nullptr));
}

} // namespace quor::db
