#pragma once
// Value conversions the program's old database engine and language gave, used both by the SQL
// functions registered on every connection (Database.h) and by C++ code.
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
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

// Text compares without regard to case, as in the old engine, for every letter: two texts are equal
// when their simple case folds are, code point by code point (Σ/σ/ς, ß/ẞ, k/K/K, µ/μ, φ/ϕ, Ä/ä;
// ı and İ stay apart from I/i). The UNOCASE collation compares by the same fold; the tree groups
// values by this key.
QString caseKey(const QString& text);
// Every code point whose caseKey is c's, c first (K, k and K for k).
QList<char32_t> caseSpellings(char32_t c);

// "column = value" by that rule, for a text column declared COLLATE NOCASE, sought on its index:
// the spellings of value that NOCASE does not take as equal are named (column in (…)); a value
// with very many is sought by the ranges of its first characters' spellings and each candidate
// compared by UNOCASE. Null gives "column is null"; a value that is no text compares as it is.
// The index's own order stays the engine's (no collation of the program in the schema).
Query textEquals(const QString& column, const QVariant& value);

} // namespace quor::db
