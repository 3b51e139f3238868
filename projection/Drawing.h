#pragma once
// Opening and closing the screen drawing tools: the overlay with its drawing, and the palette.
#include <QWidget>

#include <functional>

namespace quor::show {

class FrmHT_HuaBu;

struct DrawingHooks {
    // The palette window. apps/quorshow sets it: the palette's module makes the window, running its load
    // steps, on the first call, and returns the same window after that.
    std::function<QWidget*()> DrawingPalette;
};

inline DrawingHooks& drawingHooks()
{
    static DrawingHooks hooks;
    return hooks;
}

// The player's "tool": a new overlay with an empty drawing on the player's screen, the palette shown, the
// surfaces switched on (tool, colours and width stay from the last opening). While the tools are open it
// only shows them again, drawing and all.
void OpenDrawingTools(QWidget* player);
// The open overlay, nullptr while the tools are closed.
FrmHT_HuaBu* DrawingCanvas();

// The palette's drawing switch: on shows the overlay (input by HTMode) under the palette; off hides it.
void SwitchDrawingSurfaces(bool on);
// After every palette command: a tool (HTMode > -1) turns the overlay's input on, none turns it off.
void ApplyDrawingMode();
// The overlay and the palette, while shown, raised again over a play window that was raised (without a
// window manager nothing else puts them back on top).
void RaiseDrawingTools();
// Undo the newest element; clear every element ("qx", "cls"). Nothing while closed.
void CheXiao();
void ClearDrawing();
// "exit": hides the palette and discards the overlay with its drawing; play goes on.
void CloseDrawingTools();

} // namespace quor::show
