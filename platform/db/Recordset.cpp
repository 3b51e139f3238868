#include "platform/db/Recordset.h"
#include "platform/db/Internal.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <unordered_map>

namespace quor::db {

namespace {
const QString noCurrentRow = QStringLiteral("没有当前记录（BOF 或 EOF 为真，或当前记录已被删除）");
const QString readOnlySet = QStringLiteral("记录集不可更新（它不是单个表的普通查询）");
// The key of a row that the list counted at open but that was gone when its keys were read.
constexpr qint64 kGone = std::numeric_limits<qint64>::min();
// Keys read at open, and the most read at once later (each later read doubles, up to this).
constexpr qint64 kFirstChunk = 1000;
constexpr qint64 kLargestChunk = 200000;
// readChunk's limit for every key that is left, in one statement without LIMIT.
constexpr qint64 kEveryKey = -1;

// The steps of the engine's plan for the statement, as EXPLAIN QUERY PLAN words them.
QStringList planSteps(sqlite3* h, const QString& sql, const QVariantList& values)
{
    Statement plan(h, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    plan.bind(values);
    QStringList steps;
    while (plan.step())
        steps << plan.value(3).toString();
    return steps;
}

// True when the engine answers the statement from indexes alone (a count read off an index),
// without the table's rows, a subquery or a virtual table.
bool servedByIndexAlone(sqlite3* h, const QString& sql, const QVariantList& values)
{
    const QStringList steps = planSteps(h, sql, values);
    return !steps.isEmpty()
           && std::all_of(steps.begin(), steps.end(),
                          [](const QString& s) { return s.contains(QLatin1String("USING COVERING INDEX")); });
}

// The index (or "INTEGER PRIMARY KEY") that a plan's step searches; empty for any other step.
QString searchedIndex(const QString& step)
{
    if (!step.startsWith(QLatin1String("SEARCH ")))
        return {};
    const qsizetype at = step.indexOf(QLatin1String(" USING "));
    if (at < 0)
        return {};
    QString index = step.mid(at + 7);
    index.remove(QLatin1String("COVERING "));
    return index.left(index.indexOf(QLatin1String(" (")));
}

// The index that the engine reads the statement's rows off in one search, sorted afterwards or
// not; empty when it reads them otherwise (a scan, several searches).
QString searchIndexOf(const QStringList& steps)
{
    QStringList reads = steps;
    reads.removeIf([](const QString& s) { return s.startsWith(QLatin1String("USE TEMP B-TREE")); });
    return reads.size() == 1 ? searchedIndex(reads.front()) : QString();
}

// True when the engine reads the rows of `plain` in its order off the one index search that it
// reads the rows of `filtered` by (the same condition, ordered without an index): its order then
// comes without a sort, and without reading more rows.
bool orderedBySameSearch(sqlite3* h, const QString& plain, const QString& filtered, const QVariantList& values)
{
    const QStringList steps = planSteps(h, plain, values);
    if (steps.size() != 1)
        return false;
    const QString index = searchedIndex(steps.front());
    return !index.isEmpty() && index == searchIndexOf(planSteps(h, filtered, values));
}

// "a COLLATE x DESC, b, rowid": the terms of an ORDER BY with the rowid last.
QString orderClause(const std::vector<SelectShape::OrderTerm>& terms)
{
    QStringList order;
    for (const SelectShape::OrderTerm& t : terms)
        order << t.expr + (t.collation.isEmpty() ? QString() : QLatin1Char(' ') + t.collation)
                + (t.desc ? QStringLiteral(" DESC") : QString());
    order << QStringLiteral("rowid");
    return order.join(QLatin1Char(','));
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& c : names)
        quoted << Database::quoteIdentifier(c);
    return quoted.join(QLatin1Char(','));
}
} // namespace

struct Recordset::Impl {
    Database* db = nullptr; // null while closed
    bool keyset = false;
    QStringList names;
    QHash<QString, int> byName; // case-folded name -> first field of that name

