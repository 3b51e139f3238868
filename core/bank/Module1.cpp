#include "core/bank/Module1.h"

#include "core/bank/BankFiles.h"
#include "core/bank/BankSchema.h"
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
#include <fcntl.h>
#include <limits>
#include <memory>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quor {

namespace {

// The refusal of a file that is no bank; when it holds what another program added to a bank (a
// trigger or view would run inside the program's writes), that is named after it.
QString noBankMessage(const db::Database& db)
{
    QStringList named;
    for (const auto& [kind, name] : db.unplainObjects(SearchIndexStatements(db))) {
        const QString word = kind == QLatin1String("trigger") ? QStringLiteral("触发器")
            : kind == QLatin1String("view")                   ? QStringLiteral("视图")
                                                              : QStringLiteral("虚拟表");
        named << word + QStringLiteral("“") + name + QStringLiteral("”");
    }
    if (named.isEmpty())
        return kNoBank;
    return kNoBank + QStringLiteral("\n题库文件中有不属于本程序的") + named.join(QStringLiteral("、"))
        + QStringLiteral("，不能打开。");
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

enum class Process { Gone, Ours, Other, Hidden };

// What runs as process pid of this computer: the program app, another one (a number the system has
// given to another program since counts as ended, as QLockFile counts it), none, or one that cannot be
// looked at (another user's, the system's).
Process lookAtProcess(qint64 pid, const QString& app)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return Process::Gone;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return Process::Gone;
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (exe.isEmpty())
        return Process::Hidden;
    exe.remove(QStringLiteral(" (deleted)"));
    return QFileInfo(exe).fileName() == app ? Process::Ours : Process::Other;
}

// True when a process holds the native lock of the open file fd: QLockFile takes it as it makes the
// file, before it writes itself in, and keeps it until the lock is given back or its process ends.
bool heldByAProcess(int fd)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

QDateTime entryTime(const struct stat& st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

enum class LockState { Free, Live, Ended, Foreign, Blocked };

// What holds the lock at path; a foreign lock is described in found (so is a blocked path: folder
// says whether a folder blocks it). The entry is looked at itself: a link is never followed, and
// nothing but a plain file is opened.
LockState examineLock(const QString& path, ForeignLock& found, bool& folder)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Another error than a missing entry is QLockFile's to report when it makes the file.
    if (::lstat(native.constData(), &st) != 0)
        return LockState::Free;
    found = ForeignLock{};
    found.path = path;
    found.since = entryTime(st);
    found.device = st.st_dev;
    found.inode = st.st_ino;
    if (S_ISLNK(st.st_mode)) {
        found.linkTarget = QFile::symLinkTarget(path);
        if (found.linkTarget.isEmpty()) {
            char target[4096];
            const ssize_t n = ::readlink(native.constData(), target, sizeof target);
            found.linkTarget = QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
        }
        return LockState::Foreign; // no program of ours makes a link: nothing holds it
    }
    if (!S_ISREG(st.st_mode)) {
        folder = S_ISDIR(st.st_mode);
        return LockState::Blocked;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LockState::Foreign; // cannot be read: shown as such
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == found.device && st.st_ino == found.inode) {
        held = heldByAProcess(fd);
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        found.content = QByteArray(buffer, n > 0 ? int(n) : 0);
    }
    ::close(fd);
    if (held)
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
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return LockState::Ended;
    switch (lookAtProcess(pid, found.app)) {
    case Process::Ours:
        return LockState::Live;
    case Process::Hidden:
        return LockState::Foreign; // it would hold the file had it made it: the user may judge
    case Process::Gone:
    case Process::Other:
        break;
    }
    return LockState::Ended;
}

// Takes the lock at path into out when it is free (with lookOnly only says so); a foreign one is
// added to foreign, the message of a blocked one set in blocked.
LockState takeLock(const QString& path, std::unique_ptr<QLockFile>& out, QList<ForeignLock>& foreign, QString& blocked,
                   bool lookOnly = false)
{
    ForeignLock found;
    bool folder = false;
    const LockState state = examineLock(path, found, folder);
    if (state == LockState::Blocked)
        blocked = LockBlockedMessage(path, folder);
    if (state == LockState::Live || state == LockState::Blocked)
        return state;
    // A folder that takes no files can get no new lock, and an old one cannot be removed from it: no
    // take-over is offered that could not work.
    if (const int err = CreateRefusal(path); err == EROFS || err == EACCES || err == EPERM) {
        blocked = LockFolderReadOnlyMessage(path, err);
        return LockState::Blocked;
    }
    if (state == LockState::Foreign) {
        foreign << found;
        return state;
    }
    if (lookOnly)
        return state;
    auto lock = std::make_unique<QLockFile>(path);
    // QLockFile takes over the lock of a program of this computer that has ended, never a live one's.
    // It makes its file only where no entry is (a link in the way is never written through).
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        out = std::move(lock);
        return LockState::Free;
    }
    // Made by another program since the look above.
    if (lock->error() == QLockFile::LockFailedError)
        return LockState::Live;
    if (lock->error() == QLockFile::PermissionError) {
        const int err = CreateRefusal(path);
        blocked = LockFolderReadOnlyMessage(path, err != 0 ? err : EACCES);
        return LockState::Blocked;
    }
    const QString failed = QStringLiteral("无法建立题库锁定文件：") + path;
    // QLockFile does not say why it could not write its file; a full disk is the usual cause, and
    // nothing works until the teacher frees room.
    if (NoRoomIn(QFileInfo(path).absolutePath(), 4096))
        throw Error(kDiskFull + QLatin1Char('\n') + failed);
    throw Error(failed);
}

