#include "core/bank/RowDocs.h"

#include <QDebug>
#include <QtEndian>

namespace quor {

namespace {

QString notesTable()
{
    return db::Database::quoteIdentifier(kRecordNotesTable);
}

// Writes the records waiting in memory; they stay there when the index file does not take them.
void writeSettling(OpenBank& bank)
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

} // namespace

RowDocsWrite::RowDocsWrite(OpenBank& bank) : m_bank(bank), m_tx(bank.DBCn), m_batch(bank) {}

RowDocsWrite::~RowDocsWrite() = default;

void RowDocsWrite::commit()
{
    if (m_done)
        return;
    // The last write's records must be in the index file before its note goes.
    writeSettling(m_bank);
    m_batch.commitData();
    const StoreBatchState& pending = m_bank.storeBatch;
    EnsureRecordNotes(m_bank.DBCn);
    m_bank.DBCn.execute(QStringLiteral("delete from %1").arg(notesTable()));
    // One note per kind, however many records: an import writes thousands.
    QByteArray notes[2];
    for (const auto& [kind, id] : pending.order) {
        QByteArray& n = notes[kind == StoreKind::Sjk ? 1 : 0];
        const qint64 le = qToLittleEndian(id);
        n.append(reinterpret_cast<const char*>(&le), sizeof le);
        n.append(pending.recs.value({int(kind), id}).toBytes());
    }
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const QByteArray& n = notes[kind == StoreKind::Sjk ? 1 : 0];
        if (!n.isEmpty())
            m_bank.DBCn.execute(QStringLiteral("insert into %1 (kind, records) values (?,?)").arg(notesTable()),
                                {int(kind), n});
    }
    m_tx.commit();
    m_done = true;
    const auto recs = pending.recs;
    try {
        m_batch.commitRecords();
    } catch (const std::exception& e) {
        // The rows and their note are committed: the records are read from memory meanwhile.
        for (auto it = recs.cbegin(); it != recs.cend(); ++it)
            m_bank.storeBatch.settling.insert(it.key(), it.value());
        qWarning("index records left to the note: %s", e.what());
    }
}

void EnsureRecordNotes(db::Database& db)
{
    // A kept statement: this runs at every save.
    if (db.scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {kRecordNotesTable})
            .isNull())
        db.execute(QStringLiteral("create table %1 (kind integer primary key, records blob not null)").arg(notesTable()));
}

void SettleRecordNotes(OpenBank& bank)
{
    bank.storeBatch.settling.clear();
    if (!bank.DBCn.hasTable(kRecordNotesTable))
        return;
    const QList<QVariantList> notes = bank.DBCn.rows(QStringLiteral("select kind, records from %1").arg(notesTable()));
    constexpr int entry = int(sizeof(qint64)) + DocIndexRecord::Size;
    for (const QVariantList& n : notes) {
        const int kind = n.at(0).toInt();
        const QByteArray bytes = n.at(1).toByteArray();
        // A note of another shape is none of ours to write.
        if ((kind != int(StoreKind::Dat) && kind != int(StoreKind::Sjk)) || bytes.size() % entry != 0)
            continue;
        for (int at = 0; at < bytes.size(); at += entry) {
            const qint64 id = qFromLittleEndian<qint64>(bytes.constData() + at);
            if (id >= 1)
                bank.storeBatch.settling.insert({kind, id},
                                                DocIndexRecord::fromBytes(bytes.mid(at + int(sizeof(qint64)), DocIndexRecord::Size)));
        }
    }
    writeSettling(bank);
}

} // namespace quor
