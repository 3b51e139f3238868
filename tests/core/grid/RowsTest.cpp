// Row moves, whole-row selection and block fills.
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quor;
using ui::Answer;
using ui::FlexGrid;
using ui::ScriptedMessageBoxes;

namespace {

// A header and five data rows of three columns; cell (r, c) reads "r<r>c<c>".
class Rows : public ::testing::Test {
protected:
    // MoveCarriesTheBlockAndSelectsIt also calls this by hand between its cases, so it has to
    // rewrite each of the 18 cells and cannot rely on a fresh grid.
    void SetUp() override
    {
        grid.setCols(3);
        grid.setRows(6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                grid.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    // The original row number each row now holds, rows 0..5; -1 for a row whose cells disagree.
    std::vector<int> order() const
    {
        std::vector<int> o;
        for (int r = 0; r < grid.rows(); ++r) {
            // Column 0 names the row the texts came from: "r4c0" gives 4. One digit is read, so
            // the scheme holds for row numbers up to 9. The other cells must then name the same
            // row, or a half-moved row would pass as whole.
            const int from = grid.textMatrix(r, 0).mid(1, 1).toInt();
            bool whole = true;
            for (int c = 0; c < grid.cols(); ++c)
                whole = whole && grid.textMatrix(r, c) == QStringLiteral("r%1c%2").arg(from).arg(c);
            o.push_back(whole ? from : -1);
        }
        return o;
    }

    FlexGrid grid;
};

void expectSelection(const FlexGrid& g, int row, int col, int rowSel, int colSel)
{
    EXPECT_EQ(g.row(), row);
    EXPECT_EQ(g.col(), col);
    EXPECT_EQ(g.rowSel(), rowSel);
    EXPECT_EQ(g.colSel(), colSel);
}

} // namespace

TEST_F(Rows, MoveCarriesTheBlockAndSelectsIt)
{
    struct Case {
        int first, last, offset;
        std::vector<int> order;
        int newFirst, newLast;
    };
    // A positive offset moves the block towards the header, so the new first row is first minus
    // offset. For 3..4 by 1 that is 2..3, and old row 2 lands on row 4; for 2..3 by -1 it is 3..4,
    // and old row 4 lands on row 2.
    const Case cases[] = {
        {3, 4, 1, {0, 1, 3, 4, 2, 5}, 2, 3},  // old row 2 goes below the block
        {4, 3, 1, {0, 1, 3, 4, 2, 5}, 2, 3},  // either order
        {2, 3, -1, {0, 1, 4, 2, 3, 5}, 3, 4}, // old row 4 goes above the block
        {5, 5, 1, {0, 1, 2, 3, 5, 4}, 4, 4},
        {1, 4, -1, {0, 5, 1, 2, 3, 4}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " by " << c.offset);
        SetUp();
        // MoveMFGData writes the new block bounds back into these two, so the case table needs
        // copies.
        int first = c.first, last = c.last;
        ScriptedMessageBoxes boxes;
        MoveMFGData(grid, first, last, c.offset);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(first, c.newFirst);
        EXPECT_EQ(last, c.newLast);
        // The selection runs from column 1 to the last column, 2, and leaves column 0 out.
        expectSelection(grid, c.newFirst, 1, c.newLast, 2);
    }
}

// The value a window keeps per row moves with the row's texts.
TEST_F(Rows, MoveCarriesEachRowsData)
{
    for (int r = 1; r < 6; ++r)
        grid.setRowData(r, r * 10);
    int first = 2, last = 3;
    ScriptedMessageBoxes boxes;
    MoveMFGData(grid, first, last, -1);
    ASSERT_EQ(order(), (std::vector<int>{0, 1, 4, 2, 3, 5}));
    // Row 2 now holds old row 4, so its data must be 40. Taking the expected value from order()
    // ties the data to the texts.
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(grid.rowData(r).toInt(), order()[size_t(r)] * 10) << r;
}

TEST_F(Rows, MoveAtTheEdgeChangesNothing)
{
    struct Case {
        int first, last, offset;
    };
    // Rows 1..2 already touch the header and rows 4..5 the last row, so one step further is
    // refused without an error box. The second case gives the bounds in reverse.
    for (const Case& c : {Case{1, 2, 1}, Case{2, 1, 1}, Case{4, 5, -1}, Case{5, 5, -1}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " by " << c.offset);
        // A selection away from what a move would set, so that a move that selects its block by
        // mistake shows up.
        grid.setRow(3);
        grid.setCol(2);
        int first = c.first, last = c.last;
        ScriptedMessageBoxes boxes;
        MoveMFGData(grid, first, last, c.offset);
        EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(first, std::min(c.first, c.last)); // put in order all the same
        EXPECT_EQ(last, std::max(c.first, c.last));
        expectSelection(grid, 3, 2, 3, 2);
    }
}

// A move that would leave the data rows (over the header or past the end) is an error and
// rewrites no row.
TEST_F(Rows, MoveOutsideTheDataRowsIsAnError)
{
    struct Case {
        int first, last, offset;
    };
    // In turn: 2..3 by 2 would start on the header row 0, 3..4 by -2 would end on row 6, 0..1
    // takes the header along, and 4..6 names a row past the last one, 5.
    for (const Case& c : {Case{2, 3, 2}, Case{3, 4, -2}, Case{0, 1, -1}, Case{4, 6, 1}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " by " << c.offset);
        int first = c.first, last = c.last;
        ScriptedMessageBoxes boxes{Answer::Cancel};
        MoveMFGData(grid, first, last, c.offset);
        // The assertion stops the test here when no box came, because the next line indexes the
        // list.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub MoveMFGData/MDLMsFlexGrid")));
        EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
}

TEST_F(Rows, SelRowSSelectsWholeRowsAndClipsTheLastRow)
{
    ScriptedMessageBoxes boxes;
    int last = 99;
    SelRowS(grid, 2, last);
    EXPECT_EQ(last, 5);
    expectSelection(grid, 2, 0, 5, 2);

    last = 3;
    SelRowS(grid, 3, last);
    EXPECT_EQ(last, 3);
    expectSelection(grid, 3, 0, 3, 2);
}

TEST_F(Rows, SelRowSDoesNothingOnRowZeroOrAHeaderOnlyGrid)
{
    ScriptedMessageBoxes boxes;
    grid.setRow(4);
    grid.setCol(1);
    int last = 99;
    // Row 0 returns before the clipping: last stays 99 instead of becoming 5.
    SelRowS(grid, 0, last);
    EXPECT_EQ(last, 99);
    expectSelection(grid, 4, 1, 4, 1);

    grid.setRows(1);
    last = 99;
    SelRowS(grid, 1, last);
    EXPECT_EQ(last, 99);
}

TEST_F(Rows, FillWritesTheRectangleFromEitherCorner)
{
    ScriptedMessageBoxes boxes;
    // The arguments are row, row, column, column, here both pairs from high to low: rows 3..5,
    // columns 1..2. The second call fills the single cell (1, 0) and passes a number, which the
    // grid shows as text.
    FillMFG(QStringLiteral("x"), grid, 5, 3, 2, 1);
    FillMFG(800, grid, 1, 1, 0, 0);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            QString expected = QStringLiteral("r%1c%2").arg(r).arg(c);
            if (r >= 3 && c >= 1)
                expected = QStringLiteral("x");
            if (r == 1 && c == 0)
                expected = QStringLiteral("800");
            EXPECT_EQ(grid.textMatrix(r, c), expected);
        }
}
