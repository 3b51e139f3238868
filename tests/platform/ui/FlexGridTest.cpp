/*
 * Drives a FlexGrid through its own calls and through mouse, key and wheel events, then compares
 * what it reads back with the state of the QTableView inside it. The grid counts its header as row
 * 0 while the view's model leaves it out, so with one fixed row, grid row r is view row r - 1.
 * Sizes and positions are set and read in twips, 15 to a pixel. Most tests start with fill(),
 * which sizes, fills and shows the grid and lets events run, because geometry and mouse positions
 * depend on a laid-out view. Sorting takes its key column and row range from the current cell and
 * selection, so these are set before sort().
 */
#include "platform/ui/FlexGrid.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/ui/Twips.h"
#include "support/GridPage.h"
#include "support/PrintQt.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quor::ui;

namespace {

// Delivers one left-button event synchronously, with pos in w's own coordinates. The caller picks
// the event type, so a drag or a double click can be put together event by event.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos)
{
    // Qt reports the buttons still down after the event: a release leaves none, while a move keeps
    // the left one and so counts as a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // No button causes a move, so button() is NoButton there even though the left one is held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A shown grid of rows x cols (row 0 the header), cell (r, c) = "r,c".
struct GridFixture : ::testing::Test {
    FlexGrid grid;
    // Rows and columns are set before the texts because setTextMatrix() throws outside the grid.
    // Events are processed at the end so that the view is laid out before a test asks for cell
    // rectangles.
    void fill(int rows, int cols)
    {
        grid.resize(600, 300);
        grid.setRows(rows);
        grid.setCols(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        grid.show();
        QApplication::processEvents();
    }
    // Includes row 0, so expected lists begin with the header text.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r)
            out << grid.textMatrix(r, c);
        return out;
    }
    // Writes from row 0 downwards. The list must not be longer than the grid has rows, or
    // setTextMatrix() throws; rows past its end keep their texts.
    void setColumn(int c, const QStringList& texts)
    {
        for (int r = 0; r < texts.size(); ++r)
            grid.setTextMatrix(r, c, texts[r]);
    }
    // Gives viewport coordinates for a grid row. With one fixed row, cell (2, 1) is model index
    // (1, 1). A header row would give a negative model row and so no rectangle.
    QPoint cellCentre(int r, int c)
    {
        return grid.view()->visualRect(grid.view()->model()->index(r - grid.fixedRows(), c)).center();
    }
};

using FlexGridTest = GridFixture;

} // namespace

TEST(Twips, FifteenTwipsToAPixel)
{
    // Conversion rounds to the nearest pixel: 1210 / 15 = 80.67 gives 81, and 7 / 15 = 0.47 gives
    // 0.
    EXPECT_EQ(twipsToPx(1200), 80);
    EXPECT_EQ(twipsToPx(1210), 81);
    EXPECT_EQ(twipsToPx(7), 0);
    EXPECT_EQ(pxToTwips(80), 1200);
}

TEST_F(FlexGridTest, TextMatrixKeepsTextsWhenTheGridGrowsAndShrinks)
{
    fill(3, 3);
    EXPECT_EQ(grid.textMatrix(0, 2), QStringLiteral("0,2"));
    grid.setRows(5);
    grid.setCols(4);
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("2,2"));
    EXPECT_EQ(grid.textMatrix(4, 3), QString());
    grid.setRows(2);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.view()->model()->rowCount(), 1); // row 0 is the header
    // With two rows left the valid indexes are 0 and 1, so 2 is the first one refused; likewise
    // column 4 of four columns below.
    EXPECT_THROW(grid.textMatrix(2, 0), quor::Error);
    EXPECT_THROW(grid.setTextMatrix(0, 4, QString()), quor::Error);
    grid.setRows(1);
    EXPECT_EQ(grid.view()->model()->rowCount(), 0);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("0,1"));
    // One row is fixed here, so the row count cannot drop to 0; the header alone is the smallest
    // grid.
    EXPECT_THROW(grid.setRows(0), quor::Error);
}

