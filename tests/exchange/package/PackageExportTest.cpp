// Writing a package from the open bank: rows, blocks, the lists left as they were, all or nothing.
#include "PackageTestSupport.h"

#include "core/bank/OpenBank.h"
#include "platform/os/Error.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::exchange;
using namespace quor::test;

namespace {

// Each test starts with a newly opened bank, adds the items it needs, opens the program's lists
// over them and exports into out. The result is then read as a plain database, not through
// Package, so the export is judged on its own.
class PackageExport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bank.open()); }

    // A header with 3 questions and no count of papers set. The tests compare it with what the
    // export wrote, which shows where the counts were corrected.
    UDBinfo header()
    {
        UDBinfo info;
        info.KMID = 24;
        info.KMCode = "CZWL";
        info.TMXX = QStringLiteral("题目");
        info.TMS = 3;
        info.WeiYiBZ = newWeiYiBZ(info.KMCode);
        setPassword(info, QString());
        return info;
    }

    QString target(const QString& name = QStringLiteral("包.udb")) const { return out.filePath(name); }

    FreshBank bank;
    QTemporaryDir out;
};

} // namespace

TEST_F(PackageExport, RowsAndBlocksAreTheBanksOwn)
{
    // The names carry a quote and a percent sign, which would break or change a statement put
    // together from text; both must arrive unchanged.
    const qint64 noAnswer = addItem(bank, QStringLiteral("timu"), 4000, std::nullopt, QStringLiteral("期中'卷"));
    const qint64 shortAnswer = addItem(bank, QStringLiteral("timu"), 96, 5, QStringLiteral("50%"));
    const qint64 paper = addItem(bank, QStringLiteral("sjk"), 3000, 1200, QStringLiteral("期中'卷"));
    const qint64 large = addItem(bank, QStringLiteral("timu"), 70000, 20000);
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu order by 库编号"));
    ProgramBank().rsSjk.open(ProgramBank().DBCn, QStringLiteral("select * from sjk order by 库编号"));
    // Moved off the first row so that the check after the export can tell a restored position from
    // one simply set back to the start.
    ProgramBank().rsList.setAbsolutePosition(2);

    const UDBinfo info = header();
    const PackageExportResult r =
        ExportPackage(ProgramBank(), target(), packageTemplate(), info, QStringLiteral("初中物理"),
                      &ProgramBank().rsList, &ProgramBank().rsSjk);
    EXPECT_EQ(r.questions, 3);
    EXPECT_EQ(r.papers, 1);
    EXPECT_TRUE(r.leftOutQuestions.isEmpty());
    EXPECT_EQ(ProgramBank().rsList.absolutePosition(), 2);
    EXPECT_EQ(ProgramBank().rsSjk.absolutePosition(), 1);

    db::Database pkg;
    pkg.openReadOnly(target());
    const QList<QVariantList> head = pkg.rows(QStringLiteral("SELECT info, 科目 FROM sjbbz"));
    ASSERT_EQ(head.size(), 1);
    // Only SJS needs changing: TMS is 3 in the header already, which is the number of questions
    // added.
    UDBinfo held = info; // the counts of what the package holds
    held.SJS = 1;
    EXPECT_EQ(head[0][0].toByteArray(), held.toBytes());
    EXPECT_EQ(head[0][1].toString(), QStringLiteral("初中物理"));

    const struct {
        QString table;
        StoreKind kind;
        qint64 id;
    } items[] = {{QStringLiteral("timu"), StoreKind::Dat, noAnswer},
                 {QStringLiteral("timu"), StoreKind::Dat, shortAnswer},
                 {QStringLiteral("timu"), StoreKind::Dat, large},
                 {QStringLiteral("sjk"), StoreKind::Sjk, paper}};
    for (const auto& it : items) {
        SCOPED_TRACE(it.id);
        // The bank's index record supplies the expected seed, lengths and positions, so the
        // package is compared with the bank's storage and not with the numbers given to addItem.
        const DocIndexRecord rec = ReadIdxRec(ProgramBank(), it.kind, it.id);
        // value(0) gives an empty row when nothing is found. For the package row the size check
        // below then stops the test before any column is read.
        const QVariantList bankRow =
            ProgramBank().DBCn.rows(QStringLiteral("SELECT * FROM %1 WHERE 库编号=?").arg(it.table), {it.id}).value(0);
        // Rows go in list order, so the package numbers follow the bank's here.
        const QVariantList row =
            pkg.rows(QStringLiteral("SELECT * FROM %1 WHERE 题号=?").arg(it.table), {it.id * 10}).value(0);
        // Columns 0 to 27 are those of the bank's row and six more follow for the documents.
        // Column 0 is left out of the comparison below.
        ASSERT_EQ(row.size(), 34);
        for (int c = 1; c <= 27; ++c)
            EXPECT_EQ(row[c].toString(), bankRow[c].toString()) << c;
        EXPECT_TRUE(row[28].isNull());
        EXPECT_EQ(row[29].toInt(), rec.seed);
        EXPECT_EQ(row[30].toDouble(), rec.tiLen);
        EXPECT_EQ(row[31].toDouble(), rec.daLen);
        // The block must equal the bytes at its place in the bank's container, so it is carried
        // over as stored and not encoded anew.
        EXPECT_EQ(row[32].toByteArray(), containerBlock(it.kind, rec, rec.tiPos, rec.tiLen));
        if (rec.daLen > 0)
            EXPECT_EQ(row[33].toByteArray(), containerBlock(it.kind, rec, rec.daPos, rec.daLen));
        else
            EXPECT_TRUE(row[33].toByteArray().isEmpty());
    }
    // The answer of 5 bytes takes 6 in the package, one more than its length.
    EXPECT_EQ(pkg.scalar(QStringLiteral("SELECT length(t3) FROM timu WHERE 题号=?"), {shortAnswer * 10}).toInt(), 6);
}

