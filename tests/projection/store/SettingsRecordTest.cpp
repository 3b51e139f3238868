// The settings record image, the defaults file and the password areas.
#include "projection/store/SettingsRecord.h"

#include "platform/os/Error.h"
#include "platform/os/Gbk.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::qvty;

namespace {

// Gives the eight raw bytes of a double so that a test can place one in a record image by hand,
// without going through encode(). The buffer is sized first, because memcpy writes into it and
// does not grow it.
QByteArray leDouble(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8); // the machine is little-endian, as the image
    return b;
}

// Runs f and returns the text of the Error it throws, or a null string if it finishes normally, so
// comparing the result with a message also fails when nothing was thrown. Exceptions of other
// types pass through to the test framework.
QString throwText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.text();
    }
    return {};
}

} // namespace

// Pins the byte layout in both directions against an image written out by hand, so a mistake
// shared by encode() and decode() cannot cancel itself out. The fields after the password areas
// start at 2080 and add up to the full size: 2080 + 2 + 2 + 1 + 8 + 2 + 120 = 2215.
TEST(SettingsRecord, MatchesHandBuiltImage)
{
    SettingsRecord r;
    r.fullScreen = -1;
    r.zoom = 150;
    r.timingMode = CountDown;
    r.timePerQuestion = 2.5;
    r.autoNext = -1;
    r.setTemplateName(QStringLiteral("模板a.doc"));

    QByteArray expected(kRecordSize, '\0');
    // Integers are two bytes, low byte first: -1 is ff ff and 150 is 96 00. The explicit lengths
    // are needed because a literal holding a zero byte would otherwise be cut there.
    expected.replace(2080, 2, QByteArray("\xff\xff", 2));
    expected.replace(2082, 2, QByteArray("\x96\x00", 2));
    expected[2084] = 3;
    // 2.5 is 0x4004000000000000 as a double, so its two nonzero bytes come last. The field starts
    // at the odd offset 2085, with no alignment padding after the timing byte.
    expected.replace(2085, 8, QByteArray("\x00\x00\x00\x00\x00\x00\x04\x40", 8));
    expected.replace(2093, 2, QByteArray("\xff\xff", 2));
    // The name is GBK, here 4 + 5 = 9 bytes, filled up with 111 blanks. The literal is split
    // because the hex escape would otherwise take the following "a" as another digit.
    const QByteArray name = QByteArray("\xc4\xa3\xb0\xe5" "a.doc").leftJustified(120, ' ');
    expected.replace(2095, 120, name);

    const QByteArray image = r.encode();
    ASSERT_EQ(image.size(), 2215);
    EXPECT_EQ(image.toHex(), expected.toHex());
    EXPECT_EQ(SettingsRecord::decode(expected), r);
    EXPECT_EQ(SettingsRecord::decode(expected).templateName(), QStringLiteral("模板a.doc"));
}

TEST(SettingsRecord, UnsetRecordIsAllZeroAndUnreadableImagesReadCleared)
{
    const QByteArray image = SettingsRecord().encode();
    EXPECT_EQ(image, QByteArray(kRecordSize, '\0')); // 120 zero bytes where no name was ever set
    EXPECT_EQ(SettingsRecord().templateName(), QString());

    SettingsRecord set;
    set.zoom = 80;
    set.setOpenPassword(QStringLiteral("a"));
    // A null array, an empty one and one that is a single byte short must each give a cleared
    // record; the ff bytes would show up in the fields if a short image were partly read.
    for (const QByteArray& bad : {QByteArray(), QByteArray(""), QByteArray(kRecordSize - 1, '\xff')})
        EXPECT_EQ(SettingsRecord::decode(bad), SettingsRecord()) << bad.size();
    // A longer image reads its first 2,215 bytes.
    EXPECT_EQ(SettingsRecord::decode(set.encode() + QByteArray(100, 'x')), set);
}

TEST(SettingsRecord, TemplateNameIsCutAtACharacterBoundary)
{
    SettingsRecord r;
    // 70 characters would need 141 bytes. 59 of them fit, 1 + 59 * 2 = 119, and the next would be
    // split across the 120-byte limit, so a blank takes the last place.
    r.setTemplateName(QStringLiteral("a") + QString(70, QChar(0x6a21))); // 1 + 2 per character
    EXPECT_EQ(r.templateNameBytes.size(), 120);
    EXPECT_EQ(r.templateNameBytes.right(1), QByteArray(" ")); // 119 bytes of name, one blank
    EXPECT_EQ(r.templateName(), QStringLiteral("a") + QString(59, QChar(0x6a21)));
}

