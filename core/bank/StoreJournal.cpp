#include "core/bank/StoreJournal.h"

#include "core/bank/ContentStore.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>
#include <xxhash.h>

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

// A data file of one kind as a note's digests read it: opened once, its size asked once, its bytes
// read in windows (a batch's documents lie one after another: one read takes many of them).
class DataFile {
public:
    explicit DataFile(const QString& path) : m_file(path)
    {
        if (!m_file.exists())
            return;
        OpenStoreFile(m_file, QIODevice::ReadOnly);
        m_size = m_file.size();
    }
    // The n bytes at 0-based offset from, or nullptr when they do not lie wholly inside the file (as
    // it was when opened); what the file lost since reads as zeros.
    const char* bytes(double from, qint64 count)
    {
        if (m_size < 0 || !(from >= ContainerHeader::Size) || from + double(count) > double(m_size))
            return nullptr;
        const qint64 at = qint64(from);
        if (at < m_at || at + count > m_at + qint64(m_window.size())) {
            m_window.assign(size_t(qMin(qMax(count, kWindow), m_size - at)), '\0');
            m_at = at;
            for (size_t got = 0; got < m_window.size();) {
                const ssize_t r =
                    ::pread(m_file.handle(), m_window.data() + got, m_window.size() - got, off_t(at + qint64(got)));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0)
                    throw Error(QStringLiteral("文件读取失败：") + m_file.fileName() + QStringLiteral("（")
                                + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）"));
                if (r == 0)
                    break;
                got += size_t(r);
            }
        }
        return m_window.data() + (at - m_at);
    }

private:
    static constexpr qint64 kWindow = 1 << 20;
    QFile m_file;
    qint64 m_size = -1; // missing
    qint64 m_at = 0;
    std::vector<char> m_window;
};

// The data files of one kind, each opened once.
using DataFiles = std::map<int, std::unique_ptr<DataFile>>;

// The digest of the bytes the documents rec names hold in its data file, the question's then the
// answer's (XXH64 chained through its seed: about as fast as reading them); false when one of them
// (with its closing zero byte) does not lie wholly inside the file.
bool documentsDigest(OpenBank& bank, StoreKind kind, const DocIndexRecord& rec, DataFiles& bins, quint64& digest)
{
    digest = 0;
    for (const auto& [pos, len] : {std::pair{rec.tiPos, rec.tiLen}, std::pair{rec.daPos, rec.daLen}}) {
        if (!(pos > 0) || !(len > 0))
            continue;
        if (!IsStoredLen(len) || rec.binNo < 1)
            return false;
        std::unique_ptr<DataFile>& bin = bins[rec.binNo];
        if (!bin)
            bin = std::make_unique<DataFile>(BinPath(bank, kind, rec.binNo));
        const qint64 count = qint64(len) + 1;
        const char* bytes = bin->bytes(pos - PosShift(bank, kind) - 1, count);
        if (!bytes)
            return false;
        digest = XXH64(bytes, size_t(count), digest);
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
