#pragma once
// A statement the user typed (the query window), looked at before it runs.
#include <QString>
#include <QStringList>

namespace quor::db {

class Database;

// What of a file's schema the program keeps for itself; names compare as the engine's do.
struct OwnSchema {
    // Tables, indexes and triggers a typed statement may neither drop nor rename, nor make anew
    // (under their name or by renaming another); of their columns it may only add one.
    QStringList objects;
    // Tables a typed statement may not write: only the program keeps their rows.
    QStringList keptTables;
};

// False when sql would make a view, a trigger, a virtual table or a temporary object, run a pragma,
// attach or detach a file, or begin or end a transaction: what makes a file the program refuses to
// open, or changes the open connection under it. False too when it would break what own names, or
// make an index calling a function of the program's (the engine refuses those). Prepared only,
// never run; throws DbError when sql is no valid statement.
bool typedStatementAllowed(Database& db, const QString& sql, const OwnSchema& own = {});

} // namespace quor::db