    // Keyset: the rowids, in the statement's order, and a statement reading one row by rowid.
    // The rows of the statement are counted at open; their keys are read in chunks as far as a
    // visit needs them (keys, then `unread` more), ordered by the statement's ORDER BY and the rowid
    // after it, each chunk starting after the last key read. Rows that addNew() appends follow.
    QString table;          // schema spelling
    QStringList columns;    // base column of each field
    int rowidField = -1;    // the field that is the table's INTEGER PRIMARY KEY (its rowid), if any
    bool autoIncrement = false;
    mutable std::vector<qint64> keys;
    mutable qint64 unread = 0;
    std::vector<qint64> added;
    std::unique_ptr<Statement> fetch;
    // Chunk reads: the statement's parts, its values, and where the last chunk ended.
    SelectShape parts;
    QVariantList queryValues;
    mutable QVariantList lastSort;
    mutable qint64 lastRowid = 0;
    mutable bool anyRead = false;
    qint64 maxRowid = 0; // rows inserted after open (addNew's too) are not the statement's
    mutable qint64 chunk = kFirstChunk;
    // Rows read ahead in one statement (readAhead), valid while the connection changed nothing.
    mutable std::unordered_map<qint64, QVariantList> ahead;
    mutable sqlite3_int64 aheadStamp = -1;
    std::unique_ptr<Statement> pageFetch;
    // Snapshot: every row.
    std::vector<QVariantList> rows;

    int pos = 0;                // 0 BOF, 1..count() a row, count()+1 EOF
    bool deletedHere = false;   // deleteCurrent() took the row at pos-1/pos; pos already names the next
    mutable bool loaded = false;
    mutable bool missing = false; // the row is gone from the table
    mutable QVariantList current;

    std::map<int, QVariant> changes; // field -> value not yet written
    int newRowSavepoint = 0;     // addNew() not yet saved
    int positionBeforeNew = 0;

    int count() const
    {
        return keyset ? int(keys.size() + size_t(unread) + added.size()) : int(rows.size());
    }
    // The key of row p (1..count()), reading keys up to it first.
    qint64& keyAt(int p) const
    {
        const size_t i = size_t(p - 1);
        if (i >= keys.size() && i < keys.size() + size_t(unread))
            readKeys(i + 1);
        if (i < keys.size())
            return keys[i];
        return const_cast<qint64&>(added[i - keys.size() - size_t(unread)]);
    }
    void eraseKeyAt(int p)
    {
        keyAt(p);
        const size_t i = size_t(p - 1);
        if (i < keys.size())
            keys.erase(keys.begin() + qsizetype(i));
        else
            added.erase(added.begin() + qsizetype(i - keys.size() - size_t(unread)));
    }
    void readKeys(size_t want) const;
    // The keys of rows from..last that are still known, as a JSON array for json_each.
    QByteArray keyList(int from, int last) const
    {
        QByteArray list("[");
        for (int p = from; p <= last; ++p) {
            const qint64 key = keyAt(p);
            if (key == kGone)
                continue;
            if (list.size() > 1)
                list += ',';
            list += QByteArray::number(key);
        }
        return list + ']';
    }
    qint64 readChunk(qint64 limit) const;
    bool onRow() const { return !deletedHere && pos >= 1 && pos <= count(); }
    void requireOpen() const
    {
        if (!db)
            throw DbError(QStringLiteral("记录集未打开"));
    }
    void requireRow() const
    {
        requireOpen();
        if (!onRow())
            throw DbError(noCurrentRow);
    }
    void requireEditable() const
    {
        requireRow();
        if (!keyset)
            throw DbError(readOnlySet);
        load();
        if (missing)
            throw DbError(noCurrentRow);
    }
    int field(int index) const
    {
        if (index < 0 || index >= names.size())
            throw DbError(QStringLiteral("没有第 %1 个字段（共 %2 个）").arg(index).arg(names.size()));
        return index;
    }
    int field(const QString& name) const
    {
        const auto it = byName.constFind(name.toCaseFolded());
        if (it == byName.constEnd())
            throw DbError(QStringLiteral("没有这个字段：") + name);
        return it.value();
    }

