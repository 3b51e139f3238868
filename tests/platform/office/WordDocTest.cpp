// Word documents over the office: one office serves the whole executable (see OfficeTestEnv).
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "support/FileBytes.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <linux/magic.h>
#include <optional>
#include <sched.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <tuple>
#include <unistd.h>

using namespace quor;
using namespace quor::office;

namespace {

const auto* const kEnv = test::addOfficeTestEnv();

QString wordText(const QStringList& paragraphs)
{
    QString s;
    for (const QString& p : paragraphs)
        s += p + QLatin1Char('\r');
    return s;
}

class WordDocTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A Word 97 file made by our own code.
    QString makeDoc(const QString& name, const QString& text)
    {
        WordDoc d = WordDoc::createHidden();
        d.setText(text);
        d.saveAsWord97(path(name));
        d.close();
        return path(name);
    }

    QByteArray saveAsHtml(WordDoc& d, const QString& name)
    {
        d.saveAs(path(name), QStringLiteral("HTML (StarWriter)"));
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Quits the office and replaces a value its profile holds (as a user's own choice would); false
    // when the profile does not hold it.
    static bool changeProfileValue(const QString& from, const QString& to)
    {
        OfficeApp& app = OfficeApp::instance();
        const QString profile = app.profileDir();
        app.quit();
        QFile f(profile + QStringLiteral("/user/registrymodifications.xcu"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QString xml = QString::fromUtf8(f.readAll());
        f.close();
        const QString value = QStringLiteral("<value>%1</value>");
        if (!xml.contains(value.arg(from)))
            return false;
        xml.replace(value.arg(from), value.arg(to));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xml.toUtf8()) == xml.toUtf8().size();
    }

    QTemporaryDir dir;
};

TEST_F(WordDocTest, DocumentBuiltFromInsertedFiles)
{
    const QString a = makeDoc(QStringLiteral("a.doc"), QStringLiteral("A1\rA2"));
    const QString b = makeDoc(QStringLiteral("b.doc"), QStringLiteral("题目B"));

    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("old\rcontent"));
    d.insertFile(a);
    EXPECT_EQ(d.text(), wordText({"A1", "A2"}));
    d.appendFile(b);
    EXPECT_EQ(d.text(), wordText({"A1", "A2", "题目B"}));
    EXPECT_EQ(d.paragraphCount(), 3);
    EXPECT_EQ(d.paragraphText(3), QStringLiteral("题目B\r"));

    struct Case {
        Place place;
        QStringList expected;
    } cases[] = {
        {Place::Before, {"x", "A1", "A2", "y", "z"}},
        {Place::After, {"x", "y", "A1", "A2", "z"}},
        {Place::Replace, {"x", "A1", "A2", "z"}},
    };
    for (const Case& c : cases) {
        d.setText(QStringLiteral("x\ry\rz"));
        d.insertFile(a, 2, c.place);
        EXPECT_EQ(d.text(), wordText(c.expected)) << int(c.place);
    }

    // The file's own paragraph formatting survives the insertion.
    WordDoc f = WordDoc::createHidden();
    f.setText(QStringLiteral("centred\rbold"));
    f.setAlignment(1, Align::Center);
    f.setBold(2, true);
    const QString c = path(QStringLiteral("c.doc"));
    f.saveAsWord97(c);
    f.close();
    d.setText(QStringLiteral("x"));
    d.insertFile(c, 1, Place::After);
    EXPECT_EQ(d.text(), wordText({"x", "centred", "bold"}));
    const QByteArray html = saveAsHtml(d, QStringLiteral("inserted.html"));
    EXPECT_TRUE(html.contains("<b>bold</b>")) << html.constData();
    EXPECT_TRUE(QString::fromUtf8(html).contains(QRegularExpression(QStringLiteral("center[^<]*>\\s*centred")))) << html.constData();

    d.close();
    EXPECT_FALSE(d.answers());
}

// Imports other than Word 97 put the file's first paragraph into the paragraph made for it: nothing of
// the file may be lost.
TEST_F(WordDocTest, InsertedRtfAndOdtFilesKeepAllTheirText)
{
    QFile rtf(path(QStringLiteral("r.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\nR1\\par\n\\u39064?R2}\n");
    rtf.close();
    WordDoc o = WordDoc::createHidden();
    o.setText(QStringLiteral("O1\r题O2"));
    o.saveAs(path(QStringLiteral("o.odt")), QStringLiteral("writer8"));
    o.close();

    WordDoc d = WordDoc::createHidden();
    for (const auto& [file, first, second] : {std::tuple{rtf.fileName(), "R1", "题R2"}, {path("o.odt"), "O1", "题O2"}}) {
        d.setText(QStringLiteral("x\ry\rz"));
        d.insertFile(file, 2, Place::After);
        EXPECT_EQ(d.text(), wordText({"x", "y", first, second, "z"})) << file.toStdString();
        d.setText(QStringLiteral("x\ry"));
        d.insertFile(file, 1, Place::Replace);
        EXPECT_EQ(d.text(), wordText({first, second, "y"})) << file.toStdString();
    }
    d.close();
}

// The Word 97 import leaves an empty paragraph in front of the file's, with the formatting of the place
// it went to: removing it must not hand that formatting to the file's first paragraph.
TEST_F(WordDocTest, InsertedWord97FileKeepsTheFormattingOfItsFirstParagraph)
{
    QFile rtf(path(QStringLiteral("sup.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\n"
              "\\pard\\fs32 x{\\super 2}y\\par\n\\pard\\fs32 a{\\super 3}\\par\n}\n");
    rtf.close();
    WordDoc s = WordDoc::open(rtf.fileName());
    const QString doc = path(QStringLiteral("sup.doc"));
    s.saveAsWord97(doc);
    s.close();

    const QRegularExpression paragraphs(QStringLiteral("<p[^>]*>(.*?)</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression tags(QStringLiteral("<[^>]*>|\\s"));
    WordDoc d = WordDoc::createHidden();
    struct Case {
        const char* name;
        std::optional<Place> place;
        QStringList expected;
    } cases[] = {
        {"whole", std::nullopt, {"x2y", "a3"}},
        {"after", Place::After, {"p", "x2y", "a3"}},
        {"before", Place::Before, {"x2y", "a3", "p"}},
    };
    for (const Case& c : cases) {
        // What stood there before, ending in a superscript, and a whole paragraph in 9 pt: the paragraph
        // made for the file starts with their formatting, as in a preview showing one question after another.
        d.insertFile(doc);
        d.setText(c.place ? QStringLiteral("p") : QString());
        if (c.place) {
            d.setFontSize(1, 9);
            d.insertFile(doc, 1, *c.place);
        } else {
            d.insertFile(doc);
        }
        EXPECT_EQ(d.text(), wordText(c.expected)) << c.name;
        const QString html = QString::fromUtf8(saveAsHtml(d, QStringLiteral("sup-%1.html").arg(QLatin1String(c.name))));
        QStringList seen;
        for (auto it = paragraphs.globalMatch(html); it.hasNext();) {
            const QString inner = it.next().captured(1);
            const QString text = QString(inner).remove(tags);
            seen << text;
            if (text == QLatin1String("x2y") || text == QLatin1String("a3")) {
                EXPECT_TRUE(inner.contains(QRegularExpression(QStringLiteral("[xa]<.*<sup>(<[^>]*>)*\\d<"))))
                    << c.name << ' ' << text.toStdString() << '\n' << inner.toStdString();
                EXPECT_TRUE(inner.contains(QLatin1String("16pt")) && !inner.contains(QLatin1String("9pt")))
                    << c.name << ' ' << text.toStdString() << '\n' << inner.toStdString();
            }
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
    d.close();
}

// Appending at the end, as papers are built: a numbered file whose first paragraph alone is red, and
// new paragraphs that start plain whatever stood before them (centred, 20 pt, bold).
TEST_F(WordDocTest, AppendedFilesAndParagraphsCarryOnlyTheirOwnFormatting)
{
    const QString q = makeDoc(QStringLiteral("q.doc"), QStringLiteral("题干\r选项"));
    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("标题"));
    d.setAlignment(1, Align::Center);
    d.setFontSize(1, 20);
    d.setBold(1, true);
    d.appendParagraph(QStringLiteral("\r一、选择题"), true, 0);
    d.appendFile(q, QStringLiteral("1."), 255);
    d.appendParagraph(QStringLiteral("答案：甲"), false, -1);
    EXPECT_EQ(d.text(), wordText({"标题", "", "一、选择题", "1.题干", "选项", "答案：甲"}));

    const QString html = QString::fromUtf8(saveAsHtml(d, QStringLiteral("appended.html")));
    const QRegularExpression paragraphs(QStringLiteral("<p([^>]*)>(.*?)</p>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression tags(QStringLiteral("<[^>]*>|\\s"));
    struct Seen {
        QString text;
        bool centred, big, bold, red;
    };
    QList<Seen> seen;
    for (auto it = paragraphs.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString inner = m.captured(2);
        seen.append({QString(inner).remove(tags), m.captured(1).contains(QLatin1String("center")),
                     inner.contains(QLatin1String("20pt")), inner.contains(QLatin1String("<b>")),
                     inner.contains(QLatin1String("ff0000"))});
    }
    ASSERT_EQ(seen.size(), 6) << html.toStdString();
    const Seen want[] = {{"标题", true, true, true, false},      {"", false, false, false, false},
                         {"一、选择题", false, false, true, false}, {"1.题干", false, false, false, true},
                         {"选项", false, false, false, false},    {"答案：甲", false, false, false, false}};
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(want[i].text.toStdString());
        EXPECT_EQ(seen[i].text, want[i].text);
        EXPECT_EQ(seen[i].centred, want[i].centred);
        EXPECT_EQ(seen[i].big, want[i].big);
        EXPECT_EQ(seen[i].red, want[i].red);
        if (i != 1) { // an empty paragraph shows no weight
            EXPECT_EQ(seen[i].bold, want[i].bold);
        }
    }
    EXPECT_TRUE(seen[0].centred && seen[0].big && seen[0].bold) << html.toStdString();
    d.close();
}

TEST_F(WordDocTest, ParagraphsAndRangesFollowWordRules)
{
    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("first\r\nsecond\nthird"));
    EXPECT_EQ(d.paragraphCount(), 3);
    EXPECT_EQ(d.paragraphRange(2), (DocRange{6, 13}));
    EXPECT_EQ(d.contentRange(), (DocRange{0, 19}));

    d.insertBefore(d.paragraphRange(2), QStringLiteral("1. "));
    d.insertAfter(DocRange{0, 5}, QStringLiteral("!"));
    EXPECT_EQ(d.text(), wordText({"first!", "1. second", "third"}));

    // The first paragraph's text set with a trailing mark keeps the paragraph; without one it joins the next.
    d.setParagraphText(1, QStringLiteral("title\r\n"));
    EXPECT_EQ(d.text(), wordText({"title", "1. second", "third"}));
    d.setParagraphText(2, QStringLiteral("joined "));
    EXPECT_EQ(d.text(), wordText({"title", "joined third"}));

    d.addParagraph();
    d.setParagraphText(3, QStringLiteral("end"));
    d.insertParagraphAfter(1);
    EXPECT_EQ(d.text(), wordText({"title", "", "joined third", "end"}));

    EXPECT_THROW(d.paragraphText(5), quor::Error);
    EXPECT_THROW(d.paragraphText(0), quor::Error);
    WordDoc none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.answers());
    EXPECT_THROW(none.setBold(1, true), quor::Error);
}

TEST_F(WordDocTest, ReplaceAllIsLiteralAndKnowsParagraphMarks)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        int count;
        QStringList expected;
    } cases[] = {
        {"A\r\r\r\rB\r\rC", "^p^p", "^p", 3, {"A", "", "B", "C"}},
        {"A\r", "^p^p", "^p", 1, {"A"}}, // the last mark stays: the one in front goes
        {"a.b*(c)\ra.b*(c)x", "a.b*(c)", "[$1&\\]", 2, {"[$1&\\]", "[$1&\\]x"}},
        {"one, two", ", ", "^p", 1, {"one", "two"}},
        {"k1\rk2", "1^pk", "-", 1, {"k-2"}},
        {"abc", "x", "y", 0, {"abc"}},
    };
    WordDoc d = WordDoc::createHidden();
    for (const Case& c : cases) {
        d.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.replaceAll(QString::fromUtf8(c.find), QString::fromUtf8(c.replacement)), c.count) << c.text;
        EXPECT_EQ(d.text(), wordText(c.expected)) << c.text;
    }
}

TEST_F(WordDocTest, WordRuleTextOfTablesLineBreaksAndFields)
{
    // RTF written by hand: a line break, a 2x2 table with two paragraphs in one cell, a field.
    const QString rtf = path(QStringLiteral("table.rtf"));
    ASSERT_NO_FATAL_FAILURE(test::writeFile(rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\author Zhang}}\\f0\n"
            "\\pard Before\\line after\\par\n"
            "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell\\pard\\intbl b1\\par b2\\cell\\row\n"
            "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c\\cell\\pard\\intbl d\\cell\\row\n"
            "\\pard By {\\field{\\*\\fldinst AUTHOR}{\\fldrslt Zhang}}\\par\n"
            "\\pard End}"));

    WordDoc d = WordDoc::open(rtf);
    const QString expected = QStringLiteral("Before\x0b" "after\r"
                                            "a\r\x07" "b1\rb2\r\x07" "\r\x07"
                                            "c\r\x07" "d\r\x07" "\r\x07"
                                            "By Zhang\r"
                                            "End\r");
    EXPECT_EQ(d.text(), expected);
    EXPECT_EQ(d.paragraphCount(), 10);
    EXPECT_EQ(d.paragraphText(3), QStringLiteral("b1\r"));
    EXPECT_EQ(d.paragraphText(4), QStringLiteral("b2\r\x07"));
    EXPECT_EQ(d.paragraphRange(5).start, expected.indexOf(QStringLiteral("\r\x07" "c")));

    // The whole content, table included, copies into another document.
    WordDoc copy = WordDoc::createHidden();
    copy.setText(QStringLiteral("tail"));
    d.copyParagraphs(1, d.paragraphCount(), copy, 1);
    EXPECT_EQ(copy.text(), expected + QStringLiteral("tail\r"));

    // Formatting a range that spans the table reaches the cells; row ends are skipped.
    d.setBold(d.contentRange(), true);
    const QString html = QString::fromUtf8(saveAsHtml(d, QStringLiteral("table.html")));
    for (const char* text : {"Before", "a", "b1", "b2", "c", "d", "End"})
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<b>(<[^>]*>)*%1<").arg(QLatin1String(text)))))
            << text << '\n' << html.toStdString();
    // Replacing the whole content takes the table with it.
    d.setText(QStringLiteral("only"));
    EXPECT_EQ(d.text(), wordText({"only"}));
}

TEST_F(WordDocTest, ListNumbersAreNotText)
{
    const QString html = path(QStringLiteral("list.html"));
    ASSERT_NO_FATAL_FAILURE(test::writeFile(html, "<html><body><p>Head</p><ol><li>one</li><li>two</li></ol><p>Tail</p></body></html>"));
    WordDoc d = WordDoc::open(html);
    EXPECT_EQ(d.text(), wordText({"Head", "one", "two", "Tail"}));
}

TEST_F(WordDocTest, CopiedParagraphsKeepTheirFormatting)
{
    WordDoc src = WordDoc::createHidden();
    src.setText(QStringLiteral("p1\rp2\rp3\rp4"));
    src.setBold(2, true);
    src.setColor(3, 0x0000FF);

    WordDoc dst = WordDoc::createHidden();
    dst.setText(QStringLiteral("t1\rt2"));
    src.copyParagraphs(2, 3, dst, 2);
    EXPECT_EQ(dst.text(), wordText({"t1", "p2", "p3", "t2"}));
    EXPECT_EQ(src.text(), wordText({"p1", "p2", "p3", "p4"}));

    const QByteArray html = saveAsHtml(dst, QStringLiteral("copy.html"));
    EXPECT_TRUE(html.contains("<b>p2</b>")) << html.constData();
    EXPECT_FALSE(html.contains("<b>p3")) << html.constData();
    EXPECT_TRUE(html.contains("#ff0000")) << html.constData();

    // Paragraphs that do not exist are refused and nothing is copied.
    for (const auto& [from, to] : {std::pair{0, 1}, {3, 100000}, {100000, 100000}}) {
        EXPECT_THROW(src.copyParagraphs(from, to, dst, 1), quor::Error) << from << "-" << to;
        EXPECT_EQ(dst.text(), wordText({"t1", "p2", "p3", "t2"}));
    }
}

TEST_F(WordDocTest, ParagraphsCopiedToTheEndLoseTheirLeadAndGainANumber)
{
    WordDoc src = WordDoc::createHidden();
    src.setText(QStringLiteral("1．p1\r2、p2\rp3\rp4"));
    src.setBold(2, true);
    src.fetchParagraphs({1, 2, 3, 4});

    // Behind a paragraph: found again from the one in front. The source's views may stand still meanwhile.
    WordDoc dst = WordDoc::createHidden();
    dst.setText(QStringLiteral("head\r"));
    {
        const WordDoc::FrozenViews frozen(src);
        src.copyParagraphsToEnd(2, 3, dst, 2, QStringLiteral("7."));
        EXPECT_EQ(dst.text(), wordText({"head", "7.p2", "p3", ""}));
        dst.addParagraph();
        src.copyParagraphsToEnd(1, 1, dst, 100, QStringLiteral("8.")); // a cut never passes the paragraph's end
    }
    EXPECT_EQ(dst.text(), wordText({"head", "7.p2", "p3", "", "8.", ""}));
    {
        const WordDoc::FrozenViews none{WordDoc()}; // no document: nothing to freeze, nothing thrown
    }
    EXPECT_EQ(src.text(), wordText({"1．p1", "2、p2", "p3", "p4"}));
    const QByteArray html = saveAsHtml(dst, QStringLiteral("end.html"));
    EXPECT_TRUE(html.contains("<b>7.p2</b>")) << html.constData();

    // With no paragraph in front, or a table there, or a copy starting in a cell, the paragraphs are counted.
    WordDoc empty = WordDoc::createHidden();
    src.copyParagraphsToEnd(1, 2, empty, 1, QStringLiteral("1."));
    EXPECT_EQ(empty.text(), wordText({"1.．p1", "2、p2", ""}));

    const QString tables = path(QStringLiteral("tables.html"));
    ASSERT_NO_FATAL_FAILURE(test::writeFile(tables, "<html><head><meta charset=\"utf-8\"></head><body><p>t0</p><table><tr><td>3．c1</td><td>c2</td></tr>"
            "</table><p>t1</p></body></html>"));
    WordDoc withTable = WordDoc::open(tables);
    ASSERT_EQ(withTable.text(), QStringLiteral("t0\r3．c1\r\x07" "c2\r\x07\r\x07t1\r"));
    src.copyParagraphsToEnd(3, 3, withTable, 1, QStringLiteral("5.")); // the last paragraph follows the table
    EXPECT_EQ(withTable.text(), QStringLiteral("t0\r3．c1\r\x07" "c2\r\x07\r\x07" "5.3\rt1\r"));
    WordDoc fromCell = WordDoc::createHidden();
    fromCell.setText(QStringLiteral("h\r"));
    withTable.copyParagraphsToEnd(2, 2, fromCell, 2, QStringLiteral("6."));
    EXPECT_EQ(fromCell.text(), QStringLiteral("h\r6.c1\r\r"));

    // Paragraphs that do not exist are refused and nothing is copied.
    EXPECT_THROW(src.copyParagraphsToEnd(4, 5, dst, 0, QString()), quor::Error);
    EXPECT_THROW(src.fetchParagraphs({0}), quor::Error);
    EXPECT_EQ(dst.text(), wordText({"head", "7.p2", "p3", "", "8.", ""}));
}

TEST_F(WordDocTest, FormattingReachesTheSavedFile)
{
    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("title\rbody text\rplain"));
    d.setAlignment(1, Align::Center);
    d.setFontSize(1, 20);
    d.setBold(DocRange{6, 10}, true); // "body"
    const QByteArray html = saveAsHtml(d, QStringLiteral("fmt.html"));
    EXPECT_TRUE(html.contains("<b>body</b> text")) << html.constData();
    EXPECT_TRUE(html.contains("center")) << html.constData();
    EXPECT_TRUE(html.contains("20pt")) << html.constData();

    // A range over several paragraphs: from inside the first to inside the last, and every paragraph it
    // touches for the alignment.
    WordDoc m = WordDoc::createHidden();
    m.setText(QStringLiteral("title\rbody text\rplain\rlast"));
    m.setColor(DocRange{2, 19}, 255); // "tle" to "pla"
    m.setAlignment(DocRange{8, 17}, Align::Right);
    const QString across = QString::fromUtf8(saveAsHtml(m, QStringLiteral("across.html")));
    const QRegularExpression paragraph(QStringLiteral("<p([^>]*)>(.*?)</p>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression red(QStringLiteral("<font color=\"#ff0000\">([^<]*)</font>"));
    const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QStringList seen; // alignment|text|red text
    for (auto it = paragraph.globalMatch(across); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        QString coloured;
        for (auto r = red.globalMatch(p.captured(2)); r.hasNext();)
            coloured += r.next().captured(1);
        seen << QStringList{p.captured(1).contains(QLatin1String("right")) ? QStringLiteral("right") : QString(),
                            QString(p.captured(2)).remove(tags).simplified(), coloured.simplified()}
                    .join(QLatin1Char('|'));
    }
    EXPECT_EQ(seen, QStringList({"|title|tle", "right|body text|body text", "right|plain|pla", "|last|"}))
        << across.toStdString();

    // A whole new text in one colour and size (a failure shown in a pane): every paragraph of it.
    m.setText(QStringLiteral("出错\r第二行"), 255, 22);
    EXPECT_EQ(m.text(), wordText({"出错", "第二行"}));
    const QString failure = QString::fromUtf8(saveAsHtml(m, QStringLiteral("failure.html")));
    EXPECT_EQ(failure.count(QStringLiteral("22pt")), 2) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QRegularExpression(QStringLiteral("ff0000[^/]*22pt[^/]*出错"))) &&
                failure.contains(QRegularExpression(QStringLiteral("ff0000[^/]*22pt[^/]*第二行"))))
        << failure.toStdString();
}

