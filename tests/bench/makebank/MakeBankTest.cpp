// The bank generator as scripts/run and the benchmarks call it: the demo bank and a small generated
// bank, made by the makebank tool in a fresh folder and then opened and read like the programs do.
#include "bench/DemoQuestions.h"
#include "bench/MakeBankDocs.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/windows/BankBoxes.h"
#include "core/bank/ContentStore.h"
#include "platform/db/Database.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace quor;
using test::ProgramBank;
using office::WordDoc;

namespace {

// Runs the makebank program twice, once for the demo bank and once for a generated one, then opens
// the results through the same bank and document functions the programs use. Suite set-up does
// both runs and keeps their outcome in static members that the tests share. A test first asserts
// the exit code of the run it needs, then opens that bank into the shared ProgramBank() and checks
// rows by SQL and documents by fetching them. TearDown closes the bank, so a test that opens a
// second bank has to close the first one itself.
constexpr int kGeneratedCount = 30;
// More than 10, so that paper 10 covers the case without an answer document, and more than 4, so
// that question documents have to repeat.
constexpr int kGeneratedPapers = 12;
// Well below kGeneratedCount so that documents repeat, and below 10 so that the first
// kGeneratedDocs questions have answer documents.
constexpr int kGeneratedDocs = 3;

struct ToolRun {
    // Stays -1 when the tool never finished, so such a run cannot pass for a success.
    int exitCode = -1;
    QString stdErr;
};

// Runs the makebank that lies beside this test executable and waits up to three minutes. A tool
// that cannot be started takes the same path as one that runs too long, because waitForFinished
// returns false for both.
ToolRun runMakebank(const QStringList& args)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/makebank"));
    p.setArguments(args);
    p.start();
    ToolRun r;
    if (!p.waitForFinished(180'000)) {
        p.kill();
        // Waits for the killed process to end before its QProcess is destroyed.
        p.waitForFinished();
        r.stdErr = QStringLiteral("makebank did not finish");
        return r;
    }
    // The exit code means nothing after a crash, so a crash is reported as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.stdErr = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Processes whose command line names the given path (an office started on a profile under it).
QStringList processesNaming(const QString& path)
{
    QStringList found;
    // The arguments in /proc/<pid>/cmdline are separated by NUL bytes, so the path is searched for
    // in the raw bytes, which finds it inside any argument.
    const QByteArray needle = path.toUtf8();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // Directories that are not processes have no such file, and a process may end during the
        // scan; both fail to open and are passed over.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            found << pid;
    }
    return found;
}

// Reads the text through the office, so it works only between startTestOffice and quitTestOffice.
QString textOf(const QString& wordFile)
{
    WordDoc doc = WordDoc::open(wordFile);
    const QString text = doc.text();
    doc.close();
    return text;
}

// The field is a zero-based position in "select *", so it depends on the column order of timu: the
// tests read the question text at 7 and the answer text at 8.
QVariant timuField(qint64 id, int field)
{
    db::Recordset rs;
    rs.open(ProgramBank().DBCn, QStringLiteral("select * from timu where 库编号=?"), {id});
    return rs.value(field);
}

// The members are static because gtest builds a new fixture object for each test, while the two
// slow tool runs are made once for the suite.
class MakeBank : public ::testing::Test {
protected:
    // Both banks are made before this executable starts its own office, so that an office the
    // tool left behind is seen, and the tool's office profile is reused by ours.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        demoRun = runMakebank({QStringLiteral("--demo"), demoPath()});
        // Taken between the two runs, so it shows what the demo run left behind; the generated run
        // is not covered.
        officeLeft = processesNaming(QDir(qEnvironmentVariable("QUOR_HOME")).absolutePath());
        generatedRun = runMakebank({QStringLiteral("--count"), QString::number(kGeneratedCount), QStringLiteral("--docs"),
                                    QString::number(kGeneratedDocs), QStringLiteral("--papers"),
                                    QString::number(kGeneratedPapers), generatedPath()});
        test::startTestOffice(test::OfficeView::Headless);
    }
    static void TearDownTestSuite()
    {
        // The office goes before the folder, because one test has it save an RTF file there.
        test::quitTestOffice();
        delete dir;
        dir = nullptr;
    }
    // Also runs after a failed ASSERT, so the next test does not start with this test's bank open.
    void TearDown() override { test::closeBank(ProgramBank()); }

