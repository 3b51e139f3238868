#include "core/bank/Module1.h"

#include "core/bank/BankState.h"
#include "core/bank/ContentStore.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace quor {

QString OpenDBRefusal;

namespace {

// The lock of the open bank and the lock file it holds.
std::unique_ptr<QLockFile> g_lock;
QString g_lockPath;
std::vector<std::pair<int, std::function<void()>>> g_bankChanged;

// Tables every bank has; a file without them is no bank.
const char* const kBankTables[] = {"tkbz", "timu", "sjk", "组卷", "投影片", "组卷设置", "自动组卷设置", "章节",
                                   "知识点", "整卷", "dtxx", "题型", "难度", "考试类型", "年级", "科类",
                                   "试题属性", "升级"};

bool isBank(const db::Database& db)
{
    QStringList tables;
    for (const char* table : kBankTables)
        tables << QString::fromUtf8(table);
    if (!db.hasPlainSchema(tables))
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

// The question list sorts its text keys in pinyin order (the type by default): an index in that
// order serves the whole bank's list without sorting it. The template's builder has no zh
// collation, so a bank gets the index on its first opening. A bank that cannot be written (a
// read-only copy) lists in the same order, only without the index's help.
void ensureSortIndex(db::Database& db)
{
    try {
        if (db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=?"),
                      {QStringLiteral("timu_题型_zh")})
                .toInt() > 0)
            return;
        db::Transaction t(db);
        db.execute(QStringLiteral("CREATE INDEX timu_题型_zh ON timu (题型 COLLATE zh)"));
        // Statistics like the other indexes have, so the planner weighs it as it weighs them.
        if (db.scalar(QStringLiteral("select count(*) from sqlite_master where name='sqlite_stat1'")).toInt() > 0)
            db.execute(QStringLiteral("ANALYZE timu_题型_zh"));
        t.commit();
    } catch (const db::DbError&) {
    }
}

} // namespace

QString BankLockPath(const QString& bankPath)
{
    const QFileInfo info(bankPath);
    const QString full = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QFileInfo bank(full);
    return bank.absolutePath() + QStringLiteral("/.") + bank.fileName() + QStringLiteral(".lock");
}

bool HoldsBankLock(const QString& bankPath)
{
    return g_lock && g_lockPath == BankLockPath(bankPath);
}

bool RunStep(const std::function<void()>& step)
{
    step();
    return true;
}

BankOpenResult OpenDB(const StepRunner& step)
{
    if (DBPath.isEmpty() || !QFileInfo(DBPath).isFile())
        return {false, DBPath + QStringLiteral("\n题库文件不存在！")};
    const QString path = DBPath;
    OpenDBRefusal.clear();
    auto refuse = [](const QString& message) {
        OpenDBRefusal = message;
        return BankOpenResult{false, message};
    };
    // The lock first: a bank that another program writes is not even read. The lock this
    // program holds already (the same bank opened again) carries over.
    const QString lockPath = BankLockPath(path);
    std::unique_ptr<QLockFile> lock;
    if (!HoldsBankLock(path)) {
        bool inUse = false;
        if (!step([&] {
                lock = TakeBankLock(path, inUse);
            }))
            return {};
        if (inUse)
            return refuse(kBankInUse);
    }
    // Everything is checked on a connection of its own; the open bank is left alone until the
    // new one has passed.
    db::Database probe;
    if (!step([&] { probe.open(path); }))
        return {};
    if (!isBank(probe))
        return refuse(kNoBank);
    int dat = DatBinNo;
    int sjk = SjkBinNo;
    bool bad = false;
    step([&] { bad |= (dat = containerNumber(probe, 3)) == 0; });
    step([&] { bad |= (sjk = containerNumber(probe, 4)) == 0; });
    if (bad)
        return refuse(kBadBinNo);
    probe.close();
    if (!step([&] { DBCn.open(path); }))
        return {};
    ensureSortIndex(DBCn);
    // The folder without a trailing separator: a bank in the root folder gives "".
    const QString full = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    DBDir = full.left(full.lastIndexOf(QLatin1Char('/')));
    DatBinNo = dat;
    SjkBinNo = sjk;
    if (lock) {
        g_lock = std::move(lock); // the previous bank's lock goes back here
        g_lockPath = lockPath;
        // A new lock means another bank than before (the same bank keeps its lock).
        const auto callbacks = g_bankChanged; // a callback may remove itself
        for (const auto& [handle, callback] : callbacks)
            callback();
    }
    return {true, QString()};
}

int AddBankChangedCallback(std::function<void()> callback)
{
    static int next = 0;
    g_bankChanged.emplace_back(++next, std::move(callback));
    return next;
}

void RemoveBankChangedCallback(int handle)
{
    std::erase_if(g_bankChanged, [handle](const auto& c) { return c.first == handle; });
}

std::unique_ptr<QLockFile> TakeBankLock(const QString& bankPath, bool& inUse)
{
    inUse = false;
    const QString lockPath = BankLockPath(bankPath);
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only the lock of a program that died is taken over, never one of a live program, however old.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        // A program killed between creating the file and writing its process into it leaves a lock
        // that names nobody; a live program fills it at once, so an old one is taken over.
        qint64 pid = 0;
        QString host, app;
        const QFileInfo file(lockPath);
        if (!lock->getLockInfo(&pid, &host, &app) && file.exists() && file.size() == 0 &&
            file.lastModified().secsTo(QDateTime::currentDateTime()) > 10 && lock->removeStaleLockFile() &&
            lock->tryLock(0))
            return lock;
        if (lock->error() == QLockFile::LockFailedError) {
            inUse = true;
            return nullptr;
        }
    }
    throw Error(QStringLiteral("无法建立题库锁定文件：") + lockPath);
}

void CloseDB(bool keepLock)
{
    DBCn.close();
    if (keepLock)
        return;
    g_lock.reset();
    g_lockPath.clear();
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
