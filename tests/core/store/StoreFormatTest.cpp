// Byte layouts of the content store, the 96-byte table and the check block.
#include "core/bank/ContentStore.h"
#include "support/FileBytes.h"
#include "core/bank/OpenBank.h"
#include "support/ProgramBank.h"

#include <QtEndian>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using test::ProgramBank;

namespace {

// Two hex digits make one byte, so expected layouts can be written in file order and split across
// adjacent literals, one per field.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Get96B leaves its result in the bank's shared My96B, which the next call overwrites. Returning a
// copy lets tables for several seeds be compared independently.
std::array<quint8, 96> table(double seed)
{
    Get96B(ProgramBank(), seed);
    return ProgramBank().My96B;
}

} // namespace

// The size is the sum of the fields without padding: 4 tag bytes, 25 of idBlock, one each for
// subjectId and shift, two for keyLen.
TEST(StoreFormat, ContainerHeaderIs33PackedLittleEndianBytes)
{
    ContainerHeader h;
    std::copy_n("CDX.", 4, h.tag.begin());
    for (int i = 0; i < 25; ++i)
        h.idBlock[i] = quint8(0xA0 + i);
    h.subjectId = 24;
    h.shift = 0x5C;
    h.keyLen = 0x0130;
    const QByteArray bytes = h.toBytes();
    ASSERT_EQ(bytes.size(), 33);
    EXPECT_EQ(bytes.left(4), QByteArray("CDX."));
    EXPECT_EQ(quint8(bytes[4]), 0xA0);
    // The last idBlock byte sits at offset 4 + 24 = 28 and holds 0xA0 + 24 = 0xB8.
    EXPECT_EQ(quint8(bytes[28]), 0xB8);
    EXPECT_EQ(bytes.mid(29), hex("185c3001")); // subject, shift, keyLen low byte first

    const ContainerHeader back = ContainerHeader::fromBytes(bytes);
    EXPECT_EQ(back.tag, h.tag);
    EXPECT_EQ(back.idBlock, h.idBlock);
    EXPECT_EQ(back.subjectId, 24);
    EXPECT_EQ(back.shift, 0x5C);
    EXPECT_EQ(back.keyLen, 0x0130);
}

// Two bytes of binNo, one of seed, four of stamp and four 8-byte doubles give 39. The odd-sized
// seed leaves the later fields unaligned, so padding would shift them.
TEST(StoreFormat, DocIndexRecordIs39PackedLittleEndianBytes)
{
    DocIndexRecord r;
    r.binNo = 0x0102;
    r.seed = 0xFE;
    // A negative stamp shows that the field is written as signed two's complement.
    r.stamp = -2;
    r.tiPos = 1.0;
    r.tiLen = 2.0;
    // Negative zero compares equal to 0.0, so only the byte comparison can show that its sign bit
    // is kept.
    r.daPos = -0.0;
    r.daLen = 2000000077.0;
    const QByteArray expected = hex("0201"                 // binNo
                                    "fe"                   // seed
                                    "feffffff"             // stamp
                                    "000000000000f03f"     // tiPos 1.0
                                    "0000000000000040"     // tiLen 2.0
                                    "0000000000000080"     // daPos -0.0
                                    "0000401365cddd41");   // daLen 2,000,000,077
    EXPECT_EQ(r.toBytes(), expected);
    EXPECT_EQ(DocIndexRecord::fromBytes(expected), r);
}

// A changed table would make every stored document unreadable: these bytes must never change.
TEST(StoreFormat, Get96BTablesArePinned)
{
    const std::array<quint8, 96> seed0{
        47,  194, 60,  140, 66,  185, 183, 9,   171, 217, 48,  244, 77,  196, 117, 218, 87,  220, 81,  240,
        227, 222, 52,  248, 128, 187, 35,  196, 57,  61,  164, 44,  33,  168, 207, 59,  202, 244, 2,   177,
        99,  173, 193, 59,  90,  61,  162, 252, 85,  45,  103, 243, 185, 86,  158, 66,  48,  152, 46,  189,
        250, 222, 100, 150, 131, 91,  44,  179, 148, 211, 238, 123, 184, 177, 155, 71,  123, 67,  10,  153,
        186, 99,  59,  193, 157, 254, 12,  135, 117, 129, 132, 172, 44,  48,  130, 28};
    const std::array<quint8, 96> seed97{
        14,  6,   57,  242, 107, 203, 162, 99,  146, 209, 136, 115, 40,  243, 184, 136, 124, 211, 225, 27,
        35,  28,  129, 208, 29,  42,  184, 46,  49,  128, 173, 91,  10,  205, 34,  105, 130, 66,  147, 235,
        10,  113, 178, 133, 84,  140, 179, 140, 47,  59,  126, 105, 114, 189, 128, 182, 83,  120, 24,  168,
        217, 55,  174, 232, 244, 179, 139, 132, 58,  59,  225, 132, 132, 6,   87,  161, 246, 72,  71,  93,
        182, 115, 209, 107, 241, 13,  230, 124, 138, 58,  71,  137, 113, 254, 45,  202};
    const std::array<quint8, 96> seed2e9{
        131, 162, 93,  79,  234, 234, 217, 88,  130, 46,  119, 141, 219, 8,   18,  104, 112, 110, 14,  172,
        94,  85,  205, 60,  183, 113, 204, 122, 185, 123, 32,  80,  198, 247, 168, 56,  167, 146, 66,  36,
        99,  4,   161, 213, 3,   199, 55,  225, 204, 26,  121, 148, 66,  165, 215, 54,  203, 113, 24,  181,
        182, 97,  51,  213, 41,  98,  83,  69,  177, 113, 217, 35,  88,  175, 52,  114, 1,   116, 7,   234,
        197, 240, 30,  107, 61,  48,  197, 57,  121, 87,  234, 64,  36,  236, 123, 204};
    EXPECT_EQ(table(0), seed0);
    EXPECT_EQ(table(97), seed97);
    EXPECT_EQ(table(2000000000), seed2e9);
    // Seed 0 stands for the default seed; the sign of a seed does not matter.
    EXPECT_EQ(table(20071), seed0);
    EXPECT_EQ(table(-97), seed97);
}

