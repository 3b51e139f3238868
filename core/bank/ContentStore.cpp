#include "core/bank/ContentStore.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "platform/os/DocumentBytes.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "platform/os/TestPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quor {


namespace {

// Constants of the 96-byte table. Every bank ever written depends on them: never change.
constexpr double kWeightA = 9973;
constexpr double kWeightB = 131;
constexpr double kModulus = 509;
constexpr double kDefaultSeed = 20071;

// Constants of the check block.
constexpr double kCheckLow = 10000;
constexpr double kCheckHigh = 99999;
constexpr qint32 kSquareWeight = 7;
constexpr qint32 kPositionWeight = 13;
constexpr qint32 kRootAddend = 1949;

template <class T>
T getLE(const char* p)
{
    return qFromLittleEndian<T>(p);
}

template <class T>
void putLE(char*& p, T v)
{
    qToLittleEndian<T>(v, p);
    p += sizeof(T);
}

double getDouble(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void putDouble(char*& p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    putLE<quint64>(p, bits);
}

// Halves go to the even neighbour, whatever the floating-point environment says.
double roundHalfEven(double x)
{
    const double f = std::floor(x);
    const double frac = x - f;
    if (frac > 0.5)
        return f + 1;
    if (frac < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Per-kind state, so each operation is written once for both kinds.
struct Side {
    int& headLenCdx;
    int& headLenBin;
    quint8& shift;
    DocIndexRecord& rec;
    qint64& cdxPos;
    int& binNo;
    int tkbzRow;
};

Side side(OpenBank& bank, StoreKind kind)
{
    if (kind == StoreKind::Sjk)
        return {bank.SjkCdxHeadLen, bank.SjkBinHeadLen, bank.SjkPosShift, bank.SjkIdxRec, bank.SjkCdxPos, bank.SjkBinNo, 4};
    return {bank.DatCdxHeadLen, bank.DatBinHeadLen, bank.DatPosShift, bank.DatIdxRec, bank.DatCdxPos, bank.DatBinNo, 3};
}

// The file of that name in dir, in whatever case it lies there; the name itself when none does.
QString storePath(const QString& dir, const QString& name)
{
    const QString found = os::findNoCase(dir.isEmpty() ? QStringLiteral("/") : dir, name);
    return found.isEmpty() ? dir + QLatin1Char('/') + name : found;
}

QString storeFile(OpenBank& bank, const QString& name)
{
    return storePath(bank.DBDir, name);
}

// The kind's data files in dir by number, in whatever case they lie there ("DAT7.BIN" gives 7), from
// one listing of the folder. With anyEntry every entry under such a name counts (a number a new file
// cannot take); otherwise only a file (a link to one too): a link leading nowhere is no data file.
QHash<int, QString> binsOnDisk(const QString& dir, StoreKind kind, bool anyEntry = false)
{
    QHash<int, QString> bins;
    const QStringList names =
        QDir(dir.isEmpty() ? QStringLiteral("/") : dir)
            .entryList(anyEntry ? QDir::AllEntries | QDir::System | QDir::Hidden : QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (const int no = DataFileNumber(name, kind))
            bins.insert(no, name);
    }
    return bins;
}

int highestBinOnDisk(OpenBank& bank, StoreKind kind)
{
    const QHash<int, QString> bins = binsOnDisk(bank.DBDir, kind, true);
    return bins.isEmpty() ? 0 : *std::max_element(bins.keyBegin(), bins.keyEnd());
}

QPair<int, qint64> batchKey(StoreKind kind, qint64 id)
{
    return {int(kind), id};
}

// Writes records into the kind's index file and syncs it. When a write or the sync fails, the old
// records (and the old length) are put back before the failure goes on: a record that did not
// reach the disk must not be read back by this program either.
void writeRecords(OpenBank& bank, StoreKind kind, const QMap<qint64, DocIndexRecord>& recs)
{
    QFile cdx(CdxPath(bank, kind));
    OpenExistingStoreFile(cdx, QIODevice::ReadWrite);
    const qint64 oldSize = cdx.size();
    QList<QPair<qint64, QByteArray>> old;
    for (auto it = recs.cbegin(); it != recs.cend(); ++it) {
        const qint64 offset = IdxRecPos(bank, kind, it.key()) - 1;
        if (offset < oldSize)
            old.append({offset, ReadAt(cdx, offset, qMin<qint64>(DocIndexRecord::Size, oldSize - offset))});
    }
    try {
        for (auto it = recs.cbegin(); it != recs.cend(); ++it)
            WriteAt(cdx, IdxRecPos(bank, kind, it.key()) - 1, it.value().toBytes());
        SyncFile(cdx);
    } catch (...) {
        if (::ftruncate(cdx.handle(), off_t(oldSize)) == 0) {
            for (const auto& [offset, bytes] : std::as_const(old)) {
                if (::pwrite(cdx.handle(), bytes.constData(), size_t(bytes.size()), off_t(offset)) < 0)
                    break; // the failure that brought us here is the one reported
            }
        }
        throw;
    }
}

// One of the four first store files as TestTk loads it.
struct Loaded {
    ContainerHeader head;
    QByteArray key;
    bool sound = false;
};

Loaded loadHeader(const QString& path)
{
    QFile file(path);
    OpenStoreFile(file, QIODevice::ReadOnly);
    Loaded l;
    const QByteArray head = ReadAt(file, 0, ContainerHeader::Size);
    l.head = ContainerHeader::fromBytes(head);
    // Short files read as zeros, so they fail here like a zero keyLen. A key block too short to
    // hold the shift byte, or cut off by the end of the file, is as damaged.
    if (l.head.keyLen < ContainerHeader::ShiftKeyByte || file.size() < ContainerHeader::Size + qint64(l.head.keyLen))
        return l;
    l.key = ReadAt(file, ContainerHeader::Size, l.head.keyLen);
    l.head.shift ^= quint8(l.key.at(ContainerHeader::ShiftKeyByte - 1));
    l.sound = true;
    return l;
}

} // namespace

void StoreBatchState::clear()
{
    dataSynced = false;
    grownCdx.clear();
    dirtyBins.clear();
    order.clear();
    recs.clear();
}

void StoreBatchState::drop()
{
    for (auto it = grownCdx.cbegin(); it != grownCdx.cend(); ++it) {
        if (::truncate(QFile::encodeName(it.key()).constData(), off_t(it.value())) != 0) {
            // Left as records without documents.
        }
    }
    for (auto it = dirtyBins.cbegin(); it != dirtyBins.cend(); ++it) {
        if (::truncate(QFile::encodeName(it.key()).constData(), off_t(it.value())) != 0) {
            // Left as unreferenced bytes.
        }
    }
    clear();
}

// ---------------------------------------------------------------- lengths

bool IsStoredLen(double len)
{
    return std::isfinite(len) && len >= 0 && len < 2147483647.0 && len == std::floor(len);
}

// ---------------------------------------------------------------- records

ContainerHeader ContainerHeader::fromBytes(const QByteArray& bytes)
{
    Q_ASSERT(bytes.size() >= Size);
    const char* p = bytes.constData();
    ContainerHeader h;
    std::memcpy(h.tag.data(), p, 4);
    std::memcpy(h.idBlock.data(), p + 4, 25);
    h.subjectId = quint8(p[29]);
    h.shift = quint8(p[30]);
    h.keyLen = getLE<qint16>(p + 31);
    return h;
}

QByteArray ContainerHeader::toBytes() const
{
    QByteArray bytes(Size, '\0');
    char* p = bytes.data();
    std::memcpy(p, tag.data(), 4);
    std::memcpy(p + 4, idBlock.data(), 25);
    p[29] = char(subjectId);
    p[30] = char(shift);
    p += 31;
    putLE<qint16>(p, keyLen);
    return bytes;
}

DocIndexRecord DocIndexRecord::fromBytes(const QByteArray& bytes)
{
    Q_ASSERT(bytes.size() >= Size);
    const char* p = bytes.constData();
    DocIndexRecord r;
    r.binNo = getLE<qint16>(p);
    r.seed = quint8(p[2]);
    r.stamp = getLE<qint32>(p + 3);
    r.tiPos = getDouble(p + 7);
    r.tiLen = getDouble(p + 15);
    r.daPos = getDouble(p + 23);
    r.daLen = getDouble(p + 31);
    return r;
}

QByteArray DocIndexRecord::toBytes() const
{
    QByteArray bytes(Size, '\0');
    char* p = bytes.data();
    putLE<qint16>(p, binNo);
    *p++ = char(seed);
    putLE<qint32>(p, stamp);
    putDouble(p, tiPos);
    putDouble(p, tiLen);
    putDouble(p, daPos);
    putDouble(p, daLen);
    return bytes;
}

// ---------------------------------------------------------------- opening a bank

QString StoreMissingText(const QString& dir, const QStringList& files, const QStringList& needed)
{
    const QStringList all = needed.isEmpty() ? FirstStoreFileNames() : needed;
    return kStoreMissing
        + QStringLiteral("\n文件夹“%1”中没有题目内容文件 %2。\n题库文件要和它的题目内容文件（%3）在同一个文件夹中："
                         "如果只移动了题库文件，请把原来文件夹中的这些文件复制过来。")
              .arg(QDir::toNativeSeparators(dir), files.join(QStringLiteral("、")), all.join(QStringLiteral("、")));
}

QString StoreDamagedText(const QString& dir, const QStringList& files)
{
    return kStoreDamaged
        + QStringLiteral("\n文件夹“%1”中的题目内容文件 %2 已损坏。")
              .arg(QDir::toNativeSeparators(dir), files.join(QStringLiteral("、")));
}

QString StoreForeignText(const QString& dir, const QStringList& files)
{
    return kStoreForeign
        + QStringLiteral(
              "\n文件夹“%1”中的题目内容文件 %2 是另一个题库的。请把这个题库自己的题目内容文件放回这个文件夹，"
              "或打开这些文件所属的题库。")
              .arg(QDir::toNativeSeparators(dir), files.join(QStringLiteral("、")));
}

QString StoreFileMissingText(const QString& path)
{
    const QFileInfo file(path);
    return QStringLiteral("文件夹“%1”中没有题目内容文件 %2，打开文件失败！")
        .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName());
}

void OpenExistingStoreFile(QFile& file, int mode)
{
    if (!QFileInfo::exists(file.fileName()))
        throw Error(StoreFileMissingText(file.fileName()));
    OpenStoreFile(file, mode | QIODevice::ExistingOnly);
}

namespace {

// A document a record places in a data file: its first byte's offset, its length, its record's seed
// and the offset one past its closing zero byte.
struct PlacedDoc {
    qint64 from = 0;
    qint64 len = 0;
    quint8 seed = 0;
    qint64 end = 0;
};

// What an index file's records say of one data file number they point into: how far its documents
// reach, and the two that end furthest (the last stores into it); whether one of them runs past the end
// of the file there (a copy taken before the later stores, or a file cut short).
struct BinReach {
    qint64 end = 0;
    PlacedDoc last[2];
    bool cutShort = false;
};

// A whole-number offset no file of ours can reach: a position past it is a damaged record.
constexpr double kFarthestOffset = 9007199254740992.0; // 2^53

// One read of the records of the index file at path (records from byte headLen on, positions carrying
// shift): by data file number, what its records with a document say of it. A number appears once a
// record points into it; a document whose place is no place (a length or position not a whole number
// in range, one inside the header) is a damaged record's, left to its fetch; so is one that begins past
// the end of its data file (sizes, by number, of the data files there): the stores after a copy was taken
// go on from its end, so one of them runs over it.
QHash<int, BinReach> recordsReach(const QString& path, qint64 headLen, quint8 shift, const QHash<int, qint64>& sizes)
{
    QHash<int, BinReach> reach;
    QFile cdx(path);
    OpenStoreFile(cdx, QIODevice::ReadOnly);
    const qint64 size = cdx.size();
    constexpr qint64 kChunk = 16384 * qint64(DocIndexRecord::Size);
    for (qint64 at = headLen; at + DocIndexRecord::Size <= size; at += kChunk) {
        const QByteArray block = ReadAt(cdx, at, qMin(kChunk, size - at));
        const char* p = block.constData();
        for (qint64 i = 0; i + DocIndexRecord::Size <= block.size(); i += DocIndexRecord::Size) {
            BinReach* r = nullptr;
            for (const int field : {7, 23}) {
                const double pos = getDouble(p + i + field);
                if (!(pos > 0))
                    continue;
                if (!r)
                    r = &reach[getLE<qint16>(p + i)];
                const double len = getDouble(p + i + field + 8);
                const double from = pos - shift - 1;
                if (!IsStoredLen(len) || from != std::floor(from) || from < ContainerHeader::Size
                    || from > kFarthestOffset)
                    continue;
                const PlacedDoc d{qint64(from), qint64(len), quint8(p[i + 2]), qint64(from) + qint64(len) + 1};
                if (const auto size = sizes.constFind(getLE<qint16>(p + i)); size != sizes.cend() && d.end > *size) {
                    if (d.from > *size)
                        continue;
                    r->cutShort = true;
                }
                r->end = qMax(r->end, d.end);
                if (d.end > r->last[0].end) {
                    r->last[1] = r->last[0];
                    r->last[0] = d;
                } else if (d.end > r->last[1].end) {
                    r->last[1] = d;
                }
            }
        }
    }
    return reach;
}

// Whether the stored document d is what the data file holds there: its closing zero byte, and a
// document's signature once unscrambled.
bool storedThere(QFile& bin, const PlacedDoc& d)
{
    if (ReadAt(bin, d.end - 1, 1) != QByteArray(1, '\0'))
        return false;
    QByteArray head = ReadAt(bin, d.from, qMin<qint64>(d.len, 96));
    UnscrambleDoc(head, double(d.len), d.seed);
    // No document is shorter than its format's signature; the fetch refuses one that is.
    return d.len < 8 || os::documentFormat(head) != os::DocFormat::Unknown;
}

// Whether the data file at path holds what its index says lies there: every document inside it, and
// not other bytes where the two ending furthest lie (a copy of the file taken before the last stores,
// or a copy that went its own way since, holds other bytes there; of two, one odd document is no
// proof). Only those few bytes are read.
bool holdsItsRecords(const QString& path, const BinReach& reach)
{
    if (reach.cutShort)
        return false;
    if (reach.end == 0)
        return true; // only damaged records point here
    QFile bin(path);
    OpenStoreFile(bin, QIODevice::ReadOnly);
    if (reach.end > bin.size())
        return false;
    return storedThere(bin, reach.last[0]) || (reach.last[1].end > 0 && storedThere(bin, reach.last[1]));
}

// The key blocks the bank file records for its store's index files, by kind; none from a bank of an
// older build (or a table that cannot be read: nothing proves the files another bank's then).
QHash<int, QByteArray> recordedIdentities(db::Database& db)
{
    QHash<int, QByteArray> ids;
    try {
        if (!db.hasTable(kStoreIdentityTable))
            return ids;
        for (const QVariantList& r : db.rows(QStringLiteral("select kind, key_block from %1")
                                                 .arg(db::Database::quoteIdentifier(kStoreIdentityTable))))
            ids.insert(r.at(0).toInt(), r.at(1).toByteArray());
    } catch (const db::DbError& e) {
        qWarning("store identity not read: %s", e.what());
        return {};
    }
    return ids;
}

// Whether random bytes now in place are others than those expected: random bytes agree in about one
// place of 256, so most places differing is proof, and a few (a damaged byte) are not.
bool otherBytes(const QByteArray& expected, const QByteArray& now, qsizetype atLeast)
{
    const qsizetype n = qMin(expected.size(), now.size());
    qsizetype differ = 0;
    for (qsizetype i = 0; i < n; ++i)
        differ += expected.at(i) != now.at(i);
    return n >= atLeast && differ * 2 > n;
}

// Whether a key block now in place is another store's than the one recorded.
bool anotherStore(const QByteArray& recorded, const QByteArray& now)
{
    return otherBytes(recorded, now, ContainerHeader::ShiftKeyByte);
}

// Whether a sound later data file belongs with its kind's first one: a roll-over copies the first data
// file's header and key block into the next one. The header's reserved block (bytes 5 to 29) is left
// by the format to whoever made the files and proves nothing.
bool boundDataFile(const Loaded& bin, int no, const Loaded& first)
{
    return no == 1 || !first.sound || !anotherStore(first.key, bin.key);
}

} // namespace

QString ReadStoreHeads(const QString& dir, StoreHeads& heads, db::Database* probe, int datBinNo, int sjkBinNo)
{
    Loaded files[4];
    QStringList missing, damaged, needed;
    // Each kind's data files up to its current one that lie there, with their heads; its data files
    // on disk by number; what its index's records say of each data file.
    QMap<int, Loaded> present[2];
    QHash<int, QString> bins[2];
    QHash<int, BinReach> reach[2];
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const int k = kind == StoreKind::Sjk ? 1 : 0;
        const int current = k == 1 ? sjkBinNo : datBinNo;
        const QString cdxName = IndexFileName(kind);
        const QString cdx = storePath(dir, cdxName);
        bins[k] = binsOnDisk(dir, kind);
        needed << cdxName;
        if (QFileInfo(cdx).isFile()) {
            files[2 * k] = loadHeader(cdx);
            if (!files[2 * k].sound)
                damaged << cdxName;
        } else {
            missing << cdxName;
        }
        for (int no = 1; no <= current; ++no) {
            if (const auto it = bins[k].constFind(no); it != bins[k].cend())
                present[k].insert(no, loadHeader(dir + u'/' + *it));
        }
        if (present[k].contains(1)) {
            files[2 * k + 1] = present[k].value(1);
            if (!files[2 * k + 1].sound)
                damaged << DataFileName(kind, 1);
        }
        // Every data file up to the current one is made by a roll-over. One that is not there is
        // needed when it is the first or the current one, or when a record points into it; without
        // a sound index every one is taken for needed. A later
        // one without a header holds nothing (an earlier build's roll-over cut off): as if absent.
        QSet<int> absent;
        for (int no = 1; no <= current; ++no) {
            if (!present[k].contains(no) || (no > 1 && !present[k].value(no).sound))
                absent.insert(no);
        }
        if (files[2 * k].sound) {
            QHash<int, qint64> sizes;
            for (auto it = present[k].cbegin(); it != present[k].cend(); ++it)
                sizes.insert(it.key(), QFileInfo(dir + u'/' + bins[k].value(it.key())).size());
            reach[k] = recordsReach(cdx, files[2 * k].head.keyLen + 33, files[2 * k].head.shift, sizes);
        }
        for (int no = 1; no <= current; ++no) {
            if (!absent.contains(no)) {
                needed << DataFileName(kind, no);
            } else if (no == 1 || no == current || !files[2 * k].sound || reach[k].contains(no)) {
                needed << DataFileName(kind, no);
                (present[k].contains(no) ? damaged : missing) << DataFileName(kind, no);
            }
        }
    }
    if (!missing.isEmpty())
        return StoreMissingText(dir, missing, needed);
    if (!damaged.isEmpty())
        return StoreDamagedText(dir, damaged);
    QStringList foreign;
    const QHash<int, QByteArray> recorded = probe ? recordedIdentities(*probe) : QHash<int, QByteArray>();
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const int k = kind == StoreKind::Sjk ? 1 : 0;
        // Refused only on proof: the bank recorded another store's key block for its index file.
        if (const auto it = recorded.constFind(k); it != recorded.cend() && anotherStore(*it, files[2 * k].key)) {
            foreign << IndexFileName(kind);
            continue;
        }
        // Every data file the bank may read or write is of that index file's store: each holds what
        // the index says lies in it (not another bank's, nor a copy of the bank's own from before its
        // last stores, nor a copy's that went its own way), and a later one carries the first one's
        // key block, where the first is the store's.
        bool firstHolds = true;
        for (auto it = present[k].cbegin(); it != present[k].cend(); ++it) {
            if (!it->sound)
                continue;
            const auto placed = reach[k].constFind(it.key());
            const bool holds =
                placed == reach[k].cend() || holdsItsRecords(dir + u'/' + bins[k].value(it.key()), *placed);
            if (it.key() == 1)
                firstHolds = holds;
            if (!holds || !boundDataFile(*it, it.key(), firstHolds ? files[2 * k + 1] : Loaded()))
                foreign << DataFileName(kind, it.key());
        }
    }
    if (!foreign.isEmpty())
        return StoreForeignText(dir, foreign);
    for (int i = 0; i < 4; ++i) {
        heads.head[i] = files[i].head;
        heads.key[i] = files[i].key;
    }
    return QString();
}

