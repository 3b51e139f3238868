// Slide sets in the bank (names, header rows, rows with their questions, deletes) and a set written
// as a projection document through the store: order, documents, left-out rows, atomic replacement.
#include "exchange/SetExport.h"
#include "exchange/SlideSets.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "platform/db/Database.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/store/Document.h"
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

using namespace quor;
using test::ProgramBank;
using namespace quor::exchange;
using ui::Answer;

namespace {

// Tests the slide sets kept in the bank's 投影片 table, then the export of a set to a file. The first
// fixture opens a bank for each test; tests put rows in through slide(), question() or
// CreateSlideSet and look at the result through the set functions or plain SQL. SetDocument builds
// on it with two stored questions, the template file and an output folder; its tests write a
// document and open it again. ProgramBank() and AppDir are shared program state, so SetUp must set
// them before a test uses them. The last test needs no bank and hands FetchCopyDocs a scripted
// fetcher.
class SlideSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        // A fatal failure here makes googletest skip the test body, so no statement runs against a
        // bank that did not open.
        ASSERT_TRUE(bank.open());
        // The export tests pass this name to the writer and expect to find it in the written
        // document.
        ProgramBank().BankName = QStringLiteral("物理题库");
    }
    // The bank is reached through a program-wide call and would outlast the fixture object, so it
    // is closed after each test.
    void TearDown() override { test::closeBank(); }

    // Adds one question row to a set by plain SQL. Nothing checks that the set or the question
    // exists, which lets tests store a nameless row or the number of a deleted question.
    static void slide(const QString& set, qint64 id)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values (?, ?)"), {set, id});
    }
    qint64 question(const QString& edition, const QString& text)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into timu (教材版本, 章, 题目文本) values (?, ?, ?)"),
                     {edition, QStringLiteral("第一章"), text});
        // Must be read directly after the insert on the same connection, since another insert
        // would replace the value.
        return ProgramBank().DBCn.lastInsertId();
    }

    test::FixtureStoreBank bank;
};

TEST_F(SlideSets, NamesAreDistinctNonEmptyAndInPinyinOrder)
{
    // Six calls with one name given twice and one empty name must list as four names.
    for (const char* n : {"物理", "化学", "Alpha", "代数", "物理", ""})
        CreateSlideSet(ProgramBank().DBCn, QString::fromUtf8(n), {}, {}, {});
    slide(QString(), 5); // a row without a name lists nothing
    // The Latin name comes first, then the others by their sound: dai, hua, wu.
    EXPECT_EQ(SlideSetNames(ProgramBank().DBCn), (QStringList{QStringLiteral("Alpha"), QStringLiteral("代数"),
                                                QStringLiteral("化学"), QStringLiteral("物理")}));
}

