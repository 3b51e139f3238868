// The export and import windows of resource packages, with scripted boxes and file dialogs.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/links/MainListLinks.h"
#include "core/windows/FileChooser.h"
#include "exchange/FormDaoChu.h"
#include "exchange/FormDaoRu.h"
#include "exchange/PackageExport.h"
#include "exchange/UpdateTK.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"
#include "support/FixtureStore.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace quor;
using namespace quor::exchange;
using namespace quor::test;
using ui::Answer;

namespace {

// Drives the export and import windows by calling their click handlers, over a bank with two
// stored questions, and checks the boxes shown, the files written and the state left behind. File
// choices and box answers are scripted before each click. packageImporter() is replaced by a
// recorder: an import that passes the window's own checks ends as an ImportCall in calls, and
// importResult decides how it turns out. Packages come either from a real export through
// exportWith() or from package(), which plants a chosen header. Hooks and globals that a test
// changes outlive it, so they are put back.
struct ImportCall {
    // Kept to compare addresses with the window's package(); it is not owned here and must not be
    // used once that window is gone.
    Package* pkg = nullptr;
    // The header as bytes at the moment of the call, so it can still be compared after the window
    // has moved on.
    QByteArray header;
    bool rename = false;
};

class PackageWindows : public ::testing::Test {
protected:
    // Leaves two questions in timu, no papers, and an importer that only records.
    void SetUp() override
    {
        resetProgramFolder();
        ASSERT_TRUE(bank.open());
        for (int i = 1; i <= 2; ++i) {
            const qint64 id = bank.addRow(QStringLiteral("timu"));
            // The sizes differ per question, 501 and 502 for the texts, so one block cannot pass
            // for the other by length.
            StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(500 + i, char(i)), docBytes(50, char(i)), 0);
        }
        // The export window takes its questions from this list, which is why TextTMS starts at 2
        // in the tests below.
        ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu"));
        // The recorder captures this fixture, so it must not stay installed after the test.
        packageImporter() = [this](OpenBank&, Package& pkg, const UDBinfo& info, bool rename, QStringList&) {
            calls.push_back({&pkg, info.toBytes(), rename});
            // Looked up at the time of the call, so a test can set importResult after SetUp; a
            // result that throws passes its error on to the window.
            return importResult();
        };
    }
    void TearDown() override
    {
        // Without this the hook would keep a pointer to a fixture that is about to be destroyed.
        packageImporter() = nullptr;
    }

    QString path(const QString& name) const { return out.filePath(name); }

    // Exports through the window; true when the package was written and confirmed.
    bool exportWith(FormDaoChu& form, const QString& password, const QString& target)
    {
        // Both boxes get the same text, so the mismatch check cannot be what stops the export.
        form.TextPWD1->setText(password);
        form.TextPWD2->setText(password);
        ScriptedFileChooser chooser{target};
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        const bool done = form.Command1_Click();
        // An error box would use up the single Ok just as well, so the text and the target path
        // are compared too.
        return done && boxes.shown().size() == 1
               && boxes.shown()[0].text == kExportDone + QStringLiteral("\n\n") + target;
    }

    // A package with no rows whose header is info as given (its counts too), written without the window.
    QString package(const QString& name, const UDBinfo& info)
    {
        const QString p = path(name);
        // Null lists give a package without rows. The export counts what it writes, so counts such
        // as 12 and 3 in info would not survive it; the header is therefore put in afterwards with
        // the UPDATE.
        ExportPackage(ProgramBank(), p,
                      QFileInfo(FixtureBank::templatePath()).absolutePath() + QStringLiteral("/MYUDB.dll"), info,
                      QString(), nullptr, nullptr);
        db::Database db;
        db.open(p);
        db.execute(QStringLiteral("UPDATE sjbbz SET info=?"), {info.toBytes()});
        return p;
    }
    // Builds a header for package(). Subject 24 is the test bank's own and 31 a foreign one; an
    // empty password leaves the package unprotected. The counts 12 and 3 match no rows, so a
    // window showing them must have read the header.
    static UDBinfo header(int kmid, const QString& password)
    {
        UDBinfo info;
        info.KMID = qint16(kmid);
        info.TMXX = QStringLiteral("题目说明");
        info.TMS = 12;
        info.SJS = 3;
        info.ZZR = QStringLiteral("李老师");
        info.FBTime = QStringLiteral("2026-12-01 10:00:00");
        info.WeiYiBZ = newWeiYiBZ("CZWL");
        setPassword(info, password);
        return info;
    }

