// The drawing overlay on a real X server: where clicks go, what the screen shows, with and without a
// compositor, on a screen Qt scales. Each test program runs on a display of its own with no window manager
// (one scaled case starts openbox).
#include "platform/ui/MessageBoxes.h"
#include "projection/Drawing.h"
#include "projection/DrawingDefaults.h"
#include "projection/FrmHT_HuaBu.h"
#include "support/ScaledRun.h"
#include "support/X11Windows.h"

#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include <optional>

using namespace quor;
using namespace quor::show;
using quor::test::waitFor;

namespace {

// A window that counts the clicks it gets and paints stripes in a colour that can change.
class Target : public QWidget {
public:
    explicit Target(Qt::WindowFlags f = {})
        : QWidget(nullptr, f)
    {
    }
    int clicks = 0;
    QColor colour = QColor(30, 90, 160);

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), colour);
        for (int y = 0; y < height(); y += 40)
            p.fillRect(0, y, width(), 12, colour.lighter(160));
    }
};

void xdo(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
}

void dragOnScreen(QPoint from, QPoint to)
{
    xdo({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    QPoint mid = (from + to) / 2;
    xdo({"mousemove", QString::number(mid.x()), QString::number(mid.y())});
    xdo({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

void clickOnScreen(QPoint at)
{
    xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QImage screenImage()
{
    quor::show::FrmHT_HuaBu::clock(); // keeps the clock's start out of the figures
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Lets every window of the program paint and the server catch up.
void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quor::test::programInstalled(QStringLiteral("xdotool")));
        test::resetDrawingSettings(0x0000FF /* red */, 5);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        below.setGeometry(0, 0, screen.width(), screen.height());
        below.show();
        palette = new Target(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        palette->colour = QColor(200, 180, 40);
        palette->setGeometry(screen.width() - 75, 300, 45, 430);
        drawingHooks().DrawingPalette = [this] { return palette.data(); };
        ASSERT_TRUE(waitFor([&] { return below.isVisible(); }));
        settle();
    }
    void TearDown() override
    {
        CloseDrawingTools();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drawingHooks().DrawingPalette = nullptr;
        delete palette;
        settle(100);
    }

    // Pixels that differ between a and b outside the rectangles skipped.
    static int differing(const QImage& a, const QImage& b, const QList<QRect>& skip)
    {
        int n = 0;
        for (int y = 0; y < a.height(); y += 2)
            for (int x = 0; x < a.width(); x += 2) {
                bool skipped = false;
                for (const QRect& r : skip)
                    skipped = skipped || r.contains(x, y);
                if (!skipped && a.pixel(x, y) != b.pixel(x, y))
                    ++n;
            }
        return n;
    }

    Target below;
    QPointer<Target> palette;
};

// r in the screen's device pixels (what the X server, xdotool and a grab of the screen count in).
QRect devicePixels(const QRect& r)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
}

TEST_F(Overlay, WithoutACompositorAStrokeShowsOverAStillScreenAndNoToolLetsClicksThrough)
{
    ASSERT_FALSE(CompositorRunning());
    const QImage before = screenImage();
    OpenDrawingTools(&below);
    FrmHT_HuaBu* c = DrawingCanvas();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->composited());
    settle();

    // With a tool every click is the overlay's, anywhere on the screen.
    dragOnScreen({300, 300}, {700, 300});
    ASSERT_TRUE(waitFor([&] { return c->board().HTCount() == 1; }));
    dragOnScreen({50, 900}, {60, 980});
    ASSERT_TRUE(waitFor([&] { return c->board().HTCount() == 2; }));
    EXPECT_EQ(below.clicks, 0);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == palette.data(); }))
        << "the palette has the focus back after the stroke";
    settle();

    QImage after = screenImage();
    EXPECT_EQ(QColor(after.pixel(500, 300)), QColor(Qt::red));
    EXPECT_EQ(QColor(after.pixel(500, 302)), QColor(Qt::red));
    const QList<QRect> skip = {c->board().HTList()[0].bounds(), c->board().HTList()[1].bounds(),
                               palette->geometry().adjusted(-2, -2, 2, 2)};
    EXPECT_EQ(differing(before, after, skip), 0) << "away from the strokes the screen is as it was";

    // Undo leaves no ghost: the snapshot shows where the stroke was.
    CheXiao();
    settle();
    after = screenImage();
    EXPECT_EQ(QColor(after.pixel(55, 940)), QColor(before.pixel(55, 940)));
    EXPECT_EQ(QColor(after.pixel(500, 300)), QColor(Qt::red));

    // No tool: clicks reach the window below, on and off the stroke; the stroke stays.
    HTMode = HTNone;
    ApplyDrawingMode();
    settle();
    clickOnScreen({500, 600});
    ASSERT_TRUE(waitFor([&] { return below.clicks == 1; }));
    clickOnScreen({500, 300});
    ASSERT_TRUE(waitFor([&] { return below.clicks == 2; }));
    EXPECT_EQ(c->board().HTCount(), 1);
    settle();
    after = screenImage();
    EXPECT_EQ(QColor(after.pixel(500, 300)), QColor(Qt::red));

    // The palette lies above the overlay and takes its own clicks, with a tool selected too.
    HTMode = HTCurve;
    ApplyDrawingMode();
    settle();
    const QPoint onPalette = palette->geometry().center();
    clickOnScreen(onPalette);
    ASSERT_TRUE(waitFor([&] { return palette->clicks == 1; }));
    EXPECT_EQ(c->board().HTCount(), 1);
    EXPECT_EQ(QColor(screenImage().pixel(onPalette)), palette->colour);
}

