// The drawing's display list and ink image: strokes of each tool, undo by rectangle, clear, texts.
#include "projection/mdlBiaoZhu.h"
#include "projection/DrawingDefaults.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace quor::show;

namespace {

// Drives an HTBoard directly, without a window, and checks its two results: the element list from
// HTList() and the picture from ink(). Tool, line colour, line width and fill are globals rather
// than arguments, so a test sets them before it calls stroke(), which runs HuiTuKS, HUiTu and
// HuiTuJS in that order. The fixture resets those globals before a test and starts it on an empty
// 400 by 300 board. Pixel checks pair points that must be inked with points close by that must
// stay clear, so missing and stray ink both show.
constexpr HTColor kRed = 0x0000FF;
// Red is the low byte, so 0xFF0000 is blue here, the reverse of the usual RRGGBB reading.
constexpr HTColor kBlue = 0xFF0000;
constexpr HTColor kGreen = 0x00FF00;

class DrawingModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are globals and outlive a test, unlike the board, which is built anew with
        // each fixture object.
        quor::test::resetDrawingSettings();
    }

    // Mouse down at the first point, a move to each further point, up at the last.
    void stroke(int tool, const QVector<QPoint>& pts)
    {
        HTMode = tool;
        // The list must hold at least one point. With exactly one the loop below does not run, and
        // the stroke is a press and a release at the same place.
        board.HuiTuKS(pts.first());
        for (int i = 1; i < pts.size(); ++i)
            board.HUiTu(pts[i]);
        board.HuiTuJS(pts.last());
    }

    QColor at(int x, int y) const { return board.ink().pixelColor(x, y); }
    // Tests alpha alone, because black ink and untouched transparent pixels have the same red,
    // green and blue values.
    bool blank(int x, int y) const { return board.ink().pixelColor(x, y).alpha() == 0; }
    bool allBlank() const
    {
        // Scans the whole picture and stops at the first pixel with some alpha, so it also finds
        // ink far from the points a test samples.
        const QImage& im = board.ink();
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (qAlpha(im.pixel(x, y)) != 0)
                    return false;
        return true;
    }

    HTBoard board{QSize(400, 300)};
};

TEST(DrawingColours, NumbersHoldRedInTheLowByte)
{
    // 0x9932FD splits into 0x99 = 153, 0x32 = 50 and 0xFD = 253; with red in the low byte that
    // reads as red 253, green 50, blue 153.
    EXPECT_EQ(htQColor(0x9932FD), QColor(253, 50, 153));
    EXPECT_EQ(htQColor(0x00FFFF), QColor(255, 255, 0));
    EXPECT_EQ(htQColor(0xFF0000), QColor(0, 0, 255));
}

TEST_F(DrawingModel, BeforeAnyPaletteCommandAStrokeIsABlackLineOfWidthThree)
{
    // Passing HTMode itself keeps the tool that the reset left, so the element's Kind below shows
    // the default tool.
    stroke(HTMode, {{50, 50}, {150, 50}});
    ASSERT_EQ(board.HTCount(), 1);
    const HTElement& e = board.HTList()[0];
    EXPECT_EQ(e.Kind, HTLine);
    EXPECT_EQ(e.Width, 3);
    EXPECT_EQ(e.Color, 0u);
    EXPECT_FALSE(e.Fill.has_value());
    EXPECT_EQ(at(100, 50), QColor(Qt::black));
    // A width of three centred on y = 50 covers rows 49 to 51, so row 51 is solid and row 54 is
    // clear.
    EXPECT_EQ(at(100, 51).alpha(), 255) << "three pixels wide";
    EXPECT_TRUE(blank(100, 54));
}