    void load() const
    {
        if (loaded)
            return;
        loaded = true;
        missing = false;
        if (!keyset) {
            current = rows[size_t(pos - 1)];
            return;
        }
        const qint64 key = keyAt(pos);
        if (key == kGone) {
            missing = true;
            current = QVariantList(names.size());
            return;
        }
        if (!ahead.empty()) {
            if (aheadStamp == sqlite3_total_changes64(db->impl()->db)) {
                const auto it = ahead.find(key);
                if (it != ahead.end()) {
                    current = it->second;
                    return;
                }
            } else {
                ahead.clear();
            }
        }
        fetch->reset();
        fetch->bindAt(1, key);
        if (fetch->step()) {
            current.resize(names.size());
            for (int i = 0; i < names.size(); ++i)
                current[i] = fetch->value(i);
        } else {
            missing = true;
            current = QVariantList(names.size());
        }
        fetch->reset();
    }

    // Every move: unsaved changes are saved first, as they were.
    void goTo(int newPos, Recordset& self)
    {
        requireOpen();
        if (!changes.empty() || newRowSavepoint)
            self.update();
        pos = std::clamp(newPos, 0, count() + 1);
        deletedHere = false;
        loaded = false;
    }

    void setNames(const Statement& st)
    {
        for (int i = 0; i < st.columnCount(); ++i)
            names << st.columnName(i);
        for (int i = int(names.size()) - 1; i >= 0; --i) // the first of two equal names wins
            byName.insert(names[i].toCaseFolded(), i);
    }

    bool openKeyset(Database& database, const Statement& st, const Query& q);
    void openSnapshot(Statement& st);
    void discardNewRow();
    void reset()
    {
        db = nullptr;
        keyset = false;
        names.clear();
        byName.clear();
        table.clear();
        columns.clear();
        rowidField = -1;
        autoIncrement = false;
        keys = {};
        unread = 0;
        added = {};
        fetch.reset();
        parts = {};
        queryValues.clear();
        lastSort.clear();
        lastRowid = 0;
        anyRead = false;
        maxRowid = 0;
        chunk = kFirstChunk;
        ahead.clear();
        aheadStamp = -1;
        pageFetch.reset();
        rows = {};
        pos = 0;
        deletedHere = false;
        loaded = false;
        missing = false;
        current.clear();
        changes.clear();
        newRowSavepoint = 0;
    }
};

void detachRecordset(Recordset::Impl* rs)
{
    try {
        if (rs->newRowSavepoint)
            rs->discardNewRow();
    } catch (const DbError&) {
        // The connection closes next, which rolls an unfinished row back anyway.
    }
    rs->reset();
}

namespace {

void unregister(Recordset::Impl* rs)
{
    if (rs->db)
        std::erase(rs->db->impl()->recordsets, rs);
}

} // namespace

// A keyset needs a plain SELECT over one table whose fields are all columns of that table.
bool Recordset::Impl::openKeyset(Database& database, const Statement& st, const Query& q)
{
    const SelectShape shape = analyseSelect(q.sql);
    if (!shape.singleTable)
        return false;
    QString base;
    bool renamed = false; // an alias may also stand in WHERE or ORDER BY
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString t = st.originTable(i);
        if (t.isEmpty() || st.originDatabase(i) != QLatin1String("main"))
            return false;
        if (base.isEmpty())
            base = t;
        if (t != base)
            return false;
        columns << st.originColumn(i);
        renamed = renamed || columns.back() != names[i];
    }
    if (base.isEmpty() || base.compare(shape.table, Qt::CaseInsensitive) != 0)
        return false;

