#include "entry/split/Detectors.h"

#include "entry/split/SplitItem.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quor::split {

namespace {

// The separators after a number are tried in the order ".", "、", "．", each found by a width-insensitive
// search, and the last numeric candidate wins. The first and third searches find the same place, so one
// scan for the first "."/"．" and the first "、"/"､" serves all three.
template <typename Clean>
double detect(QStringView text, int& position, Clean&& clean)
{
    double result = 0;
    position = NoNumber;
    if (text.isEmpty() || text.back() == QChar(7))
        return result;
    qsizetype stop = -1, comma = -1;
    for (qsizetype i = 0; i < text.size() && (stop < 0 || comma < 0); ++i) {
        const char16_t c = text[i].unicode();
        if (stop < 0 && (c == u'.' || c == u'\uFF0E'))
            stop = i;
        else if (comma < 0 && (c == u'\u3001' || c == u'\uFF64'))
            comma = i;
    }
    // "、" first, then "."/"．": the same outcome as trying all three in order.
    for (const qsizetype i : {comma, stop}) {
        if (i < 0)
            continue;
        double value = 0;
        if (clean(trimBlanks(text.first(i)), value)) {
            result = value;
            position = int(i + 1);
        }
    }
    return result;
}

} // namespace

bool parseNumber(QStringView t, double* value)
{
    // Already checked: an optional sign, ASCII digits, at most one ".". Short whole numbers (the
    // usual question number) are summed directly; the rest goes through from_chars.
    const bool negative = !t.isEmpty() && t[0] == u'-';
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-'))
        t = t.sliced(1);
    if (t.size() <= 15 && !t.contains(u'.')) {
        double v = 0;
        for (QChar c : t)
            v = v * 10 + (c.unicode() - u'0');
        *value = negative ? -v : v;
        return true;
    }
    std::string ascii;
    ascii.reserve(size_t(t.size()));
    for (QChar c : t)
        ascii += char(c.unicode());
    double v = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v))
        return false; // a run of digits too long for a double: no usable number
    *value = negative ? -v : v;
    return true;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\u3000';
}

QStringView trimBlanks(QStringView text, int* lead)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (lead)
        *lead = int(b);
    return text.sliced(b, e - b);
}

QChar foldChar(QChar c)
{
    char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        u = char16_t(u - 0xFEE0);
    else if (u == 0xFF64)
        u = 0x3001;
    if (u < 0x80) {
        if (u >= 'A' && u <= 'Z')
            u = char16_t(u + 32);
        return QChar(u);
    }
    if (u >= 0x2E80) // CJK and beyond: no case
        return QChar(u);
    return QChar(u).toLower();
}

qsizetype foldedIndexOf(QStringView text, QStringView needle, qsizetype from)
{
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    const QChar first = needle[0];
    const qsizetype last = text.size() - needle.size();
    for (qsizetype i = from; i <= last; ++i) {
        if (foldChar(text[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < needle.size() && foldChar(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

bool isNumeric(QStringView candidate, double* value)
{
    const QStringView t = trimBlanks(candidate);
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && t[i] >= u'0' && t[i] <= u'9')
        ++i, ++digits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9')
            ++i, ++digits;
    }
    if (digits == 0 || i != n)
        return false;
    return !value || parseNumber(t, value);
}

double GetTiHao(QStringView text, int& position)
{
    return detect(text, position, [](QStringView candidate, double& value) { return isNumeric(candidate, &value); });
}

double GetTiHaoAB(QStringView text, int& position, QString& letter)
{
    return detect(text, position, [&letter](QStringView candidate, double& value) {
        letter.clear();
        if (candidate.contains(u'A'))
            letter = QStringLiteral("A");
        if (candidate.contains(u'B'))
            letter = QStringLiteral("B");
        if (letter.isEmpty())
            return isNumeric(candidate, &value);
        QString rest = candidate.toString();
        rest.remove(u'A');
        rest.remove(u'B');
        return isNumeric(rest, &value);
    });
}

bool isDa(QStringView text)
{
    return text.size() >= 3 && text[0] == u'答' && text[1] == u'案' && (text[2] == u'：' || text[2] == u':');
}

bool isHeading(QStringView text)
{
    static constexpr QStringView numerals = u"一二三四五六七八九十";
    if (text.isEmpty() || text.back() == QChar(7))
        return false;
    qsizetype i = 0;
    while (i < text.size() && numerals.contains(text[i]))
        ++i;
    if (i == 0 || i == text.size() || (text[i] != u'、' && text[i] != u'．'))
        return false;
    return text.contains(u'题') || text.contains(u'分');
}

} // namespace quor::split
