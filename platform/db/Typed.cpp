#include "platform/db/Typed.h"

#include "platform/db/FileLayer.h"
#include "platform/db/Internal.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace quor::db {

namespace {

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

QSet<QString> foldedNames(const QStringList& names)
{
    QSet<QString> out;
    for (const QString& n : names)
        out.insert(folded(n));
    return out;
}

bool named(const QSet<QString>& names, const char* name)
{
    return name && names.contains(folded(QString::fromUtf8(name)));
}

bool isMain(const char* database)
{
    return database && std::strcmp(database, "main") == 0;
}

// What makes a file the program refuses to open (a view, a trigger, a virtual table), or changes
// the open connection under the program (its settings, other files, temporary objects that hide
// the bank's tables, a transaction left open).
bool changesTheConnection(int action, const char* database)
{
    // "CREATE TABLE temp.x" is a plain CREATE TABLE, in the temporary schema (which holds one
    // table of the program's).
    const bool temporary = database && std::strcmp(database, "temp") == 0;
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_VTABLE:
        return temporary;
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_PRAGMA:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return true;
    default:
        return false;
    }
}

bool startsWith(const char* text, const char* start)
{
    return text && std::strncmp(text, start, std::strlen(start)) == 0;
}

bool isWord(const QStringList& tokens, qsizetype i, const char* word)
{
    return i < tokens.size() && tokens[i] == QLatin1String(word);
}

// The name "ALTER TABLE ... RENAME TO name" gives, folded; empty when sql says no such thing.
QString renamedTo(const QStringList& tokens)
{
    for (qsizetype i = 0; i + 2 < tokens.size(); ++i)
        if (isWord(tokens, i, "RENAME") && isWord(tokens, i + 1, "TO"))
            return folded(tokens[i + 2]);
    return {};
}

// The column "ALTER TABLE t RENAME [COLUMN] c TO ..." or "ALTER TABLE t DROP [COLUMN] c" names,
// folded; empty for anything else.
QString alteredColumn(const QStringList& tokens)
{
    if (!isWord(tokens, 0, "ALTER") || !isWord(tokens, 1, "TABLE"))
        return {};
    qsizetype verb = tokens.value(3) == QLatin1String(".") ? 5 : 3;
    if (!isWord(tokens, verb, "RENAME") && !isWord(tokens, verb, "DROP"))
        return {};
    qsizetype column = verb + 1;
    if (isWord(tokens, column, "COLUMN"))
        ++column;
    if (column >= tokens.size() || isWord(tokens, column, "TO"))
        return {};
    return folded(tokens[column]);
}

// The name "ALTER TABLE t RENAME [COLUMN] c TO n" gives the column, folded; empty for anything
// else.
QString columnRenamedTo(const QStringList& tokens)
{
    const QString column = alteredColumn(tokens);
    const qsizetype at = tokens.indexOf(QLatin1String("TO"));
    return !column.isEmpty() && at > 0 && folded(tokens[at - 1]) == column ? folded(tokens.value(at + 1)) : QString();
}

// The engine's name of a function it refused to run from the schema, folded.
QString unsafeFunction(const QString& engineText)
{
    static const QRegularExpression unsafe(QStringLiteral("^unsafe use of (.+)\\(\\)$"));
    const QRegularExpressionMatch m = unsafe.match(engineText);
    return m.hasMatch() ? folded(m.captured(1)) : QString();
}

// Collations of the connection, not the engine's own.
QSet<QString> programCollations(Database& db)
{
    QSet<QString> out;
    for (const QVariant& name : db.column(QStringLiteral("SELECT name FROM pragma_collation_list")))
        out.insert(folded(name.toString()));
    for (const char* own : {"binary", "nocase", "rtrim"})
        out.remove(QLatin1String(own));
    return out;
}

QSet<QString> programFunctions(Database& db)
{
    QSet<QString> out;
    for (const QVariant& name :
         db.column(QStringLiteral("SELECT DISTINCT name FROM pragma_function_list WHERE builtin = 0")))
        out.insert(folded(name.toString()));
    return out;
}

