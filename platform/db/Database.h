#pragma once
// One SQLite connection to one database file (a bank, a projection document, a package...).
// Every value goes in through a bound `?` parameter; SQL text is built only from fixed pieces,
// names checked against the schema (checkedTable/checkedColumn) and placeholders.
//
// Registered on every connection (the habits the program's SQL expects from its old engine):
//   collations  zh      ICU Chinese (pinyin) order, case-insensitive: "ORDER BY 知识点 COLLATE zh"
//               UNOCASE case-insensitive by Unicode simple case folding (ASCII behaves as SQLite's
//                       NOCASE, which stays the engine's own: the schema's indexes name it)
//   functions   isnull(x)   1 when x is NULL, else 0
//               cdate(x)    a date text or serial number -> 'yyyy-MM-dd HH:mm:ss' (NULL stays NULL;
//                           a text that is no date is an error, as it was)
//               clng(x)     number, numeric text or date -> whole number, halves to even (a date gives
//                           its day serial counted from 1899-12-30); out of 32-bit range is an error
//               val(x)      the leading number of a text (blanks skipped, 0 when none)
//               contains_text(x, y)  1 when y occurs in x, without regard to case (caseKey's rule)
//               has_part(x, v, seps) 1 when v is one of the parts of x split at seps and white
//                                    space, without regard to case (TextParts.h)
//               zh_key(x)   the zh collation's sort key of x, a blob (NULL stays NULL): blobs sort
//                           as the texts do COLLATE zh, with no collation in a stored key's index
// Dates are stored as 'yyyy-MM-dd HH:mm:ss' text (see Jet.h), which sorts and compares as dates.
// A statement starting "delete * from" is run as "DELETE FROM"; isnull(x) is the function, not the
// engine's postfix ISNULL operator (x ISNULL still works).
#include "platform/os/Error.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace quor::db {

class Recordset;

// What a statement the bank's rules refused (a constraint, a trigger) tells the user.
inline const QString kDbRefusedText = QStringLiteral("数据不符合数据库的约束，未能写入。");

// What a new row of a table whose AUTOINCREMENT numbers are used up tells the user (the engine
// fails it as a full disk).
inline const QString kNumbersUsedUpText =
    QStringLiteral("题库中的编号已经用到最大值，不能再加入新的记录，数据未能写入。");
// What VACUUM INTO a file that exists tells the user.
inline const QString kTargetExistsText = QStringLiteral("目标文件已经存在，不能写入已有的文件。");

// Any failure of the database layer: a Chinese sentence; SQLite's own English and the statement go
// to standard error, the English is kept as engineText().
class DbError : public quor::Error {
public:
    using Error::Error;
    DbError(const QString& text, const QString& engineText, int engineCode = 0)
        : Error(text), m_engineText(engineText), m_engineCode(engineCode)
    {
    }
    // SQLite's own message, without the statement it came from (a caller that names the failure
    // in its own words shows this as the detail); empty for the layer's own failures.
    const QString& engineText() const { return m_engineText; }
    // SQLite's extended result code of the failure, kept with it (the connection's own is reset by
    // whatever runs after); 0 for the layer's own failures.
    int engineCode() const { return m_engineCode; }
    // True when the engine failed as it fails on a damaged or tampered file (not when the file was
    // busy, the disk full or the statement stopped).
    bool fromDamagedFile() const;
    // True when another connection held the file (busy or locked).
    bool fromBusyFile() const;

private:
    QString m_engineText;
    int m_engineCode = 0;
};

class Database {
public:
    Database();
    ~Database(); // closes
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file (throws DbError when it is missing or no database); with create=true
    // a missing file is created. A database already open on this object is closed first.
    void open(const QString& path, bool create = false);
    // Opens an existing file for reading only: every write through this connection fails
    // (query_only), and the file's own schema (views, triggers, defaults) cannot call the program's
    // functions (trusted_schema off): fit for a file from anywhere.
    // immutable: the file is taken as unchanging (no locks, nothing written beside it, as on
    // read-only media): only for a received file no program writes while it is read.
    void openReadOnly(const QString& path, bool immutable = false);
    bool isReadOnly() const;
    // Writes a consistent copy of the whole database to path (VACUUM INTO, which must not exist
    // yet); works on a read-only connection too, whose own file stays untouched.
    void copyTo(const QString& path);
    // Closes every recordset still open on this connection, rolls back an unfinished transaction.
    void close();
    bool isOpen() const;
    QString path() const; // as given to open(); empty when closed
    // Gathers the planner's statistics of every table and index (ANALYZE): after a bank is made or
    // rebuilt, so that a filter picks the index that narrows it most. close() refreshes statistics
    // that have gone stale on its own (PRAGMA optimize).
    void analyze();

