// The preview zoomed to the pane's width on a real X server: a question page as the office makes them
// (2 cm margins) shows the whole width of its text when the window grows (as when it is maximised).
#include "browse/Formmain.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/ScaledRun.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using test::waitFor;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// The office's A4 page with its own 2 cm margins, in twips, behind its 284-twip border in the view.
constexpr int kTextLeft = 284 + 1134;
constexpr int kTextRight = 284 + 11906 - 1134;

// A Word 97 question of one long line on that page.
QByteArray officePage()
{
    QTemporaryDir dir;
    QFile rtf(dir.filePath(QStringLiteral("q.rtf")));
    EXPECT_TRUE(rtf.open(QIODevice::WriteOnly));
    QByteArray line;
    for (int i = 0; i < 40; ++i)
        line += "\\u19979?\\u21015?"; // 下列
    rtf.write(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\\paperw11906\\paperh16838\\margl1134\\margr1134 "
        + line + "\\par}\n");
    rtf.close();
    office::WordDoc d = office::WordDoc::open(rtf.fileName());
    const QString doc = dir.filePath(QStringLiteral("q.doc"));
    d.saveAsWord97(doc);
    d.close();
    QFile f(doc);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A bank of one question, its answer not shown; no box may show.
class PreviewZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.open());
        DFTSet[cXianShiDaAn].value1 = 0;
        id = bank.addRow(QStringLiteral("timu"));
    }

    test::FixtureStoreBank bank;
    qint64 id = 0;
    ui::ScriptedMessageBoxes boxes;
};

TEST_F(PreviewZoom, AGrownWindowShowsTheWholeWidthOfTheText)
{
    DFTSet[cZiDongSuoFang].value1 = 1;
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), officePage());
    Formmain w{ProgramBank(), ProgramPaper(), true};
    w.resize(1000, 700);
    w.move(0, 0);
    w.show();
    w.DocPreview = new office::DocPane(w.PictureDoc);
    w.DocPreview->setGeometry(w.PictureDoc->rect());
    w.DocPreview->show();
    w.DocPreview->newDocument();
    w.MSFlexGrid1->setRows(2);
    w.MSFlexGrid1->setCols(29);
    w.MSFlexGrid1->setTextMatrix(1, 0, QString::number(id));
    w.SelGridRow = 1;
    w.XianShiTi();
    office::DocPane& pane = *w.DocPreview;
    ASSERT_TRUE(pane.documentText().startsWith(QStringLiteral("下列")));

    // The start size, maximised on a 1600 x 1000 screen, and a narrow window, whose scroll bar takes more of
    // the width than the rule leaves: there only the start of the lines is sure to show.
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000), QSize(760, 560)}) {
        const bool narrow = size.width() < 1000;
        w.resize(size);
        ASSERT_TRUE(waitFor([&] { return w.size() == size; }));
        w.SetDocRec();
        // The pane's left edge in the document: the office window reaches 3 pixels further left.
        int left = 0, right = 0;
        const bool whole = waitFor([&] {
            const QRect seen = pane.visibleArea();
            const double perPixel = pane.twipsPerPixel() * 100.0 / pane.zoom();
            left = seen.left() + int(std::lround(pane.overhang().left() * perPixel));
            right = seen.right();
            return left <= kTextLeft && (narrow || right >= kTextRight);
        });
        EXPECT_TRUE(whole) << w.PictureDoc->width() << " pixels wide at " << pane.zoom() << " %: the pane shows "
                           << left << " to " << right << " of the text's " << kTextLeft << " to " << kTextRight;
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The question's first line under the button band at any scale of the screen (run again scaled below). The
// office draws in the screen's device pixels, unscaled: the pane hides as many of its rows at the top as on
// an unscaled screen, and a block as high as the first line shows below the pane's top edge.
TEST_F(PreviewZoom, TheFirstLineShowsWhole)
{
    DFTSet[cZiDongSuoFang].value1 = 0;
    test::storeDoc(id, QStringLiteral("ti"), QStringLiteral("\u2588\u2588 下列"));
    Formmain w{ProgramBank(), ProgramPaper(), true};
    QScreen* screen = QGuiApplication::primaryScreen();
    w.resize(screen->availableSize());
    w.move(0, 0);
    w.show();
    // As the window makes its pane once the office answers.
    w.MakePreviewPane();
    ASSERT_NE(w.DocPreview, nullptr);
    w.MSFlexGrid1->setRows(2);
    w.MSFlexGrid1->setCols(29);
    w.MSFlexGrid1->setTextMatrix(1, 0, QString::number(id));
    w.SelGridRow = 1;
    w.XianShiTi();
    ASSERT_TRUE(w.DocPreview->documentText().startsWith(QStringLiteral("\u2588")));

    // The office's window as the X server places it in the pane, in device pixels.
    const QList<QRect> inPane = test::xDescendants(w.DocPreview->winId());
    ASSERT_FALSE(inPane.isEmpty());
    EXPECT_NEAR(inPane[0].top(), -w.PreviewTopOffset, 1) << test::describe(inPane);

    // The pane on the screen: the first rows with ink are the block's, and rows without any lie above them.
    const qreal ratio = screen->devicePixelRatio();
    const QRect g(w.PictureDoc->mapToGlobal(QPoint(0, 0)), w.PictureDoc->size());
    const QRect pane = QRectF(g.x() * ratio, g.y() * ratio, g.width() * ratio, g.height() * ratio).toRect();
    const auto firstInkRow = [&] {
        const QImage shot = screen->grabWindow(0).toImage();
        for (int y = pane.top(); y <= pane.bottom(); ++y)
            for (int x = pane.left(); x < pane.left() + pane.width() / 2; ++x)
                if (qGray(shot.pixel(x, y)) < 60)
                    return y - pane.top();
        return -1;
    };
    int ink = -1;
    ASSERT_TRUE(waitFor([&] { return (ink = firstInkRow()) >= 0; })) << "the question does not show";
    EXPECT_GT(ink, 0) << "the pane's top edge cuts the first line";
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(PreviewScaled, TheFirstLineShowsWhole)
{
    for (const test::ScreenScale& scale : {test::ScreenScale{"QT_SCALE_FACTOR=2", "factor 2"},
                                           test::ScreenScale{"QT_SCREEN_SCALE_FACTORS=1.5", "screen factor 1.5"}})
        EXPECT_TRUE(test::runScaled(QStringLiteral("PreviewZoom.TheFirstLineShowsWhole"), scale));
}

} // namespace
