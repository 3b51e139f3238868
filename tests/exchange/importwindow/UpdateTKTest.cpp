// The importer behind the import window, on packages made by the export: a bank's questions and
// papers with their documents arrive in a second bank of the subject; the repeated-package question;
// packages that are damaged or of another subject change nothing and never end in "导入完成！".
#include "core/bank/OpenBank.h"
#include "exchange/UpdateTK.h"

#include "../import/PackageFixture.h"
#include "exchange/FormDaoRu.h"
#include "exchange/PackageExport.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include "core/bank/ProgramState.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace quor;
using test::ProgramBank;
using namespace quor::exchange;
using test::docBytes;
using ui::Answer;

namespace {

// Bank a with three questions (one without an answer) and a paper, exported with a password; bank b
// of the same subject open.
class UpdateTKTest : public ::testing::Test {
protected:
    // Builds bank a, exports it and then opens b, so every test of this class starts with the
    // package on disk and b as the open bank. ProgramBank() stands for whichever bank was opened
    // last: a while the rows are stored and exported, b from the last line on.
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(a.open());
        for (int i = 0; i < 3; ++i) {
            // The loop index goes into 题目文本, so a test can tell after the import which question a
            // row came from.
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (试题来源, 题目文本) values ('源卷', ?)"), {i});
            const qint64 id = ProgramBank().DBCn.lastInsertId();
            // The lengths differ as well: 300, 301 and 302 bytes for the questions, 150 and 152
            // for the two answers. A document that landed at the wrong question could not compare
            // equal.
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(300 + i, char(i)));
            if (i != 1)
                StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), docBytes(150 + i, char(10 + i)));
            // The expected documents are read back from bank a while it is still open. After b is
            // opened the same call would read from b.
            docs.append(test::fetched(StoreKind::Dat, id));
        }
        ProgramBank().DBCn.execute(QStringLiteral("insert into sjk (试题来源) values ('源卷')"));
        StoreDocBytes(ProgramBank(), StoreKind::Sjk, ProgramBank().DBCn.lastInsertId(), QStringLiteral("ti"), docBytes(700, 5));
        // The paper's number is asked for a second time here, which holds only as long as storing
        // its document inserts no row through DBCn.
        paperDoc = test::fetched(StoreKind::Sjk, ProgramBank().DBCn.lastInsertId());

        // The order of this list is the order of docs. The import test depends on it when it
        // compares row i with docs[i].
        ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu order by 库编号"));
        ProgramBank().rsSjk.open(ProgramBank().DBCn, QStringLiteral("select * from sjk"));
        info.KMID = qint16(a.shape.subjectId);
        info.KMCode = kmCodeOf(QStringLiteral("GZWL"));
        info.WeiYiBZ = newWeiYiBZ(info.KMCode);
        // The password has to be in info before the export, because ExportPackage writes info into
        // the package as its header.
        setPassword(info, QStringLiteral("口令1"));
        const QString templ = QDir(qEnvironmentVariable("QUOR_DATA_DIR")).filePath(kPackageTemplate);
        ExportPackage(ProgramBank(), packagePath, templ, info, QStringLiteral("高中物理"), &ProgramBank().rsList,
                      &ProgramBank().rsSjk);
        // Both lists belong to bank a, so they are closed before b takes its place.
        CloseRS(ProgramBank().rsList);
        CloseRS(ProgramBank().rsSjk);
        ASSERT_TRUE(b.open());
    }

    // Imports into the open bank by calling UpdateTK directly, without the window, so no password
    // is typed. It opens the package anew each time and can be called repeatedly in one test.
    bool importInto(bool showMessages = true)
    {
        Package pkg;
        pkg.open(packagePath);
        return UpdateTK(ProgramBank(), pkg, pkg.header(), true, showMessages);
    }

    test::FixtureStoreBank a{test::StoreFilesShape{.datShift = 5, .sjkShift = 9}};
    test::FixtureStoreBank b;
    // dir must stay declared before packagePath, whose initialiser calls dir.filePath; members are
    // initialised in the order of their declaration.
    QTemporaryDir dir;
    QString packagePath = dir.filePath(QStringLiteral("资源.udb"));
    UDBinfo info;
    QList<QPair<QByteArray, QByteArray>> docs;
    QPair<QByteArray, QByteArray> paperDoc;
};

