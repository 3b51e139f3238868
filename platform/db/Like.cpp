/*
 * Builds substring conditions as Query pieces, pasting column in as SQL and binding the searched
 * text as a value.
 */
#include "platform/db/Like.h"

namespace quor::db {

QString likeEscaped(const QString& word)
{
    QString out;
    out.reserve(word.size() + 4);
    for (const QChar c : word) {
        // Escaping the escape character too keeps a\b literal, as a\\b.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kLikeEscape)
            out += kLikeEscape;
        out += c;
    }
    return out;
}

Query likeContains(const QString& column, const QString& text)
{
    // The outer % are added after escaping, so they stay wildcards; empty text gives %%, matching
    // every non-null value.
    return Query(column + QStringLiteral(" like ? escape ?"),
                 {QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%'), QString(kLikeEscape)});
}

Query textContains(const QString& column, const QString& text)
{
    return Query(QStringLiteral("contains_text(") + column + QStringLiteral(", ?)"), {text});
}

} // namespace quor::db
