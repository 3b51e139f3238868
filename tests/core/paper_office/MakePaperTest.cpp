// Generating papers in the office from a small bank whose question documents are real Word files.
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/windows/PaperInWindow.h"
#include "core/bank/ProgramState.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/StoreDoc.h"
#include "support/FreshBank.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QApplication>
#include <QWidget>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using office::WordDoc;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// The initialiser runs before main, so the office environment is added before the first test
// starts. The pointer exists to make that call happen.
const auto* const kEnv = test::addOfficeTestEnv();

// The closing message of a run without failures. Tests compare it whole, so one added failure line
// is enough to fail them.
const QString kDone = QStringLiteral("导出完毕!\n\n试卷尚未保存，请保存试卷。");

// Builds the expected document text. A CR goes after each paragraph, the last one included, and an
// empty list item stands for an empty paragraph: "a" followed by {} gives "a\r\r".
QString paras(const QStringList& list)
{
    QString s;
    for (const QString& p : list)
        s += p + QLatin1Char('\r');
    return s;
}

// One question as the tests describe it. The two documents go into the content store as Word
// files, while daText goes into the database row, so a question can have an answer text without an
// answer document.
struct Q {
    QString ti;     // question document text ("\r" between paragraphs)
    QString da;     // answer document text; empty for none
    QString daText; // the row's answer text
};