qint64 HighestStoredItem(OpenBank& bank, StoreKind kind)
{
    ReachTestPoint(TestPoint::StoreTopRead, StoreKindName(kind));
    // Read from the end, which is where it lies but after emptied records.
    QFile cdx(CdxPath(bank, kind));
    OpenExistingStoreFile(cdx, QIODevice::ReadOnly);
    const qint64 head = IdxRecPos(bank, kind, 1) - 1;
    const qint64 size = cdx.size();
    if (size < head + DocIndexRecord::Size)
        return 0;
    constexpr qint64 kChunk = 4096 * qint64(DocIndexRecord::Size);
    qint64 records = (size - head) / DocIndexRecord::Size;
    while (records > 0) {
        const qint64 n = qMin<qint64>(records, kChunk / DocIndexRecord::Size);
        const QByteArray block = ReadAt(cdx, head + (records - n) * DocIndexRecord::Size, n * DocIndexRecord::Size);
        for (qint64 i = n - 1; i >= 0; --i) {
            const char* p = block.constData() + i * DocIndexRecord::Size;
            if (getDouble(p + 7) > 0 || getDouble(p + 23) > 0)
                return records - n + i + 1;
        }
        records -= n;
    }
    return 0;
}

namespace {

QString tableOf(StoreKind kind)
{
    return kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
}

// Whether a table of the bank numbers its rows with AUTOINCREMENT: the engine then keeps its counts.
bool hasNumberCounts(db::Database& db)
{
    return !db.scalar(QStringLiteral("select 1 from sqlite_master where name = 'sqlite_sequence'")).isNull();
}

// The count of numbers the engine has given the table's rows (its sqlite_sequence row); 0 without one.
qint64 numberCount(db::Database& db, const QString& table)
{
    if (!hasNumberCounts(db))
        return 0;
    return db.scalar(QStringLiteral("select cast(seq as integer) from sqlite_sequence where name = ? limit 1"), {table})
        .toLongLong();
}

// True when rec has a document lying wholly inside a data file of the store (sizes: the data files'
// sizes as looked up, by number).
bool documentFound(OpenBank& bank, StoreKind kind, const DocIndexRecord& rec, QHash<int, qint64>& sizes)
{
    if (rec.binNo < 1 || rec.binNo > CurBinNo(bank, kind))
        return false;
    if (!sizes.contains(rec.binNo)) {
        const QFileInfo bin(BinPath(bank, kind, rec.binNo));
        sizes.insert(rec.binNo, bin.isFile() ? bin.size() : -1);
    }
    const qint64 size = sizes.value(rec.binNo);
    bool found = false;
    for (const auto& [pos, len] : {std::pair(rec.tiPos, rec.tiLen), std::pair(rec.daPos, rec.daLen)}) {
        if (!(pos > 0) || !IsStoredLen(len))
            continue;
        const double from = pos - PosShift(bank, kind) - 1;
        if (from < ContainerHeader::Size || from + len + 1 > double(size))
            return false;
        found = true;
    }
    return found;
}

// The piece of a row's plain text its question document must hold: the longest run between the
// characters Word ends paragraphs and cells with, its first kMaxProbe characters; empty when no run
// is long enough to tell one question from another.
QString textProbe(const QString& text)
{
    constexpr qsizetype kMinProbe = 2;
    constexpr qsizetype kMaxProbe = 16;
    QStringView best;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i).unicode() >= 0x20)
            continue;
        if (i - start > best.size())
            best = QStringView(text).mid(start, i - start);
        start = i + 1;
    }
    return best.size() < kMinProbe ? QString() : best.left(kMaxProbe).toString();
}