    sqlite3* h = database.impl()->db;
    // Only the rowids are read and sorted: the rows' values wait until they are visited. With an
    // ORDER BY by list position, aliases, or names that need the list, the list stays and the rowid
    // goes last, and every key is read at open.
    std::unique_ptr<Statement> keyStatement;
    int keyColumn = 0;
    if (!shape.orderByPosition && !renamed) {
        try {
            keyStatement = std::make_unique<Statement>(h, QStringLiteral("SELECT rowid ") + shape.fromOn);
        } catch (const DbError&) {
        }
    }
    const bool chunked = keyStatement && shape.chunkable;
    if (!keyStatement) {
        try {
            keyStatement =
                std::make_unique<Statement>(h, QStringLiteral("SELECT ") + shape.list + QStringLiteral(", rowid ") + shape.fromOn);
            keyColumn = keyStatement->columnCount() - 1;
        } catch (const DbError&) {
            return false; // no rowid: a view or a table without one
        }
    }
    std::vector<qint64> found;
    if (chunked) {
        keyStatement.reset();
        parts = shape;
        queryValues = q.values;
        // The unary plus keeps a filtered list on its own condition's index. It is dropped for the
        // whole table, where an index on the sort key gives the order at once, and where the
        // condition's own index gives the order too (a type and its sort key); never when the
        // order's index would walk past rows that another index of the condition leaves out (all
        // of a type, for a chapter of that type).
        std::vector<SelectShape::OrderTerm> plain = parts.order;
        for (SelectShape::OrderTerm& t : plain)
            if (t.expr.startsWith(QLatin1Char('+')))
                t.expr = t.expr.mid(1).trimmed();
        const QString filtered = QStringLiteral("SELECT rowid FROM ") + parts.source + QStringLiteral(" WHERE ")
            + parts.where + QStringLiteral(" ORDER BY ");
        if (parts.where.isEmpty()
            || (orderClause(plain) != orderClause(parts.order)
                && orderedBySameSearch(h, filtered + orderClause(plain), filtered + orderClause(parts.order),
                                       q.values)))
            parts.order = plain;
        db = &database; // readChunk needs the connection
        // The count and the first chunk see one state of the bank.
        const bool own = sqlite3_get_autocommit(h) != 0;
        if (own)
            database.impl()->exec(QStringLiteral("BEGIN"));
        try {
            Statement top(h, QStringLiteral("SELECT max(rowid) FROM ") + Database::quoteIdentifier(base));
            maxRowid = top.step() ? top.int64(0) : 0;
            const QString counted = QStringLiteral("SELECT count(*) FROM ") + parts.source
                + (parts.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.where);
            if (!parts.where.isEmpty() && !servedByIndexAlone(h, counted, q.values)) {
                // Counting would evaluate every matching row again (its table rows, a subquery, a
                // scan): the one pass that orders them gives every key, and so the count.
                readChunk(kEveryKey);
            } else if (const qint64 first = readChunk(kFirstChunk); first == kFirstChunk) {
                // A list shorter than the first chunk is counted by reading it; the whole table's count
                // is the connection's (the bank's opening has counted it).
                qint64 all = 0;
                if (parts.where.isEmpty()) {
                    all = database.rowCount(base);
                } else {
                    Statement count(h, counted);
                    count.bind(q.values);
                    all = count.step() ? count.int64(0) : 0;
                }
                unread = std::max<qint64>(0, all - first);
            }
            if (own)
                database.impl()->exec(QStringLiteral("COMMIT"));
        } catch (...) {
            db = nullptr;
            if (own)
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        db = nullptr;
    } else {
        keyStatement->bind(q.values);
        while (keyStatement->step())
            found.push_back(keyStatement->int64(keyColumn));
    }

    fetch = std::make_unique<Statement>(h, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                                               .arg(quotedList(columns), Database::quoteIdentifier(base)));
    Statement pk(h, QStringLiteral("SELECT name, upper(type), (SELECT count(*) FROM pragma_table_info(?1) WHERE pk>0) "
                                   "FROM pragma_table_info(?1) WHERE pk=1"));
    pk.bind({base});
    if (pk.step() && pk.value(1).toString() == QLatin1String("INTEGER") && pk.int64(2) == 1)
        rowidField = int(columns.indexOf(pk.value(0).toString()));
    autoIncrement = database
                        .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? "
                                               "AND upper(sql) LIKE '%AUTOINCREMENT%'"),
                                {base})
                        .toInt() > 0;
    if (!chunked)
        keys = std::move(found);
    table = base;
    keyset = true;
    return true;
}

void Recordset::Impl::readKeys(size_t want) const
{
    while (keys.size() < want && unread > 0) {
        const qint64 n = std::min(unread, std::max(qint64(want - keys.size()), chunk));
        chunk = std::min(chunk * 2, kLargestChunk);
        const qint64 got = readChunk(n);
        unread -= got;
        if (got < n) {
            // The statement has fewer rows than it had at open: the rest were deleted meanwhile.
            keys.insert(keys.end(), size_t(unread), kGone);
            unread = 0;
        }
    }
}