bool sameEntry(const ForeignLock& a, const ForeignLock& b)
{
    return a.device == b.device && a.inode == b.inode && a.since == b.since && a.content == b.content
        && a.linkTarget == b.linkTarget;
}

// Removes the entry of the foreign lock l, found as it was: a link itself, a file while this program
// holds its native lock (a process that took it since keeps it). Throws when the entry stays.
void removeForeignLock(const ForeignLock& l)
{
    const QByteArray native = QFile::encodeName(l.path);
    int error = 0;
    if (!l.linkTarget.isEmpty()) {
        if (::unlink(native.constData()) != 0)
            error = errno;
    } else if (const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd < 0) {
        error = errno;
    } else {
        struct stat st {};
        struct stat entry {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && ::lstat(native.constData(), &entry) == 0
            && st.st_dev == entry.st_dev && st.st_ino == entry.st_ino && st.st_ino == l.inode
            && ::unlink(native.constData()) != 0)
            error = errno;
        ::close(fd);
    }
    if (error != 0 && error != ENOENT)
        throw Error(QStringLiteral("无法解除题库锁定：") + l.path);
}

} // namespace

QString BankLockPath(const QString& bankPath)
{
    const QFileInfo bank = canonicalBank(bankPath);
    return bank.absolutePath() + u'/' + BankLockName(bank.fileName());
}

QString LockBlockedMessage(const QString& lockPath, bool folder)
{
    return (folder
                ? QStringLiteral(
                    "无法锁定题库：锁定文件的位置上有一个同名的文件夹。\n%1\n请将这个文件夹移走或改名后再打开题库。")
                : QStringLiteral(
                    "无法锁定题库：锁定文件的位置上有一个不是普通文件的同名项。\n%1\n请将它移走或改名后再打开题库。"))
        .arg(QDir::toNativeSeparators(lockPath));
}

QString LockFolderReadOnlyMessage(const QString& lockPath, int err)
{
    const QString why = err == EROFS ? QStringLiteral("题库所在的文件夹是只读的")
                                     : QStringLiteral("没有在题库所在的文件夹中写入文件的权限");
    return QStringLiteral("无法打开题库：%1，不能在其中建立或解除题库锁定。\n%2\n本程序不能以只读方式打开题库。"
                          "请把题库连同这个文件夹中的数据文件（dat.cdx、dat*.bin、sjk.cdx、sjk*.bin）"
                          "一起复制到可以写入的文件夹，再打开复制的题库。")
        .arg(why, QDir::toNativeSeparators(QFileInfo(lockPath).absolutePath()));
}

QString StoreLockPath(const QString& bankPath)
{
    return canonicalBank(bankPath).absolutePath() + u'/' + kStoreLockName;
}

bool HoldsBankLock(OpenBank& bank, const QString& bankPath)
{
    return bank.lock && bank.lockPath == BankLockPath(bankPath);
}