enum class Holds { Yes, No, Unread };

// Whether the question document of rec, lying whole in its data file (documentFound), holds probe as
// a Word file keeps its text: two bytes a character (little-endian), or, for text Word may keep in
// single bytes, one. A document past budget bytes still to read is not read.
Holds documentHolds(OpenBank& bank, StoreKind kind, const DocIndexRecord& rec, const QString& probe, qint64& budget)
{
    if (!(rec.tiPos > 0) || !IsStoredLen(rec.tiLen) || qint64(rec.tiLen) > budget)
        return Holds::Unread;
    budget -= qint64(rec.tiLen);
    QFile bin(BinPath(bank, kind, rec.binNo));
    OpenExistingStoreFile(bin, QIODevice::ReadOnly);
    QByteArray doc = ReadAt(bin, qint64(rec.tiPos) - PosShift(bank, kind) - 1, qint64(rec.tiLen));
    UnscrambleDoc(doc, rec.tiLen, rec.seed);
    QByteArray wide(probe.size() * 2, '\0');
    for (qsizetype i = 0; i < probe.size(); ++i)
        qToLittleEndian<quint16>(probe.at(i).unicode(), wide.data() + 2 * i);
    if (doc.contains(wide))
        return Holds::Yes;
    const bool ascii = std::all_of(probe.cbegin(), probe.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii && doc.contains(probe.toLatin1()) ? Holds::Yes : Holds::No;
}

// Whether the kind's store beside the open bank holds what the bank's rows prove it holds: documents
// of its rows (its highest and others spread over its numbers), none under a number the bank never
// gave, and the rows' own content: each sampled question document read holds a piece of its row's
// plain text, and at least one does. Another bank's store holds the documents of that bank's numbers,
// which may be as many as the bank's, but not its questions.
bool storeProvenByRows(OpenBank& bank, StoreKind kind)
{
    db::Database& db = bank.DBCn;
    const QString table = tableOf(kind);
    // Each alone: the engine finds one end by the key, and scans the table for both at once.
    const QVariant highest = db.scalar(QStringLiteral("select max(库编号) from %1").arg(table));
    if (highest.isNull())
        return false; // no row proves anything
    const qint64 low = db.scalar(QStringLiteral("select min(库编号) from %1").arg(table)).toLongLong();
    const qint64 high = highest.toLongLong();
    if (low < 1 || high > MaxItemId || HighestStoredItem(bank, kind) > qMax(high, numberCount(db, table)))
        return false;
    constexpr int kSamples = 32;
    // What the documents of one opening may cost to read.
    qint64 budget = 32 << 20;
    QFile cdx(CdxPath(bank, kind));
    OpenExistingStoreFile(cdx, QIODevice::ReadOnly);
    QHash<int, qint64> sizes;
    QSet<qint64> asked;
    int held = 0;
    for (int i = 0; i <= kSamples; ++i) {
        const qint64 at = low + qint64(double(high - low) * i / kSamples);
        // The columns by position: a bank may name them its own way.
        const QList<QVariantList> row =
            db.rows(QStringLiteral("select * from %1 where 库编号 >= ? order by 库编号 limit 1").arg(table), {at});
        if (row.isEmpty() || row.front().size() <= colQuestionText)
            return false;
        const qint64 id = row.front().at(colId).toLongLong();
        if (asked.contains(id))
            continue;
        asked.insert(id);
        // A record not wholly inside the index file has no documents.
        const qint64 offset = IdxRecPos(bank, kind, id) - 1;
        if (offset + DocIndexRecord::Size > cdx.size())
            return false;
        const DocIndexRecord rec = DocIndexRecord::fromBytes(ReadAt(cdx, offset, DocIndexRecord::Size));
        if (!documentFound(bank, kind, rec, sizes))
            return false;
        const QString probe = textProbe(row.front().at(colQuestionText).toString());
        if (probe.isEmpty())
            continue;
        switch (documentHolds(bank, kind, rec, probe, budget)) {
        case Holds::Yes:
            ++held;
            break;
        case Holds::No:
            return false;
        case Holds::Unread:
            break;
        }
    }
    return held > 0;
}

} // namespace

