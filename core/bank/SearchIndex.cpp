#include "core/bank/SearchIndex.h"

#include "core/bank/BankFiles.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/os/TestPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>
#include <limits>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quor {

namespace {

// Bumped when what the index holds changes: a bank with another format gets it anew.
// 5: no copy of the texts (contentless), kept by triggers for every writer.
// 6: no sizes of the texts either (nothing reads them).
// 7: kept after the write (a renumbered, an ignored or a replaced row, a row numbered -1).
constexpr int kFormat = 7;
// Rows per statement while building, so the progress window moves.
constexpr int kBuildChunk = 20000;
// FTS5's merge settings: its defaults, and the level-0 segment count at which a build merges
// anyway (below FTS5's limit of 2000 segments).
constexpr int kAutomerge = 4;
constexpr int kCrisismerge = 16;
constexpr int kBuildCrisismerge = 1000;

// The index's vocabulary, a temporary table of each connection: it hides a table of its name in
// the bank from every statement, so the bank takes none of that name (SearchIndexTables).
const QString kTermsName = QStringLiteral("timu_search_vocab");
const QString kTerms = QStringLiteral("temp.") + kTermsName;
// The indexed texts of a row an insert may replace, kept from before the insert until after it.
const QString kReplaced = QStringLiteral("timu_search_replaced");
const QString kInsertTrigger = QStringLiteral("timu_search_insert");
const QString kDeleteTrigger = QStringLiteral("timu_search_delete");
const QString kUpdateTrigger = QStringLiteral("timu_search_update");
const QString kReplaceTrigger = QStringLiteral("timu_search_replace");
const QStringList kTriggers{kInsertTrigger, kDeleteTrigger, kUpdateTrigger, kReplaceTrigger};

// The engine's tables of the index.
QStringList shadowTables()
{
    QStringList out;
    for (const char* suffix : {"_data", "_idx", "_content", "_docsize", "_config"})
        out << kSearchIndex + QLatin1String(suffix);
    return out;
}
// How SearchRows begins; what follows is the term and the closing parenthesis.
const QString kRowsStart = QStringLiteral("rowid in (select rowid from timu_search where timu_search match ");

QString indexColumn(int column)
{
    return QStringLiteral("c%1").arg(column);
}

QString indexColumns()
{
    QStringList columns;
    for (const int c : SearchIndexedColumns())
        columns << indexColumn(c);
    return columns.join(QStringLiteral(", "));
}

// The indexed columns of timu, quoted, with prefix ("new.", "old." or none) before each.
QStringList timuColumns(const db::Database& db, const QString& prefix)
{
    const QStringList names = db.columns(QStringLiteral("timu"));
    QStringList out;
    for (const int c : SearchIndexedColumns())
        out << prefix + db::Database::quoteIdentifier(names.value(c));
    return out;
}

// What the index holds of each column: the value and two U+0001 (NULL stays NULL).
QString indexedValues(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << c + QStringLiteral(" || char(1, 1)");
    return out.join(QStringLiteral(", "));
}

QString insertStatement(const db::Database& db)
{
    return QStringLiteral("INSERT INTO timu_search(rowid, ") + indexColumns() + QStringLiteral(") VALUES (new.rowid, ")
        + indexedValues(timuColumns(db, QStringLiteral("new."))) + QStringLiteral(");");
}

// A contentless index forgets a row through the values it was given.
QString deleteStatement(const db::Database& db)
{
    return QStringLiteral("INSERT INTO timu_search(timu_search, rowid, ") + indexColumns()
        + QStringLiteral(") VALUES ('delete', old.rowid, ") + indexedValues(timuColumns(db, QStringLiteral("old.")))
        + QStringLiteral(");");
}

// The kept texts of the row an insert replaced (deleted without the delete trigger unless
// recursive triggers are on) are forgotten; nothing is kept when no row was replaced.
QString replacedStatement()
{
    return QStringLiteral("INSERT INTO timu_search(timu_search, rowid, ") + indexColumns()
        + QStringLiteral(") SELECT 'delete', id, ") + indexColumns() + QStringLiteral(" FROM ") + kReplaced
        + QStringLiteral(" WHERE id = new.rowid; DELETE FROM ") + kReplaced + QStringLiteral(" WHERE id = new.rowid;");
}

// What the index holds of the row an insert may replace, kept before the insert: whether it
// replaces (REPLACE), keeps (IGNORE, FAIL, DO NOTHING) or updates the row is known only after.
QString keepReplacedStatement(const db::Database& db)
{
    return QStringLiteral("INSERT OR REPLACE INTO ") + kReplaced + QStringLiteral("(id, ") + indexColumns()
        + QStringLiteral(") SELECT rowid, ") + indexedValues(timuColumns(db, QString()))
        + QStringLiteral(" FROM timu WHERE rowid = new.rowid;");
}

// The triggers that keep the index for every writer (stock SQLite with FTS5 runs them; one
// without FTS5 fails instead of leaving the index behind). The index changes only after a write
// happened: a row's terms follow it whatever the statement and its conflict clause. An update
// reindexes a row only when its number or an indexed text changed (compared byte for byte, as the
// tokenizer reads them), so a usage count or a sort key does not touch the index; it names no
// columns, as a SET of rowid names none. The kept texts of a row are dropped whenever the row
// goes or changes, so they are the row's own whenever they are there.
QStringList triggerStatements(const db::Database& db)
{
    QStringList changed{QStringLiteral("old.rowid IS NOT new.rowid")};
    const QStringList before = timuColumns(db, QStringLiteral("old."));
    const QStringList after = timuColumns(db, QStringLiteral("new."));
    for (int i = 0; i < before.size(); ++i)
        changed << before[i] + QStringLiteral(" IS NOT ") + after[i] + QStringLiteral(" COLLATE BINARY");
    const QString dropKept = QStringLiteral("DELETE FROM ") + kReplaced;
    return {QStringLiteral("CREATE TRIGGER ") + kInsertTrigger + QStringLiteral(" AFTER INSERT ON timu BEGIN ")
                + replacedStatement() + QLatin1Char(' ') + insertStatement(db) + QStringLiteral(" END"),
            QStringLiteral("CREATE TRIGGER ") + kDeleteTrigger + QStringLiteral(" AFTER DELETE ON timu BEGIN ")
                + deleteStatement(db) + QLatin1Char(' ') + dropKept + QStringLiteral(" WHERE id = old.rowid; END"),
            QStringLiteral("CREATE TRIGGER ") + kUpdateTrigger + QStringLiteral(" AFTER UPDATE ON timu WHEN ")
                + changed.join(QStringLiteral(" OR ")) + QStringLiteral(" BEGIN ") + deleteStatement(db)
                + QLatin1Char(' ') + dropKept + QStringLiteral(" WHERE id IN (old.rowid, new.rowid); ")
                + insertStatement(db) + QStringLiteral(" END"),
            QStringLiteral("CREATE TRIGGER ") + kReplaceTrigger
                + QStringLiteral(
                    " BEFORE INSERT ON timu WHEN EXISTS (SELECT 1 FROM timu WHERE rowid = new.rowid) BEGIN ")
                + keepReplacedStatement(db) + QStringLiteral(" END")};
}

// The triggers of format 6, accepted in a bank so that its opening can make the index anew.
QStringList format6TriggerStatements(const db::Database& db)
{
    QStringList changed{QStringLiteral("old.rowid IS NOT new.rowid")};
    const QStringList set = QStringList{db::Database::quoteIdentifier(db.columns(QStringLiteral("timu")).value(0))}
        + timuColumns(db, QString());
    const QStringList before = timuColumns(db, QStringLiteral("old."));
    const QStringList after = timuColumns(db, QStringLiteral("new."));
    for (int i = 0; i < before.size(); ++i)
        changed << before[i] + QStringLiteral(" IS NOT ") + after[i] + QStringLiteral(" COLLATE BINARY");
    return {QStringLiteral("CREATE TRIGGER ") + kInsertTrigger + QStringLiteral(" AFTER INSERT ON timu BEGIN ")
                + insertStatement(db) + QStringLiteral(" END"),
            QStringLiteral("CREATE TRIGGER ") + kDeleteTrigger + QStringLiteral(" AFTER DELETE ON timu BEGIN ")
                + deleteStatement(db) + QStringLiteral(" END"),
            QStringLiteral("CREATE TRIGGER ") + kUpdateTrigger + QStringLiteral(" AFTER UPDATE OF ")
                + set.join(QStringLiteral(", ")) + QStringLiteral(" ON timu WHEN ")
                + changed.join(QStringLiteral(" OR ")) + QStringLiteral(" BEGIN ") + deleteStatement(db)
                + QLatin1Char(' ') + insertStatement(db) + QStringLiteral(" END"),
            QStringLiteral("CREATE TRIGGER ") + kReplaceTrigger
                + QStringLiteral(
                    " BEFORE INSERT ON timu WHEN EXISTS (SELECT 1 FROM timu WHERE rowid = new.rowid) BEGIN ")
                + QStringLiteral("INSERT INTO timu_search(timu_search, rowid, ") + indexColumns()
                + QStringLiteral(") SELECT 'delete', rowid, ") + indexedValues(timuColumns(db, QString()))
                + QStringLiteral(" FROM timu WHERE rowid = new.rowid;") + QStringLiteral(" END")};
}

// The index table with these options.
QString indexSchema(const QString& options)
{
    return QStringLiteral("CREATE VIRTUAL TABLE ") + kSearchIndex + QStringLiteral(" USING fts5(") + indexColumns()
        + QStringLiteral(", ") + options + QStringLiteral(", tokenize='trigram', detail='column')");
}

// The index of earlier builds (a copy of every text; its texts' sizes): accepted in a bank so that
// its opening can make the index anew.
QStringList legacySchemas()
{
    return {QStringLiteral("CREATE VIRTUAL TABLE ") + kSearchIndex + QStringLiteral(" USING fts5(") + indexColumns()
                + QStringLiteral(", tokenize='trigram', detail='column')"),
            indexSchema(QStringLiteral("content=''"))};
}

// Stops keeping the index (its triggers and state go), so that writes no longer touch it and the
// next opening makes it anew. Quietly does nothing when the bank cannot be written now.
void forgetSearchIndex(db::Database& db)
{
    try {
        db::Transaction t(db);
        for (const QString& trigger : kTriggers)
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
        db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kSearchIndexState);
        db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kReplaced);
        t.commit();
    } catch (const db::DbError&) {
        // the opening's checks find it again
    }
}

