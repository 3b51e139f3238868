#include "core/bank/ContentStore.h"

#include "core/bank/BankReplace.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/Module1.h"
#include "platform/os/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <cmath>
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

Side side(StoreKind kind)
{
    if (kind == StoreKind::Sjk)
        return {CurrentBank().SjkCdxHeadLen, CurrentBank().SjkBinHeadLen, CurrentBank().SjkPosShift, CurrentBank().SjkIdxRec, CurrentBank().SjkCdxPos, CurrentBank().SjkBinNo, 4};
    return {CurrentBank().DatCdxHeadLen, CurrentBank().DatBinHeadLen, CurrentBank().DatPosShift, CurrentBank().DatIdxRec, CurrentBank().DatCdxPos, CurrentBank().DatBinNo, 3};
}

QString storeFile(const QString& name)
{
    return CurrentBank().DBDir + QLatin1Char('/') + name;
}

// Data file numbers found on disk for the kind ("dat7.bin" gives 7).
int highestBinOnDisk(StoreKind kind)
{
    const QRegularExpression re(QStringLiteral("^%1([0-9]{1,9})\\.bin$").arg(StoreKindName(kind)),
                                QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    const QStringList names = QDir(CurrentBank().DBDir).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = re.match(name);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    return highest;
}

// Pending work of the outermost StoreBatch.
struct Batch {
    int depth = 0;
    // Data files appended to, with their length before the batch's first append.
    QHash<QString, qint64> dirtyBins;
    // (kind, id) -> record, in the order first written.
    QList<QPair<StoreKind, qint64>> order;
    QHash<QPair<int, qint64>, DocIndexRecord> recs;

    void clear()
    {
        dirtyBins.clear();
        order.clear();
        recs.clear();
    }
    // A batch that writes no records gives back what it appended: nothing points there.
    void drop()
    {
        for (auto it = dirtyBins.cbegin(); it != dirtyBins.cend(); ++it) {
            if (::truncate(QFile::encodeName(it.key()).constData(), off_t(it.value())) != 0) {
                // Left as unreferenced bytes.
            }
        }
        clear();
    }
};
Batch g_batch;

QPair<int, qint64> batchKey(StoreKind kind, qint64 id)
{
    return {int(kind), id};
}

// Writes records into the kind's index file and syncs it. When a write or the sync fails, the old
// records (and the old length) are put back before the failure goes on: a record that did not
// reach the disk must not be read back by this program either.
void writeRecords(StoreKind kind, const QMap<qint64, DocIndexRecord>& recs)
{
    QFile cdx(CdxPath(kind));
    OpenStoreFile(cdx, QIODevice::ReadWrite);
    const qint64 oldSize = cdx.size();
    QList<QPair<qint64, QByteArray>> old;
    for (auto it = recs.cbegin(); it != recs.cend(); ++it) {
        const qint64 offset = IdxRecPos(kind, it.key()) - 1;
        if (offset < oldSize)
            old.append({offset, ReadAt(cdx, offset, qMin<qint64>(DocIndexRecord::Size, oldSize - offset))});
    }
    try {
        for (auto it = recs.cbegin(); it != recs.cend(); ++it)
            WriteAt(cdx, IdxRecPos(kind, it.key()) - 1, it.value().toBytes());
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

QString LoadStoreHeads()
{
    const QString names[] = {QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"), QStringLiteral("sjk.cdx"),
                             QStringLiteral("sjk1.bin")};
    for (const QString& name : names) {
        if (!QFileInfo(storeFile(name)).isFile())
            return kStoreMissing;
    }
    Loaded files[4];
    for (int i = 0; i < 4; ++i)
        files[i] = loadHeader(storeFile(names[i]));
    for (const Loaded& f : files) {
        if (!f.sound)
            return kStoreDamaged;
    }
    CurrentBank().DatCdxHead = files[0].head;
    CurrentBank().DatBinHead = files[1].head;
    CurrentBank().SjkCdxHead = files[2].head;
    CurrentBank().SjkBinHead = files[3].head;
    CurrentBank().DatCdxHeadRnd = files[0].key;
    CurrentBank().DatBinHeadRnd = files[1].key;
    CurrentBank().SjkCdxHeadRnd = files[2].key;
    CurrentBank().SjkBinHeadRnd = files[3].key;
    CurrentBank().DatCdxHeadLen = CurrentBank().DatCdxHead.keyLen + 34;
    CurrentBank().DatBinHeadLen = CurrentBank().DatBinHead.keyLen + 34;
    CurrentBank().SjkCdxHeadLen = CurrentBank().SjkCdxHead.keyLen + 34;
    CurrentBank().SjkBinHeadLen = CurrentBank().SjkBinHead.keyLen + 34;
    CurrentBank().DatPosShift = CurrentBank().DatCdxHead.shift;
    CurrentBank().SjkPosShift = CurrentBank().SjkCdxHead.shift;
    return QString();
}

BankOpenResult TestTk()
{
    if (!CurrentBank().BankOpen)
        return {};
    // A replacement of the bank's files that was cut off is finished or undone first.
    if (!CurrentBank().DBPath.isEmpty() && QFileInfo(CurrentBank().DBPath).absoluteDir().exists())
        RecoverBankFolder(CurrentBank(), QFileInfo(CurrentBank().DBPath).absolutePath());
    // OpenDB refuses, each with its own message, a missing file, a bank in use, a file that is no
    // bank and bad data-file numbers; the bank open before stays as it was.
    BankOpenResult r = OpenDB();
    if (!r.opened)
        return r;
    r.message = LoadStoreHeads();
    r.opened = r.message.isEmpty();
    return r;
}

// ---------------------------------------------------------------- data files

int NextBinNo(StoreKind kind)
{
    Side sd = side(kind);
    bool ok = false;
    const int marked =
        CurrentBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=?"), {sd.tkbzRow}).toString().trimmed().toInt(&ok);
    return qMax(qMax(ok ? marked : 0, sd.binNo), highestBinOnDisk(kind)) + 1;
}

void MakeNewBin(qint64& pos, const QString& kind, QFile& file)
{
    if (pos <= CurrentBank().BinRollOverAt)
        return;
    const StoreKind k = kind.compare(QLatin1String("sjk"), Qt::CaseInsensitive) == 0 ? StoreKind::Sjk : StoreKind::Dat;
    Side sd = side(k);
    // Past every number in use, also one a half-done roll-over or another program left behind.
    const int next = NextBinNo(k);
    if (next > MaxBinNo)
        throw Error(QStringLiteral("题库数据文件已达到最大数目，无法继续保存！"));
    QByteArray head;
    {
        QFile first(BinPath(k, 1));
        OpenStoreFile(first, QIODevice::ReadOnly);
        head = ReadAt(first, 0, sd.headLenBin + 1);
    }
    {
        QFile fresh(BinPath(k, next));
        // NewOnly: a file of that name, whoever made it, is never written over.
        OpenStoreFile(fresh, QIODevice::ReadWrite | QIODevice::NewOnly);
        WriteAt(fresh, 0, head);
        SyncFile(fresh);
    }
    SyncDir(CurrentBank().DBDir);
    if (const int err = FileFault ? FileFault(FileOp::Marker, QStringLiteral("tkbz")) : 0)
        throw Error(QStringLiteral("题库标记无法更新：") + QString::fromLocal8Bit(std::strerror(err)));
    if (CurrentBank().DBCn.execute(QStringLiteral("update tkbz set id=? where 编号=?"), {QString::number(next), sd.tkbzRow}) != 1)
        throw Error(QStringLiteral("题库标记无法更新：tkbz ") + QString::number(sd.tkbzRow));
    // Both on disk: only now does the program move on to the new file.
    sd.binNo = next;
    file.close();
    file.setFileName(BinPath(k, next));
    OpenStoreFile(file, QIODevice::ReadWrite);
    pos = sd.headLenBin + 1;
}

QString StoreKindName(StoreKind kind)
{
    return kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("dat");
}

QString CdxPath(StoreKind kind)
{
    return storeFile(StoreKindName(kind) + QStringLiteral(".cdx"));
}

QString BinPath(StoreKind kind, int no)
{
    return storeFile(StoreKindName(kind) + QString::number(no) + QStringLiteral(".bin"));
}

quint8 PosShift(StoreKind kind)
{
    return side(kind).shift;
}

int CurBinNo(StoreKind kind)
{
    return side(kind).binNo;
}

qint64 IdxRecPos(StoreKind kind, qint64 id)
{
    // Item numbers start at 1: anything less would address the header.
    if (id < 1)
        throw Error(QStringLiteral("无效的库编号：") + QString::number(id));
    return (id - 1) * DocIndexRecord::Size + side(kind).headLenCdx;
}

DocIndexRecord ReadIdxRec(StoreKind kind, qint64 id)
{
    Side sd = side(kind);
    const qint64 pos = IdxRecPos(kind, id);
    DocIndexRecord rec;
    const auto pending = g_batch.recs.constFind(batchKey(kind, id));
    if (pending != g_batch.recs.cend()) {
        rec = *pending;
    } else {
        QFile file(CdxPath(kind));
        OpenStoreFile(file, QIODevice::ReadOnly);
        // A record not wholly inside the file has no documents.
        if (pos - 1 + DocIndexRecord::Size <= file.size())
            rec = DocIndexRecord::fromBytes(ReadAt(file, pos - 1, DocIndexRecord::Size));
    }
    sd.cdxPos = pos;
    sd.rec = rec;
    return rec;
}

void WriteIdxRec(StoreKind kind, qint64 id, const DocIndexRecord& rec)
{
    Side sd = side(kind);
    const qint64 pos = IdxRecPos(kind, id);
    if (g_batch.depth > 0) {
        const auto key = batchKey(kind, id);
        if (!g_batch.recs.contains(key))
            g_batch.order.append({kind, id});
        g_batch.recs.insert(key, rec);
    } else {
        writeRecords(kind, {{id, rec}});
    }
    sd.cdxPos = pos;
    sd.rec = rec;
}

qint64 AppendToBin(StoreKind kind, const QByteArray& stored, bool rollOver)
{
    QFile file(BinPath(kind, CurBinNo(kind)));
    OpenStoreFile(file, QIODevice::ReadWrite);
    qint64 pos = file.size() + 1;
    if (rollOver) {
        MakeNewBin(pos, StoreKindName(kind), file);
        // Never write past the threshold, whatever a roll-over left.
        if (!file.isOpen() || pos > CurrentBank().BinRollOverAt)
            throw Error(QStringLiteral("文件无法打开：") + file.fileName());
    }
    try {
        WriteAt(file, pos - 1, stored);
        if (g_batch.depth > 0) {
            if (!g_batch.dirtyBins.contains(file.fileName()))
                g_batch.dirtyBins.insert(file.fileName(), pos - 1);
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

StoreBatch::StoreBatch() : m_outer(g_batch.depth == 0)
{
    ++g_batch.depth;
}

StoreBatch::~StoreBatch()
{
    --g_batch.depth;
    if (m_outer && !m_done)
        g_batch.drop();
}

void StoreBatch::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_outer)
        return;
    // Data first, then the records that point at it, each synced before the next.
    bool written = false;
    try {
        for (auto it = g_batch.dirtyBins.cbegin(); it != g_batch.dirtyBins.cend(); ++it) {
            QFile bin(it.key());
            OpenStoreFile(bin, QIODevice::ReadWrite);
            SyncFile(bin);
        }
        for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
            QMap<qint64, DocIndexRecord> recs;
            for (const auto& [k, id] : std::as_const(g_batch.order)) {
                if (k == kind)
                    recs.insert(id, g_batch.recs.value(batchKey(k, id)));
            }
            if (!recs.isEmpty()) {
                writeRecords(kind, recs);
                written = true;
            }
        }
    } catch (...) {
        // Appended bytes go back only while no record that may point at them was written.
        if (written)
            g_batch.clear();
        else
            g_batch.drop();
        throw;
    }
    g_batch.clear();
}

// ---------------------------------------------------------------- scrambling

void Get96B(double seed)
{
    double s = std::fabs(seed);
    if (s == 0)
        s = kDefaultSeed;
    for (int i = 0; i < 96; ++i) {
        const double u = double(i) + double(i) * double(i) + double(i + 1) * s;
        const double t = kWeightA * std::sin(u) + kWeightB * std::sqrt(u);
        const double q = roundHalfEven(t / kModulus);
        CurrentBank().My96B[i] = quint8(roundHalfEven(std::fabs(t - kModulus * q)));
    }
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
    Get96B(len + seed);
    char* p = stored.data();
    for (int i = 0; i < 96; ++i)
        p[i] = char(quint8(p[i]) ^ CurrentBank().My96B[i]);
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
