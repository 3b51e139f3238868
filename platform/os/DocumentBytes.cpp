/*
 * Picks a check by the signature at the start of the bytes and tests whether the sizes and
 * positions the document states fit the bytes present. Compound files are tested through their
 * header and first directory sector, zip packages by walking the central directory from the end
 * record; RTF passes on its signature alone. The readers u16, u32 and u64 do not test the range,
 * so each check compares sizes before it reads.
 */
#include "platform/os/DocumentBytes.h"

#include <QFile>
#include <QtEndian>

namespace quor::os {

namespace {

const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const QByteArray kZipLocal("PK\x03\x04", 4);
const QByteArray kZipCentral("PK\x01\x02", 4);
const QByteArray kZipEnd("PK\x05\x06", 4);

constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// The caller makes sure the value lies wholly inside b. The address need not be aligned.
quint16 u16(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint64 u64(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint64>(b.constData() + at); }

bool soundCompound(const QByteArray& b)
{
    constexpr qint64 kHeader = 512;
    if (b.size() < kHeader || u16(b, 0x1C) != 0xFFFE)
        return false;
    const quint16 shift = u16(b, 0x1E);
    if ((shift != 9 && shift != 12) || u16(b, 0x20) != 6)
        return false;
    const qint64 sectorSize = qint64(1) << shift;
    // Sectors that start inside the bytes; sector n starts at (n + 1) * sectorSize.
    const qint64 sectors = (qint64(b.size()) + sectorSize - 1) / sectorSize - 1;
    // With 512-byte sectors, 1300 bytes give (1300 + 511) / 512 - 1 = 2 sectors: 0 and 1 are
    // inside, and sector 1 may be cut short.
    const auto inside = [&](quint32 sector) { return sector <= kMaxRegularSector && qint64(sector) < sectors; };
    // A table that may be absent has one of the two markers instead of a sector number.
    const auto chainStart = [&](quint32 sector) {
        return sector == kEndOfChain || sector == kFreeSector || inside(sector);
    };

    const quint32 fatSectors = u32(b, 0x2C), firstDir = u32(b, 0x30), firstMiniFat = u32(b, 0x3C),
                  miniFatSectors = u32(b, 0x40), firstDifat = u32(b, 0x44), difatSectors = u32(b, 0x48);
    // Every table sector is a sector of its own inside the file.
    if (fatSectors == 0 || qint64(fatSectors) + miniFatSectors + difatSectors + 1 > sectors)
        return false;
    if (!inside(firstDir) || !chainStart(firstMiniFat) || !chainStart(firstDifat))
        return false;
    // The header has room for 109 numbers: the last lies at 0x4C + 4 * 108 = 508 and ends the 512
    // bytes already checked.
    for (quint32 i = 0; i < qMin<quint32>(fatSectors, 109); ++i)
        if (!inside(u32(b, 0x4C + 4 * i)))
            return false;

    // The first directory sector: the root entry first, every stream's start and size inside the file
    // (small streams live in the root's mini stream).
    const qint64 dir = (qint64(firstDir) + 1) * sectorSize;
    const quint32 cutoff = u32(b, 0x38);
    const qint64 bytesInSectors = sectors * sectorSize;
    quint64 miniStream = 0;
    for (qint64 e = dir; e + 128 <= qMin<qint64>(dir + sectorSize, b.size()); e += 128) {
        const quint8 type = quint8(b[e + 0x42]);
        const quint16 nameBytes = u16(b, e + 0x40);
        const quint32 start = u32(b, e + 0x74);
        // With 512-byte sectors only the low four bytes count as the size.
        const quint64 size = shift == 9 ? u32(b, e + 0x78) : u64(b, e + 0x78);
        if (e == dir && type != 5)
            return false;
        if (type == 0)
            continue;
        if (type > 5 || nameBytes > 64 || nameBytes % 2 != 0)
            return false;
        if (type == 5) {
            if (e != dir)
                return false;
            miniStream = size;
        }
        if (type == 1)
            continue;
        // Its start counts within the mini stream, so inside() does not apply. The size test
        // relies on the root entry coming first and having set miniStream.
        if (type == 2 && size < cutoff) {
            if (size > miniStream)
                return false;
            continue;
        }
        if (size > quint64(bytesInSectors) || (size > 0 && !inside(start)))
            return false;
    }
    return true;
}

bool soundZip(const QByteArray& b)
{
    // The end record lies in the last 22 bytes plus a comment of up to 65,535 bytes, plus what may follow.
    const qint64 from = qMax<qint64>(0, b.size() - 22 - 65535 - 16);
    // Without a marker this is -1, which the next test rejects because from is at least 0.
    qint64 end = b.lastIndexOf(kZipEnd);
    if (end < from || end + 22 > b.size())
        return false;
    const quint16 entries = u16(b, end + 10);
    const quint32 dirSize = u32(b, end + 12), dirAt = u32(b, end + 16);
    // Added in 64 bits, so large values cannot wrap round and pass.
    if (entries == 0 || quint64(dirAt) + dirSize > quint64(end))
        return false;
    qint64 at = dirAt;
    for (quint16 i = 0; i < entries; ++i) {
        // The 46 fixed bytes must fit before the end record, which covers the reads below.
        if (at + 46 > end || b.mid(at, 4) != kZipCentral)
            return false;
        const quint32 packed = u32(b, at + 20);
        const quint32 local = u32(b, at + 42);
        // The entry's local header and data come before the central directory.
        if (quint64(local) + 30 + packed > dirAt || b.mid(local, 4) != kZipLocal)
            return false;
        // Name, extra field and comment follow the fixed part: a 19-byte name alone makes the step
        // 65 bytes.
        at += 46 + qint64(u16(b, at + 28)) + u16(b, at + 30) + u16(b, at + 32);
    }
    return at <= end;
}

} // namespace

DocFormat documentFormat(const QByteArray& bytes)
{
    if (bytes.startsWith(kCompoundMagic))
        return DocFormat::Compound;
    if (bytes.startsWith(kZipLocal))
        return DocFormat::Zip;
    if (bytes.startsWith("{\\rtf"))
        return DocFormat::Rtf;
    return DocFormat::Unknown;
}

bool isSoundDocument(const QByteArray& bytes)
{
    switch (documentFormat(bytes)) {
    case DocFormat::Compound:
        return soundCompound(bytes);
    case DocFormat::Zip:
        return soundZip(bytes);
    case DocFormat::Rtf:
        return true;
    case DocFormat::Unknown:
        break;
    }
    return false;
}

bool isSoundDocumentFile(const QString& path)
{
    QFile f(path);
    // The whole file is read into memory, and only when it could be opened.
    return f.open(QIODevice::ReadOnly) && isSoundDocument(f.readAll());
}

} // namespace quor::os