TEST_F(UpdateTKTest, ThroughTheWindowQuestionsAndPapersArriveWithTheirDocuments)
{
    FormDaoRu form(ProgramBank());
    ASSERT_TRUE(form.ShowUDBinfo(packagePath));
    form.TextPWS->setText(QStringLiteral("口令1"));
    // One answer is scripted, and the count below shows that one box came up: the closing message,
    // with no question before it.
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_TRUE(form.Command3_Click());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kImportDone);

    // 升级包序号 gives the order within the package, so row i has to be question i whatever 库编号 it
    // received in b.
    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 题目文本, 升级包, 升级包序号 from timu order by 升级包序号"));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][1].toInt(), i);
        // The bank keeps the package's file name without its ending: 资源.udb becomes 资源.
        EXPECT_EQ(rows[i][2].toString(), QStringLiteral("资源"));
        // This takes in question 1, which has no answer; it must read back from b just as it did
        // from a.
        EXPECT_EQ(test::fetched(StoreKind::Dat, rows[i][0].toLongLong()), docs[i]) << i;
    }
    const QVariant paper = ProgramBank().DBCn.scalar(QStringLiteral("select 库编号 from sjk"));
    EXPECT_EQ(test::fetched(StoreKind::Sjk, paper.toLongLong()), paperDoc);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select sjbbz from 升级")).toString(), QString::fromLatin1(info.WeiYiBZ));
}

TEST_F(UpdateTKTest, SkippedPapersAreListedWithTheEnd)
{
    // Bank b already holds the source's name: with 不导入重名试卷 its questions and paper stay out.
    ProgramBank().DBCn.execute(QStringLiteral("insert into timu (试题来源) values ('源卷')"));
    FormDaoRu form(ProgramBank());
    ASSERT_TRUE(form.ShowUDBinfo(packagePath));
    form.TextPWS->setText(QStringLiteral("口令1"));
    // This button stands for 不导入重名试卷. Without it the name already in b would not be reason enough
    // to leave the paper out.
    form.OptionButton2->setChecked(true);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_TRUE(form.Command3_Click());
    ASSERT_EQ(boxes.shown().size(), 1);
    // The name is listed once, although three questions and a paper carry it.
    EXPECT_EQ(boxes.shown()[0].text, kImportDone + QStringLiteral("\n\n") + kSkippedPapers + QStringLiteral("\n源卷"));
    // Only a question was added to b beforehand, so a count of zero means that the package's paper
    // stayed out.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt(), 0);
}

TEST_F(UpdateTKTest, WrongPasswordImportsNothing)
{
    // Taken once, before the loop, so a change left by one attempt would also show in those after
    // it.
    const test::BankSnapshot before = test::BankSnapshot::take();
    // Another digit, a trailing space, a shortened password and none at all: the comparison must
    // be exact, with no trimming and no match on the beginning.
    for (const QString& typed : {QStringLiteral("口令2"), QStringLiteral("口令1 "), QStringLiteral("口令"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        FormDaoRu form(ProgramBank());
        ASSERT_TRUE(form.ShowUDBinfo(packagePath));
        form.TextPWS->setText(typed);
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(form.Command3_Click());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kWrongPassword);
        EXPECT_EQ(test::BankSnapshot::take(), before);
    }
}

TEST_F(UpdateTKTest, RepeatedPackageIsAskedUnderItsTitleUnlessMessagesAreOff)
{
    ASSERT_TRUE(importInto());
    // The state after one import is what the answer No has to preserve.
    const test::BankSnapshot once = test::BankSnapshot::take();
    {
        ui::ScriptedMessageBoxes boxes{Answer::No};
        EXPECT_FALSE(importInto());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].title, kReplaceTitle);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("在库中发现 唯一标志 相同的升级包 ，\n\n是否删除这些内容，重新导入？"));
        EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(test::BankSnapshot::take(), once);
    }
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes};
        EXPECT_TRUE(importInto());
        // Nothing pending means the Yes was really asked for, not that the import went ahead
        // without a question.
        EXPECT_EQ(boxes.pending(), 0);
    }
    // With messages off, the repeated package is imported as if Yes had been answered, and no box
    // appears.
    ui::ScriptedMessageBoxes none;
    EXPECT_TRUE(importInto(false));
    EXPECT_TRUE(none.shown().isEmpty());
    // Three imports went through: the first, the one after Yes and the silent one. The count is 3
    // and not 9, so each repeat replaced the earlier rows.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), 3);
}

