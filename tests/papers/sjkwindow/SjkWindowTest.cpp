// The library window without the office: listing, trees, sorting, in-cell editors, deletes,
// layout and a change of bank.
#include "SjkWindow.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FormMFGset.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/Twips.h"
#include "support/GridClicks.h"
#include "support/ProgramBank.h"
#include "support/WindowCentre.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace quor::test {
namespace {

// The label is compared exactly, so the double space before the total and the space at the end are
// part of the text.
const QString kCount3 = QStringLiteral("第 1 份， 共  3 份试卷， ");

// Presses on one cell and releases on another, as a drag over the rows.
void dragCells(ui::FlexGrid& g, int fromRow, int toRow, int col)
{
    // Gives a pixel inside a cell. The grid measures in twips, 15 to a pixel: a column 360 wide
    // starting at 3600 gives (3600 + 180) / 15 + 2 = 254.
    auto at = [&](int row) {
        return QPoint((g.colPos(col) + g.colWidth(col) / 2) / 15 + 2, (g.rowPos(row) + 90) / 15 + 2);
    };
    // QTest sends events straight to the widget it is given, so the child that lies under the
    // point has to be found first. The release goes to the widget that took the press, as it does
    // in a real drag, even though the pointer is over another row by then.
    QWidget* target = g.childAt(at(fromRow)) ? g.childAt(at(fromRow)) : &g;
    QTest::mouseMove(target, target->mapFrom(&g, at(fromRow)));
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(&g, at(fromRow)));
    QTest::mouseMove(target, target->mapFrom(&g, at(toRow)));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(&g, at(toRow)));
    QApplication::processEvents();
}

// The item is scrolled into view first, because its rectangle is relative to the viewport and a
// click outside the visible part would miss it. The viewport, not the tree widget, is what
// receives mouse clicks.
void clickNode(QTreeWidget* tree, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
{
    tree->scrollToItem(item);
    const QPoint p = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), button, {}, p);
    QApplication::processEvents();
}