TEST_F(SlideSets, ANewSetIsStoredTrimmedAndClashesIgnoreBlanksAndCase)
{
    // The name has blanks on both sides and an apostrophe, which would end the text early in a
    // statement put together from strings.
    CreateSlideSet(ProgramBank().DBCn, QStringLiteral("  Lesson'1 "), QStringLiteral("说明"), QStringLiteral("王"),
                   QStringLiteral("2024-05-01 08:00:00"));
    const QList<QVariantList> rows =
        ProgramBank().DBCn.rows(QStringLiteral("select 幻灯片名, 幻灯片说明, 命题人, 出卷时间, 库编号 from 投影片"));
    // An assertion, not an expectation, because the lines below index the first row and would run
    // past an empty list.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Lesson'1"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("说明"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("王"));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("2024-05-01 08:00:00"));
    // Question number 0 marks the row that stands for the set itself; rows with another number
    // hold its questions.
    EXPECT_EQ(rows[0][4].toInt(), 0);

    // Blanks at either end and letter case make no difference, but a shorter name such as "Lesson"
    // is not a match. The last name would count as existing if it were pasted into the SQL text
    // instead of being passed as a value.
    const struct {
        const char* name;
        bool exists;
    } cases[] = {{"Lesson'1", true}, {"Lesson'1 ", true}, {"LESSON'1", true}, {" lesson'1", true},
                 {"Lesson'2", false}, {"Lesson", false},   {"x' or '1'='1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SlideSetExists(ProgramBank().DBCn, QString::fromUtf8(c.name)), c.exists) << c.name;
}

TEST_F(SlideSets, RowsComeInTheOrderAddedWithGoneQuestionsMarked)
{
    const qint64 a = question(QStringLiteral("人教版"), QStringLiteral("甲题"));
    const qint64 b = question(QStringLiteral("人教版"), QStringLiteral("乙题"));
    const qint64 gone = question(QStringLiteral("人教版"), QStringLiteral("丙题"));
    // The slide row will point to a number that did exist. No question is added after this, so the
    // number cannot be given out again.
    ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=?"), {gone});
    CreateSlideSet(ProgramBank().DBCn, QStringLiteral("一课"), {}, {}, {});
    // The order b, gone, a differs from the order of the question numbers, so sorting by number
    // would fail the test. The row of another set in between must not show up.
    slide(QStringLiteral("一课"), b);
    slide(QStringLiteral("别课"), a);
    slide(QStringLiteral("一课"), gone);
    slide(QStringLiteral("一课"), a);

    const QList<SlideRow> rows = SlideSetRows(ProgramBank().DBCn, QStringLiteral("一课"));
    // Four rows carry a set name given to slide() or CreateSlideSet as 一课, but the set's own row
    // is not a question and is left out, which gives three.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, b);
    EXPECT_FALSE(rows[0].gone);
    // A found question brings 29 fields, with its number at 0, the edition at 1 and the text at 7.
    // A gone one brings an empty list, so a caller must look at gone before indexing fields.
    ASSERT_EQ(rows[0].fields.size(), 29);
    EXPECT_EQ(rows[0].fields[0], QString::number(b));
    EXPECT_EQ(rows[0].fields[1], QStringLiteral("人教版"));
    EXPECT_EQ(rows[0].fields[7], QStringLiteral("乙题"));
    EXPECT_EQ(rows[1].id, gone);
    EXPECT_TRUE(rows[1].gone);
    EXPECT_TRUE(rows[1].fields.isEmpty());
    EXPECT_EQ(rows[2].id, a);
}

TEST_F(SlideSets, DeletesTakeOneSetWhateverItsCaseOrAll)
{
    CreateSlideSet(ProgramBank().DBCn, QStringLiteral("Set'A"), {}, {}, {});
    // The slide row spells the name in lower case and the delete below in upper case, so both the
    // set's row and this one go only if case is ignored throughout.
    slide(QStringLiteral("set'a"), 3);
    CreateSlideSet(ProgramBank().DBCn, QStringLiteral("B"), {}, {}, {});
    slide(QStringLiteral("B"), 4);
    DeleteSlideSet(ProgramBank().DBCn, QStringLiteral("SET'A"));
    EXPECT_EQ(SlideSetNames(ProgramBank().DBCn), QStringList{QStringLiteral("B")});
    // Left are the row of set B itself and its one slide.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 投影片")).toInt(), 2);
    DeleteAllSlideSets(ProgramBank().DBCn);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 投影片")).toInt(), 0);
}

// ---------------------------------------------------------------- set export

class SetDocument : public SlideSets {
protected:
    // The base SetUp comes first because the two questions are added to the bank it opens.
    void SetUp() override
    {
        SlideSets::SetUp();
        const test::TwoQuestions two = test::addTwoQuestions(bank);
        withAnswer = two.withAnswer;
        textAnswer = two.textAnswer;
        // The folder with the template comes from the environment; if the variable is unset or
        // wrong, the assertion below stops the test before its body.
        templateFile = QDir(QString::fromLocal8Bit(qgetenv("QUOR_DATA_DIR"))).filePath(qvty::kTemplateFile);
        ASSERT_TRUE(QFile::exists(templateFile));
        // The export command looks for the template under AppDir. The slash at the end matters
        // because file names are appended to it directly.
        AppDir = QFileInfo(templateFile).absolutePath() + QLatin1Char('/');
    }

    // Puts the tag before a different ending in each text, so "甲" gives 甲题, 甲答, 甲章, 甲节 and 甲点. A
    // text written to the wrong column or row is then visible at once. Number 0 stands for a
    // question that is gone.
    static SetRow row(qint64 id, const QString& tag)
    {
        return {id, tag + QStringLiteral("题"), tag + QStringLiteral("答"), tag + QStringLiteral("章"),
                tag + QStringLiteral("节"), tag + QStringLiteral("点")};
    }
    // Hidden files are listed too, so a temporary file with a leading dot beside the target would
    // not go unnoticed.
    QStringList leftovers() const
    {
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Numbers of the stored questions, set in SetUp. They must be filled before row() uses them,
    // as 0 would mean a gone question.
    qint64 withAnswer = 0, textAnswer = 0;
    QString templateFile;
    QTemporaryDir out;
};

TEST_F(SetDocument, QuestionsGoInTheOrderGivenWithTheStoresDocumentsAndGoneOnesLeftOut)
{
    // Four rows go in and three come out: the one with number 0 is dropped, while the question
    // given twice stays twice.
    const QList<SetRow> rows{row(textAnswer, "乙"), row(0, "删"), row(withAnswer, "甲"), row(withAnswer, "再")};
    const QString path = out.filePath(QStringLiteral("课.QVTY"));
    EXPECT_EQ(WriteSetDocument(path, templateFile, rows, ProgramBank().BankName, QuietFetcher(ProgramBank())),
              QStringList());

    // The written file opens with the store, as quorshow opens it.
    qvty::Document doc;
    doc.openReadOnly(path);
    const QList<qvty::ListRow> list = doc.list();
    ASSERT_EQ(list.size(), 3);
    const QString tags[] = {QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("再")};
    const qint64 ids[] = {textAnswer, withAnswer, withAnswer};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Numbering closes the gap of the dropped row: 再 was fourth in the input and becomes 3.
        EXPECT_EQ(list[i].xh, i + 1);
        EXPECT_EQ(list[i].tmwb, tags[i] + QStringLiteral("题"));
        EXPECT_EQ(list[i].z, tags[i] + QStringLiteral("章"));
        EXPECT_EQ(list[i].j, tags[i] + QStringLiteral("节"));
        EXPECT_EQ(list[i].zsd, tags[i] + QStringLiteral("点"));
        // Texts come from the rows handed in, documents from the bank by question number. 甲 and 再
        // therefore differ in their texts but carry the same two documents.
        const auto [ti, da] = test::fetchedDocs(ids[i]);
        EXPECT_EQ(doc.blob(list[i].id, qvty::Blob::Question), ti);
        EXPECT_EQ(doc.blob(list[i].id, qvty::Blob::Answer), da);
    }
    const QList<QVariantList> extra =
        doc.database().rows(QStringLiteral("select dawb, km from tm order by xh"));
    EXPECT_EQ(extra[0][0].toString(), QStringLiteral("乙答"));
    EXPECT_EQ(extra[0][1].toString(), QStringLiteral("物理题库"));
    // No settings image: the store reads the cleared record; a new guid and the marker.
    EXPECT_TRUE(doc.settingsImage().isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(doc.guid())
                    .hasMatch());
    EXPECT_EQ(doc.database().rows(QStringLiteral("select id, exet from SetBin")),
              (QList<QVariantList>{{1, QStringLiteral("QVTY")}}));
    // Closed before the folder is listed, since SQLite can keep side files next to an open
    // database and they would be counted as leftovers.
    doc.close();
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("课.QVTY")});
}

