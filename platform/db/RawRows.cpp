#include "platform/db/RawRows.h"

#include "platform/db/Internal.h"

#include <sqlite3.h>

#include <exception>

namespace quor::db {

namespace {

// The aggregate that hands each row to a pass: its first argument is the pass, bound as a pointer
// of this type (nothing else can pass one), the rest the row's values.
constexpr char kPassFunction[] = "quor_raw_rows";
constexpr char kPassType[] = "quor::db::Pass";

struct Pass {
    const std::function<void(const RawRow&)>* row;
    std::exception_ptr thrown;
};

void passStep(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // Taken from the first row's argument once (each look compares the pointer's type by name).
    auto** held = static_cast<Pass**>(sqlite3_aggregate_context(context, sizeof(Pass*)));
    if (held && !*held && argc > 0)
        *held = static_cast<Pass*>(sqlite3_value_pointer(argv[0], kPassType));
    Pass* pass = held ? *held : nullptr;
    if (!pass) {
        sqlite3_result_error(context, "quor_raw_rows: no pass", -1);
        return;
    }
    try {
        (*pass->row)(RawRow(argv + 1));
    } catch (...) {
        // Never through the engine's frames: the step ends with an error, the pass throws it on.
        pass->thrown = std::current_exception();
        sqlite3_result_error(context, "quor_raw_rows: stopped", -1);
    }
}

void passFinal(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

// Registered once per connection: registering again would expire every statement the connection
// has prepared, and fails while one of them runs.
void ensurePassFunction(sqlite3* db)
{
    sqlite3_stmt* probe = nullptr;
    const int rc = sqlite3_prepare_v2(db, "select quor_raw_rows()", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc == SQLITE_OK)
        return;
    if (!QByteArrayView(sqlite3_errmsg(db)).startsWith("no such function"))
        throw engineError(db);
    // Direct only: a view or trigger of a bank's schema cannot call it.
    if (sqlite3_create_function_v2(db, kPassFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, passStep,
                                   passFinal, nullptr)
        != SQLITE_OK)
        throw engineError(db);
}

} // namespace

RawValue RawRow::value(int column) const
{
    sqlite3_value* v = m_values[column];
    // The class first: reading a number as text changes what the engine reports.
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return {StorageClass::Null, {}};
    // A text or blob as it lies (as text it would be copied to end it with a zero); a number written.
    const void* p = type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
    return {StorageClass(type), QByteArrayView(static_cast<const char*>(p), p ? sqlite3_value_bytes(v) : 0)};
}

qint64 RawRow::integer(int column) const
{
    return sqlite3_value_int64(m_values[column]);
}

void forEachRawRow(Database& db, const QString& columns, const QString& from, const QVariantList& params,
                   const std::function<void(const RawRow&)>& row)
{
    db.impl()->requireOpen();
    sqlite3* connection = db.impl()->db;
    ensurePassFunction(connection);
    Statement st(connection,
                 QStringLiteral("select ") + QLatin1String(kPassFunction) + QStringLiteral("(?, ") + columns
                     + QStringLiteral(") ") + from);
    if (sqlite3_bind_parameter_count(st.handle()) != params.size() + 1)
        throw DbError(QStringLiteral("参数个数不符\n") + st.sql());
    Pass pass{&row, nullptr};
    if (sqlite3_bind_pointer(st.handle(), 1, &pass, kPassType, nullptr) != SQLITE_OK)
        throw engineError(connection, st.sql());
    for (int i = 0; i < params.size(); ++i)
        st.bindAt(i + 2, params.at(i));
    try {
        while (st.step()) {}
    } catch (const DbError&) {
        if (pass.thrown)
            std::rethrow_exception(pass.thrown);
        throw;
    }
}

int unocaseCompare(QByteArrayView a, QByteArrayView b)
{
    return unocaseCompareUtf8(int(a.size()), a.data(), int(b.size()), b.data());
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