TEST_F(WordDocTest, SaveAsWord97AndReopenWhateverTheExtension)
{
    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("第一段\rsecond"));
    const QString doc = path(QStringLiteral("saved.doc"));
    d.saveAsWord97(doc);
    // An OpenDocument file under a .doc name.
    const QString odt = path(QStringLiteral("really-odt.doc"));
    d.saveAs(odt, QStringLiteral("writer8"));
    d.close();

    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));
    QFile o(odt);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.read(2), QByteArray("PK"));

    for (const QString& p : {doc, odt}) {
        WordDoc r = WordDoc::open(p, true, true);
        EXPECT_EQ(r.text(), wordText({"第一段", "second"})) << p.toStdString();
        r.close();
    }
    try {
        WordDoc::open(path(QStringLiteral("missing.doc")));
        FAIL() << "opened a missing file";
    } catch (const quor::Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("missing.doc"))) << e.text().toStdString();
    }
}

TEST_F(WordDocTest, DocumentsShowInTopLevelFrames)
{
    WordDoc hidden = WordDoc::createHidden();
    EXPECT_FALSE(hidden.isVisible());
    hidden.show();
    EXPECT_TRUE(hidden.isVisible());
    WordDoc visible = WordDoc::createVisible();
    EXPECT_TRUE(visible.isVisible());
    // Several documents live side by side in the one office.
    visible.setText(QStringLiteral("v"));
    hidden.setText(QStringLiteral("h"));
    EXPECT_EQ(visible.text(), wordText({"v"}));
    EXPECT_EQ(hidden.text(), wordText({"h"}));
    visible.close();
    hidden.close();
    EXPECT_FALSE(visible.isVisible());
}

