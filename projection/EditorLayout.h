#pragma once
// The editor's layout as arithmetic on sizes (twips): the window applies what these return. Left the
// list and the vertical bar, right from top to bottom the question pane, the command strip, the
// horizontal bar and the answer pane. No size comes out below 0.
#include <QList>
#include <QPointF>
#include <QRect>

namespace quor::show {

struct EditorGeometry {
    QRect list{30, 0, 4695, 0};
    QRect barH{0, 0, 60, 0};   // vertical bar
    QRect ti{0, 0, 0, 5190};   // question pane
    QRect ctl{0, 0, 0, 420};   // command strip
    QRect barW{0, 0, 0, 60};   // horizontal bar
    QRect da{0, 0, 0, 0};      // answer pane
    int textColumn = 4695 - 500; // width of the list's question-text column
};

inline constexpr int kListGap = 30;          // list's left edge, and the gap a drag leaves before the bar
inline constexpr int kNumberColumn = 500;    // the list's column 0
inline constexpr int kBarHMinLeft = 2500;    // the vertical bar stops here on the left...
inline constexpr int kBarHRightStop = 1500;  // ...and this far before the window's right edge
inline constexpr int kEditorMinWidth = kBarHMinLeft + kBarHRightStop + 600;
inline constexpr int kEditorMinHeight = 3000;

// Lays the controls out for an inner size W x H (the window is not minimised).
void layoutResize(EditorGeometry& g, int W, int H);
// The horizontal bar held at startY and now at y (both inside the bar), window height H.
void dragHorizontalBar(EditorGeometry& g, int H, double y, double startY);
// The vertical bar held at startX and now at x (both inside the bar), window width W.
void dragVerticalBar(EditorGeometry& g, int W, double x, double startX);
// Centres of the grip dots along a bar of the given length and thickness: every 20 twips from 0 up to
// the length, at 0.4 of the thickness across. vertical: x across, y along.
QList<QPointF> gripDots(int length, int thickness, bool vertical);
inline constexpr int kGripRadius = 20;

} // namespace quor::show
