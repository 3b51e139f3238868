#pragma once
// Texts that hold a list of values: the parts of a text split at a set of separator characters and
// at white space. Registered on every connection as
//   has_part(text, value, separators)  1 when value, compared without regard to case, is one of the
//                                      non-empty parts of text; 0 otherwise (also for an empty value
//                                      and a NULL text); NULL when value or separators is NULL.
// No character of value is a pattern: it is compared as it is.
#include <QString>
#include <QStringList>

namespace quor::db {

// The non-empty parts of text split at every character of separators and every white space
// character, in order.
QStringList textParts(const QString& text, const QString& separators);
// True when value is one of textParts(text, separators), compared case-folded.
bool hasTextPart(const QString& text, const QString& value, const QString& separators);

} // namespace quor::db