// True when a statement's tokens name one of the program's collations after COLLATE, or call one
// of its functions: the stock tools could not read a schema holding it.
bool callsProgram(const QStringList& tokens, const QSet<QString>& collations, const QSet<QString>& functions)
{
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (isWord(tokens, i, "COLLATE") && collations.contains(folded(tokens[i + 1])))
            return true;
        if (tokens[i + 1] == QLatin1String("(") && functions.contains(folded(tokens[i])))
            return true;
    }
    return false;
}

// Columns of the program's at their places and any column of its name, unchanged; the rest of the
// table's columns a teacher's.
bool isProgramColumn(const QStringList& programColumns, int place, const QString& name)
{
    return place < programColumns.size() || programColumns.contains(folded(name));
}

// The entry of hash for name, whatever the case of either.
template <class Value> const Value* findFolded(const QHash<QString, Value>& hash, const QString& name)
{
    const QString key = folded(name);
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
        if (folded(it.key()) == key)
            return &it.value();
    return nullptr;
}

QStringList foldedList(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << folded(n);
    return out;
}

// Every column of table, hidden and generated ones too, in order.
QStringList allColumns(Database& db, const QString& table)
{
    QStringList out;
    for (const QVariant& name : db.column(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {table}))
        out << name.toString();
    return out;
}

} // namespace

struct TypedCheck {
    QSet<QString> objects;
    QSet<QString> keptTables;
    QSet<QString> reservedNames;
    bool refused = false;
    bool reservedName = false;   // a table or index made under a reserved name
    QString alteredOwn;          // an ALTER TABLE of this table of objects
    bool renamesOrDrops = false; // of alteredOwn: the engine's rename or drop functions called
    bool makesIndex = false;
    bool renamesTable = false; // an ALTER TABLE ... RENAME TO of any table
    QSet<QString> indexFunctions; // called in an index made
    bool refuses = true;          // false: what is seen is only noted
    QSet<QString> numbered;       // OwnSchema::numbered
    QList<QPair<QString, QString>> numberedUpdates; // (table, column as the engine names it) set
    QSet<QString> numberedInserts;                  // numbered tables given rows (folded)
};

bool refusesTyped(TypedCheck& c, int action, const char* a1, const char* a2, const char* database)
{
    bool refuse = changesTheConnection(action, database);
    switch (action) {
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
        refuse = refuse || (isMain(database) && named(c.objects, a1));
        break;
    case SQLITE_CREATE_TABLE:
        c.reservedName = c.reservedName || named(c.reservedNames, a1);
        refuse = refuse || (isMain(database) && named(c.objects, a1));
        break;
    case SQLITE_CREATE_INDEX:
        // A table only the program writes takes no index of the teacher's: its writes would meet it.
        c.makesIndex = true;
        c.reservedName = c.reservedName || named(c.reservedNames, a1);
        refuse = refuse || (isMain(database) && (named(c.objects, a1) || named(c.keptTables, a2)));
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        refuse = refuse || (isMain(database) && named(c.keptTables, a1));
        if (action == SQLITE_UPDATE && a2 && isMain(database) && named(c.numbered, a1))
            c.numberedUpdates.append({QString::fromUtf8(a1), QString::fromUtf8(a2)});
        if (action == SQLITE_INSERT && isMain(database) && named(c.numbered, a1))
            c.numberedInserts.insert(folded(QString::fromUtf8(a1)));
        break;
    case SQLITE_ALTER_TABLE:
        // The schema comes first here; adding a column calls none of the engine's rename or
        // drop functions, which renaming and dropping one (or renaming the table) call next.
        if (isMain(a1) && named(c.objects, a2))
            c.alteredOwn = folded(QString::fromUtf8(a2));
        break;
    case SQLITE_FUNCTION:
        if (a2 && std::strcmp(a2, "sqlite_rename_table") == 0)
            c.renamesTable = true;
        if (!c.alteredOwn.isEmpty() && (startsWith(a2, "sqlite_rename_") || startsWith(a2, "sqlite_drop_")))
            c.renamesOrDrops = true;
        if (c.makesIndex && a2)
            c.indexFunctions.insert(folded(QString::fromUtf8(a2)));
        break;
    default:
        break;
    }
    if (!c.refuses)
        return false;
    c.refused = c.refused || refuse;
    return refuse;
}