TEST_F(FlexGridTest, ControlCharactersAreDrawnAsBlanksAndKeptInTheCell)
{
    fill(4, 2);
    // 3000 twips are 200 pixels, wide enough for the short text to be drawn whole in both rows.
    grid.setColWidth(1, 3000);
    grid.setRow(1); // the current cell and the selection lie elsewhere
    grid.setCol(0);
    // Word's cell and row marks, a line break, a tab and a bell, against the same text with blanks.
    const QString marked = QStringLiteral("表\r\x07格\x0b换\t行\x01");
    // Each control character becomes one blank, so the length stays the same: the pair \r\x07
    // gives two blanks.
    const QString blanks = QStringLiteral("表  格 换 行 ");
    EXPECT_EQ(FlexGrid::displayText(marked), blanks);
    grid.setTextMatrix(2, 1, marked);
    grid.setTextMatrix(3, 1, blanks);
    EXPECT_EQ(grid.textMatrix(2, 1), marked);
    const QRect r1 = grid.view()->visualRect(grid.view()->model()->index(1, 1));
    const QRect r2 = grid.view()->visualRect(grid.view()->model()->index(2, 1));
    const QImage shot = grid.view()->viewport()->grab().toImage();
    // Both rows have the same column width and height, so equal drawing means equal pixels. The
    // cell itself still holds the marks, as textMatrix() showed above.
    EXPECT_EQ(shot.copy(r1), shot.copy(r2));
}

TEST_F(FlexGridTest, WidthsAndHeightsInTwips)
{
    fill(4, 3);
    struct Case { int set, px, read; } cases[] = {
        {1200, 80, 1200}, {1210, 81, 1210}, {450, 30, 450}, {0, 0, 0},
    };
    for (const Case& k : cases) {
        // The width reads back as it was set, not as the pixels would give it: 1210 twips are
        // shown as 81 pixels, which would convert back to 1215.
        grid.setColWidth(1, k.set);
        EXPECT_EQ(grid.view()->columnWidth(1), k.px) << k.set;
        EXPECT_EQ(grid.colWidth(1), k.read) << k.set;
    }
    // The last case set the width to 0, which hides the column; a positive width shows it again.
    EXPECT_TRUE(grid.view()->isColumnHidden(1));
    grid.setColWidth(1, 900);
    EXPECT_FALSE(grid.view()->isColumnHidden(1));
    // a width the user dragged reads back from the pixels
    grid.view()->horizontalHeader()->resizeSection(1, 100);
    // 100 pixels * 15 = 1500. The 900 set earlier no longer matches the section and must not be
    // returned.
    EXPECT_EQ(grid.colWidth(1), 1500);
    EXPECT_THROW(grid.setColWidth(1, -5), quor::Error);

    grid.setRowHeight(2, 315);
    // Grid row 2 is view row 1, and 315 / 15 = 21 pixels.
    EXPECT_EQ(grid.view()->rowHeight(1), 21);
    EXPECT_EQ(grid.rowHeight(2), 315);
    grid.setRowHeight(0, 300);
    QApplication::processEvents();
    // Row 0 is drawn by the horizontal header, so its height goes there: 300 / 15 = 20. The header
    // takes the height only once events have run.
    EXPECT_EQ(grid.view()->horizontalHeader()->height(), 20);
    EXPECT_EQ(grid.rowHeight(0), 300);
    // positions: row 1 starts below the header, column 2 after columns 0 and 1
    grid.setColWidth(0, 600);
    EXPECT_EQ(grid.rowPos(1) - grid.rowPos(0), 300);
    // Column 1 still has the 1500 from the dragged width; the refused -5 changed nothing.
    EXPECT_EQ(grid.colPos(2) - grid.colPos(0), 600 + 1500);
    EXPECT_EQ(grid.rowPos(3) - grid.rowPos(2), 315);
    grid.setColWidth(1, 0);
    // A hidden column takes no room, so the next one starts at the same position.
    EXPECT_EQ(grid.colPos(1), grid.colPos(2));
}

