#include "platform/db/RawRows.h"

#include "platform/db/Internal.h"

#include <sqlite3.h>

namespace quor::db {

StorageClass RawRow::storage(int column) const
{
    return StorageClass(sqlite3_column_type(m_stmt, column));
}

QByteArrayView RawRow::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(p, p ? sqlite3_column_bytes(m_stmt, column) : 0);
}

void forEachRawRow(Database& db, const QString& sql, const QVariantList& params,
                   const std::function<void(const RawRow&)>& row)
{
    db.impl()->requireOpen();
    Statement st(db.impl()->db, sql);
    st.bind(params);
    const RawRow current(st.handle());
    while (st.step())
        row(current);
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