    // Opens a package in the import window, answering the warnings it shows.
    void show(FormDaoRu& form, const QString& p, int warnings = 0)
    {
        // An empty p plays a cancelled dialog.
        ScriptedFileChooser chooser{p};
        ui::ScriptedMessageBoxes boxes;
        for (int i = 0; i < warnings; ++i)
            boxes.answer(Answer::Ok);
        form.Command1_Click();
        // Catches an expected warning that never came; the script would otherwise hold an unused
        // answer.
        EXPECT_EQ(boxes.pending(), 0);
    }

    // Constructed with the fixture but opened only in SetUp, after the program folder has been
    // reset.
    FreshBank bank;
    // Takes the packages written by a test and is removed with the fixture.
    QTemporaryDir out;
    std::vector<ImportCall> calls;
    // Succeeds unless a test replaces it; returning false stands for a stop by the user, throwing
    // for a failure.
    std::function<bool()> importResult = [] { return true; };
};

} // namespace

TEST_F(PackageWindows, ExportRefusesBeforeAskingForAFile)
{
    // Each case changes one thing in a freshly opened window, which would otherwise be ready to
    // export two questions.
    const struct {
        const char* what;
        std::function<void(FormDaoChu&)> set;
        QString message;
    } cases[] = {
        {"nothing ticked",
         [](FormDaoChu& f) {
             f.CheckTM->setChecked(false);
             f.CheckSJ->setChecked(false);
         },
         kNothingToExport},
        {"counts zero",
         [](FormDaoChu& f) {
             // Text that is no number counts as zero, the same as the typed 0 below it.
             f.TextTMS->setText(QStringLiteral("abc"));
             f.TextSJS->setText(QStringLiteral("0"));
         },
         kNothingToExport},
        {"second box empty", [](FormDaoChu& f) { f.TextPWD1->setText(QStringLiteral("a")); }, kPwdMismatch},
        {"129 characters",
         [](FormDaoChu& f) {
             // One character over the limit of 128. Both boxes are filled alike so that the length
             // is refused and not a mismatch; the message ends with the actual length, 129.
             f.TextPWD1->setText(QStringLiteral("密").repeated(129));
             f.TextPWD2->setText(QStringLiteral("密").repeated(129));
         },
         QStringLiteral("密码位数超过128位！129")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormDaoChu form(ProgramBank());
        form.show();
        // Shows that there was something to export, so the refusal comes from the change made by
        // the case.
        EXPECT_EQ(form.TextTMS->text(), QStringLiteral("2"));
        c.set(form);
        ScriptedFileChooser chooser;
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(form.Command1_Click());
        // Fatal, because the next line reads the first box.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        // The refusal has to come before the user is asked for a file name.
        EXPECT_TRUE(chooser.requests().isEmpty());
    }
}

TEST_F(PackageWindows, ExportStopsQuietlyOnCancelAndOnAKeptFile)
{
    FormDaoChu form(ProgramBank());
    form.show();
    {
        // An empty choice stands for Cancel. No answers are scripted for boxes, since a cancel
        // should raise none.
        ScriptedFileChooser chooser{QString()};
        ui::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(form.Command1_Click());
        ASSERT_EQ(chooser.requests().size(), 1);
        EXPECT_EQ(chooser.requests()[0].kind, FileRequest::Save);
        EXPECT_EQ(chooser.requests()[0].filter, QStringLiteral("资源文件|*.udb"));
    }
    const QString kept = path(QStringLiteral("旧.udb"));
    // Deliberately not a package: its bytes show whether the export touched the file.
    writeFile(kept, "keep me");
    {
        ScriptedFileChooser chooser{kept};
        ui::ScriptedMessageBoxes boxes{Answer::No};
        EXPECT_FALSE(form.Command1_Click());
        ASSERT_EQ(boxes.shown().size(), 1); // only the question itself
        EXPECT_EQ(boxes.shown()[0].text, kMakeResReplace);
    }
    EXPECT_EQ(fileBytes(kept), QByteArray("keep me"));
    // Yes replaces it with a package.
    {
        ScriptedFileChooser chooser{kept};
        // Yes answers the question about replacing, Ok the box saying the export is done.
        ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Ok};
        EXPECT_TRUE(form.Command1_Click());
        EXPECT_EQ(boxes.pending(), 0);
    }
    // Opening it as a package proves the old text is gone, and the two rows prove the export was
    // complete.
    Package pkg;
    pkg.open(kept);
    EXPECT_EQ(pkg.db().scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 2);
}