// Reads the keys of up to `limit` rows (kEveryKey: all) after the last one read, in the statement's
// order with the rowid as the last key, so that rows of equal sort keys are neither skipped nor read
// twice.
qint64 Recordset::Impl::readChunk(qint64 limit) const
{
    const bool every = limit == kEveryKey; // no sort values kept: no chunk follows
    QString sql = QStringLiteral("SELECT rowid");
    if (!every)
        for (const SelectShape::OrderTerm& t : parts.order)
            sql += QStringLiteral(", (") + t.expr + QLatin1Char(')');
    sql += QStringLiteral(" FROM ") + parts.source;
    QVariantList values = queryValues;
    QStringList conditions;
    if (!parts.where.isEmpty())
        conditions << QLatin1Char('(') + parts.where + QLatin1Char(')');
    // Unary plus: a filter only, never the index the engine reads by.
    conditions << QStringLiteral("+rowid <= ?");
    values << maxRowid;
    if (anyRead) {
        // After (v1, ..., vn, r): the first term beyond its value, or equal to it and the next
        // beyond, and so on; NULLs come first ascending and last descending, as the engine sorts.
        QStringList alternatives;
        QStringList equal;
        QVariantList equalValues;
        for (size_t i = 0; i < parts.order.size(); ++i) {
            const SelectShape::OrderTerm& t = parts.order[i];
            const QString e = QLatin1Char('(') + t.expr + QLatin1Char(')');
            const QString ec = t.collation.isEmpty() ? e : e + QLatin1Char(' ') + t.collation;
            const QVariant& v = lastSort[qsizetype(i)];
            QString beyond;
            if (!t.desc)
                beyond = v.isNull() ? e + QStringLiteral(" IS NOT NULL") : ec + QStringLiteral(" > ?");
            else if (!v.isNull())
                beyond = QLatin1Char('(') + ec + QStringLiteral(" < ? OR ") + e + QStringLiteral(" IS NULL)");
            if (!beyond.isEmpty()) {
                alternatives << QLatin1Char('(') + (equal + QStringList{beyond}).join(QStringLiteral(" AND ")) + QLatin1Char(')');
                values += equalValues;
                if (!v.isNull())
                    values << v;
            }
            equal << (v.isNull() ? e + QStringLiteral(" IS NULL") : ec + QStringLiteral(" = ?"));
            if (!v.isNull())
                equalValues << v;
        }
        alternatives << QLatin1Char('(') + (equal + QStringList{QStringLiteral("rowid > ?")}).join(QStringLiteral(" AND ")) + QLatin1Char(')');
        values += equalValues;
        values << lastRowid;
        // A bound the engine can seek on: nothing ahead lies before the first term's value.
        if (!parts.order.empty()) {
            const SelectShape::OrderTerm& t = parts.order.front();
            const QVariant& v = lastSort.front();
            const QString e = QLatin1Char('(') + t.expr + QLatin1Char(')');
            const QString ec = t.collation.isEmpty() ? e : e + QLatin1Char(' ') + t.collation;
            if (!t.desc && !v.isNull()) {
                conditions << ec + QStringLiteral(" >= ?");
                values.insert(queryValues.size() + 1, v);
            } else if (t.desc && v.isNull()) {
                conditions << e + QStringLiteral(" IS NULL");
            }
        }
        conditions << QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + orderClause(parts.order);
    // A LIMIT makes the engine keep the first rows in a B-tree; without it, it sorts all at once.
    if (!every) {
        sql += QStringLiteral(" LIMIT ?");
        values << limit;
    }

    Statement st(db->impl()->db, sql);
    st.bind(values);
    qint64 got = 0;
    const int terms = every ? 0 : int(parts.order.size());
    while (st.step()) {
        keys.push_back(st.int64(0));
        ++got;
        lastRowid = keys.back();
        lastSort.resize(terms);
        for (int i = 0; i < terms; ++i)
            lastSort[i] = st.value(i + 1);
    }
    if (got)
        anyRead = true;
    return got;
}

void Recordset::Impl::openSnapshot(Statement& st)
{
    st.reset();
    while (st.step()) {
        QVariantList row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row << st.value(i);
        rows.push_back(std::move(row));
    }
}

// Takes back a row that addNew() inserted and that was not saved: its auto-number stays used.
void Recordset::Impl::discardNewRow()
{
    Database::Impl* dbi = db->impl();
    const int sp = newRowSavepoint;
    newRowSavepoint = 0;
    changes.clear();
    const qint64 rowid = added.back();
    added.pop_back();
    if (!dbi->hasSavepoint(sp))
        return; // an enclosing rollback took it already
    if (dbi->isInnermost(sp)) {
        dbi->rollbackTo(sp);
        if (autoIncrement) {
            const QVariantList args{rowid, table};
            if (db->execute(QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?1) WHERE name=?2"), args) == 0)
                db->execute(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(?2, ?1)"), args);
        }
    } else {
        // A transaction begun after addNew() is still open inside: leave it whole.
        db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(Database::quoteIdentifier(table)), {rowid});
        dbi->release(sp);
    }
}

Recordset::Recordset() : d(std::make_unique<Impl>()) {}

Recordset::~Recordset()
{
    try {
        close();
    } catch (...) {
        // Closing must not throw out of a destructor.
    }
}

int Recordset::open(Database& db, const QString& sql, const QVariantList& values)
{
    return open(db, Query(sql, values));
}

int Recordset::open(Database& db, const Query& query)
{
    close();
    db.impl()->requireOpen();
    const auto openAs = [&](const QString& sql) {
        Statement st(db.impl()->db, sql);
        st.bind(query.values);
        if (st.columnCount() == 0 || !st.readOnly())
            return db.execute(sql, query.values); // as every write runs
        d->setNames(st);
        try {
            if (!d->openKeyset(db, st, Query(sql, query.values))) {
                d->columns.clear();
                d->openSnapshot(st);
            }
        } catch (...) {
            d->reset();
            throw;
        }
        d->db = &db;
        db.impl()->recordsets.push_back(d.get());
        d->pos = 1; // the first row, or EOF (and BOF) when there is none
        return 0;
    };
    // A query that read damaged data kept beside the rows reads the rows instead.
    return readRecovering(db, query.sql, openAs);
}

void Recordset::close()
{
    if (!d->db)
        return;
    if (d->newRowSavepoint)
        d->discardNewRow();
    unregister(d.get());
    d->reset();
}

bool Recordset::isOpen() const
{
    return d->db != nullptr;
}

bool Recordset::isKeyset() const
{
    return d->keyset;
}

Database* Recordset::database() const
{
    return d->db;
}

int Recordset::recordCount() const
{
    d->requireOpen();
    return d->count();
}

bool Recordset::eof() const
{
    d->requireOpen();
    return !d->deletedHere && d->pos > d->count();
}

bool Recordset::bof() const
{
    d->requireOpen();
    return !d->deletedHere && (d->pos < 1 || d->count() == 0);
}

void Recordset::moveFirst()
{
    d->goTo(1, *this);
}

void Recordset::moveLast()
{
    d->goTo(d->count(), *this);
}

void Recordset::moveNext()
{
    d->requireOpen();
    if (eof())
        throw DbError(noCurrentRow);
    d->goTo(d->deletedHere ? d->pos : d->pos + 1, *this);
}

void Recordset::movePrevious()
{
    d->requireOpen();
    if (bof())
        throw DbError(noCurrentRow);
    d->goTo(d->pos - 1, *this);
}

void Recordset::move(int rows)
{
    d->requireOpen();
    if (rows == 0 && d->deletedHere)
        return;
    const int from = d->deletedHere && rows > 0 ? d->pos - 1 : d->pos;
    d->goTo(from + rows, *this);
}

int Recordset::absolutePosition() const
{
    d->requireOpen();
    return d->pos;
}

void Recordset::setAbsolutePosition(int position)
{
    d->goTo(position, *this);
}

int Recordset::fieldCount() const
{
    return int(d->names.size());
}

QString Recordset::fieldName(int index) const
{
    return d->names.at(d->field(index));
}

int Recordset::fieldIndex(const QString& name) const
{
    return d->byName.value(name.toCaseFolded(), -1);
}

QVariant Recordset::value(int index) const
{
    d->requireRow();
    d->load();
    return d->current.at(d->field(index));
}

QVariant Recordset::value(const QString& name) const
{
    return value(d->field(name));
}

bool Recordset::isDeleted() const
{
    d->requireOpen();
    if (d->deletedHere)
        return true;
    if (!d->onRow())
        return false;
    d->load();
    return d->missing;
}

void Recordset::setValue(int index, const QVariant& value)
{
    d->requireEditable();
    d->field(index);
    d->changes[index] = value;
    d->current[index] = value;
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    setValue(d->field(name), value);
}

bool Recordset::isEditing() const
{
    return !d->changes.empty() || d->newRowSavepoint != 0;
}

void Recordset::update()
{
    if (!isEditing())
        return;
    d->requireRow();
    if (!d->changes.empty()) {
        if (!d->keyset)
            throw DbError(readOnlySet);
        QStringList sets;
        QVariantList args;
        for (const auto& [field, v] : d->changes) {
            sets << Database::quoteIdentifier(d->columns.at(field)) + QStringLiteral("=?");
            args << v;
        }
        const qint64 rowid = d->keyAt(d->pos);
        args << rowid;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                                .arg(Database::quoteIdentifier(d->table), sets.join(QLatin1Char(',')));
        if (d->db->execute(sql, args) == 0)
            throw DbError(noCurrentRow);
        // A new value of the INTEGER PRIMARY KEY moves the row to that rowid.
        if (const auto it = d->changes.find(d->rowidField); it != d->changes.end())
            d->keyAt(d->pos) = it->second.toLongLong();
        d->changes.clear();
    }
    if (d->newRowSavepoint) {
        d->db->impl()->release(d->newRowSavepoint);
        d->newRowSavepoint = 0;
    }
    d->loaded = false;
}

void Recordset::cancelUpdate()
{
    d->requireOpen();
    if (d->newRowSavepoint) {
        d->discardNewRow();
        d->pos = std::min(d->positionBeforeNew, d->count() + 1);
        d->deletedHere = false;
    }
    d->changes.clear();
    d->loaded = false;
}

void Recordset::addNew()
{
    d->requireOpen();
    if (!d->keyset)
        throw DbError(readOnlySet);
    if (isEditing())
        update();
    Database::Impl* dbi = d->db->impl();
    const int sp = dbi->savepoint();
    try {
        d->db->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Database::quoteIdentifier(d->table)));
    } catch (...) {
        dbi->rollbackTo(sp);
        throw;
    }
    d->added.push_back(d->db->lastInsertId());
    d->newRowSavepoint = sp;
    d->positionBeforeNew = d->deletedHere ? d->pos - 1 : d->pos;
    d->pos = d->count();
    d->deletedHere = false;
    d->loaded = false;
}

