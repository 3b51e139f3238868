// A new bank: the subject id, the refusals, the bank built and put in place (also over an existing
// bank, and killed at every step of that), and the main connection left alone for another target.
#include "maintenance/NewBank.h"

#include "core/bank/BankOpening.h"
#include "core/bank/BankReplace.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "maintenance/frmXinJianTiKu.h"
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"
#include "support/AtPoints.h"
#include "support/EnvGuard.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/KilledChild.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quor;
using test::ProgramBank;

namespace {

// Points the program's bank at the given path and tells whether TestTk could open it. The tests
// use it on a bank just built or replaced, so that the checks after it read the files on disk.
bool openBank(const QString& path)
{
    ProgramBank().DBPath = path;
    ProgramBank().BankOpen = true;
    return TestTk(ProgramBank()).opened;
}

QStringList folderEntries(const QString& dir)
{
    // Hidden entries are listed too, so a temporary file left behind by a build cannot go
    // unnoticed.
    QStringList out = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The locks and the search index's stamp beside a bank are no files of its set.
    out.removeIf(
        [](const QString& n) { return n.endsWith(QLatin1String(".lock")) || n.endsWith(QLatin1String(".search")); });
    return out;
}

// A request with a small workbook: a chapter row with an empty section, a point with a prime sign
// in it, and a list without entries. Tests change the returned copy to make an import fail.
NewBankRequest request(const QString& path, int subject = 22)
{
    NewBankRequest s;
    s.path = path;
    s.name = QStringLiteral("初中数学");
    s.subjectId = subject;
    BankWorkbook book;
    book.chapters = {{QStringLiteral("人教版"), QStringLiteral("第一章"), QStringLiteral("第一节")},
                     {QStringLiteral("人教版"), QStringLiteral("第一章"), QString()}};
    book.points = {QStringLiteral("勾股定理"), QStringLiteral("函数′图像")};
    book.lists = {{QStringLiteral("题型"), {QStringLiteral("选择题")}}, {QStringLiteral("难度"), {}}};
    s.workbook = book;
    return s;
}

// Closes the program's bank at the end of a test, also when a failed ASSERT returns early, so the
// next test does not start with this one's bank open.
struct Closer {
    ~Closer() { test::closeBank(ProgramBank()); }
};

} // namespace

TEST(NewBank, SubjectIdOfStageAndSubject)
{
    // The id is stage times ten plus subject, and an old bank adds 30: stage 3 with subject 4
    // gives 34, or 64 when old. With -1 for no choice, a stage alone gives its own number (3 gives
    // 3), and neither gives 0 or 30. A subject without a stage has no id at all.
    struct Case {
        int stage, subject;
        bool old;
        std::optional<int> id;
    };
    const Case cases[] = {
        {2, 2, false, 22}, {2, 2, true, 52}, {-1, -1, false, 0}, {-1, -1, true, 30}, {3, -1, false, 3},
        {0, 9, false, 9},  {1, 1, false, 11}, {3, 4, true, 64}, {0, 3, false, 3},   {2, 0, false, 20},
        {-1, 5, false, std::nullopt}, // a subject without a stage
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewBankSubjectId(c.stage, c.subject, c.old), c.id) << c.stage << "/" << c.subject << "/" << c.old;
}

TEST(NewBank, RefusesBeforeAnythingIsWritten)
{
    // Four folders: nothing in it, content files without a bank file, content files beside a.TDB
    // itself, and another bank's file alone.
    QTemporaryDir empty, other, same;
    test::writeStoreFiles(other.path());
    // The target's own folder with its content files is the replace case, not a refusal.
    test::writeStoreFiles(same.path());
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. An empty file is enough, as only its name matters here.
    QFile(same.filePath(QStringLiteral("a.TDB"))).open(QIODevice::WriteOnly);
    QTemporaryDir twoBanks;
    QFile(twoBanks.filePath(QStringLiteral("x.MDB"))).open(QIODevice::WriteOnly);
    // An empty refusal means that the path may be used. A path of blanks counts as none.
    const std::pair<QString, QString> cases[] = {
        {QString(), kNoBankPath},
        {QStringLiteral("  "), kNoBankPath},
        {empty.filePath(QStringLiteral("a.TDB")), QString()},
        {other.filePath(QStringLiteral("a.TDB")), kOtherBankFolder},
        {same.filePath(QStringLiteral("a.TDB")), QString()},
        {twoBanks.filePath(QStringLiteral("a.TDB")), kOtherBankFolder},
    };
    for (const auto& [path, refusal] : cases)
        EXPECT_EQ(NewBankRefusal(path), refusal) << path.toStdString();
    EXPECT_FALSE(NewBankReplaces(empty.filePath(QStringLiteral("a.TDB"))));
    EXPECT_TRUE(NewBankReplaces(same.filePath(QStringLiteral("a.TDB"))));
    // Content files alone already count as something to replace, although NewBankRefusal turns
    // this same path down. A true here is therefore no permission to build; the refusal has to be
    // asked as well.
    EXPECT_TRUE(NewBankReplaces(other.filePath(QStringLiteral("a.TDB"))));
}

