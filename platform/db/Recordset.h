#pragma once
// A keyset recordset, as the program's windows use one:
//  - the set of rows is fixed when it opens: the rowids of the rows are kept, in the statement's order;
//  - a row's values are read when the row is visited, so a change made meanwhile by another statement
//    is seen on the next visit, and a row deleted meanwhile shows as deleted (isDeleted(), null values);
//  - recordCount() is exact (counted at open); the keys are read in chunks as visits need them, so
//    the first page of a large list does not wait for the keys of the last; a page of a large
//    list reads only the rows it visits (readAhead: in one statement).
// A plain single-table SELECT whose result columns are columns of that table is keyset and updatable.
// Anything else (joins, DISTINCT, GROUP BY, aggregates, computed columns, compound selects, views)
// opens as a read-only static snapshot of its rows; isKeyset() tells which.
//
// Position: 1..recordCount() on a row; 0 is BOF, recordCount()+1 is EOF. Moving past either end stops
// there; moveNext() at EOF and movePrevious() at BOF throw, as they did.
// Edits: setValue() keeps the value; update() writes the changed fields. Moving to another row with
// unsaved changes saves them first. addNew() inserts the row at once (inside a savepoint) so that an
// auto-number is readable right after it; update() keeps the row, cancelUpdate() removes it (its number
// is not given out again). close() discards unsaved changes and an unsaved new row.
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace quor::db {

class Database;

class Recordset {
public:
    Recordset();
    ~Recordset(); // closes
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens the statement on db. A statement that returns rows leaves the recordset open on its
    // first row (or at EOF when it has none) and returns 0. Any other statement (UPDATE, DELETE,
    // INSERT, ...) is run, leaves the recordset closed and returns the number of rows it changed.
    // An open recordset is closed first. Throws DbError.
    int open(Database& db, const Query& query);
    int open(Database& db, const QString& sql, const QVariantList& values = {});
    void close(); // does nothing when closed
    bool isOpen() const;
    bool isKeyset() const;
    Database* database() const;

    int recordCount() const;
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows); // relative to the current row
    int absolutePosition() const; // 1-based; 0 at BOF, recordCount()+1 at EOF
    void setAbsolutePosition(int position);

    int fieldCount() const;
    QString fieldName(int index) const;          // as the statement names the column
    int fieldIndex(const QString& name) const;   // case-insensitive; -1 when there is none
    // Values of the current row: NULL is a null QVariant; INTEGER qlonglong; REAL double; TEXT QString;
    // BLOB QByteArray. Throws DbError when there is no current row or no such field.
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    bool isNull(int index) const { return value(index).isNull(); }
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // The current row was deleted (by deleteCurrent() or by another statement since the set opened).
    bool isDeleted() const;
    // The rows of the set still in the table, counted in one statement: recordCount() less the rows deleted
    // since the set opened.
    int liveRowCount() const;

    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);
    bool isEditing() const; // changed fields or a new row not yet saved
    void update();
    void cancelUpdate();
    void addNew();         // appends a new row at the end of the set and makes it current
    void deleteCurrent();  // the position stays; moveNext() goes to the row after it

    // Reads the values of the current row and the rows-1 after it in one statement (a grid page);
    // visits of them use those values as long as this connection changes nothing meanwhile.
    void readAhead(int rows);

    QString table() const; // base table of a keyset recordset, else empty

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace quor::db
