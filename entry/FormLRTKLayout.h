#pragma once
// The entry window's layout rule, in twips: the grid and the button strip across the top, the question
// and answer frames side by side below, each pane 2 pixels beyond its picture box.
#include <QRect>

namespace quor::entry {

// Window layout in twips for an inner size W x H; the grid keeps gridHeight, the button strip its top
// and height. No size is ever negative.
struct LRTKLayout {
    QRect grid, picture3, frame1, frame2, picture1, picture2;
};
LRTKLayout layoutLRTK(int W, int H, int gridHeight, int picture3Top, int picture3Height);
// A pane's rectangle in pixels inside its picture box of boxTwips: 2 pixels beyond each edge.
QRect paneRectPx(const QRect& boxTwips);

} // namespace quor::entry