TEST(NewBank, BuildsABankThatOpens)
{
    ui::ScriptedMessageBoxes noBoxes;
    Closer closer;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("新题库.TDB"));
    // The last argument is called to let go of an open bank at the target. There is none here, so
    // a call is a failure.
    BuildNewBank(ProgramBank(), request(path), test::FixtureBank::templatePath(),
                 [] { ADD_FAILURE() << "no bank to let go of"; });
    // The whole set of a new bank is five files: the database, and an index and a first data file
    // for each of the two stores. Anything more would be a leftover of the build.
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"), QStringLiteral("sjk.cdx"),
                                                       QStringLiteral("sjk1.bin"), QStringLiteral("新题库.TDB")}));
    ASSERT_TRUE(openBank(path));
    // All four content files carry the requested subject, and each key length lies from 30 to 600,
    // both ends included.
    for (const ContainerHeader& h : {ProgramBank().DatCdxHead, ProgramBank().DatBinHead, ProgramBank().SjkCdxHead, ProgramBank().SjkBinHead}) {
        EXPECT_EQ(h.subjectId, 22);
        EXPECT_GE(h.keyLen, 30);
        EXPECT_LE(h.keyLen, 600);
    }
    EXPECT_GE(ProgramBank().DatPosShift, 1);
    EXPECT_GE(ProgramBank().SjkPosShift, 1);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=2")).toString(), QStringLiteral("初中数学"));
    const QString guid = ProgramBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=1")).toString();
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_TRUE(guid.startsWith(u'{'));
    EXPECT_EQ(ProgramBank().DBCn.rows(QStringLiteral("select 教材版本, 章, 节 from 章节 order by 编号")),
              (QList<QVariantList>{{QStringLiteral("人教版"), QStringLiteral("第一章"), QStringLiteral("第一节")},
                                   {QStringLiteral("人教版"), QStringLiteral("第一章"), QString()}}));
    // The points must be exactly those of the workbook, in its order and with the prime sign
    // unchanged.
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 知识点 from 知识点")),
              (QVariantList{QStringLiteral("勾股定理"), QStringLiteral("函数′图像")}));
    // Only the presence of the workbook's entry is checked, so other entries in the list do no
    // harm.
    EXPECT_TRUE(ProgramBank().DBCn.column(QStringLiteral("select 题型 from 题型")).contains(QStringLiteral("选择题")));
    // A document stores and reads back.
    ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题目文本) values ('q')"));
    // The document goes to question 1, the number the row just inserted gets in the new bank's
    // empty table.
    StoreDocBytes(ProgramBank(), StoreKind::Dat, 1, QStringLiteral("ti"), test::docBytes(500));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, 1, QStringLiteral("test")));
    // A document reads back with one zero byte added: 500 bytes stored give 501.
    EXPECT_EQ(test::fileBytes(f.tiFile), test::docBytes(500) + QByteArray(1, '\0'));
}

TEST(NewBank, ReplacesABankWithMoreDataFiles)
{
    ui::ScriptedMessageBoxes noBoxes;
    Closer closer;
    test::FixtureStoreBank old;
    ASSERT_TRUE(old.open());
    const qint64 id = old.addRow(QStringLiteral("timu"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), test::docBytes(3000));
    // The limit is set to the size dat1.bin has now, so the next document has to go to dat2.bin.
    // The normal limit is put back right after it.
    ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
    StoreDocBytes(ProgramBank(), StoreKind::Dat, old.addRow(QStringLiteral("timu")), QStringLiteral("ti"), test::docBytes(3000));
    ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
    // Without a second data file the test would prove nothing about removing it.
    ASSERT_TRUE(QFileInfo::exists(old.file(QStringLiteral("dat2.bin"))));

    // The open bank is let go of for the swap, and nothing of the old one stays.
    bool released = false;
    // The record set is closed before the connection it reads from. The flag shows that the build
    // asked for this, which it must do when its target is the bank now open.
    BuildNewBank(ProgramBank(), request(old.path()), test::FixtureBank::templatePath(), [&] {
        released = true;
        CloseRS(ProgramBank().rsList);
        CloseDB(ProgramBank());
    });
    EXPECT_TRUE(released);
    // The new bank starts with one data file per store. An old dat2.bin left in place would be a
    // file that belongs to neither bank.
    EXPECT_FALSE(QFileInfo::exists(old.file(QStringLiteral("dat2.bin"))));
    EXPECT_EQ(folderEntries(old.dir()).size(), 5);
    ASSERT_TRUE(openBank(old.path()));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), 0);
    EXPECT_EQ(ProgramBank().DatBinNo, 1);
    // The old question's number has no document in the new index: its record equals an empty one.
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, id), DocIndexRecord());
}

