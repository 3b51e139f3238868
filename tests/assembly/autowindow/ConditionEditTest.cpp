// Condition cells of the automatic assembly window edited with the mouse: pick lists, the range
// tree, the header row's width menu, the tooltip over the cells.
#include "AutoWindowFixture.h"
#include "assembly/AutoCells.h"
#include "assembly/CTooltip.h"
#include "core/bank/ProgramState.h"
#include "support/GridColumn.h"
#include "support/PrintQt.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

using namespace quor;
using test::Big;
using test::gridColumn;

namespace {

// Drives the condition cells of the automatic assembly window through simulated mouse events on a
// fixture bank whose lookup tables hold known values. A press and a release on the grid mark a run
// of rows and open an editor for the release column: a pick list, or the tree for the range
// column. The helpers choose list items or tick nodes, and the tests then read the grid back. The
// remaining tests cover the tooltip that follows the mouse and the column widths read from a file.
class ConditionEdit : public test::AutoWindow {
protected:
    void SetUp() override
    {
        AutoWindow::SetUp();
        // Emptied first because a test compares the whole difficulty list, so rows already in the
        // table would break it.
        exec(QStringLiteral("delete from 难度"));
        // Inserted in an order that differs from the expected one, so a list in plain insertion
        // order fails.
        for (const char* v : {"中", "难", "易"}) // pinyin order: 难 易 中
            exec(QStringLiteral("insert into 难度 (难度) values (?)"), {QString::fromUtf8(v)});
        for (const char* v : {"函数", "方程"})
            exec(QStringLiteral("insert into 知识点 (知识点) values (?)"), {QString::fromUtf8(v)});
        // The quotes in 第'二'章 must survive storing and reading. The row with an empty section must
        // give a chapter node without a child, and it comes after 北师大版 to show that the tree still
        // groups it under 人教版.
        const char* chapters[][3] = {{"人教版", "第一章", "第一节"},
                                     {"人教版", "第一章", "第二节"},
                                     {"北师大版", "第'二'章", "第三节"},
                                     {"人教版", "第二章", ""}};
        for (const auto& c : chapters)
            exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
                 {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2])});
        // One big question of six slots gives the grid data rows 1 to 6.
        makePaper({{6}});
    }
    // Sets List1's selection to exactly these items, as one change (one click of the user).
    static void choose(FormZDZJ& w, const QStringList& texts)
    {
        // Selecting item by item would report half-finished choices: 不选 followed by 中 would first
        // arrive as 不选 alone, which empties the run and closes the list.
        QItemSelection sel;
        for (int i = 0; i < w.List1->count(); ++i)
            if (texts.contains(w.List1->item(i)->text())) {
                const QModelIndex at = w.List1->model()->index(i, 0);
                sel.select(at, at);
            }
        w.List1->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    }
    static QStringList listItems(const FormZDZJ& w)
    {
        QStringList items;
        for (int i = 0; i < w.List1->count(); ++i)
            items << w.List1->item(i)->text();
        return items;
    }
    // A closed list is recognised by a negative x, not by its visibility.
    static bool listOpen(const FormZDZJ& w) { return w.List1->x() >= 0; }
    // Changes the check state only; the tests follow it with a mouse release, or a call of its
    // handler, to have the ticks read. An unknown path fails the test but does not stop it.
    static void tick(FormZDZJ& w, const QString& path, bool on = true)
    {
        for (QTreeWidgetItem* node : w.treeNodes())
            if (FormZDZJ::nodePath(node) == path) {
                node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
                return;
            }
        ADD_FAILURE() << "no node " << path.toStdString();
    }
    static QStringList ticked(const FormZDZJ& w)
    {
        QStringList paths;
        for (QTreeWidgetItem* node : w.treeNodes())
            if (node->checkState(0) == Qt::Checked)
                paths << FormZDZJ::nodePath(node);
        return paths;
    }
};

