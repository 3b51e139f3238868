#pragma once
// The drawing palette: a narrow, borderless, topmost strip at the right edge of the screen whose surface
// is the palette panel. It turns the panel's command words into the drawing's tool, width and colours,
// undo, clear, exit and dragging, and shows the three pop-up lists for width and colours.
#include "projection/mdlBiaoZhu.h"

#include <QString>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QFrame;
class QListWidget;

namespace quor::show {

class PaletteMovie;
class WindowDrag;

class FrmHT_Tool : public QWidget {
    Q_OBJECT
public:
    explicit FrmHT_Tool(QWidget* parent = nullptr);
    // The load steps: size and place, the tool shown selected, the colour table, the three lists with
    // their first choices (width 3, black, no fill) and the drawing switch on.
    void Form_Load();

    // The one palette of the program, made and loaded by the first call; what the drawing tools show.
    static FrmHT_Tool* Default();

    // The colour as six hexadecimal digits red, green, blue, upper case: &H009932FD -> "FD3299".
    static QString to6Hex(HTColor c);

    // The panel's height in its own units, and the colour table 白 黑 红 黄 蓝 绿 紫 (&H00BBGGRR).
    int BarUnit = 258;
    QVector<HTColor> HTColors;

    PaletteMovie* ShockwaveFlash1;
    QFrame* Shape1;
    QListWidget* combo1; // width 1 to 8
    QListWidget* combo2; // line colour
    QListWidget* combo3; // fill colour, 无 first
    // The drawing switch; not shown.
    QCheckBox* Check1;

    void ShockwaveFlash1_FSCommand(const QString& command, const QString& args);
    void combo1_Click();
    void combo2_Click();
    void combo3_Click();
    void Check1_Click();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showList(QListWidget* list, int movieTop);
    void drag();

    WindowDrag* m_drag = nullptr;
};

} // namespace quor::show
