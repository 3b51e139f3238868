#pragma once
// The byte layouts of the content store's headers and index records, and its two kinds.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <array>

namespace quor {

// The bank table that records its store's index key blocks (ContentStore), the program's to write.
inline const QString kStoreIdentityTable = QStringLiteral("store_identity");

// 33 bytes at the start of every store file, packed little-endian.
struct ContainerHeader {
    static constexpr int Size = 33;
    // Key-block byte (1-based) that hides the position shift.
    static constexpr int ShiftKeyByte = 27;
    std::array<char, 4> tag{};            // "CDX." in an index file, "BIN." in a data file
    std::array<quint8, 25> idBlock{};     // written when the bank is made; not interpreted here
    quint8 subjectId = 0;                 // the bank's subject id, the same in all four files
    quint8 shift = 0;                     // position shift, stored XORed with key-block byte 27
    qint16 keyLen = 0;                    // length N of the key block that follows

    static ContainerHeader fromBytes(const QByteArray& bytes); // bytes.size() >= Size
    QByteArray toBytes() const;
};

// 39 bytes per item in an index file, packed little-endian. Positions carry the bank's position
// shift; a position not above 0 means "no document".
struct DocIndexRecord {
    static constexpr int Size = 39;
    qint16 binNo = 0;   // data file holding both documents
    quint8 seed = 0;    // seed of the 96-byte table of both documents
    qint32 stamp = 0;   // carried unchanged by every rewrite
    double tiPos = 0;
    double tiLen = 0;
    double daPos = 0;
    double daLen = 0;

    static DocIndexRecord fromBytes(const QByteArray& bytes); // bytes.size() >= Size
    QByteArray toBytes() const;
    bool operator==(const DocIndexRecord&) const = default;
};

// Data file numbers are 16-bit in the index records.
inline constexpr int MaxBinNo = 32767;

// The two kinds of store: questions (table timu) and original papers (table sjk).
enum class StoreKind { Dat, Sjk };

// Pending work of the open bank's outermost StoreBatch.
struct StoreBatchState {
    int depth = 0;
    // Data files appended to, with their length before the batch's first append.
    QHash<QString, qint64> dirtyBins;
    // (kind, id) -> record, in the order first written.
    QList<QPair<StoreKind, qint64>> order;
    QHash<QPair<int, qint64>, DocIndexRecord> recs;
    // Whether the appended data files were synced already (StoreBatch::commitData).
    bool dataSynced = false;
    // Index files made longer for the batch's records before its rows commit, with their length before.
    QHash<QString, qint64> grownCdx;
    // Records of rows committed with their note whose index file could not be written yet: read in
    // their place until they are (RowDocsWrite, ReplayStoreJournal). Outlives a batch.
    QHash<QPair<int, qint64>, DocIndexRecord> settling;

    void clear();
    // A batch that writes no records gives back what it appended: nothing points there.
    void drop();
};

} // namespace quor
