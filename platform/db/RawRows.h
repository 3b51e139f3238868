#pragma once
// A pass over many rows that C++ evaluates row by row: each value as the engine holds it (no
// QVariant per value), and the comparisons the engine would make on it. The rows are handed over
// inside the engine's own step (as an aggregate's arguments), so a row costs no call into the
// engine's interface beyond reading its values.
#include "platform/db/Database.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3_value;

namespace quor::db {

// The engine's storage classes.
enum class StorageClass { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// A value of a row: its storage class as stored, and its UTF-8 text, a number as the engine
// writes it (what a function given it reads); no text for Null.
struct RawValue {
    StorageClass storage;
    QByteArrayView text;
};

// The current row of a pass. A value lives until the next row.
class RawRow {
public:
    explicit RawRow(sqlite3_value** values) : m_values(values) {}
    RawValue value(int column) const;
    // The value as a 64-bit integer, as the engine converts it (an integer as it is stored).
    qint64 integer(int column) const;

private:
    sqlite3_value** m_values;
};

// Calls row() for each row of "select <columns> <from>", the values in the order of columns (a
// comma-separated list of expressions); from is the rest of the statement (FROM, WHERE; no GROUP
// BY, ORDER BY or LIMIT), its parameters only '?' ones, bound to params in order. An exception
// row() throws ends the pass and is thrown on.
void forEachRawRow(Database& db, const QString& columns, const QString& from, const QVariantList& params,
                   const std::function<void(const RawRow&)>& row);

// The connection's UNOCASE collation on UTF-8 bytes (texts equal as db::textEquals takes them):
// <0, 0, >0.
int unocaseCompare(QByteArrayView a, QByteArrayView b);

// A column's declared type and collation sequence as the engine reads the schema; throws DbError
// when there is no such column.
struct ColumnDeclaration {
    QString type;
    QString collation;
};
ColumnDeclaration columnDeclaration(Database& db, const QString& table, const QString& column);

} // namespace quor::db
