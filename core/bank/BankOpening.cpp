#include "core/bank/BankOpening.h"

#include "core/bank/BankReplace.h"
#include "core/bank/ContentStore.h"
#include "core/bank/StoreJournal.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace quor {

BankOpenResult OpenBankWithStore(OpenBank& bank, const BankOpening& how)
{
    if (!bank.BankOpen)
        return {};
    // A replacement of the bank's files that was cut off is finished or undone first (again after a
    // lock was taken over: it waits for the bank's lock); a bank it could not bring to one whole state
    // is not opened.
    if (!how.step([&bank] {
            if (!bank.DBPath.isEmpty() && QFileInfo(bank.DBPath).absoluteDir().exists())
                RecoverBankFolder(bank, QFileInfo(bank.DBPath).absolutePath());
        }))
        return {};
    // OpenDB refuses, each with its own message, a missing file, a bank in use, a file that is no
    // bank, bad data-file numbers and a content store that cannot be used, before it writes anything;
    // the bank open before stays as it was.
    StoreHeads heads;
    BankOpenResult r = how.openDB(StoreHeadsCheck(bank, heads));
    if (!r.opened)
        return r;
    r.opened = how.step([&] {
        UseStoreHeads(bank, heads);
        // From the first opening of a bank on, another store's files in its place are refused.
        try {
            RecordStoreIdentity(bank);
        } catch (const std::exception& e) {
            qWarning("store identity not recorded: %s", e.what());
        }
        // A write that died between its rows' commit and its index records is finished now.
        try {
            ReplayStoreJournal(bank);
        } catch (const std::exception& e) {
            // Read from memory until a write or the next opening gets them into the index file.
            qWarning("index records of the last write not written: %s", e.what());
        }
    });
    return r;
}

BankOpenResult TestTk(OpenBank& bank)
{
    return OpenBankWithStore(bank, {RunStep, [&bank](const StoreCheck& checkStore) {
                                        return OpenDB(bank, RunStep, {}, checkStore);
                                    }});
}

} // namespace quor