// A used bank in the template's place (MYTK.dll replaced by one): the new bank records the store made
// for it, not the one the template recorded, starts at the first data files and opens.
TEST(NewBank, AUsedBankAsTheTemplateMakesABankThatOpens)
{
    ui::ScriptedMessageBoxes noBoxes;
    Closer closer;
    test::FixtureStoreBank used;
    ASSERT_TRUE(used.open());
    // Both stores are taken into their second data file, so the template records a state that a
    // new bank must not take over.
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const QString table = kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
        StoreDocBytes(ProgramBank(), kind, used.addRow(table), QStringLiteral("ti"), test::docBytes(3000));
        ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), kind, 1)).size();
        StoreDocBytes(ProgramBank(), kind, used.addRow(table), QStringLiteral("ti"), test::docBytes(3000));
        ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
    }
    // The used bank is closed first, so that the build copies a file nobody is writing to.
    CloseDB(ProgramBank());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("新题库.TDB"));
    BuildNewBank(ProgramBank(), request(path), used.path(), [] { ADD_FAILURE() << "no bank to let go of"; });
    ASSERT_TRUE(openBank(path));
    // The used bank had reached file 2 in both stores. The new folder has only first files, so a
    // number carried over would point to a file that is not there.
    EXPECT_EQ(ProgramBank().DatBinNo, 1);
    EXPECT_EQ(ProgramBank().SjkBinNo, 1);
    const qint64 id = used.addRow(QStringLiteral("timu"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), test::docBytes(700));
    // Closing and opening again after a store makes the read below depend on what was written to
    // disk, not on what the program still held in memory.
    CloseDB(ProgramBank());
    ASSERT_TRUE(openBank(path));
    DocFetch f;
    ASSERT_TRUE(GetDocBytes(ProgramBank(), f, id)) << f.msg.toStdString();
    EXPECT_EQ(f.tiBytes, test::docBytes(700) + QByteArray(1, '\0'));
}

TEST(NewBank, AnotherTargetLeavesTheOpenBankOpen)
{
    ui::ScriptedMessageBoxes noBoxes;
    Closer closer;
    test::FixtureStoreBank shown;
    ASSERT_TRUE(shown.open());
    QTemporaryDir dir;
    // The target lies in another folder than the open bank, so the callback may not be called.
    BuildNewBank(ProgramBank(), request(dir.filePath(QStringLiteral("b.TDB"))), test::FixtureBank::templatePath(),
                 [] { ADD_FAILURE() << "let go of a bank that is not replaced"; });
    EXPECT_TRUE(ProgramBank().DBCn.isOpen());
    EXPECT_EQ(ProgramBank().DBCn.path(), shown.path());
    // The lock must still be held too; an open connection alone would not keep the bank reserved
    // for this program.
    EXPECT_TRUE(HoldsBankLock(ProgramBank(), shown.path()));
}

TEST(NewBank, FailedImportCreatesNothing)
{
    ui::ScriptedMessageBoxes noBoxes;
    QTemporaryDir dir;
    NewBankRequest s = request(dir.filePath(QStringLiteral("c.TDB")));
    // timu is the question table and not an attribute list, so the import fails on it. It stands
    // last in the workbook, behind entries that are valid.
    s.workbook->lists.append({QStringLiteral("timu"), {QStringLiteral("x")}});
    EXPECT_THROW(BuildNewBank(ProgramBank(), s, test::FixtureBank::templatePath(), {}), Error);
    // Neither the target nor any temporary file may remain, hidden ones included.
    EXPECT_EQ(folderEntries(dir.path()), QStringList());
    // The second failure is a template that does not exist.
    EXPECT_THROW(BuildNewBank(ProgramBank(), request(dir.filePath(QStringLiteral("d.TDB"))),
                              dir.filePath(QStringLiteral("none.dll")), {}),
                 Error);
    EXPECT_EQ(folderEntries(dir.path()), QStringList());
}

