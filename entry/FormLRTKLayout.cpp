/*
 * Turns window sizes in twips into rectangles by plain arithmetic, touching no widget and keeping
 * nothing between calls.
 */
#include "entry/FormLRTKLayout.h"

#include <algorithm>

namespace quor::entry {

LRTKLayout layoutLRTK(int W, int H, int gridHeight, int picture3Top, int picture3Height)
{
    auto nonNeg = [](int v) { return std::max(0, v); };
    LRTKLayout l;
    l.grid = QRect(0, 0, nonNeg(W - 30), nonNeg(gridHeight));
    l.picture3 = QRect(0, picture3Top, nonNeg(W), nonNeg(picture3Height));
    const int T = picture3Top + picture3Height + 30;
    // For W = 13500 each frame is 13320 / 2 = 6660 wide, so frame2 runs from 6810 to 13470.
    const int FW = nonNeg((W - 60 - 120) / 2);
    const int FH = nonNeg(H - T);
    l.frame1 = QRect(30, T, FW, FH);
    l.frame2 = QRect(30 + FW + 120, T, FW, FH);
    l.picture1 = QRect(120, 240, nonNeg(FW - 240), nonNeg(FH - 360));
    l.picture2 = l.picture1;
    return l;
}

QRect paneRectPx(const QRect& boxTwips)
{
    return QRect(-2, -2, boxTwips.width() / 15 + 4, boxTwips.height() / 15 + 4);
}

} // namespace quor::entry