TEST_F(PackageWindows, ExportWithoutTemplateSaysSo)
{
    const QString appDir = AppDir;
    QTemporaryDir empty;
    // The template is looked for under AppDir, so an empty folder makes it missing.
    AppDir = empty.path() + QLatin1Char('/');
    FormDaoChu form(ProgramBank());
    form.show();
    ScriptedFileChooser chooser{path(QStringLiteral("x.udb"))};
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    const bool done = form.Command1_Click();
    // Put back before any assertion, because a failed ASSERT leaves the test at once and later
    // tests would run with the empty folder.
    AppDir = appDir;
    EXPECT_FALSE(done);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kTemplateLost);
    // A failed export must not leave a started file behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.udb"))));
}

TEST_F(PackageWindows, ExportStoresWhatTheBoxesShow)
{
    FormDaoChu form(ProgramBank());
    form.show();
    form.TextTMXX->setText(QStringLiteral("力学"));
    form.TextTMS->setText(QStringLiteral("77")); // a count typed over: the header counts what it holds
    form.TextZZR->setText(QStringLiteral("王"));
    // The longest password allowed; one character more is refused in the test above.
    const QString longest = QStringLiteral("p").repeated(128);
    ASSERT_TRUE(exportWith(form, longest, path(QStringLiteral("a.udb"))));
    Package pkg;
    pkg.open(path(QStringLiteral("a.udb")));
    const UDBinfo& h = pkg.header();
    // Nothing in the window was set for this: the subject comes from the bank.
    EXPECT_EQ(h.KMID, 24);
    EXPECT_EQ(h.TMXX, QStringLiteral("力学"));
    // The 77 typed into the box is not stored; the two questions written are counted.
    EXPECT_EQ(h.TMS, 2);
    EXPECT_EQ(h.SJS, 0);
    EXPECT_EQ(h.ZZR, QStringLiteral("王"));
    EXPECT_EQ(h.FBTime, form.TextTime->text());
    EXPECT_EQ(h.WeiYiBZ.size(), 50);
    EXPECT_TRUE(headerIntact(h));
    EXPECT_TRUE(checkPassword(h, longest));
    // The first 127 of 128 characters must fail, which shows the last character counts and the
    // password was not cut short.
    EXPECT_FALSE(checkPassword(h, longest.left(127)));
    EXPECT_EQ(pkg.db().scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 2);
}

