#pragma once
// A pass over many rows that C++ evaluates row by row: each value read only when asked for, as the
// engine holds it (no QVariant per value), and the comparisons the engine would make on it.
#include "platform/db/Database.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3_stmt;

namespace quor::db {

// The engine's storage classes.
enum class StorageClass { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// The current row of a pass. A value lives until the next row.
class RawRow {
public:
    explicit RawRow(sqlite3_stmt* statement) : m_stmt(statement) {}
    // Ask before text(): reading a number as text changes what the engine reports.
    StorageClass storage(int column) const;
    // The value as UTF-8 text, a number as the engine writes it (what a function given it reads).
    QByteArrayView text(int column) const;

private:
    sqlite3_stmt* m_stmt;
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