namespace {

// What the authorizer sees of a typed statement while it is prepared, for as long as it lives.
class TypedScope {
public:
    TypedScope(Database::Impl* d, TypedCheck* check) : m_d(d), m_saved(d->typedCheck) { d->typedCheck = check; }
    ~TypedScope() { m_d->typedCheck = m_saved; }
    TypedScope(const TypedScope&) = delete;
    TypedScope& operator=(const TypedScope&) = delete;

private:
    Database::Impl* m_d;
    TypedCheck* m_saved;
};

// The engine refuses some statements on the program's objects before the authorizer hears of
// them (a write into a virtual table's own tables, a name taken); the object the refusal names.
QString engineRefusedName(const QString& engineText)
{
    static const QRegularExpression refusals[] = {
        QRegularExpression(QStringLiteral("^table (.+) may not be (?:modified|dropped|altered)$")),
        QRegularExpression(QStringLiteral("^object name reserved for internal use: (.+)$")),
        QRegularExpression(QStringLiteral("^there is already another table or index with this name: (.+)$")),
        QRegularExpression(QStringLiteral("^(?:table|index|trigger|view) (.+) already exists$")),
    };
    for (const QRegularExpression& re : refusals) {
        const QRegularExpressionMatch m = re.match(engineText);
        if (m.hasMatch()) {
            const QStringList tokens = statementTokens(m.captured(1));
            return tokens.isEmpty() ? QString() : folded(tokens.last());
        }
    }
    return {};
}

using Verdict = TypedVerdict;

Verdict judge(Database& db, const QString& sql, const OwnSchema& own)
{
    Database::Impl* d = db.impl();
    TypedCheck check;
    check.objects = foldedNames(own.objects);
    check.keptTables = foldedNames(own.keptTables);
    check.reservedNames = foldedNames(own.reservedNames);
    try {
        const TypedScope scope(d, &check);
        const Statement st(d->db, sql);
    } catch (const DbError& e) {
        if (check.reservedName)
            return Verdict::ReservedName;
        // The engine refuses a function of the program's in the schema by itself.
        if (check.refused || check.objects.contains(engineRefusedName(e.engineText()))
            || (!check.indexFunctions.isEmpty() && programFunctions(db).intersects(check.indexFunctions))
            || programFunctions(db).contains(unsafeFunction(e.engineText())))
            return Verdict::Refused;
        throw;
    }
    if (check.reservedName)
        return Verdict::ReservedName;
    if (check.refused)
        return Verdict::Refused;
    const QStringList tokens = statementTokens(sql);
    // The authorizer is not told the new name: a table renamed onto a name of the program's
    // would stand where the program looks for its own.
    if (check.renamesTable && check.reservedNames.contains(renamedTo(tokens)))
        return Verdict::ReservedName;
    if (check.renamesTable && check.objects.contains(renamedTo(tokens)))
        return Verdict::Refused;
    if (!check.alteredOwn.isEmpty()) {
        // No column is renamed onto a reserved name; one another tool gave it is dropped (renamed,
        // the program's triggers would turn onto it). Adding a column is refused below.
        if (findFolded(own.columns, check.alteredOwn) && !check.renamesTable) {
            const QSet<QString> reservedColumns = foldedNames(own.reservedColumns);
            const QString renamedTo = columnRenamedTo(tokens);
            if (reservedColumns.contains(renamedTo))
                return Verdict::ReservedName;
            if (!renamedTo.isEmpty() && reservedColumns.contains(alteredColumn(tokens)))
                return Verdict::ReservedColumnRenamed;
        }
        // Adding a column, or renaming the table: refused. A column the program does not know
        // (another tool added it) may be renamed or dropped.
        if (!check.renamesOrDrops || check.renamesTable)
            return Verdict::Refused;
        const QString column = alteredColumn(tokens);
        const QStringList* ownColumns = findFolded(own.columns, check.alteredOwn);
        if (column.isEmpty() || !ownColumns)
            return Verdict::Refused;
        const QStringList columns = allColumns(db, check.alteredOwn);
        qsizetype place = 0;
        while (place < columns.size() && folded(columns[place]) != column)
            ++place;
        if (place == columns.size() || isProgramColumn(foldedList(*ownColumns), int(place), column))
            return Verdict::Refused;
    }
    // An index calling a function or collation of the program's would make every write of its
    // table fail in another tool (the engine calls no function of the connection's from the
    // schema either).
    if (check.makesIndex) {
        QSet<QString> functions;
        if (!check.indexFunctions.isEmpty())
            functions = programFunctions(db);
        if (functions.intersects(check.indexFunctions) || callsProgram(tokens, programCollations(db), {}))
            return Verdict::Refused;
    }
    return Verdict::Allowed;
}

// Connects the schema's virtual tables on the connection: after the schema was read anew, the
// engine connects them again while the next statement naming them is prepared, and their own
// statements would be judged as the typed one. True when there are any.
bool connectVirtualTables(Database& db)
{
    const QVariantList names = db.column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'"));
    for (const QVariant& name : names) {
        try {
            const Statement st(db.impl()->db,
                               QStringLiteral("SELECT 1 FROM main.") + Database::quoteIdentifier(name.toString())
                                   + QStringLiteral(" LIMIT 0"));
        } catch (const DbError&) {
            // The typed statement meets the same failure.
        }
    }
    return !names.isEmpty();
}

// Reads the schema anew when another connection changed it since this one read it: the engine
// looks at a column an ALTER, CREATE or DROP names in the schema it last read (a column another
// program added would be unknown), where it reads the schema again for a name any other statement
// misses. The check costs a read of the file's header.
void readChangedSchema(Database& db, const QStringList& tokens)
{
    if (!isWord(tokens, 0, "ALTER") && !isWord(tokens, 0, "CREATE") && !isWord(tokens, 0, "DROP"))
        return;
    sqlite3_stmt* look = nullptr;
    if (sqlite3_prepare_v2(db.impl()->db, "SELECT 1 FROM main.sqlite_master LIMIT 0", -1, &look, nullptr) == SQLITE_OK)
        sqlite3_step(look);
    sqlite3_finalize(look);
}

} // namespace