    // The banks need separate folders: the content files beside a bank have fixed names such as
    // dat.cdx, and the tool refuses a folder that already holds them. Nothing here creates demo or
    // big, so the tool has to.
    static QString demoPath() { return dir->filePath(QStringLiteral("demo/示例题库.TDB")); }
    static QString generatedPath() { return dir->filePath(QStringLiteral("big/基准.TDB")); }

    // Opens the bank as the main window does; no message box may appear.
    static bool openBank(const QString& path)
    {
        ui::ScriptedMessageBoxes noBoxes;
        // OpenBankInBoxes gets no path argument; the path reaches it through the bank object, so
        // it is set before the call.
        ProgramBank().DBPath = path;
        ProgramBank().BankOpen = true;
        return OpenBankInBoxes(ProgramBank());
    }

    static QTemporaryDir* dir;
    static ToolRun demoRun;
    static ToolRun generatedRun;
    // Process ids still naming the QUOR_HOME path after the demo run; empty when the tool shut its
    // office down.
    static QStringList officeLeft;
};

QTemporaryDir* MakeBank::dir = nullptr;
ToolRun MakeBank::demoRun;
ToolRun MakeBank::generatedRun;
QStringList MakeBank::officeLeft;

} // namespace

// The folder listing is compared whole, hidden entries included and in QDir's default name order,
// so one stray file or a missing content file fails the test.
TEST_F(MakeBank, DemoRunSucceedsLeavingOnlyTheBankAndNoOffice)
{
    // The tests assert the run first, so a failed tool shows its own error output instead of a
    // string of follow-up failures.
    ASSERT_EQ(demoRun.exitCode, 0) << qPrintable(demoRun.stdErr);
    EXPECT_TRUE(officeLeft.isEmpty()) << qPrintable(officeLeft.join(QLatin1Char(' ')));
    // No work folder stays behind.
    EXPECT_EQ(QDir(dir->filePath(QStringLiteral("demo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"), QStringLiteral("sjk.cdx"),
                           QStringLiteral("sjk1.bin"), QStringLiteral("示例题库.TDB")}));
}

TEST_F(MakeBank, AnExistingBankIsNeverOverwritten)
{
    ASSERT_EQ(demoRun.exitCode, 0) << qPrintable(demoRun.stdErr);
    const QByteArray before = test::fileBytes(demoPath());
    // The content file is compared as well, since a refused run could leave the bank alone and
    // still rewrite its documents.
    const QByteArray cdxBefore = test::fileBytes(dir->filePath(QStringLiteral("demo/dat.cdx")));
    // The bank itself, and another bank name in a folder that already holds content files.
    for (const QString& target : {demoPath(), dir->filePath(QStringLiteral("demo/另一个.TDB"))}) {
        const ToolRun again = runMakebank({QStringLiteral("--demo"), target});
        EXPECT_NE(again.exitCode, 0) << qPrintable(target);
        EXPECT_FALSE(again.stdErr.isEmpty());
    }
    // The refusal has to come before the new database file is created, or has to remove it again.
    EXPECT_FALSE(QFileInfo::exists(dir->filePath(QStringLiteral("demo/另一个.TDB"))));
    EXPECT_EQ(test::fileBytes(demoPath()), before);
    EXPECT_EQ(test::fileBytes(dir->filePath(QStringLiteral("demo/dat.cdx"))), cdxBefore);
}