TEST_F(WordDocTest, KilledOfficeRestartsOnNextUse)
{
    OfficeApp& app = OfficeApp::instance();
    WordDoc d = WordDoc::createHidden();
    ASSERT_TRUE(d.answers());
    const quint64 gen = app.generation();
    const qint64 pid = app.processId();
    ASSERT_NO_FATAL_FAILURE(test::killTestOffice());
    EXPECT_FALSE(d.answers());

    WordDoc fresh = WordDoc::createHidden();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
    EXPECT_NE(app.processId(), pid);
    fresh.setText(QStringLiteral("alive"));
    EXPECT_EQ(fresh.text(), wordText({"alive"}));
    EXPECT_FALSE(d.answers());
    EXPECT_THROW(d.text(), quor::Error);
    d.close(); // a dead document closes quietly
}

// The program hears of an office that ended by itself at once, from its event loop, with no call of its
// own; once, however many ways it learns it; and never of an office it quit itself.
TEST_F(WordDocTest, AnOfficeThatEndsIsToldOnceAndAQuitIsNot)
{
    OfficeApp& app = OfficeApp::instance();
    WordDoc d = WordDoc::createHidden();
    ASSERT_TRUE(d.answers());
    // Ends of offices that earlier tests killed are told before this listener comes.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    int heard = 0, heardByGone = 0;
    QObject listener;
    app.onEnded(&listener, [&] { ++heard; });
    {
        QObject gone;
        app.onEnded(&gone, [&] { ++heardByGone; });
    }
    const auto waitToHear = [&](int count) {
        QElapsedTimer t;
        t.start();
        while (heard < count && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    };

    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    waitToHear(1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardByGone, 0);
    // The next start and a failing call know it too: still one end.
    WordDoc fresh = WordDoc::createHidden();
    fresh.setText(QStringLiteral("alive"));
    try {
        d.text();
        ADD_FAILURE() << "a call to an office that is gone returned";
    } catch (const quor::Error& e) {
        EXPECT_FALSE(e.text().contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << e.text().toStdString();
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);

    // Ours to end: nothing to tell.
    app.quit();
    app.ensureRunning();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);

    // Found by a use before its process was seen to end: told all the same.
    ASSERT_NO_FATAL_FAILURE(test::killTestOffice());
    app.ensureRunning();
    waitToHear(2);
    EXPECT_EQ(heard, 2);
}

// An office stopped in the middle of a call (here by SIGSTOP, as a deadlock inside it would) uses no
// processor time: the call fails as one to an office that no longer answers instead of waiting for
// ever, saying so once, and the next use starts a new office. So does a new document's call.
TEST_F(WordDocTest, AStoppedOfficeEndsTheWaitingCallAndRestarts)
{
    OfficeApp& app = OfficeApp::instance();
    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("before"));
    const struct {
        const char* name;
        std::function<void()> call;
        QString failure;
    } cases[] = {
        {"a document's call", [&] { d.setText(QStringLiteral("never stored")); }, QStringLiteral("设置文档文本失败")},
        {"a new document", [] { WordDoc::createHidden(); }, QStringLiteral("新建文档失败")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.ensureRunning();
        const quint64 gen = app.generation();
        const int ended = app.stalledOfficesEnded();
        app.setCallStallMs(1000);
        ASSERT_NO_FATAL_FAILURE(test::stopTestOffice());
        try {
            c.call();
            ADD_FAILURE() << "the call returned from a stopped office";
        } catch (const OfficeGone& e) {
            // The call cut short may be the one that asks whether the office still answers, which says more.
            EXPECT_TRUE(e.text().startsWith(c.failure + QStringLiteral("：") + kOfficeGoneText))
                << e.text().toStdString();
            EXPECT_EQ(e.text().count(kOfficeGoneText), 1) << e.text().toStdString();
        }
        app.setCallStallMs(0);
        EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
        EXPECT_FALSE(d.answers());

        WordDoc fresh = WordDoc::createHidden();
        fresh.setText(QStringLiteral("alive"));
        EXPECT_EQ(fresh.text(), wordText({"alive"}));
        EXPECT_GT(app.generation(), gen);
        fresh.close();
    }
}

// A start on a busy computer is slow but keeps working: it is waited for. A start that stopped working is
// given up. The office here is a script, and the start may go one second without work:
// - one that works for four seconds and then waits for ever: given up after its work;
// - one that first spins at idle priority on one processor that a busy loop of its own session (so of its
//   scheduling group) but not of its process group holds for four seconds: it gains no clock tick there,
//   yet it waits for a processor, not for nothing; the real office then starts.
TEST_F(WordDocTest, AStartIsWaitedForWhileTheOfficeWorks)
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;
    const QString gate = path(QStringLiteral("gate"));
    const struct {
        const char* name;
        QString script;
        bool starts;
    } cases[] = {
        {"works, then waits for ever",
         QStringLiteral("#!/bin/bash\nwhile [ $SECONDS -lt 4 ]; do :; done\nexec sleep 600\n"), false},
        {"waits for a processor",
         QStringLiteral("#!/bin/bash\n"
                        "set -m\n"
                        "taskset -c %1 bash -c 'end=$((SECONDS+4)); while [ $SECONDS -lt $end ]; do :; done; "
                        "touch \"$1\"' busy '%2' &\n"
                        "set +m\n"
                        "taskset -c %1 chrt -i 0 bash -c 'while [ ! -e \"$1\" ]; do :; done' starved '%2'\n"
                        "exec '%3' \"$@\"\n")
             .arg(cpu)
             .arg(gate, OfficeApp::officeProgram()),
         true},
    };
    OfficeApp& app = OfficeApp::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = path(QStringLiteral("office"));
        ASSERT_NO_FATAL_FAILURE(test::writeFile(script, c.script.toUtf8()));
        ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
        app.quit();
        app.setStartProgram(script, 1000);
        QElapsedTimer t;
        t.start();
        QString error;
        try {
            app.ensureRunning();
        } catch (const quor::Error& e) {
            error = e.text();
        }
        EXPECT_GE(t.elapsed(), 3000);
        if (c.starts) {
            EXPECT_EQ(error, QString());
            EXPECT_TRUE(app.answers());
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("内没有响应"))) << error.toStdString();
            EXPECT_FALSE(app.answers());
            EXPECT_EQ(app.processId(), 0);
        }
        app.setStartProgram(QString());
    }
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
}