// Each tool dragged from (100, 100) to (200, 160) in red, width 4, with and without a blue fill.
TEST_F(DrawingModel, EachToolPaintsItsShape)
{
    struct Case {
        const char* name;
        int tool;
        std::optional<HTColor> fill;
        QPoint edge;     // on the outline
        QPoint inside;   // inside the shape, off the outline
        QPoint outside;  // near but outside
    };
    // The drag spans a box whose middle is (150, 130), a point that also lies on the straight line
    // between its corners. (102, 102) and (198, 102) are inside that box but outside the ellipse,
    // so they tell an ellipse from a rectangle.
    const Case cases[] = {
        {"line", HTLine, std::nullopt, {150, 130}, {150, 130}, {150, 110}},
        {"rectangle", HTRect, std::nullopt, {150, 100}, {150, 130}, {150, 95}},
        {"filled rectangle", HTRect, kBlue, {100, 130}, {150, 130}, {95, 130}},
        {"ellipse", HTEllipse, std::nullopt, {150, 100}, {150, 130}, {102, 102}},
        {"filled ellipse", HTEllipse, kBlue, {200, 130}, {150, 130}, {198, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board for each case, or ink from the shape before could satisfy the checks.
        board = HTBoard(QSize(400, 300));
        HTLineColor = kRed;
        HTLineWidth = 4;
        HTFillColor = c.fill;
        // The middle position (140, 120) is off the straight line to the end. A line that kept it
        // as a corner would pass x = 150 near y = 127 and miss the checked pixel at (150, 130).
        stroke(c.tool, {{100, 100}, {140, 120}, {200, 160}});
        ASSERT_EQ(board.HTCount(), 1);
        EXPECT_EQ(board.HTList()[0].Kind, c.tool);
        EXPECT_EQ(at(c.edge.x(), c.edge.y()), QColor(Qt::red));
        // A line has no inside: its "inside" point lies on the line itself, so the fill check is
        // skipped.
        if (c.tool != HTLine) {
            EXPECT_EQ(at(c.inside.x(), c.inside.y()), c.fill ? QColor(Qt::blue) : QColor(Qt::transparent));
        }
        EXPECT_TRUE(blank(c.outside.x(), c.outside.y()));
        EXPECT_TRUE(blank(300, 250));
    }
}

TEST_F(DrawingModel, ACurveIsOneElementThroughEveryMousePosition)
{
    HTLineColor = kGreen;
    stroke(HTCurve, {{20, 20}, {60, 20}, {60, 80}, {120, 80}});
    ASSERT_EQ(board.HTCount(), 1);
    EXPECT_EQ(board.HTList()[0].Points.size(), 4);
    // These points lie halfway between mouse positions, so they show that the positions are
    // joined. (40, 50), which must stay clear, is where a shortcut from the first position to the
    // third would pass.
    for (const QPoint p : {QPoint(40, 20), QPoint(60, 50), QPoint(90, 80)})
        EXPECT_EQ(at(p.x(), p.y()), QColor(Qt::green)) << p.x() << "," << p.y();
    EXPECT_TRUE(blank(40, 50));
}

TEST_F(DrawingModel, DraggingUpLeftPutsTheTopLeftCornerAtTheLastMousePosition)
{
    for (int tool : {HTRect, HTEllipse}) {
        board = HTBoard(QSize(400, 300));
        stroke(tool, {{200, 160}, {150, 150}, {100, 100}});
        ASSERT_EQ(board.HTCount(), 1);
        const QRect r = board.HTList()[0].bounds();
        EXPECT_TRUE(r.contains(QPoint(100, 100)) && r.contains(QPoint(200, 160))) << tool;
        // The left and right edges' middles are drawn (an ellipse's curve with an antialiased fringe).
        EXPECT_GE(at(100, 130).alpha(), 240) << tool;
        EXPECT_GE(at(200, 130).alpha(), 240) << tool;
        // With the default width of three the edge at x = 100 reaches less than two pixels to the
        // left, so x = 96 has to be clear.
        EXPECT_TRUE(blank(96, 130)) << tool;
    }
}

TEST_F(DrawingModel, AClickWithoutMovingAddsNothingButACurveLeavesADot)
{
    for (int tool : {HTLine, HTRect, HTEllipse}) {
        HTMode = tool;
        board.HuiTuKS({50, 50});
        board.HuiTuJS({50, 50});
        EXPECT_EQ(board.HTCount(), 0) << tool;
    }
    EXPECT_TRUE(allBlank());

    // A pen of width 8 reaches 4 pixels from (50, 50). (52, 52) is about 2.8 away and inside the
    // dot; (56, 50) is 6 away and outside.
    HTLineWidth = 8;
    HTMode = HTCurve;
    board.HuiTuKS({50, 50});
    board.HuiTuJS({50, 50});
    EXPECT_EQ(board.HTCount(), 1);
    EXPECT_EQ(at(50, 50), QColor(Qt::black));
    EXPECT_EQ(at(52, 52), QColor(Qt::black)) << "a dot as wide as the pen";
    EXPECT_TRUE(blank(56, 50));
}

TEST_F(DrawingModel, APressDuringAStrokeEndsItFirst)
{
    HTMode = HTRect;
    board.HuiTuKS({20, 20});
    board.HUiTu({120, 80});
    board.HuiTuKS({200, 200}); // the other button, without a release between
    board.HUiTu({300, 250});
    board.HuiTuJS({300, 250});
    ASSERT_EQ(board.HTCount(), 2);
    // The second press commits the first rectangle with its last move, (120, 80), as the far
    // corner. Its top edge then runs from x = 20 to 120 at y = 20, and (70, 20) is the middle of
    // it.
    EXPECT_EQ(at(70, 20), QColor(Qt::black)) << "the first rectangle is on the ink";
    EXPECT_EQ(at(250, 200), QColor(Qt::black));
}

TEST_F(DrawingModel, NoToolDrawsNothing)
{
    HTMode = HTNone;
    // The press already returns an empty result; the move and the release that follow find no
    // stroke begun and must leave list and ink alone.
    EXPECT_TRUE(board.HuiTuKS({10, 10}).isEmpty());
    board.HUiTu({50, 50});
    board.HuiTuJS({50, 50});
    EXPECT_EQ(board.HTCount(), 0);
    EXPECT_TRUE(allBlank());
}

// Curves given by their corners, walked with a mouse position every step pixels (long curves are undone
// run by run).
QVector<QPoint> walk(const QVector<QPoint>& corners, int step)
{
    QVector<QPoint> out{corners.first()};
    for (int i = 1; i < corners.size(); ++i) {
        const QPoint a = corners[i - 1], b = corners[i];
        // The longer of the two distances sets the number of steps, with at least one so that a
        // corner nearer than step is kept and n is not zero. From (180, 100) to (180, 250) a step
        // of 80 gives one point, a step of 2 gives 75.
        const int n = std::max(1, std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) / step);
        // Counting starts at 1 because the corner before is already in the list, and k = n lands
        // exactly on b.
        for (int k = 1; k <= n; ++k)
            out << a + (b - a) * k / n;
    }
    return out;
}

TEST_F(DrawingModel, UndoOfTheSecondOfTwoCrossingCurvesLeavesTheFirstWhole)
{
    // The same two curves as a few long segments and as many short ones: the first has 4 points at
    // step 80 and 156 at step 2, the second 9 and 361.
    for (int step : {80, 2}) {
        SCOPED_TRACE(step);
        board = HTBoard(QSize(400, 300));
        HTLineColor = kRed;
        stroke(HTCurve, walk({{20, 100}, {180, 100}, {180, 250}}, step));
        HTLineColor = kBlue;
        // A hook whose box holds the whole first curve; it crosses it once.
        stroke(HTCurve, walk({{100, 20}, {100, 280}, {300, 280}, {300, 20}}, step));
        // The crossing must be blue before the undo, or finding it red afterwards would prove
        // nothing.
        ASSERT_EQ(at(100, 100), QColor(Qt::blue));

        const QRect r = board.CheXiao();
        EXPECT_EQ(board.HTCount(), 1);
        // The returned rectangle has to span the whole removed curve, here from its start at (100,
        // 20) to its far corner at (300, 280).
        EXPECT_TRUE(r.contains(QPoint(100, 20)) && r.contains(QPoint(300, 280)));
        for (const QPoint p : {QPoint(100, 40), QPoint(100, 160), QPoint(200, 280), QPoint(300, 150)})
            EXPECT_TRUE(blank(p.x(), p.y())) << p.x() << "," << p.y();
        // The crossing is the first curve's again, and the rest of it is untouched.
        for (const QPoint p : {QPoint(100, 100), QPoint(60, 100), QPoint(160, 100), QPoint(180, 200)})
            EXPECT_EQ(at(p.x(), p.y()), QColor(Qt::red)) << p.x() << "," << p.y();
    }
}

TEST_F(DrawingModel, UndoRemovesTheNewestElementOfEachKind)
{
    stroke(HTLine, {{10, 10}, {100, 10}});
    HTFillColor = kGreen;
    stroke(HTRect, {{10, 50}, {100, 120}});
    stroke(HTEllipse, {{150, 50}, {250, 120}});
    // The three shapes do not overlap, so each undo below can be checked at one point inside the
    // shape it removes.
    ASSERT_EQ(at(200, 85), QColor(Qt::green));

    board.CheXiao();
    EXPECT_TRUE(blank(200, 85));
    EXPECT_EQ(at(50, 85), QColor(Qt::green));
    board.CheXiao();
    EXPECT_TRUE(blank(50, 85));
    EXPECT_EQ(at(50, 10), QColor(Qt::black));
    board.CheXiao();
    EXPECT_EQ(board.HTCount(), 0);
    EXPECT_TRUE(allBlank());
}

TEST_F(DrawingModel, ClearRemovesEveryElementAndAFurtherUndoDoesNothing)
{
    stroke(HTLine, {{10, 10}, {100, 10}});
    stroke(HTCurve, {{10, 40}, {50, 60}, {90, 40}});
    stroke(HTRect, {{10, 80}, {100, 150}});
    ASSERT_EQ(board.HTCount(), 3);
    board.clear();
    EXPECT_EQ(board.HTCount(), 0);
    EXPECT_TRUE(allBlank());
    // Undo on the empty list returns an empty rectangle, and the count stays at 0.
    EXPECT_TRUE(board.CheXiao().isEmpty());
    EXPECT_EQ(board.HTCount(), 0);
    // The list goes on after a clear.
    stroke(HTLine, {{10, 10}, {100, 10}});
    EXPECT_EQ(board.HTCount(), 1);
}

TEST_F(DrawingModel, TextIsPlacedAtTheClickInTheDialogsFont)
{
    QPoint asked;
    HTTextLabel preset;
    // Stands in for the dialog and runs inside the stroke. It changes text and size alone, so the
    // family and styles of the preset carry through to the element.
    board.askText = [&](QPoint p, const HTTextLabel& s) -> std::optional<HTTextLabel> {
        asked = p;
        preset = s;
        HTTextLabel t = s;
        t.text = QStringLiteral("WWW");
        t.size = 20;
        return t;
    };
    HTLineColor = kRed;
    stroke(HTText, {{40, 60}});
    EXPECT_EQ(asked, QPoint(40, 60));
    EXPECT_EQ(preset.family, QStringLiteral("宋体"));
    EXPECT_EQ(preset.size, 42);
    EXPECT_FALSE(preset.bold || preset.italic);
    EXPECT_FALSE(board.drawing()) << "the stroke ends with the dialog";
    ASSERT_EQ(board.HTCount(), 1);
    const QRect box = board.HTList()[0].bounds();
    EXPECT_EQ(box.topLeft(), QPoint(40, 60));
    // textAt() gives the index of the label in the list, or -1 where there is none.
    EXPECT_EQ(board.textAt(box.center()), 0);
    EXPECT_EQ(board.textAt(box.bottomRight() + QPoint(5, 5)), -1);
    // Black whatever the line colour.
    bool inked = false;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = at(x, y);
            // Partly transparent pixels at the edges of the glyphs are passed over. The inked flag
            // makes the test fail if the box holds no solid pixel at all.
            if (c.alpha() == 255) {
                inked = true;
                EXPECT_EQ(c, QColor(Qt::black));
            }
        }
    EXPECT_TRUE(inked);

    // Edited in place: the old, longer text leaves no pixels behind.
    HTTextLabel shorter = *board.HTList()[0].Text;
    shorter.text = QStringLiteral("i");
    board.editText(0, shorter);
    EXPECT_EQ(board.HTCount(), 1);
    EXPECT_EQ(board.HTList()[0].bounds().topLeft(), QPoint(40, 60));
    // This point was inside the box of "WWW" near its right edge, well beyond where a single "i"
    // ends.
    EXPECT_TRUE(blank(box.right() - 2, box.center().y()));
    EXPECT_EQ(board.textRegion().boundingRect(), board.HTList()[0].bounds());
}

