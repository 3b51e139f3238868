// The export of questions to Word, read back by Word's text rules: labels of position and source,
// chapter lines, both layouts, failed fetches, the batch edge, the cap of the question list, the
// empty set and the user's clipboard.
#include "papers/WordExport.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ProgramState.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using namespace quor::papers;
using ui::Answer;

namespace {

// Exports rows of three stored questions through BuildWordExport and ExportCommand and compares
// the documents, read back as paragraphs, with expected text. SetUp fills a new bank, the tests
// build export rows with fields(), and a fetcher passed in delivers each question's content or
// refuses it. The results land in the shared member out, so a test that exports more than once
// closes a document there before the next result replaces it. TearDown closes whatever the last
// export left.
const auto* const kEnv = test::addOfficeTestEnv();

class WordExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        a = bank.addRow(QStringLiteral("timu"));
        test::storeDoc(a, QStringLiteral("ti"), QStringLiteral("甲题干"));
        test::storeDoc(a, QStringLiteral("da"), QStringLiteral("甲答案"));
        // This question gets no "da" document. Its answer exists as text in the row, so the export
        // has to fall back on 乙答案文本 where a and c bring a stored answer.
        b = bank.addRow(QStringLiteral("timu"), QStringLiteral("乙答案文本"));
        test::storeDoc(b, QStringLiteral("ti"), QStringLiteral("乙题干"));
        c = bank.addRow(QStringLiteral("timu"));
        test::storeDoc(c, QStringLiteral("ti"), QStringLiteral("丙题干"));
        test::storeDoc(c, QStringLiteral("da"), QStringLiteral("丙答案"));
    }
    // Runs after a failed ASSERT too, so a test that stops half-way does not leave its documents
    // open in the office.
    void TearDown() override
    {
        out.questions.close();
        out.answers.close();
    }
    // An export row: timu fields 0 to 28.
    static QStringList fields(qint64 id, const QString& chapter, const QString& no = {}, const QString& time = {},
                              const QString& region = {}, const QString& exam = {}, const QString& source = {},
                              const QString& difficulty = {})
    {
        // The list starts with TimuColumnCount empty strings, so a column that is not set below
        // counts as empty. The indexes are positions in timu's field order: 2 章, 4 题号, 11 难度, 12
        // 时间, 13 地区, 14 考试类型, 19 试题来源.
        QStringList f(TimuColumnCount);
        f[0] = QString::number(id);
        f[2] = chapter;
        f[4] = no;
        f[11] = difficulty;
        f[12] = time;
        f[13] = region;
        f[14] = exam;
        f[19] = source;
        return f;
    }
    // The non-empty paragraphs of a document.
    static QStringList lines(const office::WordDoc& d)
    {
        // Word ends each paragraph with \r, so the split gives one entry per paragraph. Trimming
        // serves the emptiness test alone: the paragraph is returned untrimmed, and a stray space
        // in the export still fails a comparison.
        QStringList r;
        for (const QString& p : d.text().split(u'\r')) {
            if (!p.trimmed().isEmpty())
                r << p;
        }
        return r;
    }

    test::FreshBank bank;
    qint64 a = 0, b = 0, c = 0;
    WordExportResult out;
};