// Follows a path of captions such as 初二/第二学期 down from the top node, which is not itself named; an
// empty path gives the top node. A part that is not found gives null, and of equal captions the
// last one wins.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& path)
{
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

TEST_F(SjkWindow, ListingShowsEveryPaperInOrder)
{
    const qint64 a = paper(QStringLiteral("初一"), QStringLiteral("期中考试"));
    const qint64 b = paper(QVariant(), QStringLiteral("期末考试"), QStringLiteral("2022"));
    const qint64 c = paper(QStringLiteral("初二"));
    FormSJK& w = open();
    ASSERT_EQ(w.MSFlexGrid1->rows(), 4);
    EXPECT_EQ(column(0), (QStringList{QString::number(a), QString::number(b), QString::number(c)}));
    // The rows hold 'q' and 'a' in the bank, but the grid leaves both text columns and the marker
    // column empty.
    for (const int col : {7, 8, 28})
        EXPECT_EQ(column(col), (QStringList{"", "", ""})) << col;
    EXPECT_EQ(column(15), (QStringList{"初一", "", "初二"}));
    // SetUp put this name into the bank's field names before the window opened; the header shows
    // it in place of the column's own name.
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(0, 1), QStringLiteral("版本名"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(0, 0), QStringLiteral("库编号"));
    EXPECT_EQ(w.Label1->text(), kCount3);
    EXPECT_EQ(w.ClickRow, 1);
    EXPECT_EQ(w.PaperCount, 3);
    // The whole row counts as selected, from the first column to the last one before the marker,
    // and the next row does not.
    EXPECT_TRUE(w.MSFlexGrid1->isSelected(1, 0));
    EXPECT_TRUE(w.MSFlexGrid1->isSelected(1, 27));
    EXPECT_FALSE(w.MSFlexGrid1->isSelected(2, 0));
    EXPECT_EQ(w.SjkDocFetch.id, a); // the first paper was fetched
    EXPECT_EQ(w.Holds, FormSJK::ViewHolds::Question);
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存试卷"));

    // An empty listing leaves the header; the count line and the fetched paper stay.
    CloseRS(ProgramBank().rsSjk);
    // ShowRS lists whatever the bank's shared recordset holds, so swapping that for a query
    // without rows is enough to show an empty listing.
    ProgramBank().rsSjk.open(ProgramBank().DBCn, db::Query(QStringLiteral("select * from sjk where 库编号=-1")));
    w.ShowRS();
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
    EXPECT_EQ(w.Label1->text(), kCount3);
    EXPECT_EQ(w.SjkDocFetch.id, a);
}

// Opened from the main window's menu, the library opens centred on it, each time.
TEST_F(SjkWindow, OpensCentredOnTheMainWindow)
{
    paper(QStringLiteral("初一"));
    QMainWindow main;
    test::showOffCentre(main);
    form = std::make_unique<FormSJK>(ProgramBank(), nullptr, false);
    form->resize(500, 350); // inside the main window: the screen's edges play no part
    form->showLibrary();
    EXPECT_TRUE(test::centredOn(*form, main));
    form->close();
    // The main window moves while the library is closed; a position remembered from the first
    // opening would now be off its centre.
    main.move(main.pos() - QPoint(50, 30));
    form->showLibrary();
    EXPECT_TRUE(test::centredOn(*form, main));
}

TEST_F(SjkWindow, ClosingAndShowingAgainKeepsEverything)
{
    paper(QStringLiteral("初一"));
    paper(QStringLiteral("初二"));
    paper(QStringLiteral("初二"));
    FormSJK& w = open();
    // A width that no default is likely to give, so finding it again later proves that the grid
    // was kept and not rebuilt.
    w.MSFlexGrid1->setColWidth(13, 1234);
    clickGridCell(*w.MSFlexGrid1, 2, 0);
    const qint64 shown = w.SjkDocFetch.id;
    ASSERT_EQ(w.ClickRow, 2);
    w.close();
    EXPECT_FALSE(w.isVisible());
    // Closing only hides the window, but it is also the moment when the column widths are written
    // to their file.
    EXPECT_TRUE(QFile::exists(SysDir + QStringLiteral("SJK.CFG")));
    ProgramBank().DBCn.execute(QStringLiteral("insert into sjk (年级) values ('初一')")); // no query runs again
    w.show();
    // The header and the three papers first listed; a fresh query would make it five rows.
    EXPECT_EQ(w.MSFlexGrid1->rows(), 4);
    EXPECT_EQ(w.ClickRow, 2);
    EXPECT_EQ(w.SjkDocFetch.id, shown);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("第 2 份， 共  3 份试卷， "));
    EXPECT_EQ(w.MSFlexGrid1->colWidth(13), 1234);
}

TEST_F(SjkWindow, WidthDialogConfirmedAndCancelled)
{
    paper(QStringLiteral("初一"));
    FormSJK& w = open();
    w.MSFlexGrid1->setColWidth(4, 700);
    // The file now says 700 for column 4 while the grid is then set to 1500. The two differ on
    // purpose, so each check below can tell which of them a width came from.
    MFGSaveSet(SysDir + QStringLiteral("SJK.CFG"), *w.MSFlexGrid1);
    w.MSFlexGrid1->setColWidth(4, 1500); // dragged since the file was written
    // The dialog is modal and blocks the call that opens it, so its answer has to be queued
    // beforehand; the timer fires inside the dialog's own event loop. Command2 confirms and
    // Command1 cancels.
    auto answerDialog = [](bool confirm) {
        QTimer::singleShot(0, [confirm] {
            auto* dlg = qobject_cast<FormMFGset*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            (confirm ? dlg->Command2 : dlg->Command1)->click();
        });
    };
    answerDialog(false);
    w.mtSZBGKD_Click();
    // Cancelling leaves the dragged width alone and does not fall back to the 700 in the file.
    EXPECT_EQ(w.MSFlexGrid1->colWidth(4), 1500);

    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    answerDialog(true);
    w.mtSZBGKD_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("成功修改：")));
    // The dialog showed the grid's widths; confirmed, the grid carries what it stored.
    EXPECT_EQ(w.MSFlexGrid1->colWidth(4), 1500);
    // Reading the file again would bring back 700 had the dialog changed the grid alone, so this
    // checks what was written.
    MFGReadSet(SysDir + QStringLiteral("SJK.CFG"), *w.MSFlexGrid1);
    EXPECT_EQ(w.MSFlexGrid1->colWidth(4), 1500);
}