TypedVerdict judgeTypedStatement(Database& db, const QString& sql, const OwnSchema& own)
{
    db.impl()->requireOpen();
    readChangedSchema(db, statementTokens(sql));
    Verdict v = judge(db, sql, own);
    if (v == Verdict::Refused && connectVirtualTables(db))
        v = judge(db, sql, own);
    return v;
}

namespace {

// The schema as a typed statement's check compares it: each object's type and text, and the
// program's columns of its tables.
struct SchemaState {
    QHash<QString, QString> objects;            // folded name -> type and text
    QHash<QString, QPair<QString, QString>> indexes; // folded name -> its name and its table's
    QHash<QString, QStringList> programColumns; // folded table -> its program columns, described
    QHash<QString, int> columnCounts;           // folded table -> its number of columns
    QSet<QString> teachersNames;                // tables and columns of no program's
    QSet<QString> reservedColumns;              // folded table and column of a reserved name
};

SchemaState readSchema(Database& db, const OwnSchema& own)
{
    SchemaState s;
    const QSet<QString> objects = foldedNames(own.objects);
    const QSet<QString> reserved = foldedNames(own.reservedColumns);
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT type, name, sql, tbl_name FROM sqlite_master"))) {
        const QString name = folded(row[1].toString());
        s.objects.insert(name, row[0].toString() + QLatin1Char('\n') + row[2].toString());
        if (row[0].toString() == QLatin1String("index"))
            s.indexes.insert(name, {row[1].toString(), row[3].toString()});
        if (row[0].toString() == QLatin1String("table") && !objects.contains(name))
            s.teachersNames.insert(name);
    }
    for (auto it = own.columns.constBegin(); it != own.columns.constEnd(); ++it) {
        const QString table = folded(it.key());
        if (!s.objects.contains(table))
            continue;
        const QStringList programColumns = foldedList(it.value());
        QStringList described;
        int count = 0;
        for (const QVariantList& c : db.rows(QStringLiteral("SELECT name, type, \"notnull\", quote(dflt_value), pk, "
                                                            "hidden FROM pragma_table_xinfo(?)"),
                                             {it.key()})) {
            const QString name = c[0].toString();
            if (reserved.contains(folded(name)))
                s.reservedColumns.insert(table + QLatin1Char('\x1f') + folded(name));
            if (isProgramColumn(programColumns, count, name)) {
                QStringList parts;
                for (const QVariant& v : c)
                    parts << v.toString();
                described << parts.join(QLatin1Char('\x1f'));
            } else {
                s.teachersNames.insert(folded(name));
            }
            ++count;
        }
        s.programColumns.insert(table, described);
        s.columnCounts.insert(table, count);
    }
    return s;
}

