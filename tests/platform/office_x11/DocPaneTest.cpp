// Embedded Writer panes on a real X server: keys go through X (xdotool), as a user's would.
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"
#include "platform/office/SheetDoc.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "support/OfficeTestEnv.h"
#include "support/X11Windows.h"

#include <QAction>
#include <cmath>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace quor;
using namespace quor::office;
using quor::test::waitFor;
using quor::test::xDescendants;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// Runs xdotool with the arguments; it sends through XTEST, like a real keyboard and mouse.
void xdo(const QStringList& args)
{
    QApplication::processEvents();
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Let the office take the events in.
    waitFor([] { return false; }, 300);
}

void clickInto(QWidget& w)
{
    const QPoint c = w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2));
    xdo({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    // Keys sent before the office has taken the focus from the click would go to our window instead.
    ASSERT_TRUE(waitFor([&] { return test::xFocusWithin(w.winId()); }));
}

class DocPaneTest : public ::testing::Test {
protected:
    QString writeRtf(const QString& name, const QByteArray& body)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\n" + body + "}\n");
        return path;
    }

    // An RTF file of the paragraphs (separated by "\r"); the office reads it like any Word file.
    QString makeDoc(const QString& name, const QString& text)
    {
        QByteArray body;
        for (const QChar ch : text) {
            if (ch == QLatin1Char('\r'))
                body += "\\par\n";
            else if (ch.unicode() < 128)
                body += char(ch.unicode());
            else
                body += "\\u" + QByteArray::number(qint16(ch.unicode())) + "?";
        }
        return writeRtf(name, body);
    }

    // "开头", a 2 x 2 table, "结尾".
    QString makeTableDoc()
    {
        return writeRtf("table.rtf", "\\u24320?\\u22836?\\par\n"
                                     "\\trowd\\cellx2000\\cellx4000\\intbl 1\\cell\\intbl A\\cell\\row\n"
                                     "\\trowd\\cellx2000\\cellx4000\\intbl 2\\cell\\intbl B\\cell\\row\n"
                                     "\\pard \\u32467?\\u23614?\\par\n");
    }

    void showWindow(const QSize& size)
    {
        window.resize(size);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
        QApplication::processEvents();
    }

    // A pane at geometry in the shown test window.
    DocPane& showPane(const QRect& geometry, const QSize& windowSize)
    {
        auto* pane = new DocPane(&window);
        pane->setGeometry(geometry);
        showWindow(windowSize);
        return *pane;
    }

    // A pane showing one paragraph, marked unchanged, clicked into.
    DocPane& markedPaneWithTheKeyboard(const QString& name)
    {
        EXPECT_TRUE(test::programInstalled("xdotool"));
        DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
        pane.load(makeDoc(name, QStringLiteral("第一段")));
        pane.setModified(false);
        clickInto(pane);
        return pane;
    }

    QTemporaryDir dir;
    QWidget window;
};

