#include "platform/db/Typed.h"

#include "platform/db/Internal.h"

#include <QSet>
#include <cstring>
#include <sqlite3.h>

namespace quor::db {

namespace {

QSet<QString> foldedNames(const QStringList& names)
{
    QSet<QString> out;
    for (const QString& n : names)
        out.insert(n.toCaseFolded());
    return out;
}

bool named(const QSet<QString>& names, const char* name)
{
    return name && names.contains(QString::fromUtf8(name).toCaseFolded());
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

// The name "ALTER TABLE ... RENAME TO name" gives, folded as the engine folds it; empty when sql
// says no such thing.
QString renamedTo(const QString& sql)
{
    const QStringList tokens = statementMeaning(sql).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 2 < tokens.size(); ++i)
        if (tokens[i] == QLatin1String("RENAME") && tokens[i + 1] == QLatin1String("TO"))
            return tokens[i + 2];
    return {};
}

} // namespace

struct TypedCheck {
    QSet<QString> objects;
    QSet<QString> keptTables;
    QSet<QString> programFunctions; // of the connection, not the engine's own
    bool refused = false;
    bool altersOwn = false; // an ALTER TABLE of one of objects
    bool makesIndex = false;
    bool renamesTable = false; // an ALTER TABLE ... RENAME TO of any table
};

bool refusesTyped(TypedCheck& c, int action, const char* a1, const char* a2, const char* database)
{
    bool refuse = changesTheConnection(action, database);
    switch (action) {
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_CREATE_TABLE:
        refuse = refuse || (isMain(database) && named(c.objects, a1));
        break;
    case SQLITE_CREATE_INDEX:
        c.makesIndex = true;
        refuse = refuse || (isMain(database) && named(c.objects, a1));
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        refuse = refuse || (isMain(database) && named(c.keptTables, a1));
        break;
    case SQLITE_ALTER_TABLE:
        // The schema comes first here; adding a column calls none of the engine's rename or
        // drop functions, which renaming and dropping one (or renaming the table) call next.
        c.altersOwn = c.altersOwn || (isMain(a1) && named(c.objects, a2));
        break;
    case SQLITE_FUNCTION:
        if (a2 && std::strcmp(a2, "sqlite_rename_table") == 0)
            c.renamesTable = true;
        refuse = refuse || (c.altersOwn && (startsWith(a2, "sqlite_rename_") || startsWith(a2, "sqlite_drop_")))
            || (c.makesIndex && named(c.programFunctions, a2));
        break;
    default:
        break;
    }
    c.refused = c.refused || refuse;
    return refuse;
}

bool typedStatementAllowed(Database& db, const QString& sql, const OwnSchema& own)
{
    Database::Impl* d = db.impl();
    d->requireOpen();
    TypedCheck check{foldedNames(own.objects), foldedNames(own.keptTables), {}};
    // An index calling one of them would make every write of its table fail: the engine calls
    // no function of the connection's from the schema.
    for (const QVariant& name :
         db.column(QStringLiteral("SELECT DISTINCT name FROM pragma_function_list WHERE builtin = 0")))
        check.programFunctions.insert(name.toString().toCaseFolded());
    d->typedCheck = &check;
    try {
        const Statement st(d->db, sql);
    } catch (const DbError&) {
        d->typedCheck = nullptr;
        if (check.refused)
            return false;
        throw;
    }
    d->typedCheck = nullptr;
    if (check.refused)
        return false;
    // The authorizer is not told the new name: a table renamed onto a name of the program's
    // would stand where the program looks for its own.
    return !(check.renamesTable && check.objects.contains(renamedTo(sql).toCaseFolded()));
}

} // namespace quor::db