TEST_F(PackageExport, PapersOnlyFromAnOpenLibraryList)
{
    addItem(bank, QStringLiteral("timu"), 500, 50);
    addItem(bank, QStringLiteral("sjk"), 500, 50);
    // Both rounds write the same target, so the second export also has to replace the package of
    // the first.
    for (bool libraryOpen : {false, true}) {
        SCOPED_TRACE(libraryOpen);
        ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu"));
        // The closed list is still passed to the export. It is its being closed, not a null
        // pointer, that keeps the papers out.
        ProgramBank().rsSjk.close();
        if (libraryOpen)
            ProgramBank().rsSjk.open(ProgramBank().DBCn, QStringLiteral("select * from sjk"));
        ExportPackage(ProgramBank(), target(), packageTemplate(), header(), QString(), &ProgramBank().rsList,
                      &ProgramBank().rsSjk);
        db::Database pkg;
        pkg.openReadOnly(target());
        EXPECT_EQ(pkg.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 1);
        EXPECT_EQ(pkg.scalar(QStringLiteral("SELECT count(*) FROM sjk")).toInt(), libraryOpen ? 1 : 0);
    }
}

TEST_F(PackageExport, ItemWithoutItsWholeBlocksIsLeftOutAndListed)
{
    const qint64 whole = addItem(bank, QStringLiteral("timu"), 800, 80);
    const qint64 missingBin = addItem(bank, QStringLiteral("timu"), 800, 80);
    const qint64 cut = addItem(bank, QStringLiteral("timu"), 800, 80);
    const qint64 noRecord = bank.addRow(QStringLiteral("timu"));
    Q_UNUSED(noRecord);
    // Another tool's row past the numbers the program holds.
    const qint64 far = (qint64(1) << 32) + whole;
    ProgramBank().DBCn.execute(QStringLiteral("insert into timu (库编号, 题型) values (?, '选择题')"), {far});
    // One record names a container that is not there; the last item's answer is cut short.
    DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, missingBin);
    // The row and the rest of the record stay valid; only the container it points to does not
    // exist.
    rec.binNo = 7;
    WriteIdxRec(ProgramBank(), StoreKind::Dat, missingBin, rec);
    // Documents are added one after another, so the last byte of container 1 belongs to the answer
    // of cut. The items before it keep their whole blocks.
    QFile bin(BinPath(ProgramBank(), StoreKind::Dat, 1));
    ASSERT_TRUE(bin.resize(bin.size() - 1));

    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu order by 库编号"));
    const PackageExportResult r =
        ExportPackage(ProgramBank(), target(), packageTemplate(), header(), QString(), &ProgramBank().rsList, nullptr);
    // Listed in the order of the list, which is sorted by 库编号, so far comes last.
    EXPECT_EQ(r.leftOutQuestions, (QList<qint64>{missingBin, cut, far}));
    // A question with no documents stored has nothing to be cut from: it goes with empty blocks.
    EXPECT_EQ(r.questions, 2);
    db::Database pkg;
    pkg.openReadOnly(target());
    // The two rows are whole with its 800 bytes and the question without a record, whose length is
    // 0.
    EXPECT_EQ(pkg.column(QStringLiteral("SELECT m1 FROM timu ORDER BY 库编号")), (QVariantList{800.0, 0.0}));
    EXPECT_EQ(pkg.scalar(QStringLiteral("SELECT 题号 FROM timu ORDER BY 库编号")).toLongLong(), whole * 10);
    // The header counts the questions the package holds, not those of the list.
    EXPECT_EQ(UDBinfo::fromBytes(pkg.scalar(QStringLiteral("SELECT info FROM sjbbz")).toByteArray()).TMS, 2);
}

TEST_F(PackageExport, FailureLeavesNoFileAndTheOldTargetIntact)
{
    // Four questions, so two go in before the trigger stops the third: the failure comes in the
    // middle of writing.
    for (int i = 0; i < 4; ++i)
        addItem(bank, QStringLiteral("timu"), 300, 30);
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu"));
    // A template whose third question row cannot be written.
    const QString broken = out.filePath(QStringLiteral("broken.dll"));
    ASSERT_TRUE(QFile::copy(packageTemplate(), broken));
    {
        db::Database t;
        t.open(broken);
        // The condition counts the rows already there: 0 and 1 let an insert through, 2 stops it.
        t.execute(QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON timu WHEN (SELECT count(*) FROM timu) >= 2 "
                                 "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    }
    const QByteArray old("an earlier package");
    // The earlier target need not be a package; any bytes will do to show that it is not touched.
    writeFile(target(), old);
    // One target exists already and the other does not: the first must keep its content, the
    // second must not appear.
    for (const QString& name : {QStringLiteral("包.udb"), QStringLiteral("新.udb")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(ExportPackage(ProgramBank(), target(name), broken, header(), QString(), &ProgramBank().rsList,
                                   nullptr),
                     Error);
        // Lists the whole folder and not just the target, so a half-written file left under
        // another name would show as well.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("broken.dll"), QStringLiteral("包.udb")}));
    }
    EXPECT_EQ(fileBytes(target()), old);
    // The position of the list is put back after a failure too, although the export had already
    // moved through some of its rows.
    EXPECT_EQ(ProgramBank().rsList.absolutePosition(), 1);
}