TEST_F(DocPaneTest, TypedKeysChangeTheDocumentAndSaveKeepsThem)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    const QString file = makeDoc("typed.rtf", "第一段\r第二段");
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    pane.load(file);
    ASSERT_TRUE(pane.hasDocument());
    EXPECT_EQ(pane.documentText(), "第一段\n第二段");
    EXPECT_FALSE(pane.isModified());

    clickInto(pane);
    xdo({"type", "--delay", "30", "xyz"});
    // Where the cursor lands depends on the click; what matters is that the keys reach the document.
    EXPECT_TRUE(waitFor([&] { return pane.documentText().contains("xyz"); })) << pane.documentText().toStdString();
    const QString typed = pane.documentText();
    EXPECT_TRUE(pane.isModified());

    // Saved as Word 97: the file starts with the compound-document signature and holds the typed keys.
    const QString saved = dir.filePath("saved.doc");
    pane.save(saved);
    EXPECT_TRUE(pane.hasDocument());
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(savedFile.read(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    savedFile.close();

    // Loading the next file discards the changes without the office asking anything.
    pane.load(saved);
    EXPECT_EQ(pane.documentText(), typed);
    EXPECT_EQ(QString(typed).remove("xyz"), "第一段\n第二段");
    EXPECT_FALSE(pane.isModified());
    pane.close();
    EXPECT_FALSE(pane.hasDocument());
    EXPECT_THROW(pane.selectionText(), Error);
}

// Read-only, the office itself refuses the user's keys, while the program still fills the document; writable
// again, the keys come through.
TEST_F(DocPaneTest, AReadOnlyPaneTakesNoTypingButTheProgramsText)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    pane.setDocument(WordDoc::createHidden());
    pane.setReadOnly(true);
    EXPECT_TRUE(pane.isReadOnly());
    pane.document().setText(QStringLiteral("只读的题"));
    pane.setModified(false);
    clickInto(pane);
    xdo({"type", "--delay", "30", "Qq"});
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(pane.documentText(), QStringLiteral("只读的题"));
    EXPECT_FALSE(pane.isModified());
    // Each load keeps the view read-only.
    pane.load(makeDoc("next.rtf", QStringLiteral("下一题")));
    clickInto(pane);
    xdo({"type", "--delay", "30", "Qq"});
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(pane.documentText(), QStringLiteral("下一题"));

    pane.setReadOnly(false);
    pane.document().setText(QStringLiteral("可写的题"));
    clickInto(pane);
    xdo({"type", "--delay", "30", "Q"});
    EXPECT_TRUE(waitFor([&] { return pane.documentText().contains(QLatin1Char('Q')); }))
        << pane.documentText().toStdString();
}

TEST_F(DocPaneTest, TheModifiedMarkCanBeSetAndCleared)
{
    DocPane& pane = showPane(QRect(0, 0, 400, 300), QSize(400, 300));
    pane.load(makeDoc("mark.rtf", "一段"));
    EXPECT_FALSE(pane.isModified());
    // A change made by the program counts like a typed one, until the program says otherwise.
    pane.document().setText(QStringLiteral("程序写的"));
    EXPECT_TRUE(pane.isModified());
    pane.setModified(false);
    EXPECT_FALSE(pane.isModified());
    EXPECT_EQ(pane.documentText(), "程序写的");
    pane.setModified(true);
    EXPECT_TRUE(pane.isModified());
    pane.close();
    EXPECT_THROW(pane.setModified(false), Error);
}