// Rows deleted since the lists were read are neither offered nor counted in the header.
TEST_F(PackageWindows, ExportOffersAndCountsWhatThePackageHolds)
{
    // Three papers are listed and the middle one is deleted later, so 3 - 1 = 2 should remain.
    QList<qint64> papers;
    for (int i = 1; i <= 3; ++i) {
        papers << bank.addRow(QStringLiteral("sjk"));
        StoreItemDocs(ProgramBank(), StoreKind::Sjk, papers.last(), docBytes(300 + i, char(i)), docBytes(30, char(i)),
                      0);
    }
    // The lists must be read before the deletes, or they would hold no stale rows. This one names
    // question 1 alone: once that is deleted nothing is left to export, although question 2 is
    // still in the table.
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu where 库编号=1"));
    ProgramBank().rsSjk.open(ProgramBank().DBCn, QStringLiteral("select * from sjk"));
    ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=1"));
    ProgramBank().DBCn.execute(QStringLiteral("delete from sjk where 库编号=?"), {papers[1]});

    FormDaoChu form(ProgramBank());
    form.show();
    EXPECT_EQ(form.TextTMS->text(), QStringLiteral("0"));
    EXPECT_EQ(form.TextSJS->text(), QStringLiteral("2"));
    // Two papers are enough for the export to run with no question at all.
    ASSERT_TRUE(exportWith(form, QString(), path(QStringLiteral("b.udb"))));
    Package pkg;
    pkg.open(path(QStringLiteral("b.udb")));
    EXPECT_EQ(pkg.db().scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 0);
    EXPECT_EQ(pkg.db().scalar(QStringLiteral("SELECT count(*) FROM sjk")).toInt(), 2);
    EXPECT_EQ(pkg.header().TMS, 0);
    EXPECT_EQ(pkg.header().SJS, 2);
    // The window's own header agrees with the one in the file.
    EXPECT_EQ(form.header().TMS, 0);
    EXPECT_EQ(form.header().SJS, 2);

    // The bank closing closes the window; shown over another bank, it counts that bank's lists (none).
    FreshBank other;
    // Checked before other.open(): constructing the second bank is already enough to close the
    // window.
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(other.open());
    form.show();
    EXPECT_EQ(form.TextTMS->text(), QStringLiteral("0"));
    EXPECT_EQ(form.TextSJS->text(), QStringLiteral("0"));
}

// Each opening is a new export: the passwords of the last one are gone and 发布时间 is the time of this
// opening, also after the bank changed under the window; what goes into the header is what the window shows.
TEST_F(PackageWindows, AnotherOpeningStartsWithoutPasswordsAndAtItsOwnTime)
{
    FormDaoChu form(ProgramBank());
    form.show();
    ASSERT_TRUE(exportWith(form, QStringLiteral("secret"), path(QStringLiteral("first.udb"))));
    // As if the window had been opened long ago.
    form.TextTime->setText(QStringLiteral("2001-02-03 04:05:06"));
    FreshBank other;
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(other.open());
    const qint64 id = other.addRow(QStringLiteral("timu"));
    // The new bank needs a question of its own, because an export with both counts at zero is
    // refused.
    StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(600, 'q'), docBytes(60, 'a'), 0);
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu"));
    // The box shows whole seconds. Opened at 10:00:00.700 it reads 10:00:00, which lies before a
    // start taken at 10:00:00.600; going back one second allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    form.show();
    const QDateTime shown = QDateTime::fromString(form.TextTime->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(shown.isValid() && shown >= before && shown <= QDateTime::currentDateTime())
        << form.TextTime->text().toStdString();
    EXPECT_TRUE(form.TextPWD1->text().isEmpty());
    EXPECT_TRUE(form.TextPWD2->text().isEmpty());

    // exportWith() is not used here, since it fills the password boxes and would hide a password
    // left over from the first export.
    ScriptedFileChooser chooser{path(QStringLiteral("second.udb"))};
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_TRUE(form.Command1_Click());
    Package pkg;
    pkg.open(path(QStringLiteral("second.udb")));
    EXPECT_EQ(pkg.header().FBTime, form.TextTime->text());
    EXPECT_FALSE(hasPassword(pkg.header()));
}

