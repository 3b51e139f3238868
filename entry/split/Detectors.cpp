#include "entry/split/Detectors.h"

#include "entry/split/SplitItem.h"

namespace quor::split {

namespace {

// Separators after a number, in the order they are tried (the last numeric one wins).
constexpr char16_t Separators[3] = {u'.', u'\u3001', u'.'}; // ".", "、", "．" folded

template <typename Clean>
double detect(QStringView text, int& position, Clean&& clean)
{
    double result = 0;
    position = NoNumber;
    if (text.isEmpty() || text.back() == QChar(7))
        return result;
    for (char16_t sep : Separators) {
        const qsizetype i = foldedIndexOf(text, QStringView(&sep, 1));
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
    if (value) {
        bool ok = false;
        *value = t.toDouble(&ok);
        if (!ok) // a run of digits too long for a double: no usable number
            return false;
    }
    return true;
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
    return text.startsWith(u"答案：") || text.startsWith(u"答案:");
}

} // namespace quor::split