TEST_F(DocPaneTest, FilesThePaneCannotShowAreRefused)
{
    DocPane& pane = showPane(QRect(0, 0, 400, 300), QSize(400, 300));
    EXPECT_THROW(pane.load(dir.filePath("missing.doc")), Error);
    EXPECT_FALSE(pane.hasDocument());

    // Plain text is read as a text document, never through a spreadsheet import (whose dialog would block).
    QFile csv(dir.filePath("table.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("1,2\n3,4\n");
    csv.close();
    pane.load(csv.fileName());
    EXPECT_EQ(pane.documentText(), "1,2\n3,4");

    // A workbook is refused, and the pane is left empty.
    SheetDoc book = SheetDoc::create(false);
    book.setCell(1, 1, 1, "x");
    book.saveAs(dir.filePath("book.xlsx"));
    book.close();
    EXPECT_THROW(pane.load(dir.filePath("book.xlsx")), Error);
    EXPECT_FALSE(pane.hasDocument());
    EXPECT_THROW(pane.save(dir.filePath("out.doc")), Error);
    // and takes the next document as usual
    pane.newDocument();
    EXPECT_TRUE(pane.hasDocument());
}

TEST_F(DocPaneTest, BarsRulersZoomAndPageBoundaries)
{
    DocPane& pane = showPane(QRect(0, 0, 700, 500), QSize(700, 500));
    pane.newDocument();
    EXPECT_FALSE(pane.visibleBars().isEmpty());

    pane.setBars(false);
    EXPECT_EQ(pane.visibleBars(), QStringList());
    pane.setBars(true);
    const QStringList shown = pane.visibleBars();
    for (const char* bar : {"private:resource/menubar/menubar", "private:resource/toolbar/standardbar",
                            "private:resource/toolbar/textobjectbar", "private:resource/statusbar/statusbar",
                            "rulers"})
        EXPECT_TRUE(shown.contains(bar)) << bar;

    pane.setPageBoundaries(false);
    EXPECT_FALSE(pane.pageBoundaries());
    pane.setZoom(150);
    EXPECT_EQ(pane.zoom(), 150);
    // Page-width zoom follows the pane's width.
    pane.setPageWidthZoom();
    const int wide = pane.zoom();
    pane.resize(350, 500);
    EXPECT_TRUE(waitFor([&] { return pane.zoom() < wide; })) << wide << " " << pane.zoom();

    // The view settings outlive a load: the next document shows the same way.
    pane.setBars(false);
    pane.setZoom(90);
    pane.load(makeDoc("next.rtf", "下一个"));
    EXPECT_EQ(pane.visibleBars(), QStringList());
    EXPECT_FALSE(pane.pageBoundaries());
    EXPECT_EQ(pane.zoom(), 90);
    pane.setPageBoundaries(true);
    EXPECT_TRUE(pane.pageBoundaries());

    // Files going in leave no progress bar behind in a pane without bars.
    const QString word = dir.filePath(QStringLiteral("q.doc"));
    {
        WordDoc q = WordDoc::createHidden();
        q.setText(QStringLiteral("题干"));
        q.saveAsWord97(word);
        q.close();
    }
    WordDoc doc = pane.document();
    for (int i = 0; i < 3; ++i) {
        doc.appendFile(word);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(pane.visibleBars(), QStringList());
}

// A zoomed page wider than the pane is scrolled to the middle of its width: as much of it hidden on
// the left as on the right.
TEST_F(DocPaneTest, ScrollsToTheHorizontalMiddle)
{
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    // An A4 page (11,906 twips wide) at 90 %: wider than 600 pixels.
    pane.load(writeRtf("wide.rtf", "\\paperw11906\\paperh16838 \\u20013?\\par\n"));
    pane.setZoom(90);
    QApplication::processEvents();
    const QRect before = pane.visibleArea();
    ASSERT_LT(before.width(), 11906) << before.width();
    pane.scrollToHorizontalMiddle();
    QRect after;
    // The document is the page and a border on each side; the view's left edge lies as far from
    // the document's left as its right edge from the document's right, within a border.
    const int border = 284;
    const int docWidth = 11906 + 2 * border;
    const int middle = (docWidth - before.width()) / 2;
    EXPECT_TRUE(waitFor([&] {
        after = pane.visibleArea();
        return std::abs(after.left() - middle) <= border;
    })) << before.left() << " -> " << after.left() << ", middle " << middle << ", visible width " << after.width();
    EXPECT_EQ(after.width(), before.width());
    EXPECT_GT(after.left(), before.left() + border);
    EXPECT_EQ(pane.zoom(), 90);
}

TEST_F(DocPaneTest, OfficeWindowOverhangsThePaneAndFollowsItsSize)
{
    ASSERT_TRUE(test::programInstalled("xwininfo"));
    DocPane& pane = showPane(QRect(10, 10, 400, 200), QSize(800, 600));
    pane.newDocument();
    // On the X server: a window of ours at the offset in the pane, and the office's window filling it.
    const auto onServer = [&](const QRect& box) {
        const QList<QRect> windows = xDescendants(pane.winId());
        return windows.contains(box) && windows.contains(QRect(QPoint(0, 0), box.size()));
    };
    // 3 pixels beyond every edge, so the office window's border is out of sight.
    EXPECT_TRUE(waitFor([&] { return onServer(QRect(-3, -3, 406, 206)); }));

    pane.resize(500, 300);
    EXPECT_TRUE(waitFor([&] { return onServer(QRect(-3, -3, 506, 306)); }));

    // The preview pane's placement: 8 pixels hidden above, 3 on the other sides.
    pane.setOverhang(QMargins(3, 8, 3, 3));
    EXPECT_TRUE(waitFor([&] { return onServer(QRect(-3, -8, 506, 311)); }));
    EXPECT_EQ(pane.documentText(), QString());
}

TEST_F(DocPaneTest, TwoPanesInOneWindowAreIndependent)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    auto* layout = new QHBoxLayout(&window);
    auto* left = new DocPane;
    auto* right = new DocPane;
    layout->addWidget(left);
    layout->addWidget(right);
    showWindow(QSize(1000, 500));
    left->load(makeDoc("left.rtf", "左边"));
    right->load(makeDoc("right.rtf", "右边"));
    left->setBars(false);

    // Where each cursor lands depends on the click; what matters is which pane the keys reach.
    const auto typedInto = [](const QString& text, const QString& original, const QString& key) {
        return text.contains(key) && QString(text).remove(key) == original;
    };
    clickInto(*right);
    xdo({"type", "--delay", "30", "R"});
    EXPECT_TRUE(waitFor([&] { return typedInto(right->documentText(), "右边", "R"); }))
        << right->documentText().toStdString();
    const QString rightText = right->documentText();
    clickInto(*left);
    xdo({"type", "--delay", "30", "L"});
    EXPECT_TRUE(waitFor([&] { return typedInto(left->documentText(), "左边", "L"); }))
        << left->documentText().toStdString();
    EXPECT_EQ(right->documentText(), rightText);

    // Bars are switched per pane.
    EXPECT_EQ(left->visibleBars(), QStringList());
    EXPECT_FALSE(right->visibleBars().isEmpty());

    // Closing one pane leaves the other working.
    delete left;
    EXPECT_EQ(right->documentText(), rightText);
}

TEST_F(DocPaneTest, SelectionTextAndTablesFollowWordsRules)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 700, 500), QSize(700, 500));
    pane.load(makeTableDoc());
    clickInto(pane);

    struct Case {
        const char* keys;
        QString text;
        QList<TextGrid> tables;
    };
    const TextGrid table{{"1", "A"}, {"2", "B"}};
    const QString tableText = QStringLiteral("1\r\x07" "A\r\x07\r\x07" "2\r\x07" "B\r\x07\r\x07");
    const Case cases[] = {
        // part of the first paragraph
        // (ctrl+Home inside a table goes to the table's start first)
        {"ctrl+Home ctrl+Home ctrl+Home shift+Right", "开", {}},
        // the cursor inside a cell: that table
        {"ctrl+Home ctrl+Home ctrl+Home Down", "", {table}},
        // text inside a cell
        {"ctrl+Home ctrl+Home ctrl+Home Down shift+End", "1", {table}},
        // everything: paragraph, table, paragraph
        {"ctrl+Home ctrl+Home ctrl+Home ctrl+a", "开头\r" + tableText + "结尾", {table}},
        // the last paragraph alone
        {"ctrl+End ctrl+End ctrl+End shift+Home", "结尾", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        xdo(QStringList{"key"} + QString::fromLatin1(c.keys).split(QLatin1Char(' ')));
        EXPECT_EQ(pane.selectionText(), c.text);
        EXPECT_EQ(pane.selectedTables(), c.tables);
    }
}

