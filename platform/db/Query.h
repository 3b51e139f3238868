#pragma once
// A statement as a window keeps it (its current query): SQL text with `?` placeholders and the
// values for them, in order. Values are never pasted into the text.
#include <QString>
#include <QVariantList>

namespace quor::db {

struct Query {
    QString sql;
    QVariantList values;

    Query() = default;
    Query(QString text, QVariantList params = {}) : sql(std::move(text)), values(std::move(params)) {}

    bool isEmpty() const { return sql.trimmed().isEmpty(); }

    // Appends a fixed piece of SQL and the values of its placeholders.
    Query& append(const QString& piece, const QVariantList& params = {})
    {
        sql += piece;
        values += params;
        return *this;
    }

    // This query followed by an ORDER BY piece. The piece may carry its own "order by" (as the
    // stored sort order " Order By 题号,库编号 desc" does) or be the bare key list; empty adds nothing.
    Query withOrderBy(const QString& orderBy) const
    {
        const QString piece = orderBy.trimmed();
        if (piece.isEmpty())
            return *this;
        Query q = *this;
        if (piece.startsWith(QLatin1String("order "), Qt::CaseInsensitive))
            q.sql += QLatin1Char(' ') + piece;
        else
            q.sql += QLatin1String(" ORDER BY ") + piece;
        return q;
    }

    bool operator==(const Query&) const = default;
};

} // namespace quor::db