TEST_F(Overlay, WithNoToolALabelTakesItsClick)
{
    OpenDrawingTools(&below);
    FrmHT_HuaBu* c = DrawingCanvas();
    ASSERT_NE(c, nullptr);
    int asked = 0;
    c->textDialog = [&](QPoint, const HTTextLabel& preset) {
        ++asked;
        HTTextLabel t = preset;
        t.text = asked == 1 ? QStringLiteral("标注文字") : QStringLiteral("改后");
        return std::optional<HTTextLabel>(t);
    };
    HTMode = HTText;
    ApplyDrawingMode();
    settle();
    clickOnScreen({400, 500});
    ASSERT_TRUE(waitFor([&] { return c->board().HTCount() == 1; }));
    const QRect box = c->board().HTList()[0].bounds();

    HTMode = HTNone;
    ApplyDrawingMode();
    settle();
    ui::ScriptedMessageBoxes boxes({ui::Answer::Ok});
    clickOnScreen(box.center());
    ASSERT_TRUE(waitFor([&] { return asked == 2; }));
    EXPECT_EQ(below.clicks, 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("标注文字"));
    EXPECT_EQ(c->board().HTList()[0].Text->text, QStringLiteral("改后"));
    // Beside the label the click goes through.
    clickOnScreen(box.bottomRight() + QPoint(60, 60));
    ASSERT_TRUE(waitFor([&] { return below.clicks == 1; }));
}

TEST_F(Overlay, WithACompositorAWindowBelowThatRepaintsShowsThrough)
{
    ASSERT_TRUE(quor::test::programInstalled(QStringLiteral("xcompmgr")));
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(waitFor([] { return CompositorRunning(); }));
    settle();

    OpenDrawingTools(&below);
    FrmHT_HuaBu* c = DrawingCanvas();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->composited());
    settle();
    dragOnScreen({300, 300}, {700, 300});
    ASSERT_TRUE(waitFor([&] { return c->board().HTCount() == 1; }));
    EXPECT_EQ(below.clicks, 0);

    below.colour = QColor(20, 160, 60);
    below.update();
    ASSERT_TRUE(waitFor([&] { return QColor(screenImage().pixel(500, 620)) == below.colour; }, 5000))
        << "the window below shows through the overlay as it repaints";
    const QImage shot = screenImage();
    EXPECT_EQ(QColor(shot.pixel(500, 300)), QColor(Qt::red));

    CloseDrawingTools();
    compositor.terminate();
    compositor.waitForFinished(3000);
}