TEST_F(SjkWindow, TreeClicksNarrowTheListing)
{
    const qint64 a = paper(QStringLiteral("初二第二学期"), QStringLiteral("期中考试"), QStringLiteral("2021"));
    const qint64 b = paper(QStringLiteral("八年级第二学期"), QStringLiteral("期末考试"), QStringLiteral("2023"));
    const qint64 c = paper(QStringLiteral("初一"), QStringLiteral("期中考试"), QVariant());
    FormSJK& w = open();
    ASSERT_NE(find(w.TreeView1, QStringLiteral("初二/第二学期")), nullptr);
    clickNode(w.TreeView1, find(w.TreeView1, QStringLiteral("初二/第二学期")));
    // The second paper is stored as 八年级第二学期, the other name of the same grade, and is found by the
    // click on 初二.
    EXPECT_EQ(column(0), (QStringList{QString::number(a), QString::number(b)}));
    EXPECT_EQ(w.SjkDocFetch.id, a);

    // The page is brought to the front first, so that the click lands on a tree in view.
    w.SSTab1->setCurrentIndex(1);
    clickNode(w.TreeView2, find(w.TreeView2, QStringLiteral("期中考试")));
    // A click in one tree replaces the filter of another and does not add to it: paper c is in 初一
    // and was outside the grade chosen before.
    EXPECT_EQ(column(0), (QStringList{QString::number(a), QString::number(c)}));

    w.SSTab1->setCurrentIndex(2);
    // The time tree lists the latest first, so 2023 stands before 2021.
    EXPECT_EQ(w.TreeView3->topLevelItem(0)->child(0)->text(0), QStringLiteral("2023"));
    clickNode(w.TreeView3, find(w.TreeView3, QStringLiteral("（未设定）")));
    EXPECT_EQ(column(0), (QStringList{QString::number(c)}));

    // A right click changes nothing.
    clickNode(w.TreeView3, w.TreeView3->topLevelItem(0), Qt::RightButton);
    EXPECT_EQ(column(0), (QStringList{QString::number(c)}));
    clickNode(w.TreeView3, w.TreeView3->topLevelItem(0));
    // The top node lifts the filter: three papers and the header.
    EXPECT_EQ(w.MSFlexGrid1->rows(), 4);

    // Papers imported meanwhile get their exam time at the next show.
    paper(QStringLiteral("初一"), QVariant(), QStringLiteral("2030"));
    // Showing the window again rebuilds the time tree, where 2030 now comes first; the listing
    // itself is not what is checked here.
    w.hide();
    w.show();
    EXPECT_EQ(w.TreeView3->topLevelItem(0)->child(0)->text(0), QStringLiteral("2030"));
}

TEST_F(SjkWindow, GradeClickFetchesTheSamePaperAgain)
{
    const qint64 a = paper(QStringLiteral("初一"));
    FormSJK& w = open();
    ASSERT_EQ(w.SjkDocFetch.id, a);
    // Puts the view on the answer, so that a return to the question can be seen after the click.
    w.Command5_Click();
    EXPECT_EQ(w.Holds, FormSJK::ViewHolds::Answer);
    clickNode(w.TreeView1, w.TreeView1->topLevelItem(0));
    EXPECT_EQ(w.SjkDocFetch.id, a);
    // The new listing begins with the same paper, but a click in the tree fetches it anew, and a
    // fetch starts with the question. If the paper were taken as already shown, the view would
    // stay on the answer.
    EXPECT_EQ(w.Holds, FormSJK::ViewHolds::Question);
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存试卷"));
}

