// Opening a bank's content store and starting the next data file.
#include "core/bank/OpenBank.h"
#include "core/windows/BankBoxes.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"

#include <QFile>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>

using namespace quor;
using test::fileBytes;
using test::writeFile;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const QString kMissing = QStringLiteral("题库文件丢失，无法打开题库！");
const QString kDamaged = QStringLiteral("题库文件已损坏，无法打开题库！");

QString tkbzValue(int row)
{
    return CurrentBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=?"), {row}).toString();
}

} // namespace

TEST(TestTk, LoadsHeadersShiftsAndRecordPositions)
{
    test::StoreFilesShape shape;
    shape.keyLen = 60;
    shape.datShift = 0xC3;
    shape.sjkShift = 0x07;
    test::FixtureStoreBank bank(shape);
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(bank.open());
    EXPECT_TRUE(boxes.shown().isEmpty());

    EXPECT_EQ(CurrentBank().DatPosShift, 0xC3);
    EXPECT_EQ(CurrentBank().SjkPosShift, 0x07);
    EXPECT_EQ(CurrentBank().DatCdxHead.subjectId, 24);
    EXPECT_EQ(QByteArray(CurrentBank().DatCdxHead.tag.data(), 4), QByteArray("CDX."));
    EXPECT_EQ(QByteArray(CurrentBank().SjkBinHead.tag.data(), 4), QByteArray("BIN."));
    for (int len : {CurrentBank().DatCdxHeadLen, CurrentBank().DatBinHeadLen, CurrentBank().SjkCdxHeadLen, CurrentBank().SjkBinHeadLen})
        EXPECT_EQ(len, 94);
    EXPECT_EQ(CurrentBank().DatCdxHeadRnd, fileBytes(bank.file("dat.cdx")).mid(33, 60));
    EXPECT_EQ(CurrentBank().SjkBinHeadRnd, fileBytes(bank.file("sjk1.bin")).mid(33, 60));
    EXPECT_EQ(CurrentBank().DatBinNo, 1);
    EXPECT_EQ(CurrentBank().SjkBinNo, 1);

    // The record of item 1 follows the key block; item 5 lies four records further.
    EXPECT_EQ(IdxRecPos(CurrentBank(), StoreKind::Dat, 1), 60 + 34);
    EXPECT_EQ(IdxRecPos(CurrentBank(), StoreKind::Sjk, 5), 60 + 190);
}

TEST(TestTk, DoesNothingWhileNoBankIsTaken)
{
    test::FixtureStoreBank bank;
    CurrentBank().DBPath = bank.path();
    CurrentBank().BankOpen = false;
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(OpenBankInBoxes());
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_FALSE(CurrentBank().DBCn.isOpen());
}

TEST(TestTk, MissingFileGivesOneMessageAndFalse)
{
    for (const char* name : {"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"}) {
        SCOPED_TRACE(name);
        test::FixtureStoreBank bank;
        ASSERT_TRUE(QFile::remove(bank.file(name)));
        ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(bank.open());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kMissing);
        // The data half only returns the message the window showed.
        ScriptedMessageBoxes none;
        const BankOpenResult r = TestTk(CurrentBank());
        EXPECT_FALSE(r.opened);
        EXPECT_EQ(r.message, kMissing);
    }
}

TEST(TestTk, DamagedHeaderGivesMessageAndFalse)
{
    struct Case {
        const char* file;
        const char* what;
        std::function<QByteArray(QByteArray)> damage;
    };
    auto keyLen = [](qint16 n) {
        return [n](QByteArray b) {
            qToLittleEndian<qint16>(n, b.data() + 31);
            return b;
        };
    };
    const Case cases[] = {
        {"dat.cdx", "keyLen 0", keyLen(0)},
        {"dat1.bin", "keyLen 0", keyLen(0)},
        {"sjk.cdx", "keyLen 0", keyLen(0)},
        {"sjk1.bin", "keyLen 0", keyLen(0)},
        {"dat.cdx", "negative keyLen", keyLen(-5)},
        {"sjk.cdx", "no key byte 27", keyLen(26)},
        {"dat.cdx", "key block cut off", [](QByteArray b) { return b.left(50); }},
        {"sjk1.bin", "shorter than a header", [](QByteArray b) { return b.left(20); }},
        {"dat1.bin", "empty file", [](QByteArray) { return QByteArray(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.what);
        test::FixtureStoreBank bank;
        writeFile(bank.file(c.file), c.damage(fileBytes(bank.file(c.file))));
        ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(bank.open());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kDamaged);
    }
}

TEST(MakeNewBin, StartsTheNextFileOnlyAboveTheThreshold)
{
    test::FixtureStoreBank bank;
    ASSERT_TRUE(bank.open());
    ASSERT_EQ(CurrentBank().BinRollOverAt, 2'000'000'000);
    // Bytes after the header and key block of dat1.bin, so the copy's extra byte is visible.
    const QByteArray dat1 = fileBytes(bank.file("dat1.bin")) + QByteArray("\x01\x02\x03", 3);
    writeFile(bank.file("dat1.bin"), dat1);

    QFile file(bank.file("dat1.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    qint64 pos = 2'000'000'000;
    MakeNewBin(CurrentBank(), pos, QStringLiteral("dat"), file);
    EXPECT_EQ(pos, 2'000'000'000);
    EXPECT_EQ(file.fileName(), bank.file("dat1.bin"));
    EXPECT_EQ(CurrentBank().DatBinNo, 1);

    pos = 2'000'000'001;
    MakeNewBin(CurrentBank(), pos, QStringLiteral("DAT"), file);
    EXPECT_EQ(CurrentBank().DatBinNo, 2);
    EXPECT_EQ(pos, CurrentBank().DatBinHeadLen + 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.fileName(), bank.file("dat2.bin"));
    file.close();
    // The header, the key block and two more bytes of dat1.bin; the caller writes over the last.
    EXPECT_EQ(fileBytes(bank.file("dat2.bin")), dat1.left(CurrentBank().DatBinHeadLen + 1));
    EXPECT_EQ(tkbzValue(3), QStringLiteral("2"));
    EXPECT_EQ(tkbzValue(4), QStringLiteral("1"));

    // Papers count in their own files and tkbz row.
    QFile sjk(bank.file("sjk1.bin"));
    ASSERT_TRUE(sjk.open(QIODevice::ReadWrite));
    pos = 2'000'000'001;
    MakeNewBin(CurrentBank(), pos, QStringLiteral("Sjk"), sjk);
    sjk.close();
    EXPECT_EQ(CurrentBank().SjkBinNo, 2);
    EXPECT_EQ(CurrentBank().DatBinNo, 2);
    EXPECT_TRUE(QFile::exists(bank.file("sjk2.bin")));
    EXPECT_EQ(tkbzValue(4), QStringLiteral("2"));

    // A reopened bank appends to the newest files.
    CurrentBank().DatBinNo = CurrentBank().SjkBinNo = 0;
    ASSERT_TRUE(bank.open());
    EXPECT_EQ(CurrentBank().DatBinNo, 2);
    EXPECT_EQ(CurrentBank().SjkBinNo, 2);
}
