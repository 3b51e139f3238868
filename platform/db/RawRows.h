#pragma once
// A pass over many rows that C++ evaluates row by row: each value read only when asked for, as the
// engine holds it (no QVariant per value), and the comparisons the engine would make on it.
#include "platform/db/Database.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace quor::db {

// The engine's storage classes.
enum class StorageClass { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// The current row of a pass. A value lives until the next row.
class RawRow {
public:
    explicit RawRow(sqlite3_stmt* statement);
    // Ask before text(): reading a number as text changes what the engine reports.
    StorageClass storage(int column) const;
    // The value as UTF-8 text, a number as the engine writes it (what a function given it reads).
    QByteArrayView text(int column) const;

private:
    friend void forEachRawRow(Database&, const QString&, const QVariantList&, const std::function<void(const RawRow&)>&);
    sqlite3_value* value(int column) const;

    sqlite3_stmt* m_stmt;
    mutable std::vector<sqlite3_value*> m_values; // of the current row, fetched when first asked for
};

// Runs a query and calls row() for each of its rows.
void forEachRawRow(Database& db, const QString& sql, const QVariantList& params,
                   const std::function<void(const RawRow&)>& row);

// The connection's NOCASE collation on UTF-8 bytes: <0, 0, >0.
int nocaseCompare(QByteArrayView a, QByteArrayView b);

// A column's declared type and collation sequence as the engine reads the schema; throws DbError
// when there is no such column.
struct ColumnDeclaration {
    QString type;
    QString collation;
};
ColumnDeclaration columnDeclaration(Database& db, const QString& table, const QString& column);

} // namespace quor::db
