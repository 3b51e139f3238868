// Fetching and storing documents through the content store, at the byte level.
#include "core/bank/OpenBank.h"
#include "core/windows/BankBoxes.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace quor;
using test::ProgramBank;
using test::docBytes;
using test::fileBytes;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const QString kEndOfFile = QStringLiteral("超出文件尾，打开文件失败！");
const QString kBadData = QStringLiteral("文件数据出错，打开文件失败！");

QByteArray withZero(const QByteArray& b)
{
    return b + QByteArray(1, '\0');
}

QByteArray rawRecord(StoreKind kind, qint64 id)
{
    return fileBytes(CdxPath(ProgramBank(), kind)).mid(IdxRecPos(ProgramBank(), kind, id) - 1, DocIndexRecord::Size);
}

class StoreDocs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fresh.open()); }

    // A question row with a record that carries a seed, as question entry makes them.
    qint64 newQuestion(quint8 seed, const QString& answerText = QStringLiteral("答案文本"))
    {
        const qint64 id = fresh.addRow(QStringLiteral("timu"), answerText);
        DocIndexRecord rec;
        rec.seed = seed;
        rec.stamp = 4711;
        WriteIdxRec(ProgramBank(), StoreKind::Dat, id, rec);
        return id;
    }

    // A fresh fetch of the question gives back both documents.
    void expectFetched(qint64 id, const QByteArray& ti, const QByteArray& da)
    {
        DocFetch f;
        ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_EQ(fileBytes(f.tiFile), withZero(ti));
        EXPECT_EQ(fileBytes(f.daFile), withZero(da));
    }

    test::FreshBank fresh;
    OpenBank& bank = fresh.bank;
};

} // namespace

TEST_F(StoreDocs, DocumentsRoundTripWithTheirClosingZero)
{
    for (int n : {96, 97, 50'000}) {
        SCOPED_TRACE(n);
        const qint64 id = newQuestion(0xA5);
        const QByteArray ti = docBytes(n, 3), da = docBytes(n + 5, 9);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), ti);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), da);

        const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        EXPECT_EQ(rec.seed, 0xA5);
        EXPECT_EQ(rec.stamp, 4711);
        EXPECT_EQ(rec.binNo, 1);
        EXPECT_EQ(rec.tiLen, n);
        EXPECT_EQ(rec.daLen, n + 5);
        // Stored bytes: scrambled exactly when the document is longer than 96 bytes.
        const QByteArray bin = fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1));
        const QByteArray storedTi = bin.mid(qint64(rec.tiPos) - bank.DatPosShift - 1, n + 1);
        EXPECT_EQ(storedTi, ScrambleDoc(ti, 0xA5));
        EXPECT_EQ(storedTi == withZero(ti), n <= 96);

        DocFetch f;
        ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("test")));
        EXPECT_EQ(f.id, id);
        EXPECT_EQ(fileBytes(f.tiFile), withZero(ti));
        EXPECT_EQ(fileBytes(f.daFile), withZero(da));
        EXPECT_TRUE(f.daText.isEmpty());
        EXPECT_TRUE(f.tiFile.startsWith(WorkDir(QStringLiteral("test"))));
        EXPECT_TRUE(f.tiFile.endsWith(QStringLiteral(".doc")));
    }
}

TEST_F(StoreDocs, EmptyDocumentIsStoredButReadsAsBlankData)
{
    const qint64 id = newQuestion(1);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), QByteArray());
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, id).tiLen, 0);
    DocFetch f;
    EXPECT_FALSE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    EXPECT_EQ(f.msg, kBadData);
}

