#include "platform/db/Jet.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace quor::db {

namespace {
const QDate serialBase(1899, 12, 30);
constexpr double secondsPerDay = 86400.0;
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

} // namespace quor::db
