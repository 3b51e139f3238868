#include "core/bank/StoreJournal.h"

#include "core/bank/ContentStore.h"
#include "platform/db/Database.h"
#include "platform/os/FileBytes.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace quor {

namespace {

// A note: the format tag, the store's identity, then per record its number, the record the index
// file held before the write and the record the write puts there.
const QByteArray kTag = QByteArrayLiteral("SJN1");
constexpr int kIdentitySize = 16;
constexpr int kHeadSize = 4 + kIdentitySize;
constexpr int kEntrySize = int(sizeof(qint64)) + 2 * DocIndexRecord::Size;

QString notesTable()
{
    return db::Database::quoteIdentifier(kRecordNotesTable);
}

// The store a record belongs to: its index file's header and key block, which a bank's files keep
// for life and another store does not share.
QByteArray storeIdentity(OpenBank& bank, StoreKind kind)
{
    const bool sjk = kind == StoreKind::Sjk;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData((sjk ? bank.SjkCdxHead : bank.DatCdxHead).toBytes());
    hash.addData(sjk ? bank.SjkCdxHeadRnd : bank.DatCdxHeadRnd);
    return hash.result().left(kIdentitySize);
}

// The records the kind's index file holds itself for ids (a record not wholly inside it is empty),
// whatever waits in memory.
QList<DocIndexRecord> fileRecords(OpenBank& bank, StoreKind kind, const QList<qint64>& ids)
{
    QFile cdx(CdxPath(bank, kind));
    OpenStoreFile(cdx, QIODevice::ReadOnly);
    const qint64 size = cdx.size();
    // Numbers close together (an import's) are read in one call.
    const auto [low, high] = std::minmax_element(ids.cbegin(), ids.cend());
    const qint64 spanFrom = IdxRecPos(bank, kind, *low) - 1;
    const qint64 span = (*high - *low + 1) * DocIndexRecord::Size;
    const bool inOne = ids.size() > 1 && span <= qMax<qint64>(1 << 16, 4 * qint64(ids.size()) * DocIndexRecord::Size);
    const QByteArray block = inOne ? ReadAt(cdx, spanFrom, qMax<qint64>(0, qMin(span, size - spanFrom))) : QByteArray();
    QList<DocIndexRecord> recs;
    recs.reserve(ids.size());
    for (qint64 id : ids) {
        const qint64 at = IdxRecPos(bank, kind, id) - 1;
        if (at + DocIndexRecord::Size > size)
            recs.append(DocIndexRecord());
        else if (inOne)
            recs.append(DocIndexRecord::fromBytes(block.mid(at - spanFrom, DocIndexRecord::Size)));
        else
            recs.append(DocIndexRecord::fromBytes(ReadAt(cdx, at, DocIndexRecord::Size)));
    }
    return recs;
}

// Whether the documents rec points at lie wholly inside their data file: in the store the note was
// made against they were synced before the rows committed.
bool documentsInPlace(OpenBank& bank, StoreKind kind, const DocIndexRecord& rec, QHash<int, qint64>& binSizes)
{
    for (const auto& [pos, len] : {std::pair{rec.tiPos, rec.tiLen}, std::pair{rec.daPos, rec.daLen}}) {
        if (!(pos > 0) || !(len > 0))
            continue;
        if (!IsStoredLen(len) || rec.binNo < 1)
            return false;
        if (!binSizes.contains(rec.binNo)) {
            const QFileInfo bin(BinPath(bank, kind, rec.binNo));
            binSizes.insert(rec.binNo, bin.isFile() ? bin.size() : -1);
        }
        const qint64 from = qint64(pos) - PosShift(bank, kind) - 1;
        if (from < ContainerHeader::Size || from + qint64(len) + 1 > binSizes.value(rec.binNo))
            return false;
    }
    return true;
}

// The records of the bank's note to write now. False when the note is none to replay: of another
// shape, of another store, or one whose store moved on since.
bool notedRecords(OpenBank& bank, QHash<QPair<int, qint64>, DocIndexRecord>& toWrite)
{
    const QList<QVariantList> notes = bank.DBCn.rows(QStringLiteral("select kind, records from %1").arg(notesTable()));
    for (const QVariantList& n : notes) {
        const int k = n.at(0).toInt();
        const QByteArray bytes = n.at(1).toByteArray();
        if ((k != int(StoreKind::Dat) && k != int(StoreKind::Sjk)) || bytes.size() < kHeadSize
            || (bytes.size() - kHeadSize) % kEntrySize != 0 || !bytes.startsWith(kTag))
            return false;
        const StoreKind kind = StoreKind(k);
        if (bytes.mid(kTag.size(), kIdentitySize) != storeIdentity(bank, kind))
            return false;
        QList<qint64> ids;
        QList<DocIndexRecord> before, after;
        for (qint64 at = kHeadSize; at < bytes.size(); at += kEntrySize) {
            const char* p = bytes.constData() + at;
            const qint64 id = qFromLittleEndian<qint64>(p);
            if (id < 1)
                return false;
            ids.append(id);
            before.append(DocIndexRecord::fromBytes(bytes.mid(at + sizeof(qint64), DocIndexRecord::Size)));
            after.append(
                DocIndexRecord::fromBytes(bytes.mid(at + sizeof(qint64) + DocIndexRecord::Size, DocIndexRecord::Size)));
        }
        const QList<DocIndexRecord> now = fileRecords(bank, kind, ids);
        QHash<int, qint64> binSizes;
        for (int i = 0; i < ids.size(); ++i) {
            if (now[i] == after[i])
                continue; // written before the process ended
            if (!(now[i] == before[i]) || !documentsInPlace(bank, kind, after[i], binSizes))
                return false;
            toWrite.insert({k, ids[i]}, after[i]);
        }
    }
    return true;
}

} // namespace