TEST(SettingsRecord, DefaultsFileHoldsTimingPlusOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QVSET.cfg"));
    SettingsRecord r;
    EXPECT_FALSE(readDefaults(r, path));

    struct Case { quint8 mode; char fileByte; };
    // Only the file shifts the timing byte: CountDown is 3 in encode() and 4 on disk, and reading
    // takes the one off again. Each pass writes to the same path, so the size check also shows
    // that the file is replaced and not appended to.
    for (const Case c : {Case{NoTiming, 1}, Case{TotalTime, 2}, Case{CountUp, 3}, Case{CountDown, 4}}) {
        r.timingMode = c.mode;
        writeDefaults(r, path);
        const QByteArray file = test::fileBytes(path);
        ASSERT_EQ(file.size(), kRecordSize);
        EXPECT_EQ(file[kOffTimingMode], c.fileByte);
        EXPECT_EQ(r.encode()[kOffTimingMode], char(c.mode));
        SettingsRecord back;
        ASSERT_TRUE(readDefaults(back, path));
        EXPECT_EQ(back.timingMode, c.mode);
    }
    // A file whose timing byte is 0 (or anything outside 1 to 4) reads as no timing.
    QByteArray image = r.encode();
    // Plain subtraction would turn 0 into 255 in a quint8 and 9 into 8, neither of them a timing
    // mode, so decodeDefaults() has to check the range.
    image[kOffTimingMode] = 0;
    EXPECT_EQ(SettingsRecord::decodeDefaults(image).timingMode, NoTiming);
    image[kOffTimingMode] = 9;
    EXPECT_EQ(SettingsRecord::decodeDefaults(image).timingMode, NoTiming);
}

TEST(SettingsRecord, PasswordTable)
{
    struct Case { QString password; QStringList match, miss; };
    // Case, trailing blanks and missing characters all count. The last row is the longest password
    // allowed: the limit is 128 characters, not bytes, since each of these takes two bytes in GBK.
    const QList<Case> cases = {
        {QStringLiteral("abc"), {QStringLiteral("abc")}, {QStringLiteral("ABC"), QStringLiteral("abc "), QStringLiteral("ab"), QString()}},
        {QStringLiteral("abc "), {QStringLiteral("abc ")}, {QStringLiteral("abc")}},
        {QStringLiteral("密码甲"), {QStringLiteral("密码甲")}, {QStringLiteral("密码")}},
        {QString(128, QChar(0x5bc6)), {QString(128, QChar(0x5bc6))}, {QString(127, QChar(0x5bc6))}},
    };
    for (const Case& c : cases) {
        SettingsRecord r;
        r.setOpenPassword(c.password);
        r.setEditPassword(c.password);
        // The hashes are checked after a round trip through the image, so storing them must not
        // trim or alter them.
        const SettingsRecord back = SettingsRecord::decode(r.encode());
        ASSERT_TRUE(back.hasOpenPassword());
        ASSERT_TRUE(back.hasEditPassword());
        for (const QString& m : c.match)
            EXPECT_TRUE(checkPassword(back.openHash, m)) << c.password.size();
        for (const QString& m : c.miss)
            EXPECT_FALSE(checkPassword(back.editHash, m)) << c.password.size() << " " << m.toStdString();
    }
}

TEST(SettingsRecord, TooLongPasswordIsRefusedAndRecordKept)
{
    SettingsRecord r;
    r.setOpenPassword(QStringLiteral("old"));
    // Both setters must throw before they touch the record: the old open password stays and the
    // edit password stays unset.
    const SettingsRecord before = r;
    EXPECT_EQ(throwText([&] { r.setOpenPassword(QString(129, QLatin1Char('x'))); }), QStringLiteral("密码位数超过128位！"));
    EXPECT_EQ(throwText([&] { r.setEditPassword(QString(129, QChar(0x5bc6))); }), QStringLiteral("密码位数超过128位！"));
    EXPECT_EQ(r, before);
}

