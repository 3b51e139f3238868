#pragma once
// A query's rows read one at a time, for a whole table whose rows are not to be held together.
#include <QString>
#include <QVariantList>

#include <functional>

namespace quor::db {

class Database;

// Hands every row to visit as it is read; the list passed is reused from row to row. Throws DbError.
void eachRow(Database& db, const QString& sql, const QVariantList& params,
             const std::function<void(const QVariantList&)>& visit);

} // namespace quor::db
