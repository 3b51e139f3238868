#include "core/bank/BankReplace.h"

#include "core/bank/BankFiles.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/TestPoints.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace quor {

namespace {

// The first line of every journal this program writes: a file of the journal's name without it is
// another program's (or an earlier build's, read by its shape).
const QByteArray kJournalHeader = QByteArrayLiteral("quor bank replacement journal\n");
// How an earlier build's journal, plain JSON of sorted keys, begins.
const QByteArray kEarlierJournalStart = QByteArrayLiteral("{\n    \"backup\": \"");

void hook(const QString& step)
{
    ReachTestPoint(TestPoint::BankReplace, step);
}

struct Journal {
    QString phase; // building, swapping, undoing, cleaning
    QString dbName;
    QString work;   // folder names inside the bank's folder
    QString backup;
    bool keepBackup = false;
    QStringList oldFiles;
    QStringList newFiles;
};

QString journalPath(const QString& dir, const QString& dbName)
{
    return dir + u'/' + ReplaceJournalName(dbName);
}

QStringList toList(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

// True when the file at path, a journal or its temporary, starts as (or with the start of) what this
// program writes there, or is empty: a temporary cut off before its rename. Only its first bytes
// are read (another program's file of the name may be large); one that cannot be read is not ours.
bool startsAsOurs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(qMax(kJournalHeader.size(), kEarlierJournalStart.size()));
    for (const QByteArray& start : {kJournalHeader, kEarlierJournalStart})
        if (bytes.startsWith(start) || start.startsWith(bytes))
            return true;
    return false;
}

QString damagedJournal(const QString& path)
{
    return QStringLiteral("题库替换日志已损坏：") + path;
}

// The journal at path, of the bank file dbName; nothing when the file is not one this program
// wrote for that bank (another program's file under the name is left alone). An earlier build's
// journal, without the header, is this program's when its shape is whole and it names the bank.
std::optional<Journal> readJournal(const QString& path, const QString& dbName)
{
    if (!startsAsOurs(path))
        return std::nullopt;
    const QByteArray bytes = ReadWholeFile(path);
    const bool headed = bytes.startsWith(kJournalHeader);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(headed ? bytes.mid(kJournalHeader.size()) : bytes, &error);
    if (!headed && (error.error != QJsonParseError::NoError || !doc.isObject()))
        return std::nullopt;
    const QJsonObject o = doc.object();
    Journal j;
    j.phase = o.value(QLatin1String("phase")).toString();
    j.dbName = o.value(QLatin1String("db")).toString();
    j.work = o.value(QLatin1String("work")).toString();
    j.backup = o.value(QLatin1String("backup")).toString();
    j.keepBackup = o.value(QLatin1String("keepBackup")).toBool();
    j.oldFiles = toList(o.value(QLatin1String("old")));
    j.newFiles = toList(o.value(QLatin1String("new")));
    // A name that leads out of the folder is no journal of ours.
    auto plain = [](const QString& n) { return !n.isEmpty() && !n.contains(u'/') && n != u'.' && n != QLatin1String(".."); };
    bool ok = plain(j.dbName) && plain(j.work) && plain(j.backup);
    for (const QString& n : j.oldFiles + j.newFiles)
        ok = ok && plain(n);
    if (!ok
        || (j.phase != QLatin1String("building") && j.phase != QLatin1String("swapping")
            && j.phase != QLatin1String("undoing") && j.phase != QLatin1String("cleaning"))) {
        if (!headed)
            return std::nullopt;
        throw Error(damagedJournal(path));
    }
    if (j.dbName != dbName)
        return std::nullopt; // of another bank, not here under its name
    return j;
}

// Written whole under a temporary name, synced, renamed over, and the folder synced.
void writeJournal(const QString& dir, const Journal& j)
{
    QJsonObject o;
    o.insert(QLatin1String("phase"), j.phase);
    o.insert(QLatin1String("db"), j.dbName);
    o.insert(QLatin1String("work"), j.work);
    o.insert(QLatin1String("backup"), j.backup);
    o.insert(QLatin1String("keepBackup"), j.keepBackup);
    o.insert(QLatin1String("old"), QJsonArray::fromStringList(j.oldFiles));
    o.insert(QLatin1String("new"), QJsonArray::fromStringList(j.newFiles));
    const QString path = journalPath(dir, j.dbName);
    const QString tmp = dir + u'/' + ReplaceJournalTempName(j.dbName);
    try {
        WriteWholeFile(tmp, kJournalHeader + QJsonDocument(o).toJson());
        RenamePath(tmp, path);
        SyncDir(dir);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    hook(QStringLiteral("journal:") + j.phase);
}

bool exists(const QString& path)
{
    return QFileInfo(path).exists();
}

void removeFile(const QString& path)
{
    if (exists(path) && !QFile::remove(path))
        throw Error(QStringLiteral("无法删除文件：") + path);
}

void removeTree(const QString& path)
{
    if (exists(path) && !QDir(path).removeRecursively())
        throw Error(QStringLiteral("无法删除文件夹：") + path);
}

void runSwap(const QString& dir, const Journal& j)
{
    const QString w = dir + u'/' + j.work;
    const QString k = dir + u'/' + j.backup;
    // Every old file goes to K before any new one comes: a name in K means its move is done.
    for (const QString& n : j.oldFiles) {
        if (!exists(k + u'/' + n) && exists(dir + u'/' + n)) {
            hook(QStringLiteral("old:") + n);
            RenamePath(dir + u'/' + n, k + u'/' + n);
        }
    }
    SyncDir(k);
    SyncDir(dir);
    for (const QString& n : j.newFiles) {
        if (exists(w + u'/' + n)) {
            hook(QStringLiteral("new:") + n);
            RenamePath(w + u'/' + n, dir + u'/' + n);
        }
    }
    SyncDir(dir);
    SyncDir(w);
}

void runUndo(const QString& dir, const Journal& j)
{
    const QString k = dir + u'/' + j.backup;
    // A new file in place goes while its old one still waits in K (or has none).
    for (const QString& n : j.newFiles) {
        if (!j.oldFiles.contains(n) || exists(k + u'/' + n))
            removeFile(dir + u'/' + n);
    }
    SyncDir(dir);
    for (const QString& n : j.oldFiles) {
        if (exists(k + u'/' + n)) {
            hook(QStringLiteral("back:") + n);
            RenamePath(k + u'/' + n, dir + u'/' + n);
        }
    }
    SyncDir(dir);
}

// The first part of cleaning: the old database file kept as the backup.
void keepBackup(const QString& dir, const Journal& j)
{
    const QString k = dir + u'/' + j.backup;
    if (j.keepBackup && exists(k + u'/' + j.dbName)) {
        hook(QStringLiteral("bak"));
        RenamePath(k + u'/' + j.dbName, dir + u'/' + j.dbName + QStringLiteral(".bak"));
        SyncDir(dir);
    }
}

// The rest of cleaning: the old files, the work folder and the journal go.
void removeOldSet(const QString& dir, const Journal& j)
{
    hook(QStringLiteral("clean"));
    removeTree(dir + u'/' + j.backup);
    removeTree(dir + u'/' + j.work);
    removeFile(journalPath(dir, j.dbName));
    SyncDir(dir);
}

void runClean(const QString& dir, const Journal& j)
{
    keepBackup(dir, j);
    removeOldSet(dir, j);
}

// Brings an interrupted operation to its end, in the order the phases came.
void recover(const QString& dir, Journal j)
{
    if (j.phase == QLatin1String("building")) {
        removeTree(dir + u'/' + j.work);
        removeTree(dir + u'/' + j.backup);
        removeFile(journalPath(dir, j.dbName));
        SyncDir(dir);
        return;
    }
    if (j.phase == QLatin1String("swapping")) {
        runSwap(dir, j);
        j.phase = QStringLiteral("cleaning");
        writeJournal(dir, j);
    } else if (j.phase == QLatin1String("undoing")) {
        runUndo(dir, j);
        j.phase = QStringLiteral("cleaning");
        j.keepBackup = false;
        writeJournal(dir, j);
    }
    runClean(dir, j);
}

// The bank's locks that this program does not hold yet; kBankInUse while any other program holds
// one (a lock of no live program is taken over only by an opening the user agreed to), the blocked
// path's message while something else lies where a lock belongs. TakeBankLocks still reads the
// program's bank itself.
std::unique_ptr<BankLocks> takeLocks([[maybe_unused]] OpenBank& bank, const QString& bankPath)
{
    LockAttempt a = TakeBankLocks(bank, bankPath);
    if (!a.blocked.isEmpty())
        throw Error(a.blocked);
    if (a.refused())
        throw Error(BankInUseText(bankPath, a));
    return std::make_unique<BankLocks>(std::move(a.taken));
}

} // namespace

QStringList BankSetFiles(const QString& dir, const QString& dbName)
{
    QStringList out;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names) {
        if (n != dbName && IsStoreFileName(n))
            out << n;
    }
    if (names.contains(dbName))
        out << dbName;
    return out;
}

