#pragma once
// Readable Qt values in test failure messages: a paragraph mark shows as \r, a cell end as \a, a
// manual line break as \v; a null value as NULL.
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    QString v = s;
    v.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QChar(0x07), QStringLiteral("\\a"));
    v.replace(QChar(0x0b), QStringLiteral("\\v"));
    *os << '"' << v.toStdString() << '"';
}

inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (v.isNull())
        *os << "NULL";
    else
        *os << v.typeName() << "(" << v.toString().toStdString() << ")";
}