TEST_F(StoreDocs, FetchWithoutAnswerDocumentGivesTheRowsAnswerText)
{
    const qint64 id = newQuestion(7, QStringLiteral("选B"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(300));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    EXPECT_FALSE(f.tiFile.isEmpty());
    EXPECT_TRUE(f.daFile.isEmpty());
    EXPECT_EQ(f.daText, QStringLiteral("选B"));

    // Without a question document nothing is fetched, also beyond the end of dat.cdx.
    const qint64 bare = newQuestion(7);
    for (qint64 item : {bare, qint64(5000)}) {
        DocFetch g;
        g.daText = QStringLiteral("old");
        ASSERT_TRUE(GetDoc(ProgramBank(), g, item, QStringLiteral("tmp")));
        EXPECT_TRUE(g.tiFile.isEmpty() && g.daFile.isEmpty() && g.daText.isEmpty());
    }
}

TEST_F(StoreDocs, RepeatedIdIsAnsweredAtOnceForQuestionsButFetchedAgainForPapers)
{
    const qint64 id = newQuestion(2);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(200));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    const QString first = f.tiFile;
    EXPECT_FALSE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    EXPECT_EQ(f.tiFile, first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(GetDoc(ProgramBank(), f, 0, QStringLiteral("tmp")));
    EXPECT_EQ(f.tiFile, first);

    const qint64 paper = fresh.addRow(QStringLiteral("sjk"), QStringLiteral("试卷答案"));
    StoreDocBytes(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), docBytes(500));
    DocFetch p;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), p, paper, QStringLiteral("tmp")));
    const QString firstPaper = p.tiFile;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), p, paper, QStringLiteral("tmp")));
    EXPECT_NE(p.tiFile, firstPaper);
    EXPECT_EQ(fileBytes(p.tiFile), withZero(docBytes(500)));
    EXPECT_EQ(p.daText, QStringLiteral("试卷答案"));
}

TEST_F(StoreDocs, QuestionFetchEmptiesTheTmpFolder)
{
    const qint64 a = newQuestion(3), b = newQuestion(4);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, a, QStringLiteral("ti"), docBytes(120));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, b, QStringLiteral("ti"), docBytes(130));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, a, QStringLiteral("tmp")));
    const QString old = f.tiFile;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, b, QStringLiteral("tmp")));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(f.tiFile));
    // The folder is private to the user.
    EXPECT_EQ(QFileInfo(WorkDir(QStringLiteral("tmp"))).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(StoreDocs, BadRecordsGiveTheFailureTextsAndNoFiles)
{
    const qint64 good = newQuestion(5);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, good, QStringLiteral("ti"), docBytes(150));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, good, QStringLiteral("da"), docBytes(160));
    // A region of zeros at the end of the data file for the blank case.
    const qint64 zeros = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
    {
        QFile bin(BinPath(ProgramBank(), StoreKind::Dat, 1));
        ASSERT_TRUE(bin.open(QIODevice::Append));
        bin.write(QByteArray(96, '\0'));
    }
    const qint64 binSize = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();

    struct Case {
        const char* what;
        double tiPos, tiLen;
        QString msg;
    };
    const double shift = bank.DatPosShift;
    const Case cases[] = {
        {"question beyond the end", binSize + 2 + shift, 10, kEndOfFile},
        {"question cut off by the end", binSize - 5 + shift, 100, kEndOfFile},
        {"closing zero byte beyond the end", binSize - 9 + shift, 10, kEndOfFile},
        {"first 96 bytes zero", zeros + 1 + shift, 0, kBadData},
        {"impossible length", 1 + shift, -3, kBadData},
        {"position before the file", shift, 10, kBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = newQuestion(6);
        DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        rec.binNo = 1;
        rec.tiPos = c.tiPos;
        rec.tiLen = c.tiLen;
        WriteIdxRec(ProgramBank(), StoreKind::Dat, id, rec);

        // The record still holds the files of the item fetched before.
        DocFetch f;
        ASSERT_TRUE(GetDoc(ProgramBank(), f, good, QStringLiteral("tmp")));
        ASSERT_FALSE(f.daFile.isEmpty());
        EXPECT_FALSE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_EQ(f.msg, c.msg);
        EXPECT_EQ(f.id, id);
        EXPECT_TRUE(f.tiFile.isEmpty());
        EXPECT_TRUE(f.daFile.isEmpty());
        // Asked again, the same id is refused at once and the text stays.
        EXPECT_FALSE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_EQ(f.msg, c.msg);
    }
}