// The user reads the office layer's failures in the error box: a Chinese sentence saying what failed, the
// cause (ours in Chinese, the office's own text as it came) after it.
TEST_F(WordDocTest, FailuresAreChineseSentencesWithTheirCause)
{
    WordDoc one = WordDoc::createHidden();
    one.setText(QStringLiteral("一段"));
    WordDoc closed = WordDoc::createHidden();
    closed.close();
    const QString missing = path(QStringLiteral("missing.doc"));
    // A folder that cannot be made: a file holds its name.
    const QString blocker = makeDoc(QStringLiteral("blocker.doc"), QStringLiteral("x"));
    const QString underFile = blocker + QStringLiteral("/x.doc");
    const struct {
        const char* name;
        std::function<void()> step;
        QString text;   // the whole text, or
        QString prefix; // its beginning, followed by the office's own detail
    } cases[] = {
        {"closed", [&] { closed.text(); }, QStringLiteral("读取文档文本失败：文档已关闭"), {}},
        {"paragraph", [&] { one.paragraphText(9); }, QStringLiteral("读取第9段失败：第9段不存在（文档共有1段）"), {}},
        {"range", [&] { one.setBold(DocRange{3, 1}, true); }, QStringLiteral("设置粗体失败：范围的终点在起点之前"), {}},
        {"missing insert", [&] { one.insertFile(missing); }, QStringLiteral("插入文件“missing.doc”失败：文件不存在"), {}},
        {"missing open", [&] { WordDoc::open(missing); },
         QStringLiteral("打开文件“%1”失败：文件不存在").arg(missing), {}},
        {"office's own", [&] { one.saveAsWord97(underFile); }, {}, QStringLiteral("另存为“%1”失败：").arg(underFile)},
    };
    for (const auto& c : cases) {
        try {
            c.step();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const quor::Error& e) {
            if (!c.text.isEmpty()) {
                EXPECT_EQ(e.text(), c.text) << c.name;
            } else {
                EXPECT_TRUE(e.text().startsWith(c.prefix)) << c.name << ": " << e.text().toStdString();
                EXPECT_GT(e.text().size(), c.prefix.size()) << c.name << ": no detail";
            }
        }
    }
    one.close();
}