TEST_F(SjkWindow, SortingByCaption)
{
    for (int i = 0; i < 10; ++i)
        paper(QStringLiteral("初一"), QVariant(), QVariant(), i % 2 ? QVariant(QStringLiteral("北京")) : QVariant(i));
    FormSJK& w = open();
    // Sorts down and then up, so the final order is the work of the second sort and not simply the
    // order of the listing.
    w.PaiXu(0, QStringLiteral("↓"));
    w.PaiXu(0, QStringLiteral("↑"));
    EXPECT_EQ(column(0).mid(0, 3), (QStringList{"1", "2", "3"})); // 2 before 10
    EXPECT_EQ(column(0).last(), QStringLiteral("10"));
    clickGridCell(*w.MSFlexGrid1, 0, 13);
    // Even papers got the numbers 0 to 8 as their region and odd ones a name. In a mixed column
    // the numbers come first, in order of value, and the texts after them.
    EXPECT_EQ(column(13), (QStringList{"0", "2", "4", "6", "8", "北京", "北京", "北京", "北京", "北京"}));
    // A double click ends descending.
    const QPoint p((w.MSFlexGrid1->colPos(0) + 200) / 15, 5);
    QWidget* target = w.MSFlexGrid1->childAt(p) ? w.MSFlexGrid1->childAt(p) : w.MSFlexGrid1;
    const QPointF at = target->mapFrom(w.MSFlexGrid1, p);
    // What the window system delivers for a double click.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        // On a release the button is named as the cause but is no longer among those held down, so
        // the event's two button arguments differ.
        const bool up = t == QEvent::MouseButtonRelease;
        QMouseEvent e(t, at, target->mapToGlobal(at), Qt::LeftButton, up ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    QApplication::processEvents();
    // The header is row 0. After a click on a caption no paper row is the current one.
    EXPECT_EQ(w.ClickRow, 0);
    EXPECT_EQ(w.ClickCol, 0);
    EXPECT_EQ(column(0).first(), QStringLiteral("10"));
    EXPECT_EQ(column(0).last(), QStringLiteral("1"));

    // A row change by keyboard: that row is the one the commands act on and the view shows.
    clickGridCell(*w.MSFlexGrid1, 3, 0);
    // The list runs down from 10, so row 3 holds paper 8 and row 4 paper 7.
    ASSERT_EQ(w.SjkDocFetch.id, 8);
    // The key goes to the grid's inner view, the widget that handles keys; the move has to reach
    // the window as a mouse click would.
    QTest::keyClick(w.MSFlexGrid1->view(), Qt::Key_Down);
    EXPECT_EQ(w.ClickRow, 4);
    EXPECT_EQ(w.SjkDocFetch.id, 7);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("第 4 份， 共  10 份试卷， "));
}

TEST_F(SjkWindow, EditorsStoreCommittedEditsIntoTheirRange)
{
    for (int i = 0; i < 6; ++i)
        paper(QStringLiteral("初一"));
    FormSJK& w = open();
    ui::FlexGrid& g = *w.MSFlexGrid1;
    // Press on row 3, release on row 5: Enter stores into rows 3 to 5.
    dragCells(g, 3, 5, 13);
    // A closed editor is parked at a negative x instead of being hidden, so the tests read its
    // position to see whether it is open.
    ASSERT_GT(w.Text1->x(), 0);
    QTest::keyClicks(w.Text1, QStringLiteral("SH"));
    EXPECT_EQ(g.textMatrix(4, 13), QStringLiteral("SH")); // the cells follow the box's text
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_LT(w.Text1->x(), 0);
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(g.textMatrix(r, 13), QStringLiteral("SH")) << r;
        // Column 28 is the marker: it turns to 1 in each row whose edit was stored.
        EXPECT_EQ(g.textMatrix(r, 28), QStringLiteral("1")) << r;
    }
    // Row 2 lies just above the dragged range and must not be marked.
    EXPECT_EQ(g.textMatrix(2, 28), QString());
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk where 地区='SH'")).toInt(), 3);

    // Upward, a number column: rows 5 to 2 take the leading number.
    dragCells(g, 5, 2, 4);
    // The range was dragged from row 5 up to row 2, and it has to be put in order before it is
    // stored: rows 2, 3, 4 and 5 make the four papers counted below, and row 6 stays empty.
    QTest::keyClicks(w.Text1, QStringLiteral("12a"));
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(QStringList({g.textMatrix(2, 4), g.textMatrix(5, 4), g.textMatrix(6, 4)}),
              (QStringList{"12", "12", ""}));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk where 题号=12")).toInt(), 4);

    // A date column: a valid date is stored in its stored form; a text that is no date is refused.
    clickGridCell(g, 1, 22);
    w.Text1->setText(QStringLiteral("2024-03-05"));
    QTest::keyClick(w.Text1, Qt::Key_Return);
    // The cell shows the value as stored, with midnight added, and not the text as typed.
    EXPECT_EQ(g.textMatrix(1, 22), QStringLiteral("2024-03-05 00:00:00"));
    clickGridCell(g, 1, 23);
    QTest::keyClicks(w.Text1, QStringLiteral("tomorrow"));
    {
        // The answer must be in place before Enter is pressed, as the box opens during that key
        // press.
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        QTest::keyClick(w.Text1, Qt::Key_Return);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kBadDate);
    }
    // While typing, the cell followed the box; after the refusal it has its old content again, and
    // the bank still holds Null.
    EXPECT_EQ(g.textMatrix(1, 23), QString());
    EXPECT_TRUE(ProgramBank().DBCn.scalar(QStringLiteral("select 更新时间 from sjk where 库编号=1")).isNull());

    // Stored values survive a new listing.
    w.GUIinit();
    EXPECT_EQ(g.textMatrix(4, 13), QStringLiteral("SH"));
    // The marker belongs to the grid and is not stored, so a new listing clears it while the
    // edited value stays.
    EXPECT_EQ(g.textMatrix(4, 28), QString());
}