// True when after, the schema a typed statement left, keeps the program's objects of before.
bool keepsProgramsObjects(const SchemaState& before, const SchemaState& after, const OwnSchema& own)
{
    for (const QString& object : own.objects) {
        const QString name = folded(object);
        const QString was = before.objects.value(name);
        const QString is = after.objects.value(name);
        if (was == is && before.programColumns.value(name) == after.programColumns.value(name))
            continue;
        if (const QString* shape = findFolded(own.shapes, object)) {
            if (is.isEmpty() || statementMeaning(is.section(QLatin1Char('\n'), 1)) != statementMeaning(*shape))
                return false;
            continue;
        }
        if (!findFolded(own.columns, object) || was.isEmpty() || is.isEmpty())
            return false;
        if (after.programColumns.value(name) != before.programColumns.value(name)
            || after.columnCounts.value(name) > before.columnCounts.value(name))
            return false;
    }
    return before.reservedColumns.contains(after.reservedColumns);
}

// True when every object the statement made or changed leaves the schema readable by the stock
// tools: no collation or function of the program's in its text.
bool readableByStockTools(Database& db, const SchemaState& before, const SchemaState& after)
{
    QSet<QString> collations;
    QSet<QString> functions;
    for (auto it = after.objects.constBegin(); it != after.objects.constEnd(); ++it) {
        if (before.objects.value(it.key()) == it.value())
            continue;
        if (collations.isEmpty()) {
            collations = programCollations(db);
            functions = programFunctions(db);
        }
        if (callsProgram(statementTokens(it.value().section(QLatin1Char('\n'), 1)), collations, functions))
            return false;
    }
    return true;
}