// The office shows its dialogs and messages in Chinese: its language pack is chosen in the profile, also
// over an earlier choice there.
TEST_F(WordDocTest, TheOfficeSpeaksChinese)
{
    OfficeApp& app = OfficeApp::instance();
    app.ensureRunning();
    EXPECT_EQ(app.uiLocale(), QStringLiteral("zh-CN"));

    const QString profile = app.profileDir();
    ASSERT_TRUE(changeProfileValue(QStringLiteral("zh-CN"), QStringLiteral("en-US")));

    app.ensureRunning();
    EXPECT_EQ(app.uiLocale(), QStringLiteral("zh-CN"));
    EXPECT_EQ(app.profileDir(), profile);
}

// An office whose profile has not recorded its version runs its graphics self-test as it starts (it leaves
// its log in the profile): seconds of drawing for the display server, which a loaded computer gives little
// of a processor, and the first document's window waits for all of it. A new profile's first start runs
// none.
TEST_F(WordDocTest, ANewProfileStartsWithoutTheGraphicsSelfTest)
{
    OfficeApp& app = OfficeApp::instance();
    app.ensureRunning();
    if (app.headless())
        GTEST_SKIP() << "the office draws nothing without a display";
    const QString profile = app.profileDir();
    app.quit();
    ASSERT_TRUE(QDir(profile).removeRecursively());

    WordDoc d = WordDoc::createHidden();
    d.setText(QStringLiteral("first"));
    EXPECT_EQ(d.text(), wordText({"first"}));
    d.close();
    ASSERT_EQ(app.profileDir(), profile);
    EXPECT_TRUE(QFileInfo::exists(profile + QStringLiteral("/user/registrymodifications.xcu")));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/user/GraphicsRenderTests.log")));
}