BankReplace::BankReplace(OpenBank& bank, const QString& bankPath, bool keepBackup)
    : m_bank(bank), m_bankPath(QFileInfo(bankPath).absoluteFilePath()), m_keepBackup(keepBackup)
{
    m_dir = QFileInfo(m_bankPath).absolutePath();
    // Recovery first: it takes each bank's lock for itself.
    RecoverBankFolder(m_bank, m_dir);
    m_lock = takeLocks(m_bank, m_bankPath);
    // What recovery left at the journal's names is another program's file: never written over.
    const QString dbName = QFileInfo(m_bankPath).fileName();
    for (const QString& name : {ReplaceJournalName(dbName), ReplaceJournalTempName(dbName)})
        if (exists(m_dir + u'/' + name))
            throw Error(QStringLiteral("题库文件夹中的“%1”不是本程序写的文件，替换题库文件时要用这个文件名。"
                                       "请把它移走或改名后再试。")
                            .arg(QDir::toNativeSeparators(m_dir + u'/' + name)));
    m_work = TempFolder(m_dir);
    m_backup = m_work + QStringLiteral("k");
    while (exists(m_backup))
        m_backup = TempFolder(m_dir);
    Journal j;
    j.phase = QStringLiteral("building");
    j.dbName = dbName;
    j.work = QFileInfo(m_work).fileName();
    j.backup = QFileInfo(m_backup).fileName();
    j.keepBackup = m_keepBackup;
    writeJournal(m_dir, j);
    try {
        if (!QDir().mkdir(m_work) || !QDir().mkdir(m_backup))
            throw Error(QStringLiteral("无法建立文件夹：") + m_work);
        SyncDir(m_dir);
    } catch (...) {
        discard();
        throw;
    }
    hook(QStringLiteral("work"));
}