void EnsureRecordNotes(db::Database& db)
{
    // A kept statement: this runs at every save.
    if (db.scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {kRecordNotesTable})
            .isNull())
        db.execute(RecordNotesSchema());
}

QString RecordNotesSchema()
{
    return QStringLiteral("create table %1 (kind integer primary key, records blob not null)").arg(notesTable());
}

void WriteStoreJournal(OpenBank& bank)
{
    const StoreBatchState& pending = bank.storeBatch;
    EnsureRecordNotes(bank.DBCn);
    bank.DBCn.execute(QStringLiteral("delete from %1").arg(notesTable()));
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        QList<qint64> ids;
        for (const auto& [k, id] : pending.order) {
            if (k == kind)
                ids.append(id);
        }
        if (ids.isEmpty())
            continue;
        const QList<DocIndexRecord> before = fileRecords(bank, kind, ids);
        // One note per kind, however many records: an import writes thousands.
        QByteArray note;
        note.reserve(kHeadSize + ids.size() * kEntrySize);
        note.append(kTag);
        note.append(storeIdentity(bank, kind));
        for (int i = 0; i < ids.size(); ++i) {
            const qint64 le = qToLittleEndian(ids[i]);
            note.append(reinterpret_cast<const char*>(&le), sizeof le);
            note.append(before[i].toBytes());
            note.append(pending.recs.value({int(kind), ids[i]}).toBytes());
        }
        bank.DBCn.execute(QStringLiteral("insert into %1 (kind, records) values (?,?)").arg(notesTable()),
                          {int(kind), note});
    }
}

void WriteSettlingRecords(OpenBank& bank)
{
    if (bank.storeBatch.settling.isEmpty())
        return;
    const auto recs = bank.storeBatch.settling;
    bank.storeBatch.settling.clear();
    try {
        StoreBatch batch(bank);
        for (auto it = recs.cbegin(); it != recs.cend(); ++it)
            WriteIdxRec(bank, StoreKind(it.key().first), it.key().second, it.value());
        batch.commit();
    } catch (...) {
        bank.storeBatch.settling = recs;
        throw;
    }
}

void ReplayStoreJournal(OpenBank& bank)
{
    bank.storeBatch.settling.clear();
    if (!bank.DBCn.hasTable(kRecordNotesTable))
        return;
    QHash<QPair<int, qint64>, DocIndexRecord> toWrite;
    if (notedRecords(bank, toWrite) && !toWrite.isEmpty()) {
        bank.storeBatch.settling = toWrite;
        WriteSettlingRecords(bank); // on a failure the note stays for the next opening
    }
    try {
        DropStoreJournal(bank.DBCn);
    } catch (const std::exception& e) {
        // A bank that cannot be written keeps its note; replaying it again writes nothing new.
        qWarning("store note not removed: %s", e.what());
    }
}

void DropStoreJournal(db::Database& db)
{
    if (db.hasTable(kRecordNotesTable)
        && db.scalar(QStringLiteral("select count(*) from %1").arg(notesTable())).toLongLong() > 0)
        db.execute(QStringLiteral("delete from %1").arg(notesTable()));
}

} // namespace quor
