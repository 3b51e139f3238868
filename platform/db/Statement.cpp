#include "platform/db/FileLayer.h"
#include "platform/db/Internal.h"
#include "platform/db/Jet.h"
#include "platform/db/Typed.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace quor::db {

namespace {
thread_local bool t_refused = false;
thread_local Database::Impl* t_lookAt = nullptr;
} // namespace

bool& authorizerRefused()
{
    return t_refused;
}

Database::Impl*& trustToLookAt()
{
    return t_lookAt;
}

QString engineSentence(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return kDiskFullText;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据库文件正被其它程序使用，请稍后再试。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return QStringLiteral("数据库文件不能写入（只读或没有权限）。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("数据库文件已损坏。");
    case SQLITE_IOERR: return QStringLiteral("读写数据库文件出错。");
    case SQLITE_NOMEM: return QStringLiteral("内存不足。");
    case SQLITE_INTERRUPT: return QStringLiteral("数据库操作已中断。");
    case SQLITE_CONSTRAINT: return kDbRefusedText;
    case SQLITE_AUTH:
        return kForeignSchemaText;
    default: return QStringLiteral("数据库操作出错。");
    }
}

namespace {

// True when a table numbered by AUTOINCREMENT has given its last number: the engine then fails a
// new row as a full disk fails (SQLITE_FULL), though no file was refused a write.
bool rowNumbersUsedUp(sqlite3* db)
{
    if (fullDiskSeen())
        return false;
    std::vector<QByteArray> tables;
    bool usedUp = false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, seq FROM main.sqlite_sequence", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            usedUp = usedUp || sqlite3_column_int64(st, 1) == std::numeric_limits<sqlite3_int64>::max();
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
    }
    sqlite3_finalize(st);
    // The next number follows the greater of the table's count and its largest row number.
    for (const QByteArray& table : tables) {
        if (usedUp)
            break;
        QByteArray quoted = table;
        quoted.replace('"', "\"\"");
        st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT max(rowid) FROM main.\"" + quoted + "\"", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            usedUp = sqlite3_column_int64(st, 0) == std::numeric_limits<sqlite3_int64>::max();
        sqlite3_finalize(st);
    }
    t_refused = false;
    return usedUp;
}

// VACUUM INTO writes only a file that is not there yet (or is empty).
bool targetExists(const QString& sql, const QString& engine, int code)
{
    const QStringList tokens = statementTokens(sql);
    return tokens.value(0) == QLatin1String("VACUUM") && tokens.contains(QLatin1String("INTO"))
        && ((code & 0xff) == SQLITE_NOTADB || engine == QLatin1String("output file already exists"));
}

} // namespace

DbError engineError(sqlite3* db, const QString& sql)
{
    if (!db)
        return DbError(QStringLiteral("数据库未打开"));
    const QString engine = QString::fromUtf8(sqlite3_errmsg(db));
    // The engine's English and the statement are for whoever mends the program, not for the box.
    std::fprintf(stderr, "SQLite: %s\n%s\n", engine.toLocal8Bit().constData(), sql.trimmed().toLocal8Bit().constData());
    const bool refused = std::exchange(t_refused, false);
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_FULL && rowNumbersUsedUp(db))
        return DbError(kNumbersUsedUpText, engine, code);
    if (targetExists(sql, engine, code))
        return DbError(kTargetExistsText, engine, code);
    return DbError(refused ? kForeignSchemaText : engineSentence(code), engine, code);
}