BankReplace::~BankReplace()
{
    if (!m_done) {
        discard();
    } else if (m_swapped) {
        try {
            removeOld();
        } catch (...) {
            // The journal (cleaning) stays: the next opening of the bank removes the rest.
        }
    }
}

void BankReplace::discard() noexcept
{
    try {
        removeTree(m_work);
        removeTree(m_backup);
        removeFile(journalPath(m_dir, QFileInfo(m_bankPath).fileName()));
        SyncDir(m_dir);
    } catch (...) {
        // The journal (building) stays when it cannot go: the next open discards the rest.
    }
    m_done = true;
}

void BankReplace::swap(const std::function<void()>& check)
{
    const QString dbName = QFileInfo(m_bankPath).fileName();
    Journal j;
    j.dbName = dbName;
    j.work = QFileInfo(m_work).fileName();
    j.backup = QFileInfo(m_backup).fileName();
    j.keepBackup = m_keepBackup;
    j.newFiles = BankSetFiles(m_work, dbName);
    if (!j.newFiles.contains(dbName))
        throw Error(QStringLiteral("新题库文件不完整：") + m_work);
    for (const QString& n : j.newFiles)
        SyncPath(m_work + u'/' + n);
    SyncDir(m_work);
    hook(QStringLiteral("synced"));
    // The old database must be at rest: a rollback journal beside it would be applied to the new file.
    RequireBankAtRest(m_bankPath);
    if (!m_lock->bank && !m_lock->store)
        m_lock = takeLocks(m_bank, m_bankPath);
    j.oldFiles = BankSetFiles(m_dir, dbName);
    j.phase = QStringLiteral("swapping");
    writeJournal(m_dir, j);
    // From here on the journal, not this object, knows what to do: a failed step leaves it for
    // recovery, which is tried once at once and otherwise by the next open of the bank.
    m_done = true;
    auto orRecover = [&](const std::function<void()>& steps) {
        try {
            steps();
        } catch (...) {
            try {
                if (const std::optional<Journal> written = readJournal(journalPath(m_dir, dbName), dbName))
                    recover(m_dir, *written);
            } catch (...) {
            }
            throw;
        }
    };
    orRecover([&] { runSwap(m_dir, j); });
    try {
        hook(QStringLiteral("check"));
        check();
    } catch (...) {
        orRecover([&] {
            j.phase = QStringLiteral("undoing");
            writeJournal(m_dir, j);
            runUndo(m_dir, j);
            j.phase = QStringLiteral("cleaning");
            j.keepBackup = false;
            writeJournal(m_dir, j);
            runClean(m_dir, j);
        });
        throw;
    }
    orRecover([&] {
        j.phase = QStringLiteral("cleaning");
        writeJournal(m_dir, j);
        keepBackup(m_dir, j);
    });
    m_swapped = true;
}