TEST_F(FlexGridTest, WithoutFixedRowRowZeroIsData)
{
    FlexGrid table; // the hidden sort table of the duplicate check has no header
    table.setRows(4);
    // Without a fixed row, row 0 moves into the model, which then has 4 rows instead of 3, and the
    // header is hidden.
    table.setFixedRows(0);
    table.setCols(2);
    EXPECT_TRUE(table.view()->horizontalHeader()->isHidden());
    EXPECT_EQ(table.view()->model()->rowCount(), 4);
    const char* texts[] = {"c", "a", "d", "b"};
    for (int r = 0; r < 4; ++r)
        table.setTextMatrix(r, 0, QString::fromUtf8(texts[r]));
    table.setRow(0);
    table.setCol(0);
    // Row and RowSel are both 0, so all data rows are sorted, and here these include row 0.
    table.sort(FlexGrid::SortGenericAscending);
    EXPECT_EQ(table.textMatrix(0, 0), QStringLiteral("a"));
    EXPECT_EQ(table.textMatrix(3, 0), QStringLiteral("d"));
    EXPECT_THROW(table.setFixedRows(2), quor::Error);
}

TEST_F(FlexGridTest, CodeChangesOfCellAndSelectionRaiseTheEvents)
{
    fill(6, 4);
    // The spies are attached after fill(), so changes made while the grid was being set up are not
    // counted.
    QSignalSpy rowCol(&grid, &FlexGrid::rowColChange);
    QSignalSpy sel(&grid, &FlexGrid::selChange);

    grid.setRow(3);
    EXPECT_EQ(rowCol.count(), 1);
    EXPECT_EQ(sel.count(), 1);
    grid.setRow(3); // no change, no event
    EXPECT_EQ(rowCol.count(), 1);

    // a block from code: Row and Col first, then the selection end
    grid.setRow(4);
    grid.setCol(2);
    grid.setRowSel(2);
    grid.setColSel(1);
    // After the first setRow(3), setRow(4) and setCol(2) raise both events; setRowSel() and
    // setColSel() raise only selChange. That makes 1 + 2 = 3 and 1 + 4 = 5.
    EXPECT_EQ(rowCol.count(), 3);
    EXPECT_EQ(sel.count(), 5);
    // selection() puts the ends in order: Row 4 with RowSel 2 gives top 2 and bottom 4, Col 2 with
    // ColSel 1 gives left 1 and right 2.
    const FlexGrid::CellRange s = grid.selection();
    EXPECT_EQ(s.top, 2);
    EXPECT_EQ(s.bottom, 4);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.right, 2);
    EXPECT_TRUE(grid.isSelected(3, 1));
    EXPECT_FALSE(grid.isSelected(3, 3));

    // setting Row collapses the selection onto the current cell
    grid.setRow(5);
    EXPECT_EQ(grid.rowSel(), 5);
    // The column end falls back too, from 1 to the current column 2.
    EXPECT_EQ(grid.colSel(), 2);

    grid.setSelectionMode(FlexGrid::SelectionByRow);
    // By row, the whole row counts as selected although the selection itself covers only column 2.
    EXPECT_TRUE(grid.isSelected(5, 0));
    EXPECT_TRUE(grid.isSelected(5, 3));

    // cutting the rows moves a current row that no longer exists
    grid.setRows(3);
    EXPECT_EQ(grid.row(), 2);
    // setRow(5) was the fourth change; the forced move to row 2, the last one left, is the fifth
    // and is reported like any other.
    EXPECT_EQ(rowCol.count(), 5);
    EXPECT_THROW(grid.setRow(3), quor::Error);
}

