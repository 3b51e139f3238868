#include "core/bank/Module1.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/StoreRecords.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <signal.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quor {

namespace {

// Tables every bank has; a file without them is no bank.
const char* const kBankTables[] = {"tkbz", "timu", "sjk", "组卷", "投影片", "组卷设置", "自动组卷设置", "章节",
                                   "知识点", "整卷", "dtxx", "题型", "难度", "考试类型", "年级", "科类",
                                   "试题属性", "升级"};

bool isBank(const db::Database& db)
{
    QStringList tables;
    for (const char* table : kBankTables)
        tables << QString::fromUtf8(table);
    if (!db.hasPlainSchema(tables, SearchIndexStatements(db)))
        return false;
    // Columns are addressed by position (TimuColumn).
    return db.columns(QStringLiteral("timu")).size() >= TimuColumnCount
        && db.columns(QStringLiteral("sjk")).size() >= TimuColumnCount
        && db.hasColumn(QStringLiteral("tkbz"), QStringLiteral("编号"))
        && db.hasColumn(QStringLiteral("tkbz"), QStringLiteral("id"));
}

// A tkbz marker row's id as a data file number; 0 when it is none (not a whole number in range).
int containerNumber(db::Database& db, int row)
{
    const QVariant id = db.scalar(QStringLiteral("select id from tkbz where 编号=?"), {row});
    if (id.isNull())
        throw Error(QStringLiteral("tkbz 中没有编号为%1的记录").arg(row));
    bool ok = false;
    const double n = id.toString().trimmed().toDouble(&ok);
    if (!ok || n != std::floor(n) || n < 1 || n > MaxBinNo)
        return 0;
    return int(n);
}

template <class Field>
void saveBin(const QString& path, db::Recordset& rs, const Field& field)
{
    const QByteArray bytes = ReadWholeFile(path);
    // A non-null empty array keeps an empty file apart from a missing value.
    rs.setValue(field, bytes.isNull() ? QByteArray("") : bytes);
}

QFileInfo canonicalBank(const QString& bankPath)
{
    const QFileInfo info(bankPath);
    return QFileInfo(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
}

// True when the process pid of this computer runs and is still the program app (QLockFile's test: a
// number the system has given to another program since counts as ended). A process that cannot be
// looked at (another user's) counts as running.
bool processRunning(qint64 pid, const QString& app)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    exe.remove(QStringLiteral(" (deleted)"));
    return exe.isEmpty() || QFileInfo(exe).fileName() == app;
}

enum class LockState { Free, Live, Ended, Foreign };

// What holds the lock file at path; a foreign lock is described in found.
LockState examineLock(const QString& path, ForeignLock& found)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LockState::Free;
    found = ForeignLock{};
    found.path = path;
    found.since = info.lastModified();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        found.content = file.read(4096);
    // A program makes the file and then writes itself into it: a fresh empty file may be one starting.
    if (found.content.isEmpty() && info.size() == 0
        && qAbs(found.since.secsTo(QDateTime::currentDateTime())) <= 10)
        return LockState::Live;
    // QLockFile's lines: process id, program, host name, machine id, boot id.
    const QList<QByteArray> lines = found.content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0 || lines.size() < 4)
        return LockState::Foreign;
    found.readable = true;
    found.pid = pid;
    found.app = QString::fromUtf8(lines.value(1));
    found.host = QString::fromUtf8(lines.value(2));
    const QByteArray machine = lines.value(3);
    const QByteArray boot = lines.value(4);
    const bool thisComputer = !machine.isEmpty() && !QSysInfo::machineUniqueId().isEmpty()
        ? machine == QSysInfo::machineUniqueId()
        : found.host == QSysInfo::machineHostName();
    if (!thisComputer)
        return LockState::Foreign;
    // A program of this computer that has ended (or ran before a restart) left it: taken over at once.
    if ((boot.isEmpty() || boot == QSysInfo::bootUniqueId()) && processRunning(pid, found.app))
        return LockState::Live;
    return LockState::Ended;
}

// Takes the lock at path into out when it is free; a foreign one is added to foreign.
LockState takeLock(const QString& path, std::unique_ptr<QLockFile>& out, QList<ForeignLock>& foreign)
{
    ForeignLock found;
    const LockState state = examineLock(path, found);
    if (state == LockState::Foreign)
        foreign << found;
    if (state == LockState::Live || state == LockState::Foreign)
        return state;
    auto lock = std::make_unique<QLockFile>(path);
    // QLockFile takes over the lock of a program of this computer that has ended, never a live one's.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        out = std::move(lock);
        return LockState::Free;
    }
    // Made by another program since the look above.
    if (lock->error() == QLockFile::LockFailedError)
        return LockState::Live;
    throw Error(QStringLiteral("无法建立题库锁定文件：") + path);
}

} // namespace

QString BankLockPath(const QString& bankPath)
{
    const QFileInfo bank = canonicalBank(bankPath);
    return bank.absolutePath() + QStringLiteral("/.") + bank.fileName() + QStringLiteral(".lock");
}

QString StoreLockPath(const QString& bankPath)
{
    // Named after the store's index file, so that no bank's own lock can have the name.
    return canonicalBank(bankPath).absolutePath() + QStringLiteral("/.dat.cdx.lock");
}

bool HoldsBankLock(OpenBank& bank, const QString& bankPath)
{
    return bank.lock && bank.lockPath == BankLockPath(bankPath);
}

