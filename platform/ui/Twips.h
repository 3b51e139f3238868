#pragma once
// Window geometry of the suite is kept in twips, as the windows were laid out; the screen works in
// pixels. One fixed ratio, independent of the screen's dpi, so stored widths mean the same everywhere.
#include <QtGlobal>

namespace quor::ui {

inline constexpr int TwipsPerPixel = 15;

inline int twipsToPx(double twips) { return qRound(twips / TwipsPerPixel); }
inline int pxToTwips(int px) { return px * TwipsPerPixel; }

} // namespace quor::ui
