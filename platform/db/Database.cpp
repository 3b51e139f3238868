#include "platform/db/Database.h"
#include "platform/db/EachRow.h"
#include "platform/db/FileLayer.h"
#include "platform/db/Internal.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace quor::db {

// Recordset's side of a connection that closes under it.
void detachRecordset(Recordset::Impl* rs);

void Database::Impl::requireOpen() const
{
    if (!db)
        throw DbError(QStringLiteral("数据库未打开"));
}

void Database::Impl::exec(const QString& sql)
{
    requireOpen();
    authorizerRefused() = false;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw engineError(db, sql);
}

int Database::Impl::savepoint()
{
    requireOpen();
    // A transaction the engine holds that none of ours began (a BEGIN typed by the user, one a
    // failed commit left open) would take every later write into it, and nothing would commit.
    if (savepoints.empty() && !sqlite3_get_autocommit(db))
        abandon();
    const int id = nextSavepoint++;
    exec(QStringLiteral("SAVEPOINT quor_sp%1").arg(id));
    savepoints.push_back({id, false});
    return id;
}

void Database::Impl::abandon()
{
    if (db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    savepoints.clear();
    userTransactions.clear();
}

void Database::Impl::release(int id)
{
    for (auto& s : savepoints)
        if (s.id == id)
            s.releaseWanted = true;
    releaseFinished();
}

void Database::Impl::releaseFinished()
{
    while (!savepoints.empty() && savepoints.back().releaseWanted) {
        const bool outermost = savepoints.size() == 1;
        try {
            exec(QStringLiteral("RELEASE quor_sp%1").arg(savepoints.back().id));
        } catch (...) {
            // The commit failed (full disk, I/O error, busy, a constraint checked at commit): the
            // engine may keep the transaction open, so it is rolled back for good here.
            if (outermost)
                abandon();
            throw;
        }
        savepoints.pop_back();
        if (outermost && !sqlite3_get_autocommit(db)) {
            abandon();
            throw DbError(QStringLiteral("数据库事务未能提交，数据未能写入。"));
        }
    }
}

void Database::Impl::rollbackTo(int id)
{
    auto it = std::find_if(savepoints.begin(), savepoints.end(), [id](const Savepoint& s) { return s.id == id; });
    if (it == savepoints.end())
        return;
    // The outermost one ends the whole transaction: a plain rollback, which cannot leave it open
    // the way a failing release of it could.
    if (it == savepoints.begin()) {
        abandon();
        return;
    }
    savepoints.erase(it, savepoints.end());
    std::erase_if(userTransactions, [this](int u) { return !hasSavepoint(u); });
    // After some errors the engine has rolled the whole transaction back already.
    if (sqlite3_get_autocommit(db)) {
        savepoints.clear();
        userTransactions.clear();
        return;
    }
    try {
        exec(QStringLiteral("ROLLBACK TO quor_sp%1").arg(id));
        exec(QStringLiteral("RELEASE quor_sp%1").arg(id));
    } catch (...) {
        abandon();
        throw;
    }
    releaseFinished(); // outer ones already committed by their owner waited for this one to end
}

bool Database::Impl::hasSavepoint(int id) const
{
    return std::any_of(savepoints.begin(), savepoints.end(), [id](const Savepoint& s) { return s.id == id; });
}

bool Database::Impl::isInnermost(int id) const
{
    return !savepoints.empty() && savepoints.back().id == id;
}

Database::Database() : d(std::make_unique<Impl>())
{
    d->owner = this;
}

namespace {

// One action as the authorizer names it, inside the trigger or view `inside`.
std::string actionKey(const char* inside, int action, const char* a1, const char* a2, const char* database)
{
    std::string key = inside;
    for (const char* part : {a1, a2, database}) {
        key += '\x1f';
        if (part)
            key += part;
    }
    return key + '\x1f' + std::to_string(action);
}

// The file's data version as this connection last saw it: it moves on with every commit, this
// connection's own too. Read without a statement, so also from inside the authorizer.
unsigned dataVersion(sqlite3* db)
{
    unsigned v = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

// Every change of the schema writes its table (the engine's own code does, as the statement's).
bool writesSchema(int action, const char* table)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return table && (std::strcmp(table, "sqlite_master") == 0 || std::strcmp(table, "sqlite_temp_master") == 0);
    default:
        return false;
    }
}

// Called as each statement is prepared (again too, after a change of the schema): code of the
// statement itself may do anything (its common table expressions too, which the engine names as
// it names views); code inside a trigger or view only what it did when trusted, and only while
// its text is the one it was trusted with.
int authorize(void* context, int action, const char* a1, const char* a2, const char* database, const char* inside)
{
    auto* d = static_cast<Database::Impl*>(context);
    if (!inside) {
        if (writesSchema(action, a1))
            d->schemaWritten = true;
        if (d->typedCheck && refusesTyped(*d->typedCheck, action, a1, a2, database))
            return SQLITE_DENY;
        if (action == SQLITE_ATTACH && NamedFileGuard::refusesAttach(a1))
            return SQLITE_DENY;
        switch (action) {
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TEMP_VIEW:
            if (a1)
                d->created.emplace_back(a1);
            break;
        default:
            break;
        }
        return SQLITE_OK;
    }
    const std::string key = actionKey(inside, action, a1, a2, database);
    if (d->learningNow) {
        // Learning statements are prepared only, never run.
        if (d->learning.count(inside))
            d->trustedActions.insert(key);
        return SQLITE_OK;
    }
    bool unseen = false;
    if (d->trustedActions.count(key)) {
        if (d->textsSeen && dataVersion(d->db) == d->textsSeenAt) {
            if (d->unchangedTexts.count(inside))
                return SQLITE_OK;
        } else {
            unseen = true; // the statement looks at the texts and tries again
        }
    }
    // The statement's own common table expressions only read.
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        if (isStatementCte(inside))
            return SQLITE_OK;
        break;
    default:
        break;
    }
    authorizerRefused() = true;
    if (unseen)
        trustToLookAt() = d;
    return SQLITE_DENY;
}

