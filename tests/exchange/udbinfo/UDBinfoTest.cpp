// The package header record: its byte layout, its texts and its password block.
#include "exchange/UDBinfo.h"
#include "platform/os/Error.h"
#include "platform/os/Gbk.h"

#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::exchange;

namespace {

// Checks the package header record in two parts. The codec tests compare it with a header put
// together byte by byte from fixed offsets, and cover cut texts, subject codes and the identifying
// mark. The password tests set a password, often carry the record through its bytes and back, and
// then ask whether the header is intact and which inputs open it. The tests share no state, as
// each builds its own record. The helpers overwrite bytes in place, so what they put must fit
// within the array or it would grow.
void put(QByteArray& b, int offset, const QByteArray& bytes)
{
    b.replace(offset, bytes.size(), bytes);
}

// The text must be shorter than the width, since the NUL needs a byte. 张三 takes 4 bytes in GBK, so
// with width 20 it is followed by the NUL and 15 blanks.
QByteArray textField(const QByteArray& gbk, int width)
{
    QByteArray f = gbk + QByteArray(1, '\0');
    return f + QByteArray(width - f.size(), ' ');
}

// A header written byte by byte from the layout, independent of the codec.
QByteArray handBuiltHeader()
{
    // Starts as zeros, and bytes that no put() reaches stay zero: 510 to 517, 1022 to 1029 and
    // 1408. The comparison of whole headers requires the codec to write zeros there too.
    QByteArray b(UDBinfo::Size, '\0');
    char n[4];
    qToLittleEndian<qint16>(-3, n);
    // Just the first two bytes of the buffer belong to this number; the later ones use all four.
    put(b, 0, QByteArray(n, 2));
    put(b, 2, "GZWL");
    put(b, 6, textField(os::toGbk(QStringLiteral("力学题目")), 500));
    qToLittleEndian<qint32>(1234567, n);
    put(b, 506, QByteArray(n, 4));
    put(b, 518, textField("papers", 500));
    qToLittleEndian<qint32>(-2, n);
    put(b, 1018, QByteArray(n, 4));
    put(b, 1030, textField(os::toGbk(QStringLiteral("张三")), 20));
    put(b, 1050, textField("2026-12-14 08:00:00", 100));
    // The first password block covers 1150 to 1278, with this flag at its start and the hash text
    // right after it.
    b[1150] = 1;
    put(b, 1151, "$argon2id$abc");
    // Steps of 7 give 129 different byte values, so a block read one place off is noticed. The
    // last one is 128 * 7 + 1 = 897, which is 129 as a byte.
    for (int i = 0; i < 129; ++i)
        b[1279 + i] = char(i * 7 + 1);
    put(b, 1409, "GZWL20261214{01234567-89AB-CDEF-0123-456789ABCDEF}");
    return b;
}

} // namespace

