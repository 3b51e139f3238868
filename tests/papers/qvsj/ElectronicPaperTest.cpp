// The electronic paper: the grid's rows in a copy of the template, built whole before it replaces a
// file, and the hand-over to quorpaper.
#include "papers/ElectronicPaper.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ProgramState.h"
#include "core/bank/WorkFolders.h"
#include "core/windows/FileChooser.h"
#include "platform/db/Database.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/TwoQuestions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace quor;
using test::ProgramBank;
using namespace quor::papers;
using ui::Answer;

namespace {

// Fixture for building an electronic paper straight from rows. Each test gets a fresh program
// folder and a bank holding two questions, writes into its own temporary folder, and then reads
// the finished file back through a separate database connection.
class ElectronicPaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        // This name is passed to the writer and must come back in the km column of every row.
        ProgramBank().BankName = QStringLiteral("物理题库");
        const test::TwoQuestions two = test::addTwoQuestions(bank);
        // withAnswer has documents for both question and answer; textAnswer has a question
        // document but its answer only as text. The tests use the pair to tell a missing answer
        // document from a copied one.
        withAnswer = two.withAnswer;
        textAnswer = two.textAnswer;
        templateFile = QDir(QString::fromLocal8Bit(qgetenv("QUOR_DATA_DIR"))).filePath(kQvsjTemplate);
        ASSERT_TRUE(QFile::exists(templateFile));
        // The command tests pass no template path, so the program's folder is pointed at the one
        // that holds the template, with a trailing slash.
        AppDir = QFileInfo(templateFile).absolutePath() + QLatin1Char('/');
    }
    // FileFault is global. A failed ASSERT leaves a test before its own reset, so it is cleared
    // here too, or the next test would inherit the disk fault.
    void TearDown() override { FileFault = nullptr; }

    // Builds a row whose five texts all derive from the tag, so a text in the wrong column or row
    // shows: the tag 甲 gives 甲题, 甲答, 甲章, 甲节 and 甲点. An id of 0 stands for a question gone from the
    // bank.
    static EPaperRow row(qint64 id, const QString& tag)
    {
        return {id, tag + QStringLiteral("题"), tag + QStringLiteral("答"), tag + QStringLiteral("章"),
                tag + QStringLiteral("节"), tag + QStringLiteral("点")};
    }
    // Reads the rows back by their id, not by xh, so the numbering itself can be checked. Indexes
    // in the result: 0 xh, 1 and 2 the question and answer documents, 3 and 4 their texts, 5 to 7
    // z, j and zsd, 8 the bank's name.
    static QList<QVariantList> tmRows(const QString& path)
    {
        db::Database d;
        d.open(path);
        return d.rows(QStringLiteral("select xh, tmbin, dabin, tmwb, dawb, z, j, zsd, km from tm order by id"));
    }

    test::FixtureStoreBank bank;
    qint64 withAnswer = 0, textAnswer = 0;
    QString templateFile;
    // Tests compare the complete listing of this folder, hidden files included, so nothing else
    // may be written into it.
    QTemporaryDir out;
};

