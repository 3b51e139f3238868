#pragma once
// One statement prepared once and run many times with other values: a batch of thousands of like
// statements, where preparing each anew costs more than running it. Lives no longer than its
// connection is open.
#include "platform/db/Database.h"

#include <memory>

namespace quor::db {

class Statement;

class Prepared {
public:
    Prepared(Database& db, const QString& sql);
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // Runs with these values (every placeholder, in order); returns the rows it changed.
    int execute(const QVariantList& params);

private:
    std::unique_ptr<Statement> m_statement;
};

} // namespace quor::db
