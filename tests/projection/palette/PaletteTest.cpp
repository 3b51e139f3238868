// The drawing palette over a real overlay: what its buttons and lists set, and what reaches the drawing.
#include "projection/Drawing.h"
#include "projection/FrmHT_HuaBu.h"
#include "projection/FrmHT_Tool.h"
#include "projection/PaletteMovie.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;

namespace {

using Item = PaletteMovie::Item;

// Opens the overlay and the palette for each test. Clicks go through the palette's widgets, while
// strokes go straight to the canvas's board; both meet in the global drawing settings such as
// HTMode and HTLineWidth.
class Palette : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before OpenDrawingTools, which shows the palette this hook supplies.
        drawingHooks().DrawingPalette = [] { return FrmHT_Tool::Default(); };
        player.resize(400, 300);
        player.show();
        OpenDrawingTools(&player);
        tool = FrmHT_Tool::Default();
        movie = tool->ShockwaveFlash1;
        // A fatal failure here makes gtest skip the test body, so the tests can use
        // DrawingCanvas() without checking it again.
        ASSERT_NE(DrawingCanvas(), nullptr);
    }
    void TearDown() override
    {
        // The canvas can already be gone, for example when a test stops after its click on Exit.
        if (DrawingCanvas())
            CloseDrawingTools();
    }

    // A click on a palette item, reported on release as the user's would be.
    void click(Item item) { QTest::mouseClick(movie, Qt::LeftButton, {}, movie->itemRect(item).center()); }
    void clickRow(QListWidget* list, int row)
    {
        ASSERT_TRUE(list->isVisible());
        QListWidgetItem* it = list->item(row);
        // Scrolling comes first because visualItemRect is relative to the viewport: a row out of
        // view would have its centre outside it. The click goes to the viewport, which is where an
        // item view receives its mouse events.
        list->scrollToItem(it);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
    }
    // One stroke of the current tool on the overlay.
    void stroke(QPoint from, QPoint to)
    {
        // Start, one move and end, without mouse events. The stroke therefore does not depend on
        // the overlay's input mode, and a test may set HTMode directly beforehand.
        HTBoard& b = DrawingCanvas()->board();
        b.HuiTuKS(from);
        b.HUiTu(to);
        b.HuiTuJS(to);
    }

    QWidget player;
    // Borrowed from FrmHT_Tool::Default(), as movie is from the tool; the fixture deletes neither.
    FrmHT_Tool* tool = nullptr;
    PaletteMovie* movie = nullptr;
};