TEST_F(PackageWindows, ImportButtonFollowsTheHeaderRead)
{
    FormDaoRu form(ProgramBank());
    // Before a package has been read there is nothing to import and no password to type.
    EXPECT_FALSE(form.Command3->isEnabled());
    EXPECT_FALSE(form.TextPWS->isEnabled());
    {
        // A cancel with nothing chosen yet must leave the button off.
        ScriptedFileChooser chooser{QString()};
        form.Command1_Click();
        EXPECT_EQ(chooser.requests().value(0).filter, QStringLiteral("资源文件|*.udb"));
        EXPECT_EQ(chooser.requests().value(0).kind, FileRequest::Open);
    }
    EXPECT_FALSE(form.Command3->isEnabled());

    const QString good = package(QStringLiteral("good.udb"), header(24, QStringLiteral("k")));
    show(form, good);
    EXPECT_TRUE(form.Command3->isEnabled());
    EXPECT_EQ(form.PkgPath(), good);
    EXPECT_EQ(form.TextTMXX->text(), QStringLiteral("题目说明"));
    // The package has no rows; 12 and 3 can only come from its header.
    EXPECT_EQ(form.TextTS->text(), QStringLiteral("12"));
    EXPECT_EQ(form.TextSJFS->text(), QStringLiteral("3"));
    EXPECT_EQ(form.TextZZR->text(), QStringLiteral("李老师"));
    EXPECT_TRUE(form.TextPWS->isEnabled());
    EXPECT_TRUE(form.TextPWS->text().isEmpty());

    // A cancel keeps the package chosen.
    show(form, QString());
    // Nothing of the earlier choice is lost by a cancel, unlike the unreadable file below, which
    // drops it.
    EXPECT_EQ(form.PkgPath(), good);
    EXPECT_TRUE(form.Command3->isEnabled());

    // A file that is no package: the error, and nothing left to import.
    const QString text = path(QStringLiteral("note.udb"));
    writeFile(text, "just text");
    {
        ScriptedFileChooser chooser{text};
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        form.Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        // Only the beginning is compared, as details of the error may follow the path.
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(kPackageDamaged + QLatin1Char('\n') + text));
    }
    EXPECT_FALSE(form.Command3->isEnabled());
    EXPECT_TRUE(form.PkgPath().isEmpty());
    EXPECT_TRUE(form.TextTMXX->text().isEmpty());

    // Without a password the box says so and is not used.
    show(form, package(QStringLiteral("open.udb"), header(24, QString())));
    EXPECT_FALSE(form.TextPWS->isEnabled());
    // The notice stands in the password box itself, so the box must be off or its text could be
    // taken for a password.
    EXPECT_EQ(form.TextPWS->text(), kNoPassword);

    // Closing the window lets the package go.
    form.show();
    form.close();
    EXPECT_FALSE(form.package().isOpen());
    EXPECT_FALSE(form.Command3->isEnabled());
}