TEST_F(ElectronicPaper, RowsGoInGridOrderWithTheirOwnDocuments)
{
    // A question gone from the bank right behind one with documents, and a question listed twice.
    const std::vector<EPaperRow> rows{row(textAnswer, "乙"), row(withAnswer, "甲"), row(0, "删"), row(withAnswer, "再")};
    const QString path = out.filePath(QStringLiteral("卷.QVSJ"));
    // The empty list also shows that the row with id 0 is not counted as a failed fetch.
    EXPECT_EQ(WriteElectronicPaper(path, templateFile, rows, ProgramBank().BankName, QuietBytesFetcher(ProgramBank())),
              QStringList());
    // The documents came in memory: no temporary copies were written on the way.
    EXPECT_EQ(QDir(WorkDir(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The expected bytes are fetched from the bank separately, so the comparison does not rest on
    // what the writer returned.
    const auto [tiA, daA] = test::fetchedDocs(withAnswer);
    const auto [tiB, daB] = test::fetchedDocs(textAnswer);
    // Without these checks two empty documents would compare equal below and prove nothing.
    ASSERT_FALSE(tiA.isEmpty());
    ASSERT_FALSE(daA.isEmpty());
    EXPECT_TRUE(daB.isEmpty());

    const QList<QVariantList> tm = tmRows(path);
    ASSERT_EQ(tm.size(), 4);
    const QString tags[] = {QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("删"), QStringLiteral("再")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tm[i][0].toInt(), i + 1); // xh by position
        EXPECT_EQ(tm[i][3].toString(), tags[i] + QStringLiteral("题"));
        EXPECT_EQ(tm[i][4].toString(), tags[i] + QStringLiteral("答"));
        EXPECT_EQ(tm[i][5].toString(), tags[i] + QStringLiteral("章"));
        EXPECT_EQ(tm[i][6].toString(), tags[i] + QStringLiteral("节"));
        EXPECT_EQ(tm[i][7].toString(), tags[i] + QStringLiteral("点"));
        EXPECT_EQ(tm[i][8].toString(), QStringLiteral("物理题库"));
    }
    // Row 1 has no answer document and row 2 has one, so the column must go from null to filled,
    // then back to null for the deleted row. A value carried over from the row before would show
    // in one of these checks.
    EXPECT_EQ(tm[0][1].toByteArray(), tiB);
    EXPECT_TRUE(tm[0][2].isNull()); // no answer document: only the text
    EXPECT_EQ(tm[1][1].toByteArray(), tiA);
    EXPECT_EQ(tm[1][2].toByteArray(), daA);
    EXPECT_TRUE(tm[2][1].isNull()) << "the deleted row took the previous row's question";
    EXPECT_TRUE(tm[2][2].isNull());
    // The question listed twice gets its documents in full both times, even with a deleted row in
    // between.
    EXPECT_EQ(tm[3][1].toByteArray(), tiA);
    EXPECT_EQ(tm[3][2].toByteArray(), daA);

    db::Database d;
    d.open(path);
    const QList<QVariantList> set = d.rows(QStringLiteral("select guid, exet from SetBin"));
    ASSERT_EQ(set.size(), 1);
    // Braces around upper-case hex groups of 8, 4, 4, 4 and 12 digits: 32 digits, 4 hyphens and 2
    // braces make the 38 characters that the empty-grid test counts.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(set[0][0].toString())
                    .hasMatch());
    EXPECT_EQ(set[0][1].toString(), QStringLiteral("QVSJ"));
    // Hidden files are listed as well, so a working file left beside the result would fail this.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("卷.QVSJ")});
}

TEST_F(ElectronicPaper, EmptyGridStillGetsItsMarkerRow)
{
    const QString path = out.filePath(QStringLiteral("空.QVSJ"));
    WriteElectronicPaper(path, templateFile, {}, ProgramBank().BankName, QuietBytesFetcher(ProgramBank()));
    EXPECT_TRUE(tmRows(path).isEmpty());
    db::Database d;
    d.open(path);
    // With no rows in tm, SetBin must still hold exactly one row, with a guid of full length.
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from setbin where exet='QVSJ' and length(guid)=38")).toInt(), 1);
}

TEST_F(ElectronicPaper, FailedFetchesAreNamedAndTheRowKeepsItsTexts)
{
    // Fails for one question only and passes the others to the real fetch, so a good row comes
    // right before the failed one. The reason travels in rec.msg, which the writer puts into its
    // list.
    const DocFetcher failOn = [&](DocFetch& rec, qint64 id, const QString& folder) {
        if (id == textAnswer) {
            rec.msg = kDocDataError;
            return false;
        }
        return FetchDocQuietly(ProgramBank(), rec, id, folder);
    };
    const QString path = out.filePath(QStringLiteral("坏.QVSJ"));
    const QStringList failures =
        WriteElectronicPaper(path, templateFile, {row(withAnswer, "甲"), row(textAnswer, "乙")}, ProgramBank().BankName, failOn);
    // The number is the row's position counted from 1, so the second row is reported as 第2题,
    // followed by its bank id and the fetcher's message.
    EXPECT_EQ(failures, QStringList{QStringLiteral("第2题（库编号%1）：").arg(textAnswer) + kDocDataError});
    const QList<QVariantList> tm = tmRows(path);
    ASSERT_EQ(tm.size(), 2);
    EXPECT_TRUE(tm[1][1].isNull()) << "the failed row took the previous row's question";
    EXPECT_EQ(tm[1][3].toString(), QStringLiteral("乙题"));
}

TEST_F(ElectronicPaper, TheFileGetsTheUsualPermissions)
{
    // The expected mode is 0666 without the mask's bits: 022 gives 0644, 027 gives 0640 and 002
    // gives 0664. A file kept at a temporary file's private mode would fail for all three.
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        // The mask is written as three octal digits, as in 卷022.QVSJ. Each round thus creates a
        // new file and cannot pick up the mode of an earlier one.
        const QString path = out.filePath(QStringLiteral("卷%1.QVSJ").arg(mask, 3, 8, QLatin1Char('0')));
        // The umask belongs to the whole process, so it is changed only around the write and put
        // back before the checks.
        const mode_t before = ::umask(mask);
        WriteElectronicPaper(path, templateFile, {row(withAnswer, "甲")}, ProgramBank().BankName,
                             QuietBytesFetcher(ProgramBank()));
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

TEST_F(ElectronicPaper, AFailureSaysWhatAndWhereWithTheEnginesText)
{
    const QString path = out.filePath(QStringLiteral("卷.QVSJ"));
    // Runs one build that is expected to throw and returns the error's text. ADD_FAILURE is used
    // because a fatal assertion returns void and cannot stand in a lambda that returns a QString.
    const auto failure = [&](const std::vector<EPaperRow>& rows) {
        // A failed fetch is only listed, not thrown, so the error caught below must come from
        // writing the file.
        const DocFetcher none = [](DocFetch& rec, qint64, const QString&) {
            rec.msg = kDocEndOfFile;
            return false;
        };
        try {
            WriteElectronicPaper(path, templateFile, rows, ProgramBank().BankName, none);
        } catch (const Error& e) {
            return e.text();
        }
        ADD_FAILURE() << "no failure";
        return QString();
    };
    // The text must open with the heading, the path the teacher chose, a blank line and the failed
    // step. The working file's name and the SQL must not appear in it.
    const auto expectPlain = [&](const QString& text, const QString& step) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("电子试卷保存失败：") + path + QStringLiteral("\n\n") + step +
                                    QStringLiteral("时出错：")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(".part"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("quor_sp"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("insert into"))) << text.toStdString();
    };

    // The finished file cannot be made durable.
    FileFault = [&](FileOp op, const QString& p) { return op == FileOp::Sync && p.contains(".part") ? EIO : 0; };
    QString text = failure({row(withAnswer, "甲")});
    // Cleared before the second case, so that failure comes from the size limit alone.
    FileFault = nullptr;
    expectPlain(text, QStringLiteral("保存文件"));
    EXPECT_TRUE(text.contains(QStringLiteral("（磁盘读写出错）"))) << text.toStdString();

    // The disk takes no more when the rows are written out at the end.
    std::vector<EPaperRow> many(400, row(0, QString(2000, u'长')));
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, to exactly the template's size: a plain copy still fits,
    // while growing the file fails. The hard limit stays, so the old soft limit can be set again
    // without privileges.
    small.rlim_cur = rlim_t(QFileInfo(templateFile).size());
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the code can report, so it must be set before the limit and
    // restored after the limit is lifted.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 400 rows with five texts of 2001 characters each make about four million characters, far
    // more than the template's size leaves room for.
    text = failure(many);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    expectPlain(text, QStringLiteral("写入文件"));
    // The engine's sentence in Chinese; its English goes to standard error, not to the box.
    EXPECT_TRUE(text.contains(QStringLiteral("读写数据库文件出错"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("disk I/O error"))) << text.toStdString();
    // Neither failed build may leave a file, whether under the chosen name or a working one.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Adds what the whole command needs around the build: a program folder of its own and a recorder
// in place of starting a process. The file dialog and message boxes are scripted in each test.
class ElectronicPaperCommandTest : public ElectronicPaper {
protected:
    // The start hook runs nothing. It appends the program and then each argument to one flat list
    // and reports success. It holds this, so the environment must not outlive the fixture.
    ElectronicPaperEnv env()
    {
        ElectronicPaperEnv e;
        e.programDir = programDir.path();
        e.start = [this](const QString& program, const QStringList& args) {
            started << program;
            started << args;
            return true;
        };
        return e;
    }
    // Puts an executable file where the command looks for quorpaper under the program folder.
    // Tests that do not call this have no such program there.
    void installQuorpaper()
    {
        QDir(programDir.path()).mkpath(QStringLiteral("quorpaper"));
        QFile f(programDir.filePath(QStringLiteral("quorpaper/quorpaper")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QTemporaryDir programDir;
    QStringList started;
};

TEST_F(ElectronicPaperCommandTest, ReplacingAskedOnceLeavesNoOldRows)
{
    const QString path = out.filePath(QStringLiteral("卷.QVSJ"));
    // Three old rows against one new one: if the old file were added to instead of replaced, the
    // count below would be 4.
    WriteElectronicPaper(path, templateFile, {row(withAnswer, "旧"), row(withAnswer, "旧"), row(withAnswer, "旧")},
                         ProgramBank().BankName, QuietBytesFetcher(ProgramBank()));
    ScriptedFileChooser chooser{path};
    // The answers are used in order: Ok to replacing the file, Cancel to opening it now. The path
    // is still returned, because the paper was saved.
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Cancel};
    EXPECT_EQ(ElectronicPaperCommand(ProgramBank(), {row(textAnswer, "新")}, env()), path);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, kQvsjReplace);
    EXPECT_EQ(boxes.shown()[0].title, kQvsjReplaceTitle);
    EXPECT_EQ(boxes.shown()[1].text, kQvsjOpenNow);
    EXPECT_EQ(chooser.requests().at(0).filter, kQvsjFilter);
    const QList<QVariantList> tm = tmRows(path);
    ASSERT_EQ(tm.size(), 1);
    EXPECT_EQ(tm[0][3].toString(), QStringLiteral("新题"));
    EXPECT_TRUE(started.isEmpty());
}

// Goes through three ways to end without a new paper: refusing to replace, a failed build after
// agreeing, and a cancelled dialog. Each returns an empty path and leaves the folder as it was.
TEST_F(ElectronicPaperCommandTest, DeclinedOrFailedBuildsKeepTheOldFileByteForByte)
{
    const QString path = out.filePath(QStringLiteral("卷.QVSJ"));
    WriteElectronicPaper(path, templateFile, {row(withAnswer, "旧")}, ProgramBank().BankName,
                         QuietBytesFetcher(ProgramBank()));
    const QByteArray before = ReadWholeFile(path);
    {
        ScriptedFileChooser chooser{path};
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        EXPECT_EQ(ElectronicPaperCommand(ProgramBank(), {row(textAnswer, "新")}, env()), QString());
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    EXPECT_EQ(ReadWholeFile(path), before);
    {
        // The finished file cannot be made durable: the error box, then nothing changes.
        FileFault = [](FileOp op, const QString& p) { return op == FileOp::Sync && p.contains(".part") ? 5 : 0; };
        ScriptedFileChooser chooser{path};
        // Ok agrees to the replacement, so the build really starts; Cancel then only dismisses the
        // error box.
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Cancel};
        EXPECT_EQ(ElectronicPaperCommand(ProgramBank(), {row(textAnswer, "新")}, env()), QString());
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_TRUE(boxes.shown()[1].text.contains(kElectronicPaperProc)) << boxes.shown()[1].text.toStdString();
        FileFault = nullptr;
    }
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("卷.QVSJ")});
    {
        // A cancelled dialog: no question, no file.
        ScriptedFileChooser chooser{QString()};
        // No answers are scripted because no box is expected.
        ui::ScriptedMessageBoxes boxes;
        EXPECT_EQ(ElectronicPaperCommand(ProgramBank(), {row(textAnswer, "新")}, env()), QString());
        EXPECT_EQ(chooser.requests().size(), 1);
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("卷.QVSJ")});
}

TEST_F(ElectronicPaperCommandTest, QuorpaperGetsThePathAsOneArgument)
{
    installQuorpaper();
    QDir(out.path()).mkpath(QStringLiteral("my papers"));
    // Typed without an extension, with a space in both folder and file name. The command must add
    // .QVSJ and pass the path whole.
    const QString typed = out.filePath(QStringLiteral("my papers/期中 试卷"));
    ScriptedFileChooser chooser{typed};
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    EXPECT_EQ(ElectronicPaperCommand(ProgramBank(), {row(withAnswer, "甲")}, env()), typed + ".QVSJ");
    EXPECT_TRUE(QFile::exists(typed + ".QVSJ"));
    // Exactly two entries: the program and the path. Splitting the path at its two spaces would
    // give at least four.
    EXPECT_EQ(started,
              (QStringList{QFileInfo(programDir.filePath(QStringLiteral("quorpaper/quorpaper"))).absoluteFilePath(),
                           typed + ".QVSJ"}));
    // The file is new, so there is no question about replacing, only the offer to open it.
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(ElectronicPaperCommandTest, MissingProgramAndFailedFetchesAreTold)
{
    // The lower-case extension counts as present: the path comes back as typed, with no second one
    // added.
    const QString path = out.filePath(QStringLiteral("卷.qvsj"));
    ScriptedFileChooser chooser{path};
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok, Answer::Ok};
    ElectronicPaperEnv e = env();
    e.fetch = [](DocFetch& rec, qint64, const QString&) {
        rec.msg = kDocEndOfFile;
        return false;
    };
    const QString saved = qgetenv("PATH");
    // PATH now names only the empty program folder, so a quorpaper installed on the test machine
    // cannot be found. It is restored before the first ASSERT, which could otherwise leave the
    // test early.
    qputenv("PATH", programDir.path().toUtf8());
    EXPECT_EQ(ElectronicPaperCommand(ProgramBank(), {row(withAnswer, "甲"), row(0, "删"), row(textAnswer, "乙")}, e),
              path);
    qputenv("PATH", saved.toUtf8());
    ASSERT_EQ(boxes.shown().size(), 3);
    // The fetcher fails for every id, yet only rows 1 and 3 are named: the deleted row is not
    // reported but keeps its number. %2 stands twice, and one arg call fills both places.
    EXPECT_EQ(boxes.shown()[0].text, kQvsjNotFetched + QStringLiteral("\n\n第1题（库编号%1）：%2\n第3题（库编号%3）：%2")
                                                            .arg(withAnswer)
                                                            .arg(kDocEndOfFile)
                                                            .arg(textAnswer));
    EXPECT_EQ(boxes.shown()[2].text, kQuorpaperMissing);
    EXPECT_TRUE(started.isEmpty());
    // Rows whose documents could not be fetched are still written, so the paper has all three.
    EXPECT_EQ(tmRows(path).size(), 3);
}

} // namespace
