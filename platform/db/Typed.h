#pragma once
// A statement the user typed (the query window), looked at before it runs.
#include <QString>

namespace quor::db {

class Database;

// False when sql would make a view, a trigger, a virtual table or a temporary object, run a pragma,
// attach or detach a file, or begin or end a transaction: what makes a file the program refuses to
// open, or changes the open connection under it. Prepared only, never run; throws DbError when sql
// is no valid statement.
bool typedStatementAllowed(Database& db, const QString& sql);

} // namespace quor::db
