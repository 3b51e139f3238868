#include "core/bank/StoreJournal.h"

#include "core/bank/ContentStore.h"
#include "platform/db/Database.h"
#include "platform/os/FileBytes.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <memory>

namespace quor {

namespace {

// A note: the format tag, the store's identity, then per record its number, the record the index
// file held before the write, the record the write puts there and the digest of its documents'
// bytes. A note of another tag (an earlier build's proves no bytes) is dropped.
const QByteArray kTag = QByteArrayLiteral("SJN2");
constexpr int kIdentitySize = 16;
constexpr int kHeadSize = 4 + kIdentitySize;
constexpr int kEntrySize = int(sizeof(qint64)) + 2 * DocIndexRecord::Size + int(sizeof(quint64));

QString notesTable()
{
    return db::Database::quoteIdentifier(kRecordNotesTable);
}

// The program's table, as SQLite keeps the statement that made it.
QString notesTableSql()
{
    return QStringLiteral("CREATE TABLE %1 (kind integer primary key, records blob not null)").arg(notesTable());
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

// XXH64 of n bytes at p, chained through seed: a digest of documents about as fast as reading them.
constexpr quint64 kP1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 kP3 = 0x165667B19E3779F9ULL;
constexpr quint64 kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 kP5 = 0x27D4EB2F165667C5ULL;

quint64 rotl(quint64 x, int r)
{
    return (x << r) | (x >> (64 - r));
}

quint64 round64(quint64 acc, quint64 in)
{
    return rotl(acc + in * kP2, 31) * kP1;
}

quint64 merge64(quint64 acc, quint64 v)
{
    return (acc ^ round64(0, v)) * kP1 + kP4;
}

quint64 digest64(const char* p, qint64 n, quint64 seed)
{
    const char* const end = p + n;
    quint64 h;
    if (n >= 32) {
        quint64 v1 = seed + kP1 + kP2, v2 = seed + kP2, v3 = seed, v4 = seed - kP1;
        for (; end - p >= 32; p += 32) {
            v1 = round64(v1, qFromLittleEndian<quint64>(p));
            v2 = round64(v2, qFromLittleEndian<quint64>(p + 8));
            v3 = round64(v3, qFromLittleEndian<quint64>(p + 16));
            v4 = round64(v4, qFromLittleEndian<quint64>(p + 24));
        }
        h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
        h = merge64(merge64(merge64(merge64(h, v1), v2), v3), v4);
    } else {
        h = seed + kP5;
    }
    h += quint64(n);
    for (; end - p >= 8; p += 8)
        h = rotl(h ^ round64(0, qFromLittleEndian<quint64>(p)), 27) * kP1 + kP4;
    if (end - p >= 4) {
        h = rotl(h ^ quint64(qFromLittleEndian<quint32>(p)) * kP1, 23) * kP2 + kP3;
        p += 4;
    }
    for (; p < end; ++p)
        h = rotl(h ^ quint64(quint8(*p)) * kP5, 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

// The data files of one kind, each opened once (none when missing).
using DataFiles = std::map<int, std::unique_ptr<QFile>>;

// The digest of the bytes the documents rec names hold in its data file, the question's then the
// answer's; false when one of them (with its closing zero byte) does not lie wholly inside the file.
bool documentsDigest(OpenBank& bank, StoreKind kind, const DocIndexRecord& rec, DataFiles& bins, quint64& digest)
{
    digest = 0;
    for (const auto& [pos, len] : {std::pair{rec.tiPos, rec.tiLen}, std::pair{rec.daPos, rec.daLen}}) {
        if (!(pos > 0) || !(len > 0))
            continue;
        if (!IsStoredLen(len) || rec.binNo < 1)
            return false;
        std::unique_ptr<QFile>& bin = bins[rec.binNo];
        if (!bin) {
            bin = std::make_unique<QFile>(BinPath(bank, kind, rec.binNo));
            if (bin->exists())
                OpenStoreFile(*bin, QIODevice::ReadOnly);
        }
        const double from = pos - PosShift(bank, kind) - 1;
        if (!bin->isOpen() || !(from >= ContainerHeader::Size) || from + len + 1 > double(bin->size()))
            return false;
        const QByteArray bytes = ReadAt(*bin, qint64(from), qint64(len) + 1);
        digest = digest64(bytes.constData(), bytes.size(), digest);
    }
    return true;
}

// The records the kind's index file holds itself for ids (a record not wholly inside it is empty),
// whatever waits in memory.
QList<DocIndexRecord> fileRecords(OpenBank& bank, StoreKind kind, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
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

// Why the bank's note cannot be replayed (the program cannot prove it its own, or its write is
// not unfinished in this store), or empty with the records to write now in toWrite.
const char* unprovable(OpenBank& bank, QHash<QPair<int, qint64>, DocIndexRecord>& toWrite)
{
    const QList<QVariantList> notes = bank.DBCn.rows(QStringLiteral("select kind, records from %1").arg(notesTable()));
    for (const QVariantList& n : notes) {
        bool whole = false;
        const qint64 k = n.at(0).toLongLong(&whole);
        if (!whole || (k != int(StoreKind::Dat) && k != int(StoreKind::Sjk)))
            return "its kind is unknown";
        if (n.at(1).userType() != QMetaType::QByteArray)
            return "its records are no blob";
        const QByteArray bytes = n.at(1).toByteArray();
        if (!bytes.startsWith(kTag))
            return "it is of another format";
        if (bytes.size() < kHeadSize + kEntrySize || (bytes.size() - kHeadSize) % kEntrySize != 0)
            return "its length is not a whole number of records";
        const StoreKind kind = StoreKind(k);
        if (bytes.mid(kTag.size(), kIdentitySize) != storeIdentity(bank, kind))
            return "it was made for another store";
        QList<qint64> ids;
        QSet<qint64> seen;
        QList<DocIndexRecord> before, after;
        QList<quint64> digests;
        for (qint64 at = kHeadSize; at < bytes.size(); at += kEntrySize) {
            const char* p = bytes.constData() + at;
            const qint64 id = qFromLittleEndian<qint64>(p);
            if (id < 1 || id > MaxItemId || seen.contains(id))
                return "an item number is out of range or repeated";
            seen.insert(id);
            ids.append(id);
            p += sizeof(qint64);
            before.append(DocIndexRecord::fromBytes(QByteArray::fromRawData(p, DocIndexRecord::Size)));
            p += DocIndexRecord::Size;
            after.append(DocIndexRecord::fromBytes(QByteArray::fromRawData(p, DocIndexRecord::Size)));
            p += DocIndexRecord::Size;
            digests.append(qFromLittleEndian<quint64>(p));
        }
        const QList<DocIndexRecord> now = fileRecords(bank, kind, ids);
        DataFiles bins;
        for (int i = 0; i < ids.size(); ++i) {
            if (now[i] == after[i])
                continue; // written before the process ended
            if (!(now[i] == before[i]))
                return "the index file moved on since its write";
            quint64 digest = 0;
            if (!documentsDigest(bank, kind, after[i], bins, digest) || digest != digests[i])
                return "the data files do not hold the bytes its write wrote";
            toWrite.insert({int(k), ids[i]}, after[i]);
        }
    }
    return nullptr;
}

// Whether the bank's note table is the program's (false: none, or another's that a bank which
// cannot be written keeps).
bool ownNotesTable(db::Database& db)
{
    if (!db.hasTable(kRecordNotesTable))
        return false;
    try {
        EnsureRecordNotes(db);
        return true;
    } catch (const db::DbError& e) {
        qWarning("store notes of another shape kept: %s", e.what());
        return false;
    }
}

} // namespace

void EnsureRecordNotes(db::Database& db)
{
    // A kept statement: this runs at every save. An index on the table is another's too: it could
    // refuse the program's rows.
    const QList<QVariantList> objects = db.rows(
        QStringLiteral(
            "select type, name, sql from sqlite_master where name=? collate nocase or tbl_name=? collate nocase"),
        {kRecordNotesTable, kRecordNotesTable});
    if (objects.size() == 1 && objects[0][0].toString() == QLatin1String("table")
        && objects[0][2].toString() == notesTableSql())
        return;
    db::Transaction t(db);
    for (const QVariantList& o : objects) {
        const QString type = o[0].toString();
        if (o[1].toString().compare(kRecordNotesTable, Qt::CaseInsensitive) != 0
            || !QStringList{QStringLiteral("table"), QStringLiteral("view"), QStringLiteral("index")}.contains(type))
            continue; // goes with its table
        qWarning("store notes: %s of another shape replaced", qPrintable(type));
        db.execute(QStringLiteral("drop %1 %2").arg(type, db::Database::quoteIdentifier(o[1].toString())));
    }
    db.execute(notesTableSql());
    t.commit();
}

QString RecordNotesSchema()
{
    return notesTableSql();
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
        DataFiles bins;
        for (int i = 0; i < ids.size(); ++i) {
            const DocIndexRecord after = pending.recs.value({int(kind), ids[i]});
            // The bytes just synced, read back from the page cache. A document outside its file
            // proves nothing: the replay then refuses the note.
            quint64 digest = 0;
            documentsDigest(bank, kind, after, bins, digest);
            const qint64 id = qToLittleEndian(ids[i]);
            note.append(reinterpret_cast<const char*>(&id), sizeof id);
            note.append(before[i].toBytes());
            note.append(after.toBytes());
            digest = qToLittleEndian(digest);
            note.append(reinterpret_cast<const char*>(&digest), sizeof digest);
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
    if (!ownNotesTable(bank.DBCn))
        return;
    QHash<QPair<int, qint64>, DocIndexRecord> toWrite;
    if (const char* why = unprovable(bank, toWrite))
        qWarning("store note dropped: %s", why);
    else if (!toWrite.isEmpty()) {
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