TEST_F(SetDocument, AnEmptySetGivesOnlyTheSettingsRow)
{
    const QString path = out.filePath(QStringLiteral("空.QVTY"));
    // The one row is a gone question, so after dropping it nothing remains to write, yet a
    // complete document must still come out.
    WriteSetDocument(path, templateFile, {row(0, "删")}, ProgramBank().BankName, QuietFetcher(ProgramBank()));
    db::Database d;
    d.open(path);
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from tm")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from SetBin")).toInt(), 1);
}

TEST_F(SetDocument, AFailureMidWayLeavesTheOldFileAndNoTemporaryOne)
{
    const QString path = out.filePath(QStringLiteral("旧.QVTY"));
    WriteWholeFile(path, QByteArray("old contents"));
    // Counts the fetches so that the first succeeds and the second throws. The failure then comes
    // after work on the new file has begun, not before it.
    int calls = 0;
    const DocFetcher failing = [&](DocFetch& rec, qint64 id, const QString& folder) {
        if (++calls == 2)
            throw Error(QStringLiteral("磁盘已满"));
        return FetchDocQuietly(ProgramBank(), rec, id, folder);
    };
    EXPECT_THROW(WriteSetDocument(path, templateFile, {row(withAnswer, "甲"), row(textAnswer, "乙")}, ProgramBank().BankName, failing),
                 Error);
    // The old bytes are not a database, so even a partly written document in their place would
    // show here.
    EXPECT_EQ(ReadWholeFile(path), QByteArray("old contents"));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("旧.QVTY")});
}