TEST(StoreFormat, OnlyDocumentsLongerThan96BytesAreScrambled)
{
    // Empty, shortest and longest unscrambled lengths: 96 is still stored plain, and even an empty
    // document gains the closing zero byte.
    for (int len : {0, 1, 96}) {
        const QByteArray file(len, 'x');
        EXPECT_EQ(ScrambleDoc(file, 9), file + QByteArray(1, '\0')) << len;
    }
    QByteArray file;
    // 97 is the shortest scrambled length. Stepping by 7 makes all the bytes differ, so a shifted
    // or swapped byte would show.
    for (int i = 0; i < 97; ++i)
        file.append(char(i * 7));
    const QByteArray stored = ScrambleDoc(file, 9);
    ASSERT_EQ(stored.size(), 98);
    // The table's seed is the document length plus the record's seed, here 106. The loop below
    // reads My96B, so this call must come first.
    Get96B(ProgramBank(), 97 + 9);
    for (int i = 0; i < 96; ++i)
        ASSERT_EQ(quint8(stored[i]), quint8(file[i]) ^ ProgramBank().My96B[i]) << i;
    // The table covers offsets 0 to 95 only; the 97th byte and the closing zero are stored plain.
    EXPECT_EQ(stored[96], file[96]);
    EXPECT_EQ(stored[97], '\0');

    QByteArray back = stored;
    // Works in place and takes the length without the closing zero, 97 rather than 98. It must
    // match the length used for storing, since the table depends on it.
    UnscrambleDoc(back, 97, 9);
    EXPECT_EQ(back, file + QByteArray(1, '\0'));
}

// setWJTCRC overwrites 16 bytes in place, offsets 33 to 48, as four little-endian 32-bit words, so
// the file keeps its 33 + 60 = 93 bytes.
TEST(StoreFormat, CheckBlockFollowsTheHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dat.cdx"));
    QByteArray head(33, '\0');
    for (int i = 0; i < 33; ++i)
        head[i] = char(200 + i); // wraps past 255
    const QByteArray key(60, '\x11');
    test::writeFile(path, head + key);
    setWJTCRC(path);
    const QByteArray all = test::fileBytes(path);
    ASSERT_EQ(all.size(), 93);
    EXPECT_EQ(all.left(33), head);
    EXPECT_EQ(all.mid(49), key.mid(16)); // the rest of the key block stays

    auto word = [&](int i) { return qFromLittleEndian<qint32>(all.constData() + 33 + 4 * i); };
    // The first word is not a fixed value, so it is read back from the file and the other three
    // are checked against it.
    const qint32 r = word(0);
    EXPECT_GE(r, 10000);
    EXPECT_LE(r, 99999);
    qint32 sum = 0, weighted = 0;
    for (int k = 0; k < 33; ++k) {
        // The bytes count as unsigned: 200 read as a signed char would be -56 and change both
        // sums.
        const qint32 b = quint8(head[k]);
        sum += b;
        // The position counts from 1, so the first byte adds 7 * 200 * 200 + 13 = 280013. The
        // total for 33 bytes stays far below the 32-bit limit.
        weighted += 7 * b * b + 13 * (k + 1);
    }
    EXPECT_EQ(word(1), sum + r);
    EXPECT_EQ(word(2), weighted + r);
    // The root is truncated before the addition: 99999 gives 316 + 1949 = 2265.
    EXPECT_EQ(word(3), qint32(std::sqrt(double(r))) + 1949);
}
