#pragma once
// The drawing settings a test starts from: a straight line, no fill, and the given colour and width.
#include "projection/mdlBiaoZhu.h"

namespace quor::test {

inline void resetDrawingSettings(show::HTColor line = 0, int width = 3)
{
    show::HTMode = show::HTLine;
    show::HTLineColor = line;
    show::HTFillColor.reset();
    show::HTLineWidth = width;
}

} // namespace quor::test
