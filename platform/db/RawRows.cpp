#include "platform/db/RawRows.h"

#include "platform/db/Internal.h"

#include <sqlite3.h>

#include <algorithm>

namespace quor::db {

RawRow::RawRow(sqlite3_stmt* statement)
    : m_stmt(statement), m_values(size_t(sqlite3_column_count(statement)), nullptr)
{
}

// Each value is read in place (one call into the engine per value): forEachRawRow holds the
// connection's mutex, which makes it a protected value.
sqlite3_value* RawRow::value(int column) const
{
    sqlite3_value*& v = m_values.at(size_t(column));
    if (!v)
        v = sqlite3_column_value(m_stmt, column);
    return v;
}

StorageClass RawRow::storage(int column) const
{
    return StorageClass(sqlite3_value_type(value(column)));
}

QByteArrayView RawRow::text(int column) const
{
    sqlite3_value* v = value(column);
    const int type = sqlite3_value_type(v);
    // A text or blob as it lies (as text it would be copied to end it with a zero); a number written.
    const void* p = type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
    return QByteArrayView(static_cast<const char*>(p), p ? sqlite3_value_bytes(v) : 0);
}

void forEachRawRow(Database& db, const QString& sql, const QVariantList& params,
                   const std::function<void(const RawRow&)>& row)
{
    db.impl()->requireOpen();
    Statement st(db.impl()->db, sql);
    st.bind(params);
    RawRow current(st.handle());
    struct Held {
        sqlite3_mutex* mutex;
        explicit Held(sqlite3_mutex* m) : mutex(m) { sqlite3_mutex_enter(mutex); }
        ~Held() { sqlite3_mutex_leave(mutex); }
    } held(sqlite3_db_mutex(db.impl()->db)); // recursive: the engine's own calls still take it
    while (st.step()) {
        std::fill(current.m_values.begin(), current.m_values.end(), nullptr);
        row(current);
    }
}

int nocaseCompare(QByteArrayView a, QByteArrayView b)
{
    return nocaseCompareUtf8(int(a.size()), a.data(), int(b.size()), b.data());
}

ColumnDeclaration columnDeclaration(Database& db, const QString& table, const QString& column)
{
    db.impl()->requireOpen();
    const char* type = nullptr;
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db.impl()->db, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                      &type, &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw engineError(db.impl()->db);
    return {QString::fromUtf8(type), QString::fromUtf8(collation)};
}

} // namespace quor::db
