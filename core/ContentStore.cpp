/*
 * Reads and writes a bank's document store: an index file of fixed-size records and numbered data
 * files for each of two kinds, dat and sjk. TestTk must succeed first, because it loads the header
 * lengths and shift bytes from which the other functions compute positions. A store runs
 * ScrambleDoc, then AppendToBin, then WriteIdxRec with the returned position; a fetch runs
 * ReadIdxRec and later UnscrambleDoc on the bytes read. Positions are counted from 1, so file
 * offsets are one less. The current header, record and data file number of each kind are globals,
 * reached through side().
 */
#include "core/ContentStore.h"

#include "core/BankState.h"
#include "core/MdlSYS.h"
#include "core/Module1.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace quor {

using ui::ErrorScope;

ContainerHeader DatCdxHead, DatBinHead, SjkCdxHead, SjkBinHead;
QByteArray DatCdxHeadRnd, DatBinHeadRnd, SjkCdxHeadRnd, SjkBinHeadRnd;
int DatCdxHeadLen = 0, DatBinHeadLen = 0, SjkCdxHeadLen = 0, SjkBinHeadLen = 0;
quint8 DatPosShift = 0, SjkPosShift = 0;
DocIndexRecord DatIdxRec, SjkIdxRec;
qint64 DatCdxPos = 0, SjkCdxPos = 0;
std::array<quint8, 96> My96B{};
// A variable rather than a constant, so the limit can be changed at run time; MakeNewBin and
// AppendToBin must see the same value during one store.
qint64 BinRollOverAt = DefaultBinRollOverAt;

namespace {

const QString kUnit = QStringLiteral("/MdlTK");

// Constants of the 96-byte table. Every bank ever written depends on them: never change.
constexpr double kWeightA = 9973;
// The weights, the modulus and the default seed together determine the table, so altering one of
// them makes existing documents unreadable past recovery by UnscrambleDoc.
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

// Advances p past the value, so successive calls lay out fields in file order. getLE leaves its
// pointer alone, which is why the readers spell out offsets and the writers do not.
template <class T>
void putLE(char*& p, T v)
{
    qToLittleEndian<T>(v, p);
    p += sizeof(T);
}

// The bits travel as a 64-bit integer, which fixes the byte order in the file; memcpy reinterprets
// them without breaking the aliasing rules.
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
    // Examples: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3 and fraction 0.5, so the odd floor
    // moves up to -2.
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
    // References to the globals of one kind: assigning through a Side, even a local copy of it,
    // changes the shared state.
    int& headLenCdx;
    int& headLenBin;
    quint8& shift;
    DocIndexRecord& rec;
    qint64& cdxPos;
    int& binNo;
    // Row of table tkbz (field 编号) that keeps the kind's current data file number: 3 for dat, 4
    // for sjk.
    int tkbzRow;
};

Side side(StoreKind kind)
{
    if (kind == StoreKind::Sjk)
        return {SjkCdxHeadLen, SjkBinHeadLen, SjkPosShift, SjkIdxRec, SjkCdxPos, SjkBinNo, 4};
    return {DatCdxHeadLen, DatBinHeadLen, DatPosShift, DatIdxRec, DatCdxPos, DatBinNo, 3};
}

QString storeFile(const QString& name)
{
    return DBDir + QLatin1Char('/') + name;
}

// "what: file (reason)".
Error fileError(const QString& what, const QFile& file)
{
    return Error(what + QStringLiteral("：") + file.fileName() + QStringLiteral("（") + file.errorString() +
                 QStringLiteral("）"));
}

void seekOrThrow(QFile& file, qint64 offset)
{
    if (!file.seek(offset))
        throw fileError(QStringLiteral("文件定位失败"), file);
}

// One of the four first store files as TestTk loads it.
struct Loaded {
    ContainerHeader head;
    QByteArray key;
    bool sound = false;
};

// Returns with sound still false for a damaged file, but throws when the file cannot be opened or
// read. TestTk therefore reports damage itself and leaves the other failures to its ErrorScope.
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
    // The file holds the shift byte XORed with one byte of the key. From here on the header in
    // memory has the plain value, so toBytes() on it does not reproduce the bytes on disk.
    l.head.shift ^= quint8(l.key.at(ContainerHeader::ShiftKeyByte - 1));
    l.sound = true;
    return l;
}

} // namespace