TEST_F(SjkWindow, EditorsClosedOtherwiseGiveTheCellsBack)
{
    // Forty papers make the grid long enough to scroll down to row 20.
    for (int i = 0; i < 40; ++i)
        paper(QStringLiteral("初一"), QVariant(), QVariant(), QStringLiteral("北京"));
    FormSJK& w = open();
    ui::FlexGrid& g = *w.MSFlexGrid1;
    clickGridCell(g, 2, 13);
    QTest::keyClicks(w.Text1, QStringLiteral("X"));
    EXPECT_EQ(g.textMatrix(2, 13), QStringLiteral("X")); // the box held the cell's text, all selected
    g.setTopRow(20); // a scroll
    QApplication::processEvents();
    // Scrolling gives the edit up: the old text returns, no marker is set and the box is put away.
    EXPECT_EQ(g.textMatrix(2, 13), QStringLiteral("北京"));
    EXPECT_EQ(g.textMatrix(2, 28), QString());
    EXPECT_LT(w.Text1->x(), 0);
    // Row 2 has to be in sight again before it can be clicked.
    g.setTopRow(1);
    QApplication::processEvents();

    clickGridCell(g, 2, 13);
    QTest::keyClicks(w.Text1, QStringLiteral("Y"));
    clickGridCell(g, 3, 14); // another cell
    EXPECT_EQ(g.textMatrix(2, 13), QStringLiteral("北京"));
    // All forty still have the old region, so neither abandoned edit reached the bank; Enter or a
    // pick from a list is what stores.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk where 地区='北京'")).toInt(), 40);

    // The id and the two text columns open no editor.
    for (const int col : {0, 7, 8}) {
        clickGridCell(g, 2, col);
        EXPECT_LT(w.Text1->x(), 0) << col;
    }
}