// True when every index the statement made or changed on a table of the program's stays out of the
// program's way: none on a table only the program writes, and on another only plain columns (a
// collation of the engine's allowed), so that no value the program writes can fail it.
bool indexesOfTheProgramsTablesPlain(Database& db, const SchemaState& before, const SchemaState& after,
                                     const OwnSchema& own)
{
    const QSet<QString> kept = foldedNames(own.keptTables);
    for (auto it = after.indexes.constBegin(); it != after.indexes.constEnd(); ++it) {
        if (before.objects.value(it.key()) == after.objects.value(it.key()))
            continue;
        const auto& [index, table] = it.value();
        if (kept.contains(folded(table)))
            return false;
        if (!findFolded(own.columns, table))
            continue;
        if (db.scalar(QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE name = ?"), {table, index}).toInt()
            != 0)
            return false;
        for (const QVariantList& key :
             db.rows(QStringLiteral("SELECT cid, lower(coll) FROM pragma_index_xinfo(?) WHERE key = 1"), {index})) {
            const QString collation = key[1].toString();
            if (key[0].toInt() == -2
                || (collation != QLatin1String("binary") && collation != QLatin1String("nocase")
                    && collation != QLatin1String("rtrim")))
                return false;
        }
    }
    return true;
}

// Switches the connection to read its schema as a new connection does, trusting nothing of it, for
// as long as it lives; the schema is read anew at both ends.
class UntrustedSchema {
public:
    explicit UntrustedSchema(Database::Impl* d) : m_d(d)
    {
        // Set without a statement, so that nothing here fails before the destructor would put it back.
        sqlite3_db_config(d->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &m_trusted);
        sqlite3_db_config(d->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        m_readAnew = sqlite3_exec(d->db, "PRAGMA writable_schema=RESET", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~UntrustedSchema()
    {
        sqlite3_db_config(m_d->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, m_trusted, nullptr);
        sqlite3_exec(m_d->db, "PRAGMA writable_schema=RESET", nullptr, nullptr, nullptr);
    }
    UntrustedSchema(const UntrustedSchema&) = delete;
    UntrustedSchema& operator=(const UntrustedSchema&) = delete;
    bool readAnew() const { return m_readAnew; }

private:
    Database::Impl* m_d;
    int m_trusted = 0;
    bool m_readAnew = false;
};

// True when the schema, read as the next opening reads it, holds and passes the opening's check.
bool opensAgain(Database& db, const OwnSchema& own)
{
    try {
        const UntrustedSchema untrusted(db.impl());
        if (!untrusted.readAnew())
            return false;
        Statement st(db.impl()->db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        st.step();
        return !own.opens || own.opens(db);
    } catch (const DbError&) {
        return false; // a schema the opening cannot read (an unsafe function in it)
    }
}

// True when sql prepares on the connection; quiet is for a statement that may well not (the
// program's "create table" of what is there).
bool prepares(Database& db, const QString& sql, bool quiet = false)
{
    if (quiet) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db.impl()->db, engineSql(sql).toUtf8().constData(), -1, &st, nullptr);
        sqlite3_finalize(st);
        authorizerRefused() = false;
        return rc == SQLITE_OK;
    }
    try {
        const Statement st(db.impl()->db, sql);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// The statements the connection keeps prepared for the program that prepare now; one that names a
// table or column of the teacher's is the teacher's to change.
QStringList preparingStatements(Database& db, const SchemaState& state)
{
    QStringList out;
    for (const auto& [sql, kept] : db.impl()->cached) {
        bool teachers = false;
        for (const QString& token : statementTokens(sql))
            teachers = teachers || state.teachersNames.contains(folded(token));
        if (!teachers && !out.contains(sql) && prepares(db, sql, true))
            out << sql;
    }
    return out;
}

qint64 schemaVersion(Database& db)
{
    return db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
}

// True when a CHECK of an object the statement made or changed calls a function whose result may
// differ from call to call (random(), changes(), current_date): the engine allows one there, and
// the verdict on a row then hangs on the moment it is asked.
bool checksHangOnTheMoment(Database& db, const SchemaState& before, const SchemaState& after)
{
    std::optional<QSet<QString>> moment;
    for (auto it = after.objects.constBegin(); it != after.objects.constEnd(); ++it) {
        if (before.objects.value(it.key()) == it.value())
            continue;
        const QStringList tokens = statementTokens(it.value().section(QLatin1Char('\n'), 1));
        for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
            if (!isWord(tokens, i, "CHECK") || tokens[i + 1] != QLatin1String("("))
                continue;
            if (!moment) {
                moment.emplace();
                for (const QVariant& name :
                     db.column(QStringLiteral("SELECT name FROM pragma_function_list WHERE flags & ? = 0"),
                               {SQLITE_DETERMINISTIC}))
                    moment->insert(folded(name.toString()));
            }
            int depth = 0;
            for (qsizetype j = i + 1; j < tokens.size(); ++j) {
                if (tokens[j] == QLatin1String("(")) {
                    ++depth;
                } else if (tokens[j] == QLatin1String(")")) {
                    if (--depth == 0)
                        break;
                } else if (const QString name = folded(tokens[j]); moment->contains(name)
                           && (tokens.value(j + 1) == QLatin1String("(")
                               || name.startsWith(QLatin1String("current_")))) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Where each of own's numbered tables stands: its name as the schema spells it (own.numbered
// names it in any case), the count of numbers given as the engine takes it for the next new row (its
// first row of sqlite_sequence, as a whole number; 0 without one), and its highest row number.
struct Numbers {
    QByteArray table;
    QString named; // as own.numbered names it
    qint64 count = 0;
    qint64 top = 0;
    // The next number the engine gives: one past the larger.
    qint64 high() const { return std::max(count, top); }
};

QList<Numbers> numberState(Database& db, const OwnSchema& own)
{
    QList<Numbers> out;
    if (own.numbered.isEmpty())
        return out;
    const bool sequence =
        !db.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = 'sqlite_sequence'")).isNull();
    for (const QString& table : own.numbered) {
        const QList<QVariantList> rows =
            db.rows(sequence
                        ? QStringLiteral("SELECT m.name, (SELECT CAST(s.seq AS INTEGER) FROM main.sqlite_sequence s "
                                         "WHERE s.name = m.name ORDER BY s.rowid LIMIT 1) FROM main.sqlite_master m "
                                         "WHERE m.type = 'table' AND m.name = ? COLLATE NOCASE")
                        : QStringLiteral("SELECT name, 0 FROM main.sqlite_master WHERE type = 'table' AND name = ? "
                                         "COLLATE NOCASE"),
                    {table});
        if (rows.isEmpty())
            continue;
        Numbers n;
        n.table = rows[0][0].toString().toUtf8();
        n.named = table;
        n.count = rows[0][1].toLongLong();
        n.top = db.scalar(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM main.%1")
                              .arg(Database::quoteIdentifier(rows[0][0].toString())))
                    .toLongLong();
        out.append(n);
    }
    return out;
}

// True when the statement sets the number of a row of a numbered table: its INTEGER PRIMARY KEY,
// or the rowid by one of its own names (which the engine names ROWID).
bool setsRowNumbers(Database& db, const TypedCheck& check)
{
    for (const auto& [table, column] : check.numberedUpdates) {
        const QVariant key =
            db.scalar(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk = 1 AND upper(type) = 'INTEGER' "
                                     "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1"),
                      {table});
        if (!key.isNull() && folded(key.toString()) == folded(column))
            return true;
        if (column == QLatin1String("ROWID") && !allColumns(db, table).contains(column))
            return true;
    }
    return false;
}

// Notes, while a statement runs, the lowest number given a new row of each numbered table (a row
// replaced with REPLACE comes as a new row under the number it had).
class NewRowNumbers {
public:
    NewRowNumbers(sqlite3* db, const QList<Numbers>& tables) : m_db(db)
    {
        for (const Numbers& n : tables)
            m_lowest.append({n.table, std::nullopt});
        if (!m_lowest.isEmpty())
            sqlite3_update_hook(m_db, &NewRowNumbers::written, this);
    }
    ~NewRowNumbers()
    {
        if (!m_lowest.isEmpty())
            sqlite3_update_hook(m_db, nullptr, nullptr);
    }
    NewRowNumbers(const NewRowNumbers&) = delete;
    NewRowNumbers& operator=(const NewRowNumbers&) = delete;
    // The lowest number a new row of the table took; none when no row came.
    std::optional<qint64> lowest(const QByteArray& table) const
    {
        for (const auto& [name, low] : m_lowest)
            if (name == table && low)
                return low;
        return std::nullopt;
    }

private:
    static void written(void* self, int op, const char* database, const char* table, sqlite3_int64 rowid)
    {
        auto* w = static_cast<NewRowNumbers*>(self);
        if (op != SQLITE_INSERT || !isMain(database))
            return;
        for (auto& [name, low] : w->m_lowest)
            if (std::strcmp(table, name.constData()) == 0)
                low = low ? std::min<qint64>(*low, rowid) : rowid;
    }
    sqlite3* m_db;
    QList<QPair<QByteArray, std::optional<qint64>>> m_lowest;
};

// What a statement did to the numbers of own's numbered tables that the program cannot live with:
// a new row given a number given before or kept (kUsedNumberText), the count brought below the
// highest number the rows and what is kept beside them use (kUsedNumberText), or the next number
// pushed past own.numberLimit (NoNextNumberText). Empty when none.
QString numbersBroken(Database& db, const OwnSchema& own, const QList<Numbers>& before, const NewRowNumbers& rows)
{
    const QList<Numbers> after = numberState(db, own);
    for (const Numbers& was : before) {
        const auto it =
            std::find_if(after.begin(), after.end(), [&](const Numbers& a) { return a.table == was.table; });
        const Numbers now = it == after.end() ? Numbers{was.table, was.named, 0, 0} : *it;
        // Asked only when a row came or the count went down: it may read a file.
        qint64 keptBelow = -1;
        const auto kept = [&] {
            if (keptBelow < 0)
                keptBelow = own.keptNumbers ? own.keptNumbers(was.named) : 0;
            return keptBelow;
        };
        const std::optional<qint64> lowest = rows.lowest(was.table);
        if (lowest && (*lowest <= was.count || *lowest <= kept()))
            return kUsedNumberText;
        if (now.count < was.count && now.count < std::max(now.top, kept()))
            return kUsedNumberText;
        if (own.numberLimit > 0 && now.high() >= own.numberLimit && now.high() > was.high())
            return NoNextNumberText(own.numberLimit);
    }
    return {};
}

// Brings the count of numbers given of each numbered table the statement adds rows to up to what is
// kept beside the rows, as the program's own writes do before they add rows (another tool may have
// lowered it): a new row without a number of its own then takes one past them. True when one moved.
bool raiseCountsForNewRows(Database& db, const OwnSchema& own, const QList<Numbers>& numbers,
                           const QSet<QString>& inserted)
{
    if (!own.keptNumbers || inserted.isEmpty()
        || db.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = 'sqlite_sequence'")).isNull())
        return false;
    bool raised = false;
    for (const Numbers& n : numbers) {
        const QString table = QString::fromUtf8(n.table);
        if (!inserted.contains(folded(table)))
            continue;
        const qint64 kept = own.keptNumbers(n.named);
        if (n.count >= kept)
            continue;
        if (db.execute(QStringLiteral("UPDATE main.sqlite_sequence SET seq = ? WHERE name = ?"), {kept, table}) == 0)
            db.execute(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)"), {table, kept});
        raised = true;
    }
    return raised;
}

} // namespace

QString TargetRefusedText(const QString& path)
{
    return QStringLiteral("VACUUM INTO 不能写入“%1”：这是本程序在题库的文件夹中使用的文件名（题库文件、题目内容文件，"
                          "或题库旁边的锁定和记录文件），写在那里会被当作那个文件夹中题库的文件。"
                          "请换一个文件名或文件夹。语句没有执行。")
        .arg(QDir::toNativeSeparators(path));
}

std::optional<int> runTypedChange(Database& db, const QString& sql, const OwnSchema& own)
{
    Database::Impl* d = db.impl();
    d->requireOpen();
    const QStringList tokens = statementTokens(sql);
    // VACUUM runs outside any transaction, and leaves the schema's text as it was.
    if (isWord(tokens, 0, "VACUUM")) {
        // Its target is known only as the engine opens it.
        const NamedFileGuard guard(own.files);
        Statement st(d->db, sql);
        try {
            return st.run();
        } catch (const DbError&) {
            if (!guard.refusedPath().isEmpty())
                throw TargetRefused(TargetRefusedText(guard.refusedPath()));
            if (guard.refused())
                return std::nullopt;
            throw;
        }
    }
    readChangedSchema(db, tokens);
    Transaction t(db);
    const qint64 version = schemaVersion(db);
    QList<Numbers> numbers = numberState(db, own);
    std::optional<SchemaState> before;
    QStringList kept;
    int changed = 0;
    {
        d->schemaWritten = false;
        TypedCheck seen;
        seen.refuses = false;
        seen.numbered = foldedNames(own.numbered);
        std::optional<Statement> st;
        {
            const TypedScope scope(d, &seen);
            st.emplace(d->db, sql);
        }
        if (setsRowNumbers(db, seen))
            throw DbError(kUsedNumberText);
        if (raiseCountsForNewRows(db, own, numbers, seen.numberedInserts))
            numbers = numberState(db, own);
        // Only a statement that writes the schema pays for reading it.
        if (d->schemaWritten) {
            before = readSchema(db, own);
            kept = preparingStatements(db, *before);
        }
        const NewRowNumbers rows(d->db, numbers);
        try {
            changed = st->run();
        } catch (const DbError& e) {
            // A function of the program's in a table's text: the engine runs none from the schema.
            if (before && programFunctions(db).contains(unsafeFunction(e.engineText())))
                return std::nullopt;
            throw;
        }
        if (const QString broken = numbersBroken(db, own, numbers, rows); !broken.isEmpty())
            throw DbError(broken);
    }
    if (schemaVersion(db) != version) {
        if (!before)
            return std::nullopt; // a change the statement did not show as it was prepared
        const SchemaState after = readSchema(db, own);
        if (!keepsProgramsObjects(*before, after, own) || !readableByStockTools(db, *before, after)
            || !indexesOfTheProgramsTablesPlain(db, *before, after, own) || !opensAgain(db, own))
            return std::nullopt;
        if (checksHangOnTheMoment(db, *before, after))
            throw DbError(kMomentCheckText);
        // The trusted triggers, of their trusted texts still, may act otherwise on the schema they
        // now stand in (a column named rowid gone): what they do is learned again before the
        // program's statements are prepared on it.
        d->learnAgain();
        if (!std::all_of(kept.begin(), kept.end(), [&](const QString& sql) { return prepares(db, sql); }))
            return std::nullopt;
    }
    t.commit();
    return changed;
}

} // namespace quor::db