namespace {

// Only blanks, comments and semicolons may follow the one statement.
bool onlyBlanks(const char* tail)
{
    const char* p = tail;
    while (*p) {
        if (*p == ';' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end)
                return true; // an unterminated comment is still a comment to the engine
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

// The statement being prepared or stepped on this thread (the engine prepares it again inside a step
// after a change of the schema).
thread_local const Statement* t_current = nullptr;

class CurrentStatement {
public:
    explicit CurrentStatement(const Statement* st) : m_saved(t_current) { t_current = st; }
    ~CurrentStatement() { t_current = m_saved; }
    CurrentStatement(const CurrentStatement&) = delete;
    CurrentStatement& operator=(const CurrentStatement&) = delete;

private:
    const Statement* m_saved;
};

// A statement the authorizer refused may have been compiled by a schema read before another
// connection changed it (the engine looks at the schema's cookie only when a statement runs): a
// statement on the schema reads it again, and the texts of the trusted triggers and views are
// looked at when that was why, after which the refused one is tried again. Each reason goes away
// once: a statement refused that often is refused for good.
constexpr int kRefusedTries = 2;

bool refusedBySchema(sqlite3* db)
{
    if (!t_refused)
        return false;
    t_refused = false;
    sqlite3_stmt* look = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master LIMIT 0", -1, &look, nullptr) == SQLITE_OK)
        sqlite3_step(look);
    sqlite3_finalize(look);
    if (Database::Impl* d = std::exchange(t_lookAt, nullptr)) {
        try {
            d->lookAtTrustedTexts();
        } catch (const DbError&) {
            // Left unseen: the statement is refused again.
        }
    }
    return true;
}

} // namespace

bool isStatementCte(const char* name)
{
    return t_current && t_current->ctes().contains(QString::fromUtf8(name).toLower());
}

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql), m_ctes(cteNames(sql))
{
    if (!db)
        throw DbError(QStringLiteral("数据库未打开"));
    const QByteArray utf8 = engineSql(sql).toUtf8();
    const char* tail = nullptr;
    const CurrentStatement current(this);
    t_refused = false;
    t_lookAt = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()) + 1, &m_stmt, &tail);
    for (int tries = 0; rc != SQLITE_OK && tries < kRefusedTries && refusedBySchema(db); ++tries)
        rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()) + 1, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        DbError e = engineError(db, sql);
        sqlite3_finalize(m_stmt);
        throw e;
    }
    if (!m_stmt)
        throw DbError(QStringLiteral("空语句"));
    if (tail && !onlyBlanks(tail)) {
        sqlite3_finalize(m_stmt);
        throw DbError(QStringLiteral("一次只能执行一条语句\n") + sql.trimmed());
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const QVariantList& values)
{
    const int wanted = sqlite3_bind_parameter_count(m_stmt);
    if (wanted != values.size())
        throw DbError(QStringLiteral("参数个数不符：语句要 %1 个，给了 %2 个\n%3")
                          .arg(wanted)
                          .arg(values.size())
                          .arg(m_sql.trimmed()));
    for (int i = 0; i < values.size(); ++i)
        bindAt(i + 1, values.at(i));
}

void Statement::bindAt(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    auto text = [&](const QString& s) {
        const QByteArray b = s.toUtf8();
        return sqlite3_bind_text64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    };
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            else
                rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            rc = text(dateTimeText(value.toDateTime()));
            break;
        case QMetaType::QDate:
            rc = text(dateTimeText(value.toDate()));
            break;
        case QMetaType::QTime:
            rc = text(value.toTime().toString(QStringLiteral("HH:mm:ss")));
            break;
        default:
            if (!value.canConvert<QString>())
                throw DbError(QStringLiteral("无法保存的值类型：%1").arg(QString::fromLatin1(value.typeName())));
            rc = text(value.toString());
        }
    }
    if (rc != SQLITE_OK)
        throw engineError(m_db, m_sql);
}

bool Statement::step()
{
    const CurrentStatement current(this);
    forgetFullDisk();
    t_refused = false;
    t_lookAt = nullptr;
    int rc = sqlite3_step(m_stmt);
    for (int tries = 0; rc != SQLITE_ROW && rc != SQLITE_DONE && tries < kRefusedTries && refusedBySchema(m_db);
         ++tries) {
        // Compiled anew with its values: the engine does not compile again a statement whose
        // compiling inside a step was refused once.
        const QByteArray utf8 = engineSql(m_sql).toUtf8();
        sqlite3_stmt* fresh = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()) + 1, &fresh, nullptr) == SQLITE_OK && fresh) {
            sqlite3_transfer_bindings(m_stmt, fresh);
            sqlite3_finalize(m_stmt);
            m_stmt = fresh;
        } else {
            sqlite3_finalize(fresh);
            sqlite3_reset(m_stmt);
        }
        rc = sqlite3_step(m_stmt);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    DbError e = engineError(m_db, m_sql);
    sqlite3_reset(m_stmt);
    throw e;
}

int Statement::run()
{
    // The engine's count of changes stays that of the last INSERT, UPDATE or DELETE: any other
    // statement (CREATE, DROP, ALTER...) would report the count of the one before it.
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    while (step()) {
    }
    return sqlite3_total_changes64(m_db) == before ? 0 : sqlite3_changes(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::readOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QString Statement::originTable(int index) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, index));
}

QString Statement::originColumn(int index) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, index));
}

QString Statement::originDatabase(int index) const
{
    return QString::fromUtf8(sqlite3_column_database_name(m_stmt, index));
}

QVariant Statement::value(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, index)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        return QVariant();
    }
}

EngineSteps::EngineSteps(Database& db) : m_db(db.impl()->db)
{
    const auto count = [](unsigned, void* total, void* statement, void*) {
        *static_cast<long long*>(total) +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 0);
        return 0;
    };
    sqlite3_trace_v2(m_db, SQLITE_TRACE_PROFILE, count, &m_count);
}

EngineSteps::~EngineSteps()
{
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

qint64 Statement::int64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

} // namespace quor::db