TEST(UDBinfoCodec, HandBuiltHeaderReadsAndWritesBack)
{
    const QByteArray bytes = handBuiltHeader();
    const UDBinfo info = UDBinfo::fromBytes(bytes);
    EXPECT_EQ(info.KMID, -3);
    EXPECT_EQ(info.KMCode, QByteArray("GZWL"));
    EXPECT_EQ(info.TMXX, QStringLiteral("力学题目"));
    EXPECT_EQ(info.TMS, 1234567);
    EXPECT_EQ(info.SJXX, QStringLiteral("papers"));
    EXPECT_EQ(info.SJS, -2);
    EXPECT_EQ(info.ZZR, QStringLiteral("张三"));
    EXPECT_EQ(info.FBTime, QStringLiteral("2026-12-14 08:00:00"));
    EXPECT_EQ(info.PwdA[0], 1);
    EXPECT_EQ(info.PwdA[1], '$');
    EXPECT_EQ(info.PwdB[128], quint8(128 * 7 + 1));
    EXPECT_EQ(info.WeiYiBZ, QByteArray("GZWL20261214{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    // Equality of all bytes also covers the padding and the gaps, which the single fields above do
    // not show.
    EXPECT_EQ(info.toBytes(), bytes);
}

TEST(UDBinfoCodec, HeaderOfAnyOtherLengthIsRefused)
{
    // Empty, one byte short and one byte long: the length must match exactly, with no filling up
    // or cutting.
    for (int size : {0, UDBinfo::Size - 1, UDBinfo::Size + 1})
        EXPECT_THROW(UDBinfo::fromBytes(QByteArray(size, '\0')), Error) << size;
}

TEST(UDBinfoCodec, TextFieldsKeepTheirNulAndPadding)
{
    const struct {
        QString text;
        int width;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("张三"), 20, os::toGbk(QStringLiteral("张三")) + QByteArray(1, '\0') + QByteArray(15, ' ')},
        {QString(), 20, QByteArray(1, '\0') + QByteArray(19, ' ')},
        // One byte short of the width: text, NUL, no padding.
        {QStringLiteral("a").repeated(19), 20, QByteArray(19, 'a') + QByteArray(1, '\0')},
        // Too long: cut to width - 1 bytes, the NUL kept.
        {QStringLiteral("a").repeated(25), 20, QByteArray(19, 'a') + QByteArray(1, '\0')},
        // A double-byte character that would straddle the NUL's place is left out whole.
        {QStringLiteral("张三李四王五赵六孙七周八"), 20,
         os::toGbk(QStringLiteral("张三李四王五赵六孙")) + QByteArray(1, '\0') + QByteArray(1, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fitText(c.text, c.width), c.expected);
    }
}

TEST(UDBinfoCodec, LongDescriptionIsCutAtACharacterAndStillReads)
{
    UDBinfo info;
    info.TMXX = QStringLiteral("力").repeated(300); // 600 bytes in GBK
    // The single-byte letter shifts the double-byte characters by one, so this cut falls at a
    // different place from the one above.
    info.SJXX = QStringLiteral("x") + QStringLiteral("卷").repeated(300);
    const UDBinfo back = UDBinfo::fromBytes(info.toBytes());
    // A field of 500 bytes leaves 499 for text. 249 characters take 498, and half of another is
    // not written.
    EXPECT_EQ(back.TMXX, QStringLiteral("力").repeated(249));
    // Here 1 + 249 * 2 = 499 bytes fill the field exactly up to the NUL.
    EXPECT_EQ(back.SJXX, QStringLiteral("x") + QStringLiteral("卷").repeated(249));
}

TEST(UDBinfoCodec, KMCodeIsTheFirstFourLetters)
{
    // A longer code is cut, small letters become capitals, and a short code is filled with blanks
    // to four bytes.
    const struct {
        QString code;
        QByteArray expected;
    } cases[] = {{QStringLiteral("GZWLJ"), "GZWL"}, {QStringLiteral("czsx"), "CZSX"}, {QStringLiteral("XX"), "XX  "}};
    for (const auto& c : cases)
        EXPECT_EQ(kmCodeOf(c.code), c.expected) << c.code.toStdString();
}

TEST(UDBinfoCodec, SubjectTextsAreEmptyWhereTheIdNamesNoSubject)
{
    // The last digit of the id is the subject and the digits before it the stage, so 34 is stage 3
    // with subject 4, and 994 is stage 99.
    const struct {
        int id;
        QString name, code;
    } cases[] = {{34, QStringLiteral("高中物理"), QStringLiteral("GZWL")},
                 {64, QStringLiteral("高中物理旧体系"), QStringLiteral("GZWLJ")},
                 {5, {}, {}},    // below 10
                 {30, {}, {}},   // subject 0: the lookup's complaint is not a name
                 {994, {}, {}}}; // a stage beyond the table: the lookup throws
    for (const auto& c : cases) {
        const SubjectTexts t = subjectTextsOf(c.id);
        EXPECT_EQ(t.name, c.name) << c.id;
        EXPECT_EQ(t.code, c.code) << c.id;
    }
}

TEST(UDBinfoCodec, WeiYiBZIsFiftyCharactersOfCodeDateAndGuid)
{
    const QByteArray a = newWeiYiBZ(kmCodeOf(QStringLiteral("GZWLJ")));
    const QByteArray b = newWeiYiBZ(kmCodeOf(QStringLiteral("GZWLJ")));
    // 4 letters of code, 8 digits of date and 38 characters of GUID with its braces make 50.
    EXPECT_EQ(a.size(), 50);
    const QRegularExpression form(QStringLiteral("^GZWL\\d{8}\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(form.match(QString::fromLatin1(a)).hasMatch()) << a.constData();
    // Code and date are normally the same in both calls, so the GUID has to make the difference.
    EXPECT_NE(a, b);
    UDBinfo info;
    info.WeiYiBZ = a;
    EXPECT_EQ(UDBinfo::fromBytes(info.toBytes()).WeiYiBZ, a);
}

TEST(PackagePassword, NoPasswordLeavesPwdAZeroAndOpensWithAnything)
{
    UDBinfo info;
    // Old content in the block, to show that setting an empty password clears all of it and not
    // just the flag.
    info.PwdA.fill(9);
    setPassword(info, QString());
    for (quint8 x : info.PwdA)
        ASSERT_EQ(x, 0);
    EXPECT_FALSE(hasPassword(info));
    EXPECT_TRUE(headerIntact(info));
    EXPECT_TRUE(checkPassword(info, QString()));
    EXPECT_TRUE(checkPassword(info, QStringLiteral("（没有密码）")));
}

TEST(PackagePassword, OnlyTheExactPasswordOpens)
{
    UDBinfo info;
    setPassword(info, QStringLiteral("物理abc"));
    // The record carries the hash, never the password, and goes through the bytes unchanged.
    const UDBinfo back = UDBinfo::fromBytes(info.toBytes());
    EXPECT_EQ(back.PwdA[0], 1);
    // Reads from element 1 up to the first NUL, so the hash must be stored with one behind it.
    const QByteArray stored(reinterpret_cast<const char*>(back.PwdA.data() + 1));
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_LT(stored.size(), 100);
    EXPECT_FALSE(info.toBytes().contains(os::toGbk(QStringLiteral("物理abc"))));
    // Behind the hash the block must be zero to its end.
    for (int i = 1 + stored.size(); i < UDBinfo::PwdSize; ++i)
        ASSERT_EQ(back.PwdA[i], 0) << i;
    EXPECT_TRUE(headerIntact(back));
    const struct {
        QString typed;
        bool opens;
    } cases[] = {{QStringLiteral("物理abc"), true},   {QStringLiteral("物理abd"), false},
                 {QStringLiteral("物理abcd"), false}, {QStringLiteral("物理ab"), false},
                 {QStringLiteral("物理ABC"), false},  {QString(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(checkPassword(back, c.typed), c.opens) << c.typed.toStdString();
}

TEST(PackagePassword, LimitIs128Characters)
{
    UDBinfo info;
    // The limit counts characters, not bytes: this one takes two bytes in GBK, and 128 of them are
    // still accepted.
    const QString longest = QStringLiteral("密").repeated(128);
    setPassword(info, longest);
    EXPECT_TRUE(checkPassword(info, longest));
    // A copy to show that a refused password leaves both blocks of the record as they were.
    const UDBinfo before = info;
    try {
        setPassword(info, longest + QStringLiteral("x"));
        FAIL() << "129 characters accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("密码位数超过128位！129"));
    }
    EXPECT_EQ(info.PwdA, before.PwdA);
    EXPECT_EQ(info.PwdB, before.PwdB);
}

TEST(PackagePassword, CheckPositionsRepeatPwdAElementZero)
{
    // Export and import must agree on these: pinned.
    EXPECT_EQ(kPwdCheckPositions, (std::array<int, 3>{7, 64, 121}));
    // Without a password the flag is 0 and with one it is 1; the check positions must follow it in
    // both cases.
    for (const QString& pwd : {QString(), QStringLiteral("k")}) {
        UDBinfo info;
        setPassword(info, pwd);
        for (int pos : kPwdCheckPositions)
            EXPECT_EQ(info.PwdB[pos], info.PwdA[0]);
        ASSERT_TRUE(headerIntact(info));
        for (int pos : kPwdCheckPositions) {
            UDBinfo damaged = info;
            // Flipping bits with a non-zero mask cannot give the old value back, so each position
            // alone must be enough to fail the check.
            damaged.PwdB[pos] ^= 0x5a;
            EXPECT_FALSE(headerIntact(damaged)) << pos;
        }
    }
    // A PwdA[0] this format never writes.
    UDBinfo odd;
    // The check positions are made to agree with the flag, so the refusal can come just from the
    // value 5 itself.
    odd.PwdA[0] = 5;
    for (int pos : kPwdCheckPositions)
        odd.PwdB[pos] = 5;
    EXPECT_FALSE(headerIntact(odd));
}
