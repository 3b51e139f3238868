#include "projection/EditorLayout.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace quor::show {

namespace {

// The right column follows the vertical bar: every control in it shares the question pane's left and width.
void followBarH(EditorGeometry& g, int W)
{
    const int left = g.barH.left() + g.barH.width();
    const int width = std::max(0, W - left);
    for (QRect* r : {&g.ti, &g.ctl, &g.barW, &g.da}) {
        r->moveLeft(left);
        r->setWidth(width);
    }
}

// The strip, the horizontal bar and the answer pane below a question pane of height g.ti.height().
void stackRightColumn(EditorGeometry& g, int H)
{
    g.ti.moveTop(0);
    g.ctl.moveTop(g.ti.height());
    g.barW.moveTop(g.ti.height() + g.ctl.height());
    g.da.moveTop(g.barW.top() + g.barW.height());
    g.da.setHeight(std::max(0, H - g.da.top()));
}

} // namespace

void layoutResize(EditorGeometry& g, int W, int H)
{
    H = std::max(0, H);
    g.list.moveTop(0);
    g.list.moveLeft(kListGap);
    g.list.setHeight(H);
    g.barH.moveTop(0);
    g.barH.moveLeft(g.list.left() + g.list.width());
    g.barH.setHeight(H);
    followBarH(g, W);
    stackRightColumn(g, H);
}

void dragHorizontalBar(EditorGeometry& g, int H, double y, double startY)
{
    int top = int(std::lround(g.barW.top() + y - startY));
    // The question pane never goes below 0 high; below the window the answer pane is 0 high.
    top = std::max(top, g.ctl.height());
    g.barW.moveTop(top);
    g.ctl.moveTop(top - g.ctl.height());
    g.ti.moveTop(0);
    g.ti.setHeight(g.ctl.top());
    g.da.moveTop(top + g.barW.height());
    g.da.setHeight(std::max(0, H - g.da.top()));
}

void dragVerticalBar(EditorGeometry& g, int W, double x, double startX)
{
    int left = int(std::lround(g.barH.left() + x - startX));
    // The right stop first: in a window too narrow for both, the list keeps its minimum.
    left = std::min(left, W - kBarHRightStop);
    left = std::max(left, kBarHMinLeft);
    g.barH.moveLeft(left);
    g.list.moveLeft(kListGap);
    g.list.setWidth(left - 2 * kListGap);
    if (g.list.width() - kNumberColumn > 0)
        g.textColumn = g.list.width() - kNumberColumn;
    followBarH(g, W);
}

QList<QPointF> gripDots(int length, int thickness, bool vertical)
{
    QList<QPointF> dots;
    const double across = 0.4 * thickness;
    for (int p = 0; p <= length; p += 20)
        dots.append(vertical ? QPointF(across, p) : QPointF(p, across));
    return dots;
}

} // namespace quor::show