TEST_F(UpdateTKTest, OtherSubjectIsToldOnlyWithMessagesOn)
{
    // Opening a third bank makes it the target. Its subject 31 is not the one written into the
    // package header from bank a.
    test::FixtureStoreBank other{test::StoreFilesShape{.subjectId = 31}};
    ASSERT_TRUE(other.open());
    const test::BankSnapshot before = test::BankSnapshot::take();
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(importInto());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("资源包的科目与当前题库的科目不一致，停止导入！\n") + packagePath);
    }
    // With messages off the refusal is told by the return value alone.
    ui::ScriptedMessageBoxes none;
    EXPECT_FALSE(importInto(false));
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_EQ(test::BankSnapshot::take(), before);
}

// A failure the importer meets, in the rows or in the index records: "导入失败，题库未作任何修改。"
// and the cause, the bank as it was.
TEST_F(UpdateTKTest, FailuresReachTheWindowAsTheyAre)
{
    // The same form serves both failures below, so a failed import must leave it able to try
    // again.
    FormDaoRu form(ProgramBank());
    ASSERT_TRUE(form.ShowUDBinfo(packagePath));
    form.TextPWS->setText(QStringLiteral("口令1"));
    const test::BankSnapshot before = test::BankSnapshot::take();
    // The trigger comes after the snapshot and is dropped before the comparison, so it cannot
    // count as a difference itself. It aborts each insert into timu.
    ProgramBank().DBCn.execute(QStringLiteral("create trigger no_more before insert on timu begin select raise(abort, '不收新题'); end"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(form.Command3_Click());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(kImportFailed + QLatin1Char('\n'))) << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(boxes.shown()[0].text.contains(db::kDbRefusedText));
    }
    ProgramBank().DBCn.execute(QStringLiteral("drop trigger no_more"));
    EXPECT_EQ(test::BankSnapshot::take(), before);

    // Only writes to a path ending in sjk.cdx fail, with the system's code for a full disk; 0 lets
    // other operations through. This failure comes from a file, where the one before came from the
    // database.
    FileFault = [](FileOp op, const QString& path) { return op == FileOp::Write && path.endsWith(QLatin1String("sjk.cdx")) ? ENOSPC : 0; };
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(form.Command3_Click());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(kImportFailed + QLatin1Char('\n') + kDiskFull))
            << boxes.shown()[0].text.toStdString();
    }
    // The hook is not local to the test, so it is taken out before anything else touches files.
    FileFault = nullptr;
    EXPECT_EQ(test::BankSnapshot::take(), before);
}