// sql with each SearchRows of it as a condition every row meets (its placeholders kept, in order).
QString withoutIndex(const QString& sql)
{
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = sql.indexOf(kRowsStart, from);
        if (at < 0)
            break;
        qsizetype i = at + kRowsStart.size();
        int depth = 0;
        int placeholders = 0;
        for (; i < sql.size() && !(depth == 0 && sql[i] == u')'); ++i) {
            if (sql[i] == u'(')
                ++depth;
            else if (sql[i] == u')')
                --depth;
            else if (sql[i] == u'?')
                ++placeholders;
        }
        if (i >= sql.size())
            return {};
        out += sql.mid(from, at - from);
        QStringList kept;
        for (int k = 0; k < placeholders; ++k)
            kept << QStringLiteral("?");
        out += kept.isEmpty()
            ? QStringLiteral("1")
            : QStringLiteral("(1 or (") + kept.join(QStringLiteral(" || ")) + QStringLiteral(") is null)");
        from = i + 1;
    }
    return from == 0 ? QString() : out + sql.mid(from);
}

// An SQLite varint at the start of bytes (0 when there is none).
quint64 leadingVarint(const QByteArray& bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes.size() && i < 9; ++i) {
        const auto b = quint8(bytes[i]);
        if (i == 8)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return v;
    }
    return v;
}

