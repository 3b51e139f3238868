// Window placement under a real window manager, which frames the windows only once they are shown.
#include "core/windows/WindowPlacement.h"

#include "support/X11Windows.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quor;
using test::waitFor;

namespace {

class PlacementUnderWindowManager : public test::UnderWindowManager<::testing::Test> {
protected:
    // Shows w and waits until the window manager has framed it and it is on the screen.
    static void showFramed(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(waitFor([&] {
            return w.windowHandle()->isExposed() && !w.windowHandle()->frameMargins().isNull();
        })) << "the window manager does not frame the window: exposed "
            << w.windowHandle()->isExposed() << " frame " << w.frameGeometry().height() - w.height();
    }
};

// The paper import window places itself centred against the bottom edge of the screen before it is shown,
// when its frame is not known yet; the window manager's title bar then pushed its bottom edge off the screen.
TEST_F(PlacementUnderWindowManager, AWindowPlacedAgainstTheBottomEdgeKeepsItsFrameOnTheScreen)
{
    keepWindowsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // The main window is on the screen already.
    QWidget main;
    main.resize(600, 400);
    showFramed(main);

    QWidget import(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    import.setFixedSize(441, 321);
    import.move(area.left() + (area.width() - import.frameGeometry().width()) / 2,
                area.bottom() + 1 - import.frameGeometry().height());
    showFramed(import);
    // Inside and still against the bottom edge, as it placed itself, once the window manager has it there.
    QRect frame;
    EXPECT_TRUE(waitFor([&] {
        frame = import.frameGeometry();
        return area.contains(frame) && frame.bottom() == area.bottom();
    })) << frame.x()
        << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GT(frame.height(), import.height());
    EXPECT_EQ(import.size(), QSize(441, 321));
}

// A window taller than the screen is made as high as the screen's available area, frame included.
TEST_F(PlacementUnderWindowManager, AWindowTallerThanTheScreenIsShrunkToIt)
{
    keepWindowsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget tall;
    tall.resize(500, area.height() + 200);
    showFramed(tall);
    EXPECT_TRUE(waitFor([&] { return area.contains(tall.frameGeometry()); }))
        << tall.frameGeometry().y() << " " << tall.frameGeometry().height();
}

} // namespace
