// Opening, switching and closing the drawing tools on the offscreen platform, with a stand-in palette.
#include "platform/ui/MessageBoxes.h"
#include "projection/DrawingDefaults.h"
#include "projection/Drawing.h"
#include "projection/FrmHT_HuaBu.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;

namespace {

// Runs the drawing tools with a real overlay window, mouse events from QTest and a plain widget as
// the palette. OpenDrawingTools puts up the canvas that DrawingCanvas() returns until
// CloseDrawingTools, and strokes dragged on it land in its board. The tool is chosen through the
// global HTMode, and ApplyDrawingMode carries a change to or from "no tool" over to the canvas's
// input mode. A closed canvas is destroyed later by a DeferredDelete event, so the tests and
// TearDown deliver those events by hand.
class DrawingTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetDrawingSettings();
        palette = new QWidget;
        palette->resize(45, 430);
        // The hook captures this fixture, so TearDown has to take it out again before the fixture
        // is gone.
        drawingHooks().DrawingPalette = [this] {
            ++paletteCalls;
            return palette.data();
        };
        player.resize(800, 600);
        player.show();
    }
    void TearDown() override
    {
        // The tools are closed while the palette and its hook still exist. The posted deletions
        // run next, and the palette is deleted last.
        CloseDrawingTools();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drawingHooks().DrawingPalette = nullptr;
        // A QPointer turns null when its widget is destroyed, so this does nothing if the palette
        // has already gone.
        delete palette;
    }

    void drag(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        // One move halfway and one at the end come before the release, as with a real drag.
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }

    QWidget player;
    QPointer<QWidget> palette;
    int paletteCalls = 0;
};

TEST_F(DrawingTools, OpeningShowsTheOverlayInInputModeUnderThePalette)
{
    OpenDrawingTools(&player);
    FrmHT_HuaBu* c = DrawingCanvas();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->inputMode());
    EXPECT_TRUE(palette->isVisible());
    // The overlay covers the whole screen the player is on, not just the player's own 800 by 600
    // window.
    EXPECT_EQ(c->geometry(), player.screen()->geometry());
    EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(c->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(c->board().HTCount(), 0);
}

TEST_F(DrawingTools, AMouseStrokeDrawsAndHandsTheFocusBackToThePalette)
{
    OpenDrawingTools(&player);
    FrmHT_HuaBu* c = DrawingCanvas();
    ASSERT_NE(c, nullptr);
    // Counted after opening, so a higher number below means the palette was asked for again during
    // the stroke.
    const int before = paletteCalls;
    HTMode = HTRect;
    drag(c, {100, 100}, {200, 150});
    EXPECT_EQ(c->board().HTCount(), 1);
    EXPECT_EQ(c->board().HTList()[0].Kind, HTRect);
    EXPECT_GT(paletteCalls, before);
    // The right button draws like the left.
    HTMode = HTLine;
    // Written out because drag() uses the left button.
    QTest::mousePress(c, Qt::RightButton, {}, {300, 300});
    QTest::mouseMove(c, {350, 320});
    QTest::mouseRelease(c, Qt::RightButton, {}, {350, 320});
    EXPECT_EQ(c->board().HTCount(), 2);
}

TEST_F(DrawingTools, NoToolTurnsTheInputOffAndKeepsTheDrawing)
{
    OpenDrawingTools(&player);
    FrmHT_HuaBu* c = DrawingCanvas();
    // No tool is set before this drag, so it uses the line tool that the reset leaves.
    drag(c, {100, 100}, {200, 150});
    HTMode = HTNone;
    ApplyDrawingMode();
    EXPECT_FALSE(c->inputMode());
    EXPECT_TRUE(c->isVisible());
    // With the input off, the same kind of drag must add nothing, although the overlay is still
    // visible.
    drag(c, {300, 300}, {400, 400});
    EXPECT_EQ(c->board().HTCount(), 1);
    HTMode = HTCurve;
    ApplyDrawingMode();
    EXPECT_TRUE(c->inputMode());
    drag(c, {300, 300}, {400, 400});
    EXPECT_EQ(c->board().HTCount(), 2);
}

TEST_F(DrawingTools, SwitchOffHidesTheOverlayAndOnBringsItBack)
{
    OpenDrawingTools(&player);
    FrmHT_HuaBu* c = DrawingCanvas();
    drag(c, {100, 100}, {200, 150});
    // Switching off hides the canvas without closing it, so its board and the one element survive
    // until it is shown again.
    SwitchDrawingSurfaces(false);
    EXPECT_FALSE(c->isVisible());
    SwitchDrawingSurfaces(true);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->board().HTCount(), 1);
}

TEST_F(DrawingTools, ExitDiscardsTheDrawingAndReopeningStartsAnEmptyListWithTheSameTool)
{
    OpenDrawingTools(&player);
    HTMode = HTCurve;
    HTLineWidth = 6;
    HTLineColor = 0x0000FF;
    drag(DrawingCanvas(), {10, 10}, {90, 90});
    drag(DrawingCanvas(), {10, 90}, {90, 10});
    ASSERT_EQ(DrawingCanvas()->board().HTCount(), 2);

    // A QPointer, so the test can see when the object itself is destroyed and not just that
    // DrawingCanvas() returns null.
    QPointer<FrmHT_HuaBu> first = DrawingCanvas();
    CloseDrawingTools();
    EXPECT_EQ(DrawingCanvas(), nullptr);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(player.isVisible());
    // Closing drops the canvas from DrawingCanvas() at once, but the object goes when this pending
    // deletion is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Undo and clear while closed reach nothing.
    CheXiao();
    ClearDrawing();

    OpenDrawingTools(&player);
    ASSERT_NE(DrawingCanvas(), nullptr);
    EXPECT_EQ(DrawingCanvas()->board().HTCount(), 0);
    EXPECT_TRUE(palette->isVisible());
    // Tool, width and colour are globals that closing does not touch, while the list of elements
    // belonged to the canvas that was destroyed.
    EXPECT_EQ(HTMode, HTCurve);
    EXPECT_EQ(HTLineWidth, 6);
    EXPECT_EQ(HTLineColor, 0x0000FFu);
    // On the new, empty board both commands must change nothing, and the list must still accept a
    // stroke afterwards.
    CheXiao();
    ClearDrawing();
    EXPECT_EQ(DrawingCanvas()->board().HTCount(), 0);
    drag(DrawingCanvas(), {10, 10}, {90, 90});
    EXPECT_EQ(DrawingCanvas()->board().HTCount(), 1);
    EXPECT_EQ(DrawingCanvas()->board().HTList()[0].Width, 6);
}