TEST_F(FlexGridTest, SortKindsOrderTheDataRowsOnly)
{
    fill(6, 2);
    // Numeric kinds read a leading number and take other text as 0, so "x" falls between "-1" and
    // "2abc". Generic kinds put numbers before texts when ascending and compare them by value: 9,
    // 10, 100. String kinds compare characters, so "10" comes before "9", and Chinese goes by
    // pinyin (hua, shu, yu). Without case, equal keys keep their earlier order: "b" stood above
    // "B", and "C" above "c".
    struct Case {
        FlexGrid::SortKind kind;
        QStringList in, out;
    } cases[] = {
        {FlexGrid::SortNumericAscending, {"h", "10", "9", "2abc", "x", "-1"}, {"h", "-1", "x", "2abc", "9", "10"}},
        {FlexGrid::SortNumericDescending, {"h", "10", "9", "2.5", "100", "-1"}, {"h", "100", "10", "9", "2.5", "-1"}},
        {FlexGrid::SortGenericAscending, {"h", "10", "b", "9", "a", "100"}, {"h", "9", "10", "100", "a", "b"}},
        {FlexGrid::SortGenericDescending, {"h", "10", "b", "9", "a", "100"}, {"h", "b", "a", "100", "10", "9"}},
        {FlexGrid::SortStringAscending, {"h", "10", "9", "数学", "语文", "化学"}, {"h", "10", "9", "化学", "数学", "语文"}},
        {FlexGrid::SortStringNoCaseAscending, {"h", "b", "C", "a", "B", "c"}, {"h", "a", "b", "B", "C", "c"}},
    };
    for (const Case& k : cases) {
        setColumn(0, k.in);
        // Column 1 gets each row's number before the sort. Every key occurs once in k.in, so
        // indexOf() below finds the row a key came from.
        for (int r = 0; r < 6; ++r)
            grid.setTextMatrix(r, 1, QString::number(r));
        // setRow() also collapses the selection to one row, which makes sort() take all the data
        // rows; setCol() picks the key column.
        grid.setRow(1);
        grid.setCol(0);
        grid.sort(k.kind);
        EXPECT_EQ(column(0), k.out) << k.kind;
        // whole rows move: column 1 follows its row's key
        for (int r = 1; r < 6; ++r)
            EXPECT_EQ(grid.textMatrix(r, 1), QString::number(k.in.indexOf(grid.textMatrix(r, 0)))) << k.kind;
    }
}

TEST_F(FlexGridTest, SortRespectsTheSelectedRowsAndMovesCellFormatting)
{
    fill(6, 2);
    setColumn(0, {"h", "5", "4", "3", "2", "1"});
    grid.setRow(1);
    grid.setCol(0);
    // The colour calls take no row or column; they act on the current cell, so Row and Col must be
    // set first.
    grid.setCellForeColor(Qt::red); // cell (1, 0), text "5"
    grid.setRow(2);
    // Rows 2 to 4 are selected, so only "4", "3", "2" are put in order; "5" above and "1" below
    // stay where they are.
    grid.setRowSel(4);
    grid.sort(FlexGrid::SortNumericAscending);
    EXPECT_EQ(column(0), (QStringList{"h", "5", "2", "3", "4", "1"}));

    grid.setRow(1);
    grid.sort(FlexGrid::SortNumericAscending); // Row = RowSel: all data rows
    EXPECT_EQ(column(0), (QStringList{"h", "1", "2", "3", "4", "5"}));
    grid.setRow(5);
    // "5" went from row 1 to row 5 and took its colour along; row 1, now "1", must not have kept
    // it.
    EXPECT_EQ(grid.cellForeColor(), QColor(Qt::red));
    grid.setRow(1);
    EXPECT_NE(grid.cellForeColor(), QColor(Qt::red));
}

TEST_F(FlexGridTest, RemoveItemAndClear)
{
    fill(4, 2);
    grid.setRow(3);
    grid.setCellPicture(QPixmap(16, 16));
    grid.removeItem(1);
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(column(0), (QStringList{"0,0", "2,0", "3,0"}));
    // The rows below the removed one move up, so the current row goes from 3 to 2 and is still on
    // the same data.
    EXPECT_EQ(grid.row(), 2);
    EXPECT_FALSE(grid.cellPicture().isNull()); // the picture moved up with its row
    EXPECT_THROW(grid.removeItem(0), quor::Error);
    // Clears the header texts and pictures as well, but keeps the number of rows.
    grid.clear();
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(0, 0), QString());
    EXPECT_TRUE(grid.cellPicture().isNull());
}