// Gives a test its own bank, fills it with questions and runs the paper generator on it. The usual
// order is addStandard, then building a Paper from the ids it stored, then make, which leaves the
// generated document in result for the text and colour checks.
class MakePaperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(fresh.open());
        // PaperFetch belongs to the program and outlives a test. Without the reset, a run could
        // start from a question fetched out of an earlier test's bank.
        PaperFetch = DocFetch{};
        UserDocUnsaved = false;
        // A run without questions has to set this to 0, so the starting value must be something
        // else.
        ItemCount = -1;
    }
    // Closes the document so that it does not stay open in the office during later tests. Some
    // tests have closed result themselves by then, so this may be a second close.
    void TearDown() override { result.close(); }

    static QByteArray wordFile(const QString& text) { return test::wordFileBytes(text); }

    qint64 add(const Q& q)
    {
        // The row comes first, because its id is the key under which the documents are stored.
        const qint64 id = fresh.addRow(QStringLiteral("timu"), q.daText);
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), wordFile(q.ti));
        // For an empty text no document is stored at all, which is a different case from storing
        // an empty one.
        if (!q.da.isEmpty())
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), wordFile(q.da));
        return id;
    }

    // The standard bank: 甲 and 丙 have answer documents, 乙 (two paragraphs) only an answer text.
    void addStandard()
    {
        // The ids are kept in members because the papers refer to questions by id. Until this has
        // run they are 0 and name no stored question.
        jia = add({QStringLiteral("甲题干"), QStringLiteral("甲答案"), {}});
        yi = add({QStringLiteral("乙题干\r乙选项"), {}, QStringLiteral("乙答案文本")});
        bing = add({QStringLiteral("丙题干"), QStringLiteral("丙答案"), {}});
    }

    // Builds element 0 of a paper: the title and the format fields, which SJGSFromCode fills from
    // the code. In the codes used here, five digits choose the layout and a template file name may
    // follow them.
    static PaperItem header(const QString& name, const QString& code)
    {
        PaperItem e0;
        e0.name = name;
        SJGSFromCode(code, e0);
        return e0;
    }
    // Builds one question line. The big question is given by its Chinese numeral and also stored
    // as a number, so seq must be a numeral that GetXuHaoNum can read; values[0] ties the line to
    // the stored question.
    static PaperItem question(const QString& seq, const QString& name, const QString& note, qint64 id)
    {
        PaperItem e;
        e.seqText = seq;
        e.bigNo = GetXuHaoNum(seq);
        e.name = name;
        e.note = note;
        e.values[0] = id;
        return e;
    }
    // Headings 选择题 (two questions) and 填空题 (three questions).
    Paper fivePaper(const PaperItem& e0)
    {
        Paper p{e0};
        const QString sel = QStringLiteral("选择题"), note = QStringLiteral("(每题3分)"), fill = QStringLiteral("填空题");
        p.push_back(question(QStringLiteral("一"), sel, note, jia));
        p.push_back(question(QStringLiteral("一"), sel, note, yi));
        p.push_back(question(QStringLiteral("二"), fill, {}, bing));
        p.push_back(question(QStringLiteral("二"), fill, {}, jia));
        p.push_back(question(QStringLiteral("二"), fill, {}, yi));
        // Element 0 holds the number of questions without itself, here 6 - 1 = 5. It is set last
        // because it depends on the final size.
        p[0].bigNo = qint16(p.size() - 1);
        return p;
    }

    // Generates the paper, answering the closing message; returns the message's text.
    QString make(Paper& p)
    {
        // One answer is scripted, for the closing message of a run in which nothing fails. Tests
        // that expect an error box as well call MakePaperInWindow directly with their own answers.
        ScriptedMessageBoxes boxes{Answer::Ok};
        // This replaces the earlier document, so a test that makes several papers closes result
        // between the runs.
        result = MakePaperInWindow(ProgramBank(), p);
        // An answer left over would mean that the closing message was not shown.
        EXPECT_EQ(boxes.pending(), 0);
        return boxes.shown().isEmpty() ? QString() : boxes.shown().back().text;
    }

    // The red text of each paragraph of the result that has any, as the office writes it out.
    QStringList redParagraphs()
    {
        // Plain text carries no colour, so the document is written out as HTML and the red runs
        // are picked from the markup.
        const QString html = tmp.filePath(QStringLiteral("paper.html"));
        result.saveAs(html, QStringLiteral("HTML (StarWriter)"));
        QFile f(html);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        QStringList red;
        // The match is lazy, so it stops at the first closing tag and does not run on into later
        // paragraphs. The dot also matches line breaks, since the HTML may wrap a paragraph over
        // several lines.
        static const QRegularExpression para(QStringLiteral("<p[^>]*>(.*?)</p>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression span(QStringLiteral("<font color=\"#ff0000\"[^>]*>(.*?)</font>"),
                                             QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        for (auto m = para.globalMatch(page); m.hasNext();) {
            QString text;
            // One paragraph may hold several red runs, for instance the number and the text, so
            // they are joined before comparing.
            for (auto r = span.globalMatch(m.next().captured(1)); r.hasNext();)
                text += r.next().captured(1);
            // Paragraphs without red text are left out, so the list shows which ones are red as
            // well as what they say. Inner tags are removed, and simplified() undoes the line
            // wrapping of the HTML.
            if (!text.isEmpty())
                red << text.remove(tag).simplified();
        }
        return red;
    }

    test::FreshBank fresh;
    // Refers into fresh and must therefore be declared after it.
    OpenBank& bank = fresh.bank;
    QTemporaryDir tmp;
    WordDoc result;
    qint64 jia = 0, yi = 0, bing = 0;
};