TEST_F(StoreDocs, DamagedAnswerLeavesTheQuestionFetchedAndNamesTheFault)
{
    const QByteArray ti = docBytes(300, 2);
    struct Case {
        const char* what;
        std::function<void(DocIndexRecord&)> damage;
        QString fault;
    };
    const Case cases[] = {
        {"answer cut off by the end", [&](DocIndexRecord& r) { r.daLen += 1e6; }, kEndOfFile},
        {"answer beyond the end", [&](DocIndexRecord& r) { r.daPos += 1e6; }, kEndOfFile},
        {"answer one byte off", [&](DocIndexRecord& r) { r.daPos += 1; }, kBadData},
        {"answer before the file", [&](DocIndexRecord& r) { r.daPos = 0.5; }, kBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = newQuestion(0x31);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), ti);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), docBytes(400, 7));
        DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        c.damage(rec);
        WriteIdxRec(ProgramBank(), StoreKind::Dat, id, rec);

        DocFetch f;
        f.daFault = QStringLiteral("old");
        ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_EQ(fileBytes(f.tiFile), withZero(ti));
        EXPECT_TRUE(f.daFile.isEmpty());
        EXPECT_TRUE(f.daText.isEmpty()); // the row's text is no stand-in for a document that went bad
        EXPECT_EQ(f.daFault, c.fault);

        // A sound fetch afterwards names no fault.
        const qint64 sound = newQuestion(0x32);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, sound, QStringLiteral("ti"), ti);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, sound, QStringLiteral("da"), docBytes(200, 4));
        ASSERT_TRUE(GetDoc(ProgramBank(), f, sound, QStringLiteral("tmp")));
        EXPECT_TRUE(f.daFault.isEmpty());
        EXPECT_FALSE(f.daFile.isEmpty());
    }
}

TEST_F(StoreDocs, FetchHandsOutOnlySoundDocuments)
{
    // One flipped bit in the index header or a record, or a document the office does not read:
    // never a file, always the bank's own text.
    struct Case {
        const char* what;
        std::function<void(qint64 id)> damage;
        QStringList msgs; // a shifted position may also run past the end of the file
    };
    auto flipCdx = [](qint64 offset, int bit) {
        QByteArray cdx = fileBytes(CdxPath(ProgramBank(), StoreKind::Dat));
        cdx[offset] = char(cdx.at(offset) ^ (1 << bit));
        test::writeFile(CdxPath(ProgramBank(), StoreKind::Dat), cdx);
    };
    auto recOffset = [](qint64 id) { return IdxRecPos(ProgramBank(), StoreKind::Dat, id) - 1; };
    const Case cases[] = {
        {"header shift, low bit", [&](qint64) { flipCdx(30, 0); }, {kBadData, kEndOfFile}},
        {"header shift, high bit", [&](qint64) { flipCdx(30, 7); }, {kBadData, kEndOfFile}},
        {"record seed", [&](qint64 id) { flipCdx(recOffset(id) + 2, 3); }, {kBadData}},
        {"record length", [&](qint64 id) { flipCdx(recOffset(id) + 15 + 6, 0); }, {kBadData}},
        {"not a document the office reads",
         [&](qint64 id) {
             // Stored as it came: an executable, not a Word file.
             QByteArray elf = docBytes(500, 3);
             elf.replace(0, 4, "" "ELF");
             StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), elf);
         },
         {kBadData}},
        {"Word 97 signature on bytes that are no compound file",
         [&](qint64 id) {
             // A damaged Word file from a bank passed on: the office may crash on it.
             QByteArray doc = docBytes(500, 3);
             doc.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
             StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), doc);
         },
         {kBadData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FixtureStoreBank own;
        ASSERT_TRUE(own.open());
        std::vector<qint64> ids;
        for (int k = 0; k < 5; ++k) {
            const qint64 id = own.addRow(QStringLiteral("timu"));
            DocIndexRecord rec;
            rec.seed = quint8(40 + k);
            WriteIdxRec(ProgramBank(), StoreKind::Dat, id, rec);
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(1000 + k, char(k)));
            ids.push_back(id);
        }
        c.damage(ids[2]);
        const bool wholeBank = QByteArray(c.what).startsWith("header");
        if (wholeBank) {
            // Every position moved: the data file does not hold what the index places in it, and the
            // opening (which reads the header) refuses it by name.
            ScriptedMessageBoxes boxes{Answer::Ok};
            EXPECT_FALSE(own.open());
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, StoreForeignText(own.dir(), {QStringLiteral("dat1.bin")}));
            continue;
        }
        ASSERT_TRUE(own.open());
        for (qint64 id : ids) {
            DocFetch f;
            const bool hit = wholeBank || id == ids[2];
            EXPECT_EQ(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")), !hit) << id;
            if (hit) {
                EXPECT_TRUE(c.msgs.contains(f.msg)) << f.msg.toStdString();
                EXPECT_TRUE(f.tiFile.isEmpty());
            }
        }
    }
}

