/*
 * Checks window decoration by its visible result: widgets are decorated, grabbed into images, and
 * single pixels are compared with colours computed here. Gradient tests share the Tabs fixture and
 * the expectedAt() and near() helpers, and also read the dynamic properties in which the
 * decoration keeps its colours and direction. Tiling is compared with a small generated image, and
 * window icons are loaded from a file in the data folder. Where scripted message boxes are set up,
 * the test also expects that none was shown.
 */
#include "core/bank/ProgramState.h"
#include "core/windows/WindowDecoration.h"
#include "platform/os/Paths.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace quor;

namespace {

// Linear blend from c1 at column 0 to c2 at column width - 1, so width must be above 1. From
// kGreen to kYellow at column 210 of 420, t is 210/419, about 0.501, giving red near 193 and blue
// near 163. Vertical checks pass a row and the height instead.
QColor expectedAt(const QColor& c1, const QColor& c2, int column, int width)
{
    const double t = double(column) / (width - 1);
    return QColor::fromRgbF(c1.redF() + (c2.redF() - c1.redF()) * t, c1.greenF() + (c2.greenF() - c1.greenF()) * t,
                            c1.blueF() + (c2.blueF() - c1.blueF()) * t);
}

// The tolerance applies to each channel separately and leaves room for rounding in the painted
// gradient; alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string name(const QColor& c)
{
    return c.name().toStdString();
}

// Showing the widget and processing events in the constructor settles the layout before a test
// reads tab rectangles or grabs an image. The tab widget owns the added pages.
struct Tabs {
    QTabWidget tab;
    Tabs()
    {
        tab.addTab(new QWidget, QStringLiteral("章节"));
        tab.addTab(new QWidget, QStringLiteral("知识点"));
        tab.resize(420, 220);
        tab.show();
        QApplication::processEvents();
    }
    QImage image() { return tab.grab().toImage(); }
};

// The same two colours the gradient test passes as RGB() values; change both places together.
const QColor kGreen(130, 254, 129);
const QColor kYellow(255, 255, 196);

TEST(WindowDecoration, TabFaceTakesTheGradientOfItsColumn)
{
    ui::ScriptedMessageBoxes boxes;
    Tabs t;
    SetSStabBackColor(&t.tab, RGB(130, 254, 129), RGB(255, 255, 196));
    const QImage img = t.image();
    const int w = img.width();

    // Page area (below the tab bar, inside the pane border) and the free strip right of the tabs.
    const int pageY = t.tab.tabBar()->height() + 40;
    const int stripY = t.tab.tabBar()->height() / 2;
    for (const int x : {1, 100, 210, 330, w - 2}) {
        EXPECT_TRUE(near(img.pixelColor(x, pageY), expectedAt(kGreen, kYellow, x, w)))
            << "page x=" << x << " " << name(img.pixelColor(x, pageY));
    }
    const int freeX = t.tab.tabBar()->width() + 20;
    // Wide captions could push the sample point past the image, where pixelColor() has nothing to
    // read, so the test stops here.
    ASSERT_LT(freeX, w - 1);
    EXPECT_TRUE(near(img.pixelColor(freeX, stripY), expectedAt(kGreen, kYellow, freeX, w)))
        << name(img.pixelColor(freeX, stripY));
    // Both end columns carry the two colours inside the first tab (its outline aside).
    const QRect first = t.tab.tabBar()->tabRect(0);
    // Column 2 is compared with the pure start colour. The gradient has moved red by only about
    // 0.6 there, well within the tolerance of 3.
    EXPECT_TRUE(near(img.pixelColor(2, first.center().y()), kGreen, 3)) << name(img.pixelColor(2, first.center().y()));

    // Captions and outlines keep their own colours.
    const QColor text = t.tab.palette().color(QPalette::ButtonText);
    // Smoothed glyph edges blend with the background, so one pixel within 40 of the text colour is
    // enough. Both loops test the flag and end at the first hit.
    bool captionSeen = false;
    for (int x = first.left(); x <= first.right() && !captionSeen; ++x)
        for (int y = first.top(); y <= first.bottom() && !captionSeen; ++y)
            captionSeen = near(img.pixelColor(x, y), text, 40);
    EXPECT_TRUE(captionSeen);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(WindowDecoration, SecondDecorationOnlyChangesTheColours)
{
    Tabs t;
    SetSStabBackColor(&t.tab, RGB(130, 254, 129), RGB(255, 255, 196));
    const QString sheet = t.tab.styleSheet();
    SetSStabBackColor(&t.tab, RGB(255, 0, 0), RGB(0, 0, 255));
    // An unchanged sheet shows that decorating again does not append its rules a second time.
    EXPECT_EQ(t.tab.styleSheet(), sheet);
    EXPECT_EQ(t.tab.property("Hooked").toInt(), -1);

    const QImage img = t.image();
    const int y = t.tab.tabBar()->height() + 40;
    EXPECT_TRUE(near(img.pixelColor(1, y), expectedAt(Qt::red, Qt::blue, 1, img.width())))
        << name(img.pixelColor(1, y));
    EXPECT_TRUE(near(img.pixelColor(img.width() - 2, y), expectedAt(Qt::red, Qt::blue, img.width() - 2, img.width())))
        << name(img.pixelColor(img.width() - 2, y));

    // Top to bottom when the direction says so.
    t.tab.setProperty("MyGradientDir", 1);
    // Nothing is called between setting the property and this grab, so painting has to read the
    // direction afresh each time.
    const QImage down = t.image();
    for (const int row : {t.tab.tabBar()->height() + 10, down.height() / 2, down.height() - 3}) {
        EXPECT_TRUE(near(down.pixelColor(down.width() / 2, row), expectedAt(Qt::red, Qt::blue, row, down.height())))
            << "row " << row << " " << name(down.pixelColor(down.width() / 2, row));
    }
}

TEST(WindowDecoration, SystemColoursResolveWhenStored)
{
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    struct Case {
        OleColor in, out;
    } cases[] = {
        {RGB(1, 2, 3), RGB(1, 2, 3)},
        {0x8000000F, RGB(face.red(), face.green(), face.blue())},
        {0x800000FF, 0}, // no such system colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLngColor(c.in), c.out) << std::hex << c.in;

    Tabs t;
    SetSStabBackColor(&t.tab, 0x8000000F, RGB(255, 255, 196));
    // The property holds the resolved RGB value, not the system colour code that was passed in.
    EXPECT_EQ(t.tab.property("MyGradientColor1").toUInt(), RGB(face.red(), face.green(), face.blue()));
    EXPECT_EQ(t.tab.property("MyGradientColor2").toUInt(), RGB(255, 255, 196));
    EXPECT_EQ(t.tab.property("MyStyle").toInt(), 2);
    // Direction 0 is what a decoration sets by itself, and it runs left to right, as the first
    // test's pixels show.
    EXPECT_EQ(t.tab.property("MyGradientDir").toInt(), 0);
}

TEST(WindowDecoration, FillPicTilesTheInnerAreaFromTheTopLeft)
{
    // A 7 x 5 tile whose every pixel is distinct, so any shift of the pattern shows.
    QImage tile(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            tile.setPixelColor(x, y, QColor(x * 30, y * 50, 90));
    // The factors keep the channels in range: red reaches 180 and green 200, so no two pixels are
    // clipped to the same colour.
    const QPixmap pixmap = QPixmap::fromImage(tile);

    QWidget plain;
    plain.resize(300, 150);
    FillPic(pixmap, &plain);
    const QImage img = plain.grab().toImage();
    ASSERT_EQ(img.size(), QSize(300, 150));
    // Counting mismatches gives one result for 45,000 pixels instead of a message for each. Pixel
    // (8, 6), for example, must equal tile pixel (1, 1).
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x)
            wrong += img.pixelColor(x, y) != tile.pixelColor(x % 7, y % 5);
    EXPECT_EQ(wrong, 0);

    // A framed box: the inner area starts inside its frame, and a resize is tiled too.
    QFrame framed;
    framed.setFrameStyle(QFrame::Box | QFrame::Plain);
    framed.setLineWidth(3);
    framed.resize(100, 60);
    FillPic(pixmap, &framed);
    // Resizing after FillPic() shows that the tiling follows the new size. The inner area becomes
    // 154 x 84, so its last pixel is tile pixel (153 % 7, 83 % 5), which is (6, 3).
    framed.resize(160, 90);
    const QImage boxed = framed.grab().toImage();
    const QRect inner = framed.contentsRect();
    ASSERT_EQ(inner.topLeft(), QPoint(3, 3));
    EXPECT_EQ(boxed.pixelColor(inner.topLeft()), tile.pixelColor(0, 0));
    EXPECT_EQ(boxed.pixelColor(inner.bottomRight()),
              tile.pixelColor((inner.width() - 1) % 7, (inner.height() - 1) % 5));
}

TEST(WindowDecoration, WindowIconFromTheIconFile)
{
    // Program-wide state that has to be set before the icon paths below are built from it.
    AppDir = os::appDir(); // the build's data folder, which ships the icons
    ui::ScriptedMessageBoxes boxes;

    QWidget window;
    QString path = AppDir + QStringLiteral("tdb.ico");
    SetWindowIcon(&window, path, 3);
    EXPECT_FALSE(window.windowIcon().isNull());
    // value(0) yields an invalid size when the icon has none, so an empty icon fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(16, 16));

    QWidget none;
    SetWindowIcon(&none, path, 9); // no such image in the file
    EXPECT_TRUE(none.windowIcon().isNull());

    // Empty path: the running program's icon beside the data; this test program has none.
    QWidget own;
    QString empty;
    SetWindowIcon(&own, empty, 0);
    // SetWindowIcon() writes the path it worked out back into its argument, even though no icon
    // results, so callers must pass a variable they can let change.
    EXPECT_EQ(empty, AppDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ico");
    EXPECT_TRUE(own.windowIcon().isNull());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