void BankReplace::removeOld()
{
    if (!m_swapped)
        return;
    m_swapped = false;
    Journal j;
    j.dbName = QFileInfo(m_bankPath).fileName();
    j.work = QFileInfo(m_work).fileName();
    j.backup = QFileInfo(m_backup).fileName();
    removeOldSet(m_dir, j);
}

void RequireBankAtRest(const QString& bankPath)
{
    if (exists(bankPath + QStringLiteral("-wal")))
        throw Error(kBankInUse);
    const QString journal = bankPath + QStringLiteral("-journal");
    if (!exists(journal))
        return;
    // A journal is another writer's only while that writer holds the file's write lock; otherwise a
    // program was killed in a write. Opening the file rolls a hot journal back (the engine's own
    // work as it reads); what is left then is one the engine ignores (its header was never synced,
    // so the file was not touched), removed here while the write lock keeps every writer out.
    db::Database conn;
    try {
        conn.open(bankPath);
        conn.execute(QStringLiteral("PRAGMA busy_timeout=0")); // a writer at work is refused at once
        conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const db::DbError& e) {
        if (e.fromBusyFile())
            throw Error(kBankInUse);
        throw;
    }
    removeFile(journal);
    conn.execute(QStringLiteral("ROLLBACK"));
}

// TakeBankLocks still reads the program's bank itself.
void RecoverBankFolder([[maybe_unused]] OpenBank& bank, const QString& dir)
{
    // Only what this program wrote is its own: another file of such a name is left alone.
    const QStringList journals =
        QDir(dir).entryList({ReplaceJournalName(QStringLiteral("*"))}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : journals) {
        const QString dbName = name.mid(1, name.size() - ReplaceJournalName(QString()).size());
        if (name != ReplaceJournalName(dbName))
            continue; // the name in another case
        const std::optional<Journal> written = readJournal(dir + u'/' + name, dbName);
        if (!written)
            continue;
        const Journal& j = *written;
        // Another program's operation in progress is its own to finish.
        const LockAttempt lock = TakeBankLocks(bank, dir + u'/' + j.dbName);
        if (lock.refused())
            continue;
        hook(QStringLiteral("recover:") + j.phase);
        recover(dir, j);
    }
    // A journal cut off while it was written, before its rename.
    const QStringList halfWritten =
        QDir(dir).entryList({ReplaceJournalTempName(QStringLiteral("*"))}, QDir::Files | QDir::Hidden);
    for (const QString& name : halfWritten) {
        const QString dbName = name.mid(1, name.size() - ReplaceJournalTempName(QString()).size());
        if (name != ReplaceJournalTempName(dbName) || !startsAsOurs(dir + u'/' + name))
            continue;
        const LockAttempt lock = TakeBankLocks(bank, dir + u'/' + dbName);
        if (!lock.refused())
            removeFile(dir + u'/' + name);
    }
}

} // namespace quor