void Recordset::deleteCurrent()
{
    d->requireEditable();
    if (d->newRowSavepoint) { // the unsaved new row: deleting it is taking it back
        d->discardNewRow();
    } else {
        d->changes.clear();
        d->db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(Database::quoteIdentifier(d->table)),
                       {d->keyAt(d->pos)});
        d->eraseKeyAt(d->pos);
    }
    d->deletedHere = true;
    d->loaded = false;
}

void Recordset::readAhead(int rows)
{
    d->requireOpen();
    d->ahead.clear();
    if (!d->keyset || !d->onRow() || rows < 1)
        return;
    const QByteArray list = d->keyList(d->pos, std::min(d->count(), d->pos + rows - 1));
    sqlite3* h = d->db->impl()->db;
    if (!d->pageFetch)
        d->pageFetch = std::make_unique<Statement>(
            h, QStringLiteral("SELECT %1, rowid FROM %2 WHERE rowid IN (SELECT value FROM json_each(?))")
                   .arg(quotedList(d->columns), Database::quoteIdentifier(d->table)));
    Statement& st = *d->pageFetch;
    st.reset();
    st.bindAt(1, QString::fromLatin1(list));
    const int n = int(d->names.size());
    while (st.step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << st.value(i);
        d->ahead.emplace(st.int64(n), std::move(row));
    }
    st.reset();
    d->aheadStamp = sqlite3_total_changes64(h);
    d->loaded = false;
}

int Recordset::liveRowCount() const
{
    d->requireOpen();
    if (!d->keyset || d->count() == 0)
        return d->count();
    return d->db
        ->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid IN (SELECT value FROM json_each(?))")
                     .arg(Database::quoteIdentifier(d->table)),
                 {QString::fromLatin1(d->keyList(1, d->count()))})
        .toInt();
}

QString Recordset::table() const
{
    return d->table;
}

} // namespace quor::db