// True when a row of timu holds an indexed text that is not empty: the index then has a term.
bool holdsText(db::Database& db)
{
    QStringList any;
    for (const QString& c : timuColumns(db, QString()))
        any << QStringLiteral("length(") + c + QLatin1Char(')');
    return db
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM timu WHERE ") + any.join(QStringLiteral(" OR "))
                + QLatin1Char(')'))
        .toBool();
}

// The index finds the bank's last row by the first three characters of one of its texts (an empty
// text has none: it gives the index no trigram).
bool findsLastRow(db::Database& db)
{
    const QStringList columns = timuColumns(db, QString());
    const QList<QVariantList> last = db.rows(QStringLiteral("SELECT rowid, ") + columns.join(QStringLiteral(", "))
                                             + QStringLiteral(" FROM timu ORDER BY rowid DESC LIMIT 1"));
    if (last.isEmpty())
        return true;
    const QList<int> indexed = SearchIndexedColumns();
    for (int i = 0; i < indexed.size(); ++i) {
        const QVariant v = last[0].value(i + 1);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        const QList<uint> chars = (v.toString() + QStringLiteral("\u0001\u0001")).toUcs4();
        QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 3);
        trigram.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QString query = indexColumn(indexed[i]) + QStringLiteral(" : \"") + trigram + QLatin1Char('"');
        return db.scalar(QStringLiteral("SELECT count(*) FROM ") + kSearchIndex + QStringLiteral(" WHERE ")
                             + kSearchIndex + QStringLiteral(" MATCH ? AND rowid = ?"),
                         {query, last[0].value(0)})
                   .toInt()
            == 1;
    }
    return true; // a row without text: nothing to find
}