    // Runs one statement; returns the number of rows it changed (0 for a query).
    int execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // First column of every row (small lists: DISTINCT values, list tables).
    QVariantList column(const QString& sql, const QVariantList& params = {});
    // Every row, every column, read in one pass (small lists: a tree's entries).
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const;
    // The number of rows of a whole table, kept until this connection or another changes the file.
    qint64 rowCount(const QString& table);
    // True when sql is one statement that returns rows and changes nothing. The statement is only
    // prepared, never run. Throws DbError when sql is no valid statement or holds more than one.
    bool isQuery(const QString& sql) const;

    // Transactions nest (savepoints inside an outer transaction). commit()/rollback() end the
    // innermost one begun with begin(). Prefer the RAII Transaction below.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Rows inserted, updated or deleted on this connection since it opened, by its triggers too: a
    // transaction that leaves it where it was changed no row.
    qint64 totalChanges() const;

    // Schema. Names compare case-insensitively, as in the old engine.
    QStringList tables() const;                      // user tables, in creation order
    QStringList columns(const QString& table) const; // in column order; empty when no such table
    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // True when the schema holds nothing but plain tables and indexes (no trigger, no view, no
    // virtual table but those created by one of the statements `allowed`, word for word) and each
    // of `tables` is a table. Reads sqlite_master only, so it is the first look at a file handed
    // in by the user: its views are never run, its triggers never fire.
    bool hasPlainSchema(const QStringList& tables, const QStringList& allowed = {}) const;
    // What the schema holds besides plain tables and indexes and the statements `allowed`: each
    // as its kind ("view", "trigger", "virtual table") and name.
    QList<QPair<QString, QString>> unplainObjects(const QStringList& allowed = {}) const;
    // When the schema is plain but for the statements `allowed` (hasPlainSchema), lets those
    // run (trusted_schema on: the triggers that keep a virtual table, which stock SQLite trusts
    // only then) and returns true; otherwise changes nothing and returns false. Functions of the
    // program stay out of the schema's reach either way.
    // No trigger or view runs on a connection but those trusted here and those its own statements
    // created, and each of them only as it did when it was trusted: a statement reaching anything
    // else (one another program added or replaced while the file is open) fails as it is prepared,
    // also when SQLite prepares a kept statement again after a change of the schema.
    bool trustPlainSchema(const QStringList& allowed);
    // A name taken from data, checked against the schema: throws DbError when it names no table
    // (column of that table); otherwise returns the schema's spelling quoted as an identifier.
    QString checkedTable(const QString& name) const;
    QString checkedColumn(const QString& table, const QString& name) const;
    // Drops virtual table name and its own tables (ownTables), in the current transaction. A table
    // whose module cannot open it any more (its own tables damaged or gone) loses its schema row
    // directly (defensive mode set aside for that one statement).
    void dropVirtualTable(const QString& name, const QStringList& ownTables);
    // Quotes any text as an identifier ("a""b"); only for names that are not data.
    static QString quoteIdentifier(const QString& name);

    // Writes this connection did not make itself: commits of other connections (the file's data
    // version) and statements noted by noteForeignWrite (typed by the user, who may write anything).
    // Data checked against the rows keeps the count it was checked at under a name of its own
    // (markChecked); the marks end with the connection, so a new one checks again.
    qint64 foreignWrites();
    void noteForeignWrite();
    // True when check was never marked on this connection, or foreign writes came since.
    bool writtenSince(const QString& check);
    void markChecked(const QString& check, qint64 foreignWritesAt);

    // Data kept beside the rows that statements read (a search index), and how a statement reads
    // the rows instead: when a query of this connection fails as a damaged file fails and
    // rowsInstead(sql) gives another text (the same placeholders in the same order), that text
    // runs in its place, damaged(db) runs once, and derivedSound() is false from then on.
    // sound(db) checks the data again whenever foreign writes came since.
    void keepDerived(std::function<QString(const QString& sql)> rowsInstead, std::function<void(Database& db)> damaged,
                     std::function<bool(Database& db)> sound);
    void dropDerived();
    // True while derived data is kept and was never found damaged (checked again, by the sound
    // of keepDerived, after foreign writes).
    bool derivedSound() const;
    // For the layer's readers: the statement to run instead of sql, which just failed with
    // failure; empty when there is none (the failure stands).
    QString recovered(const QString& sql, const DbError& failure);

    // Stops the statement running on this connection (it fails); safe from any thread while the
    // connection is open.
    void interrupt();

    struct Impl;
    Impl* impl() const { return d.get(); } // for Recordset and the layer's own code

private:
    void openWith(const QString& path, bool create, bool readOnly, bool immutable = false);
    std::unique_ptr<Impl> d;
};

// Rolls back unless commit() was called. Nests inside another transaction as a savepoint.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    int m_savepoint;
    bool m_done = false;
};

} // namespace quor::db
