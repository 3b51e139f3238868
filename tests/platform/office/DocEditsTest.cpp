// Removing ranges and counting changes of Word documents (the office of WordDocTest.cpp serves these too).
#include "platform/office/WordDoc.h"
#include "support/PrintQt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;

namespace {

QString htmlOf(WordDoc& d, const QString& path)
{
    d.saveAs(path, QStringLiteral("HTML (StarWriter)"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

TEST(WordDocRemove, RemovesTextAndMarksAndKeepsTheRestsFormatting)
{
    struct Case {
        DocRange range;
        QString text;
    };
    // "甲乙丙\r丁戊\r己\r" with 乙 bold: offsets 0..3 甲乙丙, 3 mark, 4..6 丁戊, 6 mark, 7 己, 8 mark.
    const Case cases[] = {
        {{0, 1}, "乙丙\r丁戊\r己\r"},      // a leading character
        {{0, 4}, "丁戊\r己\r"},            // a whole paragraph with its mark
        {{2, 5}, "甲乙戊\r己\r"},          // across a mark: the paragraphs join
        {{4, 9}, "甲乙丙\r\r"},            // to the end: the document's last mark stays
        {{1, 1}, "甲乙丙\r丁戊\r己\r"},      // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        WordDoc d = WordDoc::createHidden();
        d.setText("甲乙丙\r丁戊\r己");
        d.setBold(DocRange{1, 2}, true);
        d.remove(c.range);
        EXPECT_EQ(d.text(), c.text);
        d.close();
    }
    // The bold character keeps its weight when the text in front of it goes.
    QTemporaryDir dir;
    WordDoc d = WordDoc::createHidden();
    d.setText("甲乙丙");
    d.setBold(DocRange{1, 2}, true);
    d.remove(DocRange{0, 1});
    const QString html = htmlOf(d, dir.filePath("r.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>乙</b>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>乙丙"))) << html.toStdString();
    d.close();
}

TEST(WordDocRemove, AMarkBeforeATableOrAtTheEndStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.html");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>A</p><table><tr><td>1</td><td>2</td></tr></table><p>B</p></body></html>");
    }
    WordDoc d = WordDoc::open(path);
    ASSERT_EQ(d.text(), QStringLiteral("A\r1\r\x07" "2\r\x07\r\x07" "B\r"));
    d.remove(DocRange{0, 2}); // "A" and its mark: the table follows, so the mark stays
    EXPECT_EQ(d.text(), QStringLiteral("\r1\r\x07" "2\r\x07\r\x07" "B\r"));
    d.close();
}

TEST(WordDocChangeCount, CountsChangesNotReadsOrSaves)
{
    QTemporaryDir dir;
    WordDoc d = WordDoc::createHidden();
    WordDoc other = WordDoc::createHidden();
    EXPECT_NE(d.documentId(), 0u);
    EXPECT_NE(d.documentId(), other.documentId());
    const quint64 c0 = d.changeCount();
    const quint64 o0 = other.changeCount();
    d.setText("一\r二");
    const quint64 c1 = d.changeCount();
    EXPECT_GT(c1, c0);
    d.setParagraphText(1, "三\r");
    const quint64 c2 = d.changeCount();
    EXPECT_GT(c2, c1); // every change counts, not only the first after a save
    // Reads leave it.
    EXPECT_EQ(d.text(), "三\r二\r");
    d.paragraphRange(2);
    EXPECT_EQ(d.changeCount(), c2);
    // Saving does not reset it, and the next change counts on.
    d.saveAsWord97(dir.filePath("s.doc"));
    EXPECT_EQ(d.changeCount(), c2);
    d.remove(DocRange{0, 1});
    EXPECT_GT(d.changeCount(), c2);
    EXPECT_EQ(other.changeCount(), o0); // one document's changes are its own

    // A closed document has no id; its id is not given to a new one.
    const quint64 id = d.documentId();
    d.close();
    EXPECT_EQ(d.documentId(), 0u);
    WordDoc again = WordDoc::createHidden();
    EXPECT_NE(again.documentId(), id);
    again.close();
    other.close();
}

// The edit count stays readable when the document is gone: what it counted up to then, its saves
// and the changes discarded at its closing not included.
TEST(WordDocEditCount, CountsEditsAndKeepsTheirCountAfterClosing)
{
    QTemporaryDir dir;
    WordDoc d = WordDoc::createHidden();
    const quint64 e0 = d.editCount();
    d.setText("一\r二");
    const quint64 e1 = d.editCount();
    EXPECT_GT(e1, e0);
    d.saveAsWord97(dir.filePath("s.doc"));
    EXPECT_EQ(d.editCount(), e1);
    d.setParagraphText(1, "三\r");
    const quint64 e2 = d.editCount();
    EXPECT_GT(e2, e1);
    WordDoc copy = d; // a handle on the same document
    d.close();
    EXPECT_EQ(copy.editCount(), e2);
    EXPECT_EQ(WordDoc().editCount(), 0u);

    // An edit nobody read the count after, then the closing: the count still has it (the office keeps
    // the count of a document that is gone).
    WordDoc late = WordDoc::createHidden();
    const quint64 l0 = late.editCount();
    late.setText("四");
    WordDoc lateCopy = late;
    late.close();
    EXPECT_GT(lateCopy.editCount(), l0);
}

} // namespace