void RecordStoreIdentity(db::Database& db, const QList<QPair<StoreKind, QByteArray>>& keyBlocks)
{
    const QString table = db::Database::quoteIdentifier(kStoreIdentityTable);
    db::Transaction t(db);
    db.execute(
        QStringLiteral("create table if not exists %1 (kind integer primary key, key_block blob not null)").arg(table));
    for (const auto& [kind, key] : keyBlocks)
        db.execute(QStringLiteral("insert or replace into %1 (kind, key_block) values (?, ?)").arg(table),
                   {int(kind), key});
    t.commit();
}

void RecordStoreIdentity(OpenBank& bank)
{
    // The store beside a bank file that shares its folder with another is as much the other's.
    if (!OtherBankFiles(bank.DBPath).isEmpty())
        return;
    const QHash<int, QByteArray> recorded = recordedIdentities(bank.DBCn);
    QList<QPair<StoreKind, QByteArray>> proven;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        if (!recorded.contains(int(kind)) && storeProvenByRows(bank, kind))
            proven.append({kind, kind == StoreKind::Sjk ? bank.SjkCdxHeadRnd : bank.DatCdxHeadRnd});
    }
    if (!proven.isEmpty())
        RecordStoreIdentity(bank.DBCn, proven);
}

qint64 KeptNumbers(OpenBank& bank, StoreKind kind)
{
    qint64 kept = HighestStoredItem(bank, kind);
    if (kind == StoreKind::Dat) {
        // A number a paper or a slide set names stands for its question until the paper is gone; one
        // past the limit names none the program can give. Another tool may have written any value.
        for (const QString& table : {QStringLiteral("组卷"), QStringLiteral("投影片")}) {
            const QString sql = QStringLiteral("select max(n) from (select cast(库编号 as integer) as n from %1) "
                                               "where n between 1 and ?")
                                    .arg(db::Database::quoteIdentifier(table));
            kept = qMax(kept, bank.DBCn.scalar(sql, {MaxItemId}).toLongLong());
        }
    }
    return kept;
}