// A question stored without any answer is no failure: the answers simply have nothing for it. The
// paper's window carries the paper's name.
TEST_F(MakePaperTest, AQuestionWithoutAnswerIsNoFailureAndThePaperIsNamed)
{
    addStandard();
    const qint64 bare = add({QStringLiteral("丁题干"), {}, {}});
    // The two codes differ in the last digit: 2 puts the answers at the end of the paper, 1 puts
    // each answer after its question. The question without an answer must work in both layouts.
    for (const QString& code : {QStringLiteral("12112"), QStringLiteral("12111")}) {
        Paper p{header(QStringLiteral("期中测试"), code), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, bare),
                question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia)};
        p[0].bigNo = 2;
        EXPECT_EQ(make(p), kDone) << code.toStdString();
        const QString text = result.text();
        EXPECT_TRUE(text.contains(QStringLiteral("\r1.丁题干\r"))) << text.toStdString();
        // Neither a bare number nor a bare answer label may stand where the answer is missing.
        EXPECT_FALSE(text.contains(QStringLiteral("1.\r"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("答案：\r"))) << text.toStdString();
        // At the end of the paper the second question's answer keeps the number 2, although no
        // answer 1 stands before it. Numbers follow the questions, not the answers that exist.
        EXPECT_TRUE(text.contains(code == QStringLiteral("12112") ? QStringLiteral("\r2.甲答案\r")
                                                                  : QStringLiteral("\r答案：甲答案\r")))
            << text.toStdString();
        EXPECT_TRUE(result.windowTitle().startsWith(QStringLiteral("期中测试"))) << result.windowTitle().toStdString();
        result.close();
    }
}

} // namespace

TEST_F(MakePaperTest, AnswersAfterEachQuestionNumberedWithinBigQuestions)
{
    addStandard();
    // Style 1, "、", "." after numbers, numbering restarting in each big question, answers after each.
    Paper p = fivePaper(header(QStringLiteral("期中试卷"), QStringLiteral("12121")));
    EXPECT_EQ(make(p), kDone);
    ASSERT_FALSE(result.isNull());
    EXPECT_TRUE(result.isVisible());
    // The closing message asks the user to save, so the new document must also count as unsaved.
    EXPECT_TRUE(UserDocUnsaved);
    EXPECT_EQ(ItemCount, 5);
    // The number goes on the first paragraph of a question, so 乙选项 stands without one. 乙 has no
    // answer document, and its answer comes from the text in the row. The second heading starts
    // again at 1, and an empty paragraph parts the two big questions.
    EXPECT_EQ(result.text(), paras({QStringLiteral("期中试卷"), StudentLine, {},
                                     QStringLiteral("一、选择题(每题3分)"),
                                     QStringLiteral("1.甲题干"), QStringLiteral("答案：甲答案"),
                                     QStringLiteral("2.乙题干"), QStringLiteral("乙选项"),
                                     QStringLiteral("答案：乙答案文本"), {},
                                     QStringLiteral("二、填空题"),
                                     QStringLiteral("1.丙题干"), QStringLiteral("答案：丙答案"),
                                     QStringLiteral("2.甲题干"), QStringLiteral("答案：甲答案"),
                                     QStringLiteral("3.乙题干"), QStringLiteral("乙选项"),
                                     QStringLiteral("答案：乙答案文本")}));
    // Only each question's first paragraph is red: not its other paragraphs, headings or answers.
    EXPECT_EQ(redParagraphs(), (QStringList{QStringLiteral("1.甲题干"), QStringLiteral("2.乙题干"),
                                            QStringLiteral("1.丙题干"), QStringLiteral("2.甲题干"),
                                            QStringLiteral("3.乙题干")}));
}