// An office that ends by itself (a crash) writes to no log of ours: the program says so on its standard
// error, with the office's exit status, once it notices the end.
TEST_F(WordDocTest, AnOfficeThatCrashesIsToldOnStandardError)
{
    OfficeApp& app = OfficeApp::instance();
    app.ensureRunning();
    const auto group = pid_t(app.processId());
    pid_t office = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "soffice.bin"
            && ::getpgid(pid.toInt()) == group)
            office = pid.toInt();
    }
    ASSERT_GT(office, 0) << "no office process in the group";
    QTemporaryFile log;
    ASSERT_TRUE(log.open());
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(log.handle(), 2);
    ::kill(office, SIGSEGV);
    QElapsedTimer t;
    t.start();
    // Each look reaps the office once it has ended.
    while ((app.answers() || app.exitStatus() < 0) && t.elapsed() < 60000)
        QThread::msleep(50);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ASSERT_FALSE(app.answers());
    const int status = app.exitStatus();
    EXPECT_GT(status, 0) << "a crash is no clean end";
    log.seek(0);
    EXPECT_TRUE(log.readAll().contains("quor: the office ended by itself (status " + QByteArray::number(status) + ")"));
    app.ensureRunning(); // the next use starts a new office
    EXPECT_TRUE(app.answers());
}