TEST_F(MakeBank, DemoBankOpensWithItsQuestionsChaptersPointsAndPapers)
{
    ASSERT_EQ(demoRun.exitCode, 0) << qPrintable(demoRun.stdErr);
    ASSERT_TRUE(openBank(demoPath()));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=2")).toString(), QString::fromUtf8(demo::kBankName));
    // 32 hex digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select length(id) from tkbz where 编号=1")).toInt(), 38); // a GUID
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), demo::kQuestionCount);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 整卷")).toInt(), int(std::size(demo::kPapers)));
    EXPECT_EQ(ProgramBank().DatCdxHead.subjectId, demo::kSubjectId);
    // Two or three types, both subjects; every question's chapter, points and source are in the lists.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 题型) from timu")).toInt(), 3);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 教材版本) from timu")).toInt(), 2);
    // In SQL a comparison with null is not true, so a question with a null version, chapter or
    // section finds no match and is counted here too.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu t where not exists (select 1 from 章节 z where "
                                         "z.教材版本=t.教材版本 and z.章=t.章 and z.节=t.节)"))
                  .toInt(),
              0);
    // A question may have no source, but a source it names must be one of the papers in 整卷.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where 试题来源 is not null and 试题来源 not in "
                                         "(select 试题来源 from 整卷)"))
                  .toInt(),
              0);
    const QVariantList points = ProgramBank().DBCn.column(QStringLiteral("select 知识点 from 知识点"));
    const std::set<QString> known = [&] {
        std::set<QString> s;
        for (const QVariant& v : points)
            s.insert(v.toString());
        return s;
    }();
    // The set drops duplicates, so it is smaller than the list as soon as one point occurs twice.
    EXPECT_EQ(known.size(), size_t(points.size())) << "a point is listed twice";
    // One question can hold several points joined by 、, and each piece is looked up alone.
    // Splitting an empty text gives one empty piece, so a question without points fails unless the
    // list has an empty entry.
    for (const QVariant& v : ProgramBank().DBCn.column(QStringLiteral("select 知识点 from timu")))
        for (const QString& p : v.toString().split(QStringLiteral("、")))
            EXPECT_TRUE(known.count(p)) << qPrintable(p);
}

// The assembled papers: a header row and question rows with their copies, big questions in order;
// the demo's questions all in the bank, the benchmark paper's last one deleted from it for good.
void expectAssembledPapers(int papers, int missing)
{
    // A row with 库编号 0 is a paper's header; rows above 0 are its questions.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 where 库编号=0")).toInt(), papers);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 试卷名) from 组卷")).toInt(), papers);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 z where 库编号>0 and 大题名称 is null")).toInt(), 0);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 z where 库编号>0 and not exists "
                                         "(select 1 from timu t where t.库编号=z.库编号)"))
                  .toInt(),
              missing);
    // SQLite's "is not" treats null as a comparable value, so a null type on just one side counts
    // as a difference, where <> would let it through.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 z where 库编号>0 and exists (select 1 from timu t "
                                         "where t.库编号=z.库编号 and t.题型 is not z.题型)"))
                  .toInt(),
              0);
    // Every header names as many big questions as its rows use.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 h where 库编号=0 and 大题号 <> (select "
                                         "count(distinct 大题号) from 组卷 q where q.试卷名=h.试卷名 and q.库编号>0)"))
                  .toInt(),
              0);
    // A new question never takes a deleted question's number.
    EXPECT_GE(ProgramBank().DBCn.scalar(QStringLiteral("select seq from sqlite_sequence where name='timu'")).toLongLong(),
              ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from 组卷")).toLongLong());
}

