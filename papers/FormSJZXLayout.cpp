// The paper centre's layout: the upper band (paper lists, splitter, grid), the button strip and the
// two frames of the panes, computed in twips from the client size; the splitter between lists and grid.
#include "papers/FormSJZX.h"

#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "papers/PaperLoad.h"
#include "platform/office/DocPane.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace quor::papers {

namespace {

// Rounds to the nearest twip and turns a negative size into 0, so a window too small for its
// margins gives empty rectangles instead of negative ones.
int clamp0(double v) { return std::max(0, int(std::lround(v))); }

QRect pxRect(const QRect& tw)
{
    return QRect(ui::twipsToPx(tw.x()), ui::twipsToPx(tw.y()), ui::twipsToPx(tw.width()), ui::twipsToPx(tw.height()));
}

// Headings of grid columns 1 to 4; writeHeadings sets column 0 itself.
const QStringList kColHead = {QStringLiteral("大题号"), QStringLiteral("大题名称"), QStringLiteral("大题说明"),
                              QStringLiteral("小题号")};

} // namespace

// Pure arithmetic on the client size, with no widget touched. Everything is in twips except
// paneSize, which is in pixels. The upper band and the strip have fixed heights, so only the two
// frames absorb a change of window height.
SJZXGeometry SJZXLayout(int sw, int sh, int tabWidth)
{
    SJZXGeometry g;
    g.tab = QRect(30, 30, std::max(0, tabWidth), kSJZXTabHeight);
    g.splitter = QRect(g.tab.x() + g.tab.width(), 0, kSJZXSplitterWidth, kSJZXTabHeight + 30);
    const int gridLeft = g.splitter.x() + g.splitter.width();
    g.grid = QRect(gridLeft, 30, clamp0(sw - gridLeft - 30), kSJZXTabHeight);
    g.strip = QRect(0, kSJZXTabHeight + 30, std::max(0, sw), kSJZXStripHeight);
    const int frameTop = g.strip.y() + g.strip.height() + 30;
    // The 60 is the two outer margins and the 120 the gap between the frames. With sw = 12180, w
    // is 6000: frame1 spans 30 to 6030 and frame2 6150 to 12150, leaving 30 at the right.
    const double w = std::max(0.0, (sw - 60 - 120) * 0.5);
    const int h = std::max(0, sh - frameTop);
    constexpr int m = 120;
    g.frame1 = QRect(30, frameTop, int(std::lround(w)), h);
    g.frame2 = QRect(int(std::lround(30 + w + 120)), frameTop, int(std::lround(w)), h);
    // Relative to the enclosing frame, which is why both frames can share one rectangle. The top
    // inset is double the others; for w = 6000 the width is 5760.
    g.pic1 = QRect(m, 2 * m, clamp0(w - 2 * m), clamp0(h - 3.0 * m));
    g.pic2 = g.pic1;
    g.paneSize = QSize(g.pic1.width() / ui::TwipsPerPixel + 4, g.pic1.height() / ui::TwipsPerPixel + 4);
    // Drops to 0 once the grid is no wider than 2700 twips.
    g.colWidth = clamp0((g.grid.width() - 2700) / double(kPaperGridCols - 1));
    return g;
}

// Limits the bar's left edge, in twips, so that the grid keeps its minimum width.
int SJZXClampSplitter(int left, int sw)
{
    const int right = sw - kSJZXSplitterWidth - ui::pxToTwips(kSJZXMinGridPx);
    // std::clamp is undefined when its upper bound lies below the lower one. In a window too
    // narrow for bar and grid, right is negative, the bound becomes 0 and the bar goes to the left
    // edge.
    return std::clamp(left, 0, std::max(0, right));
}