TEST_F(MakePaperTest, AnswersAtTheEndUnderTheirHeadings)
{
    addStandard();
    // The default format: numbering through the paper, answers after the paper.
    Paper p = fivePaper(header(QStringLiteral("期末试卷"), DefaultPaperFormat));
    EXPECT_EQ(make(p), kDone);
    ASSERT_FALSE(result.isNull());
    // Numbering runs on across the headings, so the second big question starts at 3. Five empty
    // paragraphs stand between the last question and the 参考答案 heading.
    const QString body = paras({QStringLiteral("期末试卷"), StudentLine, {},
                                QStringLiteral("一、选择题(每题3分)"),
                                QStringLiteral("1.甲题干"), QStringLiteral("2.乙题干"), QStringLiteral("乙选项"), {},
                                QStringLiteral("二、填空题"),
                                QStringLiteral("3.丙题干"), QStringLiteral("4.甲题干"),
                                QStringLiteral("5.乙题干"), QStringLiteral("乙选项"),
                                {}, {}, {}, {}, {}, QStringLiteral("参考答案")});
    // The answers repeat the headings and the question numbers. Unlike in the body, no empty
    // paragraph parts the big questions here, and one empty paragraph ends the document.
    const QString answers = paras({{}, QStringLiteral("一、选择题(每题3分)"),
                                   QStringLiteral("1.甲答案"), QStringLiteral("2.乙答案文本"),
                                   QStringLiteral("二、填空题"),
                                   QStringLiteral("3.丙答案"), QStringLiteral("4.甲答案"),
                                   QStringLiteral("5.乙答案文本"), {}});
    EXPECT_EQ(result.text(), body + answers);
    // In this layout the numbered answer paragraphs are red as well, while answers placed directly
    // after their questions are not.
    EXPECT_EQ(redParagraphs(),
              (QStringList{QStringLiteral("1.甲题干"), QStringLiteral("2.乙题干"), QStringLiteral("3.丙题干"),
                           QStringLiteral("4.甲题干"), QStringLiteral("5.乙题干"), QStringLiteral("1.甲答案"),
                           QStringLiteral("2.乙答案文本"), QStringLiteral("3.丙答案"), QStringLiteral("4.甲答案"),
                           QStringLiteral("5.乙答案文本")}));
}

TEST_F(MakePaperTest, LongPaperKeepsItsOrder)
{
    addStandard();
    const qint64 ids[] = {jia, yi, bing};
    Paper p{header(QStringLiteral("长卷"), DefaultPaperFormat)};
    // Questions 1 to 10 go under the first numeral and 11 to 20 under the second, both with the
    // same name, so it is the numeral that separates the two big questions. The ids repeat in
    // threes: i = 13 gives the second numeral and 13 % 3 = 1, which is 乙.
    for (int i = 0; i < 20; ++i)
        p.push_back(question(ChineseNumerals[size_t(i / 10 + 1)], QStringLiteral("选择题"), {}, ids[i % 3]));
    p[0].bigNo = 20;
    EXPECT_EQ(make(p), kDone);
    // Every numbered line in order: the questions 1 to 20, then their answers 1 to 20.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.(.)"));
    // The first character after the number is enough to identify a question. 甲题干 and 甲答案 begin
    // alike, so one pattern serves both halves.
    QStringList got, want;
    for (const QString& line : result.text().split(QLatin1Char('\r'))) {
        const auto m = numbered.match(line);
        if (m.hasMatch())
            got << m.captured(1) + m.captured(2);
    }
    const QString first[] = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    // The first 20 values are the questions and the next 20 their answers. For i = 25 the number
    // is 25 % 20 + 1 = 6 and the character is 丙, because 5 % 3 = 2.
    for (int i = 0; i < 40; ++i)
        want << QString::number(i % 20 + 1) + first[i % 20 % 3];
    EXPECT_EQ(got, want);
    // Once above the questions and once above their answers.
    EXPECT_EQ(result.text().count(QStringLiteral("二、选择题")), 2);
    EXPECT_EQ(result.text().count(QStringLiteral("参考答案")), 1);
}