TEST_F(StoreDocs, StoreOfOneQuestionAfterFetchOfAnotherLeavesTheOtherRecord)
{
    const qint64 a = newQuestion(0x11), b = newQuestion(0x22);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, b, QStringLiteral("ti"), docBytes(400));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, b, QStringLiteral("tmp")));
    const QByteArray before = rawRecord(StoreKind::Dat, b);
    ASSERT_EQ(bank.DatIdxRec.seed, 0x22); // the shared buffer holds b's record

    StoreDocBytes(ProgramBank(), StoreKind::Dat, a, QStringLiteral("ti"), docBytes(300, 4));
    EXPECT_EQ(rawRecord(StoreKind::Dat, b), before);
    const DocIndexRecord ra = ReadIdxRec(ProgramBank(), StoreKind::Dat, a);
    EXPECT_EQ(ra.seed, 0x11);
    EXPECT_EQ(ra.daPos, 0); // nothing of b's answer or question came along
    EXPECT_EQ(bank.DatIdxRec, ra);
    DocFetch g;
    ASSERT_TRUE(GetDoc(ProgramBank(), g, a, QStringLiteral("tmp")));
    EXPECT_EQ(fileBytes(g.tiFile), withZero(docBytes(300, 4)));
}

TEST_F(StoreDocs, StoreBeyondTheThresholdStartsTheNextFileAndCarriesTheOtherDocumentOver)
{
    const qint64 id = newQuestion(0x3C);
    const QByteArray ti = docBytes(5000, 2), da = docBytes(700, 8);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), ti);
    const DocIndexRecord old = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    const QByteArray storedTi =
        fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1)).mid(qint64(old.tiPos) - bank.DatPosShift - 1, 5001);

    // The next append position lies above the threshold: the answer goes into dat2.bin.
    bank.BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), da);
    EXPECT_EQ(bank.DatBinNo, 2);
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select id from tkbz where 编号=3")).toString(), QStringLiteral("2"));

    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    EXPECT_EQ(rec.binNo, 2);
    EXPECT_EQ(rec.daPos - bank.DatPosShift, bank.DatBinHeadLen + 1);       // right after the copied header
    EXPECT_EQ(rec.tiPos - bank.DatPosShift, bank.DatBinHeadLen + 1 + 701); // then the carried question
    const QByteArray dat2 = fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 2));
    EXPECT_EQ(dat2.size(), bank.DatBinHeadLen + 701 + 5001);
    EXPECT_EQ(dat2.left(bank.DatBinHeadLen - 1), fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1)).left(bank.DatBinHeadLen - 1));
    EXPECT_EQ(dat2.mid(bank.DatBinHeadLen + 701), storedTi); // moved unchanged

    expectFetched(id, ti, da);
}

