#pragma once
// Value conversions the program's old database engine and language gave, used both by the SQL
// functions registered on every connection (Database.h) and by C++ code.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace quor::db {

// Stored form of a date-time: "yyyy-MM-dd HH:mm:ss" (sorts and compares as a date).
QString dateTimeText(const QDateTime& value);
QString dateTimeText(const QDate& value); // midnight
QString nowText();                         // the current local date and time, stored form

// A date text as people and the old program wrote it: "2026-12-14", "2026/12/14", "2026.12.14",
// "2026年12月14日", each with an optional time "9:05" or "09:05:30"; also the stored form.
// nullopt when the text is no valid date.
std::optional<QDateTime> parseDateTime(const QString& text);

// Day serial of a date-time (days since 1899-12-30, time as a fraction) and back.
double dateSerial(const QDateTime& value);
QDateTime fromDateSerial(double serial);

// The number a text starts with: blanks, tabs and line feeds are skipped, then an optional sign,
// digits and one decimal point are read up to the first character that cannot continue the number;
// 0 when the text does not start with a number. "12abc" -> 12, " 3.5 kg" -> 3.5, "abc" -> 0.
double val(const QString& text);

// Rounds to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// nullopt when the result lies outside the 32-bit range.
std::optional<qint32> clng(double value);

} // namespace quor::db
