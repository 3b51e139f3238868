#pragma once
// LIKE patterns built from data. A value's own %, _ and escape characters match themselves, so a
// knowledge point named "%" or "_" finds only the rows that hold that character.
#include "platform/db/Query.h"

#include <QString>

namespace quor::db {

// The escape character the patterns below use.
inline constexpr QChar kLikeEscape = QLatin1Char('\\');

// word with %, _ and the escape character each preceded by the escape character.
QString likeEscaped(const QString& word);

// "column like ? escape ?": rows whose column holds text anywhere, text taken literally. Both the
// pattern and the escape character are bound, so the statement text carries no literal.
Query likeContains(const QString& column, const QString& text);

// "contains_text(column, ?)": the rows whose column holds text anywhere, every letter without
// regard to case by caseKey's rule (likeContains folds ASCII letters only), every character literal.
Query textContains(const QString& column, const QString& text);

} // namespace quor::db