TEST(SettingsRecord, AreaIsRewrittenWholeOnRemovalAndReplacement)
{
    SettingsRecord r;
    r.setEditPassword(QString(128, QLatin1Char('L')));
    const QByteArray longHash = r.editHash;
    QByteArray image = r.encode();
    double marker;
    // A used area starts with the double -1.0, followed by the hash and then zeros up to the end
    // of the area. memcpy reads the marker without relying on the alignment of the byte buffer.
    std::memcpy(&marker, image.constData() + kOffPwdEdit, 8);
    EXPECT_EQ(marker, -1.0);
    EXPECT_EQ(image.mid(kOffPwdEdit + 8, longHash.size()), longHash);
    EXPECT_EQ(image.mid(kOffPwdEdit + 8 + longHash.size(), kPwdAreaSize - 8 - longHash.size()),
              QByteArray(kPwdAreaSize - 8 - longHash.size(), '\0'));

    // Going from the longest password to a short one would reveal leftovers if only the new bytes
    // were written over the old area.
    r.setEditPassword(QStringLiteral("x"));
    const SettingsRecord replaced = SettingsRecord::decode(r.encode());
    EXPECT_TRUE(checkPassword(replaced.editHash, QStringLiteral("x")));
    EXPECT_FALSE(checkPassword(replaced.editHash, QString(128, QLatin1Char('L'))));
    EXPECT_FALSE(r.encode().contains(longHash));

    // An empty password removes the protection and clears the whole area, marker included.
    r.setEditPassword(QString());
    EXPECT_FALSE(r.hasEditPassword());
    EXPECT_EQ(r.encode().mid(kOffPwdEdit, kPwdAreaSize), QByteArray(kPwdAreaSize, '\0'));
}

TEST(SettingsRecord, PasswordIsInNoEncodingOfTheImageOrDefaultsFile)
{
    const QString open = QStringLiteral("Open秘密pw"), edit = QStringLiteral("Edit修改pw");
    SettingsRecord r;
    r.setOpenPassword(open);
    r.setEditPassword(edit);
    QTemporaryDir dir;
    writeDefaults(r, dir.filePath(QStringLiteral("QVSET.cfg")));
    const QList<QByteArray> images = {r.encode(), test::fileBytes(dir.filePath(QStringLiteral("QVSET.cfg")))};
    for (const QString& p : {open, edit}) {
        // The size is in bytes, two for each UTF-16 unit. The four-character prefix in the list
        // below is plain ASCII, so it also finds a password whose beginning alone was left
        // readable.
        const QByteArray utf16(reinterpret_cast<const char*>(p.utf16()), p.size() * 2);
        for (const QByteArray& image : images)
            for (const QByteArray& form : {p.toUtf8(), os::toGbk(p), utf16, p.left(4).toUtf8()})
                EXPECT_FALSE(image.contains(form)) << form.toHex().toStdString();
    }
}

TEST(SettingsRecord, AreaOfAnotherFormMatchesNothing)
{
    // The old reversible form: element 0 the length, then scrambled codes. It still asks for a
    // password, and neither the decoded text nor an empty one opens it.
    QByteArray image(kRecordSize, '\0');
    // Each code is the character plus 1024 plus its position, so "abc" becomes 1122, 1124, 1126.
    // The first element is 3 where a hashed area has -1.0.
    const double len = 3, a = 'a' + 1024 + 1, b = 'b' + 1024 + 2, c = 'c' + 1024 + 3;
    // The open password area starts at offset 0 with eight bytes per element. The edit area stays
    // zero, which is why only the open password is reported as set.
    image.replace(0, 8, leDouble(len));
    image.replace(8, 8, leDouble(a));
    image.replace(16, 8, leDouble(b));
    image.replace(24, 8, leDouble(c));
    const SettingsRecord r = SettingsRecord::decode(image);
    EXPECT_TRUE(r.hasOpenPassword());
    EXPECT_FALSE(r.hasEditPassword());
    for (const QString& typed : {QStringLiteral("abc"), QString(), QStringLiteral("!")})
        EXPECT_FALSE(checkPassword(r.openHash, typed));
}

TEST(SettingsRecord, NewDocumentRecord)
{
    SettingsRecord mem;
    mem.zoom = 120;
    mem.setOpenPassword(QStringLiteral("o"));
    mem.setEditPassword(QStringLiteral("e"));
    // The flag decides whether the edit password is carried over; the open password is kept either
    // way. fullScreen comes out as -1 although mem never set it.
    const SettingsRecord confirmed = recordForNewDocument(mem, true);
    EXPECT_EQ(confirmed.fullScreen, -1);
    EXPECT_EQ(confirmed.openHash, mem.openHash);
    EXPECT_EQ(confirmed.editHash, mem.editHash);
    EXPECT_EQ(confirmed.zoom, 120);
    const SettingsRecord refused = recordForNewDocument(mem, false);
    EXPECT_EQ(refused.openHash, mem.openHash);
    EXPECT_FALSE(refused.hasEditPassword());
}
