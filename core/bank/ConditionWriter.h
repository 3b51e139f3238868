#pragma once
// A condition written twice side by side: the text that runs (placeholders, their values bound in
// order) and the same text as the user reads it (values as quoted literals, so that a hand edit of
// it is still valid SQL). The query window's condition rows and an assembly slot's cells build
// their statements with it.
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

namespace quor {

// A value as the statement's reader sees it: a literal with its quotes doubled.
inline QString SqlLiteral(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

struct ConditionWriter {
    QString sql;
    QVariantList values;
    QString shown;

    // A piece both texts share.
    void fixed(const QString& piece)
    {
        sql += piece;
        shown += piece;
    }
    // A column as the statement names it and as the user reads it.
    void column(const QString& sqlName, const QString& name)
    {
        sql += sqlName;
        shown += name;
    }
    // A bound value and what the reader sees in its place.
    void value(const QVariant& v, const QString& readable)
    {
        sql += QLatin1Char('?');
        values << v;
        shown += readable;
    }
    // A text value, read as its literal.
    void text(const QString& v) { value(v, SqlLiteral(v)); }
    // A text column equal to a text as a tree node's value is (db::textEquals); the reader sees
    // name, equals and the literal.
    void textEquals(const QString& sqlName, const QString& name, const QString& equals, const QString& v)
    {
        const db::Query q = db::textEquals(sqlName, v);
        sql += q.sql;
        values += q.values;
        shown += name + equals + SqlLiteral(v);
    }
};

} // namespace quor