// ---------------------------------------------------------------- file helpers

void OpenStoreFile(QFile& file, int mode)
{
    if (!file.open(QIODevice::OpenMode(mode)))
        throw fileError(QStringLiteral("文件无法打开"), file);
}

// Overwrites in place or extends the file. Throws unless everything was written and flushed, since
// a full disk may only show when Qt's buffer is handed to the system.
void WriteAt(QFile& file, qint64 offset, const QByteArray& bytes)
{
    const qint64 size = file.size();
    // Qt leaves the content between the old end and a later write undefined, so the gap is filled
    // with zeros. Storing index record 5 in a file that ends after record 2 thus makes records 3
    // and 4 all zero.
    if (offset > size) {
        seekOrThrow(file, size);
        const QByteArray gap(offset - size, '\0');
        if (file.write(gap) != gap.size())
            throw fileError(QStringLiteral("文件写入失败"), file);
    }
    seekOrThrow(file, offset);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw fileError(QStringLiteral("文件写入失败"), file);
}

// The result has exactly count bytes whatever the file's length; what lies past the end stays
// zero. The fromBytes functions rely on this for their size precondition.
QByteArray ReadAt(QFile& file, qint64 offset, qint64 count)
{
    QByteArray bytes(count, '\0');
    if (offset < file.size()) {
        seekOrThrow(file, offset);
        const qint64 got = file.read(bytes.data(), count);
        if (got < 0)
            throw fileError(QStringLiteral("文件读取失败"), file);
    }
    return bytes;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    OpenStoreFile(file, QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // readAll cannot report an error, so a partial read shows only as a size that differs from the
    // file's.
    if (bytes.size() != file.size())
        throw fileError(QStringLiteral("文件读取失败"), file);
    return bytes;
}

// Lengths are stored as doubles and may come from a damaged record, so this belongs before any
// conversion to an integer. 2147483646 passes, which leaves room for the padding byte within 31
// bits; -1, 12.5 and NaN do not.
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

// The offsets must mirror toBytes: number at 0, seed at 2, stamp at 3, then four doubles from 7
// on, 39 bytes in all with no padding.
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

bool TestTk()
{
    if (!BankOpen)
        return false;
    bool result = false;
    ErrorScope::run(QStringLiteral("Public Function TestTk() As Boolean") + kUnit, [&](ErrorScope& s) {
        s.step([] { OpenDB(); });
        s.step([&] {
            const QString names[] = {QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"), QStringLiteral("sjk.cdx"),
                                     QStringLiteral("sjk1.bin")};
            for (const QString& name : names) {
                if (!QFileInfo(storeFile(name)).isFile()) {
                    ui::MsgBox(QStringLiteral("题库文件丢失，无法打开题库！"));
                    return;
                }
            }
            // All four files are loaded and checked before a global is touched, so a missing or
            // damaged file leaves the previous values whole. The order matches names[].
            Loaded files[4];
            for (int i = 0; i < 4; ++i)
                files[i] = loadHeader(storeFile(names[i]));
            for (const Loaded& f : files) {
                if (!f.sound) {
                    ui::MsgBox(QStringLiteral("题库文件已损坏，无法打开题库！"));
                    return;
                }
            }
            DatCdxHead = files[0].head;
            DatBinHead = files[1].head;
            SjkCdxHead = files[2].head;
            SjkBinHead = files[3].head;
            DatCdxHeadRnd = files[0].key;
            DatBinHeadRnd = files[1].key;
            SjkCdxHeadRnd = files[2].key;
            SjkBinHeadRnd = files[3].key;
            // The fields take 33 bytes, and one more makes the sum a position counted from 1: with
            // keyLen 100 the length is 134, so the first index record starts at offset 133.
            DatCdxHeadLen = DatCdxHead.keyLen + 34;
            DatBinHeadLen = DatBinHead.keyLen + 34;
            SjkCdxHeadLen = SjkCdxHead.keyLen + 34;
            SjkBinHeadLen = SjkBinHead.keyLen + 34;
            // Only the index files supply the shift of a kind; the shift bytes of the data files
            // stay in their headers.
            DatPosShift = DatCdxHead.shift;
            SjkPosShift = SjkCdxHead.shift;
            result = true;
        });
    });
    return result;
}

// ---------------------------------------------------------------- data files

void MakeNewBin(qint64& pos, const QString& kind, QFile& file)
{
    // Up to and including the limit the caller's file and position stay as they are. Beyond it,
    // both are replaced: file is reopened on the next data file and pos points behind its header.
    if (pos <= BinRollOverAt)
        return;
    const StoreKind k = kind.compare(QLatin1String("sjk"), Qt::CaseInsensitive) == 0 ? StoreKind::Sjk : StoreKind::Dat;
    Side sd = side(k);
    ErrorScope::run(QStringLiteral("Public Sub MakeNewBin(pos, kind, fileNo)") + kUnit, [&](ErrorScope& s) {
        s.step([&] { file.close(); });
        s.step([&] { sd.binNo += 1; });
        QByteArray head;
        s.step([&] {
            // File 1 serves as the pattern because TestTk took headLenBin from it; the copy gives
            // each new data file the same header length, so one value fits them all.
            file.setFileName(BinPath(k, 1));
            OpenStoreFile(file, QIODevice::ReadOnly);
            head = ReadAt(file, 0, sd.headLenBin + 1);
            file.close();
        });
        s.step([&] {
            file.setFileName(BinPath(k, sd.binNo));
            OpenStoreFile(file, QIODevice::ReadWrite);
            WriteAt(file, 0, head);
        });
        s.step([&] { pos = sd.headLenBin + 1; });
        s.step([&] { CloseRS(rsWork1); });
        s.step([&] { rsWork1.open(DBCn, QStringLiteral("select * from tkbz where 编号=?"), {sd.tkbzRow}); });
        s.step([&] {
            // The bank's row follows after the file has its header, so the number recorded there
            // refers to a file already begun.
            rsWork1.setValue(1, QString::number(sd.binNo));
            rsWork1.update();
        });
        s.step([&] { rsWork1.close(); });
    });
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
    // Example with a header length of 134 and 39-byte records: id 3 gives 2 * 39 + 134 = 212,
    // which is read at offset 211.
    return (id - 1) * DocIndexRecord::Size + side(kind).headLenCdx;
}

DocIndexRecord ReadIdxRec(StoreKind kind, qint64 id)
{
    Side sd = side(kind);
    const qint64 pos = IdxRecPos(kind, id);
    QFile file(CdxPath(kind));
    OpenStoreFile(file, QIODevice::ReadOnly);
    // A record not wholly inside the file has no documents.
    DocIndexRecord rec;
    if (pos - 1 + DocIndexRecord::Size <= file.size())
        rec = DocIndexRecord::fromBytes(ReadAt(file, pos - 1, DocIndexRecord::Size));
    // The shared position and record change only after a successful read, and always as a pair.
    sd.cdxPos = pos;
    sd.rec = rec;
    return rec;
}

// Replaces the whole record, so a caller changing one document must pass the other document's
// fields along. The shared copy is updated only once the write has succeeded.
void WriteIdxRec(StoreKind kind, qint64 id, const DocIndexRecord& rec)
{
    Side sd = side(kind);
    const qint64 pos = IdxRecPos(kind, id);
    QFile file(CdxPath(kind));
    OpenStoreFile(file, QIODevice::ReadWrite);
    WriteAt(file, pos - 1, rec.toBytes());
    file.close();
    sd.cdxPos = pos;
    sd.rec = rec;
}

// Returns the position counted from 1 where stored begins. Existing bytes are not overwritten
// while the file stays the same, so a replaced document's old copy remains in it. Without rollOver
// the size limit is not looked at.
qint64 AppendToBin(StoreKind kind, const QByteArray& stored, bool rollOver)
{
    QFile file(BinPath(kind, CurBinNo(kind)));
    OpenStoreFile(file, QIODevice::ReadWrite);
    // In a file of 1000 bytes this is 1001, and the write goes to offset 1000.
    qint64 pos = file.size() + 1;
    if (rollOver) {
        MakeNewBin(pos, StoreKindName(kind), file);
        // A roll-over that was skipped or cancelled half-way must not write at the old position.
        if (!file.isOpen() || pos > BinRollOverAt)
            throw Error(QStringLiteral("文件无法打开：") + file.fileName());
    }
    // WriteAt has flushed the bytes to the system: a record written after this can only point at
    // a complete copy, also when the program dies or the disk is full.
    WriteAt(file, pos - 1, stored);
    file.close();
    return pos;
}

// ---------------------------------------------------------------- scrambling

void Get96B(double seed)
{
    // The sign of the seed is dropped, and zero takes the default. Each call overwrites the one
    // shared table, so it must be used before the next call.
    double s = std::fabs(seed);
    if (s == 0)
        s = kDefaultSeed;
    for (int i = 0; i < 96; ++i) {
        const double u = double(i) + double(i) * double(i) + double(i + 1) * s;
        const double t = kWeightA * std::sin(u) + kWeightB * std::sqrt(u);
        const double q = roundHalfEven(t / kModulus);
        // Subtracting the nearest multiple of 509 leaves at most 254.5 in size, so the rounded
        // value fits a byte. For t = 1000, q is 2 and 1000 - 1018 gives 18.
        My96B[i] = quint8(roundHalfEven(std::fabs(t - kModulus * q)));
    }
}

QByteArray ScrambleDoc(const QByteArray& file, quint8 seed)
{
    QByteArray stored = file;
    // The stored form is one byte longer than the file. The length passed on, and needed again for
    // reading, is the file's own, without this byte.
    stored.append('\0');
    UnscrambleDoc(stored, double(file.size()), seed);
    return stored;
}

// XOR undoes itself, so the same call scrambles and restores, provided len and seed are identical
// both times. Only the first 96 bytes change.
void UnscrambleDoc(QByteArray& stored, double len, quint8 seed)
{
    // Files of 96 bytes or fewer are stored as they are; the negated comparison also turns away a
    // NaN length. The size test keeps the loop inside a truncated buffer.
    if (!(len > 96) || stored.size() < 96)
        return;
    // A 1000-byte file with seed 5 uses the table for 1005.
    Get96B(len + seed);
    char* p = stored.data();
    for (int i = 0; i < 96; ++i)
        p[i] = char(quint8(p[i]) ^ My96B[i]);
}

// ---------------------------------------------------------------- check block

void setWJTCRC(const QString& path)
{
    ErrorScope::run(QStringLiteral("Public Sub setWJTCRC(path)") + kUnit, [&] {
        QFile file(path);
        OpenStoreFile(file, QIODevice::ReadWrite);
        // The sums cover the header as it is on disk now, so it must be final before this runs; a
        // later change to it would leave the block out of step.
        const QByteArray head = ReadAt(file, 0, ContainerHeader::Size);
        const qint32 r = qint32(GetSJS(kCheckLow, kCheckHigh));
        qint32 sum = 0;
        qint32 weighted = 0;
        for (int k = 0; k < ContainerHeader::Size; ++k) {
            const qint32 b = quint8(head.at(k));
            sum += b;
            // Squaring the byte and adding its place: a first byte of 2 adds 7 * 4 + 13 * 1 = 41.
            // Over 33 bytes the total stays near 15 million at most, well within 32 bits.
            weighted += kSquareWeight * b * b + kPositionWeight * (k + 1);
        }
        QByteArray block(16, '\0');
        char* p = block.data();
        putLE<qint32>(p, r);
        putLE<qint32>(p, sum + r);
        putLE<qint32>(p, weighted + r);
        // The root is cut to a whole number before the addend: r = 20000 gives 141 + 1949 = 2090.
        putLE<qint32>(p, qint32(std::sqrt(double(r))) + kRootAddend);
        // The block replaces the 16 bytes right after the header, where the key area begins, so
        // writing the key afterwards would wipe it out.
        WriteAt(file, ContainerHeader::Size, block);
    });
}

} // namespace quor