TEST_F(StoreDocs, StoringAnAnswerCarriesAQuestionFromAnOlderFile)
{
    const qint64 id = newQuestion(0x4D);
    const QByteArray ti = docBytes(900, 5), da = docBytes(99, 6);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), ti);
    // Another store has meanwhile moved the bank on to dat2.bin.
    QFile dat1(BinPath(ProgramBank(), StoreKind::Dat, 1));
    ASSERT_TRUE(dat1.open(QIODevice::ReadWrite));
    qint64 pos = bank.BinRollOverAt + 1;
    MakeNewBin(ProgramBank(), pos, QStringLiteral("dat"), dat1);
    dat1.close();
    ASSERT_EQ(bank.DatBinNo, 2);

    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), da);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    EXPECT_EQ(rec.binNo, 2);
    expectFetched(id, ti, da);
}

TEST_F(StoreDocs, FailedAppendLeavesTheRecordOnTheOldCopy)
{
    const qint64 id = newQuestion(0x19);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(250));
    const QByteArray before = rawRecord(StoreKind::Dat, id);
    // The data file may grow by 100 bytes only: the document's write comes up short.
    const qint64 size = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = rlim_t(size + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString failure;
    try {
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(260));
    } catch (const Error& e) {
        failure = e.text();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("文件写入失败"))) << failure.toStdString();
    EXPECT_EQ(rawRecord(StoreKind::Dat, id), before);
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    EXPECT_EQ(fileBytes(f.tiFile), withZero(docBytes(250)));
}

TEST_F(StoreDocs, PapersUseTheirOwnFilesAndShift)
{
    const qint64 paper = fresh.addRow(QStringLiteral("sjk"));
    StoreDocBytes(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("da"), docBytes(3000, 7));
    StoreDocBytes(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), docBytes(2000, 3));
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Sjk, paper);
    EXPECT_EQ(bank.SjkCdxPos, IdxRecPos(ProgramBank(), StoreKind::Sjk, paper));
    EXPECT_EQ(rec.binNo, 1);
    // Positions carry the paper files' shift.
    const QByteArray sjk1 = fileBytes(BinPath(ProgramBank(), StoreKind::Sjk, 1));
    EXPECT_EQ(sjk1.mid(qint64(rec.tiPos) - bank.SjkPosShift - 1, 2001), ScrambleDoc(docBytes(2000, 3), 0));
    EXPECT_EQ(QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size(), bank.DatCdxHeadLen - 1); // no question record written
    DocFetch f;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), f, paper, QStringLiteral("test")));
    EXPECT_EQ(fileBytes(f.tiFile), withZero(docBytes(2000, 3)));
    EXPECT_EQ(fileBytes(f.daFile), withZero(docBytes(3000, 7)));
}

TEST_F(StoreDocs, OtherFailuresGoToTheErrorBoxForQuestionsAndPassSilentlyForPapers)
{
    const qint64 id = newQuestion(8);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(200));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    ASSERT_TRUE(QFile::remove(CdxPath(ProgramBank(), StoreKind::Dat)));
    {
        // The window's error box: GetDoc itself throws what fails.
        DocFetch plain;
        EXPECT_THROW(GetDoc(ProgramBank(), plain, id + 1, QStringLiteral("tmp")), std::exception);
        ScriptedMessageBoxes boxes{Answer::Cancel};
        EXPECT_FALSE(GetDocInBox(ProgramBank(), f, id + 1, QStringLiteral("tmp")));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("GetDoc")));
        EXPECT_TRUE(f.tiFile.isEmpty());
    }
    const qint64 paper = fresh.addRow(QStringLiteral("sjk"));
    StoreDocBytes(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), docBytes(200));
    ASSERT_TRUE(QFile::remove(CdxPath(ProgramBank(), StoreKind::Sjk)));
    ScriptedMessageBoxes none;
    DocFetch p;
    EXPECT_FALSE(GetDocSJ(ProgramBank(), p, paper, QStringLiteral("tmp")));
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_FALSE(p.msg.isEmpty());
    EXPECT_TRUE(p.tiFile.isEmpty());
}

