#include "platform/db/Prepared.h"

#include "platform/db/Internal.h"

namespace quor::db {

Prepared::Prepared(Database& db, const QString& sql)
    : m_statement(std::make_unique<Statement>(db.impl()->db, sql))
{
}

Prepared::~Prepared() = default;

int Prepared::execute(const QVariantList& params)
{
    m_statement->bind(params);
    const int changed = m_statement->run();
    // A reset statement holds no lock and keeps no transaction of its own open.
    m_statement->reset();
    return changed;
}

} // namespace quor::db