// The office brings its table bar up by itself while the cursor stands in a table; a pane that keeps its
// bars hidden shows none, then or later.
TEST_F(DocPaneTest, ACursorInATableBringsNoBarIntoAPaneWithoutBars)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 700, 500), QSize(700, 500));
    pane.setBars(false);
    pane.load(makeTableDoc());
    clickInto(pane);
    xdo({"key", "ctrl+Home", "ctrl+Home", "ctrl+Home", "Down"});
    ASSERT_EQ(pane.selectedTables().size(), 1);
    // The office shows its bars for the context once it is idle.
    waitFor([] { return false; }, 2000);
    EXPECT_EQ(pane.visibleBars().join(' ').toStdString(), "");
    xdo({"key", "Down", "Right"});
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(pane.visibleBars().join(' ').toStdString(), "");
}

TEST_F(DocPaneTest, ThePanesDocumentIsAWordDoc)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    EXPECT_TRUE(pane.document().isNull());
    pane.load(makeDoc("shown.rtf", "第一段\r第二段"));
    WordDoc doc = pane.document();
    ASSERT_TRUE(doc.answers());
    // Read on screen: nothing may wait for ever on a visible office.
    EXPECT_EQ(doc.text(), "第一段\r第二段\r");
    EXPECT_EQ(doc.paragraphCount(), 2);

    // Changes made through the handle are what the pane shows, and the other way round.
    WordDoc part = WordDoc::createHidden();
    part.setText("插入的");
    part.saveAsWord97(dir.filePath("inserted.doc"));
    part.close();
    doc.insertFile(dir.filePath("inserted.doc"), 2, Place::After);
    EXPECT_EQ(pane.documentText(), "第一段\n第二段\n插入的");
    clickInto(pane);
    xdo({"key", "ctrl+End"});
    xdo({"type", "--delay", "30", "Z"});
    EXPECT_TRUE(waitFor([&] { return doc.text() == "第一段\r第二段\r插入的Z\r"; })) << doc.text().toStdString();
    EXPECT_EQ(doc.replaceAll("^p第二段", "+"), 1);
    EXPECT_EQ(pane.documentText(), "第一段+\n插入的Z");

    // Closed through the handle: the pane shows nothing any more.
    doc.close();
    EXPECT_FALSE(pane.hasDocument());
    EXPECT_TRUE(pane.document().isNull() || !pane.document().answers());
}

