// Storing both documents of an item at once: seeds, one data file, the stamp, the record written last.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/RowDocs.h"
#include "core/bank/SearchIndex.h"
#include "platform/db/Database.h"
#include "platform/os/FileBytes.h"
#include "support/AtPoints.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <cerrno>

using namespace quor;
using test::ProgramBank;
using test::docBytes;
using test::fileBytes;

namespace {

QByteArray withZero(const QByteArray& b)
{
    return b + QByteArray(1, '\0');
}

class StoreItem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fresh.open()); }
    void TearDown() override { FileFault = nullptr; }

    QByteArray stored(const DocIndexRecord& rec, double pos, double len)
    {
        return fileBytes(BinPath(ProgramBank(), StoreKind::Dat, rec.binNo)).mid(qint64(pos) - bank.DatPosShift - 1, qint64(len) + 1);
    }

    test::FreshBank fresh;
    OpenBank& bank = fresh.bank;
};

} // namespace

TEST_F(StoreItem, BothDocumentsLieBackToBackAndFetchBack)
{
    // 96 bytes are stored as they are, 97 have their first 96 scrambled.
    const struct {
        int ti, da;
    } cases[] = {{96, 97}, {97, 96}, {4000, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ti);
        const qint64 id = fresh.addRow(QStringLiteral("timu"));
        const QByteArray ti = docBytes(c.ti, 3), da = docBytes(c.da, 5);
        StoreItemDocs(ProgramBank(), StoreKind::Dat, id, ti, da, 0);

        const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
        EXPECT_GE(rec.seed, 1);
        EXPECT_EQ(rec.stamp, 0);
        EXPECT_EQ(rec.binNo, 1);
        EXPECT_EQ(rec.tiLen, c.ti);
        EXPECT_EQ(rec.daLen, c.da);
        EXPECT_EQ(rec.daPos, rec.tiPos + c.ti + 1); // right behind the question's zero byte
        EXPECT_EQ(stored(rec, rec.tiPos, rec.tiLen), ScrambleDoc(ti, rec.seed));
        EXPECT_EQ(stored(rec, rec.tiPos, rec.tiLen) == withZero(ti), c.ti <= 96);
        EXPECT_EQ(stored(rec, rec.daPos, rec.daLen) == withZero(da), c.da <= 96);
        EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size(), qint64(rec.daPos) - bank.DatPosShift + c.da);

        DocFetch f;
        ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_EQ(fileBytes(f.tiFile), withZero(ti));
        EXPECT_EQ(fileBytes(f.daFile), withZero(da));
    }
}

TEST_F(StoreItem, EachItemDrawsItsOwnSeed)
{
    QSet<int> seeds;
    for (int i = 0; i < 12; ++i) {
        const qint64 id = fresh.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(200, char(i)), docBytes(150), 0);
        const quint8 seed = ReadIdxRec(ProgramBank(), StoreKind::Dat, id).seed;
        EXPECT_GE(seed, 1);
        seeds.insert(seed);
    }
    // Twelve draws from 255 values that all came out equal would mean no draw at all.
    EXPECT_GT(seeds.size(), 1);
}

TEST_F(StoreItem, NoAnswerLeavesTheAnswerToTheRowsText)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"), QStringLiteral("B"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(300), std::nullopt, 0);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    EXPECT_EQ(rec.daPos, 0);
    EXPECT_EQ(rec.daLen, 0);
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    EXPECT_EQ(fileBytes(f.tiFile), withZero(docBytes(300)));
    EXPECT_TRUE(f.daFile.isEmpty());
    EXPECT_EQ(f.daText, QStringLiteral("B"));
}

TEST_F(StoreItem, PaperStampAndShiftAreKept)
{
    const qint64 paper = fresh.addRow(QStringLiteral("sjk"));
    StoreItemDocs(ProgramBank(), StoreKind::Sjk, paper, docBytes(2000, 3), docBytes(1000, 4), 46000);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Sjk, paper);
    EXPECT_EQ(rec.stamp, 46000);
    EXPECT_EQ(bank.SjkCdxPos, IdxRecPos(ProgramBank(), StoreKind::Sjk, paper));
    EXPECT_EQ(QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size(), bank.DatCdxHeadLen - 1); // no question record
    DocFetch f;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), f, paper, QStringLiteral("test")));
    EXPECT_EQ(fileBytes(f.tiFile), withZero(docBytes(2000, 3)));
    EXPECT_EQ(fileBytes(f.daFile), withZero(docBytes(1000, 4)));
}

TEST_F(StoreItem, AQuestionPastTheThresholdTakesItsAnswerIntoTheNewFile)
{
    const qint64 a = fresh.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, a, docBytes(500, 1), docBytes(400, 2), 0);
    // The answer alone would cross the threshold: no test is made for it.
    bank.BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size() + 1;
    const qint64 b = fresh.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, b, docBytes(300, 3), docBytes(700, 4), 0);
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, b).binNo, 1);
    EXPECT_EQ(bank.DatBinNo, 1);

    // The next question's position lies past it: question and answer both go to dat2.bin.
    const qint64 c = fresh.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, c, docBytes(600, 5), docBytes(200, 6), 0);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, c);
    EXPECT_EQ(rec.binNo, 2);
    EXPECT_EQ(rec.tiPos - bank.DatPosShift, bank.DatBinHeadLen + 1);
    EXPECT_EQ(rec.daPos - bank.DatPosShift, bank.DatBinHeadLen + 1 + 601);
    for (qint64 id : {a, b, c}) {
        DocFetch f;
        ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
        EXPECT_FALSE(f.daFile.isEmpty());
    }
}

