#include "core/windows/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quor;

namespace {

struct Case {
    const char* what;
    QRect frame;
    QSize minimum;
    QRect expected;
};

// A screen of 1024 x 768 with a 30-pixel panel at the top.
const QRect kArea(0, 30, 1024, 738);

TEST(WindowPlacement, FrameIsMovedAndShrunkIntoTheArea)
{
    const Case cases[] = {
        {"inside stays", {100, 100, 600, 400}, {}, {100, 100, 600, 400}},
        {"touching every edge stays", kArea, {}, kArea},
        {"bottom edge below the screen (the import window)", {291, 467, 441, 345}, {}, {291, 423, 441, 345}},
        {"right edge beyond the screen", {700, 100, 500, 300}, {}, {524, 100, 500, 300}},
        {"left and top outside", {-20, 0, 300, 200}, {}, {0, 30, 300, 200}},
        {"under the panel", {50, 10, 300, 200}, {}, {50, 30, 300, 200}},
        {"higher than the area shrinks", {100, 200, 600, 900}, {}, {100, 30, 600, 738}},
        {"larger both ways shrinks to the area", {-50, -50, 1300, 1000}, {}, kArea},
        {"shrinks no further than its minimum", {100, 100, 900, 900}, {900, 800}, {100, 30, 900, 800}},
        {"a minimum larger than the area keeps the top-left corner inside",
         {300, 300, 1200, 800},
         {1200, 800},
         {0, 30, 1200, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepInside(c.frame, kArea, c.minimum), c.expected) << c.what;
    // No screen area: the frame is left as it is.
    EXPECT_EQ(keepInside({-5, -5, 10, 10}, QRect()), QRect(-5, -5, 10, 10));
}

TEST(WindowPlacement, ShownWindowsAreKeptInsideTheScreen)
{
    keepWindowsOnScreen();
    keepWindowsOnScreen(); // a second call installs nothing more
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(area.height(), 300);

    // Placed against the bottom edge with too large a height, as twips-sized windows are on small screens.
    QWidget tall;
    tall.resize(400, area.height() + 100);
    tall.move(area.left() + 100, area.bottom() - 50);
    tall.show();
    EXPECT_TRUE(area.contains(tall.frameGeometry())) << tall.frameGeometry().y() << " " << tall.height();
    EXPECT_EQ(tall.width(), 400);

    // A fixed-size tool window beyond the right edge moves in and keeps its size.
    QWidget tool(nullptr, Qt::Tool);
    tool.setFixedSize(300, 200);
    tool.move(area.right() - 100, area.top() + 10);
    tool.show();
    EXPECT_TRUE(area.contains(tool.frameGeometry()));
    EXPECT_EQ(tool.frameGeometry().right(), area.right());
    EXPECT_EQ(tool.size(), QSize(300, 200));

    // Shown again after the teacher (or the program) moved it out while hidden: back inside.
    tool.hide();
    tool.move(area.left() - 200, area.top() + 10);
    tool.show();
    EXPECT_TRUE(area.contains(tool.frameGeometry()));
    EXPECT_EQ(tool.frameGeometry().left(), area.left());

    // Frameless windows place themselves (bars, overlays), pop-ups too.
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    bar.setGeometry(area.right() - 10, area.top(), 100, 50);
    bar.show();
    EXPECT_EQ(bar.geometry(), QRect(area.right() - 10, area.top(), 100, 50));
    QWidget popup(nullptr, Qt::Popup);
    popup.setGeometry(area.left(), area.bottom() - 10, 100, 50);
    popup.show();
    EXPECT_EQ(popup.geometry(), QRect(area.left(), area.bottom() - 10, 100, 50));
    popup.hide();
}

TEST(WindowPlacement, WindowsOpenCentredOnTheMainWindow)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(300, 200);
    const QPoint before = window.pos();
    centreOnMainWindow(&window); // no main window shows: left alone
    EXPECT_EQ(window.pos(), before);

    QMainWindow main;
    main.setGeometry(area.left() + 200, area.top() + 100, 600, 400);
    main.show();
    centreOnMainWindow(&window);
    window.show(); // framed now, as the main window is
    EXPECT_EQ(window.frameGeometry().center(), main.frameGeometry().center());
    // A main window at the screen's edge: the window stays inside the screen.
    main.hide();
    QMainWindow atEdge;
    atEdge.setGeometry(area.left() + 2, area.top() + 100, 400, 300);
    atEdge.show();
    QWidget large;
    large.resize(700, 300);
    centreOnMainWindow(&large);
    large.show();
    EXPECT_EQ(large.frameGeometry().left(), area.left());
    EXPECT_TRUE(area.contains(large.frameGeometry()));
}

TEST(WindowPlacement, BringBackUndoesMinimisingAndKeepsMaximising)
{
    QWidget w;
    w.resize(300, 200);
    w.showMaximized();
    w.showMinimized();
    ASSERT_TRUE(w.isMinimized());
    bringBack(&w);
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_TRUE(w.isVisible());

    QWidget hidden;
    bringBack(&hidden);
    EXPECT_TRUE(hidden.isVisible());
    bringBack(nullptr);
}

} // namespace