TEST_F(DrawingTools, ToolAgainWhileOpenKeepsTheDrawing)
{
    OpenDrawingTools(&player);
    QPointer<FrmHT_HuaBu> c = DrawingCanvas();
    drag(c, {100, 100}, {200, 150});
    // No tool, the surfaces switched off, the palette hidden: "tool" brings all of it back.
    HTMode = HTNone;
    ApplyDrawingMode();
    SwitchDrawingSurfaces(false);
    palette->hide();
    OpenDrawingTools(&player);
    // Delivers pending deletions, so a canvas that had been replaced and scheduled for deletion
    // would be gone by the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(DrawingCanvas(), c.data());
    EXPECT_EQ(c->board().HTCount(), 1);
    EXPECT_TRUE(c->isVisible());
    // HTMode is still HTNone, so the overlay returns to the screen without taking the mouse.
    EXPECT_FALSE(c->inputMode());
    EXPECT_TRUE(palette->isVisible());
}

TEST_F(DrawingTools, UndoAndClearActOnTheOpenDrawing)
{
    OpenDrawingTools(&player);
    FrmHT_HuaBu* c = DrawingCanvas();
    // Three level lines at y = 10, 40 and 70, which gives the undo and the clear something to tell
    // apart: 3 to 2, then 0.
    for (int i = 0; i < 3; ++i)
        drag(c, {10, 10 + 30 * i}, {200, 10 + 30 * i});
    CheXiao();
    EXPECT_EQ(c->board().HTCount(), 2);
    ClearDrawing();
    EXPECT_EQ(c->board().HTCount(), 0);
    // Undo after a clear does not bring the cleared elements back.
    CheXiao();
    EXPECT_EQ(c->board().HTCount(), 0);
}

TEST_F(DrawingTools, ATextStrokeEndsWithItsDialogAndALabelIsEditedInPlace)
{
    OpenDrawingTools(&player);
    FrmHT_HuaBu* c = DrawingCanvas();
    QList<QPoint> asked;
    QList<HTTextLabel> presets;
    // Empty at first, so the dialog acts as cancelled. The lambda holds it by reference, which
    // lets later steps change the answer without installing a new dialog.
    std::optional<HTTextLabel> reply;
    c->textDialog = [&](QPoint at, const HTTextLabel& preset) {
        asked << at;
        presets << preset;
        return reply;
    };

    // Cancelled: a record and nothing else; the stroke is over.
    HTMode = HTText;
    QTest::mouseClick(c, Qt::LeftButton, {}, {50, 60});
    EXPECT_EQ(c->board().HTCount(), 1);
    EXPECT_FALSE(c->board().drawing());

    HTTextLabel t;
    t.text = QStringLiteral("提示");
    t.size = 30;
    reply = t;
    QTest::mouseClick(c, Qt::LeftButton, {}, {100, 200});
    ASSERT_EQ(c->board().HTCount(), 2);
    EXPECT_FALSE(c->board().drawing());
    EXPECT_EQ(asked.last(), QPoint(100, 200));
    // Index 1, because the cancelled text left its record at index 0.
    const QRect box = c->board().HTList()[1].bounds();
    EXPECT_EQ(box.topLeft(), QPoint(100, 200));

    // No tool: a click beside the label does nothing, a click on it shows its text, then the preset dialog.
    HTMode = HTNone;
    ApplyDrawingMode();
    // Exactly one box is scripted. The click beside the label must leave it unused, so that the
    // click on the label gets it.
    ui::ScriptedMessageBoxes boxes({ui::Answer::Ok});
    QTest::mouseClick(c, Qt::LeftButton, {}, box.bottomRight() + QPoint(40, 40));
    EXPECT_TRUE(boxes.shown().isEmpty());
    HTTextLabel edited = t;
    edited.text = QStringLiteral("新提示");
    edited.bold = true;
    // Set before the click, because the dialog is asked while the click is being handled.
    reply = edited;
    QTest::mouseClick(c, Qt::LeftButton, {}, box.center());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("提示"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(asked.last().isNull()) << "an edit has no new point";
    EXPECT_EQ(presets.last().text, QStringLiteral("提示"));
    EXPECT_EQ(presets.last().size, 30);
    // Still two entries: the edit replaced the label at index 1 and kept its top left corner,
    // although the new text is longer and bold.
    ASSERT_EQ(c->board().HTCount(), 2);
    EXPECT_EQ(c->board().HTList()[1].Text->text, QStringLiteral("新提示"));
    EXPECT_TRUE(c->board().HTList()[1].Text->bold);
    EXPECT_EQ(c->board().HTList()[1].bounds().topLeft(), QPoint(100, 200));
}

} // namespace
