// Opening a bank's content store and starting the next data file.
#include "core/bank/BankOpening.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::fileBytes;
using test::writeFile;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// Reads one row's id from tkbz as text, straight from the bank's database rather than from the
// counters in memory. MakeNewBin's test uses it to see that a new file number was really stored:
// row 3 goes with the dat files, row 4 with the sjk files.
QString tkbzValue(OpenBank& bank, int row)
{
    return bank.DBCn.scalar(QStringLiteral("select id from tkbz where 编号=?"), {row}).toString();
}

} // namespace

TEST(TestTk, LoadsHeadersShiftsAndRecordPositions)
{
    // The two shifts differ on purpose: a mix-up between the question files and the paper files
    // would show in the checks below.
    test::StoreFilesShape shape;
    shape.keyLen = 60;
    shape.datShift = 0xC3;
    shape.sjkShift = 0x07;
    test::FreshBank fresh(shape);
    OpenBank& bank = fresh.bank;
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(fresh.open());
    EXPECT_TRUE(boxes.shown().isEmpty());

    EXPECT_EQ(bank.DatPosShift, 0xC3);
    EXPECT_EQ(bank.SjkPosShift, 0x07);
    EXPECT_EQ(bank.DatCdxHead.subjectId, 24);
    EXPECT_EQ(QByteArray(bank.DatCdxHead.tag.data(), 4), QByteArray("CDX."));
    EXPECT_EQ(QByteArray(bank.SjkBinHead.tag.data(), 4), QByteArray("BIN."));
    // The head length is one more than the bytes it covers: 33 bytes before the key block plus 60
    // of key make 93, so 94 is the 1-based position of the first byte after them.
    for (int len : {bank.DatCdxHeadLen, bank.DatBinHeadLen, bank.SjkCdxHeadLen, bank.SjkBinHeadLen})
        EXPECT_EQ(len, 94);
    // The key block starts at offset 33, directly behind the two-byte key length at offset 31.
    EXPECT_EQ(bank.DatCdxHeadRnd, fileBytes(fresh.file("dat.cdx")).mid(33, 60));
    EXPECT_EQ(bank.SjkBinHeadRnd, fileBytes(fresh.file("sjk1.bin")).mid(33, 60));
    EXPECT_EQ(bank.DatBinNo, 1);
    EXPECT_EQ(bank.SjkBinNo, 1);

    // The record of item 1 follows the key block; item 5 lies four records further.
    EXPECT_EQ(IdxRecPos(ProgramBank(), StoreKind::Dat, 1), 60 + 34);
    // Index records are 39 bytes long, so item 5 starts at 94 + 4 * 39 = 250, which is 60 + 190.
    EXPECT_EQ(IdxRecPos(ProgramBank(), StoreKind::Sjk, 5), 60 + 190);
}

TEST(TestTk, DoesNothingWhileNoBankIsTaken)
{
    test::FreshBank fresh;
    OpenBank& bank = fresh.bank;
    bank.DBPath = fresh.path();
    // The path is set and the files exist, so this flag alone makes the opening stop, without a
    // message and before the database is touched.
    bank.BankOpen = false;
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(OpenBankInBoxes(ProgramBank()));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_FALSE(bank.DBCn.isOpen());
}

TEST(TestTk, MissingFileGivesOneMessageAndFalse)
{
    // Each pass removes one file from a new bank, so the message must name exactly that file.
    for (const char* name : {"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"}) {
        SCOPED_TRACE(name);
        test::FreshBank fresh;
        ASSERT_TRUE(QFile::remove(fresh.file(name)));
        const QString said = StoreMissingText(fresh.dir(), {QString::fromLatin1(name)});
        ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(fresh.open());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, said);
        // The data half only returns the message the window showed.
        ScriptedMessageBoxes none;
        const BankOpenResult r = TestTk(ProgramBank());
        EXPECT_FALSE(r.opened);
        EXPECT_EQ(r.message, said);
    }
}