// The Basic library of ours in the office's profile, damaged between two runs (marked read-only, its
// files made read-only, or its folder gone): the next office works with our modules all the same, without
// a refusal or a box of its own. Each office of these ends by itself, cleanly.
TEST_F(WordDocTest, ADamagedBasicLibraryInTheProfileIsPutRight)
{
    OfficeApp& app = OfficeApp::instance();
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone ? "folder gone" : "read-only");
        {
            WordDoc d = WordDoc::createHidden();
            d.setText(QStringLiteral("before"));
            ASSERT_EQ(d.text(), wordText({"before"}));
            d.close();
        }
        const QString profile = app.profileDir();
        app.quit();
        EXPECT_EQ(app.exitStatus(), 0) << "how the office ended";
        const QString basic = profile + QStringLiteral("/user/basic");
        const QString library = basic + QStringLiteral("/QuorOffice");
        ASSERT_TRUE(QFileInfo::exists(library + QStringLiteral("/script.xlb"))) << "the office kept no library";
        if (folderGone) {
            ASSERT_TRUE(QDir(library).removeRecursively());
        } else {
            for (const QString& list :
                 {basic + QStringLiteral("/script.xlc"), library + QStringLiteral("/script.xlb")}) {
                QFile f(list);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                QString xml = QString::fromUtf8(f.readAll());
                f.close();
                xml.replace(QStringLiteral("library:readonly=\"false\""), QStringLiteral("library:readonly=\"true\""));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(xml.toUtf8());
            }
            for (const QString& file : QDir(library).entryList(QDir::Files))
                ASSERT_TRUE(QFile::setPermissions(library + QLatin1Char('/') + file, QFile::ReadOwner));
            ASSERT_TRUE(QFile::setPermissions(library, QFile::ReadOwner | QFile::ExeOwner));
        }

        WordDoc d = WordDoc::createHidden();
        d.setText(QStringLiteral("after"));
        EXPECT_EQ(d.text(), wordText({"after"}));
        d.close();
    }
}