TEST_F(FlexGridTest, MouseOnCellsHeaderAndEmptyArea)
{
    fill(4, 3);
    QSignalSpy down(&grid, &FlexGrid::mouseDown);
    QSignalSpy rowCol(&grid, &FlexGrid::rowColChange);
    // The view receives cell mouse events in its viewport, so presses are sent there and their
    // positions are viewport coordinates.
    QWidget* vp = grid.view()->viewport();

    int rowSeenByMouseDown = -1;
    // The handler runs inside the press, so it sees the current row at the moment of the signal,
    // not after it.
    QObject::connect(&grid, &FlexGrid::mouseDown, [&] { rowSeenByMouseDown = grid.row(); });
    QTest::mousePress(vp, Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_EQ(rowSeenByMouseDown, 1); // the press is reported before the current cell moves
    EXPECT_EQ(rowCol.count(), 1);
    EXPECT_EQ(grid.mouseRow(), 2);
    EXPECT_EQ(grid.mouseCol(), 1);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 1);
    ASSERT_EQ(down.count(), 1);
    // The first argument is the button: 1 for left, and 2 for right as checked further down.
    EXPECT_EQ(down[0][0].toInt(), 1);
    // x, y in twips inside the grid
    const QPoint inGrid = vp->mapTo(&grid, cellCentre(2, 1));
    // The reported position counts from the corner of the grid, not of the viewport, so the header
    // above the cells is part of y.
    EXPECT_EQ(down[0][2].toInt(), pxToTwips(inGrid.x()));
    EXPECT_EQ(down[0][3].toInt(), pxToTwips(inGrid.y()));
    // drag to another cell extends the selection end
    sendMouse(vp, QEvent::MouseMove, cellCentre(3, 2));
    // The move carried the held left button, so it is a drag: RowSel and ColSel follow it while
    // Row stays at 2.
    EXPECT_EQ(grid.rowSel(), 3);
    EXPECT_EQ(grid.colSel(), 2);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cellCentre(3, 2));
    EXPECT_EQ(grid.row(), 2);

    // a right press moves nothing
    const int events = rowCol.count();
    QTest::mousePress(vp, Qt::RightButton, {}, cellCentre(1, 0));
    QTest::mouseRelease(vp, Qt::RightButton, {}, cellCentre(1, 0));
    EXPECT_EQ(rowCol.count(), events);
    // The right press leaves the current cell alone but still updates the mouse row.
    EXPECT_EQ(grid.mouseRow(), 1);
    EXPECT_EQ(down.last()[0].toInt(), 2);

    // below the last row the mouse row is the row count
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(5, vp->height() - 2));
    // The grid has rows 0 to 3, so 4 is past the last one and can be told from every real row.
    EXPECT_EQ(grid.mouseRow(), grid.rows());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(5, vp->height() - 2));

    // a press on a fixed column selects that row
    grid.setFixedCols(1);
    QTest::mousePress(vp, Qt::LeftButton, {}, cellCentre(3, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cellCentre(3, 0));
    EXPECT_EQ(grid.row(), 3);
    // The current cell goes to the first column that is not fixed and the selection runs to the
    // last one, 1 to 2.
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(grid.rowSel(), 3);
    EXPECT_EQ(grid.colSel(), 2);

    // the header row is row 0
    QHeaderView* h = grid.view()->horizontalHeader();
    // Ten pixels into the section keep the press away from the edge, where it would start a
    // resize.
    const QPoint hp(h->sectionViewportPosition(2) + 10, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, hp);
    EXPECT_EQ(grid.mouseRow(), 0);
    EXPECT_EQ(grid.mouseCol(), 2);
    EXPECT_EQ(grid.col(), 2); // the column's data rows are selected
    // Row 1 to row 3: the selection covers the data rows and leaves the header out.
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.rowSel(), 3);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, hp);
}

TEST_F(FlexGridTest, DoubleClickDeliversAClickFirst)
{
    fill(3, 2);
    QStringList seq;
    QObject::connect(&grid, &FlexGrid::mouseDown, [&] { seq << "down"; });
    QObject::connect(&grid, &FlexGrid::mouseUp, [&] { seq << "up"; });
    QObject::connect(&grid, &FlexGrid::click, [&] { seq << "click"; });
    QObject::connect(&grid, &FlexGrid::dblClick, [&] { seq << "dbl"; });
    // what the window system delivers for a double click
    QWidget* vp = grid.view()->viewport();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease})
        sendMouse(vp, t, cellCentre(1, 1));
    // Qt sends the second press as a double-click event in place of a press, so there is no second
    // "down", and the release after it gives "up" without another "click".
    EXPECT_EQ(seq.join(' '), QStringLiteral("down up click dbl up"));
}