// Headings and numbers by format code, on papers of headings A A B B B and A B A.
TEST_F(MakePaperTest, HeadingsAndNumbersFollowTheFormat)
{
    addStandard();
    struct Case {
        const char* code;
        bool aba; // headings A, B, A instead of A, A, B, B, B
        QStringList lines; // headings and each question's first line, in order
    };
    const QString sel = QStringLiteral("选择题(每题3分)"), fill = QStringLiteral("填空题");
    // In these codes the digits set, from left to right, the heading style, the separator after
    // the numeral (1 is ".", 2 is "、"), the form of the question number (1 is "1.", 2 is "1、", 3
    // is "(1)"), the numbering (1 runs through, 2 restarts) and the place of the answers.
    const Case cases[] = {
        // Numbering through the paper; equal headings in a row are one big question.
        {"12111", false, {"一、" + sel, "1.甲题干", "2.乙题干", "二、" + fill, "3.丙题干", "4.甲题干", "5.乙题干"}},
        // Restarting in each big question; "." after the numeral (as shown), "、" after numbers.
        {"21221", false, {"一." + sel, "1、甲题干", "2、乙题干", "二." + fill, "1、丙题干", "2、甲题干", "3、乙题干"}},
        // Style 3: no numeral nor separator; numbers in brackets.
        {"32321", false, {sel, "(1)甲题干", "(2)乙题干", fill, "(1)丙题干", "(2)甲题干", "(3)乙题干"}},
        // A heading met again after another one starts a new big question.
        {"12121", true, {"一、" + sel, "1.甲题干", "二、" + fill, "1.乙题干", "一、" + sel, "1.丙题干"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PaperItem e0 = header(QStringLiteral("卷"), QString::fromLatin1(c.code));
        Paper p;
        if (c.aba) {
            p = {e0, question(QStringLiteral("一"), QStringLiteral("选择题"), QStringLiteral("(每题3分)"), jia),
                 question(QStringLiteral("二"), QStringLiteral("填空题"), {}, yi),
                 question(QStringLiteral("一"), QStringLiteral("选择题"), QStringLiteral("(每题3分)"), bing)};
            p[0].bigNo = 3;
        } else {
            p = fivePaper(e0);
        }
        EXPECT_EQ(make(p), kDone);
        QStringList lines;
        for (const QString& line : result.text().split(QLatin1Char('\r'))) {
            // Keeps the first line of each question and the headings, with or without a note. The
            // title, the student line, 乙选项 and the answers contain none of these and drop out.
            if (line.contains(QStringLiteral("题干")) || line.contains(QStringLiteral("题(")) ||
                line.endsWith(QStringLiteral("填空题")))
                lines << line;
        }
        EXPECT_EQ(lines, c.lines);
        result.close();
    }
}

TEST_F(MakePaperTest, TemplateTakesThePlaceOfTheStudentLine)
{
    addStandard();
    // The folder name is appended directly, so SysDir must already end with a separator.
    const QString dir = SysDir + QStringLiteral("Template");
    ASSERT_TRUE(QDir().mkpath(dir));
    WordDoc t = WordDoc::createHidden();
    // The first paragraph of the template gives way to the paper's name. The second one stays and
    // stands where the student line would be.
    t.setText(QStringLiteral("某某学校考试卷\r考试说明：本卷满分100分"));
    t.saveAsWord97(dir + QStringLiteral("/卷.doc"));
    // Closed before the paper is made, so that the generator opens the saved file and not a
    // document still being edited.
    t.close();

    // The text after the five digits names the template file in that folder.
    Paper p{header(QStringLiteral("单元测验"), QStringLiteral("12111卷.doc")), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia)};
    p[0].bigNo = 1;
    EXPECT_EQ(make(p), kDone);
    EXPECT_EQ(result.text(), paras({QStringLiteral("单元测验"), QStringLiteral("考试说明：本卷满分100分"), {},
                                     QStringLiteral("一、选择题"), QStringLiteral("1.甲题干"),
                                     QStringLiteral("答案：甲答案")}));
}

TEST_F(MakePaperTest, PaperWithoutQuestions)
{
    Paper p{header(QStringLiteral("空卷"), DefaultPaperFormat)};
    // The count in element 0 is left as constructed, since the paper has no questions.
    EXPECT_EQ(make(p), kDone);
    EXPECT_EQ(ItemCount, 0);
    // The fixed parts appear even with nothing to put between them: title, student line, spacing
    // and the answer heading.
    EXPECT_EQ(result.text(), paras({QStringLiteral("空卷"), StudentLine, {}, {}, {}, {}, {},
                                     QStringLiteral("参考答案"), {}, {}}));

    // No header at all (a window whose paper was never loaded) still makes an empty paper.
    Paper none;
    result.close();
    EXPECT_EQ(make(none), kDone);
    EXPECT_TRUE(result.text().startsWith(QLatin1Char('\r') + StudentLine));
}

TEST_F(MakePaperTest, RepeatedQuestionsAreFetchedAgain)
{
    addStandard();
    // The same question stands twice in a row, so its documents are needed again directly after
    // their first use. The second copy must have its own number and a complete answer.
    Paper p{header(QStringLiteral("卷一"), QStringLiteral("12111")), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia),
            question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia)};
    p[0].bigNo = 2;
    EXPECT_EQ(make(p), kDone);
    EXPECT_EQ(result.text(), paras({QStringLiteral("卷一"), StudentLine, {}, QStringLiteral("一、选择题"),
                                     QStringLiteral("1.甲题干"), QStringLiteral("答案：甲答案"),
                                     QStringLiteral("2.甲题干"), QStringLiteral("答案：甲答案")}));
    result.close();
    // The next run begins with the question the previous one fetched last.
    Paper q{header(QStringLiteral("卷二"), QStringLiteral("12111")), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia)};
    q[0].bigNo = 1;
    EXPECT_EQ(make(q), kDone);
    EXPECT_TRUE(result.text().contains(QStringLiteral("\r1.甲题干\r答案：甲答案\r")));
    // This is the line a failed fetch leaves in the paper, so its absence shows that fetching the
    // same question again worked.
    EXPECT_FALSE(result.text().contains(QStringLiteral("打开文件出错！")));
}

