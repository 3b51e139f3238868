#pragma once
// A statement the user typed (the query window), looked at before it runs and judged by the schema
// it leaves.
#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quor::db {

class Database;

// What a write that found the disk full tells the user (a typed one too).
inline const QString kDiskFullText = QStringLiteral("磁盘空间已满，数据未能写入。");
// What the window says of a typed statement that would leave a CHECK whose verdict changes from
// moment to moment.
inline const QString kMomentCheckText =
    QStringLiteral("CHECK约束中不能使用每次结果可能不同的函数（例如 random()、changes()）：这样的约束以后检查时"
                   "可能不成立，题库就不能压缩。语句没有执行。");
// ... and of one that would change a row's number, give a new row a number used before or lower
// the count of numbers given below what the rows and what is kept beside them use
// (OwnSchema::numbered).
inline const QString kUsedNumberText =
    QStringLiteral("题目和试卷的库编号不能修改，用过的库编号也不能再给新的记录（删除的题目的文档仍按库编号保存），"
                   "sqlite_sequence 中的编号计数也不能改到题库中、题目内容文件中和组卷、投影片中用过的最大编号以下。"
                   "语句没有执行。");
// ... and of one that would leave no number up to limit for the next new row (OwnSchema::numberLimit).
inline QString NoNextNumberText(qint64 limit)
{
    return QStringLiteral("题目和试卷的库编号和 sqlite_sequence 中的编号计数都要小于%1：本程序的库编号最大为%1，"
                          "编号再大就不能给新的题目和试卷编号，也不能保存和读取它们的文档。语句没有执行。")
        .arg(limit);
}

// A typed VACUUM INTO refused for its target, a file the program gives meaning to; the text
// (TargetRefusedText) names the file and another way.
class TargetRefused : public DbError {
public:
    using DbError::DbError;
};
QString TargetRefusedText(const QString& path);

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
    // Tables whose row numbers the program keys what it keeps beside the rows by (a deleted row's
    // too, until it clears them): a typed statement changes no row's number, gives no new row a
    // number up to the table's count of numbers given (AUTOINCREMENT's) or up to keptNumbers, and
    // lowers no count below the table's highest row or keptNumbers (down to them it may: a count
    // another tool raised comes back).
    QStringList numbered;
    // The highest number of a numbered table (as numbered names it) that the program keeps
    // something under beside the rows; asked only after a new row or a lowered count.
    std::function<qint64(const QString& table)> keptNumbers;
    // The highest number a row of a numbered table can have for the program (0: no limit of its
    // own): a typed statement that moves the table's next number past it is refused.
    qint64 numberLimit = 0;
    // The opening's own check of the file, run on the schema as the opening reads it (the schema
    // trusted with nothing): a change it fails is undone.
    std::function<bool(Database& db)> opens;
    // Files a typed statement may not write (a VACUUM INTO's target), given the path as the engine
    // resolved it: true for one the program gives meaning to.
    std::function<bool(const QString& path)> files;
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
// read as a new connection reads it (trusting nothing) and passing own.opens, and every statement
// the connection keeps prepared still preparing. After a kept change the triggers trusted on the
// connection are learned again. A VACUUM INTO whose target own.files refuses is refused (nothing
// returned) before its file is made, and throws TargetRefused when own.files refused the file it
// names. Throws DbError with kUsedNumberText or NoNextNumberText when the statement would break
// what own.numbered and own.numberLimit say (a statement adding rows to a numbered table finds its
// count raised to keptNumbers first, as the program's own writes do), and with kMomentCheckText
// when it would leave a CHECK calling a function not marked deterministic (the engine allows one
// there): each undone.
std::optional<int> runTypedChange(Database& db, const QString& sql, const OwnSchema& own = {});

} // namespace quor::db
