#include "core/bank/RowDocs.h"

#include <QDebug>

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
    for (const auto& [kind, id] : pending.order)
        m_bank.DBCn.execute(QStringLiteral("insert into %1 (kind, id, record) values (?,?,?)").arg(notesTable()),
                            {int(kind), id, pending.recs.value({int(kind), id}).toBytes()});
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
    if (!db.hasTable(kRecordNotesTable))
        db.execute(QStringLiteral("create table %1 (kind integer not null, id integer not null, record blob not null, "
                                  "primary key (kind, id))")
                       .arg(notesTable()));
}

void SettleRecordNotes(OpenBank& bank)
{
    bank.storeBatch.settling.clear();
    if (!bank.DBCn.hasTable(kRecordNotesTable))
        return;
    const QList<QVariantList> notes =
        bank.DBCn.rows(QStringLiteral("select kind, id, record from %1").arg(notesTable()));
    for (const QVariantList& n : notes) {
        const int kind = n.at(0).toInt();
        const QByteArray bytes = n.at(2).toByteArray();
        // A note of another shape is none of ours to write.
        if ((kind != int(StoreKind::Dat) && kind != int(StoreKind::Sjk)) || n.at(1).toLongLong() < 1
            || bytes.size() != DocIndexRecord::Size)
            continue;
        bank.storeBatch.settling.insert({kind, n.at(1).toLongLong()}, DocIndexRecord::fromBytes(bytes));
    }
    writeSettling(bank);
}

} // namespace quor
