// A pane makes its office window once its window is on screen, whoever shows the window and however late
// the window manager maps it.
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "support/OfficeTestEnv.h"
#include "support/PaneView.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class PaneOnScreen : public ::testing::Test {};

// Shown maximized and loaded at once, as a window that makes its panes as it opens: the load waits until
// the window is on screen, and the page fills the pane at the window's final size (a window manager
// maximizes it; without one it keeps its size).
void loadRightAfterTheShow(bool maximized)
{
    QWidget window;
    window.resize(300, 200);
    auto* pane = new DocPane(&window);
    pane->setGeometry(10, 10, 280, 180);
    // As the program's panes do: left to the office, the bars another pane showed last would fill this one.
    pane->setBars(false);
    window.showMaximized();
    pane->newDocument();
    ASSERT_TRUE(window.windowHandle()->isExposed());
    if (maximized) {
        ASSERT_TRUE(test::waitFor([&] { return window.width() > 300; }));
    }
    pane->setGeometry(10, 10, window.width() - 20, window.height() - 20);
    EXPECT_TRUE(test::waitFor([&] { return test::viewFillsPane(pane); })) << test::paneView(pane);
}

TEST_F(PaneOnScreen, ALoadRightAfterTheShowWaitsForTheWindow)
{
    loadRightAfterTheShow(false);
}

class PaneOnScreenUnderWindowManager : public test::UnderWindowManager<PaneOnScreen> {};

TEST_F(PaneOnScreenUnderWindowManager, ALoadRightAfterTheShowWaitsForTheWindow)
{
    loadRightAfterTheShow(true);
}

} // namespace
