#pragma once
// A statement the user typed (the query window), looked at before it runs and judged by the schema
// it leaves.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quor::db {

class Database;

// What a write that found the disk full tells the user (a typed one too).
inline const QString kDiskFullText = QStringLiteral("磁盘空间已满，数据未能写入。");

// What of a file's schema the program keeps for itself; names compare as the engine's do.
struct OwnSchema {
    // Tables, indexes and triggers a typed statement may neither drop nor rename, nor make anew
    // (under their name or by renaming another), and whose text it leaves as it is, but for what
    // columns and shapes allow.
    QStringList objects;
    // Tables a typed statement may not write: only the program keeps their rows.
    QStringList keptTables;
    // The program's columns of some of objects' tables (by name, in order; a bank may name its own
    // way the columns at those places): a typed statement keeps them, at their places and
    // unchanged, and adds no column; a column another tool added after them may be renamed or
    // dropped. A table of objects not named here keeps its whole text.
    QHash<QString, QStringList> columns;
    // Tables of objects the program makes with this statement: when one is there after a typed
    // statement changed it, it is of this shape.
    QHash<QString, QString> shapes;
    // The opening's own check of the file, run on the schema as the opening reads it (the schema
    // trusted with nothing): a change it fails is undone.
    std::function<bool(Database& db)> opens;
    // Names the program reads a meaning into, given by no typed statement: columns of the tables
    // of columns (a column of such a name there is only dropped), and tables or indexes.
    QStringList reservedColumns;
    QStringList reservedNames;
};

// What typedStatementAllowed makes of a statement.
enum class TypedVerdict {
    Allowed,
    Refused,
    ReservedName,          // it gives a name of own's reserved ones
    ReservedColumnRenamed, // it renames a column of a reserved name (dropping it is the way)
};

// Refused when sql would make a view, a trigger, a virtual table or a temporary object, run a pragma,
// attach or detach a file, or begin or end a transaction: what makes a file the program refuses to
// open, or changes the open connection under it. Refused too when it would break what own names
// (also when the engine itself refuses that), add a column to one of own's tables, or make an
// index calling a function or collation of the program's (the stock tools know neither), or a
// table or column calling a function of the program's (the engine runs none from the schema).
// A name own reserves, given anew or a column of it renamed, is told apart. Prepared only, never
// run, on the schema as it is now (read anew when another connection changed it); throws DbError
// when sql is no valid statement.
TypedVerdict judgeTypedStatement(Database& db, const QString& sql, const OwnSchema& own = {});
inline bool typedStatementAllowed(Database& db, const QString& sql, const OwnSchema& own = {})
{
    return judgeTypedStatement(db, sql, own) == TypedVerdict::Allowed;
}

// Runs sql, a typed statement typedStatementAllowed let through that is no query; returns the rows
// it changed. A statement that changes the schema runs inside a savepoint, and is undone and
// refused (nothing returned) when the schema it leaves would not pass own's check: the program's
// objects as they were (columns and shapes as own says), no function or collation of the program's
// in the schema, no index on a table only the program writes and only plain columns in an index
// of another of the program's tables, no column of a reserved name new in own's tables, the schema
// read as a new connection reads it (trusting nothing) and passing own.opens, and every statement the connection keeps
// prepared still preparing. After a kept change the triggers trusted on the connection are learned again.
std::optional<int> runTypedChange(Database& db, const QString& sql, const OwnSchema& own = {});

} // namespace quor::db
