// Edits of a pane's selection and the change count of a document on screen (the office of
// DocPaneTest.cpp serves these too).
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "support/PrintQt.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;
using quor::test::waitFor;

namespace {

void keys(const QStringList& args)
{
    QApplication::processEvents();
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    waitFor([] { return false; }, 300);
}

class PaneEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane = new DocPane(&window);
        pane->setGeometry(0, 0, 700, 500);
        window.resize(700, 500);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    }

    // An HTML file: blanks and tables come in as written.
    void load(const QByteArray& body)
    {
        const QString path = dir.filePath(QStringLiteral("d%1.html").arg(++files));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
        f.close();
        pane->load(path);
    }

    // Selects paragraphs from..to (from 1) through the document's offsets.
    void selectParagraphs(int from, int to)
    {
        WordDoc d = pane->document();
        pane->select(DocRange{d.paragraphRange(from).start, d.paragraphRange(to).end});
    }

    QTemporaryDir dir;
    QWidget window;
    DocPane* pane = nullptr;
    int files = 0;
};

const QByteArray kTable = "<p>前</p><table><tr><td>题号</td><td>1</td><td>2</td></tr>"
                          "<tr><td>答案</td><td>A</td><td>B</td></tr></table><p>后</p>";

TEST_F(PaneEditsTest, SelectsParagraphsAndRangesAndTheSelectionIsTheirText)
{
    load("<p>第一段</p><p>第二段</p><p>第三段</p>");
    selectParagraphs(2, 3);
    EXPECT_EQ(pane->selectionText(), "第二段\r第三段");
    selectParagraphs(1, 1);
    EXPECT_EQ(pane->selectionText(), "第一段\r");
    pane->select(DocRange{1, 2});
    EXPECT_EQ(pane->selectionText(), "一");

    // A range that ends in front of a table stops at the text before it.
    load(kTable);
    selectParagraphs(1, 1);
    EXPECT_EQ(pane->selectionText(), "前");
}

TEST_F(PaneEditsTest, ReplacingTheSelectionMakesParagraphs)
{
    load("<p>甲乙丙</p><p>丁</p>");
    pane->select(DocRange{1, 2});
    pane->replaceSelection("1.A\r\n2.B\r3.C");
    EXPECT_EQ(pane->document().text(), "甲1.A\r2.B\r3.C丙\r丁\r");
}

TEST_F(PaneEditsTest, TheSelectedTableIsReplacedByText)
{
    // The cursor in a cell: only the table goes.
    load(kTable);
    selectParagraphs(2, 2); // the first cell
    ASSERT_EQ(pane->selectedTables().size(), 1);
    EXPECT_TRUE(pane->replaceSelectedTable("1．A\r2．B\r"));
    EXPECT_EQ(pane->document().text(), "前\r1．A\r2．B\r后\r");
    EXPECT_TRUE(pane->selectedTables().isEmpty());

    // Text, table and text selected: all of it goes.
    load(kTable);
    WordDoc d = pane->document();
    pane->select(DocRange{0, d.contentRange().end});
    EXPECT_TRUE(pane->replaceSelectedTable("1．A\r"));
    EXPECT_EQ(pane->document().text(), "1．A\r");

    // A table that opens the text.
    load(kTable.mid(kTable.indexOf("<table>")));
    selectParagraphs(1, 1);
    EXPECT_TRUE(pane->replaceSelectedTable("1．A\r2．B\r"));
    EXPECT_EQ(pane->document().text(), "1．A\r2．B\r后\r");

    // No table selected: nothing changes.
    load(kTable);
    selectParagraphs(1, 1);
    const QString before = pane->document().text();
    EXPECT_FALSE(pane->replaceSelectedTable("x\r"));
    EXPECT_EQ(pane->document().text(), before);
}

TEST_F(PaneEditsTest, ReplaceAllStaysInsideTheSelection)
{
    load("<pre>1.A  2.B</pre><pre>3.C  4.D  5.E</pre><pre>6.F  7.G</pre>");
    WordDoc d = pane->document();
    ASSERT_EQ(d.text(), "1.A  2.B\r3.C  4.D  5.E\r6.F  7.G\r");
    pane->select(d.paragraphRange(2));
    EXPECT_EQ(pane->replaceInSelection("  ", "^p"), 2);
    EXPECT_EQ(pane->document().text(), "1.A  2.B\r3.C\r4.D\r5.E\r6.F  7.G\r");
    pane->select(DocRange{0, 0});
    EXPECT_EQ(pane->replaceInSelection("  ", "^p"), 0);
}

TEST_F(PaneEditsTest, TheUsersTypingCountsAsAChange)
{
    ASSERT_TRUE(test::programInstalled("xdotool"));
    load("<p>一</p><p>二</p>");
    WordDoc d = pane->document();
    const quint64 id = d.documentId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(d.paragraphCount(), 2);
    const quint64 c0 = d.changeCount();
    EXPECT_EQ(d.text(), "一\r二\r"); // read again from what was kept
    EXPECT_EQ(d.changeCount(), c0);
    EXPECT_EQ(pane->document().documentId(), id); // the same document, whatever the handle

    const QPoint c = pane->mapToGlobal(QPoint(pane->width() / 2, pane->height() / 2));
    keys({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    ASSERT_TRUE(waitFor([&] { return test::xFocusWithin(pane->winId()); }));
    keys({"key", "ctrl+End", "Return"});
    keys({"type", "--delay", "30", "Z"});
    EXPECT_TRUE(waitFor([&] { return d.changeCount() > c0; }));
    // The kept paragraphs are not used after the change.
    EXPECT_TRUE(waitFor([&] { return d.text() == "一\r二\rZ\r"; })) << d.text().toStdString();
    EXPECT_EQ(d.paragraphCount(), 3);

    // Another load is another document.
    load("<p>一</p>");
    EXPECT_NE(pane->document().documentId(), id);
}

} // namespace