// What the program shows in a pane is no edit of the user's, however it came there: Ctrl+Z pressed in the
// pane, however often, stops at it, and one typed key is taken back by one Ctrl+Z. Each showing follows
// the one before in the same pane, whose keys went into its undo history.
TEST_F(DocPaneTest, UndoInAPaneStopsAtWhatTheProgramShowed)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    const QString file = makeDoc("question.rtf", "第1题 计算\r一加一");
    WordDoc source = WordDoc::createHidden();
    source.setText("甲\r1．乙题\r丙");
    struct Showing {
        const char* how;
        std::function<void()> show;
        QString shown;
    };
    const QList<Showing> showings = {
        {"a file loaded", [&] { pane.load(makeDoc("loaded.rtf", "载入的文件")); }, "载入的文件"},
        // The editor, the preview, 试卷中心 and 投影中心: the pane's page emptied, then a file put in.
        {"a file put into the pane's document",
         [&] {
             pane.document().setText("");
             pane.document().insertFile(file);
         },
         "第1题 计算\n一加一"},
        // The entry window: paragraphs copied in, their number cut off.
        {"paragraphs copied in and cut",
         [&] {
             WordDoc shown = pane.document();
             shown.setText("");
             source.copyParagraphs(2, 2, shown, 1);
             shown.remove(DocRange{0, 2});
             shown.remove(DocRange{2, 3}); // the empty paragraph behind
         },
         "乙题"},
        {"a text", [&] { pane.document().setText("答案：\rB"); }, "答案：\nB"},
        {"an empty page", [&] { pane.document().setText(""); }, ""},
        // The import document: filled while hidden, then handed to the pane.
        {"a document filled elsewhere",
         [&] {
             WordDoc filled = WordDoc::createHidden();
             filled.setText("");
             filled.insertFile(file);
             filled.setText("导入的试卷");
             pane.setDocument(filled);
         },
         "导入的试卷"},
    };
    for (const Showing& s : showings) {
        SCOPED_TRACE(s.how);
        s.show();
        ASSERT_EQ(pane.documentText(), s.shown);
        clickInto(pane);
        EXPECT_TRUE(test::undoThenTypeAndUndo([&] { return pane.documentText(); }, 4));
        EXPECT_EQ(pane.documentText(), s.shown);
    }
    source.close();
}

TEST_F(DocPaneTest, APaneShowsADocumentMadeElsewhere)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    pane.setBars(false);
    WordDoc doc = WordDoc::createHidden();
    doc.setText("隐藏的\r文档");
    EXPECT_EQ(doc.paragraphCount(), 2);
    pane.setDocument(doc);
    EXPECT_TRUE(pane.hasDocument());
    EXPECT_EQ(pane.documentText(), "隐藏的\n文档");
    EXPECT_EQ(pane.visibleBars(), QStringList());
    // The caller's handle sees what the user types into the pane.
    clickInto(pane);
    xdo({"key", "ctrl+End"});
    xdo({"type", "--delay", "30", "Q"});
    EXPECT_TRUE(waitFor([&] { return doc.paragraphCount() == 2 && doc.paragraphText(2) == "文档Q\r"; }))
        << doc.text().toStdString();
    // Bars switched through the document are the pane's.
    doc.setBars(true);
    EXPECT_TRUE(pane.visibleBars().contains("rulers"));
    // The pane's next document replaces it; the caller's document is gone with it.
    pane.newDocument();
    EXPECT_FALSE(doc.answers());
    EXPECT_TRUE(pane.visibleBars().contains("rulers"));
}