bool inMemory(const QString& path)
{
    struct statfs fs {};
    return ::statfs(QFile::encodeName(path).constData(), &fs) == 0 &&
           (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

// The office's temporary files (its Word 97 writer syncs each one) go to a folder in memory that is this
// user's alone; what a killed office left there goes at the next start, the folder with the office. A
// link planted where the user's folder would be is passed over.
TEST_F(WordDocTest, TheOfficeKeepsItsTemporaryFilesInAMemoryFolderOfItsOwn)
{
    if (!inMemory(QStringLiteral("/dev/shm"))) {
        GTEST_SKIP() << "no folder in memory on this computer";
    }
    const auto ownedAlone = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    };
    OfficeApp& app = OfficeApp::instance();
    app.ensureRunning();
    const QString temp = app.tempDir();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(inMemory(temp)) << temp.toStdString();
    EXPECT_TRUE(ownedAlone(QFileInfo(temp).absolutePath())) << temp.toStdString();
    makeDoc(QStringLiteral("stored.doc"), QStringLiteral("存"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("stored.doc"))).size() > 0);

    QFile left(temp + QStringLiteral("/left-by-a-killed-office"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    ASSERT_NO_FATAL_FAILURE(test::killTestOffice());
    app.ensureRunning();
    EXPECT_EQ(app.tempDir(), temp);
    EXPECT_FALSE(left.exists());
    app.quit();
    EXPECT_FALSE(QFileInfo::exists(temp));

    QTemporaryDir runtime(QStringLiteral("/dev/shm/quor-test-XXXXXX"));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(runtime.isValid() && elsewhere.isValid());
    const QString own = runtime.filePath(QStringLiteral("quor-office-%1").arg(::getuid()));
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "a link planted" : "the user's runtime folder");
        if (planted) {
            ASSERT_TRUE(QFile::link(elsewhere.path(), own));
        }
        app.ensureRunning();
        const QString t = app.tempDir();
        EXPECT_TRUE(inMemory(t)) << t.toStdString();
        EXPECT_EQ(t.startsWith(own + QLatin1Char('/')), !planted) << t.toStdString();
        makeDoc(QStringLiteral("again.doc"), QStringLiteral("存"));
        app.quit();
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        if (planted)
            QFile::remove(own);
        else
            QDir(own).removeRecursively();
    }
    if (runtimeBefore.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}

// A new document saved in no named format (the office's 保存 of a document the programs made) is a
// Word 97 file, also when the profile chose the office's own format before.
TEST_F(WordDocTest, NewDocumentsSaveAsWord97ByDefault)
{
    const auto savedHead = [&](const QString& name) {
        WordDoc d = WordDoc::createHidden();
        d.setText(QStringLiteral("默认格式"));
        d.saveAs(path(name), QString());
        d.close();
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.read(4);
    };
    const QByteArray word97("\xD0\xCF\x11\xE0", 4); // the compound file of a .doc; the office's own is a zip
    EXPECT_EQ(savedHead(QStringLiteral("a.doc")), word97);

    ASSERT_TRUE(changeProfileValue(QStringLiteral("MS Word 97"), QStringLiteral("writer8")));
    OfficeApp::instance().ensureRunning();
    EXPECT_EQ(savedHead(QStringLiteral("b.doc")), word97);
}

} // namespace