// The pen on the page, at any scale of the screen (run again scaled below): the screen keeps the page's pixels
// where they were, the bar included, a stroke lies where the pointer drew it, and with no tool the bar and a
// label take their clicks. Positions go to the X server in device pixels, as a teacher's pointer moves.
TEST_F(Overlay, ThePageStaysInPlaceUnderThePen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    palette->setGeometry(screen.width() - 60, 60, 45, 200);
    Target bar(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    bar.colour = QColor(40, 170, 90);
    bar.setGeometry(screen.width() - 170, 10, 100, 30);
    bar.show();
    ASSERT_TRUE(waitFor([&] { return bar.isVisible(); }));
    settle();
    const QImage before = screenImage();
    ASSERT_EQ(QColor(before.pixel(devicePixels(bar.geometry()).center())), bar.colour);

    HTMode = HTCurve;
    OpenDrawingTools(&below);
    FrmHT_HuaBu* c = DrawingCanvas();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->inputMode());
    settle();
    const QRect onPalette = devicePixels(palette->geometry()).adjusted(-2, -2, 2, 2);
    EXPECT_EQ(differing(before, screenImage(), {onPalette}), 0) << "the pen moved the page";

    const QRect shot(QPoint(0, 0), before.size());
    const QPoint from(shot.width() / 4, shot.height() / 2), to(shot.width() / 2, shot.height() / 2);
    dragOnScreen(from, to);
    ASSERT_TRUE(waitFor([&] { return c->board().HTCount() == 1; }));
    const QRect stroke = devicePixels(c->board().HTList()[0].bounds());
    EXPECT_TRUE(stroke.contains(from) && stroke.contains(to)) << "the stroke lies elsewhere than drawn";
    settle();
    const QImage drawn = screenImage();
    EXPECT_EQ(QColor(drawn.pixel((from + to) / 2)), QColor(Qt::red));
    EXPECT_EQ(differing(before, drawn, {onPalette, stroke.adjusted(-2, -2, 2, 2)}), 0);

    int asked = 0;
    c->textDialog = [&](QPoint, const HTTextLabel& preset) {
        ++asked;
        HTTextLabel t = preset;
        t.text = QStringLiteral("标注文字");
        return std::optional<HTTextLabel>(t);
    };
    HTMode = HTText;
    ApplyDrawingMode();
    settle();
    clickOnScreen({shot.width() / 3, shot.height() * 3 / 4});
    ASSERT_TRUE(waitFor([&] { return c->board().HTCount() == 2; }));

    HTMode = HTNone;
    ApplyDrawingMode();
    settle();
    clickOnScreen(devicePixels(bar.geometry()).center());
    EXPECT_TRUE(waitFor([&] { return bar.clicks == 1; })) << "the bar did not take its click";
    ui::ScriptedMessageBoxes boxes({ui::Answer::Ok});
    clickOnScreen(devicePixels(c->board().HTList()[1].bounds()).center());
    EXPECT_TRUE(waitFor([&] { return asked == 2; })) << "the label did not take its click";
    EXPECT_EQ(below.clicks, 0);
}

// The test above on a screen Qt scales by a whole and by a fractional factor, and under a window manager.
TEST(OverlayScaled, ThePageStaysInPlaceUnderThePen)
{
    const struct {
        test::ScreenScale scale;
        bool windowManager;
    } cases[] = {{{"QT_SCALE_FACTOR=2", "factor 2"}, false},
                 {{"QT_SCREEN_SCALE_FACTORS=1.5", "screen factor 1.5"}, false},
                 {{"QT_SCALE_FACTOR=2", "factor 2 under openbox"}, true}};
    for (const auto& c : cases) {
        std::optional<test::WindowManager> wm;
        if (c.windowManager) {
            ASSERT_TRUE(wm.emplace().start());
        }
        EXPECT_TRUE(test::runScaled(QStringLiteral("Overlay.ThePageStaysInPlaceUnderThePen"), c.scale));
    }
}

} // namespace
