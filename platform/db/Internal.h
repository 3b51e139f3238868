#pragma once
// Shared by this folder's .cpp files only. The engine's header stays in the .cpp files: here its
// handles are only declared.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quor::db {

// Runs read(sql); when it fails and the connection has a statement reading the rows instead, that.
template <class Read> auto readRecovering(Database& db, const QString& sql, Read read)
{
    try {
        return read(sql);
    } catch (const DbError& failure) {
        const QString instead = db.recovered(sql, failure);
        if (instead.isEmpty())
            throw;
        return read(instead);
    }
}

// What a statement reaching a trigger or view the connection does not trust tells the user.
inline const QString kForeignSchemaText =
    QStringLiteral("数据库文件中有其它程序加入的触发器或视图，本程序不执行它们，操作未完成。");
// Set by the connection's authorizer when it refuses an action: the engine reports some refusals
// as plain errors. The next engineError reads and clears it.
bool& authorizerRefused();
// Set by the authorizer when it refused a trusted trigger or view only because the file was
// written since their texts were last looked at (Database::Impl::lookAtTrustedTexts): the
// statement looks and is tried once more. The next prepare or step clears it.
Database::Impl*& trustToLookAt();

// Error text with the engine's message and, when given, the statement.
DbError engineError(sqlite3* db, const QString& sql = {});

// One prepared statement. Refuses text holding more than one statement.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QVariantList& values); // all placeholders, in order; the count must match
    void bindAt(int index, const QVariant& value); // 1-based
    bool step(); // true: a row is ready; false: done
    // Steps to the end; returns the rows the statement itself changed (0 for a query or a schema change).
    int run();
    void reset();
    void clearBindings();
    sqlite3* connection() const { return m_db; }
    bool readOnly() const;
    int columnCount() const;
    QString columnName(int index) const;
    QString originTable(int index) const;    // empty for an expression
    QString originColumn(int index) const;
    QString originDatabase(int index) const;
    QVariant value(int index) const;
    qint64 int64(int index) const;
    const QString& sql() const { return m_sql; }
    sqlite3_stmt* handle() const { return m_stmt; }
    // The names the statement gives its common table expressions, in lower case.
    const QStringList& ctes() const { return m_ctes; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    QStringList m_ctes;
};

// What the authorizer has seen of a typed statement while it is prepared (Typed.cpp).
struct TypedCheck;
// Whether the typed statement may not do action, an action of its own code (no trigger's or
// view's); a refusal is kept in check.
bool refusesTyped(TypedCheck& check, int action, const char* a1, const char* a2, const char* database);

// True when name is a common table expression of the statement being prepared or stepped on this
// thread: the engine names it as it names a view or trigger the actions are inside.
bool isStatementCte(const char* name);

// The tokens of sql: words upper-case, quoted names and strings without their quotes, the rest as
// written; blanks and comments left out.
QStringList statementTokens(const QString& sql);
// The names sql gives its common table expressions (WITH name [(columns)] AS (...), ...), folded to
// lower case; a few more at worst.
QStringList cteNames(const QString& sql);
// What a statement says, as the engine reads it: names unquoted and folded as the engine folds
// them, blanks and comments left out. Two texts with the same meaning give the same.
QString statementMeaning(const QString& sql);

// Counts the engine's steps (virtual machine instructions) of the statements that finish on a
// connection while it lives: the layer's tests tell a walk of an index from a search by it.
class EngineSteps {
public:
    explicit EngineSteps(Database& db);
    ~EngineSteps();
    EngineSteps(const EngineSteps&) = delete;
    EngineSteps& operator=(const EngineSteps&) = delete;
    long long count() const { return m_count; }

private:
    sqlite3* m_db;
    long long m_count = 0;
};

// The shape of a SELECT, as far as a keyset needs it.
struct SelectShape {
    bool singleTable = false;  // SELECT [ALL] list FROM one table [alias] [WHERE ...] [ORDER BY ...] [LIMIT ...]
    QString table;             // unquoted name after FROM
    QString list;              // the select list text
    QString fromOn;            // the text from FROM to the end
    bool orderByPosition = false; // an ORDER BY term is a column number
    // For reading the rows' keys in chunks: set when the statement has the plain form
    // SELECT list FROM table [alias] [WHERE cond] [ORDER BY terms], only '?' placeholders, none
    // of them in ORDER BY, and each ORDER BY term an expression with an optional COLLATE and
    // ASC/DESC (no NULLS FIRST/LAST, no LIMIT).
    bool chunkable = false;
    QString source;            // "table [alias]"
    QString where;             // the condition, without WHERE; empty when none
    struct OrderTerm {
        QString expr;          // without COLLATE and direction
        QString collation;     // "COLLATE name" or empty
        bool desc = false;
    };
    std::vector<OrderTerm> order;
};
SelectShape analyseSelect(const QString& sql);
// The old engine's "delete * from" and isnull(x) as SQLite takes them.
QString engineSql(const QString& sql);
inline constexpr char isnullFunction[] = "jet_isnull";

