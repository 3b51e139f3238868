// Calc workbooks over the office; one office serves the whole executable.
#include "platform/office/SheetDoc.h"
#include "platform/os/Error.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;

namespace {

// The initialiser of this namespace-scope constant makes the registration before any test body
// runs; nothing reads the pointer afterwards.
const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

class SheetDocTest : public ::testing::Test {
protected:
    // Runs also after a failed ASSERT or an exception in the test body, so a workbook passed to
    // keep() is closed either way. Workbooks that a test closed itself get a second close() here,
    // which close() has to accept.
    void TearDown() override
    {
        for (SheetDoc& b : books)
            b.close();
    }
    // The list holds one copy and the test works with another. The cleanup relies on both standing
    // for the same workbook, so open or create a workbook only through keep().
    SheetDoc keep(SheetDoc b)
    {
        books.push_back(b);
        return b;
    }
    // Goes away with the fixture, after TearDown() has closed the workbooks whose files lie in it.
    QTemporaryDir dir;
    std::vector<SheetDoc> books;
};

TEST_F(SheetDocTest, CellsSurviveSavingAndReopeningInBothFormats)
{
    SheetDoc book = keep(SheetDoc::create(false));
    // A grid copied whole, header row first, as the grid export does.
    const QList<QVariantList> grid{{"库编号", "题型", "难度"},
                                   {125, "选择题", 0.5},
                                   {"0012", QString(), -3}};
    book.setCells(1, 1, 1, grid);
    book.setCell(1, 5, 2, "单独");
    book.setCell(1, 5, 3, 42);

    // One workbook is saved under both names, and only the extension differs. The second pass
    // therefore also needs the workbook to stay usable after its first saveAs().
    for (const QString name : {"grid.xlsx", "grid.xls"}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(name);
        book.saveAs(file);
        ASSERT_TRUE(QFile::exists(file));
        SheetDoc again = keep(SheetDoc::open(file));
        // Sheet, first row and first column count from 1; the last two arguments are numbers of
        // rows and columns, not an end cell.
        const QList<QVariantList> back = again.cells(1, 1, 1, 3, 3);
        ASSERT_EQ(back.size(), 3);
        EXPECT_EQ(back[0], (QVariantList{"库编号", "题型", "难度"}));
        EXPECT_EQ(back[1], (QVariantList{125.0, "选择题", 0.5}));
        // Text that looks like a number stays text; an empty value leaves the cell empty.
        EXPECT_EQ(back[2][0], QVariant("0012"));
        EXPECT_FALSE(back[2][1].isValid());
        EXPECT_EQ(back[2][2], QVariant(-3.0));
        EXPECT_EQ(again.cell(1, 5, 2), QVariant("单独"));
        EXPECT_EQ(again.cell(1, 5, 3), QVariant(42.0));
        // Row 4 lies between the grid (rows 1 to 3) and the single cells in row 5. It was never
        // written, so it reads as an invalid QVariant.
        EXPECT_FALSE(again.cell(1, 4, 1).isValid());
        again.close();
        EXPECT_FALSE(again.answers());
    }
}

TEST_F(SheetDocTest, SheetsByIndexAndName)
{
    SheetDoc book = keep(SheetDoc::create(false));
    // The number of sheets in a new workbook is read, not assumed to be 1; the later expectations
    // are relative to it.
    const int first = book.sheetCount();
    ASSERT_GE(first, 1);
    const int added = book.addSheet("成绩");
    EXPECT_EQ(added, first + 1);
    EXPECT_EQ(book.sheetCount(), first + 1);
    EXPECT_EQ(book.sheetNames().last(), "成绩");
    EXPECT_EQ(book.sheetIndex("成绩"), added);
    // Sheet indexes start at 1, so 0 can mean "no such sheet".
    EXPECT_EQ(book.sheetIndex("没有"), 0);
    // An unnamed sheet gets a name no other sheet has.
    const int unnamed = book.addSheet();
    // removeDuplicates() returns how many names it took out of the returned list; 0 means they
    // were all different.
    EXPECT_EQ(book.sheetNames().removeDuplicates(), 0);
    EXPECT_EQ(unnamed, first + 2);

    book.setCell(book.sheetIndex("成绩"), 2, 2, "B2");
    EXPECT_EQ(book.cell(added, 2, 2), QVariant("B2"));
    EXPECT_FALSE(book.cell(1, 2, 2).isValid());

    const QString file = dir.filePath("sheets.xlsx");
    book.saveAs(file);
    SheetDoc again = keep(SheetDoc::open(file));
    EXPECT_EQ(again.sheetNames(), book.sheetNames());
    EXPECT_EQ(again.cell(again.sheetIndex("成绩"), 2, 2), QVariant("B2"));
}

TEST_F(SheetDocTest, FormulaCellsGiveTheirResults)
{
    // A workbook with formulas (flat ODF, written here) gives what the formulas compute.
    const QString file = dir.filePath("formulas.fods");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The formula cells carry no stored value, so the results must be computed on loading: A1 is
    // 2, B1 is 2 * 3 = 6 and C1 joins "x" and 2 to "x2".
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="S"><table:table-row>
<table:table-cell office:value-type="float" office:value="2"/>
<table:table-cell table:formula="of:=[.A1]*3"/>
<table:table-cell table:formula="of:=&quot;x&quot;&amp;[.A1]"/>
</table:table-row></table:table></office:spreadsheet></office:body></office:document>
)");
    // Buffered text has to be on disk before the office opens the file by its path.
    f.close();
    SheetDoc book = keep(SheetDoc::open(file));
    EXPECT_EQ(book.cell(1, 1, 2), QVariant(6.0));
    EXPECT_EQ(book.cell(1, 1, 3), QVariant("x2"));

    // Text written by the program is stored literally, never evaluated.
    book.setCell(1, 2, 1, "=A1*B1");
    // Evaluated, the cell would read 2 * 6 = 12.
    EXPECT_EQ(book.cell(1, 2, 1), QVariant("=A1*B1"));
    // Writing a block keeps the same rule as writing one cell: the text comes back, not 2.
    book.setCells(1, 3, 1, {{"=1+1"}});
    EXPECT_EQ(book.cells(1, 3, 1, 1, 1), (QList<QVariantList>{{"=1+1"}}));
}

TEST_F(SheetDocTest, BadRequestsFailWithAMessage)
{
    SheetDoc book = keep(SheetDoc::create(false));
    // Valid sheet numbers run from 1 to sheetCount(); the two calls try the numbers just outside
    // both ends.
    EXPECT_THROW(book.cell(0, 1, 1), Error);
    EXPECT_THROW(book.cell(book.sheetCount() + 1, 1, 1), Error);
    EXPECT_THROW(book.setCell(1, 0, 1, 1), Error);
    EXPECT_THROW(book.saveAs(dir.filePath("book.ods")), Error);
    EXPECT_THROW(SheetDoc::open(dir.filePath("missing.xlsx")), Error);
    book.close();
    EXPECT_FALSE(book.answers());
    EXPECT_THROW(book.cell(1, 1, 1), Error);
    // A default-constructed SheetDoc has no workbook behind it and fails like a closed one.
    EXPECT_THROW(SheetDoc().sheetCount(), Error);
}

} // namespace