TEST_F(DocPaneTest, VisibleTopLevelDocumentAnswers)
{
    WordDoc doc = WordDoc::createVisible();
    doc.setText("可见\r窗口");
    EXPECT_EQ(doc.text(), "可见\r窗口\r");
    doc.setBars(false);
    EXPECT_EQ(doc.visibleBars(), QStringList());
    doc.setBars(true);
    EXPECT_TRUE(doc.visibleBars().contains("private:resource/menubar/menubar"));
    doc.close();
}

// The name of the X window holding the keyboard focus.
QString focusedWindowName()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"getwindowfocus"});
    p.waitForFinished(10000);
    const QString id = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The office writes WM_NAME as compound text: xprop turns it into the locale's UTF-8.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xprop"), {"-id", id, "WM_NAME"});
    p.waitForFinished(10000);
    const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    return quote < 0 ? line : line.mid(quote + 1).chopped(1);
}

// A frame of the user's: its caption, raised over a window of ours, a paragraph selected in it.
TEST_F(DocPaneTest, AFrameIsTitledRaisedAndSelectsAParagraph)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    WordDoc doc = WordDoc::createVisible();
    doc.setText("第一段\r第二段\r\r第四段");
    doc.setTitle(QStringLiteral("调整题目顺序或删除题目"));
    EXPECT_TRUE(doc.windowTitle().startsWith(QStringLiteral("调整题目顺序或删除题目")));

    showWindow(QSize(300, 200));
    window.activateWindow();
    window.setWindowTitle(QStringLiteral("ours"));
    doc.toFront();
    EXPECT_TRUE(waitFor([] { return focusedWindowName().startsWith(QStringLiteral("调整题目顺序或删除题目")); }))
        << focusedWindowName().toStdString();

    doc.selectParagraph(2);
    EXPECT_EQ(doc.selectionText(), QStringLiteral("第二段"));
    doc.selectParagraph(3);
    EXPECT_EQ(doc.selectionText(), QString());
    doc.selectParagraph(4);
    EXPECT_EQ(doc.selectionText(), QStringLiteral("第四段"));
    EXPECT_THROW(doc.selectParagraph(5), Error);
    doc.close();
}

// Workbooks handed to the user open in their own window of the same office.
TEST_F(DocPaneTest, WorkbooksOpenVisibleOrHidden)
{
    SheetDoc shown = SheetDoc::create(true);
    EXPECT_TRUE(shown.isVisible());
    shown.setCells(1, 1, 1, {{"题号", "答案"}, {1, "A"}});
    const QString file = dir.filePath("shown.xls");
    shown.saveAs(file);
    shown.close();

    SheetDoc hidden = SheetDoc::open(file);
    EXPECT_FALSE(hidden.isVisible());
    hidden.show();
    EXPECT_TRUE(hidden.isVisible());
    EXPECT_EQ(hidden.cell(1, 2, 2), QVariant("A"));
    hidden.close();
}