void KeepNumbersPastStore(OpenBank& bank)
{
    // Without AUTOINCREMENT anywhere the engine keeps no count to move.
    if (!hasNumberCounts(bank.DBCn))
        return;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const QString table = tableOf(kind);
        const qint64 kept = KeptNumbers(bank, kind);
        if (kept == 0 || numberCount(bank.DBCn, table) >= kept)
            continue;
        // The engine numbers a new row one past the larger of this and the highest row.
        if (bank.DBCn.execute(QStringLiteral("update sqlite_sequence set seq = ? where name = ?"), {kept, table}) == 0)
            bank.DBCn.execute(QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"), {table, kept});
    }
}

void UseStoreHeads(OpenBank& bank, const StoreHeads& heads)
{
    bank.DatCdxHead = heads.head[0];
    bank.DatBinHead = heads.head[1];
    bank.SjkCdxHead = heads.head[2];
    bank.SjkBinHead = heads.head[3];
    bank.DatCdxHeadRnd = heads.key[0];
    bank.DatBinHeadRnd = heads.key[1];
    bank.SjkCdxHeadRnd = heads.key[2];
    bank.SjkBinHeadRnd = heads.key[3];
    bank.DatCdxHeadLen = bank.DatCdxHead.keyLen + 34;
    bank.DatBinHeadLen = bank.DatBinHead.keyLen + 34;
    bank.SjkCdxHeadLen = bank.SjkCdxHead.keyLen + 34;
    bank.SjkBinHeadLen = bank.SjkBinHead.keyLen + 34;
    bank.DatPosShift = bank.DatCdxHead.shift;
    bank.SjkPosShift = bank.SjkCdxHead.shift;
}

