// Scrolling a zoomed page sideways: the middle of the page, but never past the start of its lines.
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "support/OfficeTestEnv.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using namespace quor::office;
using quor::test::waitFor;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// Left of the page in the view's document coordinates: the office's border around the pages.
constexpr int kBorder = 284;

class PaneScroll : public ::testing::Test {
protected:
    // An A4 page with the left and right margins given (twips), one long line of text.
    QString page(int margin)
    {
        const QString path = dir.filePath(QStringLiteral("m%1.rtf").arg(margin));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray line;
        for (int i = 0; i < 60; ++i)
            line += "\\u20013?";
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\\paperw11906\\paperh16838\\margl"
                + QByteArray::number(margin) + "\\margr" + QByteArray::number(margin) + " " + line + "\\par}\n");
        return path;
    }

    DocPane& showPane(int width)
    {
        window.resize(width, 400);
        window.move(0, 0);
        auto* pane = new DocPane(&window);
        pane->setGeometry(0, 0, width, 400);
        window.show();
        EXPECT_TRUE(waitFor([&] { return window.isVisible(); }));
        QApplication::processEvents();
        return *pane;
    }

    // Where the pane's left edge lies in the document: the office window reaches past it by the overhang.
    static int paneLeft(DocPane& pane)
    {
        const double perPixel = pane.twipsPerPixel() * 100.0 / pane.zoom();
        return pane.visibleArea().left() + int(std::lround(pane.overhang().left() * perPixel));
    }

    QTemporaryDir dir;
    QWidget window;
};

// The office draws at the screen's resolution (Xvfb's 100 pixels to the inch), which the pane reports.
TEST_F(PaneScroll, TwipsPerPixelAreTheOfficesOwn)
{
    DocPane& pane = showPane(600);
    EXPECT_DOUBLE_EQ(pane.twipsPerPixel(), 15.0); // no office window yet: the program's ratio
    pane.load(page(1800));
    // Zoomed to the pane's width in these twips / 100, the view is 10,000 twips wide, less the
    // vertical scroll bar (a few hundred twips) and plus the overhang.
    pane.setZoom(int(std::lround(600 * pane.twipsPerPixel() / 100)));
    QApplication::processEvents();
    EXPECT_NEAR(pane.visibleArea().width(), 9850, 200);
}

TEST_F(PaneScroll, TheMiddleNeverHidesTheStartOfTheLines)
{
    DocPane& pane = showPane(800);
    const int zoom = int(std::lround(800 * 15 / 100.0));
    struct Case {
        int margin;
        bool middle; // the middle leaves the margin's start in view
    };
    // Word's margin (3.17 cm), the office's own (2 cm) and a narrow one (0.5 cm).
    for (const Case c : {Case{1800, true}, Case{1134, false}, Case{283, false}}) {
        pane.load(page(c.margin));
        pane.setZoom(zoom);
        QApplication::processEvents();
        pane.scrollToHorizontalMiddle();
        const int textLeft = kBorder + c.margin;
        int left = 0;
        // Where the middle would hide the start of the lines, the text begins just right of the pane's edge.
        EXPECT_TRUE(waitFor([&] {
            left = paneLeft(pane);
            return left <= textLeft && (c.middle || left > textLeft - 400);
        })) << c.margin
            << ": pane's left edge at " << left << ", text from " << textLeft;
        if (c.middle) {
            // As much hidden on the right as on the left, within a border.
            const QRect seen = pane.visibleArea();
            const int docWidth = 11906 + 2 * kBorder;
            EXPECT_NEAR(seen.left(), docWidth - 1 - seen.right(), kBorder) << c.margin;
        }
    }
}

// A view that followed the cursor to the end of a long line comes back to the page's left edge with its start:
// the margin shows, not only the first characters.
TEST_F(PaneScroll, TheStartShowsTheMarginToo)
{
    DocPane& pane = showPane(400);
    pane.load(page(1800));
    pane.setZoom(100);
    // As the office first shows a page wider than the pane: the view at the start of the lines, the margin off.
    pane.showStart();
    int left = 0;
    EXPECT_TRUE(waitFor([&] { return (left = paneLeft(pane)) <= kBorder; }))
        << "pane's left edge at " << left << ", page from " << kBorder << ", text from " << kBorder + 1800;
    pane.select(DocRange{60, 60});
    ASSERT_TRUE(waitFor([&] { return paneLeft(pane) > kBorder + 1800; })) << "the view did not follow the cursor";
    pane.showStart();
    EXPECT_TRUE(waitFor([&] { return (left = paneLeft(pane)) <= kBorder; }))
        << "pane's left edge at " << left << ", page from " << kBorder << ", text from " << kBorder + 1800;
}

} // namespace
