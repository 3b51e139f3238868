#include "platform/db/Jet.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace quor::db {

namespace {
const QDate serialBase(1899, 12, 30);
constexpr double secondsPerDay = 86400.0;

// Per folded code point, the others that fold to it (K and K to k, ς and Σ to σ).
const QHash<char32_t, QList<char32_t>>& foldedFrom()
{
    static const QHash<char32_t, QList<char32_t>> classes = [] {
        QHash<char32_t, QList<char32_t>> m;
        for (char32_t c = 0; c <= 0x10FFFF; ++c)
            if (const char32_t f = QChar::toCaseFolded(c); f != c)
                m[f] << c;
        return m;
    }();
    return classes;
}

char32_t asciiLower(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// The code points that fold as c does, c first, as a NOCASE column tells them apart: one case of an
// ASCII letter only, since the engine takes K and k as one.
QList<char32_t> caseForms(char32_t c)
{
    QList<char32_t> forms;
    auto add = [&](char32_t x) {
        for (const char32_t f : std::as_const(forms))
            if (f == x || (f < 0x80 && x < 0x80 && asciiLower(f) == asciiLower(x)))
                return;
        forms << x;
    };
    add(c);
    // Han, digits and signs have no case: the table is not made for them.
    const QChar::Category category = QChar::category(c);
    if (category != QChar::Letter_Uppercase && category != QChar::Letter_Lowercase
        && category != QChar::Letter_Titlecase && QChar::toCaseFolded(c) == c && QChar::toLower(c) == c
        && QChar::toUpper(c) == c && QChar::toTitleCase(c) == c)
        return forms;
    const char32_t folded = QChar::toCaseFolded(c);
    add(folded);
    for (const char32_t x : foldedFrom().value(folded))
        add(x);
    return forms;
}

// The least text above every text that starts with head in NOCASE order; empty when there is none.
QString nocaseSuccessor(QList<char32_t> head)
{
    for (char32_t& c : head)
        c = asciiLower(c);
    while (!head.isEmpty()) {
        char32_t& last = head.last();
        if (last < 0x10FFFF) {
            last = last == 0xD7FF ? 0xE000 : last + 1;
            return QString::fromUcs4(head.constData(), head.size());
        }
        head.removeLast();
    }
    return {};
}
} // namespace

QString dateTimeText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dateTimeText(const QDate& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(" 00:00:00");
}

QString nowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
        "(?:(?:\\s+|T)(\\d{1,2})\\s*[:：]\\s*(\\d{1,2})(?:\\s*[:：]\\s*(\\d{1,2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.capturedLength(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                           : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

double dateSerial(const QDateTime& value)
{
    const double days = double(serialBase.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / (secondsPerDay * 1000.0);
    // Before the base day the fraction still counts forward from the day's start: -1.25 is 29 Dec, 06:00.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDateSerial(double serial)
{
    const double whole = std::trunc(serial);
    const double fraction = std::fabs(serial - whole);
    qint64 seconds = qint64(std::llround(fraction * secondsPerDay));
    QDate date = serialBase.addDays(qint64(whole));
    if (seconds >= qint64(secondsPerDay)) { // rounding reached the next day
        seconds = 0;
        date = date.addDays(serial < 0 ? -1 : 1);
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

double val(const QString& text)
{
    QString digits;
    bool sign = false;
    bool point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !sign && digits.isEmpty() && !point) {
            sign = true;
            if (c == QLatin1Char('-'))
                digits += c;
            continue;
        }
        if (c == QLatin1Char('.') && !point) {
            point = true;
            digits += c;
            continue;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            continue;
        }
        break;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok); // "-", "." and "" are not numbers: 0
    return ok ? v : 0.0;
}

std::optional<qint32> clng(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double r = std::floor(value);
    const double rest = value - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

QString caseKey(const QString& text)
{
    return text.toCaseFolded(); // simple folding, one code point for one
}

QList<char32_t> caseSpellings(char32_t c)
{
    QList<char32_t> out{c};
    const char32_t folded = QChar::toCaseFolded(c);
    if (folded != c)
        out << folded;
    for (const char32_t x : foldedFrom().value(folded))
        if (!out.contains(x))
            out << x;
    return out;
}

Query textEquals(const QString& column, const QVariant& value)
{
    if (value.isNull())
        return Query(column + QStringLiteral(" is null"));
    if (value.typeId() != QMetaType::QString)
        return Query(column + QStringLiteral("=?"), {value});
    const QList<uint> text = value.toString().toUcs4();
    // Spelled out character by character while the spellings stay few enough for one IN list.
    constexpr qsizetype kMostSpellings = 64;
    QList<QList<char32_t>> spellings{{}};
    qsizetype spelled = 0;
    for (; spelled < text.size(); ++spelled) {
        const QList<char32_t> forms = caseForms(char32_t(text[spelled]));
        if (spellings.size() * forms.size() > kMostSpellings)
            break;
        QList<QList<char32_t>> next;
        next.reserve(spellings.size() * forms.size());
        for (const QList<char32_t>& head : std::as_const(spellings))
            for (const char32_t f : forms)
                next << (QList<char32_t>(head) << f);
        spellings = std::move(next);
    }
    if (spelled == text.size() && spellings.size() == 1)
        return Query(column + QStringLiteral("=?"), {value});
    Query q;
    if (spelled == text.size()) {
        q.sql = column + QStringLiteral(" in (") + QStringList(spellings.size(), QStringLiteral("?")).join(u',') + u')';
        for (const QList<char32_t>& s : std::as_const(spellings))
            q.values << QString::fromUcs4(s.constData(), s.size());
        return q;
    }
    // Each spelled head is a range of the index; the fold decides within it.
    q.sql = QStringLiteral("(");
    for (qsizetype i = 0; i < spellings.size(); ++i) {
        const QString from = QString::fromUcs4(spellings[i].constData(), spellings[i].size());
        const QString to = nocaseSuccessor(spellings[i]);
        q.append((i > 0 ? QStringLiteral(" or (") : QStringLiteral("(")) + column + QStringLiteral(">=?"), {from});
        if (!to.isEmpty())
            q.append(QStringLiteral(" and ") + column + QStringLiteral("<?"), {to});
        q.append(QStringLiteral(")"));
    }
    q.append(QStringLiteral(") and ") + column + QStringLiteral("=? collate UNOCASE"), {value});
    return q;
}

} // namespace quor::db