BankOpenResult OpenDB(OpenBank& bank, const StepRunner& step, const std::function<void(int percent)>& indexProgress)
{
    if (bank.DBPath.isEmpty() || !QFileInfo(bank.DBPath).isFile())
        return {false, bank.DBPath + QStringLiteral("\n题库文件不存在！"), {}};
    const QString path = bank.DBPath;
    bank.OpenDBRefusal.clear();
    auto refuse = [&bank](const QString& message) {
        bank.OpenDBRefusal = message;
        return BankOpenResult{false, message, {}};
    };
    // The locks first: a bank that another program writes is not even read. A lock this program
    // holds already (the same bank opened again, another bank of the same folder) carries over.
    const QString lockPath = BankLockPath(path);
    LockAttempt lock;
    if (!step([&] { lock = TakeBankLocks(bank, path); }))
        return {};
    if (lock.refused()) {
        BankOpenResult r = refuse(kBankInUse);
        r.foreignLocks = lock.foreign;
        return r;
    }
    // Everything is checked on a connection of its own; the open bank is left alone until the
    // new one has passed.
    db::Database probe;
    if (!step([&] { probe.open(path); }))
        return {};
    if (!isBank(probe))
        return refuse(kNoBank);
    int dat = bank.DatBinNo;
    int sjk = bank.SjkBinNo;
    bool bad = false;
    step([&] { bad |= (dat = containerNumber(probe, 3)) == 0; });
    step([&] { bad |= (sjk = containerNumber(probe, 4)) == 0; });
    if (bad)
        return refuse(kBadBinNo);
    probe.close();
    if (!step([&] { bank.DBCn.open(path); }))
        return {};
    TrustSearchIndex(bank.DBCn);
    EnsureStockIndexOrder(bank.DBCn);
    EnsurePlainTypeOrder(bank.DBCn);
    OpenSearchIndex(bank.DBCn, indexProgress);
    // The folder without a trailing separator: a bank in the root folder gives "".
    const QString full = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    bank.DBDir = full.left(full.lastIndexOf(QLatin1Char('/')));
    bank.DatBinNo = dat;
    bank.SjkBinNo = sjk;
    if (lock.taken.store) {
        bank.storeLock = std::move(lock.taken.store); // the previous folder's lock goes back here
        bank.storeLockPath = StoreLockPath(path);
    }
    if (lock.taken.bank) {
        bank.lock = std::move(lock.taken.bank); // the previous bank's lock goes back here
        bank.lockPath = lockPath;
        // A new lock means another bank than before (the same bank keeps its lock).
        const auto callbacks = bank.bankChanged; // a callback may remove itself
        for (const auto& [handle, callback] : callbacks)
            callback();
    }
    return {true, QString(), {}};
}

int AddBankChangedCallback(OpenBank& bank, std::function<void()> callback)
{
    static int next = 0;
    bank.bankChanged.emplace_back(++next, std::move(callback));
    return next;
}

void RemoveBankChangedCallback(OpenBank& bank, int handle)
{
    std::erase_if(bank.bankChanged, [handle](const auto& c) { return c.first == handle; });
}

BankLocks::BankLocks() = default;
BankLocks::~BankLocks() = default;
BankLocks::BankLocks(BankLocks&&) noexcept = default;
BankLocks& BankLocks::operator=(BankLocks&&) noexcept = default;

LockAttempt TakeBankLocks(OpenBank& bank, const QString& bankPath)
{
    LockAttempt a;
    if (!HoldsBankLock(bank, bankPath) && takeLock(BankLockPath(bankPath), a.taken.bank, a.foreign) == LockState::Live)
        a.inUse = true;
    const QString store = StoreLockPath(bankPath);
    if (!a.inUse && !(bank.storeLock && bank.storeLockPath == store)
        && takeLock(store, a.taken.store, a.foreign) == LockState::Live)
        a.inUse = true;
    if (a.refused())
        a.taken = BankLocks();
    if (a.inUse)
        a.foreign.clear();
    return a;
}

void TakeOverLocks(const QList<ForeignLock>& locks)
{
    for (const ForeignLock& l : locks) {
        ForeignLock now;
        if (examineLock(l.path, now) != LockState::Foreign || now.content != l.content || now.since != l.since)
            continue;
        // QLockFile removes it only while no process holds the file's own lock.
        QLockFile lock(l.path);
        if (!lock.removeStaleLockFile() && QFileInfo::exists(l.path))
            throw Error(QStringLiteral("无法解除题库锁定：") + l.path);
    }
}

void CloseDB(OpenBank& bank, bool keepLock)
{
    bank.DBCn.close();
    if (keepLock)
        return;
    bank.lock.reset();
    bank.lockPath.clear();
    bank.storeLock.reset();
    bank.storeLockPath.clear();
}

void CloseRS(db::Recordset& rs)
{
    if (rs.isOpen())
        rs.close();
}

void GetBin(const QVariant& field, const QString& path)
{
    const QByteArray bytes = field.toByteArray();
    if (bytes.isEmpty())
        return;
    WriteWholeFile(path, bytes);
}

void SaveBin(const QString& path, db::Recordset& rs, const QString& field)
{
    saveBin(path, rs, field);
}

void SaveBin(const QString& path, db::Recordset& rs, int field)
{
    saveBin(path, rs, field);
}

} // namespace quor