TEST_F(SjkWindow, PickListsStoreAndArePlaced)
{
    ProgramBank().DBCn.execute(QStringLiteral("delete from 章节"));
    // Two chapters with one section each. The papers are all set to 第二章, so the section list must
    // narrow to the single entry of that chapter.
    ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('人教版', '第一章', '第一节'), "
                                "('人教版', '第二章', '第二节')"));
    for (int i = 0; i < 30; ++i)
        paper(QStringLiteral("初一"));
    ProgramBank().DBCn.execute(QStringLiteral("update sjk set 章='第二章'"));
    FormSJK& w = open();
    ui::FlexGrid& g = *w.MSFlexGrid1;
    // The cell is narrower than the list's width of 2800 twips, so the list keeps that width and
    // does not shrink to the cell.
    g.setColWidth(3, 1200);
    clickGridCell(g, 1, 3);
    ASSERT_GT(w.List1->x(), 0);
    ASSERT_EQ(w.List1->count(), 1);
    EXPECT_EQ(w.List1->item(0)->text(), QStringLiteral("第二节"));
    EXPECT_EQ(w.List1->width(), ui::twipsToPx(2800));
    EXPECT_EQ(w.List1->y(), w.Text1->y() + w.Text1->height());
    // Picking an entry stores it at once, without Enter: the list closes, the row is marked and
    // the bank has the value.
    w.List1_Click(0);
    EXPECT_LT(w.List1->x(), 0);
    EXPECT_EQ(w.Text1->text(), QStringLiteral("第二节"));
    EXPECT_EQ(g.textMatrix(1, 28), QStringLiteral("1"));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 节 from sjk where 库编号=1")).toString(), QStringLiteral("第二节"));

    // Near the bottom of the window the list opens upward.
    g.setColWidth(6, 4000);
    // Chooses a row near the lower edge of the grid. For a grid 317 pixels high this is (317 * 15
    // - 400) / 315 = 13 after integer division.
    const int bottom = (g.height() * 15 - 400) / 315;
    clickGridCell(g, bottom, 6);
    ASSERT_GT(w.List1->x(), 0);
    // This cell, at 4000 twips, is wider than 2800, so the list takes the width of the edit box.
    EXPECT_EQ(w.List1->width(), w.Text1->width());
    // Leaves just 40 pixels below the edit box, too little for the list; the click after it makes
    // the window place the list again.
    w.resize(w.width(), w.Text1->y() + w.Text1->height() + 40);
    clickGridCell(g, bottom, 6);
    ASSERT_GT(w.List1->x(), 0);
    // Opened upward, the list ends exactly where the edit box begins and does not cover the cell.
    EXPECT_EQ(w.List1->y() + w.List1->height(), w.Text1->y());
}

TEST_F(SjkWindow, RightClickSelectsTheRowAndOpensTheMenu)
{
    for (int i = 0; i < 5; ++i)
        paper(QStringLiteral("初一"));
    FormSJK& w = open();
    int popups = 0;
    // A real menu would wait for the user and stop the test, so the call that opens it is replaced
    // by a counter.
    w.popupMenu = [&](const QPoint&) { ++popups; };
    ui::FlexGrid& g = *w.MSFlexGrid1;
    const QPoint p((g.colPos(2) + 200) / 15, (g.rowPos(4) + 90) / 15 + 2);
    QWidget* target = g.childAt(p) ? g.childAt(p) : &g;
    QTest::mouseClick(target, Qt::RightButton, {}, target->mapFrom(&g, p));
    QApplication::processEvents();
    EXPECT_EQ(popups, 1);
    // The right click also makes its row the current one; the menu's commands act on ClickRow, so
    // they would otherwise hit another paper.
    EXPECT_EQ(w.ClickRow, 4);
    EXPECT_TRUE(g.isSelected(4, 0));
    EXPECT_TRUE(g.isSelected(4, 28));
    EXPECT_LT(w.Text1->x(), 0);
    EXPECT_FALSE(w.mtSJLCW->isEnabled());
}