QString UnsoundFirstStoreFile(const QString& dir)
{
    for (const QString& name : FirstStoreFileNames()) {
        const QString path = dir + u'/' + name;
        const Loaded l = loadHeader(path);
        const bool index = name.endsWith(QLatin1String(".cdx"));
        if (!l.sound || QByteArray(l.head.tag.data(), 4) != (index ? QByteArray("CDX.") : QByteArray("BIN.")))
            return path;
    }
    return {};
}

StoreCheck StoreHeadsCheck(OpenBank& bank, StoreHeads& heads)
{
    return [&bank, &heads](db::Database& probe, int datBinNo, int sjkBinNo) {
        return ReadStoreHeads(QFileInfo(bank.DBPath).absolutePath(), heads, &probe, datBinNo, sjkBinNo);
    };
}

// ---------------------------------------------------------------- data files

int NextBinNo(OpenBank& bank, StoreKind kind)
{
    Side sd = side(bank, kind);
    bool ok = false;
    const int marked =
        bank.DBCn.scalar(QStringLiteral("select id from tkbz where 编号=?"), {sd.tkbzRow}).toString().trimmed().toInt(&ok);
    return qMax(qMax(ok ? marked : 0, sd.binNo), highestBinOnDisk(bank, kind)) + 1;
}

namespace {

// Puts the file at from in the place of to, never over an entry there (whoever made it). A failure
// throws and leaves to as it was.
void placeNew(const QString& from, const QString& to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int err = FileFault ? FileFault(FileOp::Create, to) : 0;
    if (!err && ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // A file system without the flag: a second name made anew never replaces one either.
        if ((err == EINVAL || err == ENOSYS) && ::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            err = 0;
        }
    }
    if (err)
        throw Error(WriteFailureText(err, to));
}

// Makes the data file at target holding head, whole or not at all: built under its build name beside
// it, synced, then put in place. A file under the build name is a roll-over's that was cut off (the
// store's lock keeps every other writer of the folder's store out): it goes first.
void makeDataFile(const QString& building, const QString& target, const QByteArray& head)
{
    if (::unlink(QFile::encodeName(building).constData()) != 0 && errno != ENOENT)
        throw Error(WriteFailureText(errno, building));
    try {
        QFile fresh(building);
        OpenStoreFile(fresh, QIODevice::ReadWrite | QIODevice::NewOnly);
        WriteAt(fresh, 0, head);
        SyncFile(fresh);
        fresh.close();
        placeNew(building, target);
    } catch (...) {
        ::unlink(QFile::encodeName(building).constData());
        throw;
    }
}

} // namespace