TEST_F(ConditionEdit, PickListWritesTheChosenSetByTheRules)
{
    struct Cell {
        int row, col;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Cell> before;
        // Rows are grid rows, with 0 the header. The two rows may come in either order: 5 to 2
        // fills rows 2 to 5, and 0 to 3 fills rows 1 to 3. When the columns differ, only the
        // release cell is written.
        int downRow, downCol, upRow, upCol;
        QStringList chosen;
        std::vector<Cell> after; // the cells of columns 6 and 7 that are not empty afterwards
    } cases[] = {
        {"不选 alone empties the run", {{2, 6, "难"}, {3, 6, "易"}}, 2, 6, 3, 6, {"不选"}, {}},
        {"不选 with others keeps the others", {{2, 6, "难"}}, 2, 6, 2, 6, {"不选", "中"}, {{2, 6, "中"}}},
        {"values in list order", {{4, 6, "中+难"}}, 4, 6, 4, 6, {"中", "难", "易"}, {{4, 6, "难+易+中"}}},
        {"drag from row 5 up to row 2", {}, 5, 6, 2, 6, {"中", "难"},
         {{2, 6, "难+中"}, {3, 6, "难+中"}, {4, 6, "难+中"}, {5, 6, "难+中"}}},
        {"press and release in other columns", {{1, 6, "易"}}, 1, 6, 3, 7, {"函数"}, {{1, 6, "易"}, {3, 7, "函数"}}},
        {"press on the header", {}, 0, 6, 3, 6, {"易"}, {{1, 6, "易"}, {2, 6, "易"}, {3, 6, "易"}}},
    };
    FormZDZJ& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window, so what the previous case wrote must be cleared before the
        // new starting cells are set.
        for (int r = 1; r < w.MSFlexGrid1->rows(); ++r)
            for (int col = ZdzjType; col <= ZdzjPoints; ++col)
                w.MSFlexGrid1->setTextMatrix(r, col, QString());
        for (const Cell& cell : c.before)
            w.MSFlexGrid1->setTextMatrix(cell.row, cell.col, QString::fromUtf8(cell.text));
        pressRelease(w, c.downRow, c.downCol, c.upRow, c.upCol);
        ASSERT_TRUE(listOpen(w));
        choose(w, c.chosen);
        EXPECT_FALSE(listOpen(w));
        // Each filled cell becomes text such as "2,6=中", so a failure names the cell. Cells are
        // gathered row by row, column 6 before 7, and the expected cells must be listed in that
        // order.
        QStringList got, want;
        for (int r = 1; r < w.MSFlexGrid1->rows(); ++r)
            for (int col : {6, 7})
                if (!w.MSFlexGrid1->textMatrix(r, col).isEmpty())
                    got << QStringLiteral("%1,%2=%3").arg(r).arg(col).arg(w.MSFlexGrid1->textMatrix(r, col));
        for (const Cell& cell : c.after)
            want << QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.col).arg(QString::fromUtf8(cell.text));
        EXPECT_EQ(got, want);
    }
}