TEST_F(FlexGridTest, KeysMoveTheCurrentCellAndPassHiddenColumns)
{
    fill(5, 4);
    // Width 0 hides column 2, so the right key goes from column 1 straight to 3.
    grid.setColWidth(2, 0);
    grid.setRow(1);
    grid.setCol(1);
    QSignalSpy rowCol(&grid, &FlexGrid::rowColChange);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(grid.row(), 2);
    QTest::keyClick(grid.view(), Qt::Key_Right);
    EXPECT_EQ(grid.col(), 3);
    QTest::keyClick(grid.view(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.rowSel(), 1);
    // Down and Right each moved the current cell. Shift+Up moved only the selection end, which
    // raises no rowColChange.
    EXPECT_EQ(rowCol.count(), 2);
}

TEST_F(FlexGridTest, TopRowScrollsAndRaisesScroll)
{
    // Far more rows than fit into 300 pixels, so there is something to scroll.
    fill(200, 3);
    QSignalSpy scrolled(&grid, &FlexGrid::scroll);
    grid.setTopRow(50);
    EXPECT_EQ(grid.topRow(), 50);
    // How many signals one jump raises is left open; at least one must come.
    EXPECT_GE(scrolled.count(), 1);
    grid.setTopRow(1);
    EXPECT_EQ(grid.topRow(), 1);
    // the wheel scrolls too
    scrolled.clear();
    QWidget* vp = grid.view()->viewport();
    // An angle delta of -120 is one notch of a common wheel towards the user, which scrolls down.
    QWheelEvent wheel(QPointF(20, 20), vp->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &wheel);
    EXPECT_GT(grid.topRow(), 1);
    EXPECT_GE(scrolled.count(), 1);
    EXPECT_GT(grid.rowPos(50), grid.rowPos(2));
}

// A page is filled as the lists fill it: drawing off, texts and heights set, drawing on again, more than once.
// The speed of it is measured by bench_flexgrid.
TEST_F(FlexGridTest, APageFilledWithDrawingOffIsShownWhenDrawingReturns)
{
    fill(2, 29);
    // The second round fills a grid that already shows a page. Its texts differ by the round
    // number, 50 and then 51 in the last row, so a text left over from the first round would be
    // noticed.
    for (int round = 0; round < 2; ++round) {
        grid.setRedraw(false);
        quor::test::fillGridPage(grid, round, false);
        EXPECT_FALSE(grid.view()->updatesEnabled());
        grid.setRedraw(true);
        QApplication::processEvents();
        EXPECT_TRUE(grid.view()->updatesEnabled());
        // ASSERT because the lines below address row 50: a header and 50 data rows.
        ASSERT_EQ(grid.rows(), 51);
        EXPECT_EQ(grid.textMatrix(50, 28), QStringLiteral("第%1题 28").arg(50 + round));
        // What the view shows is the new page, not what it had before drawing stopped.
        const QModelIndex last = grid.view()->model()->index(50 - grid.fixedRows(), 28);
        EXPECT_EQ(last.data().toString(), QStringLiteral("第%1题 28").arg(50 + round));
        EXPECT_EQ(grid.rowHeight(1), 300);
        EXPECT_EQ(grid.rowHeight(50), 300);
        // Rows 1 to 49 lie between the two positions, each 300 twips high.
        EXPECT_EQ(grid.rowPos(50) - grid.rowPos(1), 49 * 300);
    }
}

// A column sorted in the grid and the same texts sorted by the bank (COLLATE zh) come out in one
// order: pinyin for Chinese, Latin letters before Chinese, case not counted.
TEST_F(FlexGridTest, TextSortsAsTheBankSortsChinese)
{
    const QStringList words{"h", "语文", "abc", "化学", "Beta", "数学", "代数", "English", "阿", "zeta", "阿姨"};
    QTemporaryDir dir;
    quor::db::Database db;
    db.open(dir.filePath(QStringLiteral("w.db")), true);
    db.execute(QStringLiteral("CREATE TABLE w (t TEXT)"));
    // Starts at 1 because words[0] is the header text, which is no row of the table.
    for (qsizetype i = 1; i < words.size(); ++i)
        db.execute(QStringLiteral("INSERT INTO w VALUES (?)"), {words[i]});
    QStringList bank{"h"};
    for (const QVariant& v : db.column(QStringLiteral("SELECT t FROM w ORDER BY t COLLATE zh")))
        bank << v.toString();
    // Guards the comparison itself: by character code "Beta" and "English" would come before
    // "abc", so this order shows that the collation was applied.
    ASSERT_EQ(bank.mid(1, 3), (QStringList{"abc", "Beta", "English"}));

    fill(int(words.size()), 1);
    for (const auto kind : {FlexGrid::SortGenericAscending, FlexGrid::SortStringAscending,
                            FlexGrid::SortStringNoCaseAscending}) {
        // Filled again for each kind, so that no sort starts from the result of the one before.
        setColumn(0, words);
        grid.setRow(1);
        grid.setCol(0);
        grid.sort(kind);
        EXPECT_EQ(column(0), bank) << kind;
    }
}

TEST_F(FlexGridTest, RowDataTravelsWithItsRow)
{
    fill(5, 2);
    setColumn(0, {"h", "3", "1", "2", "0"});
    for (int r = 1; r < 5; ++r)
        grid.setRowData(r, grid.textMatrix(r, 0));
    grid.setRow(1);
    // The sort gives 0, 1, 2, 3. Removing row 1 takes the "0" and leaves data 1, 2, 3 in rows 1 to
    // 3.
    grid.sort(FlexGrid::SortNumericAscending);
    grid.removeItem(1); // the "0" row
    grid.clear();       // texts go, the rows' data stays
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.rowData(1).toString(), QStringLiteral("1"));
    EXPECT_EQ(grid.rowData(2).toString(), QStringLiteral("2"));
    EXPECT_EQ(grid.rowData(3).toString(), QStringLiteral("3"));
    grid.setRows(6);
    // Rows added later start without data, which reads as an invalid QVariant.
    EXPECT_FALSE(grid.rowData(5).isValid());
    EXPECT_THROW(grid.rowData(6), quor::Error);
}