BankOpenResult OpenDB(OpenBank& bank, const StepRunner& step, const std::function<void(int percent)>& indexProgress,
                      const StoreCheck& checkStore)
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
    if (!lock.blocked.isEmpty())
        return refuse(lock.blocked);
    if (lock.refused()) {
        BankOpenResult r = refuse(BankInUseText(path, lock));
        r.foreignLocks = lock.foreign;
        return r;
    }
    // Everything is checked on a connection of its own; the open bank is left alone until the
    // new one has passed.
    db::Database probe;
    if (!step([&] { probe.open(path); }))
        return {};
    if (!IsBankSchema(probe))
        return refuse(noBankMessage(probe));
    int dat = bank.DatBinNo;
    int sjk = bank.SjkBinNo;
    bool bad = false;
    step([&] { bad |= (dat = containerNumber(probe, 3)) == 0; });
    step([&] { bad |= (sjk = containerNumber(probe, 4)) == 0; });
    if (bad)
        return refuse(kBadBinNo);
    // A bank refused from here on would have had its index rebuilt and stamped: nothing is written
    // before the last check.
    if (checkStore) {
        QString refusal;
        if (!step([&] { refusal = checkStore(probe, dat, sjk); }))
            return {};
        // Not one of OpenDB's own refusals: the window adds its sentence after the store's.
        if (!refusal.isEmpty())
            return {false, refusal, {}};
    }
    probe.close();
    CloseSearchIndex(bank.DBCn);
    if (!step([&] { bank.DBCn.open(path); }))
        return {};
    // Whether this program left the file as it is, asked before anything of ours writes it through
    // the new connection, which counts every other program's commit from here on (the same bank
    // open before was stamped by its close).
    QString stampNotice;
    const bool known = SearchIndexKnown(bank.DBCn, &stampNotice);
    TrustSearchIndex(bank.DBCn);
    EnsureStockIndexOrder(bank.DBCn);
    EnsurePlainTypeOrder(bank.DBCn);
    OpenSearchIndex(bank.DBCn, known, indexProgress);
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
        BankChanged(bank);
    }
    return {true, QString(), {}, stampNotice};
}

BankLocks::BankLocks() = default;
BankLocks::~BankLocks() = default;
BankLocks::BankLocks(BankLocks&&) noexcept = default;
BankLocks& BankLocks::operator=(BankLocks&&) noexcept = default;

LockAttempt TakeBankLocks(OpenBank& bank, const QString& bankPath)
{
    // The bank's lock first, and the folder's taken only while the bank's is held: of two programs
    // opening one bank at once, the one that gets the bank's lock finds the folder's free, and the
    // other takes neither. Behind a foreign bank lock the folder's is only looked at (a take-over
    // then removes both at once).
    LockAttempt a;
    const bool heldBank = HoldsBankLock(bank, bankPath);
    if (!heldBank && takeLock(BankLockPath(bankPath), a.taken.bank, a.foreign, a.blocked) == LockState::Live)
        a.inUse = true;
    const QString store = StoreLockPath(bankPath);
    if (!a.inUse && a.blocked.isEmpty() && !(bank.storeLock && bank.storeLockPath == store)
        && takeLock(store, a.taken.store, a.foreign, a.blocked, !heldBank && !a.taken.bank) == LockState::Live)
        a.inUse = a.storeInUse = true;
    if (a.refused())
        a.taken = BankLocks();
    if (a.inUse || !a.blocked.isEmpty())
        a.foreign.clear();
    return a;
}

QString BankInUseText(const QString& bankPath, const LockAttempt& a)
{
    if (!a.storeInUse)
        return kBankInUse;
    const QFileInfo bank(bankPath);
    QStringList held;
    for (const QString& mate : OtherBankFiles(bankPath)) {
        ForeignLock found;
        bool folder = false;
        if (examineLock(BankLockPath(bank.absolutePath() + u'/' + mate), found, folder) == LockState::Live)
            held << mate;
    }
    const QString path = QDir::toNativeSeparators(bank.absoluteFilePath());
    if (held.isEmpty())
        return QStringLiteral("题库“%1”所在文件夹中的题目内容文件正在被其它程序使用，请关闭后再试！").arg(path);
    return QStringLiteral(
               "题库“%1”所在文件夹中的题库“%2”正在被其它程序使用，它与本题库共用题目内容文件，请关闭后再试！")
        .arg(path, held.join(QStringLiteral("”、“")));
}

void TakeOverLocks(const QList<ForeignLock>& locks)
{
    for (const ForeignLock& l : locks) {
        ForeignLock now;
        bool folder = false;
        if (examineLock(l.path, now, folder) == LockState::Foreign && sameEntry(now, l))
            removeForeignLock(l);
    }
}

void CloseDB(OpenBank& bank, bool keepLock)
{
    const bool wasOpen = bank.DBCn.isOpen() || bank.lock;
    CloseSearchIndex(bank.DBCn); // closes the connection
    if (keepLock)
        return;
    bank.lock.reset();
    bank.lockPath.clear();
    bank.storeLock.reset();
    bank.storeLockPath.clear();
    if (wasOpen)
        BankChanged(bank);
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