// With the focus in a pane, the program's keys reach the program's actions; the office's own close, quit
// and save commands never run there, whichever key asks for them.
TEST_F(DocPaneTest, TheProgramsKeysStayTheProgramsInAPane)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    pane.setBars(false);
    pane.load(makeDoc("keys.rtf", "按键"));
    clickInto(pane);
    xdo({"type", "--delay", "30", "k"});
    ASSERT_TRUE(waitFor([&] { return pane.documentText().contains("k"); })) << pane.documentText().toStdString();
    const QString typed = pane.documentText();

    // The office's close, save and quit keys, none of them the program's: the office must not act on them.
    for (const char* key : {"ctrl+w", "ctrl+shift+s", "ctrl+F4", "alt+F4", "ctrl+s", "ctrl+q"})
        xdo({"key", key});
    waitFor([] { return false; }, 1000);
    EXPECT_TRUE(OfficeApp::instance().answers());
    ASSERT_TRUE(pane.hasDocument());
    EXPECT_EQ(pane.documentText(), typed);
    EXPECT_TRUE(pane.isModified());

    int queries = 0, saves = 0;
    QAction query(&window);
    query.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(&query, &QAction::triggered, [&] { ++queries; });
    window.addAction(&query);
    QAction toPaper(&window);
    toPaper.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(&toPaper, &QAction::triggered, [&] { ++saves; });
    window.addAction(&toPaper);
    pane.setProgramKeys({}); // reads the window's actions anew

    xdo({"key", "ctrl+q"});
    EXPECT_TRUE(waitFor([&] { return queries == 1; }));
    xdo({"key", "ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return saves == 1; }));
    for (const char* key : {"ctrl+w", "ctrl+shift+s", "ctrl+F4"})
        xdo({"key", key});
    waitFor([] { return false; }, 1000);
    ASSERT_TRUE(pane.hasDocument());
    EXPECT_EQ(pane.documentText(), typed);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(saves, 1);

    // A handler takes the keys first; plain typing stays the office's.
    QList<QKeySequence> handled;
    pane.setShortcutHandler([&](const QKeySequence& k) {
        handled << k;
        return true;
    });
    pane.setProgramKeys({QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::Key_X)});
    clickInto(pane);
    xdo({"key", "ctrl+d"});
    xdo({"key", "ctrl+q"});
    xdo({"type", "--delay", "30", "x"});
    EXPECT_TRUE(waitFor([&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    EXPECT_TRUE(waitFor([&] { return pane.documentText().contains("x"); })) << pane.documentText().toStdString();
    EXPECT_EQ(queries, 1);
}

// Bars hidden in a pane stay hidden when a Writer window of the user's showed them and closed, and when
// the pane loads again.
TEST_F(DocPaneTest, HiddenBarsStayHiddenAcrossReloads)
{
    DocPane& pane = showPane(QRect(0, 0, 600, 400), QSize(600, 400));
    pane.setBars(false);
    const QString file = makeDoc("bars.rtf", "工具栏");
    pane.load(file);
    ASSERT_EQ(pane.visibleBars(), QStringList());

    WordDoc user = WordDoc::open(file, false);
    user.show();
    user.setBars(true);
    pane.save(dir.filePath("saved.doc"));
    user.close();
    EXPECT_EQ(pane.visibleBars(), QStringList());
    pane.load(dir.filePath("saved.doc"));
    EXPECT_EQ(pane.visibleBars(), QStringList());
    // The office brings some bars back by itself a moment later.
    waitFor([] { return false; }, 2500);
    EXPECT_EQ(pane.visibleBars(), QStringList());
    pane.setDocument(WordDoc::open(file));
    EXPECT_EQ(pane.visibleBars(), QStringList());
}

TEST_F(DocPaneTest, PaneWorksAgainAfterTheOfficeEnded)
{
    DocPane& pane = showPane(QRect(0, 0, 500, 300), QSize(500, 300));
    pane.setBars(false);
    pane.load(makeDoc("before.rtf", "之前"));
    OfficeApp::instance().quit();
    EXPECT_FALSE(pane.hasDocument());
    EXPECT_THROW(pane.documentText(), Error);

    // The next load starts a new office and a new frame in the same pane, with the pane's settings.
    pane.load(makeDoc("after.rtf", "之后"));
    EXPECT_TRUE(pane.hasDocument());
    EXPECT_EQ(pane.documentText(), "之后");
    EXPECT_EQ(pane.visibleBars(), QStringList());
}

} // namespace

namespace {

TEST(OutsidePrograms, AMissingProgramIsNamed)
{
    const testing::AssertionResult missing = test::programInstalled("quor-no-such-program");
    EXPECT_FALSE(missing);
    EXPECT_STREQ(missing.message(), "quor-no-such-program not installed");
    EXPECT_TRUE(test::programInstalled("sh"));
}

// Keys typed faster than the office takes them, each round after a read of the pane's state: every key lands
// once, in order, and each round is an edit. In a plain pane; in one whose page boundaries are hidden (the paper
// view of 试卷库); and with the office's Basic grown by a module of many declarations, which Basic runs as steps
// of any routine of the library, dispatching the office's waiting events at its 16th step: nothing of ours may
// run inside the office's handling of a key where events can be dispatched.
TEST_F(DocPaneTest, KeysTypedFastLandOnceEachAndCount)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    struct Shape {
        const char* name;
        std::function<void(DocPane&)> make;
    };
    const Shape shapes[] = {
        {"plain", [](DocPane&) {}},
        {"page boundaries hidden", [](DocPane& pane) { pane.setPageBoundaries(false); }},
        {"office Basic grown",
         [](DocPane& pane) {
             // Our own text module with twelve more declarations, put in place of the one installed, then run.
             QString grown = uno::basicSource(QStringLiteral("WordText"));
             QString lines;
             for (int i = 0; i < 12; ++i)
                 lines += QStringLiteral("Private nGrown%1 As Long\n").arg(i);
             grown.replace(QStringLiteral("Option Explicit\n"), QStringLiteral("Option Explicit\n") + lines);
             ASSERT_TRUE(grown.contains(lines));
             uno::installBasic(QStringLiteral("QuorOffice"), {{QStringLiteral("WordText"), grown}});
             pane.document().text();
         }},
    };
    const QString keys = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A window of its own for each pane, as each window of the program has.
        QWidget own;
        own.resize(600, 400);
        own.move(0, 0);
        auto* pane = new DocPane(&own);
        pane->setGeometry(QRect(0, 0, 600, 400));
        own.show();
        ASSERT_TRUE(waitFor([&] { return own.isVisible(); }));
        pane->load(makeDoc("fast.rtf", QStringLiteral("第一段")));
        pane->setModified(false); // counted from here, our modules in the office
        shape.make(*pane);
        clickInto(*pane);
        QString expected = QStringLiteral("第一段");
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            pane->setModified(false);
            ASSERT_FALSE(pane->edited());
            xdo({"key", "ctrl+Home"});
            xdo({"type", "--delay", "1", keys});
            expected = keys + expected;
            waitFor([&] { return pane->documentText().size() >= expected.size(); }, 10000);
            waitFor([] { return false; }, 500);
            ASSERT_EQ(pane->documentText().toStdString(), expected.toStdString());
            EXPECT_TRUE(pane->edited());
        }
    }
}