// Prepares sql without running it; a failure is let be (what it would have shown stays untrusted).
void prepareOnly(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    sqlite3_finalize(st);
}

} // namespace

void Database::Impl::learnActions(const std::unordered_set<std::string>& names)
{
    // Statements that would make each of them act, prepared and never run: a view read, every
    // kind of write to a trigger's table (once per table for all its triggers).
    QStringList statements;
    QList<QVariantList> objects;
    {
        Statement look(db,
                       QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master UNION ALL "
                                      "SELECT type, name, tbl_name, sql FROM sqlite_temp_master"));
        while (look.step())
            if (names.count(look.value(1).toString().toStdString()))
                objects.append({look.value(0), look.value(1), look.value(2), look.value(3)});
    }
    for (const QVariantList& object : objects) {
        trustedTexts[object[1].toString().toStdString()] = statementMeaning(object[3].toString());
        if (object[0].toString() == QLatin1String("view")) {
            statements << QStringLiteral("SELECT * FROM ") + quoteIdentifier(object[1].toString());
            continue;
        }
        const QString table = quoteIdentifier(object[2].toString());
        if (statements.contains(QStringLiteral("DELETE FROM ") + table))
            continue;
        statements << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                   << QStringLiteral("DELETE FROM ") + table;
        Statement columns(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        columns.bind({object[2]});
        QStringList set;
        while (columns.step()) {
            const QString c = quoteIdentifier(columns.value(0).toString());
            set << c + QLatin1Char('=') + c;
        }
        if (!set.isEmpty())
            statements << QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set.join(u',');
    }
    learning = names;
    learningNow = true;
    for (const QString& sql : statements)
        prepareOnly(db, sql);
    learningNow = false;
    learning.clear();
    // Looked at once more with the file's data version: a text another program changed meanwhile
    // stays untrusted.
    lookAtTrustedTexts();
}

void Database::Impl::lookAtTrustedTexts()
{
    std::unordered_set<std::string> unchanged, changed;
    Statement look(db,
                   QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                  "UNION ALL SELECT name, sql FROM sqlite_temp_master "
                                  "WHERE type IN ('trigger', 'view')"));
    while (look.step()) {
        const std::string name = look.value(0).toString().toStdString();
        const auto it = trustedTexts.find(name);
        if (it != trustedTexts.end() && it->second == statementMeaning(look.value(1).toString()))
            unchanged.insert(name);
        else
            changed.insert(name); // a temporary one of the same name too
    }
    for (const std::string& name : changed)
        unchanged.erase(name);
    // The version the read above saw: nothing of this connection has read the file since.
    textsSeenAt = dataVersion(db);
    textsSeen = true;
    unchangedTexts = std::move(unchanged);
}