TEST_F(FlexGridTest, MergedColumnDrawsEqualNeighboursAsOneCell)
{
    fill(7, 3);
    setColumn(1, {"h", "一", "一", "二", "", "", "一"});
    setColumn(2, {"h", "x", "x", "x", "x", "x", "x"});
    grid.setMergeCol(1, true);
    QApplication::processEvents();
    QTableView* v = grid.view();
    // mergedRows() takes and returns grid rows, first and last of the block; rowSpan() below takes
    // view rows, one less.
    EXPECT_EQ(grid.mergedRows(2, 1), std::make_pair(1, 2));
    EXPECT_EQ(v->rowSpan(0, 1), 2);
    EXPECT_EQ(v->rowSpan(2, 1), 1); // "二" alone
    EXPECT_EQ(v->rowSpan(3, 1), 1); // empty cells stay apart
    // A cell that is not merged gives its own row as both ends.
    EXPECT_EQ(grid.mergedRows(4, 1), std::make_pair(4, 4));
    EXPECT_EQ(v->rowSpan(0, 2), 1); // only the merged column

    // A changed cell and a sort lay the spans again.
    grid.setTextMatrix(4, 1, QStringLiteral("二"));
    QApplication::processEvents();
    // Row 4 now equals row 3, so the block starts at view row 2 and is two rows high.
    EXPECT_EQ(v->rowSpan(2, 1), 2);
    // No two neighbours are equal here; only the sort brings the equal texts together, in two
    // blocks of three.
    setColumn(1, {"h", "二", "一", "二", "一", "二", "一"});
    grid.setRow(1);
    grid.setCol(1);
    grid.sort(FlexGrid::SortStringAscending);
    QApplication::processEvents();
    EXPECT_EQ(grid.mergedRows(1, 1), std::make_pair(1, 3));
    EXPECT_EQ(v->rowSpan(0, 1), 3);
    EXPECT_EQ(v->rowSpan(3, 1), 3);

    grid.setMergeCol(1, false);
    QApplication::processEvents();
    EXPECT_EQ(v->rowSpan(0, 1), 1);
    EXPECT_EQ(grid.mergedRows(1, 1), std::make_pair(1, 1));
}