TEST_F(DrawingModel, ACancelledTextKeepsARecordThatUndoRemovesWithoutAChange)
{
    board.askText = [](QPoint, const HTTextLabel&) { return std::optional<HTTextLabel>(); };
    stroke(HTLine, {{10, 10}, {100, 10}});
    stroke(HTText, {{40, 60}});
    // The cancelled text still counts as an entry, so the next undo takes that entry away and not
    // the line drawn before it.
    EXPECT_EQ(board.HTCount(), 2);
    EXPECT_FALSE(board.drawing());
    EXPECT_EQ(board.textAt({40, 60}), -1);
    EXPECT_TRUE(board.CheXiao().isEmpty());
    EXPECT_EQ(board.HTCount(), 1);
    EXPECT_EQ(at(50, 10), QColor(Qt::black));
}

TEST_F(DrawingModel, AnEmptyTextIsAnElementThatShowsNothing)
{
    board.askText = [](QPoint, const HTTextLabel& s) { return std::optional<HTTextLabel>(s); };
    stroke(HTText, {{40, 60}});
    ASSERT_EQ(board.HTCount(), 1);
    // Unlike a cancelled text, the element holds a label, though one with an empty string; it
    // offers no region to click on.
    ASSERT_TRUE(board.HTList()[0].Text.has_value());
    EXPECT_TRUE(board.HTList()[0].Text->text.isEmpty());
    EXPECT_TRUE(allBlank());
    EXPECT_TRUE(board.textRegion().isEmpty());
}

} // namespace