// ".TDB" is added to every typed name that does not end in a bank extension, also to names with a dot.
TEST(NewBank, TypedNamesGetTheBankExtension)
{
    QTemporaryDir dir;
    // Only a bank extension counts, in either case: a.tdb stays, while the part after the dot in
    // 初二.物理 is taken as name and gets .TDB behind it. An existing folder and an empty text come
    // back unchanged, so the later checks can refuse them for what they are.
    const struct {
        QString typed, path;
    } cases[] = {
        {"/t/物理", "/t/物理.TDB"},          {"/t/初二.物理", "/t/初二.物理.TDB"},
        {"/t/题库v1.2", "/t/题库v1.2.TDB"},  {"/t/2025.1期中", "/t/2025.1期中.TDB"},
        {"/t/a.tdb", "/t/a.tdb"},            {"/t/a.TDB", "/t/a.TDB"},
        {dir.path(), dir.path()},            {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewBankPath(c.typed), c.path) << c.typed.toStdString();
}

TEST(NewBank, ATypedPathBecomesABankFileOrIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile note(dir.filePath(QStringLiteral("sub/note.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("keep");
    note.close();
    // Lists the folder with its subfolders as sorted relative paths, so a file written anywhere
    // below it shows.
    auto everything = [&] {
        QStringList out;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    };
    const QStringList before = everything();
    // The blank at the end separates these names from the ones added below, before the text is
    // split at blanks.
    const QString store = QStringLiteral("dat.cdx dat1.bin sjk.cdx sjk1.bin ");
    // The form is given no template path by the test, so AppDir is set to the folder that holds
    // the template.
    AppDir = QFileInfo(test::FixtureBank::templatePath()).absolutePath() + u'/';
    frmXinJianTiKu w(ProgramBank());
    struct Case {
        const char* name;
        QString typed;
        QString box;
        QStringList after;
    };
    // The case that succeeds comes last: its files stay in the folder, and the cases before it
    // expect the folder as it was.
    const QList<Case> cases = {
        {"an existing folder", dir.filePath(QStringLiteral("sub")), kBankPathIsFolder, before},
        {"an existing folder, slash", dir.filePath(QStringLiteral("sub/")), kBankPathIsFolder, before},
        {"a folder that does not exist", dir.filePath(QStringLiteral("无/a.TDB")), kNoBankFolder, before},
        {"no extension", dir.filePath(QStringLiteral("新题库")), kNewBankDone,
         (store + QStringLiteral("sub sub/note.txt 新题库.TDB")).split(u' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Text2->setText(c.typed);
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        // The click returns true only when the bank was made.
        EXPECT_EQ(w.Command1_Click(), c.box == kNewBankDone);
        EXPECT_EQ(boxes.shown().size(), 1);
        // value(0) gives an empty entry if no box was shown, so the test goes on to the next check
        // instead of reading past the end.
        EXPECT_EQ(boxes.shown().value(0).text, c.box);
        EXPECT_EQ(everything(), c.after);
    }
    // The build itself refuses them too and leaves the folder as it was.
    QTemporaryDir other;
    // A folder may bear a bank's extension, so the name alone does not tell that the target is a
    // file.
    ASSERT_TRUE(QDir(other.path()).mkdir(QStringLiteral("b.TDB")));
    for (const QString& target : {other.filePath(QStringLiteral("b.TDB")), other.filePath(QStringLiteral("无/c.TDB"))}) {
        EXPECT_THROW(BuildNewBank(ProgramBank(), request(target), test::FixtureBank::templatePath(), {}), Error)
            << target.toStdString();
        // The missing folder 无 may not have been created on the way to the refusal.
        EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("b.TDB")});
        EXPECT_TRUE(QDir(other.filePath(QStringLiteral("b.TDB"))).isEmpty());
    }
}

// 示例文件: a sample that is missing, and one that no program on the computer opens (no desktop opener on
// the path), named with its folder so that the teacher can open it another way.
TEST(NewBank, TheSampleFileNothingOpensIsNamedWithItsFolder)
{
    QTemporaryDir dir, noPrograms;
    // PATH names an empty folder, so no opener can be found there, whatever the computer has
    // installed.
    const test::EnvGuard path("PATH", noPrograms.path());
    const QString saved = AppDir;
    AppDir = dir.path() + u'/';
    frmXinJianTiKu w(ProgramBank());
    const QString missing = QStringLiteral("打开示例文件出错！");
    const QString unopened = QStringLiteral("打开示例文件出错！没有可以打开该文件的程序。\n\n文件：示例信息文件.xls\n"
                                            "所在文件夹：%1\n\n请在文件管理器中找到它，用表格软件打开。")
                                 .arg(QDir::toNativeSeparators(dir.path()));
    // The missing case has to come first, since the file made for the second one stays in the
    // folder.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "present" : "missing");
        if (present) {
            QFile sample(dir.filePath(QStringLiteral("示例信息文件.xls")));
            // Opening for writing creates the sample. It may be empty, because no program gets to
            // read it.
            ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        }
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        w.Command4_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, present ? unopened : missing);
    }
    AppDir = saved;
}

TEST(NewBank, KilledAtEachStepOfAReplacementLeavesTheOldOrTheNewBank)
{
    ui::ScriptedMessageBoxes noBoxes;
    // The steps, from one replacement that goes through.
    QStringList steps;
    {
        // A first replacement runs to its end and only notes the name of each step. The number of
        // steps then sets how many kills follow, so a step added to the build is covered without a
        // change here.
        Closer closer;
        test::FixtureStoreBank b;
        const test::AtPoints at(
            test::AtSteps({TestPoint::NewBank, TestPoint::BankReplace}, [&](const QString& s) { steps << s; }));
        BuildNewBank(ProgramBank(), request(b.path()), test::FixtureBank::templatePath(), {});
    }
    // An empty list would let the loop below pass without a single kill.
    ASSERT_GT(steps.size(), 10);
    for (int i = 0; i < steps.size(); ++i) {
        const std::string where = "killed at " + steps[i].toStdString();
        Closer closer;
        test::FixtureStoreBank b;
        ASSERT_TRUE(b.open());
        const qint64 id = b.addRow(QStringLiteral("timu"));
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), test::docBytes(4000));
        // A second data file makes the old bank differ from the new one on disk as well as in its
        // rows: six files against five.
        ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
        StoreDocBytes(ProgramBank(), StoreKind::Dat, b.addRow(QStringLiteral("timu")), QStringLiteral("ti"), test::docBytes(100));
        ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
        // The bank is closed before the fork, so that parent and child share neither connection
        // nor lock.
        CloseDB(ProgramBank());
        const pid_t child = test::ForkCommand(
            [&] {
                // The handler is installed in the child, so the parent's own work on the bank is
                // not killed.
                InstallTestPointHandler(
                    test::AtSteps({TestPoint::NewBank, TestPoint::BankReplace}, test::KillAtStep(i)));
                return true;
            },
            [&] { BuildNewBank(ProgramBank(), request(b.path()), test::FixtureBank::templatePath(), {}); });
        const int status = test::WaitStatus(child);
        // A child that ended by itself never reached step i, and the checks below would then say
        // nothing about a kill there.
        EXPECT_TRUE(WIFSIGNALED(status)) << where;
        // This open is the first to meet what the kill left, and it must succeed at every step.
        // The folder is looked at only afterwards.
        ASSERT_TRUE(openBank(b.path())) << where;
        // The old bank has two questions and the new one none, so the count tells which of the two
        // is there. Everything else must then fit that one: 1 row, or 2 rows without dat2.bin,
        // would be a mixture.
        const int rows = ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt();
        const bool hasTwo = QFileInfo::exists(b.file(QStringLiteral("dat2.bin")));
        if (rows == 2) { // the old bank, whole
            EXPECT_TRUE(hasTwo) << where;
            DocFetch f;
            EXPECT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("test"))) << where;
            // The old document must still be readable in full, not just have its row: 4000 bytes
            // and the added zero byte.
            EXPECT_EQ(test::fileBytes(f.tiFile), test::docBytes(4000) + QByteArray(1, '\0')) << where;
        } else { // the new one, whole
            EXPECT_EQ(rows, 0) << where;
            EXPECT_FALSE(hasTwo) << where;
            EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=2")).toString(), QStringLiteral("初中数学")) << where;
        }
        // Six entries are the old set with dat2.bin, five the new one. One more would be a file of
        // the other bank or a temporary one that was never cleared away.
        EXPECT_EQ(folderEntries(b.dir()).size(), rows == 2 ? 6 : 5) << where << " " << folderEntries(b.dir()).join(u' ').toStdString();
    }
}
