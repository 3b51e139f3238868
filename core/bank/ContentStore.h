#pragma once
// The question and paper content store beside a bank: the index files dat.cdx / sjk.cdx, the numbered
// data files dat<N>.bin / sjk<N>.bin, their headers, the record addressing, the append protocol and
// the scrambling of stored documents. Everything here is byte-exact: the files move between banks,
// packages and programs, so layouts and the 96-byte table must never change.
#include "core/bank/BankFiles.h"
#include "core/bank/OpenBank.h"
#include "core/bank/StoreRecords.h"
#include "platform/db/Database.h"
#include "platform/os/FileBytes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>

class QFile;

namespace quor {

// The four first store files of a bank's folder (dat.cdx, dat1.bin, sjk.cdx, sjk1.bin): their headers,
// the position shifts combined, and their key blocks.
struct StoreHeads {
    ContainerHeader head[4];
    QByteArray key[4];
};
// Reads the heads of the store in dir and accounts for its files, reading each index file's records
// once and of a data file no more than its header and a few bytes its records name: the first and
// the current data file of each kind (datBinNo, sjkBinNo), and each one between that a record of the
// index file points into, must lie there, in any case of their names (a number past the current one
// is a damaged record, left to its fetch; a later one without a header holds nothing and counts as
// absent). StoreMissingText (naming every one missing), StoreDamagedText or StoreForeignText (heads
// untouched) when the store cannot be used: another store's when, given the bank file (probe), the
// index file is not the one it recorded, or a data file up to the current one is not the one its
// index file was written with (after the first, the first one's key block; every document the
// records place in it inside it, the last ones stored as they were stored). A file that cannot be
// read throws.
QString ReadStoreHeads(const QString& dir, StoreHeads& heads, db::Database* probe = nullptr, int datBinNo = 1,
                       int sjkBinNo = 1);
// The first of the four first store files in dir (FirstStoreFileNames) that does not start with its
// tag ("CDX." or "BIN.") and a whole key block, as a full path; empty when all do. A file that cannot
// be read throws.
QString UnsoundFirstStoreFile(const QString& dir);
// Loads heads into the open bank's members: the store in use. Nothing else (its journal is the
// opening's next step, BankOpening.h).
void UseStoreHeads(OpenBank& bank, const StoreHeads& heads);
// The check OpenDB runs before it writes anything (its checkStore): the heads of the store beside
// bank.DBPath read into heads, which must outlive the opening.
StoreCheck StoreHeadsCheck(OpenBank& bank, StoreHeads& heads);
inline const QString kStoreMissing = QStringLiteral("题库文件丢失，无法打开题库！");
inline const QString kStoreDamaged = QStringLiteral("题库文件已损坏，无法打开题库！");
inline const QString kStoreForeign = QStringLiteral("题目内容文件不是这个题库的，无法打开题库！");
// The refusals of a bank whose store files (names in files) are missing or damaged in dir: its sentence,
// then the folder and the files, so that a teacher who moved the bank file alone brings them; the
// advice names the files the bank needs (needed; the four first ones when not given).
QString StoreMissingText(const QString& dir, const QStringList& files, const QStringList& needed = {});
QString StoreDamagedText(const QString& dir, const QStringList& files);
// The refusal of a bank whose index files in dir (names in files) belong to another bank's store.
QString StoreForeignText(const QString& dir, const QStringList& files);
// What a fetch or a store says of a store file (full name) that is not there.
QString StoreFileMissingText(const QString& path);

// Records in the open bank what makes its store its own, for each kind it has none of yet (a bank of
// an older build): the index file's key block, random bytes written when the bank was made that its
// files keep for life (compactions carry them) and another bank's do not share. Only where the store
// proves itself the bank's: no other bank file shares the folder (OtherBankFiles), and the store holds
// documents of the bank's rows (the highest and others spread over their numbers, each inside a data
// file, the question documents read holding their rows' plain text) and none under a number the bank
// never gave. A store met that proves nothing is not taken for the bank's; from a recording on, an
// opening refuses another store's files in their place. Throws when the bank cannot be written.
void RecordStoreIdentity(OpenBank& bank);
// Records (replacing any) the given index files' key blocks as db's store: for a store the program
// made with the bank.
void RecordStoreIdentity(db::Database& db, const QList<QPair<StoreKind, QByteArray>>& keyBlocks);

// The highest item number under which the kind's index file holds a document; 0 when none.
qint64 HighestStoredItem(OpenBank& bank, StoreKind kind);
// The highest number of the kind a new row may not take: the highest stored (HighestStoredItem) and,
// for questions, the highest a paper under assembly (组卷) or a slide set (投影片) names, up to
// MaxItemId.
qint64 KeptNumbers(OpenBank& bank, StoreKind kind);
// Brings the engine's count of numbers given (sqlite_sequence) of timu and sjk up to KeptNumbers, so
// that no new row takes a number whose documents are still stored or that a paper names (another
// tool may have lowered the count, or deleted the row at the top). Writes only a count below; run
// inside the transaction that adds rows. A row numbered past MaxItemId (another tool raised the
// count so far) is then refused by its store (IdxRecPos).
void KeepNumbersPastStore(OpenBank& bank);

// Called by an appender with the open current data file and pos = its length + 1. Above
// BinRollOverAt it starts the next data file of the kind ("sjk", case-insensitive; anything else
// means questions): number one past the highest of tkbz, memory and the entries on disk, made whole
// or not at all (a copy of the first data file's header built under DataFileBuildName, synced, and
// put in place, never over an entry there). Only once the file and the tkbz row are written do the
// kind's number, file (reopened on the new file) and pos (the header length + 1) change. A failure
// throws and changes none of them. Otherwise nothing.
void MakeNewBin(OpenBank& bank, qint64& pos, const QString& kind, QFile& file);
// The number a roll-over of the kind would take now.
int NextBinNo(OpenBank& bank, StoreKind kind);

// Opens a store file that must be there (mode a QIODevice::OpenMode): one missing throws
// StoreFileMissingText and none is made.
void OpenExistingStoreFile(QFile& file, int mode);

// Fills My96B from seed (a document length plus a record's seed).
void Get96B(OpenBank& bank, double seed);

// Writes the check block over the first 16 key-block bytes of a new bank's dat.cdx; a failure throws
// (the new bank is then not made).
void setWJTCRC(const QString& path);

// --- The store format as every reader and writer of the files uses it ---

// Full names of the kind's index file and of its data file number no, in DBDir: the file lying there
// under the name in any case (a folder copied from a system that ignores case), else the lower-case name.
QString CdxPath(OpenBank& bank, StoreKind kind);
QString BinPath(OpenBank& bank, StoreKind kind, int no);
// The kind's position shift and current data file number (DatBinNo / SjkBinNo).
quint8 PosShift(OpenBank& bank, StoreKind kind);
int CurBinNo(OpenBank& bank, StoreKind kind);

// The highest item number the program gives, stores, fetches or lets a typed statement leave: the
// index file holds a record at every number below it (39 bytes each, so 39 MB at most), and every
// part of the program holds it in 32 bits.
inline constexpr qint64 MaxItemId = 999999;
// What a store, a fetch or the count of numbers given past MaxItemId says.
QString ItemIdPastLimitText(qint64 id);
// 1-based position of the record of item id in the kind's index file; an id from 1 to MaxItemId (past
// it: ItemIdPastLimitText).
qint64 IdxRecPos(OpenBank& bank, StoreKind kind, qint64 id);
// Reads the record of id into the kind's buffer (DatIdxRec / SjkIdxRec, position in DatCdxPos /
// SjkCdxPos) and returns it. A record lying wholly or partly beyond the end reads as empty.
DocIndexRecord ReadIdxRec(OpenBank& bank, StoreKind kind, qint64 id);
// Writes rec as the record of id and leaves it in the kind's buffer.
void WriteIdxRec(OpenBank& bank, StoreKind kind, qint64 id, const DocIndexRecord& rec);

// The stored form of a Word file: its bytes and one zero byte, the first 96 XORed with the table
// of length + seed when the file is longer than 96 bytes.
QByteArray ScrambleDoc(const QByteArray& file, quint8 seed);
// Undoes the XOR in place on stored bytes read for a document of length field len.
void UnscrambleDoc(QByteArray& stored, double len, quint8 seed);

// Appends stored bytes to the kind's current data file (opened; a missing one is never made anew, the
// failure names it) and syncs
// them (inside a StoreBatch: at its commit); returns the real 1-based position they went to. With
// rollOver the MakeNewBin test runs first. A failed write or sync throws, cutting the file back to
// its old length: nothing may point at bytes not on disk.
qint64 AppendToBin(OpenBank& bank, StoreKind kind, const QByteArray& stored, bool rollOver);

// Groups stores so they reach the disk in order with one sync per file: inside the scope, appends
// are written at once but synced only at commit(), and index records are kept back (ReadIdxRec
// sees them) until commit() has synced the data files; then they are written and the index files
// synced. Scopes nest: an inner scope joins the outer one, and only the outermost commit() writes.
// A scope left without commit() drops its records and gives back the appended bytes. Rows that
// point at the documents commit between the two halves of the commit: RowDocsWrite does that.
class StoreBatch {
public:
    explicit StoreBatch(OpenBank& bank);
    ~StoreBatch();
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;
    void commit();
    // The halves of commit(): the appended data synced; then the records written and synced. After
    // commitRecords the appended bytes are never given back, whatever fails: rows point at them.
    void commitData();
    void commitRecords();

private:
    void writeRecords(bool dataReferenced);
    OpenBank& m_bank;
    bool m_outer;
    bool m_done = false;
};

// A length field that can be read: finite, whole, from 0 to below 2^31 - 1.
bool IsStoredLen(double len);

} // namespace quor
