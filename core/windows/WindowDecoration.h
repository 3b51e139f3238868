#pragma once
// The look of the bank windows: gradient tab controls, tiled control bars and the window icon.
// All three decorate an existing widget from outside (properties and a shared event filter); no
// widget class is derived for them.
#include <QColor>
#include <QString>
#include <QtGlobal>

class QPixmap;
class QTabWidget;
class QWidget;

namespace quor {

// A colour as the windows keep it: 0x00BBGGRR, or a system colour when the top bit is set
// (0x80000000 | the colour's index, 0x8000000F the button face).
using OleColor = quint32;

constexpr OleColor RGB(int r, int g, int b)
{
    return OleColor(r & 0xFF) | OleColor(g & 0xFF) << 8 | OleColor(b & 0xFF) << 16;
}
// The colour of a plain 0x00BBGGRR value (a system colour must go through GetLngColor first).
QColor OleToColor(OleColor color);

// The RGB value of a colour: a system colour becomes the current value of the matching colour of
// the application's palette (black for an index the system does not know); other values are
// returned unchanged.
OleColor GetLngColor(OleColor color);

// Paints a horizontal gradient from color1 (left edge) to color2 (right edge) behind tab: its tabs
// and its page area show the gradient, its outlines and captions keep their colours. Colours are
// resolved (GetLngColor) now, not at each paint. A second call only changes the colours.
// The settings live on the widget as the properties "MyStyle" (2), "MyGradientDir" (0),
// "MyGradientColor1", "MyGradientColor2" and "Hooked" (-1 once decorated).
void SetSStabBackColor(QTabWidget* tab, OleColor color1, OleColor color2);

// Tiles source over the whole inner area (contents rectangle) of target from its top-left corner;
// the tiling follows every later resize and repaint of target.
void FillPic(const QPixmap& source, QWidget* target);

// Gives window the icon number index of the icon file at path. An empty or missing path means the
// running program's own icon beside its data (AppDir + program name + ".ico"); the path so found is
// written back. An icon that cannot be read leaves the window without one; nothing is reported.
void SetWindowIcon(QWidget* window, QString& path, int index);

} // namespace quor