// Three different sets of choices must give the same text. Row a has no source, so its label is
// put together from year, region, exam type and number: 2023, 北京, 期中, 3 become （23北京期中3）, and the
// difficulty 难 is left out. Row b has a source and shows it as （课本）. Row c has neither and gets no
// brackets.
TEST_F(WordExport, LabelsArePositionAndSourceWhateverTheWindowsNumbering)
{
    const std::vector<QStringList> rows{
        fields(a, "第一章", "3", "2023", "北京", "期中", {}, "难"),
        fields(b, "第一章", {}, {}, {}, {}, "课本"),
        fields(c, "第二章"),
    };
    // The numbering and information the window shows in its sample do not reach the documents.
    ExportChoices byId;
    // In the window these choices mean numbers from 7 and no information, yet the documents must
    // still begin with 1 and carry the brackets.
    ExportChoices running;
    running.numbering = 2;
    running.startText = QStringLiteral("7");
    running.info = false;
    ExportChoices byNumber;
    byNumber.numbering = 3;
    byNumber.fallback = QStringLiteral("无");
    byNumber.infoMode = 2;
    // Columns 2 and 11 are 章 and 难度. Both have values in row a, so they would show up in the text
    // if the export used this list.
    byNumber.fields = {2, -1, 11, -1};
    const QStringList expected{"1.（23北京期中3）甲题干", "【答案】甲答案", "2.（课本）乙题干", "【答案】乙答案文本",
                               "3.丙题干", "【答案】丙答案"};
    for (const ExportChoices& choices : {byId, running, byNumber}) {
        SCOPED_TRACE(choices.numbering);
        BuildWordExport(rows, choices, out, RunStep, QuietFetcher(ProgramBank()));
        EXPECT_TRUE(out.answers.isNull()) << "the mixed layout made an answer document";
        EXPECT_EQ(lines(out.questions), expected);
        // lines() drops empty paragraphs and would hide one at the top, so the first paragraph is
        // also read directly, with its closing \r.
        EXPECT_EQ(out.questions.paragraphText(1), expected.first() + u'\r') << "an empty paragraph opens the export";
        EXPECT_TRUE(out.failures.isEmpty());
        // The next round writes into the same out, so its document is closed first.
        out.questions.close();
    }
}

// A chapter line appears whenever the chapter differs from the row before, without grouping: A, B,
// A, A gives [A], [B], [A]. Numbers are positions in the row list, and answers keep the number of
// their question, so the failed question 2 leaves a gap (1, 3, 4) instead of shifting the rest.
TEST_F(WordExport, SeparateLayoutWithChaptersAndOneFailedFetch)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("用户的剪贴板"));
    ExportChoices ch;
    ch.numbering = 2;
    ch.info = false;
    ch.layout = 2;
    ch.chapters = true;
    int calls = 0;
    const DocFetcher failSecond = [&](DocFetch& rec, qint64 id, const QString& folder) {
        // The second call is the one for question 2. The message set here must come back in the
        // failure list.
        if (++calls == 2) {
            rec.msg = kDocDataError;
            return false;
        }
        return FetchDocQuietly(ProgramBank(), rec, id, folder);
    };
    // Question c occurs twice. Its first fetch fails and its second succeeds, which shows that a
    // failure belongs to the position and not to the id.
    const std::vector<QStringList> rows{fields(a, "A"), fields(c, "B"), fields(c, "A"), fields(b, "A")};
    BuildWordExport(rows, ch, out, RunStep, failSecond);

    EXPECT_EQ(lines(out.questions),
              (QStringList{"[A]", "1.甲题干", "[B]", "2.(打开题目文件失败)", "[A]", "3.丙题干", "4.乙题干", "参考答案",
                           "1.甲答案", "3.丙答案", "4.乙答案文本"}));
    // In this layout the answers come out twice: after 参考答案 at the end of the question document,
    // and in a document of their own without that heading.
    EXPECT_EQ(lines(out.answers), (QStringList{"1.甲答案", "3.丙答案", "4.乙答案文本"}));
    EXPECT_EQ(out.failures, QStringList{QStringLiteral("第2题（库编号%1）：").arg(c) + kDocDataError});
    // The chapter line is bold and red.
    EXPECT_EQ(out.questions.paragraphText(1), QStringLiteral("[A]\r"));
    // The export must leave the user's text on the clipboard, whatever it does there meanwhile.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("用户的剪贴板"));
    // While this process owns the clipboard, the office's requests for it wait on every later call.
    QGuiApplication::clipboard()->clear();
}