TEST_F(SetDocument, TheCommandAsksAndStopsWithoutWriting)
{
    const QString path = out.filePath(QStringLiteral("课.QVTY"));
    {
        // A cancelled dialog: nothing asked, nothing written.
        ScriptedFileChooser files({QString()});
        // No answers are scripted because no box may appear. The empty path above is how the
        // chooser reports a cancelled dialog, and the command passes on an empty result.
        ui::ScriptedMessageBoxes boxes;
        EXPECT_EQ(ExportSetCommand(ProgramBank(), {row(withAnswer, "甲")}), QString());
        EXPECT_TRUE(boxes.shown().isEmpty());
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests()[0].kind, FileRequest::Save);
        EXPECT_EQ(files.requests()[0].filter, kSetFilter);
    }
    EXPECT_FALSE(QFile::exists(path));
    // With a file already at the path, the command has to ask before replacing it.
    WriteWholeFile(path, QByteArray("keep me"));
    {
        // One replace question; Cancel keeps the file byte for byte.
        ScriptedFileChooser files({path});
        ui::ScriptedMessageBoxes boxes({Answer::Cancel});
        EXPECT_EQ(ExportSetCommand(ProgramBank(), {row(withAnswer, "甲")}), QString());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kSetReplace);
        EXPECT_EQ(boxes.shown()[0].title, kSetReplaceTitle);
    }
    EXPECT_EQ(ReadWholeFile(path), QByteArray("keep me"));
    {
        ScriptedFileChooser files({path});
        ui::ScriptedMessageBoxes boxes({Answer::Ok});
        EXPECT_EQ(ExportSetCommand(ProgramBank(), {row(withAnswer, "甲")}), path);
        // No answer left over means the question was really asked this time as well.
        EXPECT_EQ(boxes.pending(), 0);
    }
    db::Database d;
    d.open(path);
    // The file held plain text before, so one row in the table shows that it was replaced by a new
    // document.
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from tm")).toInt(), 1);
}

TEST_F(SetDocument, AMissingTemplateIsNamedAndNothingIsWritten)
{
    QTemporaryDir emptyData;
    // Points the program at an empty folder, so the template cannot be found. The SetUp of each
    // SetDocument test sets AppDir again.
    AppDir = emptyData.path() + QLatin1Char('/');
    const QString path = out.filePath(QStringLiteral("课.QVTY"));
    ScriptedFileChooser files({path});
    ui::ScriptedMessageBoxes boxes({Answer::Ok});
    EXPECT_EQ(ExportSetCommand(ProgramBank(), {row(withAnswer, "甲")}), QString());
    // The path is new, so no replace question comes up and the single box is the message about the
    // template, with its full path.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("系统文件丢失，丢失文件为：") + AppDir + QStringLiteral("MYQV.dll"));
    EXPECT_FALSE(QFile::exists(path));
}

// The fetch of one question for a copy: what it reports, and that nothing of an earlier fetch is left.
TEST(CopyDocs, FailureLinesNameTheItemAndNothingStaysFromTheLastFetch)
{
    // A question can succeed and still add a line: in the second case its document is fine and
    // just the answer is faulty. A failure without a message, as in the last case, gets the
    // general text.
    const struct {
        bool ok;
        QString msg, daFault;
        QStringList lines;
    } cases[] = {
        {true, {}, {}, {}},
        {true, {}, QStringLiteral("坏答案"), {QStringLiteral("第3题（库编号42）的答案：坏答案")}},
        {false, QStringLiteral("坏题"), {}, {QStringLiteral("第3题（库编号42）：坏题")}},
        {false, {}, {}, {QStringLiteral("第3题（库编号42）：打开文件出错！")}},
    };
    for (const auto& c : cases) {
        DocFetch rec;
        // Leftovers of an earlier fetch. They must be cleared before the fetcher is called, which
        // the fetcher itself checks and records in clean.
        rec.tiFile = QStringLiteral("/old/ti.doc");
        rec.msg = QStringLiteral("旧的");
        bool clean = false;
        const DocFetcher fetch = [&](DocFetch& r, qint64 id, const QString& folder) {
            clean = r.tiFile.isEmpty() && r.msg.isEmpty() && id == 42 && folder == QStringLiteral("tmp");
            // Left untouched when the case has no message, so an old text that was not cleared
            // would turn up in the failure line.
            if (!c.msg.isEmpty())
                r.msg = c.msg;
            r.daFault = c.daFault;
            return c.ok;
        };
        QStringList failures;
        EXPECT_EQ(FetchCopyDocs(fetch, 42, 3, rec, failures), c.ok) << c.msg.toStdString();
        EXPECT_TRUE(clean) << c.msg.toStdString();
        EXPECT_EQ(failures, c.lines);
    }
}

} // namespace