TEST_F(ConditionEdit, ListsOpenAtTheCellWithItsValuesSelected)
{
    FormZDZJ& w = open();
    // 已删除 is not in the difficulty table, so it has no list item to select, yet the cell must keep
    // it while the list is merely opened.
    w.MSFlexGrid1->setTextMatrix(2, ZdzjDifficulty, QStringLiteral("易+已删除"));
    pressRelease(w, 2, ZdzjDifficulty, 2, ZdzjDifficulty);
    EXPECT_EQ(listItems(w), QStringList({"不选", "难", "易", "中"}));
    QStringList selected;
    for (QListWidgetItem* item : w.List1->selectedItems())
        selected << item->text();
    EXPECT_EQ(selected, QStringList({"易"}));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, ZdzjDifficulty), QStringLiteral("易+已删除")); // opening writes nothing
    // Column positions are in twips and widget positions in pixels, hence the conversion before
    // the grid's own offset is added.
    const int colLeft = w.MSFlexGrid1->x() + ui::twipsToPx(w.MSFlexGrid1->colPos(ZdzjDifficulty));
    EXPECT_NEAR(w.List1->x(), colLeft, 2);

    // A release on the header opens the width menu; a choice then writes no cell.
    mouse(w, QEvent::MouseButtonRelease, 0, ZdzjDifficulty);
    EXPECT_TRUE(w.MFGKD->isVisible());
    w.MFGKD->hide();
    choose(w, {QStringLiteral("中")});
    // The column is read from row 1, so the second entry is row 2.
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjDifficulty), QStringList({"", "易+已删除", "", "", "", ""}));

    // The type list comes from the type table; a right press closes a list without a choice.
    pressRelease(w, 1, ZdzjType, 1, ZdzjType);
    EXPECT_EQ(listItems(w).mid(0, 3), QStringList({"不选", "选择题", "多选题"}));
    // The press lands on a real item, 选择题; the cell staying empty shows that the right button does
    // not pick it.
    QTest::mousePress(w.List1->viewport(), Qt::RightButton, Qt::NoModifier, w.List1->visualItemRect(w.List1->item(1)).center());
    EXPECT_FALSE(listOpen(w));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, ZdzjType), QString());
    // Other columns open no editor.
    pressRelease(w, 1, ZdzjId, 1, ZdzjId);
    EXPECT_FALSE(listOpen(w));
}

TEST_F(ConditionEdit, RangeTreeWritesTheTickedPathsInNodeOrder)
{
    FormZDZJ& w = open();
    QStringList paths;
    for (QTreeWidgetItem* node : w.treeNodes())
        paths << FormZDZJ::nodePath(node);
    EXPECT_EQ(paths, QStringList({"不选", "人教版", "人教版\\第一章", "人教版\\第一章\\第一节", "人教版\\第一章\\第二节",
                                  "人教版\\第二章", "北师大版", "北师大版\\第'二'章", "北师大版\\第'二'章\\第三节"}));
    EXPECT_TRUE(w.treeNodes()[1]->font(0).bold());
    EXPECT_FALSE(w.treeNodes()[3]->font(0).bold());
    EXPECT_FALSE(w.TreeView1->isVisible());

    // Opening ticks the cell's paths that exist.
    w.MSFlexGrid1->setTextMatrix(2, ZdzjRange, QStringLiteral("人教版\\第一章+不存在"));
    // Row 1 is empty and row 2 has the paths, so the ticks must come from the release cell, while
    // the later write covers both rows.
    pressRelease(w, 1, ZdzjRange, 2, ZdzjRange);
    ASSERT_TRUE(w.TreeView1->isVisible());
    EXPECT_EQ(ticked(w), QStringList({"人教版\\第一章"}));
    // The tree lines up with the exam type column, not with the range column it edits.
    EXPECT_NEAR(w.TreeView1->x(), w.MSFlexGrid1->x() + ui::twipsToPx(w.MSFlexGrid1->colPos(ZdzjExamType)), 2);

    tick(w, QStringLiteral("人教版\\第一章"), false);
    // Ticked before 第一节 although its node comes later, so the expected text proves node order
    // rather than ticking order.
    tick(w, QStringLiteral("北师大版"));
    tick(w, QStringLiteral("人教版\\第一章\\第一节"));
    w.TreeView1_MouseUp(1);
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjRange).mid(0, 3),
              QStringList({"人教版\\第一章\\第一节+北师大版", "人教版\\第一章\\第一节+北师大版", ""}));
    // Unlike the pick list, the tree stays open after a write, so further ticks can be added.
    EXPECT_TRUE(w.TreeView1->isVisible());

    // A release of the mouse over the tree reads the ticks as the tree leaves them.
    tick(w, QStringLiteral("北师大版\\第'二'章\\第三节"));
    QTest::mouseRelease(w.TreeView1->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(5, w.TreeView1->viewport()->height() - 3));
    QApplication::processEvents();
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, ZdzjRange),
              QStringLiteral("人教版\\第一章\\第一节+北师大版+北师大版\\第'二'章\\第三节"));

    // "不选" empties the run and closes the tree.
    tick(w, kNoChoice);
    w.TreeView1_MouseUp(1);
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjRange).mid(0, 2), QStringList({"", ""}));
    EXPECT_FALSE(w.TreeView1->isVisible());

    // Press in another column: the tree opens at the release cell but writes nothing.
    pressRelease(w, 3, ZdzjType, 3, ZdzjRange);
    ASSERT_TRUE(w.TreeView1->isVisible());
    tick(w, QStringLiteral("北师大版"));
    w.TreeView1_MouseUp(1);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(3, ZdzjRange), QString());
    // The right button, Esc and a release on another column close it.
    w.TreeView1_MouseUp(2);
    EXPECT_FALSE(w.TreeView1->isVisible());
    // Each way of closing needs an open tree, so it is opened again before the next one.
    pressRelease(w, 3, ZdzjRange, 3, ZdzjRange);
    QTest::keyRelease(w.TreeView1, Qt::Key_Escape);
    EXPECT_FALSE(w.TreeView1->isVisible());
    pressRelease(w, 3, ZdzjRange, 3, ZdzjRange);
    pressRelease(w, 3, ZdzjPoints, 3, ZdzjPoints);
    EXPECT_FALSE(w.TreeView1->isVisible());
}