void MakeNewBin(OpenBank& bank, qint64& pos, const QString& kind, QFile& file)
{
    if (pos <= bank.BinRollOverAt)
        return;
    const StoreKind k = kind.compare(QLatin1String("sjk"), Qt::CaseInsensitive) == 0 ? StoreKind::Sjk : StoreKind::Dat;
    Side sd = side(bank, k);
    // Past every number in use, also one a half-done roll-over or another program left behind.
    const int next = NextBinNo(bank, k);
    if (next > MaxBinNo)
        throw Error(QStringLiteral("题库数据文件已达到最大数目，无法继续保存！"));
    QByteArray head;
    {
        QFile first(BinPath(bank, k, 1));
        OpenStoreFile(first, QIODevice::ReadOnly);
        head = ReadAt(first, 0, sd.headLenBin + 1);
    }
    const QString target = bank.DBDir + u'/' + DataFileName(k, next);
    makeDataFile(bank.DBDir + u'/' + DataFileBuildName(k, next), target, head);
    SyncDir(bank.DBDir);
    if (const int err = FileFault ? FileFault(FileOp::Marker, QStringLiteral("tkbz")) : 0)
        throw Error(QStringLiteral("题库标记无法更新：") + QString::fromLocal8Bit(std::strerror(err)));
    if (bank.DBCn.execute(QStringLiteral("update tkbz set id=? where 编号=?"), {QString::number(next), sd.tkbzRow}) != 1)
        throw Error(QStringLiteral("题库标记无法更新：tkbz ") + QString::number(sd.tkbzRow));
    // Both on disk: only now does the program move on to the new file.
    sd.binNo = next;
    file.close();
    file.setFileName(target);
    OpenStoreFile(file, QIODevice::ReadWrite);
    pos = sd.headLenBin + 1;
}

QString CdxPath(OpenBank& bank, StoreKind kind)
{
    return storeFile(bank, IndexFileName(kind));
}

QString BinPath(OpenBank& bank, StoreKind kind, int no)
{
    return storeFile(bank, DataFileName(kind, no));
}

quint8 PosShift(OpenBank& bank, StoreKind kind)
{
    return side(bank, kind).shift;
}

int CurBinNo(OpenBank& bank, StoreKind kind)
{
    return side(bank, kind).binNo;
}

QString ItemIdPastLimitText(qint64 id)
{
    return QStringLiteral("库编号%1超出了本程序能使用的范围（最大为%2），这个编号的题目或试卷不能保存，也不能读取。"
                          "如果是另一个程序把 sqlite_sequence 中的编号计数改大了，请在查询窗口中把它改回题库中用过的"
                          "最大编号。")
        .arg(id)
        .arg(MaxItemId);
}

qint64 IdxRecPos(OpenBank& bank, StoreKind kind, qint64 id)
{
    // Item numbers start at 1: anything less would address the header.
    if (id < 1)
        throw Error(QStringLiteral("无效的库编号：") + QString::number(id));
    if (id > MaxItemId)
        throw Error(ItemIdPastLimitText(id));
    return (id - 1) * DocIndexRecord::Size + side(bank, kind).headLenCdx;
}

DocIndexRecord ReadIdxRec(OpenBank& bank, StoreKind kind, qint64 id)
{
    Side sd = side(bank, kind);
    const qint64 pos = IdxRecPos(bank, kind, id);
    DocIndexRecord rec;
    const auto key = batchKey(kind, id);
    if (const auto pending = bank.storeBatch.recs.constFind(key); pending != bank.storeBatch.recs.cend()) {
        rec = *pending;
    } else if (const auto noted = bank.storeBatch.settling.constFind(key); noted != bank.storeBatch.settling.cend()) {
        rec = *noted;
    } else {
        QFile file(CdxPath(bank, kind));
        OpenStoreFile(file, QIODevice::ReadOnly);
        // A record not wholly inside the file has no documents.
        if (pos - 1 + DocIndexRecord::Size <= file.size())
            rec = DocIndexRecord::fromBytes(ReadAt(file, pos - 1, DocIndexRecord::Size));
    }
    sd.cdxPos = pos;
    sd.rec = rec;
    return rec;
}

void WriteIdxRec(OpenBank& bank, StoreKind kind, qint64 id, const DocIndexRecord& rec)
{
    Side sd = side(bank, kind);
    const qint64 pos = IdxRecPos(bank, kind, id);
    if (bank.storeBatch.depth > 0) {
        const auto key = batchKey(kind, id);
        if (!bank.storeBatch.recs.contains(key))
            bank.storeBatch.order.append({kind, id});
        bank.storeBatch.recs.insert(key, rec);
    } else {
        writeRecords(bank, kind, {{id, rec}});
    }
    sd.cdxPos = pos;
    sd.rec = rec;
}

qint64 AppendToBin(OpenBank& bank, StoreKind kind, const QByteArray& stored, bool rollOver)
{
    QFile file(BinPath(bank, kind, CurBinNo(bank, kind)));
    // A data file is made only by a roll-over: one that went missing stops the store.
    OpenExistingStoreFile(file, QIODevice::ReadWrite);
    qint64 pos = file.size() + 1;
    if (rollOver) {
        MakeNewBin(bank, pos, StoreKindName(kind), file);
        // Never write past the threshold, whatever a roll-over left.
        if (!file.isOpen() || pos > bank.BinRollOverAt)
            throw Error(QStringLiteral("文件无法打开：") + file.fileName());
    }
    try {
        WriteAt(file, pos - 1, stored);
        if (bank.storeBatch.depth > 0) {
            if (!bank.storeBatch.dirtyBins.contains(file.fileName()))
                bank.storeBatch.dirtyBins.insert(file.fileName(), pos - 1);
        } else
            SyncFile(file);
    } catch (...) {
        // Give back what a full disk took; nothing points at these bytes.
        if (::ftruncate(file.handle(), off_t(pos - 1)) != 0) {
            // Left as unreferenced bytes; the write's own failure is what the caller hears of.
        }
        throw;
    }
    return pos;
}