// Untrusted files: refused when shown or when checked, never imported, and the bank stays as it was.
TEST_F(UpdateTKTest, DamagedPackagesChangeNothing)
{
    // Runs the statements on a package through a connection of its own, which ends with the call,
    // before the window opens the file.
    const auto sql = [](const QString& path, const QStringList& statements) {
        db::Database d;
        d.open(path);
        for (const QString& s : statements)
            d.execute(s);
    };
    struct Case {
        const char* name;
        std::function<void(const QString& path)> spoil;
    };
    // The first four cases spoil the file, its tables or its header; the last two leave those
    // whole and spoil a single row.
    const Case cases[] = {
        {"a text file", [](const QString& p) { test::writeFile(p, "这不是资源包\n"); }},
        {"no sjbbz", [&](const QString& p) { sql(p, {QStringLiteral("drop table sjbbz")}); }},
        {"a view named timu",
         [&](const QString& p) {
             // The rows can still be read through the view, so it is the kind of object that gets
             // the package refused, not its content.
             sql(p, {QStringLiteral("alter table timu rename to t0"), QStringLiteral("create view timu as select * from t0")});
         }},
        {"a 1,458-byte header", [&](const QString& p) { sql(p, {QStringLiteral("update sjbbz set info=substr(info, 1, 1458)")}); }},
        {"a t2 one byte short",
         [&](const QString& p) { sql(p, {QStringLiteral("update timu set t2=substr(t2, 1, length(t2) - 1) where 库编号=2")}); }},
        {"an m1 of 3e9", [&](const QString& p) { sql(p, {QStringLiteral("update timu set m1=3e9 where 库编号=3")}); }},
    };
    const QByteArray good = test::fileBytes(packagePath);
    const test::BankSnapshot before = test::BankSnapshot::take();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("坏%1.udb").arg(++n));
        // Each case starts again from the good bytes under a name of its own, so damage does not
        // add up.
        test::writeFile(path, good);
        c.spoil(path);
        FormDaoRu form(ProgramBank());
        // More answers than needed: a package may be refused when shown or only after the button,
        // and the number of boxes is left open.
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok, Answer::Ok};
        if (form.ShowUDBinfo(path)) {
            // The password is the right one, so a refusal at this stage cannot be put down to it.
            form.TextPWS->setText(QStringLiteral("口令1"));
            EXPECT_FALSE(form.Command3_Click());
        }
        // Must stop the test when no box came up, because last() below needs an entry.
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_TRUE(boxes.shown().last().text.startsWith(kPackageDamaged + QLatin1Char('\n') + path))
            << boxes.shown().last().text.toStdString();
        for (const ui::MessageBox& box : boxes.shown())
            EXPECT_NE(box.text, kImportDone);
        EXPECT_EQ(test::BankSnapshot::take(), before);
    }
}

} // namespace

namespace {

// The progress window comes up for packages of more than 100 rows, and is gone afterwards.
TEST(UpdateTKProgress, ShownForMoreThanAHundredRows)
{
    test::resetProgramFolder();
    test::FixtureStoreBank bank;
    ASSERT_TRUE(bank.open());
    QTemporaryDir dir;
    // The two sides of the limit: exactly kProgressFromRows rows must not show the window, one
    // more must.
    for (const int rows : {kProgressFromRows, kProgressFromRows + 1}) {
        SCOPED_TRACE(rows);
        const QString path = dir.filePath(QStringLiteral("p%1.udb").arg(rows));
        {
            test::TestPackage p(path);
            // All rows go in under one transaction, which is committed before the package is
            // opened for import.
            db::Transaction tx(p.db());
            for (int i = 0; i < rows; ++i)
                p.add(QStringLiteral("timu"), {.source = QStringLiteral("卷"), .ti = docBytes(120, char(i))});
            tx.commit();
        }
        UDBinfo info;
        info.KMID = qint16(bank.shape.subjectId);
        // Both packages go into the same bank, so their marks must differ or the second would
        // count as repeated. The last digit comes from the row count: 100 gives 0, 101 gives 1.
        info.WeiYiBZ = QByteArray("GZWL20261214{00000000-0000-0000-0000-00000000000") + QByteArray::number(rows % 10) + '}';
        Package pkg;
        pkg.open(path);
        // Runs inside the import, when the progress window lets events through.
        bool seen = false;
        // A zero timer waits for the next time events are processed. If the import lets none
        // through, it fires only in processEvents below, when no window is left, and seen stays
        // false.
        QTimer::singleShot(0, [&seen] {
            for (QWidget* w : QApplication::topLevelWidgets())
                seen |= w->inherits("quor::FormJDT") && w->isVisible();
        });
        EXPECT_TRUE(UpdateTK(ProgramBank(), pkg, info, true));
        // Also lets a timer that has not yet fired run now, while the variable it refers to still
        // exists.
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, rows > kProgressFromRows);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->inherits("quor::FormJDT"));
    }
}

} // namespace
