#pragma once
// Opening the bank database and the conventions for the shared recordsets on it; copying a blob
// field to a file and back (also linked by the projection program).
#include "core/bank/OpenBank.h"
#include "core/bank/StepRunner.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QLockFile;

namespace quor {

struct OpenBank;

// A lock that no live program holds as far as this computer can tell, but whose program may still
// run: another computer's, one that cannot be read, one naming a process here that cannot be looked
// at, a symbolic link. Nothing takes it over without the user's word.
struct ForeignLock {
    QString path;
    bool readable = false; // false: empty or damaged; pid, app and host are then empty
    qint64 pid = 0;
    QString app;
    QString host;
    QString linkTarget; // set when the lock is a symbolic link (never followed)
    QDateTime since;    // the time of the lock's own entry
    // As found, so that a take-over removes only this lock.
    QByteArray content;
    quint64 device = 0;
    quint64 inode = 0;
};

// What opening a bank came to: opened, or not with the message the caller shows (empty when a failed
// step, shown by the caller's error box, ended it).
struct BankOpenResult {
    bool opened = false;
    QString message;
    // The locks that refused the bank (message kBankInUse) when no live program on this computer
    // holds them: the caller may ask the user, TakeOverLocks and open again.
    QList<ForeignLock> foreignLocks;
    // A sentence for the user about a bank that opened (once per opening): what keeps its opening
    // slow and how to mend it.
    QString notice = QString();
};

// Opens the bank named by DBPath: takes the bank's lock and its folder's content store lock, checks that the file is a
// bank (its tables) and that its data-file numbers (tkbz rows 3 and 4) lie in 1 to 32767, then sets DBDir, reopens DBCn
// on it, reads DatBinNo and SjkBinNo and moves the lock over from the bank open before. opened when DBCn is now on
// DBPath. A refusal returns its message for the caller to show and changes nothing: the bank open before stays open,
// locked and usable.
//   missing file      "<path>\n题库文件不存在！"
//   bank in use       kBankInUse (another program holds its lock or its folder's; foreignLocks
//                     when none of them is a live program on this computer); BankInUseText's
//                     sentence when a live program holds only the folder's
//   lock in the way   LockBlockedMessage (a folder or another non-file where a lock belongs)
//   read-only folder  LockFolderReadOnlyMessage (no lock can be made or taken over in the bank's folder)
//   no bank           "题库文件不匹配！" (an empty file, a database without the bank's tables); when the
//                     file holds a trigger, view or virtual table the program did not make, a line
//                     naming each follows ("题库文件中有不属于本程序的触发器“x”，不能打开。")
//   bad number        kBadBinNo
// Each step (the lock, reading the file, each data-file number, the new connection) runs through
// step; a file the database engine cannot read fails its step. The window runs OpenDB in the common
// error box under kOpenDBProc and passes that box's step.
// The bank's search index is built on a first opening (SearchIndex.h); indexProgress, when given,
// gets 0 to 100 while it is built. checkStore, when given, runs once the file has passed as a bank and
// before anything is written: a message from it refuses the bank as the checks above do.
BankOpenResult OpenDB(OpenBank& bank, const StepRunner& step = RunStep,
                      const std::function<void(int percent)>& indexProgress = {}, const StoreCheck& checkStore = {});
inline const QString kOpenDBProc = QStringLiteral("Public Sub OpenDB/Module1");
inline const QString kBankInUse = QStringLiteral("题库正在被其它程序使用，请关闭后再试！");
inline const QString kNoBank = QStringLiteral("题库文件不匹配！");
inline const QString kBadBinNo = QStringLiteral("题库的数据文件编号无效（应为1到32767），无法打开题库！");

// Closes DBCn and gives the bank's lock back, then tells the bank's followers (BankChanged); with
// keepLock the lock stays held and no one is told (the bank's files are being replaced, and the next
// OpenDB of the same bank carries the lock over).
void CloseDB(OpenBank& bank, bool keepLock = false);

// The lock file beside a bank; one program at a time holds it while the bank is open (OpenDB, and
// whoever else rewrites a bank's files).
QString BankLockPath(const QString& bankPath);
// The lock file of the content store (dat.cdx, dat<N>.bin, ...) of the bank's folder, which every
// bank file in that folder shares; held with the bank's lock.
QString StoreLockPath(const QString& bankPath);
// The refusal of a bank whose lock cannot be made because a folder (or another thing that is no file)
// lies at the lock's path; nothing removes it for the user.
QString LockBlockedMessage(const QString& lockPath, bool folder);
// The refusal of a bank whose folder takes no files (err EROFS: a read-only file system; else no right
// to write there), so that its lock can neither be made nor an old one removed; names the folder. The
// program opens no bank read-only.
QString LockFolderReadOnlyMessage(const QString& lockPath, int err);
// True when bank holds the lock of the bank at bankPath.
bool HoldsBankLock(OpenBank& bank, const QString& bankPath);

// The locks a writer of a bank holds: the bank file's and its folder's content store's.
struct BankLocks {
    BankLocks();
    ~BankLocks();
    BankLocks(BankLocks&&) noexcept;
    BankLocks& operator=(BankLocks&&) noexcept;
    std::unique_ptr<QLockFile> bank;
    std::unique_ptr<QLockFile> store;
};
struct LockAttempt {
    BankLocks taken;   // the locks taken (none when refused)
    bool inUse = false; // a live program on this computer holds one
    QList<ForeignLock> foreign; // otherwise the foreign locks found (none taken then)
    // or LockBlockedMessage when something else lies where a lock belongs, LockFolderReadOnlyMessage
    // when the folder takes no lock
    QString blocked;
    bool storeInUse = false; // the live program holds the folder's content store (another bank of it)
    bool refused() const { return inUse || !foreign.isEmpty() || !blocked.isEmpty(); }
};
// The refusal of a bank while a live program holds a lock of it (a.inUse): kBankInUse for the bank's
// own; for its folder's content store, a sentence naming the bank and the folder's bank files that
// live programs hold (or the content files, when none of them is found).
QString BankInUseText(const QString& bankPath, const LockAttempt& a);
// Takes those of the two locks of the bank at bankPath that bank does not hold yet: a free one, or one of a
// program of this computer that has ended. A lock whose file a process holds (as every lock file does
// from the moment it is made, before its program writes itself in) refuses, and so does one naming a
// live program of this computer, however old; any other lock comes back as foreign, unless the folder
// takes no files (blocked then: a take-over could not work). The bank's lock comes first and the
// folder's is taken only with it, so that of two programs opening one bank at once one gets both.
// Throws when a lock file cannot be made for another reason (a full disk's text starts with kDiskFull).
LockAttempt TakeBankLocks(OpenBank& bank, const QString& bankPath);
// Removes the lock files found foreign that are still as they were found and held by no process (one
// that changed since is left for the next look); a link is removed itself, never what it points at.
// Throws quor::Error when one cannot be removed.
void TakeOverLocks(const QList<ForeignLock>& locks);

// Closes rs when it is open; does nothing otherwise. Throws when a row it was adding cannot be
// rolled back; the window's error box names kCloseRSProc.
void CloseRS(db::Recordset& rs);
inline const QString kCloseRSProc = QStringLiteral("Public Sub CloseRS/Module1");

// Writes the bytes of a blob field (a value of the current row) to path, replacing a file of
// that name; the file is synced and closed before it counts as written, and a failed write (a full
// disk says kDiskFull) throws with no file left at path (the window's error box names kGetBinProc).
// An empty or null field writes nothing and leaves a file at path as it was.
void GetBin(const QVariant& field, const QString& path);
inline const QString kGetBinProc = QStringLiteral("Public Sub GetBin/Module1");

// Makes the bytes of the file at path the value of the field of rs's current row. The caller
// updates the row. A file that cannot be read throws (the window's error box names kSaveBinProc).
void SaveBin(const QString& path, db::Recordset& rs, const QString& field);
void SaveBin(const QString& path, db::Recordset& rs, int field);
inline const QString kSaveBinProc = QStringLiteral("Public Sub SaveBin/Module1");

} // namespace quor