// An edit counts as soon as it is made, and an edit undone back to what the program marked is none (the
// office's modified state says so).
TEST_F(DocPaneTest, AnEditCountsAtOnceAndOneUndoneToTheMarkDoesNot)
{
    DocPane& pane = markedPaneWithTheKeyboard("undo.rtf");
    xdo({"type", "--delay", "30", "xy"});
    ASSERT_TRUE(waitFor([&] { return pane.documentText().contains("xy"); }));
    EXPECT_TRUE(pane.edited()); // the first read once the keys are in
    xdo({"key", "--delay", "50", "ctrl+z", "ctrl+z"});
    ASSERT_TRUE(waitFor([&] { return pane.documentText() == QStringLiteral("第一段"); }))
        << pane.documentText().toStdString();
    EXPECT_FALSE(pane.edited());
}

// What a store wrote is marked stored; a key typed after the store read the document stays an edit.
TEST_F(DocPaneTest, AStoreIsMarkedAtWhatItRead)
{
    DocPane& pane = markedPaneWithTheKeyboard("stored.rtf");
    xdo({"type", "--delay", "30", "AB"});
    ASSERT_TRUE(waitFor([&] { return pane.documentText().contains("AB"); }));
    const QString file = dir.filePath("stored.doc");
    pane.save(file);
    EXPECT_TRUE(pane.markStored());
    EXPECT_FALSE(pane.edited());

    // Typed between the store and its mark: the mark leaves it an edit.
    xdo({"type", "--delay", "30", "C"});
    ASSERT_TRUE(waitFor([&] { return pane.documentText().contains("C"); }));
    pane.save(file);
    xdo({"type", "--delay", "30", "D"});
    ASSERT_TRUE(waitFor([&] { return pane.documentText().contains("D"); }));
    EXPECT_FALSE(pane.markStored());
    EXPECT_TRUE(pane.edited());
    WordDoc stored = WordDoc::open(file);
    EXPECT_TRUE(stored.text().contains("C"));
    EXPECT_FALSE(stored.text().contains("D"));
    stored.close();
}

} // namespace