// A bank file moved alone into another folder: the refusal names the folder it looked in and the
// files it did not find there, and says to bring them.
TEST(TestTk, ABankMovedAloneNamesTheFilesItLacksAndWhereItLooked)
{
    test::FreshBank fresh;
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.path() + QStringLiteral("/other.TDB");
    ASSERT_TRUE(QFile::rename(fresh.path(), moved));
    fresh.bank.DBPath = moved;
    // Without this flag the opening would return false silently and the message under test would
    // not appear.
    fresh.bank.BankOpen = true;
    ScriptedMessageBoxes boxes{Answer::Ok};
    EXPECT_FALSE(OpenBankInBoxes(ProgramBank()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("题库文件丢失，无法打开题库！\n文件夹“%1”中没有题目内容文件 dat.cdx、dat1.bin、sjk.cdx、"
                             "sjk1.bin。\n题库文件要和它的题目内容文件（dat.cdx、dat1.bin、sjk.cdx、sjk1.bin）在同一个"
                             "文件夹中：如果只移动了题库文件，请把原来文件夹中的这些文件复制过来。")
                  .arg(elsewhere.path()));
    EXPECT_FALSE(ProgramBank().DBCn.isOpen());
}

TEST(TestTk, DamagedHeaderGivesMessageAndFalse)
{
    // damage gets the whole content of the file and returns what is written back in its place.
    struct Case {
        const char* file;
        const char* what;
        std::function<QByteArray(QByteArray)> damage;
    };
    // Overwrites only the little-endian 16-bit key length at offset 31; the key block keeps its
    // real size, so the header's claim is what is wrong.
    auto keyLen = [](qint16 n) {
        return [n](QByteArray b) {
            qToLittleEndian<qint16>(n, b.data() + 31);
            return b;
        };
    };
    // The cases cover both a bad length and a file that ends too early. A key length of 26 is
    // positive but leaves the key without a byte 27, and a file cut to 20 bytes ends before the
    // length field at offset 31.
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
        test::FreshBank fresh;
        // The damage has to be on disk before the opening, which reads the headers. A new bank for
        // each case keeps the faults from adding up.
        writeFile(fresh.file(c.file), c.damage(fileBytes(fresh.file(c.file))));
        ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(fresh.open());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, StoreDamagedText(fresh.dir(), {QString::fromLatin1(c.file)}));
    }
}

TEST(MakeNewBin, StartsTheNextFileOnlyAboveTheThreshold)
{
    test::FreshBank fresh;
    OpenBank& bank = fresh.bank;
    ASSERT_TRUE(fresh.open());
    // The positions below are chosen around this default: exactly 2,000,000,000 stays in the file,
    // one more starts the next.
    ASSERT_EQ(bank.BinRollOverAt, 2'000'000'000);
    // Bytes after the header and key block of dat1.bin, so the copy's extra byte is visible.
    const QByteArray dat1 = fileBytes(fresh.file("dat1.bin")) + QByteArray("\x01\x02\x03", 3);
    writeFile(fresh.file("dat1.bin"), dat1);

    QFile file(fresh.file("dat1.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    qint64 pos = 2'000'000'000;
    // At the threshold itself the position, the open file and the file number all stay as they
    // were.
    MakeNewBin(ProgramBank(), pos, QStringLiteral("dat"), file);
    EXPECT_EQ(pos, 2'000'000'000);
    EXPECT_EQ(file.fileName(), fresh.file("dat1.bin"));
    EXPECT_EQ(bank.DatBinNo, 1);

    pos = 2'000'000'001;
    // The kind is matched whatever its case: "dat", "DAT" and "Sjk" are all accepted. Both pos and
    // file are changed in place, so the caller goes on writing through the same variables.
    MakeNewBin(ProgramBank(), pos, QStringLiteral("DAT"), file);
    EXPECT_EQ(bank.DatBinNo, 2);
    // Positions count from 1. With a head length of 94, for example, the copy would hold 95 bytes
    // and the next write would start at 95, replacing the copied 02 and leaving the 01 before it.
    EXPECT_EQ(pos, bank.DatBinHeadLen + 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.fileName(), fresh.file("dat2.bin"));
    file.close();
    // The header, the key block and two more bytes of dat1.bin; the caller writes over the last.
    EXPECT_EQ(fileBytes(fresh.file("dat2.bin")), dat1.left(bank.DatBinHeadLen + 1));
    EXPECT_EQ(tkbzValue(bank, 3), QStringLiteral("2"));
    // The paper row must not move when only the question files roll over.
    EXPECT_EQ(tkbzValue(bank, 4), QStringLiteral("1"));

    // Papers count in their own files and tkbz row.
    QFile sjk(fresh.file("sjk1.bin"));
    ASSERT_TRUE(sjk.open(QIODevice::ReadWrite));
    pos = 2'000'000'001;
    MakeNewBin(ProgramBank(), pos, QStringLiteral("Sjk"), sjk);
    sjk.close();
    EXPECT_EQ(bank.SjkBinNo, 2);
    EXPECT_EQ(bank.DatBinNo, 2);
    EXPECT_TRUE(QFile::exists(fresh.file("sjk2.bin")));
    EXPECT_EQ(tkbzValue(bank, 4), QStringLiteral("2"));

    // A reopened bank appends to the newest files.
    bank.DatBinNo = bank.SjkBinNo = 0;
    // Both numbers were cleared in memory, so the 2s checked next can only come from what the
    // roll-overs left on disk.
    ASSERT_TRUE(fresh.open());
    EXPECT_EQ(bank.DatBinNo, 2);
    EXPECT_EQ(bank.SjkBinNo, 2);
}