TEST_F(MakeBank, BanksHoldAssembledPapers)
{
    ASSERT_EQ(demoRun.exitCode, 0) << qPrintable(demoRun.stdErr);
    ASSERT_TRUE(openBank(demoPath()));
    {
        SCOPED_TRACE("demo");
        expectAssembledPapers(2, 0);
        EXPECT_GE(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 where 库编号>0")).toInt(), 6);
    }
    // TearDown runs only after the whole test, so the demo bank is closed here before the next one
    // is opened.
    CloseDB(ProgramBank());
    ASSERT_EQ(generatedRun.exitCode, 0) << qPrintable(generatedRun.stdErr);
    ASSERT_TRUE(openBank(generatedPath()));
    SCOPED_TRACE("generated");
    // One paper, and one of its questions no longer in timu.
    expectAssembledPapers(1, 1);
    EXPECT_GE(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 where 库编号>0")).toInt(), 2);
    // With 30 questions kept, the paper's highest number is 31, which is the deleted question. The
    // sequence check in expectAssembledPapers then needs at least 31, so the next new question
    // gets 32 or higher.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from 组卷")).toInt(), kGeneratedCount + 1);
}

// Every question's question and answer document comes out of the store as a Word file with the
// text of its markup, and the row holds the same plain texts.
TEST_F(MakeBank, EveryDemoDocumentFetchesAndOpensWithItsText)
{
    ASSERT_EQ(demoRun.exitCode, 0) << qPrintable(demoRun.stdErr);
    ASSERT_TRUE(openBank(demoPath()));
    DocFetch rec;
    std::set<double> positions;
    for (int i = 0; i < demo::kQuestionCount; ++i) {
        // The demo questions are numbered from 1 in array order, so array index 0 is question 1.
        const qint64 id = i + 1;
        SCOPED_TRACE(id);
        ASSERT_TRUE(GetDoc(ProgramBank(), rec, id, QStringLiteral("test"))) << qPrintable(rec.msg);
        ASSERT_FALSE(rec.tiFile.isEmpty());
        ASSERT_FALSE(rec.daFile.isEmpty());
        // Read straight after the fetch, because the bank object has a single DatIdxRec that is
        // shared by all fetches.
        positions.insert(ProgramBank().DatIdxRec.tiPos);
        // Document and row are both compared with the text of the same markup, so they also have
        // to agree with each other.
        const QString question = makebank::MarkupText(QString::fromUtf8(demo::kQuestions[i].question));
        const QString answer = makebank::MarkupText(QString::fromUtf8(demo::kQuestions[i].answer));
        EXPECT_EQ(textOf(rec.tiFile), question);
        EXPECT_EQ(textOf(rec.daFile), answer);
        EXPECT_EQ(timuField(id, 7).toString(), question);
        EXPECT_EQ(timuField(id, 8).toString(), answer);
    }
    // Fewer positions than questions would mean that two questions share a store entry.
    EXPECT_EQ(int(positions.size()), demo::kQuestionCount);
}

// The superscript survives as superscript formatting (not only as text) and the table as a table.
TEST_F(MakeBank, DemoKeepsItsSuperscriptAndTable)
{
    ASSERT_EQ(demoRun.exitCode, 0) << qPrintable(demoRun.stdErr);
    ASSERT_TRUE(openBank(demoPath()));
    // The two questions are found by their markup, so the demo list can be reordered without
    // changing this test; -1 means not found.
    int withSuper = -1, withTable = -1;
    for (int i = 0; i < demo::kQuestionCount; ++i) {
        const QString q = QString::fromUtf8(demo::kQuestions[i].question);
        if (withSuper < 0 && q.contains(QStringLiteral("(x+2)^{2}")))
            withSuper = i;
        if (withTable < 0 && q.contains(QStringLiteral("\n|")))
            withTable = i;
    }
    ASSERT_GE(withSuper, 0);
    ASSERT_GE(withTable, 0);

    DocFetch rec;
    ASSERT_TRUE(GetDoc(ProgramBank(), rec, withSuper + 1, QStringLiteral("test")));
    WordDoc doc = WordDoc::open(rec.tiFile);
    // In plain text the markup ^{2} leaves just the 2, so this check alone cannot tell a
    // superscript from an ordinary digit; the RTF below can.
    EXPECT_TRUE(doc.text().contains(QStringLiteral("(x+2)2−x(x−1)")));
    const QString rtf = dir->filePath(QStringLiteral("super.rtf"));
    // RTF writes formatting as readable control words, so the superscript can be searched for in
    // the file's bytes.
    doc.saveAs(rtf, QStringLiteral("Rich Text Format"));
    doc.close();
    EXPECT_TRUE(test::fileBytes(rtf).contains("\\super")) << "no superscript in the stored document";

    ASSERT_TRUE(GetDoc(ProgramBank(), rec, withTable + 1, QStringLiteral("test")));
    doc = WordDoc::open(rec.tiFile);
    // Ten end marks is what, for example, 2 rows of 4 cells give: 2 × (4 + 1) = 10.
    const QString text = doc.text();
    doc.close();
    // A cell ends in \r\x07 and so does each row.
    EXPECT_GE(text.count(QStringLiteral("\r\x07")), 10) << qPrintable(text);
}

// The benchmarks' banks: every row, varied attributes, each question with its own store entry of
// one of the distinct documents, every tenth without an answer document.
TEST_F(MakeBank, GeneratedBankHasRowsAndRoundRobinDocuments)
{
    ASSERT_EQ(generatedRun.exitCode, 0) << qPrintable(generatedRun.stdErr);
    ASSERT_TRUE(openBank(generatedPath()));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), kGeneratedCount);
    EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 整卷")).toInt(), 0);
    EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 章节")).toInt(), 100);
    EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 题型) from timu")).toInt(), 1);
    EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 章) from timu")).toInt(), 5);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where length(题目文本) < 10 or 录入时间 is null "
                                         "or 知识点 is null or 难度 is null"))
                  .toInt(),
              0);

    DocFetch rec;
    // Kept in id order, so index k belongs to question k + 1, for the comparisons after the loop.
    std::vector<QByteArray> ti, da;
    std::set<double> positions;
    for (qint64 id = 1; id <= kGeneratedCount; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(GetDoc(ProgramBank(), rec, id, QStringLiteral("test"))) << qPrintable(rec.msg);
        positions.insert(ProgramBank().DatIdxRec.tiPos);
        ti.push_back(test::fileBytes(rec.tiFile));
        da.push_back(rec.daFile.isEmpty() ? QByteArray() : test::fileBytes(rec.daFile));
        // Questions 10, 20 and 30 have no answer file; the fetch must hand over the answer text of
        // the row instead.
        if (id % 10 == 0) {
            EXPECT_TRUE(rec.daFile.isEmpty());
            EXPECT_EQ(rec.daText, timuField(id, 8).toString());
            EXPECT_FALSE(rec.daText.isEmpty());
        } else {
            EXPECT_FALSE(rec.daFile.isEmpty());
        }
    }
    EXPECT_EQ(int(positions.size()), kGeneratedCount);
    // With 3 documents, question k uses document k % 3. For k = 4 that is document 1: it must
    // equal ti[7], and differ from ti[5 % 3], which is document 2.
    for (int k = 0; k + kGeneratedDocs < kGeneratedCount; ++k) {
        EXPECT_EQ(ti[k], ti[k + kGeneratedDocs]) << k;
        EXPECT_NE(ti[k], ti[(k + 1) % kGeneratedDocs]) << k;
    }
    // The distinct documents are Word files of the office.
    for (int k = 0; k < kGeneratedDocs; ++k) {
        // Fetched again because the loop above left rec on the last question. Questions 1 to 3
        // come before the first one without an answer, so both files exist.
        ASSERT_TRUE(GetDoc(ProgramBank(), rec, k + 1, QStringLiteral("test")));
        EXPECT_GT(textOf(rec.tiFile).size(), 10);
        EXPECT_GT(textOf(rec.daFile).size(), 1);
    }
}

