#pragma once
// The content store's journal: the note of a write's index records, committed with the rows that
// point at them (RowDocsWrite) and replayed by the next opening when the process died before the
// records reached the index file. A note is bound to the state it was made for: it names the store
// (its index file's header and key block) and, for each record, what the index file held before the
// write. An opening writes a record only where that store still holds the record from before; a
// store that moved on (a compaction's copy, another bank of the folder, another folder's store)
// drops the note whole, never writing from it.
#include "core/bank/OpenBank.h"
#include "core/bank/StoreRecords.h"

#include <QString>

namespace quor {

namespace db {
class Database;
}

// The bank's table of notes: one row per store kind.
inline const QString kRecordNotesTable = QStringLiteral("store_notes");

// The statement that makes the note table.
QString RecordNotesSchema();

// Makes the note table when the bank has none (a bank of an older build, one made by another tool).
void EnsureRecordNotes(db::Database& db);

// Inside the rows' transaction, once the batch's data is synced (StoreBatch::commitData): replaces
// the bank's note with one of the batch's pending records, each with the record its index file holds
// now. Throws when an index file cannot be read (the rows then roll back).
void WriteStoreJournal(OpenBank& bank);

// Writes the records waiting in memory (storeBatch.settling); they stay there when the index file
// does not take them, and the failure throws.
void WriteSettlingRecords(OpenBank& bank);

// At an opening, once the store heads are loaded: writes the records of a note whose write did not
// finish, where the store still holds what it held before, and then removes the note (also one that
// is finished, of another shape, or of a store that moved on). Records the index file refuses stay in
// memory (storeBatch.settling) and the note stays; that failure throws.
void ReplayStoreJournal(OpenBank& bank);

// Removes every note of db: a compaction's copy, whose index files already hold the records.
void DropStoreJournal(db::Database& db);

} // namespace quor