// The rows cycle through a, b and c, so a question lost, repeated or swapped anywhere breaks the
// pattern. Number 51, for example, takes stem (51 - 1) % 3 = 2, which is 丙题干.
TEST_F(WordExport, FiftyOneQuestionsAllInOrder)
{
    std::vector<QStringList> rows;
    const qint64 ids[] = {a, b, c};
    const QString stems[] = {QStringLiteral("甲题干"), QStringLiteral("乙题干"), QStringLiteral("丙题干")};
    for (int i = 0; i < 51; ++i)
        rows.push_back(fields(ids[i % 3], "章"));
    ExportChoices ch;
    ch.numbering = 2;
    ch.info = false;
    ch.layout = 2;
    QStringList captions;
    // Progress is reported once per question with a count from 1, so the last caption is 51/51.
    BuildWordExport(rows, ch, out, RunStep, QuietFetcher(ProgramBank()),
                    [&](int i, int n) { captions << QStringLiteral("%1/%2").arg(i).arg(n); });
    QStringList expected;
    for (int i = 1; i <= 51; ++i)
        expected << QString::number(i) + u'.' + stems[(i - 1) % 3];
    QStringList got = lines(out.questions);
    // 51 questions plus the 参考答案 line make at least 52 paragraphs. The assertion stops the test
    // here, before at(51) could index past the end of a shorter list.
    ASSERT_GE(got.size(), 52);
    EXPECT_EQ(got.mid(0, 51), expected);
    EXPECT_EQ(got.at(51), QStringLiteral("参考答案"));
    EXPECT_EQ(lines(out.answers).size(), 51);
    EXPECT_EQ(captions.size(), 51);
    EXPECT_EQ(captions.last(), QStringLiteral("51/51"));
}

TEST_F(WordExport, ListOverTheCapAsksAndAnEmptySetMakesNothing)
{
    {
        // SetUp added three questions, so 998 more make 1001, one over the cap. The inserts share
        // one transaction, which is committed before the list is opened.
        db::Transaction t(ProgramBank().DBCn);
        for (int i = 0; i < 998; ++i)
            bank.addRow(QStringLiteral("timu"));
        t.commit();
    }
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu order by 库编号"));
    ASSERT_EQ(ProgramBank().rsList.recordCount(), 1001);
    ExportChoices ch;
    ch.range = 2;
    ch.numbering = 2;
    ch.info = false;
    // Refuses every question, so each exported one becomes a line with the failure text and an
    // entry in out.failures.
    const DocFetcher none = [](DocFetch& rec, qint64, const QString&) {
        rec.msg = kDocEndOfFile;
        return false;
    };
    {
        // Range 2 takes the questions from rsList, so the page rows passed are empty. Cancel at
        // the cap question must end the command without a document.
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        out = ExportCommand(ProgramBank(), ch, {}, {}, none);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("当前选出的题目共 1001 道，一次最多导出 1000 道。\n\n将导出前 1000 道题目，是否继续？"));
        EXPECT_TRUE(out.questions.isNull());
    }
    {
        // The first Ok accepts the cut to 1000 and the second closes the report of failures.
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        out = ExportCommand(ProgramBank(), ch, {}, {}, none);
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("下列内容未能导出")));
        const QStringList got = lines(out.questions);
        // The 1001st question is left out, and the failed ones still keep their numbers up to
        // 1000.
        ASSERT_EQ(got.size(), 1000);
        EXPECT_EQ(got.first(), QStringLiteral("1.(打开题目文件失败)"));
        EXPECT_EQ(got.last(), QStringLiteral("1000.(打开题目文件失败)"));
        EXPECT_EQ(out.failures.size(), 1000);
        out.questions.close();
    }
    {
        // Range 1 takes the rows passed in instead of rsList. None are passed here, so the command
        // reports that there is nothing to export, although the list still holds 1001 questions.
        ch.range = 1;
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        out = ExportCommand(ProgramBank(), ch, {});
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kExportNothing);
        EXPECT_TRUE(out.questions.isNull());
    }
    {
        // The page, every question in: the plain success message.
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        // No fetcher is passed, so the default one reads the stored documents of a.
        out = ExportCommand(ProgramBank(), ch, {fields(a, "章")});
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kExportDone);
        EXPECT_EQ(lines(out.questions), (QStringList{"1.甲题干", "【答案】甲答案"}));
    }
}

} // namespace
