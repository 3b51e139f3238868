// The entry window's grid on its own: the current-row marker, the number behind it, which rows count
// as not stored, the hand-over of the imported list and the layout arithmetic.
#include "entry/FormLRTKGrid.h"
#include "entry/FormLRTKLayout.h"

#include <gtest/gtest.h>

using namespace quor;
using namespace quor::entry;

namespace {

const QString kStar = QStringLiteral("★");

// A grid of the entry window's shape with `rows` data rows and the given column-0 texts.
void shape(ui::FlexGrid& g, int rows, const QStringList& col0 = {})
{
    setupLRTKGrid(g, {QStringLiteral("库编号"), QStringLiteral("教材版本")}, 10.5);
    g.setRows(rows + 1);
    for (int r = 0; r < col0.size(); ++r)
        g.setTextMatrix(r + 1, 0, col0[r]);
}

QStringList col0(const ui::FlexGrid& g)
{
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        out << g.textMatrix(r, 0);
    return out;
}

} // namespace

TEST(EntryGrid, ColumnsFollowTheHeadersAndHideTheBookkeeping)
{
    ui::FlexGrid g;
    setupLRTKGrid(g, {QStringLiteral("库编号"), QStringLiteral("教材版本"), QStringLiteral("章")}, 10.5);
    EXPECT_EQ(g.cols(), 37);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("教材版本"));
    EXPECT_EQ(g.colWidth(0), 788);  // 3 characters of 262.5 twips, rounded
    EXPECT_EQ(g.colWidth(1), 1050);
    EXPECT_EQ(g.colWidth(2), 1313); // five characters whatever its header
    EXPECT_EQ(g.colWidth(7), 1313);
    EXPECT_EQ(g.colWidth(6), 0);    // no header for it in this list
    for (int c = 28; c < 37; ++c)
        EXPECT_EQ(g.colWidth(c), 0) << c;
}

TEST(EntryGrid, MarkerMovesAsTheRowsDescribe)
{
    const QString two = QStringLiteral("  ");
    struct Case {
        const char* name;
        QStringList before;
        int markRow, row;
        QStringList after;
        int markAfter;
    } cases[] = {
        {"row 4 after row 2", {"", kStar + "17", "", two + "9"}, 2, 4, {"", two + "17", "", kStar + "9"}, 4},
        {"an empty cell gets the star alone", {kStar + "17", ""}, 1, 2, {two + "17", kStar}, 2},
        {"a row without number unmarked keeps two blanks", {kStar, ""}, 1, 2, {two, kStar}, 2},
        {"two blanks become the star", {kStar + "5", two}, 1, 2, {two + "5", kStar}, 2},
        {"marking the marked row again", {"x12"}, 1, 1, {kStar + "12"}, 1},
        {"the marked row's star stays", {kStar + "12"}, 1, 1, {kStar + "12"}, 1},
        {"an empty marked row", {""}, 1, 1, {kStar}, 1},
        {"row 0 changes nothing", {kStar + "3", ""}, 1, 0, {kStar + "3", ""}, 1},
        {"past the last row changes nothing", {kStar + "3"}, 1, 5, {kStar + "3"}, 1},
        // The rows the marker named are gone: nothing to unmark, the new row is marked.
        {"a stale marker row", {"", ""}, 9, 2, {"", kStar}, 2},
    };
    for (const Case& c : cases) {
        ui::FlexGrid g;
        QStringList before;
        for (const QString& s : c.before)
            before << s;
        shape(g, int(before.size()), before);
        int mark = c.markRow;
        SetMFGPic(g, mark, c.row);
        EXPECT_EQ(col0(g), c.after) << c.name;
        EXPECT_EQ(mark, c.markAfter) << c.name;
    }
}

TEST(EntryGrid, NumberBehindTheMarker)
{
    const struct {
        QString cell;
        qint64 id;
    } cases[] = {
        {kStar + "17", 17}, {QStringLiteral("  17"), 17}, {"", 0}, {kStar, 0}, {QStringLiteral("  "), 0},
        {"12.5", 12}, {"13.5", 14}, {QStringLiteral("abc"), 0},
    };
    ui::FlexGrid g;
    shape(g, 1);
    for (const auto& c : cases) {
        g.setTextMatrix(1, 0, c.cell);
        EXPECT_EQ(GetMFGTiHao(g, 1), c.id) << c.cell.toStdString();
    }
    EXPECT_EQ(GetMFGTiHao(g, 0), 0);
    EXPECT_EQ(GetMFGTiHao(g, 7), 0);
}

TEST(EntryGrid, RowsNotStored)
{
    ui::FlexGrid g;
    shape(g, 3);
    // Empty rows, one marked: nothing unstored (the marker is no content).
    int mark = 0;
    SetMFGPic(g, mark, 1);
    SetMFGPic(g, mark, 2);
    EXPECT_FALSE(NotLROK(g, 2, false));
    // A stray character in any column 1 to 36 of a row without 库编号 counts; so does a marked row's.
    for (int col : {1, 8, 28, 36}) {
        g.setTextMatrix(1, col, "x");
        EXPECT_TRUE(NotLROK(g, 2, false)) << col;
        g.setTextMatrix(1, col, "");
    }
    // A row that was current (two blanks) but holds content is still unstored.
    ASSERT_EQ(g.textMatrix(1, 0), QStringLiteral("  "));
    g.setTextMatrix(1, 6, QStringLiteral("选择题"));
    EXPECT_TRUE(NotLROK(g, 2, false));
    // Once it has a 库编号 it is stored.
    g.setTextMatrix(1, 0, QStringLiteral("  31"));
    EXPECT_FALSE(NotLROK(g, 2, false));
    // The shown row with edited panes is unstored, also when it has a number.
    g.setTextMatrix(2, 0, kStar + "32");
    EXPECT_TRUE(NotLROK(g, 2, true));
    EXPECT_FALSE(NotLROK(g, 0, true)); // no row shown
}