void FormSJZX::Form_Resize()
{
    // The width step below can only lower m_tabWidth, so a minimised window's size could shrink
    // the lists with nothing here to widen them again on restore.
    if (isMinimized())
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Resize()/FormSJZX"), [&](ui::ErrorScope& s) {
        const int sw = ui::pxToTwips(width());
        const int sh = ui::pxToTwips(height());
        // A window narrower than the lists keeps the grid visible: the lists give way.
        m_tabWidth = std::min(m_tabWidth, std::max(0, SJZXClampSplitter(sw, sw) - 30));
        const SJZXGeometry g = SJZXLayout(sw, sh, m_tabWidth);
        s.step([&] {
            SSTab1->setGeometry(pxRect(g.tab));
            PictureSX->setGeometry(pxRect(g.splitter));
            MSFlexGrid1->setGeometry(pxRect(g.grid));
            Picture3->setGeometry(pxRect(g.strip));
            const int treeW = ui::twipsToPx(std::max(0, g.tab.width() - 90));
            TreeView1->setGeometry(ui::twipsToPx(30), ui::twipsToPx(30), treeW, ui::twipsToPx(4425 - 330));
            TreeView2->setGeometry(TreeView1->geometry());
            TextSS->setGeometry(ui::twipsToPx(30), ui::twipsToPx(30), treeW, ui::twipsToPx(315));
            TreeView3->setGeometry(ui::twipsToPx(30), ui::twipsToPx(345), treeW, ui::twipsToPx(4410 - 345));
        });
        s.step([&] {
            // The heading row and equal column widths; the stored widths replace them.
            writeHeadings();
            // Has to follow writeHeadings, which sets the column count, and precede SJZXSet, whose
            // widths this loop would otherwise overwrite.
            for (int c = 0; c < kPaperGridCols; ++c) {
                MSFlexGrid1->setColAlignment(c, 1);
                MSFlexGrid1->setColWidth(c, g.colWidth);
            }
            SJZXSet();
        });
        s.step([&] {
            Frame1->setGeometry(pxRect(g.frame1));
            Frame2->setGeometry(pxRect(g.frame2));
            Picture1->setGeometry(pxRect(g.pic1));
            Picture2->setGeometry(pxRect(g.pic2));
            placePanes();
        });
    });
}

void FormSJZX::writeHeadings()
{
    MSFlexGrid1->setCols(kPaperGridCols);
    MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("序号"));
    for (int c = 1; c <= 4; ++c)
        MSFlexGrid1->setTextMatrix(0, c, kColHead[c - 1]);
    // The main window reads the field names when it opens a bank; before that they come from the bank.
    const QStringList names = !m_bank.FieldNames.isEmpty() ? m_bank.FieldNames
                              : m_bank.DBCn.isOpen()       ? TimuFields(m_bank.DBCn)
                                                           : QStringList();
    // value(f) yields an empty string past the end of the list, so missing names, or no open bank,
    // leave blank headings.
    for (int f = 0; f < kPaperGridCols - kFirstTimuCol; ++f)
        MSFlexGrid1->setTextMatrix(0, kFirstTimuCol + f, names.value(f));
}

void FormSJZX::PictureSX_MouseDown(int x)
{
    m_splitDragging = true;
    m_splitStartX = x;
}

void FormSJZX::PictureSX_MouseMove(int x)
{
    if (!m_splitDragging)
        return;
    // x is in twips and relative to the bar, which itself moves during the drag, so the current
    // bar position is read each time. Bar at 3000, grabbed at 20, pointer now at 95: the new left
    // is 3075.
    applyDrag(ui::pxToTwips(PictureSX->x()) + (x - m_splitStartX));
}

void FormSJZX::PictureSX_MouseUp() { m_splitDragging = false; }

// Shifts just the bar, the lists and the grid; column widths, strip and frames stay as they are.
// m_tabWidth carries the result into the next Form_Resize.
void FormSJZX::applyDrag(int left)
{
    const int sw = ui::pxToTwips(width());
    left = SJZXClampSplitter(left, sw);
    // The lists take the room left of the bar, the grid the rest up to the right edge.
    m_tabWidth = left;
    PictureSX->move(ui::twipsToPx(left), PictureSX->y());
    SSTab1->setGeometry(0, SSTab1->y(), ui::twipsToPx(left), SSTab1->height());
    const int treeW = ui::twipsToPx(std::max(0, left - 90));
    // Only the width changes: each widget keeps the position and height that Form_Resize gave it.
    for (QWidget* w : {static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(TreeView2),
                       static_cast<QWidget*>(TextSS), static_cast<QWidget*>(TreeView3)})
        w->resize(treeW, w->height());
    const int gridLeft = left + kSJZXSplitterWidth;
    MSFlexGrid1->setGeometry(ui::twipsToPx(gridLeft), MSFlexGrid1->y(), ui::twipsToPx(std::max(0, sw - gridLeft)),
                             MSFlexGrid1->height());
}

} // namespace quor::papers