void Database::Impl::learnAgain()
{
    if (trustedTexts.empty())
        return;
    lookAtTrustedTexts();
    const std::unordered_set<std::string> names = unchangedTexts;
    learnActions(names);
}

Database::~Database()
{
    close();
}

namespace {

// The busy handler of every connection: waits for the file up to 5 s.
int waitForFile(void*, int count)
{
    constexpr int kStepMs = 5;
    if (count * kStepMs >= 5000)
        return 0;
    sqlite3_sleep(kStepMs);
    return 1;
}

// Bytes of a file read through a memory map.
const QString kMapSize = QStringLiteral("1073741824");
// The page cache: 16 MB (negative: in KiB).
const QString kCacheSize = QStringLiteral("-16000");
// Pages kept while a new connection counts a whole table: its index is read once and the cache's
// pages are reused, instead of 16 MB of fresh memory faulted in page by page.
const QString kCountCacheSize = QStringLiteral("64");

// Why a file did not open, as the user reads it; the engine's own text follows as the detail.
DbError openFailure(int code, const QString& path, const DbError& detail)
{
    QString sentence;
    switch (code & 0xff) {
    case SQLITE_NOTADB: sentence = QStringLiteral("文件不是数据库文件，或已损坏："); break;
    case SQLITE_CORRUPT: sentence = QStringLiteral("数据库文件已损坏："); break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY: sentence = QStringLiteral("无法打开数据库文件（文件不存在或没有读写权限）："); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: sentence = QStringLiteral("数据库文件正被其它程序使用："); break;
    case SQLITE_FULL: sentence = QStringLiteral("磁盘空间已满，无法打开数据库文件："); break;
    default: sentence = QStringLiteral("打开数据库文件出错："); break;
    }
    return DbError(sentence + path, detail.engineText().isEmpty() ? detail.text() : detail.engineText());
}

// A file whose schema calls a function the engine runs only for a trusted schema (a JSON function
// in another tool's index, check or generated column) is sound, and refused all the same: what it
// holds, in the user's words; empty for any other failure. The object's kind is read with the
// schema trusted, which reading it runs nothing of.
QString untrustedFunctionSentence(sqlite3* db, const QString& engineText, const QString& path)
{
    static const QRegularExpression unsafe(
        QStringLiteral("^malformed database schema \\((.+)\\) - unsafe use of ([^()]+)\\(\\)$"));
    const QRegularExpressionMatch m = unsafe.match(engineText);
    if (!m.hasMatch())
        return {};
    QString kind = QStringLiteral("对象");
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray name = m.captured(1).toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT type FROM main.sqlite_master WHERE name = ?", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        kind = type == "index" ? QStringLiteral("索引")
            : type == "table"  ? QStringLiteral("表")
            : type == "view"   ? QStringLiteral("视图")
                               : QStringLiteral("触发器");
    }
    sqlite3_finalize(st);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    const QString function = m.captured(2);
    const QString called = (function.startsWith(QLatin1String("json"), Qt::CaseInsensitive) ? QStringLiteral("JSON函数")
                                                                                            : QStringLiteral("函数"))
        + function + QStringLiteral("()");
    return QStringLiteral("数据库文件中的%1“%2”用到了%3，本程序不运行数据库文件中的这种函数，所以不能打开这个文件：")
               .arg(kind, m.captured(1), called)
        + path;
}

} // namespace

void Database::open(const QString& path, bool create)
{
    openWith(path, create, false);
}

void Database::openReadOnly(const QString& path, bool immutable)
{
    openWith(path, false, true, immutable);
}

bool Database::isReadOnly() const
{
    return d->db && sqlite3_db_readonly(d->db, "main") == 1;
}

void Database::copyTo(const QString& path)
{
    d->requireOpen();
    // query_only refuses VACUUM INTO as a write, though only the new file is written; a read-only
    // connection cannot change its own file whatever the pragma says.
    const bool queryOnly = scalar(QStringLiteral("PRAGMA query_only")).toInt() != 0;
    if (queryOnly)
        d->exec(QStringLiteral("PRAGMA query_only=0"));
    try {
        execute(QStringLiteral("VACUUM INTO ?"), {path});
    } catch (...) {
        if (queryOnly)
            d->exec(QStringLiteral("PRAGMA query_only=1"));
        throw;
    }
    if (queryOnly)
        d->exec(QStringLiteral("PRAGMA query_only=1"));
}