TEST_F(ConditionEdit, TooltipShowsTheCellUnderTheMouse)
{
    FormZDZJ& w = open();
    w.MSFlexGrid1->setTextMatrix(2, ZdzjDifficulty, QStringLiteral("难+中"));
    EXPECT_FALSE(w.GridTip->isLive());
    mouse(w, QEvent::MouseMove, 2, ZdzjDifficulty);
    ASSERT_TRUE(w.GridTip->isLive());
    EXPECT_TRUE(w.GridTip->balloon());
    EXPECT_EQ(w.GridTip->shownIcon(), 1);
    EXPECT_EQ(w.GridTip->shownTitle(), QStringLiteral("难度"));
    EXPECT_EQ(w.GridTip->shownText(), QStringLiteral("难+中"));
    mouse(w, QEvent::MouseMove, 1, ZdzjType);
    EXPECT_EQ(w.GridTip->shownTitle(), QStringLiteral("题型"));
    EXPECT_EQ(w.GridTip->shownText(), QString());

    // Over the window outside the grid the tip goes, and comes back in another cell only.
    QTest::mouseMove(&w, QPoint(3, w.height() - 3));
    EXPECT_FALSE(w.GridTip->isLive());
    // This is the cell the tip showed last, so returning to it brings nothing back; the move to
    // row 2 does.
    mouse(w, QEvent::MouseMove, 1, ZdzjType);
    EXPECT_FALSE(w.GridTip->isLive());
    mouse(w, QEvent::MouseMove, 2, ZdzjDifficulty);
    EXPECT_TRUE(w.GridTip->isLive());
}

TEST_F(ConditionEdit, WidthMenuAppliesTheWidthFile)
{
    FormZDZJ& w = open();
    int asked = 0;
    // Stands in for the width dialog by writing the file the dialog would leave. The lambda must
    // return void, because a failing ASSERT returns without a value.
    w.ShowWidthDialog = [&](QWidget*) {
        ++asked;
        ASSERT_TRUE(QDir().mkpath(SysDir));
        QFile f(SysDir + QStringLiteral("ZDZJ.CFG"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3000 and 800 each occur once among the eleven widths, in the fifth and the last place,
        // so a width taken from the wrong place cannot pass the checks below.
        f.write("450/1200/600/900/3000/900/700/1500/600/2500/800/\r\n");
    };
    w.SetMFGwidth->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.MSFlexGrid1->colWidth(ZdzjRange), 3000);
    EXPECT_EQ(w.MSFlexGrid1->colWidth(ZdzjCount), 800);
}

} // namespace
