#pragma once
// A row and its documents, committed as one. Every write of a row that points at documents in the
// content store (a saved edit of a question, answer or paper, a stored question or paper, a package
// import) goes through RowDocsWrite, so that whatever moment the process dies at, every row and the
// documents it fetches come from the same save:
//   1. the documents' bytes are appended and synced (nothing points at them yet);
//   2. the row's change and a note of the new index records commit in one transaction;
//   3. the records are written into the index files and synced.
// A write that changes no row writes no note: its records follow the synced data at once.
// A process that dies before 2 leaves the old row with its old records; one that dies after it
// leaves a note (StoreJournal.h), which the next opening replays where it proves the write
// unfinished in this store: the records from before, and the write's bytes in the data files.
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"

#include <QString>

namespace quor {

// Whether a RowDocsWrite adds rows: only then is the count of numbers given brought past what the
// store and the papers keep, which reads the end of the index files.
enum class NewRows { None, Added };

class RowDocsWrite {
public:
    // Begins the bank's transaction and the content store's batch, with the count of numbers given
    // past what the store keeps (KeepNumbersPastStore) when rows are added; the caller changes or adds
    // the row and stores the documents (StoreDocBytes, StoreItemDocs, WriteIdxRec) inside, then
    // commits.
    RowDocsWrite(OpenBank& bank, NewRows rows);
    // Without commit(): the row's change rolls back and the appended bytes are given back.
    ~RowDocsWrite();
    RowDocsWrite(const RowDocsWrite&) = delete;
    RowDocsWrite& operator=(const RowDocsWrite&) = delete;
    // Steps 1 to 3. A failure before the rows' commit throws and leaves the bank as it was; once the
    // rows are committed nothing throws: records the index file did not take are read from memory
    // and written by the next write or opening.
    void commit();

private:
    OpenBank& m_bank;
    db::Transaction m_tx;
    StoreBatch m_batch;
    qint64 m_changesAtStart;
    bool m_done = false;
};

} // namespace quor
