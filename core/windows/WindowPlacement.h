#pragma once
// Where the programs' windows go on the screen. The windows keep the sizes they were designed with (in
// twips, for larger screens than some teachers have) and place themselves; one filter for the whole program
// keeps each of them inside the screen's available area (the screen less panels and docks), frame included.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quor {

// Where a window's frame goes so that it lies inside area: a frame larger than area shrinks to it (never
// below minimum, the smallest frame the window allows), then it moves in. A frame that still does not fit
// keeps its top-left corner in the area, so its title bar can be reached.
QRect keepInside(const QRect& frame, const QRect& area, const QSize& minimum = QSize());

// Moves (and if need be shrinks) window so that its frame, with the frame margins given, lies inside the
// available area of its screen.
void placeOnScreen(QWidget* window, const QMargins& frameMargins);

// Installs once, for the running program, the filter that places every window inside its screen's available
// area when it is shown, and again with its frame once the window manager has framed it. Frameless windows,
// pop-ups, tool tips, splash screens and maximised, full-screen or minimised windows are left as they are.
void keepWindowsOnScreen();

// Centres window (not shown yet) on owner, a window on show, inside that screen's available area; without
// an owner on show it stays where it is.
void centreOn(QWidget* window, const QWidget* owner);

// Centres window (not shown yet) on the program's main window (its shown QMainWindow), as centreOn.
void centreOnMainWindow(QWidget* window);

// The program's main window (its shown QMainWindow other than window), or null.
QWidget* shownMainWindow(const QWidget* window = nullptr);

// Brings window back to the front: no longer minimised (a maximised window stays maximised), shown,
// raised and activated.
void bringBack(QWidget* window);

} // namespace quor