// Where several things are wrong the first check decides: a wrong password on a package of a
// foreign subject is reported as the password, and the subject is named only once the password is
// right.
TEST_F(PackageWindows, ImportChecksPasswordThenSubjectThenDamage)
{
    UDBinfo damaged = header(24, QString());
    // Changed after the header was built, so the value at this check position no longer fits the
    // rest. Opening the package already warns of it, and the import must still refuse.
    damaged.PwdB[kPwdCheckPositions[1]] = 9;
    const struct {
        const char* what;
        UDBinfo info;
        int warnings; // boxes shown when the package is opened
        QString typed;
        QString message; // empty: the import runs
    } cases[] = {
        {"wrong password, foreign subject", header(31, QStringLiteral("abc")), 1, QStringLiteral("abd"), kWrongPassword},
        {"one character more", header(24, QStringLiteral("abc")), 0, QStringLiteral("abcd"), kWrongPassword},
        {"right password, foreign subject", header(31, QStringLiteral("abc")), 1, QStringLiteral("abc"), kSubjectStop},
        {"damaged check position", damaged, 1, QString(), kPackageDamaged},
        {"right password", header(24, QStringLiteral("abc")), 0, QStringLiteral("abc"), QString()},
        {"no password, text ignored", header(24, QString()), 0, QStringLiteral("whatever"), QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        FormDaoRu form(ProgramBank());
        // The files are c1.udb to c6.udb, so no case meets the package of another.
        const QString p = package(QStringLiteral("c%1.udb").arg(++n), c.info);
        show(form, p, c.warnings);
        // setText() also works on a disabled box, which is how the last case gets text into a
        // window whose package has no password.
        form.TextPWS->setText(c.typed);
        // Every case ends in exactly one box, be it the refusal or the success, so one Ok serves
        // them all.
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        const bool done = form.Command3_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(done);
            EXPECT_EQ(boxes.shown()[0].text, kImportDone);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].pkg, &form.package()); // the package checked is the one imported
            EXPECT_EQ(calls[0].header, c.info.toBytes());
        } else {
            EXPECT_FALSE(done);
            // The password message stands alone; the others carry the package path on a second
            // line.
            const QString expected = c.message == kWrongPassword ? c.message : c.message + QLatin1Char('\n') + p;
            EXPECT_EQ(boxes.shown()[0].text, expected);
            // A refused package must not reach the importer at all.
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST_F(PackageWindows, ImportReportsWhatTheImporterDid)
{
    const QString p = package(QStringLiteral("p.udb"), header(24, QString()));
    const struct {
        const char* what;
        // Stands in for the importer's outcome; a thrown Error has its text put below
        // kImportFailed.
        std::function<bool()> result;
        QString message; // empty: no box
        bool rowsIn;     // the main window is told to read its list again
    } cases[] = {
        {"complete", [] { return true; }, kImportDone, true},
        {"stopped by the user", [] { return false; }, QString(), false},
        {"failed", []() -> bool { throw Error(QStringLiteral("dat1.bin 不能写入")); },
         kImportFailed + QStringLiteral("\ndat1.bin 不能写入"), false},
    };
    int told = 0;
    // The hook holds a reference to the local counter, so it has to be cleared before the test
    // ends.
    mainListLinks().QuestionsChanged = [&] { ++told; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormDaoRu form(ProgramBank());
        show(form, p);
        // This choice must reach the importer as rename == false, which is checked below.
        form.OptionButton2->setChecked(true);
        importResult = c.result;
        calls.clear();
        told = 0;
        // Left without answers for the stopped import, where no box is expected.
        ui::ScriptedMessageBoxes boxes;
        if (!c.message.isEmpty())
            boxes.answer(Answer::Ok);
        form.Command3_Click();
        // Only a complete import may make the main list read again; a stop or a failure must not.
        EXPECT_EQ(told, c.rowsIn ? 1 : 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].rename);
        ASSERT_EQ(boxes.shown().size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.shown()[0].text, c.message);
        }
    }
    mainListLinks() = {};
}

TEST_F(PackageWindows, DamagedRowsStopTheImportBeforeTheImporter)
{
    // A real export is needed here, because package() writes no rows that could be damaged.
    FormDaoChu exporter(ProgramBank());
    exporter.show();
    const QString p = path(QStringLiteral("rows.udb"));
    ASSERT_TRUE(exportWith(exporter, QString(), p));
    {
        db::Database db;
        db.open(p);
        // SQL counts from 1, so substr(t2, 2) drops the first byte and each block is one byte
        // shorter than the package expects. The inner scope closes the database before the window
        // opens the file.
        db.execute(QStringLiteral("UPDATE timu SET t2=substr(t2, 2)"));
    }
    FormDaoRu form(ProgramBank());
    // No warning is scripted: the header is intact, so the damage shows only when the import
    // checks the rows.
    show(form, p);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    EXPECT_FALSE(form.Command3_Click());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(kPackageDamaged + QLatin1Char('\n') + p + QLatin1Char('\n')));
    // The detail names the field whose length is wrong.
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("t2 应有")));
    EXPECT_TRUE(calls.empty());
}