TEST_F(MakePaperTest, FailedQuestionsAreNamedInsteadOfDone)
{
    addStandard();
    // Stored data beyond the end of the data file, and a question without a question document.
    const qint64 lost = fresh.addRow(QStringLiteral("timu"), QStringLiteral("x"));
    DocIndexRecord bad;
    bad.binNo = 1;
    // Positions are stored with the bank's shift added, so adding it here makes the real position
    // 5000000, far beyond the end of the small test file.
    bad.tiPos = 5'000'000 + bank.DatPosShift;
    bad.tiLen = 200;
    WriteIdxRec(ProgramBank(), StoreKind::Dat, lost, bad);
    // This row gets no index record and no document. It fails in a different way from the one
    // above: a box appears while the paper is being made.
    const qint64 empty = fresh.addRow(QStringLiteral("timu"), QStringLiteral("y"));

    Paper p{header(QStringLiteral("卷"), QStringLiteral("12111")), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia),
            question(QStringLiteral("一"), QStringLiteral("选择题"), {}, lost),
            question(QStringLiteral("一"), QStringLiteral("选择题"), {}, empty),
            question(QStringLiteral("一"), QStringLiteral("选择题"), {}, bing)};
    p[0].bigNo = 4;
    // Two answers are needed, so make() with its single Ok would not do.
    ScriptedMessageBoxes boxes{Answer::No, Answer::Ok}; // skip the failing insertion, then the closing message
    result = MakePaperInWindow(ProgramBank(), p);
    ASSERT_EQ(boxes.shown().size(), 2);
    // The first box belongs to the question without a document. The unreadable one shows no box of
    // its own and is reported in the closing message.
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("没有题目文件")));
    const QString closing = boxes.shown()[1].text;
    EXPECT_FALSE(closing.contains(QStringLiteral("导出完毕!")));
    // The closing message names a failed question by its place in the paper and its id, so the
    // user can find it in both.
    EXPECT_TRUE(closing.contains(QStringLiteral("第2题（库编号%1）：超出文件尾，打开文件失败！").arg(lost))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("第3题（库编号%1）").arg(empty))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QStringLiteral("第1题"))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QStringLiteral("第4题"))) << closing.toStdString();
    // The failed fetch leaves its red line; the other questions are all there.
    const QString text = result.text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r2.打开文件出错！\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r1.甲题干\r答案：甲答案\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r4.丙题干\r答案：丙答案\r")));
    // Question 3 leaves no line at all but still uses up its number, so the text goes from 2
    // straight to 4.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r2.打开文件出错！\r4.丙题干\r答案：丙答案\r"))) << text.toStdString();
    EXPECT_EQ(redParagraphs(), (QStringList{QStringLiteral("1.甲题干"), QStringLiteral("2.打开文件出错！"),
                                            QStringLiteral("4.丙题干")}));
}