TEST_F(Palette, AfterOpening)
{
    EXPECT_TRUE(tool->isVisible());
    // Frame 1 shows a tool as selected, frame 0 as not selected.
    EXPECT_EQ(movie->currentFrame(QStringLiteral("ht.beeline")), 1);
    for (const char* clip : {"ht.curve", "ht.rectangle", "ht.ellipse", "ht.word"})
        EXPECT_EQ(movie->currentFrame(QString::fromLatin1(clip)), 0) << clip;
    EXPECT_EQ(movie->GetVariable(QStringLiteral("ht.xk")), QStringLiteral("3"));
    EXPECT_EQ(movie->GetVariable(QStringLiteral("ht.tcs1")), QStringLiteral("000000"));
    // No fill shows in three places that must agree: this text, the hidden swatch and the empty
    // HTFillColor.
    EXPECT_EQ(movie->GetVariable(QStringLiteral("ht.tcs2")), QStringLiteral("无"));
    EXPECT_FALSE(movie->fillSwatchShown());
    EXPECT_EQ(HTLineWidth, 3);
    EXPECT_EQ(HTLineColor, 0x000000u);
    EXPECT_FALSE(HTFillColor.has_value());
    EXPECT_TRUE(DrawingCanvas()->inputMode());

    // 675 x 6,450 twips, 30 twips from the right edge, centred from top to bottom.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // At 15 twips to a pixel (96 dpi) this is 45 x 430 pixels.
    EXPECT_EQ(tool->size(), QSize(ui::twipsToPx(675), ui::twipsToPx(6450)));
    EXPECT_EQ(movie->geometry(), tool->rect());
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge: on a
    // screen 1920 wide, 1919 + 1.
    EXPECT_EQ(tool->x() + tool->width(), screen.right() + 1 - ui::twipsToPx(30));
    EXPECT_EQ(tool->y(), (screen.height() - tool->height()) / 2);
    EXPECT_TRUE(tool->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(tool->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(tool->Check1->isChecked());
    EXPECT_FALSE(tool->Check1->isVisible());
    for (QListWidget* list : {tool->combo1, tool->combo2, tool->combo3})
        EXPECT_FALSE(list->isVisible());
    // The items lie top to bottom at their places in the 258 units.
    EXPECT_EQ(movie->itemAt({20, movie->height() * 13 / 258}), int(Item::Beeline));
    EXPECT_EQ(movie->itemAt({20, movie->height() * 239 / 258}), int(Item::Exit));
    EXPECT_EQ(movie->itemAt({20, movie->height() - 2}), int(Item::Drag));
    EXPECT_EQ(PaletteMovie::itemTip(Item::Undo), QStringLiteral("撤消"));
}

TEST_F(Palette, ToolsToggleAndTheInputFollows)
{
    // takeFirst removes the signal it checks, so the isEmpty checks below prove that nothing more
    // was sent.
    QSignalSpy words(movie, &PaletteMovie::FSCommand);
    click(Item::Beeline); // selected: clicking it again deselects
    EXPECT_EQ(words.takeFirst(), (QVariantList{"mode", "-1"}));
    // -1 stands for no tool; the overlay then stops taking input but is not closed.
    EXPECT_EQ(HTMode, -1);
    EXPECT_EQ(movie->currentFrame(QStringLiteral("ht.beeline")), 0);
    EXPECT_FALSE(DrawingCanvas()->inputMode());
    EXPECT_TRUE(DrawingCanvas()->isVisible()); // the drawing stays on screen

    click(Item::Curve);
    EXPECT_EQ(words.takeFirst(), (QVariantList{"mode", "1"}));
    EXPECT_EQ(HTMode, 1);
    EXPECT_TRUE(DrawingCanvas()->inputMode());
    click(Item::Ellipse); // another tool: only the new one is reported and shown selected
    EXPECT_EQ(words.takeFirst(), (QVariantList{"mode", "3"}));
    EXPECT_TRUE(words.isEmpty());
    EXPECT_EQ(movie->currentFrame(QStringLiteral("ht.curve")), 0);
    EXPECT_EQ(movie->currentFrame(QStringLiteral("ht.ellipse")), 1);
    EXPECT_EQ(HTMode, 3);

    // A press that ends on another item reports nothing.
    QTest::mousePress(movie, Qt::LeftButton, {}, movie->itemRect(Item::Word).center());
    // The release lands on Undo, so this covers both ends: neither the item pressed nor the one
    // released on may fire.
    QTest::mouseRelease(movie, Qt::LeftButton, {}, movie->itemRect(Item::Undo).center());
    EXPECT_TRUE(words.isEmpty());
}

TEST_F(Palette, WidthAndColourLists)
{
    struct Pick {
        Item button;
        QListWidget* list;
        // Top of the list in the 258 units of the palette's height: 135 is pixel 225 when the
        // palette is 430 high.
        int movieTop;
        int row;
        const char* variable;
        QString shown;
    };
    // Rows count from 0, so width row 4 is "5". The line colour rows follow HTColors, while the
    // fill list starts with "无", which moves its colours down by one: row 3 is HTColors[2],
    // FF0000. The last pick takes the fill away again after one was set.
    const QList<Pick> picks{
        {Item::Width, tool->combo1, 135, 4, "ht.xk", "5"},
        {Item::LineColour, tool->combo2, 158, 6, "ht.tcs1", "FD3299"},
        {Item::FillColour, tool->combo3, 180, 3, "ht.tcs2", "FF0000"},
        {Item::FillColour, tool->combo3, 180, 0, "ht.tcs2", "无"},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.variable + p.shown.toStdString());
        click(p.button);
        ASSERT_TRUE(p.list->isVisible());
        // The list's position is a screen position like the palette's, hence the subtraction to
        // get the offset between them.
        EXPECT_EQ(p.list->pos() - tool->pos(), QPoint(ui::twipsToPx(30), tool->height() * p.movieTop / 258));
        EXPECT_EQ(p.list->width(), tool->width() - ui::twipsToPx(60));
        // Every row shows, also where the list reaches below the palette.
        const QListWidgetItem* last = p.list->item(p.list->count() - 1);
        EXPECT_TRUE(p.list->viewport()->rect().contains(p.list->visualItemRect(last)));
        clickRow(p.list, p.row);
        EXPECT_FALSE(p.list->isVisible());
        EXPECT_EQ(movie->GetVariable(QString::fromLatin1(p.variable)), p.shown);
    }
    EXPECT_EQ(HTLineWidth, 5);
    // HTColor keeps red in the lowest byte, the reverse of the text shown: "FD3299" is 0x9932FD.
    EXPECT_EQ(HTLineColor, 0x9932FDu);
    EXPECT_FALSE(HTFillColor.has_value());
    EXPECT_FALSE(movie->fillSwatchShown());

    // A fill chosen reaches new rectangles; the tool list shows its font.
    click(Item::FillColour);
    clickRow(tool->combo3, 5); // 蓝
    EXPECT_TRUE(movie->fillSwatchShown());
    ASSERT_TRUE(HTFillColor.has_value());
    // Row 5 is HTColors[4], shown as 0000FF; with red lowest, blue is 0xFF0000.
    EXPECT_EQ(*HTFillColor, 0xFF0000u);
    // Set directly, since the stroke reaches the board without a click on a tool. The finished
    // item must carry the fill and width chosen above.
    HTMode = HTRect;
    stroke({10, 10}, {60, 40});
    ASSERT_EQ(DrawingCanvas()->board().HTCount(), 1);
    EXPECT_EQ(DrawingCanvas()->board().HTList().first().Fill, std::optional<HTColor>(0xFF0000u));
    EXPECT_EQ(DrawingCanvas()->board().HTList().first().Width, 5);
    EXPECT_EQ(tool->combo1->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(tool->combo1->font().pointSizeF(), 12.0);
}

TEST_F(Palette, SixHexDigitsRedGreenBlue)
{
    const QStringList sent{"FFFFFF", "000000", "FF0000", "FFFF00", "0000FF", "00FF00", "FD3299"};
    // Stops the test if the sizes differ, as the loop indexes both lists with the same i.
    ASSERT_EQ(tool->HTColors.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        EXPECT_EQ(FrmHT_Tool::to6Hex(tool->HTColors[i]), sent[i]) << i;
    // 10040061 is 0x9932FD: red FD, green 32, blue 99.
    EXPECT_EQ(tool->HTColors[6], 10040061u);
    // Low byte 02 comes first as red, then 01 and 00. Each byte keeps two digits, so leading zeros
    // are not lost.
    EXPECT_EQ(FrmHT_Tool::to6Hex(0x000102), QStringLiteral("020100"));
}

TEST_F(Palette, UndoClearAndTheAlwaysStep)
{
    ui::ScriptedMessageBoxes boxes; // no box on an empty drawing
    HTBoard& b = DrawingCanvas()->board();
    // Undo and Clear on an empty drawing must do nothing, without an error or a question.
    click(Item::Undo);
    click(Item::Clear);
    EXPECT_EQ(b.HTCount(), 0);

    HTMode = HTLine;
    stroke({5, 5}, {50, 50});
    stroke({5, 50}, {50, 5});
    stroke({20, 20}, {80, 20});
    click(Item::Undo);
    EXPECT_EQ(b.HTCount(), 2);
    // Undo took the third stroke, so the last one left is the second, which began at (5, 50).
    EXPECT_EQ(b.HTList().last().Points.first(), QPoint(5, 50));
    click(Item::Clear);
    EXPECT_EQ(b.HTCount(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // A word the palette does not know still applies the tool to the overlay's input.
    HTMode = HTNone;
    // Setting HTMode alone does not touch the overlay. The handler is called directly with an
    // unknown word to show that its last step, matching the input to HTMode, runs whatever the
    // word is.
    tool->ShockwaveFlash1_FSCommand(QStringLiteral("zoom"), QString());
    EXPECT_FALSE(DrawingCanvas()->inputMode());
    HTMode = HTCurve;
    tool->ShockwaveFlash1_FSCommand(QStringLiteral("zoom"), QString());
    EXPECT_TRUE(DrawingCanvas()->inputMode());
}

TEST_F(Palette, ExitDiscardsTheDrawingAndReopeningKeepsTheTools)
{
    click(Item::Width);
    // Row 6 is width 7, a value other than the opening 3, so the check after reopening can tell a
    // kept width from a reset one.
    clickRow(tool->combo1, 6);
    HTMode = HTCurve;
    stroke({5, 5}, {40, 40});
    click(Item::Exit);
    EXPECT_FALSE(tool->isVisible());
    // Exit destroys the canvas with its strokes but only hides the palette, so tool and movie
    // remain valid below.
    EXPECT_EQ(DrawingCanvas(), nullptr);
    EXPECT_TRUE(player.isVisible()); // play goes on

    OpenDrawingTools(&player);
    EXPECT_EQ(FrmHT_Tool::Default(), tool); // the same palette, not loaded again
    EXPECT_TRUE(tool->isVisible());
    ASSERT_NE(DrawingCanvas(), nullptr);
    EXPECT_EQ(DrawingCanvas()->board().HTCount(), 0);
    EXPECT_EQ(HTLineWidth, 7);
    EXPECT_EQ(movie->GetVariable(QStringLiteral("ht.xk")), QStringLiteral("7"));
    // HTMode is still HTCurve, so the new overlay takes input at once.
    EXPECT_TRUE(DrawingCanvas()->inputMode());
}

TEST_F(Palette, DragMovesThePalette)
{
    const QPoint start = tool->pos();
    const QPoint grip = movie->itemRect(Item::Drag).center();
    QSignalSpy words(movie, &PaletteMovie::FSCommand);
    QTest::mousePress(movie, Qt::LeftButton, {}, grip);
    // Drag reports on the press, unlike the other items, because the move has to begin while the
    // button is down.
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words.first().first().toString(), QStringLiteral("drag"));
    // No window manager moves it here: the palette follows the mouse itself.
    QTest::mouseMove(movie, grip + QPoint(-100, 40));
    // Positions are relative to movie, which travels with the palette. The release must add no
    // further movement, or the total would not be (-100, 40).
    QTest::mouseRelease(movie, Qt::LeftButton, {}, grip + QPoint(-100, 40));
    EXPECT_EQ(tool->pos(), start + QPoint(-100, 40));
}

} // namespace