TEST_F(StoreDocs, CarryOverOfADocumentThatCannotBeFetchedWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void(DocIndexRecord&)> damage;
        QString msg;
    };
    const Case cases[] = {
        {"data file missing", [](DocIndexRecord& r) { r.binNo = 9; },
         StoreFileMissingText(BinPath(ProgramBank(), StoreKind::Dat, 9))},
        {"data file too short", [](DocIndexRecord& r) { r.tiLen += 1e6; }, kEndOfFile},
        {"damaged document", [](DocIndexRecord& r) { r.seed ^= 0x40; }, kBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = newQuestion(0x5A);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(700, 1));
        DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        c.damage(rec);
        WriteIdxRec(ProgramBank(), StoreKind::Dat, id, rec);
        const QByteArray cdxBefore = fileBytes(CdxPath(ProgramBank(), StoreKind::Dat));
        const QByteArray binBefore = fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1));

        QString failure;
        try {
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), docBytes(300, 2));
        } catch (const Error& e) {
            failure = e.text();
        }
        EXPECT_EQ(failure, c.msg);
        EXPECT_EQ(fileBytes(CdxPath(ProgramBank(), StoreKind::Dat)), cdxBefore);
        EXPECT_EQ(fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1)), binBefore);
    }
}

TEST_F(StoreDocs, KeepStoresTheDocumentAndLeavesAnUnreadableOneAlone)
{
    struct Case {
        const char* what;
        std::function<void(DocIndexRecord&)> damage;
        bool rollOver;
        QString fault;
        bool entryKept; // else dropped: the record's data file changed under it
    };
    const Case cases[] = {
        {"answer cut off", [](DocIndexRecord& r) { r.daLen += 1e6; }, false, kEndOfFile, true},
        {"answer damaged", [](DocIndexRecord& r) { r.daPos += 1; }, false, kBadData, true},
        {"data file missing", [](DocIndexRecord& r) { r.binNo = 9; }, false,
         StoreFileMissingText(BinPath(ProgramBank(), StoreKind::Dat, 9)), false},
        {"answer cut off, store rolls over", [](DocIndexRecord& r) { r.daLen += 1e6; }, true, kEndOfFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = newQuestion(0x5B, QStringLiteral("乙的答案文本"));
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(700, 1));
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), docBytes(300, 2));
        DocIndexRecord damaged = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        c.damage(damaged);
        WriteIdxRec(ProgramBank(), StoreKind::Dat, id, damaged);
        if (c.rollOver)
            bank.BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, bank.DatBinNo)).size();

        const QByteArray edited = docBytes(800, 3);
        EXPECT_EQ(StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), edited, UnreadableOther::Keep), c.fault);
        bank.BinRollOverAt = DefaultBinRollOverAt;
        const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        EXPECT_EQ(rec.binNo, bank.DatBinNo);
        DocFetch f;
        ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_EQ(fileBytes(f.tiFile), withZero(edited));
        EXPECT_TRUE(f.daFile.isEmpty());
        if (c.entryKept) {
            EXPECT_EQ(rec.daPos, damaged.daPos);
            EXPECT_EQ(rec.daLen, damaged.daLen);
            EXPECT_EQ(f.daFault, c.fault);
        } else {
            // Nothing to point at any more: the row's answer text stands in.
            EXPECT_EQ(rec.daPos, 0);
            EXPECT_TRUE(f.daFault.isEmpty());
            EXPECT_EQ(f.daText, QStringLiteral("乙的答案文本"));
        }
    }
}

