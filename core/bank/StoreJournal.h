#pragma once
// The content store's journal: the note of a write's index records, committed with the rows that
// point at them (RowDocsWrite) and replayed by the next opening when the process died before the
// records reached the index file.
//
// The rules the store keeps, each relied on by the next:
//   1. A write's documents are appended to the data files and synced before anything points at them.
//   2. The rows and the note commit in one transaction. The note holds, per store kind, the store's
//      identity (its index file's header and key block) and for each record its item number, the
//      record the index file held before the write, the record the write puts there and a digest of
//      the bytes the new record's documents have in the data file (read back once they are synced).
//   3. The records are then written into the index files and synced. A finished write's note stays
//      in the bank (removing it would cost a second commit per save): the next write replaces it, the
//      next opening removes it, a compaction's copy drops it.
//   4. An opening replays a note only once the store's heads are in use, and writes a record only
//      where it proves the write unfinished in this very store: the identity is the note's, the index
//      file holds the record from before, and the data file holds, at every place the new record
//      names, the bytes the write wrote there. One record that fails drops the whole note: a copy of
//      the folder, another bank of the folder or a store that moved on is never written from it.
//   5. The note table is outside input like the rest of the bank (another tool may write it): a note
//      of another format, kind or shape, or one that proves nothing, is dropped with a line on
//      standard error, and a table the program did not make is replaced by its own; none of them
//      stops an opening or a later store.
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

// Makes the note table when the bank has none (a bank of an older build, one made by another tool),
// and replaces one the program did not make (other columns, an index of its own), notes and all.
void EnsureRecordNotes(db::Database& db);

// Inside the rows' transaction, once the batch's data is synced (StoreBatch::commitData): replaces
// the bank's note with one of the batch's pending records, each with the record its index file holds
// now and the digest of its documents' bytes. Throws when a store file cannot be read (the rows then
// roll back).
void WriteStoreJournal(OpenBank& bank);

// Writes the records waiting in memory (storeBatch.settling); they stay there when the index file
// does not take them, and the failure throws.
void WriteSettlingRecords(OpenBank& bank);

// At an opening, once the store's heads are in use: the note table made the program's own where it
// is not (a bank that cannot be written keeps it), then the records of an unfinished write written
// where rule 4 proves them, and the note removed. Records the index file refuses stay in memory
// (storeBatch.settling) and the note stays; that failure throws.
void ReplayStoreJournal(OpenBank& bank);

// Removes every note of db: a compaction's copy, whose index files already hold the records.
void DropStoreJournal(db::Database& db);

} // namespace quor
