#include "platform/db/TextParts.h"

namespace quor::db {

namespace {

bool isSeparator(QChar c, const QString& separators)
{
    return c.isSpace() || separators.contains(c);
}

// Calls part(view) for each non-empty part until it returns true; returns whether one did.
template <class F>
bool forEachPart(const QString& text, const QString& separators, F part)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isSeparator(text.at(i), separators))
            continue;
        if (i > start && part(QStringView(text).mid(start, i - start)))
            return true;
        start = i + 1;
    }
    return false;
}

} // namespace

QStringList textParts(const QString& text, const QString& separators)
{
    QStringList parts;
    forEachPart(text, separators, [&](QStringView part) {
        parts << part.toString();
        return false;
    });
    return parts;
}

bool hasTextPart(const QString& text, const QString& value, const QString& separators)
{
    if (value.isEmpty())
        return false;
    return forEachPart(text, separators,
                       [&](QStringView part) { return part.compare(value, Qt::CaseInsensitive) == 0; });
}

} // namespace quor::db