TEST(EntryGrid, HandOverReplacesTheRows)
{
    ui::FlexGrid g;
    shape(g, 4, {kStar + "3", "", "", ""});
    g.setTextMatrix(4, 9, QStringLiteral("旧"));
    g.setRow(1);
    g.setCol(7);
    g.setCellBackColor(Qt::red);

    split::TiMuFX list;
    QList<split::SplitItem> items(2);
    items[0][split::TiHao] = 1;
    items[0][split::TiMuWenBen] = QStringLiteral("1．甲");
    items[0][split::TiMuDuanQi] = 3;
    items[0][split::DaAnBiaoChang] = 3;
    items[1][split::TiHao] = 2.5;
    items[1][split::KuBianHao] = 99; // slot 0 never reaches column 0
    list.assign(items, {});
    fillLRTKGrid(g, list);
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(col0(g), QStringList({"", ""}));
    EXPECT_EQ(g.textMatrix(1, 4), "1");
    EXPECT_EQ(g.textMatrix(1, 7), QStringLiteral("1．甲"));
    EXPECT_EQ(g.textMatrix(1, 28), "3");
    EXPECT_EQ(g.textMatrix(1, 36), "3");
    EXPECT_EQ(g.textMatrix(2, 4), "2.5");
    EXPECT_EQ(g.textMatrix(2, 9), "");
    EXPECT_EQ(g.rowHeight(2), 300);
    g.setRow(1);
    g.setCol(7);
    EXPECT_NE(g.cellBackColor(), QColor(Qt::red)); // formats go with the old rows

    // An empty list leaves one empty row.
    fillLRTKGrid(g, split::TiMuFX());
    ASSERT_EQ(g.rows(), 2);
    EXPECT_FALSE(rowHasContent(g, 1));
}

TEST(EntryGrid, AQuestionWithoutAnswerLabelEndsBeforeTheNextItem)
{
    // Slots: question start, question end, answer start, answer end, heading start of the item.
    struct Item {
        int ti, tiEnd, da, daEnd, heading;
    };
    const struct {
        const char* name;
        QList<Item> items;
        QStringList ends; // column 29 of each row
    } cases[] = {
        {"own end kept", {{1, 2, 3, 3, 0}, {4, 4, 5, 5, 0}}, {"2", "4"}},
        {"before the next question", {{1, 0, 0, 0, 0}, {4, 4, 5, 5, 0}}, {"3", "4"}},
        {"before the next heading", {{1, 0, 0, 0, 0}, {5, 5, 6, 6, 3}}, {"2", "5"}},
        {"last to the end of the text", {{1, 1, 2, 2, 0}, {3, 0, 0, 7, 0}}, {"1", "7"}},
        {"an answer without end is no question end", {{1, 0, 2, 0, 0}}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<split::SplitItem> items(c.items.size());
        for (int i = 0; i < c.items.size(); ++i) {
            const Item& it = c.items[i];
            const std::pair<int, int> put[] = {{split::TiMuDuanQi, it.ti},
                                               {split::TiMuDuanZhi, it.tiEnd},
                                               {split::DaAnDuanQi, it.da},
                                               {split::DaAnDuanZhi, it.daEnd},
                                               {split::DaTiDuanQi, it.heading}};
            for (const auto& [slot, v] : put) {
                if (v > 0)
                    items[i][slot] = v;
            }
            if (it.heading > 0)
                items[i][split::DaTiDuanZhi] = it.ti - 1;
        }
        split::TiMuFX list;
        list.assign(items, {});
        ui::FlexGrid g;
        shape(g, 0);
        fillLRTKGrid(g, list);
        QStringList ends;
        for (int r = 1; r < g.rows(); ++r)
            ends << g.textMatrix(r, split::TiMuDuanZhi);
        EXPECT_EQ(ends, c.ends);
    }
}

TEST(EntryGrid, Layout)
{
    // The design size.
    LRTKLayout l = layoutLRTK(13500, 9300, 4755, 4785, 435);
    EXPECT_EQ(l.grid, QRect(0, 0, 13470, 4755));
    EXPECT_EQ(l.picture3, QRect(0, 4785, 13500, 435));
    EXPECT_EQ(l.frame1, QRect(30, 5250, 6660, 4050));
    EXPECT_EQ(l.frame2, QRect(6810, 5250, 6660, 4050));
    EXPECT_EQ(l.picture1, QRect(120, 240, 6420, 3690));
    EXPECT_EQ(l.picture2, l.picture1);
    EXPECT_EQ(paneRectPx(l.picture1), QRect(-2, -2, 432, 250));

    // Smaller than the margins: nothing negative.
    l = layoutLRTK(100, 1000, 4755, 4785, 435);
    for (const QRect& r : {l.grid, l.picture3, l.frame1, l.frame2, l.picture1, l.picture2}) {
        EXPECT_GE(r.width(), 0);
        EXPECT_GE(r.height(), 0);
    }
    EXPECT_EQ(l.frame1.size(), QSize(0, 0));
    EXPECT_EQ(l.picture1.size(), QSize(0, 0));
}
