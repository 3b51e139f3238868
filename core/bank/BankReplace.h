#pragma once
// Replacing a bank's files (its database file, dat.cdx, sjk.cdx and every dat<N>.bin / sjk<N>.bin) by a
// set built beside them, so that a crash at any moment leaves the old set or the new one whole.
//
// A journal in the bank's folder names the work folder W (the new set), the backup folder K (the old
// set while it is being replaced) and the files; it is rewritten through a synced temporary file and
// a rename. Its phase says what recovery does: building discards W; swapping finishes the moves;
// undoing finishes moving the old files back; cleaning finishes removing K, W and the journal.
#include "core/bank/BankFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quor {

struct BankLocks;
struct OpenBank;

// Names of the files of a bank set found in dir: dbName, dat.cdx, sjk.cdx, dat<N>.bin, sjk<N>.bin,
// the database file last.
QStringList BankSetFiles(const QString& dir, const QString& dbName);

class BankReplace {
public:
    // Starts replacing the files of the bank at bankPath (which need not exist yet): completes an
    // interrupted operation in its folder, writes the journal (building) and makes W and K. Refuses
    // with kBankInUse while another program holds the bank's lock or its folder's. Throws quor::Error.
    BankReplace(OpenBank& bank, const QString& bankPath, bool keepBackup);
    // Discards an operation that did not swap: W, K and the journal go; after a swap, removeOld.
    ~BankReplace();
    BankReplace(const BankReplace&) = delete;
    BankReplace& operator=(const BankReplace&) = delete;

    // Where the caller builds the new set, under the files' final names.
    QString workDir() const { return m_work; }

    // Call after the new set in W was verified, with no connection left on the bank: syncs W's files
    // and W, moves the journal to swapping, moves the old files to K and W's into place (database
    // last), runs check on the new set; when check throws, the old files come back and it rethrows.
    // Then the journal says cleaning and with keepBackup the old database file becomes
    // bankPath + ".bak": the new set is in place and durable. K, W and the journal stay until
    // removeOld (or this object's end).
    void swap(const std::function<void()>& check);
    // After swap: removes the old files in K, W and the journal. Throws quor::Error; the journal then
    // stays and the next opening of the bank removes the rest. May run on another thread.
    void removeOld();

private:
    void discard() noexcept;
    OpenBank& m_bank;
    QString m_bankPath;
    QString m_dir;
    QString m_work;
    QString m_backup;
    bool m_keepBackup;
    bool m_done = false;
    bool m_swapped = false; // swapped, the old files not removed yet
    std::unique_ptr<BankLocks> m_lock;
};

// Throws kBankInUse while a writer that takes none of this program's locks has the database file in
// use (it holds the file's write lock, its rollback journal beside it, or a write-ahead log lies
// beside it): the file must not be copied or replaced. A journal that no writer holds (a killed
// program's) is settled instead: rolled back when the file needs it, then removed.
void RequireBankAtRest(const QString& bankPath);

// Completes or undoes an operation that was interrupted on a bank in folder dir (every journal
// there), without asking; nothing when there is none, or while another program holds that bank's
// lock. Throws quor::Error when a step fails.
void RecoverBankFolder(OpenBank& bank, const QString& dir);

} // namespace quor