// A whole package on a disk without room for it is refused for the room, not called damaged.
TEST_F(PackageWindows, TooLittleRoomIsSaidAsSuchNotAsDamage)
{
    FormDaoChu exporter(ProgramBank());
    exporter.show();
    const QString p = path(QStringLiteral("whole.udb"));
    ASSERT_TRUE(exportWith(exporter, QString(), p));
    FormDaoRu form(ProgramBank());
    show(form, p);
    // With zero bytes free, any package that has blocks is too large; one without blocks would
    // prove nothing.
    ASSERT_GT(form.package().blockBytes(), 0);
    const QString dir = ProgramBank().DBDir;
    // Reports a full disk for a write to the bank's folder itself and 0, meaning no fault, for
    // everything else, so the package can still be read and checked.
    FileFault = [&](FileOp op, const QString& path) { return op == FileOp::Write && path == dir ? ENOSPC : 0; };
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    const bool done = form.Command3_Click();
    // Cleared before the assertions, since the hook refers to the local dir and would also disturb
    // later tests.
    FileFault = nullptr;
    EXPECT_FALSE(done);
    ASSERT_EQ(boxes.shown().size(), 1);
    // The first number is the room needed, the second the room found, here 0.
    EXPECT_EQ(boxes.shown()[0].text, kNoRoomForPackage.arg(form.package().blockBytes()).arg(0));
    EXPECT_TRUE(calls.empty());
}

// A protected package viewed, then an export without a password (its save dialog cancelled): the
// import must still ask for the viewed package's password.
TEST_F(PackageWindows, ExportWithoutPasswordDoesNotUnlockTheViewedPackage)
{
    FormDaoChu exporter(ProgramBank());
    exporter.show();
    const QString locked = path(QStringLiteral("locked.udb"));
    // The exporter keeps this password in its header until its next export, so both windows start
    // out with a protected package.
    ASSERT_TRUE(exportWith(exporter, QStringLiteral("秘密"), locked));

    FormDaoRu importer(ProgramBank());
    show(importer, locked);
    {
        exporter.TextPWD1->clear();
        exporter.TextPWD2->clear();
        ScriptedFileChooser chooser{QString()};
        ui::ScriptedMessageBoxes none;
        // The cancel comes late enough that the exporter's header has already lost its password,
        // as the next check shows.
        EXPECT_FALSE(exporter.Command1_Click());
    }
    EXPECT_FALSE(hasPassword(exporter.header()));
    // Each window keeps a header of its own; if they shared one, the cancelled export would have
    // unlocked this import.
    EXPECT_TRUE(hasPassword(importer.header()));
    // An empty box is tried as well as a wrong word, because it is what would fit a header without
    // a password.
    for (const QString& typed : {QString(), QStringLiteral("x")}) {
        importer.TextPWS->setText(typed);
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_FALSE(importer.Command3_Click());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kWrongPassword);
    }
    EXPECT_TRUE(calls.empty());
    // The right password still works, so the refusals above did not spoil the viewed package.
    importer.TextPWS->setText(QStringLiteral("秘密"));
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    EXPECT_TRUE(importer.Command3_Click());
    EXPECT_EQ(calls.size(), 1u);
}

namespace {

// 导出资源 and 导入资源 open centred on the main window, each time they are opened from its menu.
TEST_F(PackageWindows, BothWindowsOpenCentredOnTheMainWindow)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    // Smaller than the screen area and off its centre, so a window centred on the screen instead
    // would be noticed.
    main.setGeometry(area.adjusted(40, 60, -20, -10));
    main.show();
    // Pairs each shared window with the function that opens it; both must mean the same instance,
    // or the geometry read would be that of another window.
    const std::pair<QWidget*, std::function<void()>> windows[] = {
        {&FormDaoChu::instance(ProgramBank()), [] { ShowDaoChu(ProgramBank()); }},
        {&FormDaoRu::instance(ProgramBank()), [] { ShowDaoRu(ProgramBank()); }},
    };
    for (const auto& [w, show] : windows) {
        SCOPED_TRACE(w->metaObject()->className());
        // The second corner catches a window that is centred at its first opening only and then
        // keeps its old place.
        for (const QPoint corner : {area.topLeft() + QPoint(60, 80), area.topLeft() + QPoint(100, 120)}) {
            main.move(corner);
            show();
            EXPECT_EQ(w->frameGeometry().center(), main.frameGeometry().center());
            // Hidden again so that the next round is a new opening.
            w->hide();
        }
    }
}

} // namespace