void Database::openWith(const QString& path, bool create, bool readOnly, bool immutable)
{
    close();
    if (!create && !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：") + path);
    sqlite3* db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
    QByteArray name = path.toUtf8();
    if (immutable) {
        // A WAL file opened immutable writes no -wal/-shm beside it; '?' and '#' in the path
        // would end the file name of the URI.
        flags |= SQLITE_OPEN_URI;
        name = QByteArrayLiteral("file:") + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")
            + QByteArrayLiteral("?immutable=1");
    }
    if (sqlite3_open_v2(name.constData(), &db, flags, fileLayerName()) != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        DbError e = engineError(db);
        sqlite3_close_v2(db);
        throw openFailure(code, path, e);
    }
    d->db = db;
    d->path = path;
    try {
        // Files get copied around as single files: keep the rollback journal (no -wal beside it),
        // and flush fully at each commit so a stored question survives a power cut.
        sqlite3_busy_handler(db, waitForFile, db);
        // Files come from anywhere: their own schema may not call the program's functions, and
        // no statement may write a virtual table's own tables behind its back.
        d->exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        if (!readOnly) {
            d->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            d->exec(QStringLiteral("PRAGMA synchronous=FULL"));
        } else {
            // A file opened for reading may come from anywhere (a package): no statement may
            // write, whatever it is.
            d->exec(QStringLiteral("PRAGMA query_only=1"));
            d->exec(QStringLiteral("PRAGMA cell_size_check=ON"));
        }
        d->exec(QStringLiteral("PRAGMA cache_size=") + kCacheSize);
        // Reading through a memory map: opening a list scans the whole question table, and copying
        // every page through read() costs several times more. Writes still go through the journal.
        d->exec(QStringLiteral("PRAGMA mmap_size=") + kMapSize);
        registerHabits(db);
        sqlite3_set_authorizer(db, authorize, d.get());
        // Reads the schema: a file that is no database fails here, not at the first query.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        d->seenDataVersion = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    } catch (const DbError&) {
        const int code = sqlite3_extended_errcode(db);
        // The engine's text alone: the statement was one of the connection's own settings, not
        // anything the user asked for.
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        const QString unsafe = untrustedFunctionSentence(db, detail, path);
        close();
        if (!unsafe.isEmpty())
            throw DbError(unsafe, detail);
        throw openFailure(code, path, DbError(detail, detail));
    }
}

void Database::close()
{
    if (!d->db)
        return;
    dropDerived();
    const auto open = d->recordsets;
    for (Recordset::Impl* rs : open)
        detachRecordset(rs);
    d->recordsets.clear();
    d->cached.clear(); // finalized before the close, so that the file is closed with it
    d->counts.clear();
    d->counted = false;
    // What was trusted and checked on this connection ends with it.
    d->trustedActions.clear();
    d->trustedTexts.clear();
    d->unchangedTexts.clear();
    d->textsSeen = false;
    d->created.clear();
    d->checkedAt.clear();
    d->foreignWrites = 0;
    d->seenDataVersion = -1;
    d->savepoints.clear();
    d->userTransactions.clear();
    // Planner statistics of the tables this session read, bounded so that closing a large bank
    // stays quick; a read-only file or an unfinished transaction is left alone.
    if (sqlite3_get_autocommit(d->db) && sqlite3_db_readonly(d->db, "main") == 0)
        sqlite3_exec(d->db, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    sqlite3_close_v2(d->db); // an unfinished transaction is rolled back
    d->db = nullptr;
    d->path.clear();
}

void Database::analyze()
{
    d->requireOpen();
    d->exec(QStringLiteral("ANALYZE"));
}

bool Database::isOpen() const
{
    return d->db != nullptr;
}

QString Database::path() const
{
    return d->path;
}

std::unique_ptr<Statement> Database::Impl::takeStatement(const QString& sql)
{
    for (auto it = cached.rbegin(); it != cached.rend(); ++it) {
        if (it->first == sql) {
            std::unique_ptr<Statement> st = std::move(it->second);
            cached.erase(std::next(it).base());
            return st;
        }
    }
    return std::make_unique<Statement>(db, sql);
}

void Database::Impl::giveBack(const QString& sql, std::unique_ptr<Statement> st)
{
    // A reset statement holds no lock; its bound values (a document's bytes) are let go.
    st->reset();
    st->clearBindings();
    if (!db || st->connection() != db)
        return; // the connection closed meanwhile
    cached.emplace_back(sql, std::move(st));
    if (cached.size() > kCachedStatements)
        cached.erase(cached.begin());
}

namespace {

// A statement of the connection's cache for the length of one call.
class CachedStatement {
public:
    CachedStatement(Database::Impl* d, const QString& sql) : m_d(d), m_sql(sql), m_st(d->takeStatement(sql)) {}
    ~CachedStatement() { m_d->giveBack(m_sql, std::move(m_st)); }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    Statement* operator->() const { return m_st.get(); }

private:
    Database::Impl* m_d;
    QString m_sql;
    std::unique_ptr<Statement> m_st;
};

} // namespace

int Database::execute(const QString& sql, const QVariantList& params)
{
    d->created.clear();
    CachedStatement st(d.get(), sql);
    st->bind(params);
    const int n = st->run();
    // A trigger or view the program made itself acts as it did when it was made.
    if (!d->created.empty()) {
        const std::unordered_set<std::string> made(d->created.begin(), d->created.end());
        d->created.clear();
        d->learnActions(made);
    }
    return n;
}

qint64 Database::foreignWrites()
{
    d->requireOpen();
    // The data version changes with every commit of another connection, never with this one's.
    const qint64 version = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (version != d->seenDataVersion) {
        ++d->foreignWrites;
        d->seenDataVersion = version;
    }
    return d->foreignWrites;
}

void Database::noteForeignWrite()
{
    d->requireOpen();
    ++d->foreignWrites;
}

bool Database::writtenSince(const QString& check)
{
    const qint64 now = foreignWrites();
    const auto it = d->checkedAt.constFind(check);
    return it == d->checkedAt.constEnd() || it.value() != now;
}

void Database::markChecked(const QString& check, qint64 foreignWritesAt)
{
    d->requireOpen();
    d->checkedAt.insert(check, foreignWritesAt);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    return readRecovering(*this, sql, [&](const QString& text) {
        CachedStatement st(d.get(), text);
        st->bind(params);
        return st->step() ? st->value(0) : QVariant();
    });
}

QVariantList Database::column(const QString& sql, const QVariantList& params)
{
    return readRecovering(*this, sql, [&](const QString& text) {
        CachedStatement st(d.get(), text);
        st->bind(params);
        QVariantList out;
        while (st->step())
            out.append(st->value(0));
        return out;
    });
}

QList<QVariantList> Database::rows(const QString& sql, const QVariantList& params)
{
    return readRecovering(*this, sql, [&](const QString& text) {
        QList<QVariantList> out;
        eachRow(*this, text, params, [&out](const QVariantList& row) { out.append(row); });
        return out;
    });
}

void Database::keepDerived(std::function<QString(const QString&)> rowsInstead, std::function<void(Database&)> damaged,
                           std::function<bool(Database&)> sound)
{
    d->requireOpen();
    d->rowsInstead = std::move(rowsInstead);
    d->derivedDamaged = std::move(damaged);
    d->derivedCheck = std::move(sound);
    d->derivedBroken = false;
    d->derivedCheckedAt = foreignWrites();
}

void Database::dropDerived()
{
    d->rowsInstead = nullptr;
    d->derivedDamaged = nullptr;
    d->derivedCheck = nullptr;
    d->derivedBroken = false;
}

void Database::Impl::markDerivedDamaged()
{
    if (derivedBroken)
        return;
    derivedBroken = true;
    const auto damaged = derivedDamaged; // it may end the keeping
    if (damaged)
        damaged(*owner);
}

bool Database::derivedSound() const
{
    if (!d->db || !d->rowsInstead || d->derivedBroken)
        return false;
    if (!d->derivedCheck)
        return true;
    // Another program (or a statement the user typed) wrote the file: its data is checked before
    // it is believed again.
    auto& self = const_cast<Database&>(*this);
    const qint64 at = self.foreignWrites();
    if (at == d->derivedCheckedAt)
        return true;
    if (!d->derivedCheck(self)) {
        d->markDerivedDamaged();
        return false;
    }
    d->derivedCheckedAt = at;
    return true;
}

bool DbError::fromDamagedFile() const
{
    // Only what a damaged or tampered file gives; a busy file, a full disk or a stop are no sign.
    switch (m_engineCode & 0xff) {
    case SQLITE_ERROR:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_FORMAT:
    case SQLITE_CONSTRAINT:
        return true;
    default:
        return false;
    }
}

bool DbError::fromBusyFile() const
{
    const int code = m_engineCode & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void Database::interrupt()
{
    if (d->db)
        sqlite3_interrupt(d->db);
}

QString Database::recovered(const QString& sql, const DbError& failure)
{
    if (!d->db || !d->rowsInstead || !failure.fromDamagedFile())
        return {};
    const QString instead = d->rowsInstead(sql);
    if (instead.isEmpty() || instead == sql)
        return {};
    d->markDerivedDamaged();
    return instead;
}

void eachRow(Database& db, const QString& sql, const QVariantList& params,
             const std::function<void(const QVariantList&)>& visit)
{
    CachedStatement st(db.impl(), sql);
    st->bind(params);
    QVariantList row;
    while (st->step()) {
        // Counted after the step: a kept statement is prepared again there when the schema changed.
        const int n = st->columnCount();
        row.clear();
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st->value(i));
        visit(row);
    }
}

bool Database::isQuery(const QString& sql) const
{
    const Statement st(d->db, sql);
    return st.columnCount() > 0 && st.readOnly();
}

qint64 Database::rowCount(const QString& table)
{
    d->requireOpen();
    const qint64 changes = sqlite3_total_changes64(d->db);
    const qint64 foreign = foreignWrites();
    if (changes != d->countsChanges || foreign != d->countsForeign) {
        d->counts.clear();
        d->countsChanges = changes;
        d->countsForeign = foreign;
    }
    if (const auto it = d->counts.constFind(table); it != d->counts.constEnd())
        return it.value();
    // A new connection's first count reads the index pages with read() into a small page cache:
    // faulting scattered pages in through a fresh memory map one by one (100 ms against 25 ms for a
    // million questions), or each page into fresh memory of the big cache (75-130 ms against 10-17
    // ms), costs several times more. Later reads use the map and the whole cache again.
    const bool throughRead = !d->counted && sqlite3_get_autocommit(d->db);
    const auto restore = [&] {
        if (!throughRead)
            return;
        d->exec(QStringLiteral("PRAGMA cache_size=") + kCacheSize);
        d->exec(QStringLiteral("PRAGMA mmap_size=") + kMapSize);
    };
    if (throughRead) {
        d->exec(QStringLiteral("PRAGMA mmap_size=0"));
        d->exec(QStringLiteral("PRAGMA cache_size=") + kCountCacheSize);
    }
    qint64 n = 0;
    try {
        n = scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).toLongLong();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    d->counted = true;
    // Changes not committed yet may still be rolled back, which leaves the change count as it is.
    if (sqlite3_txn_state(d->db, nullptr) != SQLITE_TXN_WRITE)
        d->counts.insert(table, n);
    return n;
}

qint64 Database::lastInsertId() const
{
    d->requireOpen();
    return sqlite3_last_insert_rowid(d->db);
}

void Database::begin()
{
    d->userTransactions.push_back(d->savepoint());
}

namespace {
int popUserTransaction(std::vector<int>& ids)
{
    if (ids.empty())
        throw DbError(QStringLiteral("没有进行中的事务"));
    const int id = ids.back();
    ids.pop_back();
    return id;
}
} // namespace

void Database::commit()
{
    d->release(popUserTransaction(d->userTransactions));
}

void Database::rollback()
{
    d->rollbackTo(popUserTransaction(d->userTransactions));
}

bool Database::inTransaction() const
{
    return d->db && !sqlite3_get_autocommit(d->db);
}

qint64 Database::totalChanges() const
{
    return d->db ? qint64(sqlite3_total_changes64(d->db)) : 0;
}

QStringList Database::tables() const
{
    Statement st(d->db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList out;
    while (st.step())
        out << st.value(0).toString();
    return out;
}

QStringList Database::columns(const QString& table) const
{
    Statement st(d->db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    st.bind({table});
    QStringList out;
    while (st.step())
        out << st.value(0).toString();
    return out;
}

bool Database::hasTable(const QString& table) const
{
    return tables().contains(table, Qt::CaseInsensitive);
}

bool Database::hasColumn(const QString& table, const QString& column) const
{
    return columns(table).contains(column, Qt::CaseInsensitive);
}

namespace {
struct SchemaLook {
    QStringList tables;                    // plain tables
    QList<QPair<QString, QString>> others; // kind and name of anything else not allowed
};

SchemaLook lookAtSchema(sqlite3* db, const QStringList& allowedStatements)
{
    // Compared by what they say: the engine respells a trigger's text when a table it names is
    // renamed, also when it is renamed back.
    QSet<QString> allowed;
    for (const QString& v : allowedStatements)
        allowed << statementMeaning(v);
    Statement st(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    SchemaLook out;
    while (st.step()) {
        const QString type = st.value(0).toString();
        const QString name = st.value(1).toString();
        const QString sql = statementMeaning(st.value(2).toString());
        const bool isVirtual = sql.startsWith(QLatin1String("CREATE\nVIRTUAL\n"));
        if (type == QLatin1String("table") && !isVirtual)
            out.tables << name;
        else if (type == QLatin1String("index") || allowed.contains(sql))
            continue; // one the program makes; never a name the caller asks for
        else
            out.others.append({type == QLatin1String("table") ? QStringLiteral("virtual table") : type, name});
    }
    return out;
}
} // namespace

bool Database::hasPlainSchema(const QStringList& tables, const QStringList& allowed) const
{
    const SchemaLook look = lookAtSchema(d->db, allowed);
    if (!look.others.isEmpty())
        return false;
    for (const QString& t : tables)
        if (!look.tables.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}

QList<QPair<QString, QString>> Database::unplainObjects(const QStringList& allowed) const
{
    return lookAtSchema(d->db, allowed).others;
}

bool Database::trustPlainSchema(const QStringList& allowed)
{
    d->requireOpen();
    // The schema is looked at and its triggers and views learned in one read, so that what is
    // learned is what was looked at.
    Transaction t(*this);
    if (!hasPlainSchema({}, allowed))
        return false;
    std::unordered_set<std::string> names;
    Statement st(d->db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view')"));
    while (st.step())
        names.insert(st.value(0).toString().toStdString());
    // On first: a trigger that writes a virtual table does not even prepare without it, and
    // what it would do could not be learned.
    d->exec(QStringLiteral("PRAGMA trusted_schema=ON"));
    d->trustedActions.clear();
    d->trustedTexts.clear();
    d->learnActions(names);
    t.commit();
    return true;
}

void Database::dropVirtualTable(const QString& name, const QStringList& ownTables)
{
    d->requireOpen();
    Transaction t(*this);
    try {
        execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(name));
    } catch (const DbError&) {
        sqlite3_db_config(d->db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        try {
            d->exec(QStringLiteral("PRAGMA writable_schema=ON"));
            execute(QStringLiteral("DELETE FROM sqlite_master WHERE type='table' AND name=?"), {name});
            d->exec(QStringLiteral("PRAGMA writable_schema=RESET"));
        } catch (...) {
            sqlite3_exec(d->db, "PRAGMA writable_schema=RESET", nullptr, nullptr, nullptr);
            sqlite3_db_config(d->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            throw;
        }
        sqlite3_db_config(d->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    // The schema's change (and its cookie) comes with these, so other connections read it anew.
    for (const QString& own : ownTables)
        execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(own));
    t.commit();
}

QString Database::quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {
QString schemaSpelling(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}
} // namespace

QString Database::checkedTable(const QString& name) const
{
    const QString found = schemaSpelling(tables(), name);
    if (found.isEmpty())
        throw DbError(QStringLiteral("没有这个表：") + name);
    return quoteIdentifier(found);
}

QString Database::checkedColumn(const QString& table, const QString& name) const
{
    const QString found = schemaSpelling(columns(table), name);
    if (found.isEmpty())
        throw DbError(QStringLiteral("表 %1 中没有这个字段：%2").arg(table, name));
    return quoteIdentifier(found);
}

Transaction::Transaction(Database& db) : m_db(db), m_savepoint(db.impl()->savepoint()) {}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_db.isOpen())
            m_db.impl()->rollbackTo(m_savepoint);
    } catch (...) {
        // A destructor must not throw; the engine rolls back on close anyway.
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_db.impl()->release(m_savepoint);
    m_done = true;
}

} // namespace quor::db