TEST_F(SjkWindow, DeletesHideRowsAndCountWhatWent)
{
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << paper(QStringLiteral("初一"));
    FormSJK& w = open();
    ui::FlexGrid& g = *w.MSFlexGrid1;
    {
        // The first answer is for the question before the delete, the second for the message after
        // it.
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
        w.ClickRow = 1; // the paper on view
        w.mtSCSJ_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("删除试卷"));
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("成功删除 库编号为 1 的试卷"));
    }
    // The deleted row stays in the grid with height 0, so the rows below keep their numbers.
    // Positions shown to the user therefore have to leave hidden rows out.
    EXPECT_EQ(g.rowHeight(1), 0);
    // The label, the row and the view go to the paper that took the deleted one's place: the first
    // of the four shown.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("第 1 份， 共  4 份试卷， "));
    EXPECT_EQ(w.ClickRow, 2);
    EXPECT_EQ(w.SjkDocFetch.id, ids[1]);
    // The last row is the last of the papers shown.
    g.setRow(5);
    EXPECT_EQ(w.ClickRow, 5);
    // Row 5 is the fourth paper in sight, because row 1 is hidden.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("第 4 份， 共  4 份试卷， "));
    {
        // No answers are prepared, as neither call below may open a box: one aims at a hidden row,
        // the other at the header.
        ui::ScriptedMessageBoxes none{};
        w.ClickRow = 1; // a second delete of the same paper finds nothing
        w.mtSCSJ_Click();
        w.ClickRow = 0; // the header row
        w.mtSCSJ_Click();
    }
    // Deleted behind the window's back: the count is what really went.
    ProgramBank().DBCn.execute(QStringLiteral("delete from sjk where 库编号=?"), {ids[3]});
    w.PaiXu(0, QStringLiteral("↓")); // the hidden row stays hidden where sorting moves it
    // Sorted downward, paper 1 moves from row 1 to row 5, and its zero height has to move along,
    // or a deleted paper would show again and a living one vanish.
    EXPECT_EQ(g.rowHeight(5), 0);
    EXPECT_EQ(g.textMatrix(5, 0), QStringLiteral("1"));
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
    w.mtSCSYSJ_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    // Of five papers one was deleted through the window and one directly in the bank, so 3 are
    // left to count, though the grid still held a row for each.
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("共删除 3道试卷。"));
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt(), 0);
    EXPECT_EQ(w.Label1->text(), QString()); // no count over an empty list
    // With its paper gone the view forgets it, so nothing can be saved under an id that no longer
    // exists.
    EXPECT_EQ(w.SjkDocFetch.id, 0);
}

TEST_F(SjkWindow, FailedDeleteAllLeavesTheGrid)
{
    for (int i = 0; i < 3; ++i)
        paper(QStringLiteral("初一"));
    FormSJK& w = open();
    // The trigger refuses the delete of the second paper, so the command fails with one paper
    // before it and one after.
    ProgramBank().DBCn.execute(QStringLiteral("create trigger keep before delete on sjk when old.库编号=2 "
                                "begin select raise(abort, 'kept'); end"));
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Cancel};
    w.mtSCSYSJ_Click();
    EXPECT_EQ(boxes.shown().size(), 2); // the question and the error box, no count
    // The grid is emptied only after the bank has agreed; here it keeps the header and three rows,
    // matching the three papers still stored.
    EXPECT_EQ(w.MSFlexGrid1->rows(), 4);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt(), 3);
}

