/*
 * Resets a bank's state and notifies its followers. The callback list lives in the bank as pairs
 * of handle and function; a BankSubscription keeps one handle and a pointer to that bank.
 * BankChanged walks a copy of the list but checks the live one before each call.
 */
#include "core/bank/OpenBank.h"

#include "core/bank/SearchIndex.h"

#include <QLockFile>

#include <algorithm>

namespace quor {

OpenBank::OpenBank() = default;
OpenBank::~OpenBank()
{
    // Members still exist while this body runs, so DBCn is usable; an exception leaving a
    // destructor would end the program.
    try {
        CloseSearchIndex(DBCn); // stamped for the next opening
    } catch (...) {
        // the connection closes with the object; the next opening proves the index
    }
}

void ClearOpenBank(OpenBank& bank)
{
    bank.rsList.close();
    bank.rsSjk.close();
    bank.rsWork3.close();
    CloseSearchIndex(bank.DBCn);
    bank.DBPath.clear();
    bank.DBDir.clear();
    bank.DatBinNo = 0;
    bank.SjkBinNo = 0;
    bank.BankOpen = false;
    bank.FieldNames.clear();
    bank.BankName.clear();
    bank.OrderBySQL.clear();
    bank.OpenDBRefusal.clear();
    bank.DatCdxHead = bank.DatBinHead = bank.SjkCdxHead = bank.SjkBinHead = ContainerHeader();
    bank.DatCdxHeadRnd.clear();
    bank.DatBinHeadRnd.clear();
    bank.SjkCdxHeadRnd.clear();
    bank.SjkBinHeadRnd.clear();
    bank.DatCdxHeadLen = bank.DatBinHeadLen = bank.SjkCdxHeadLen = bank.SjkBinHeadLen = 0;
    bank.DatPosShift = bank.SjkPosShift = 0;
    bank.DatIdxRec = bank.SjkIdxRec = DocIndexRecord();
    bank.DatCdxPos = bank.SjkCdxPos = 0;
    bank.My96B = {};
    bank.BinRollOverAt = DefaultBinRollOverAt;
    // Destroying a QLockFile releases it, so this waits until recordsets and index are closed.
    bank.lock.reset();
    bank.lockPath.clear();
    bank.storeLock.reset();
    bank.storeLockPath.clear();
    bank.storeBatch = StoreBatchState();
}

int AddBankChangedCallback(OpenBank& bank, std::function<void()> callback)
{
    // Shared by all banks and counting from 1, so a handle is never 0.
    static int next = 0;
    bank.bankChanged.emplace_back(++next, std::move(callback));
    return next;
}

void RemoveBankChangedCallback(OpenBank& bank, int handle)
{
    std::erase_if(bank.bankChanged, [handle](const auto& c) { return c.first == handle; });
}

void BankChanged(OpenBank& bank)
{
    // A callback may close windows whose subscriptions then end: each runs only while it is still
    // subscribed.
    const auto callbacks = bank.bankChanged;
    // If callback 1 of 1, 2, 3 removes 3, only 2 still runs; one added meanwhile waits for the
    // next change.
    for (const auto& [handle, callback] : callbacks) {
        const bool subscribed = std::any_of(bank.bankChanged.begin(), bank.bankChanged.end(),
                                            [h = handle](const auto& c) { return c.first == h; });
        if (subscribed)
            callback();
    }
}

void BankSubscription::follow(OpenBank& bank, std::function<void()> callback)
{
    // Otherwise the old handle would be overwritten and its callback could not be removed.
    end();
    m_handle = AddBankChangedCallback(bank, std::move(callback));
    m_bank = &bank;
}

void BankSubscription::end()
{
    // The pointer does not own the bank, which must outlive an active subscription; a repeated
    // end() does nothing.
    if (m_bank)
        RemoveBankChangedCallback(*m_bank, m_handle);
    m_bank = nullptr;
    m_handle = 0;
}

} // namespace quor