TEST_F(StoreDocs, WritesReachTheDiskInOrderWithOneSyncPerFilePerBatch)
{
    const qint64 a = newQuestion(1), b = newQuestion(2), c = newQuestion(3);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, a, QStringLiteral("da"), docBytes(200, 1));
    const QString bin = BinPath(ProgramBank(), StoreKind::Dat, 1), cdx = CdxPath(ProgramBank(), StoreKind::Dat);
    QStringList log;
    FileFault = [&](FileOp op, const QString& path) {
        const char* names[] = {"create", "write", "sync", "marker"};
        log << QLatin1String(names[int(op)]) + QLatin1Char(' ') + QFileInfo(path).fileName();
        return 0;
    };

    // One store: the question and the carried answer, one sync of the data, then the record.
    StoreDocBytes(ProgramBank(), StoreKind::Dat, a, QStringLiteral("ti"), docBytes(300, 2));
    EXPECT_EQ(log, (QStringList{"write dat1.bin", "write dat1.bin", "sync dat1.bin", "write dat.cdx", "sync dat.cdx"}));

    // A batch: records are kept back (but read back) until its data is synced.
    log.clear();
    const QByteArray cdxBefore = fileBytes(cdx);
    {
        StoreBatch batch(ProgramBank());
        for (qint64 id : {b, c}) {
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(400, char(id)));
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), docBytes(100, char(id)));
        }
        EXPECT_EQ(fileBytes(cdx), cdxBefore);
        EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, c).tiLen, 400);
        batch.commit();
    }
    EXPECT_EQ(log.count(QStringLiteral("sync dat1.bin")), 1);
    EXPECT_EQ(log.count(QStringLiteral("sync dat.cdx")), 1);
    EXPECT_LT(log.indexOf(QStringLiteral("sync dat1.bin")), log.indexOf(QStringLiteral("write dat.cdx")));
    EXPECT_EQ(log.last(), QStringLiteral("sync dat.cdx"));
    FileFault = nullptr;
    expectFetched(b, docBytes(400, char(b)), docBytes(100, char(b)));
    expectFetched(c, docBytes(400, char(c)), docBytes(100, char(c)));

    // A batch left without commit writes no record.
    const qint64 d = newQuestion(4);
    const QByteArray cdxBeforeDropped = fileBytes(cdx);
    {
        StoreBatch dropped(ProgramBank());
        StoreDocBytes(ProgramBank(), StoreKind::Dat, d, QStringLiteral("ti"), docBytes(400));
    }
    EXPECT_EQ(fileBytes(cdx), cdxBeforeDropped);
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, d).tiPos, 0);
}

TEST_F(StoreDocs, AFullDiskIsNamedAndLeavesNothingBehind)
{
    const qint64 id = newQuestion(0x19);
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(250));
    const QByteArray cdxBefore = fileBytes(CdxPath(ProgramBank(), StoreKind::Dat));
    for (FileOp failing : {FileOp::Write, FileOp::Sync}) {
        for (const QString& file : {BinPath(ProgramBank(), StoreKind::Dat, 1), CdxPath(ProgramBank(), StoreKind::Dat)}) {
            SCOPED_TRACE(QFileInfo(file).fileName().toStdString() + (failing == FileOp::Write ? " write" : " sync"));
            const QByteArray binBefore = fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1));
            FileFault = [&](FileOp op, const QString& path) { return op == failing && path == file ? ENOSPC : 0; };
            QString failure;
            try {
                StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), docBytes(5000));
            } catch (const Error& e) {
                failure = e.text();
            }
            FileFault = nullptr;
            EXPECT_TRUE(failure.startsWith(kDiskFull)) << failure.toStdString();
            EXPECT_EQ(fileBytes(CdxPath(ProgramBank(), StoreKind::Dat)), cdxBefore);
            EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, id).daPos, 0);
            // A failed data write gives its bytes back.
            if (file == BinPath(ProgramBank(), StoreKind::Dat, 1)) {
                EXPECT_EQ(fileBytes(BinPath(ProgramBank(), StoreKind::Dat, 1)), binBefore);
            }
        }
    }
}