TEST_F(SjkWindow, LayoutAndBars)
{
    paper(QStringLiteral("初一"));
    FormSJK& w = open();
    QApplication::processEvents();
    EXPECT_EQ(w.leftPaneTwips(), 3150);
    EXPECT_EQ(w.gridHeightTwips(), 4755);
    // From here on the right column is checked piece by piece: grid, button strip, bar and
    // document pane follow each other without a gap down to the window's bottom edge.
    const int gridBottom = w.MSFlexGrid1->y() + w.MSFlexGrid1->height();
    EXPECT_EQ(w.PictureCTL->y(), gridBottom);
    EXPECT_EQ(w.PictureW->y(), w.PictureCTL->y() + w.PictureCTL->height());
    EXPECT_EQ(w.PictureDoc->y(), w.PictureW->y() + w.PictureW->height());
    EXPECT_EQ(w.PictureDoc->y() + w.PictureDoc->height(), w.height());
    EXPECT_EQ(w.MSFlexGrid1->x(), w.PictureH->x() + w.PictureH->width());
    EXPECT_EQ(w.MSFlexGrid1->x() + w.MSFlexGrid1->width(), w.width());
    // 3000 twips are 200 pixels and 1500 are 100. The office window is 3 pixels larger at the
    // left, right and bottom, which gives 200 + 6 and 100 + 3, starting at x = -3.
    EXPECT_EQ(FormSJK::DocRect(3000, 1500), QRect(-3, 0, 206, 103));

    // The horizontal bar: up to a grid of height 0, down to a Word pane of height 0.
    const int barY = w.PictureW->y();
    QTest::mousePress(w.PictureW, Qt::LeftButton, {}, QPoint(10, 2));
    // Positions are relative to the bar, so this puts the pointer 50 pixels above the window's
    // top; the grid must stop at height 0 and not go negative.
    QTest::mouseMove(w.PictureW, QPoint(10, 2 - barY - 50));
    EXPECT_EQ(w.MSFlexGrid1->height(), 0);
    EXPECT_EQ(w.PictureCTL->y(), 0);
    // The bar has moved to the top by now, and a further move by the window's full height takes it
    // past the bottom, where the pane stops at 0.
    QTest::mouseMove(w.PictureW, QPoint(10, 2 + w.height()));
    EXPECT_EQ(w.PictureDoc->height(), 0);
    QTest::mouseRelease(w.PictureW, Qt::LeftButton, {}, QPoint(10, 2));
    EXPECT_FALSE(w.DragW);
    // The vertical bar: not left of the window's edge, and the right column keeps 60 pixels.
    QTest::mousePress(w.PictureH, Qt::LeftButton, {}, QPoint(2, 10));
    // Far past the left edge: the bar stops at 0 and the trees are left with no width.
    QTest::mouseMove(w.PictureH, QPoint(2 - 500, 10));
    EXPECT_EQ(w.PictureH->x(), 0);
    EXPECT_EQ(w.SSTab1->width(), 0);
    QTest::mouseMove(w.PictureH, QPoint(2 + 5000, 10));
    EXPECT_EQ(w.MSFlexGrid1->width(), 60);
    QTest::mouseRelease(w.PictureH, Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_FALSE(w.DragH);

    // Minimised nothing moves; restored, everything is laid out again and sizes are kept.
    QTest::mousePress(w.PictureH, Qt::LeftButton, {}, QPoint(2, 10));
    // Brings the bar to x = 300 from wherever it stands. Were it at 930, the pointer would go to 2
    // - 930 + 300 = -628, a move of -630 from the press at 2.
    QTest::mouseMove(w.PictureH, QPoint(2 - w.PictureH->x() + 300, 10));
    QTest::mouseRelease(w.PictureH, Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_EQ(w.SSTab1->width(), 300);
    w.showMinimized();
    QApplication::processEvents();
    w.showNormal();
    w.resize(1200, 800);
    QApplication::processEvents();
    // The left pane keeps the width the user gave it; the right column takes up the whole change
    // from the new window size.
    EXPECT_EQ(w.SSTab1->width(), 300);
    EXPECT_EQ(w.SSTab1->height(), 800);
    EXPECT_EQ(w.MSFlexGrid1->x() + w.MSFlexGrid1->width(), 1200);
    EXPECT_EQ(w.PictureDoc->y() + w.PictureDoc->height(), 800);
}

TEST_F(SjkWindow, AnotherBankForgetsListingAndView)
{
    paper(QStringLiteral("初一"));
    paper(QStringLiteral("初二"));
    FormSJK& w = open();
    ASSERT_EQ(w.SjkDocFetch.id, 1);
    w.hide();
    FixtureStoreBank second;
    // Opening another bank must reach the window even while it is hidden, as the ids it holds
    // belong to the old one and could match other papers in the new.
    ASSERT_TRUE(second.open());
    EXPECT_EQ(w.SjkDocFetch.id, 0);
    EXPECT_EQ(w.Holds, FormSJK::ViewHolds::Nothing);
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1); // the new bank has no papers
    // The shared recordset may be closed or open without rows; the row count is asked for only
    // when it is open.
    EXPECT_FALSE(ProgramBank().rsSjk.isOpen() && ProgramBank().rsSjk.recordCount() > 0);
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        w.Command15_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("当前没有打开的试卷，不能保存！"));
        // The grid has just its header, so row 1 does not exist, and the one prepared answer is
        // already used up by the refused save.
        w.ClickRow = 1;
        w.mtSCSJ_Click(); // no row: nothing asked
    }
    ProgramBank().DBCn.execute(QStringLiteral("insert into sjk (年级) values ('初三')"));
    w.show(); // the new bank is listed at the next show
    EXPECT_EQ(w.MSFlexGrid1->rows(), 2);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, 15), QStringLiteral("初三"));
}

} // namespace
} // namespace quor::test