// A sound question whose answer went bad keeps its place in the paper; the closing message names the answer.
TEST_F(MakePaperTest, ADamagedAnswerIsListedAndItsQuestionStays)
{
    addStandard();
    DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, bing);
    // The record is read back and one field is moved, so the question document stays readable and
    // the answer alone fails.
    rec.daPos += 1e6; // the answer now lies beyond the end of its data file
    WriteIdxRec(ProgramBank(), StoreKind::Dat, bing, rec);

    Paper p{header(QStringLiteral("卷"), QStringLiteral("12111")), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia),
            question(QStringLiteral("一"), QStringLiteral("选择题"), {}, bing)};
    p[0].bigNo = 2;
    ScriptedMessageBoxes boxes{Answer::Ok}; // the closing message
    result = MakePaperInWindow(ProgramBank(), p);
    ASSERT_EQ(boxes.shown().size(), 1);
    const QString closing = boxes.shown()[0].text;
    EXPECT_TRUE(closing.contains(QStringLiteral("库编号%1").arg(bing))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("的答案"))) << closing.toStdString();
    // The question whose documents are sound must not appear in the list.
    EXPECT_FALSE(closing.contains(QStringLiteral("库编号%1").arg(jia))) << closing.toStdString();
    const QString text = result.text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r1.甲题干\r答案：甲答案\r"))) << text.toStdString();
    // The paper ends with the question itself. The failed answer leaves neither an answer label
    // nor an error line, so the closing message is the one place that reports it.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r2.丙题干\r"))) << text.toStdString();
}

TEST_F(MakePaperTest, CancelLeavesNothingHidden)
{
    const qint64 empty = fresh.addRow(QStringLiteral("timu"), QStringLiteral("y"));
    Paper p{header(QStringLiteral("卷"), DefaultPaperFormat), question(QStringLiteral("一"), QStringLiteral("选择题"), {}, empty)};
    p[0].bigNo = 1;
    // Cancel ends the run at the error box, where No in the test above skips the question and
    // carries on.
    ScriptedMessageBoxes boxes{Answer::Cancel};
    result = MakePaperInWindow(ProgramBank(), p);
    EXPECT_EQ(boxes.shown().size(), 1); // the error box, no closing message
    // The unfinished document is still handed back and visible, so the user can close it instead
    // of having it stay open unseen.
    ASSERT_FALSE(result.isNull());
    EXPECT_TRUE(result.isVisible());
    // Goes through the application's top-level windows, because a FormJDT window left visible
    // would not be reachable from result.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == QStringLiteral("FormJDT"));
}

TEST_F(MakePaperTest, PaperWithoutFormatCodeKeepsItsAnswers)
{
    addStandard();
    // SJGSFromCode is not called, so the format fields keep their initial values.
    PaperItem e0;
    e0.name = QStringLiteral("直接组卷");
    Paper p{e0, question(QStringLiteral("一"), QStringLiteral("选择题"), {}, jia)};
    p[0].bigNo = 1;
    EXPECT_EQ(make(p), kDone);
    // With those values the answers still come at the end, under 参考答案 and with heading and number,
    // as in the default layout.
    EXPECT_TRUE(result.text().endsWith(paras({QStringLiteral("参考答案"), {}, QStringLiteral("一、选择题"),
                                              QStringLiteral("1.甲答案"), {}})))
        << result.text().toStdString();
}
