// The twenty-string view of SETBin and the user-list test.
#include "projection/store/StringBlock.h"

#include "projection/store/SettingsRecord.h"

#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using namespace quor::qvty;

namespace {

// Round-trips lists of twenty strings through encodeStringBlock and decodeStringBlock and asks
// playAllowed about the result. In the block a string takes 301 little-endian 16-bit elements, a
// length and then up to 300 codes, so string k starts at byte k * 602. Decoding gives back fifteen
// strings; play is refused when string 10 starts with 使用用户名单 or when string 11 or 12 holds text.
// withString fills one string of an otherwise empty list and needs k below count, and putElement
// damages single elements of an encoded block.
QStringList withString(int k, const QString& text, int count = 20)
{
    QStringList s;
    for (int i = 0; i < count; ++i)
        s << QString();
    s[k] = text;
    return s;
}

// Index 0 is the string's length and 1 its first code: string 11, index 1 lands at byte (11 * 301
// + 1) * 2 = 6624.
void putElement(QByteArray& block, int string, int index, qint16 value)
{
    value = qToLittleEndian(value);
    std::memcpy(block.data() + (string * 301 + index) * 2, &value, 2);
}

} // namespace

TEST(StringBlock, RecordImagesOfThisSystemAllowPlay)
{
    SettingsRecord r;
    r.setOpenPassword(QStringLiteral("pw"));
    r.zoom = 100;
    r.setTemplateName(QStringLiteral("模板.doc"));
    for (const QByteArray& image : {r.encode(), SettingsRecord().encode(), QByteArray()}) {
        const QStringList s = decodeStringBlock(image);
        ASSERT_EQ(s.size(), 15);
        EXPECT_TRUE(s[10].isEmpty() && s[11].isEmpty() && s[12].isEmpty());
        EXPECT_TRUE(playAllowed(s));
    }
}

TEST(StringBlock, UserListRequestTable)
{
    struct Case { int k; QString text; bool allowed; };
    const QList<Case> cases = {
        {10, QStringLiteral("使用用户名单"), false},
        {10, QStringLiteral("使用用户名单：一班"), false},
        {10, QStringLiteral("一班使用用户名单"), true}, // only at the start
        {10, QStringLiteral("使用用户"), true},
        {11, QStringLiteral("x"), false},
        {12, QStringLiteral("名"), false},
        {9, QStringLiteral("使用用户名单"), true},
        {15, QStringLiteral("使用用户名单"), true}, // strings 15 to 19 are never decoded
        {19, QStringLiteral("x"), true},
    };
    for (const Case& c : cases) {
        const QStringList s = decodeStringBlock(encodeStringBlock(withString(c.k, c.text)));
        EXPECT_EQ(s.size(), 15);
        EXPECT_EQ(playAllowed(s), c.allowed) << c.k << " " << c.text.toStdString();
        // Positions 15 and 19 lie past the fifteen decoded strings and cannot be indexed.
        if (c.k < 15) {
            EXPECT_EQ(s[c.k], c.text);
        }
    }
}

TEST(StringBlock, ShortImageIsPaddedWithZeros)
{
    const QByteArray block = encodeStringBlock(withString(10, QStringLiteral("使用用户名单")));
    // Cut inside string 10: its length survives, the missing codes read as zeros, which decode to
    // nothing valid, so the string is empty.
    const QStringList cut = decodeStringBlock(block.left(10 * 602 + 6));
    EXPECT_EQ(cut[10], QString());
    // 6020 + 2 + 12 = 6034 bytes end right behind the sixth code, so string 10 is still complete.
    const QStringList whole = decodeStringBlock(block.left(10 * 602 + 2 + 6 * 2));
    EXPECT_EQ(whole[10], QStringLiteral("使用用户名单"));
}

TEST(StringBlock, BadLengthsAndCodesGiveEmptyStrings)
{
    // Left as it is, ok in string 11 would refuse play, so playAllowed below turns true only if
    // the damaged string is dropped whole.
    QByteArray base = encodeStringBlock(withString(11, QStringLiteral("ok")));
    struct Case { const char* what; int index; qint16 value; };
    const QList<Case> cases = {
        {"length 301", 0, 301},
        {"length -1", 0, -1},
        {"length 32767", 0, 32767},
        {"code 0", 1, qint16(0 + kPwdAddend + 1)},
        {"no GBK lead byte", 1, qint16(qint16(0x80ff) + kPwdAddend + 1)},
        {"subtraction overflows", 1, -32768},
    };
    for (const Case& c : cases) {
        QByteArray block = base;
        putElement(block, 11, c.index, c.value);
        const QStringList s = decodeStringBlock(block);
        EXPECT_EQ(s[11], QString()) << c.what;
        EXPECT_TRUE(playAllowed(s)) << c.what;
    }
    // 300 characters is the longest string.
    const QString longest(300, QLatin1Char('a'));
    // Length 300 fills elements 1 to 300; 301, refused above, would run into the next string.
    EXPECT_EQ(decodeStringBlock(encodeStringBlock(withString(11, longest)))[11], longest);
}
