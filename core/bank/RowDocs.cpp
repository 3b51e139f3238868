#include "core/bank/RowDocs.h"

#include "core/bank/StoreJournal.h"

#include <QDebug>

namespace quor {

RowDocsWrite::RowDocsWrite(OpenBank& bank, NewRows rows)
    : m_bank(bank), m_tx(bank.DBCn), m_batch(bank), m_changesAtStart(0)
{
    // A row the caller adds takes no number whose documents are still stored, whoever moved the count.
    if (rows == NewRows::Added)
        KeepNumbersPastStore(bank);
    m_changesAtStart = bank.DBCn.totalChanges();
}

RowDocsWrite::~RowDocsWrite() = default;

void RowDocsWrite::commit()
{
    if (m_done)
        return;
    // Records of an earlier write still in memory join this one (its note replaces theirs); they
    // stay in memory when this write fails.
    const auto settling = m_bank.storeBatch.settling;
    try {
        WriteSettlingRecords(m_bank);
        // No row changed (the same text saved again, a document without its row): the old and the
        // new records each answer whole for the rows, so they follow the synced data without a note.
        // A note left by an earlier write no longer matches them and is dropped at the next opening.
        if (m_bank.DBCn.totalChanges() == m_changesAtStart) {
            m_tx.commit();
            m_done = true;
            m_batch.commit();
            return;
        }
        m_batch.commitData();
        WriteStoreJournal(m_bank);
        m_tx.commit();
    } catch (...) {
        m_bank.storeBatch.settling = settling;
        throw;
    }
    m_done = true;
    const auto recs = m_bank.storeBatch.recs;
    try {
        m_batch.commitRecords();
    } catch (const std::exception& e) {
        // The rows and their note are committed: the records are read from memory meanwhile.
        for (auto it = recs.cbegin(); it != recs.cend(); ++it)
            m_bank.storeBatch.settling.insert(it.key(), it.value());
        qWarning("index records left to the note: %s", e.what());
    }
}

} // namespace quor