// How the index's tokenizer folds code points, asked of FTS5 itself on a table of its own and
// kept: its table of cases is older than the program's (ᲀ stays apart from в there, though
// caseKey folds them alike), so it is learnt, not assumed.
class IndexFolds {
public:
    // The distinct folds of the tokenizer among the code points whose caseKey is c's: a row
    // holding any spelling of c holds one of them in the index.
    QList<char32_t> of(char32_t c)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto it = m_classes.constFind(c); it != m_classes.constEnd())
            return it.value();
        const QList<char32_t> spellings = db::caseSpellings(c);
        learn(spellings);
        QList<char32_t> out;
        for (const char32_t x : spellings)
            if (const char32_t f = m_folds.value(x, x); !out.contains(f))
                out << f;
        m_classes.insert(c, out);
        return out;
    }

private:
    void learn(const QList<char32_t>& codes)
    {
        QList<char32_t> unknown;
        for (const char32_t x : codes)
            if (x != 0 && !m_folds.contains(x))
                unknown << x;
        if (unknown.isEmpty())
            return;
        if (!m_probe.isOpen()) {
            m_probe.open(QStringLiteral(":memory:"), true);
            m_probe.execute(
                QStringLiteral("CREATE VIRTUAL TABLE fold USING fts5(x, tokenize='trigram', detail='full')"));
            m_probe.execute(QStringLiteral("CREATE VIRTUAL TABLE fold_terms USING fts5vocab(fold, 'instance')"));
        }
        db::Transaction t(m_probe);
        for (const char32_t x : unknown)
            m_probe.execute(QStringLiteral("INSERT INTO fold(rowid, x) VALUES (?, ?)"),
                            {qint64(x), QString::fromUcs4(&x, 1) + QStringLiteral("\u0001\u0001")});
        for (const QVariantList& r : m_probe.rows(QStringLiteral("SELECT doc, term FROM fold_terms")))
            m_folds.insert(char32_t(r.value(0).toLongLong()), char32_t(r.value(1).toString().toUcs4().value(0)));
        m_probe.execute(QStringLiteral("DELETE FROM fold"));
        t.commit();
        for (const char32_t x : unknown)
            if (!m_folds.contains(x))
                m_folds.insert(x, x);
    }

    std::mutex m_mutex;
    db::Database m_probe;
    QHash<char32_t, char32_t> m_folds;
    QHash<char32_t, QList<char32_t>> m_classes;
};

IndexFolds& indexFolds()
{
    static IndexFolds folds;
    return folds;
}

// Most spellings of a word's trigram or of a short word's start the index is asked for; a word
// beyond it is found by reading the rows.
constexpr qsizetype kMostSpellings = 16;

// Every string whose i-th code point is one of choices[i]; nothing when there are more than
// kMostSpellings.
std::optional<QStringList> spellingsOf(const QList<QList<char32_t>>& choices)
{
    QList<QList<char32_t>> out{{}};
    for (const QList<char32_t>& c : choices) {
        if (out.size() * c.size() > kMostSpellings)
            return std::nullopt;
        QList<QList<char32_t>> next;
        for (const QList<char32_t>& head : std::as_const(out))
            for (const char32_t x : c)
                next << (QList<char32_t>(head) << x);
        out = std::move(next);
    }
    QStringList texts;
    for (const QList<char32_t>& codes : std::as_const(out))
        texts << QString::fromUcs4(codes.constData(), codes.size());
    return texts;
}

// A phrase of the index's query language: text quoted, its quotes doubled.
QString phrase(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The stamp beside a bank: what its file was when this program last closed it with the index
// trusted to the end. Hidden beside the bank as its lock is, so that a copy elsewhere is new to us.
QString stampPath(const QString& bankPath)
{
    const QFileInfo info(bankPath);
    const QFileInfo bank(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    return bank.absolutePath() + u'/' + SearchStampName(bank.fileName());
}

// The engine's header fields that every commit in the bank's journal mode changes (the file change
// counter, offset 24; the page count; the schema cookie), with the file's size, times and identity:
// any write by another program since gives another text. The inode's change time is there because
// no program can set it back, as a hand edit can set back the modification time. Empty when the file cannot be read, or
// when a write-ahead log beside it holds writes the file does not show yet.
QByteArray fileState(const QString& bankPath, qint64* counter = nullptr)
{
    const QByteArray native = QFile::encodeName(bankPath);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return {};
    QFile file(bankPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() != 100 || !header.startsWith("SQLite format 3"))
        return {};
    if (QFileInfo(bankPath + QStringLiteral("-wal")).size() > 0)
        return {};
    if (counter)
        *counter = qint64(qFromBigEndian<quint32>(header.constData() + 24));
    const auto time = [](const struct timespec& t) {
        return QByteArray::number(qint64(t.tv_sec)) + '.' + QByteArray::number(qint64(t.tv_nsec));
    };
    return QByteArrayLiteral("2 ") + header.mid(24, 8).toHex() + ' ' + header.mid(40, 4).toHex() + ' '
        + QByteArray::number(qint64(st.st_size)) + ' ' + time(st.st_mtim) + ' ' + time(st.st_ctim) + ' '
        + QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino));
}