TEST_F(StoreItem, RestoringAnItemReturnsTheOldRecordAndAFailureKeepsIt)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(300, 1), docBytes(200, 2), 0);
    const DocIndexRecord first = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    EXPECT_EQ(StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(310, 3), docBytes(210, 4), 0), first);
    const DocIndexRecord second = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    EXPECT_GT(second.tiPos, first.daPos); // the old copies stay where they were

    // A refused sync of the answer's data file: nothing points at the new bytes.
    FileFault = [](FileOp op, const QString& path) { return op == FileOp::Sync && path.endsWith(QStringLiteral(".bin")) ? ENOSPC : 0; };
    EXPECT_THROW(StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(320, 5), docBytes(220, 6), 0), Error);
    FileFault = nullptr;
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, id), second);
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    EXPECT_EQ(fileBytes(f.tiFile), withZero(docBytes(310, 3)));

    EXPECT_THROW(StoreItemDocs(ProgramBank(), StoreKind::Dat, 0, docBytes(100), std::nullopt, 0), Error);
}

// Another tool lowers the count of numbers given (the row at the top deleted, the count set below
// it, the bank closed or open): the program's next new row takes no number whose documents are still
// stored, and shows none of them.
TEST_F(StoreItem, ANewRowTakesNoNumberWhoseDocumentsAreStored)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "bank closed" : "bank open");
        const qint64 old = fresh.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, old, docBytes(500, 1), docBytes(300, 2), 0);
        if (closed)
            CloseDB(ProgramBank());
        {
            db::Database other;
            other.open(fresh.path());
            ASSERT_TRUE(TrustSearchIndex(other)); // keeps the search index, as the stock shell does
            other.execute(QStringLiteral("delete from timu where 库编号 = ?"), {old});
            other.execute(QStringLiteral("update sqlite_sequence set seq = ? where name = 'timu'"), {old - 1});
        }
        if (closed)
            ASSERT_TRUE(fresh.open());
        qint64 id = 0;
        {
            RowDocsWrite write(ProgramBank(), NewRows::Added);
            id = fresh.addRow(QStringLiteral("timu"));
            write.commit();
        }
        EXPECT_GT(id, old);
        DocFetch f;
        EXPECT_TRUE(GetDocBytes(ProgramBank(), f, id));
        EXPECT_TRUE(f.tiBytes.isEmpty() && f.daBytes.isEmpty());
    }
}

// A row another tool numbered past what the program holds (2^32 + X) is never taken for X: its fetch
// is refused with a sentence, X is fetched anew with its own documents, and a store under the far
// number is refused, X's row and documents as they were.
TEST_F(StoreItem, ARowPastTheLimitIsNotTakenForAnother)
{
    const qint64 x = fresh.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, x, docBytes(500, 1), docBytes(300, 2), 0);
    const qint64 far = (qint64(1) << 32) + x;
    {
        db::Database other;
        other.open(fresh.path());
        ASSERT_TRUE(TrustSearchIndex(other));
        other.execute(QStringLiteral("insert into timu (库编号, 题型, 题目文本) values (?, '选择题', '另一题')"),
                      {far});
    }
    const auto xRow = [&] {
        return ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from timu where 库编号 = ?"), {x});
    };
    const QVariant text = xRow();
    const QString cdx = CdxPath(ProgramBank(), StoreKind::Dat);
    const QByteArray index = fileBytes(cdx);
    DocFetch f;
    ASSERT_FALSE(GetDocBytes(ProgramBank(), f, far));
    EXPECT_EQ(f.msg.toStdString(), ItemIdPastLimitText(far).toStdString());
    EXPECT_NE(f.id, x);
    ASSERT_TRUE(GetDocBytes(ProgramBank(), f, x));
    EXPECT_EQ(f.tiBytes, withZero(docBytes(500, 1)));
    EXPECT_EQ(f.daBytes, withZero(docBytes(300, 2)));
    try {
        StoreDocWithRow(ProgramBank(), StoreKind::Dat, far, QStringLiteral("ti"), docBytes(200, 9),
                        QStringLiteral("另一题改过"), true);
        ADD_FAILURE() << "stored under " << far;
    } catch (const Error& e) {
        EXPECT_EQ(e.text().toStdString(), ItemIdPastLimitText(far).toStdString());
    }
    EXPECT_EQ(fileBytes(cdx), index);
    EXPECT_EQ(xRow(), text);
    DocFetch again;
    ASSERT_TRUE(GetDocBytes(ProgramBank(), again, x));
    EXPECT_EQ(again.tiBytes, withZero(docBytes(500, 1)));
}

// Only a write that adds rows reads the end of the index files for the numbers kept: a saved edit
// of a question (its row and document) reads none of it.
TEST_F(StoreItem, OnlyAWriteThatAddsRowsReadsTheStoredTop)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(500, 1), std::nullopt, 0);
    QStringList reads;
    const test::AtPoints at(test::AtSteps({TestPoint::StoreTopRead}, [&](const QString& kind) { reads << kind; }));
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(400, 3),
                    QStringLiteral("改过的题"), true);
    EXPECT_EQ(reads, QStringList());
    {
        RowDocsWrite write(ProgramBank(), NewRows::Added);
        fresh.addRow(QStringLiteral("timu"));
        write.commit();
    }
    EXPECT_EQ(reads, (QStringList{QStringLiteral("dat"), QStringLiteral("sjk")}));
}