StoreBatch::StoreBatch(OpenBank& bank) : m_bank(bank), m_outer(bank.storeBatch.depth == 0)
{
    ++m_bank.storeBatch.depth;
}

StoreBatch::~StoreBatch()
{
    --m_bank.storeBatch.depth;
    if (m_outer && !m_done)
        m_bank.storeBatch.drop();
}

void StoreBatch::commit()
{
    if (m_done)
        return;
    if (!m_outer) {
        m_done = true;
        return;
    }
    commitData();
    writeRecords(false);
}

void StoreBatch::commitData()
{
    if (m_done || !m_outer || m_bank.storeBatch.dataSynced)
        return;
    try {
        for (auto it = m_bank.storeBatch.dirtyBins.cbegin(); it != m_bank.storeBatch.dirtyBins.cend(); ++it) {
            QFile bin(it.key());
            OpenExistingStoreFile(bin, QIODevice::ReadWrite);
            SyncFile(bin);
        }
        // Room for the records in the index files, taken now: a disk too full to hold them stops the
        // write before the rows commit. Records without documents (zeros) until they are written.
        for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
            qint64 top = 0;
            for (const auto& [k, id] : std::as_const(m_bank.storeBatch.order))
                if (k == kind)
                    top = qMax(top, id);
            if (top == 0)
                continue;
            QFile cdx(CdxPath(m_bank, kind));
            OpenExistingStoreFile(cdx, QIODevice::ReadWrite);
            const qint64 size = cdx.size();
            const qint64 end = IdxRecPos(m_bank, kind, top) - 1 + DocIndexRecord::Size;
            if (end <= size)
                continue;
            m_bank.storeBatch.grownCdx.insert(cdx.fileName(), size);
            // In pieces: a gap left by a raised count is never built in memory.
            constexpr qint64 kPiece = 1 << 20;
            const QByteArray zeros(int(qMin(kPiece, end - size)), '\0');
            for (qint64 at = size; at < end; at += kPiece)
                WriteAt(cdx, at, at + kPiece <= end ? zeros : zeros.left(int(end - at)));
        }
    } catch (...) {
        m_done = true;
        m_bank.storeBatch.drop();
        throw;
    }
    m_bank.storeBatch.dataSynced = true;
}

void StoreBatch::commitRecords()
{
    if (m_done || !m_outer)
        return;
    commitData();
    writeRecords(true);
}

void StoreBatch::writeRecords(bool dataReferenced)
{
    m_done = true;
    // Data first, then the records that point at it, each synced before the next.
    bool written = false;
    try {
        for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
            QMap<qint64, DocIndexRecord> recs;
            for (const auto& [k, id] : std::as_const(m_bank.storeBatch.order)) {
                if (k == kind)
                    recs.insert(id, m_bank.storeBatch.recs.value(batchKey(k, id)));
            }
            if (!recs.isEmpty()) {
                quor::writeRecords(m_bank, kind, recs);
                written = true;
            }
        }
    } catch (...) {
        // Appended bytes go back only while nothing that may point at them was written.
        if (written || dataReferenced)
            m_bank.storeBatch.clear();
        else
            m_bank.storeBatch.drop();
        throw;
    }
    m_bank.storeBatch.clear();
}

// ---------------------------------------------------------------- scrambling

namespace {

// The 96-byte table of seed.
std::array<quint8, 96> table96(double seed)
{
    std::array<quint8, 96> table;
    double s = std::fabs(seed);
    if (s == 0)
        s = kDefaultSeed;
    for (int i = 0; i < 96; ++i) {
        const double u = double(i) + double(i) * double(i) + double(i + 1) * s;
        const double t = kWeightA * std::sin(u) + kWeightB * std::sqrt(u);
        const double q = roundHalfEven(t / kModulus);
        table[i] = quint8(roundHalfEven(std::fabs(t - kModulus * q)));
    }
    return table;
}

} // namespace

void Get96B(OpenBank& bank, double seed)
{
    bank.My96B = table96(seed);
}

QByteArray ScrambleDoc(const QByteArray& file, quint8 seed)
{
    QByteArray stored = file;
    stored.append('\0');
    UnscrambleDoc(stored, double(file.size()), seed);
    return stored;
}

void UnscrambleDoc(QByteArray& stored, double len, quint8 seed)
{
    if (!(len > 96) || stored.size() < 96)
        return;
    const std::array<quint8, 96> table = table96(len + seed);
    char* p = stored.data();
    for (int i = 0; i < 96; ++i)
        p[i] = char(quint8(p[i]) ^ table[i]);
}

// ---------------------------------------------------------------- check block

void setWJTCRC(const QString& path)
{
    QFile file(path);
    OpenStoreFile(file, QIODevice::ReadWrite);
    const QByteArray head = ReadAt(file, 0, ContainerHeader::Size);
    const qint32 r = qint32(GetSJS(kCheckLow, kCheckHigh));
    qint32 sum = 0;
    qint32 weighted = 0;
    for (int k = 0; k < ContainerHeader::Size; ++k) {
        const qint32 b = quint8(head.at(k));
        sum += b;
        weighted += kSquareWeight * b * b + kPositionWeight * (k + 1);
    }
    QByteArray block(16, '\0');
    char* p = block.data();
    putLE<qint32>(p, r);
    putLE<qint32>(p, sum + r);
    putLE<qint32>(p, weighted + r);
    putLE<qint32>(p, qint32(std::sqrt(double(r))) + kRootAddend);
    WriteAt(file, ContainerHeader::Size, block);
}

} // namespace quor