// Collations and functions of Database.h, on one connection.
void registerHabits(sqlite3* db);
// The UNOCASE collation: code points after simple case folding (db::caseKey's rule).
int unocaseCompareUtf8(int len1, const void* s1, int len2, const void* s2);

struct Database::Impl {
    sqlite3* db = nullptr;
    Database* owner = nullptr;
    // The triggers and views allowed to act (Database::trustPlainSchema): each action the authorizer
    // saw of them when they were trusted, as actionKey gives it. While learning, the actions of
    // the objects named in learning are recorded instead of checked.
    std::unordered_set<std::string> trustedActions;
    std::unordered_set<std::string> learning;
    bool learningNow = false;
    // Triggers and views that the statement prepared last creates (trusted once it has run).
    std::vector<std::string> created;
    void learnActions(const std::unordered_set<std::string>& names);
    // A trusted trigger or view acts only while its whole text is the one it was trusted with
    // (statementMeaning), never one of its name that another program made since: the texts are
    // looked at again whenever the file's data version moved on since they were last seen.
    std::unordered_map<std::string, QString> trustedTexts;
    std::unordered_set<std::string> unchangedTexts; // trusted and still of their text
    unsigned textsSeenAt = 0;
    bool textsSeen = false;
    void lookAtTrustedTexts();
    // Learns again what the trusted triggers and views still of their trusted text do: after a
    // change of the schema they may act otherwise.
    void learnAgain();
    // While a typed statement is checked (typedStatementAllowed): what the authorizer saw of it.
    TypedCheck* typedCheck = nullptr;
    // Set when the connection's own code of a statement being prepared writes the schema.
    bool schemaWritten = false;
    // Database::foreignWrites's count, the data version it was last brought up to, the marks of
    // the checks made since the connection opened.
    qint64 foreignWrites = 0;
    qint64 seenDataVersion = -1;
    QHash<QString, qint64> checkedAt;
    // Database::keepDerived's state.
    std::function<QString(const QString&)> rowsInstead;
    std::function<void(Database&)> derivedDamaged;
    std::function<bool(Database&)> derivedCheck;
    qint64 derivedCheckedAt = -1; // foreignWrites when the data was last found sound
    bool derivedBroken = false;
    void markDerivedDamaged();
    QString path;
    std::vector<Recordset::Impl*> recordsets; // open on this connection

    struct Savepoint {
        int id;
        bool releaseWanted;
    };
    std::vector<Savepoint> savepoints; // innermost last
    std::vector<int> userTransactions; // begun by Database::begin()
    int nextSavepoint = 1;
    // Prepared statements of execute/scalar/column/rows kept by their text, most recent last: a
    // statement run again and again (an insert per imported row) is prepared once. A statement in
    // use is out of the cache, so a nested use of the same text prepares its own.
    std::vector<std::pair<QString, std::unique_ptr<Statement>>> cached;
    static constexpr size_t kCachedStatements = 32;
    // Database::rowCount's counts, valid while the connection's total changes and its foreign
    // writes stay as they were; whether the connection counted anything yet.
    QHash<QString, qint64> counts;
    qint64 countsChanges = -1;
    qint64 countsForeign = -1;
    bool counted = false;
    std::unique_ptr<Statement> takeStatement(const QString& sql);
    void giveBack(const QString& sql, std::unique_ptr<Statement> st);

    void requireOpen() const;
    void exec(const QString& sql);
    int savepoint();
    // Released as soon as no savepoint inside it is still open (savepoints end innermost first).
    void release(int id);
    void releaseFinished();
    // Undoes everything since the savepoint, savepoints inside it included, and ends it.
    void rollbackTo(int id);
    // Rolls back whatever transaction the engine holds and forgets every savepoint: the connection
    // is back in autocommit.
    void abandon();
    bool hasSavepoint(int id) const;
    bool isInnermost(int id) const;
};

} // namespace quor::db