TEST_F(MakeBank, OriginalPapersFetchWithTheirDocuments)
{
    // The demo bank is expected to hold 6 original papers, the generated one as many as --papers
    // asked for.
    for (const auto& [path, papers] : {std::pair{demoPath(), 6}, std::pair{generatedPath(), kGeneratedPapers}}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(openBank(path));
        EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt(), papers);
        // Both ways of naming a grade must occur, those beginning with 初 and those containing 年级.
        EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk where 年级 like '初%'")).toInt(), 0);
        EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk where 年级 like '%年级%'")).toInt(), 0);
        EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 考试类型) from sjk")).toInt(), 1);
        EXPECT_GT(ProgramBank().DBCn.scalar(QStringLiteral("select count(distinct 时间) from sjk")).toInt(), 1);
        DocFetch rec;
        std::set<QByteArray> distinct;
        for (qint64 id = 1; id <= papers; ++id) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(GetDocSJ(ProgramBank(), rec, id, QStringLiteral("test"))) << qPrintable(rec.msg);
            ASSERT_FALSE(rec.tiFile.isEmpty());
            distinct.insert(test::fileBytes(rec.tiFile));
            // Among the demo's 6 papers none lacks an answer document; among the 12 generated ones
            // only paper 10 does.
            EXPECT_EQ(rec.daFile.isEmpty(), id % 10 == 0);
            // One paper per bank is opened in the office; the others are compared by their bytes
            // alone.
            if (id == 1) {
                const QString text = textOf(rec.tiFile);
                EXPECT_TRUE(text.contains(QStringLiteral("\r\x07"))) << "a table";
                EXPECT_GT(text.size(), 1500);
            }
        }
        // Both banks come to 4 here, from min(6, 4) and min(12, 4), so later papers reuse the
        // question documents of earlier ones.
        EXPECT_EQ(int(distinct.size()), std::min(papers, 4));
        test::closeBank(ProgramBank());
    }
}
