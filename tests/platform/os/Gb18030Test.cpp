/*
 * Checks the conversion between QString and GB18030: GBK text keeps its bytes, other characters
 * survive the round trip, and a prefix cut to a byte limit never splits a character.
 */
#include "platform/os/Gb18030.h"
#include "platform/os/Gbk.h"

#include <gtest/gtest.h>

using namespace quor;

TEST(Gb18030, GbkTextKeepsItsBytesAndEveryCharacterRoundTrips)
{
    const QString gbk = QStringLiteral("人教版 第一章 abc");
    EXPECT_EQ(os::toGb18030(gbk), os::toGbk(gbk));
    EXPECT_EQ(os::fromGb18030(os::toGbk(gbk)), gbk);
    const QString wide = QString::fromUtf8("𠮷野家 ✓ 😀 é");
    EXPECT_EQ(os::fromGb18030(os::toGb18030(wide)), wide);
    EXPECT_EQ(os::toGb18030(QString::fromUtf8("𠮷")), QByteArray("\x95\x34\xB2\x35"));
    EXPECT_TRUE(os::toGb18030({}).isEmpty());
}

TEST(Gb18030, PrefixEndsAtACharacterBoundary)
{
    const QString text = QString::fromUtf8("a中𠮷b"); // 1 + 2 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
    struct Case {
        int max;
        QByteArray bytes;
        qsizetype units;
    };
    // With a limit of 6, "a" and "中" take 3 bytes and the next character needs 4 more, so the
    // prefix stops at 3 bytes and 2 units. A limit of 7 just fits it, and its surrogate pair
    // brings the units to 4.
    const Case cases[] = {
        {0, {}, 0},
        {1, "a", 1},
        {2, "a", 1},
        {3, "a\xD6\xD0", 2},
        {6, "a\xD6\xD0", 2},
        {7, "a\xD6\xD0\x95\x34\xB2\x35", 4},
        {8, "a\xD6\xD0\x95\x34\xB2\x35" "b", 5},
        {100, "a\xD6\xD0\x95\x34\xB2\x35" "b", 5},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that leaves it unset fails even for limit
        // 0.
        qsizetype units = -1;
        EXPECT_EQ(os::toGb18030Prefix(text, c.max, &units), c.bytes) << c.max;
        EXPECT_EQ(units, c.units) << c.max;
    }
}