// The file's change counter (header offset 24); -1 when it cannot be read.
qint64 changeCounter(const QString& bankPath)
{
    QFile file(bankPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(28);
    if (header.size() != 28)
        return -1;
    return qint64(qFromBigEndian<quint32>(header.constData() + 24));
}

// Removes the entry in the stamp's place (a link itself, never its target); true when none is left.
bool removeStamp(const QString& bankPath)
{
    return ::unlink(QFile::encodeName(stampPath(bankPath)).constData()) == 0 || errno == ENOENT;
}

// Opens the stamp as a plain file, never through a link (nor a pipe or a device in its place): -1
// otherwise, errno ELOOP for a symbolic link or a hard link (a file of other names, whose bytes a
// write would change there too). flags add to O_NOFOLLOW.
int openStamp(const QString& bankPath, int flags)
{
    const int fd =
        ::open(QFile::encodeName(stampPath(bankPath)).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        const int err = st.st_nlink > 1 ? ELOOP : EINVAL;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// The stamp's first bytes (up to limit); nothing when its place holds no plain file.
QByteArray readStamp(const QString& bankPath, qint64 limit)
{
    QFile file;
    const int fd = openStamp(bankPath, O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.read(limit);
}

// Records state as the bank's stamp; without it the next opening proves the index. Written in
// place, never under a temporary name a kill could leave behind: a stamp cut short matches no state.
// A link in its place (a shared folder) is removed, never written through.
void writeStamp(const QString& bankPath, const QByteArray& state)
{
    int fd = state.isEmpty() ? -1 : openStamp(bankPath, O_WRONLY | O_CREAT);
    if (fd < 0 && !state.isEmpty() && errno == ELOOP && removeStamp(bankPath))
        fd = openStamp(bankPath, O_WRONLY | O_CREAT | O_EXCL);
    QFile file;
    const bool written = fd >= 0 && ::ftruncate(fd, 0) == 0
        && file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)
        && file.write(state) == state.size();
    if (fd >= 0 && !file.isOpen())
        ::close(fd);
    file.close();
    if (!written)
        removeStamp(bankPath);
}

// What the user is told when a stale stamp can be neither written nor removed: every opening then
// makes the index anew.
QString stuckStampNotice(const QString& bankPath)
{
    return QStringLiteral("题库旁的标记文件“%1”既不能改写也不能删除，每次打开题库都要重新建立搜索索引，"
                          "请将它删除后再打开题库。")
        .arg(QDir::toNativeSeparators(stampPath(bankPath)));
}

// The name under which a connection marks the foreign writes it had seen when the stamp matched.
const QString kStampCheck = QStringLiteral("search index stamp");

// The commits of other connections as db counts them (PRAGMA data_version: this connection's
// own commits leave it alone).
qint64 dataVersion(db::Database& db)
{
    return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

// FTS5's merges of the index's segments as its writes go on.
void setMerges(db::Database& db, int automerge, int crisismerge)
{
    const QString set = QStringLiteral("INSERT INTO ") + kSearchIndex + QLatin1Char('(') + kSearchIndex
        + QStringLiteral(", rank) VALUES (?, ?)");
    db.execute(set, {QStringLiteral("automerge"), automerge});
    db.execute(set, {QStringLiteral("crisismerge"), crisismerge});
}

// Takes the file's shared lock for the transaction db is in (a read of the file): no commit of
// another program lands until the transaction ends, and the count of them is as of now.
void holdSharedLock(db::Database& db)
{
    db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

// Makes the index anew from timu, in one transaction; progress (optional) gets 0 to 100. Returns
// the other connections' commits (Database::foreignWrites) as the build saw them.
qint64 buildIndex(db::Database& db, const std::function<void(int percent)>& progress)
{
    db::Transaction t(db);
    for (const QString& trigger : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    // Also the tables of an index that is gone, or of a damaged one that FTS5 cannot open any more.
    db.dropVirtualTable(kSearchIndex, shadowTables());
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kSearchIndexState);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kReplaced);
    db.execute(SearchIndexSchema());
    // No merges while the rows go in: the optimize below merges every segment once, where the
    // merges as the index grows would rewrite most terms several times first.
    setMerges(db, 0, kBuildCrisismerge);
    db.execute(QStringLiteral("CREATE TABLE ") + kSearchIndexState + QStringLiteral(" (format INTEGER)"));
    db.execute(QStringLiteral("CREATE TABLE ") + kReplaced + QStringLiteral(" (id INTEGER PRIMARY KEY, ")
               + indexColumns() + QLatin1Char(')'));
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toLongLong();
    const QString insert = QStringLiteral("INSERT INTO ") + kSearchIndex + QStringLiteral("(rowid, ") + indexColumns()
        + QStringLiteral(") SELECT rowid, ") + indexedValues(timuColumns(db, QString()))
        + QStringLiteral(" FROM timu WHERE rowid > ? AND rowid <= ?");
    qint64 done = 0;
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        if (progress)
            progress(total > 0 ? int(done * 100 / total) : 0);
        const QVariant end =
            db.scalar(QStringLiteral(
                          "SELECT max(rowid) FROM (SELECT rowid FROM timu WHERE rowid > ? ORDER BY rowid LIMIT ?)"),
                      {last, kBuildChunk});
        if (end.isNull())
            break;
        done += db.execute(insert, {last, end});
        last = end.toLongLong();
    }
    // One segment per term: a query then reads each term's rows in one run and can skip ahead.
    db.execute(QStringLiteral("INSERT INTO ") + kSearchIndex + QLatin1Char('(') + kSearchIndex
                   + QStringLiteral(") VALUES (?)"),
               {QStringLiteral("optimize")});
    setMerges(db, kAutomerge, kCrisismerge);
    db.execute(QStringLiteral("INSERT INTO ") + kSearchIndexState + QStringLiteral(" VALUES (?)"), {kFormat});
    for (const QString& trigger : triggerStatements(db))
        db.execute(trigger);
    // The other connections' commits as the build saw them: none can land until it commits.
    const qint64 builtAt = db.foreignWrites();
    t.commit();
    // The connection that made the triggers runs them (a schema with anything else does not).
    db.trustPlainSchema(SearchIndexStatements(db));
    if (progress)
        progress(100);
    return builtAt;
}

// Believes db's index from now on: after another program's commit it is not believed again while
// the bank stays open (the next opening proves it); a statement typed in the query window ran the
// index's own triggers on this connection, so the quick check suffices for it. Called where the
// index was just proven or built, under the same shared lock.
void keepIndex(db::Database& db)
{
    const qint64 provenAt = dataVersion(db);
    db.keepDerived(withoutIndex, forgetSearchIndex,
                   [provenAt](db::Database& d) { return dataVersion(d) == provenAt && SearchIndexFresh(d); });
}

} // namespace

QString SearchIndexSchema()
{
    return indexSchema(QStringLiteral("content='', columnsize=0"));
}

QStringList SearchIndexStatements(const db::Database& db)
{
    return QStringList{SearchIndexSchema()} + legacySchemas() + triggerStatements(db) + format6TriggerStatements(db);
}

bool SearchIndexFresh(db::Database& db)
{
    try {
        // The index, its triggers and its state, as this program makes them.
        QStringList expected{SearchIndexSchema()};
        expected += triggerStatements(db);
        const QStringList names = QStringList{kSearchIndex} + kTriggers;
        for (int i = 0; i < names.size(); ++i)
            if (db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?"), {names[i]})
                    .toString()
                    .simplified()
                != expected[i].simplified())
                return false;
        if (!db.hasTable(kSearchIndexState)
            || db.column(QStringLiteral("SELECT format FROM ") + kSearchIndexState) != QVariantList{kFormat})
            return false;
        // Its own tables are there (a write needs each of them)...
        for (const char* suffix : {"_data", "_idx", "_config", "_replaced"})
            if (!db.hasTable(kSearchIndex + QLatin1String(suffix)))
                return false;
        // ...it counts the rows timu holds (its first record, the averages, starts with the count)...
        const QVariant averages = db.scalar(QStringLiteral("SELECT block FROM timu_search_data WHERE id=1"));
        if (qint64(leadingVarint(averages.toByteArray())) != db.rowCount(QStringLiteral("timu")))
            return false;
        // ...its pages can be found (a term's first page, by segment, unless no row has a term)...
        if (db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM timu_search_idx LIMIT 1)")).toInt() != 1
            && holdsText(db))
            return false;
        // ...and reads: its structure leads to the last row.
        return findsLastRow(db);
    } catch (const db::DbError&) {
        return false; // a damaged index
    }
}

QStringList SearchIndexTables()
{
    return QStringList{kSearchIndex} + shadowTables() + QStringList{kSearchIndexState, kReplaced, kTermsName};
}

QStringList SearchIndexTriggers()
{
    return kTriggers;
}

void BuildSearchIndex(db::Database& db, const std::function<void(int percent)>& progress)
{
    buildIndex(db, progress);
}

bool TrustSearchIndex(db::Database& db)
{
    // The index's triggers run on this connection too (and nothing else of the file's).
    return db.trustPlainSchema(SearchIndexStatements(db));
}

bool OpenSearchIndex(db::Database& db, bool known, const std::function<void(int percent)>& progress)
{
    // After the opening compared the stamp, before the index is proven: where another program's write may land.
    ReachTestPoint(TestPoint::SearchIndexProof);
    db.dropDerived();
    if (!TrustSearchIndex(db) || db.isReadOnly())
        return false;
    bool believed = false;
    try {
        // An index this program did not leave as the bank is now may be wrong in ways no read
        // reports (a leaf overwritten, half its page map gone, texts indexed while a trigger was
        // away): it is made anew from the rows before it is believed. The proof and the count it
        // is believed from are read under one shared lock, which no commit passes: a commit of
        // another program since the stamp was compared is seen there.
        if (known) {
            db::Transaction reading(db);
            holdSharedLock(db);
            believed = !db.writtenSince(kStampCheck) && SearchIndexFresh(db);
            if (believed)
                keepIndex(db);
            reading.commit();
        }
        if (!believed) {
            const qint64 builtAt = buildIndex(db, progress);
            // A commit of another program after the build's is not believed until the next opening.
            db::Transaction reading(db);
            holdSharedLock(db);
            believed = db.foreignWrites() == builtAt;
            if (believed)
                keepIndex(db);
            reading.commit();
        }
        db.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS ") + kTerms + QStringLiteral(" USING fts5vocab(main, ")
                   + kSearchIndex + QStringLiteral(", 'col')"));
    } catch (const db::DbError&) {
        db.dropDerived();
        forgetSearchIndex(db); // writes go on without it
        return false;          // searched as before, by reading every row
    }
    return believed;
}

bool SearchIndexKnown(const QString& bankPath)
{
    const QByteArray state = fileState(bankPath);
    return !state.isEmpty() && readStamp(bankPath, state.size() + 1) == state;
}

bool SearchIndexKnown(db::Database& db, QString* stuck)
{
    const QString path = db.path();
    // The file is looked at between two counts of the other connections' commits: a commit that
    // lands meanwhile is not taken for the stamped state, and one after the second count is seen
    // by the proof (OpenSearchIndex).
    const qint64 before = db.foreignWrites();
    const bool matches = SearchIndexKnown(path);
    const qint64 after = db.foreignWrites();
    if (matches && before == after) {
        db.markChecked(kStampCheck, after);
        return true;
    }
    // A stale stamp goes now; one that can be neither removed nor written makes every opening a
    // build, which the user is told.
    struct stat st {};
    if (::lstat(QFile::encodeName(stampPath(path)).constData(), &st) == 0 && !removeStamp(path)) {
        const int fd = openStamp(path, O_WRONLY);
        if (fd >= 0)
            ::close(fd);
        else if (stuck)
            *stuck = stuckStampNotice(path);
    }
    return false;
}

void CloseSearchIndex(db::Database& db)
{
    if (!db.isOpen())
        return;
    const QString path = db.path();
    qint64 counter = -1;
    try {
        if (SearchIndexInUse(db) && !db.inTransaction()) {
            // The planner's statistics now, so that the close has nothing left to write.
            db.execute(QStringLiteral("PRAGMA analysis_limit=1000"));
            db.execute(QStringLiteral("PRAGMA optimize"));
            // Read under the file's shared lock, which no commit passes: the index believed up
            // to now, and the counter of the file as it is with it.
            db::Transaction reading(db);
            holdSharedLock(db);
            if (SearchIndexInUse(db))
                counter = changeCounter(path);
            reading.commit();
        }
    } catch (const db::DbError&) {
        counter = -1;
    }
    db.close();
    // Stamped only when nothing wrote the file since (the close, another program).
    qint64 now = -2;
    const QByteArray state = counter >= 0 ? fileState(path, &now) : QByteArray();
    if (now == counter)
        writeStamp(path, state);
    else
        removeStamp(path);
}

void StampSearchIndex(const QString& bankPath)
{
    writeStamp(bankPath, fileState(bankPath));
}

bool SearchIndexInUse(const db::Database& db)
{
    return db.derivedSound();
}

QList<int> SearchIndexedColumns()
{
    QList<int> out;
    for (int c = colEdition; c < TimuUserColumns; ++c)
        if (!IsQueriedAsNumber(c) && c != colLastUse && c != colUseCount)
            out << c;
    return out;
}

bool IsSearchIndexed(int column)
{
    return SearchIndexedColumns().contains(column);
}

std::optional<db::Query> SearchTerm(int column, const QString& text)
{
    if (!IsSearchIndexed(column) || text.isEmpty())
        return std::nullopt;
    const QString name = indexColumn(column);
    // Each character as any of its spellings (caseKey's rule) may stand in the row: the index holds
    // them as its tokenizer folds them.
    QList<QList<char32_t>> folds;
    for (const uint c : text.toUcs4())
        folds << indexFolds().of(char32_t(c));
    if (folds.size() >= 3) {
        // Each of the word's trigrams (the index keeps no positions: a row holding them all may
        // hold them apart, which the comparison then refuses), in each of its spellings.
        QStringList trigrams;
        for (qsizetype i = 0; i + 3 <= folds.size(); ++i) {
            const std::optional<QStringList> spellings = spellingsOf(folds.mid(i, 3));
            if (!spellings)
                return std::nullopt;
            QStringList phrases;
            for (const QString& t : *spellings)
                phrases << phrase(t);
            trigrams << (phrases.size() == 1
                             ? phrases[0]
                             : QLatin1Char('(') + phrases.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        }
        trigrams.removeDuplicates();
        return db::Query(QStringLiteral("?"), {name + QStringLiteral(" : (") + trigrams.join(QStringLiteral(" AND "))
                                                   + QLatin1Char(')')});
    }
    // One or two characters: the rows with a trigram of the column that starts with them, each such
    // term of the index's vocabulary a phrase of its own ('""', no phrase, when there is none).
    const std::optional<QStringList> starts = spellingsOf(folds);
    if (!starts)
        return std::nullopt;
    const QString quote = QStringLiteral("\"");
    // A range of the vocabulary per spelling, each sought on its own.
    QStringList ranges;
    QVariantList bounds;
    for (const QString& start : *starts) {
        QList<uint> next = start.toUcs4();
        uint& lastChar = next.back();
        ++lastChar;
        if (lastChar >= 0xD800 && lastChar <= 0xDFFF)
            lastChar = 0xE000;
        ranges << QStringLiteral("select term from ") + kTerms
                + QStringLiteral(" where term >= ? and term < ? and col = ?");
        bounds << start << QString::fromUcs4(reinterpret_cast<const char32_t*>(next.constData()), next.size()) << name;
    }
    return db::Query(QStringLiteral("(? || coalesce((select group_concat(? || replace(term, ?, ?) || ?, ?) from (")
                         + ranges.join(QStringLiteral(" union all ")) + QStringLiteral(")), ?) || ?)"),
                     QVariantList{name + QStringLiteral(" : ("), quote, quote, quote + quote, quote,
                                  QStringLiteral(" OR ")}
                         + bounds + QVariantList{quote + quote, QStringLiteral(")")});
}

db::Query JoinSearchTerms(const QList<db::Query>& terms, bool all)
{
    db::Query out(QStringLiteral("(?"), {QStringLiteral("(")});
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0) {
            out.sql += QStringLiteral(" || ?");
            out.values << (all ? QStringLiteral(") AND (") : QStringLiteral(") OR ("));
        }
        out.sql += QStringLiteral(" || ") + terms[i].sql;
        out.values += terms[i].values;
    }
    out.sql += QStringLiteral(" || ?)");
    out.values << QStringLiteral(")");
    return out;
}

db::Query SearchRows(const db::Query& term)
{
    return db::Query(kRowsStart + term.sql + QLatin1Char(')'), term.values);
}

std::optional<db::Query> SearchCandidates(int column, const QString& text)
{
    const std::optional<db::Query> term = SearchTerm(column, text);
    if (!term)
        return std::nullopt;
    return SearchRows(*term);
}

} // namespace quor
