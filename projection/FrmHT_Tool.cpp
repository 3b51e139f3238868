/*
 * Runs the drawing palette: a movie panel at the right edge of the screen whose commands choose
 * the tool, open the value lists, undo, clear, close or drag. Commands arrive in
 * ShockwaveFlash1_FSCommand; a row picked in a list goes to its combo handler. The handlers write
 * the shared drawing settings (HTLineWidth, HTLineColor, HTFillColor) and send the same value back
 * to the movie, so both have to change together. Default creates the single palette and runs
 * Form_Load, which sets the starting values through those same handlers before it switches the
 * drawing surfaces on.
 */
#include "projection/FrmHT_Tool.h"

#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/Twips.h"
#include "projection/Drawing.h"
#include "projection/PaletteMovie.h"
#include "projection/WindowDrag.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>

namespace quor::show {

namespace {

const QString kCommandProc = QStringLiteral("Private Sub ShockwaveFlash1_FSCommand/FrmHT_Tool");
const QString kLoadProc = QStringLiteral("Private Sub Form_Load/FrmHT_Tool");
const QString kSwitchProc = QStringLiteral("Private Sub Check1_Click/FrmHT_Tool");

// In twips, 1440 to the inch: at 96 dpi the width is 45 pixels and the edge 2.
constexpr int kWidthTwips = 675;
constexpr int kEdgeTwips = 30;

// The order has to match HTColors in Form_Load, because the list row is used as the index there.
const QStringList kColourNames{QStringLiteral("白"), QStringLiteral("黑"), QStringLiteral("红"), QStringLiteral("黄"),
                               QStringLiteral("蓝"), QStringLiteral("绿"), QStringLiteral("紫")};
const QString kNone = QStringLiteral("无");

// A list of its own above the palette: the palette is too short to hold the colour lists below
// their buttons, so a list reaches over its lower edge.
QListWidget* popupList(QWidget* parent, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    // The flags make the list a top-level window although it has a parent; the parent still
    // destroys it.
    list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    list->setUniformItemSizes(true);
    // No scroll bar is needed, since showList makes the list tall enough for all its rows.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(12);
    list->setFont(f);
    list->addItems(items);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->hide();
    return list;
}

// Turns null by itself when the palette is destroyed, so the next Default call builds a new one.
QPointer<FrmHT_Tool> g_default;

} // namespace

QString FrmHT_Tool::to6Hex(HTColor c)
{
    // Turns blue-green-red into the red-green-blue digits sent to the movie: 0x9932FD becomes
    // "FD3299". The padding matters for small values: 0x0000FF prints as "FF", is filled to
    // "0000FF" and comes out as "FF0000".
    const QString bbggrr = QString::number(c, 16).toUpper().rightJustified(6, QLatin1Char('0'));
    return bbggrr.right(2) + bbggrr.mid(bbggrr.size() - 4, 2) + bbggrr.mid(bbggrr.size() - 6, 2);
}

FrmHT_Tool* FrmHT_Tool::Default()
{
    if (!g_default) {
        // Known before loading: switching the surfaces on asks for the palette again.
        g_default = new FrmHT_Tool;
        g_default->Form_Load();
    }
    return g_default;
}

FrmHT_Tool::FrmHT_Tool(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmHT_Tool"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    ShockwaveFlash1 = new PaletteMovie(this);
    m_drag = new WindowDrag(this, ShockwaveFlash1);
    combo1 = popupList(this, {"1", "2", "3", "4", "5", "6", "7", "8"});
    combo2 = popupList(this, kColourNames);
    combo3 = popupList(this, QStringList{kNone} + kColourNames);
    // Never shown; it only holds whether the drawing surfaces are on.
    Check1 = new QCheckBox(this);
    Check1->hide();

    connect(ShockwaveFlash1, &PaletteMovie::FSCommand, this, &FrmHT_Tool::ShockwaveFlash1_FSCommand);
    // A click on a row, also on the row already selected, or Enter on it.
    for (auto [list, handler] : {std::pair{combo1, &FrmHT_Tool::combo1_Click},
                                 std::pair{combo2, &FrmHT_Tool::combo2_Click},
                                 std::pair{combo3, &FrmHT_Tool::combo3_Click}}) {
        // Where a single click also activates a row, both signals arrive and the handler runs
        // twice. That does no harm, as it only sets the same values again.
        connect(list, &QListWidget::itemClicked, this, handler);
        connect(list, &QListWidget::itemActivated, this, handler);
    }
    // clicked is not emitted by setChecked, so code that changes the box has to call Check1_Click
    // itself.
    connect(Check1, &QCheckBox::clicked, this, &FrmHT_Tool::Check1_Click);
}

void FrmHT_Tool::Form_Load()
{
    ui::ErrorScope::run(kLoadProc, [&] {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, 1024, 768);
        // 675 x 25 BarUnit twips: the panel's proportions at 25 twips a unit.
        const int w = ui::twipsToPx(kWidthTwips);
        const int h = ui::twipsToPx(25 * BarUnit);
        setFixedSize(w, h);
        Shape1->setGeometry(0, 0, w, h);
        ShockwaveFlash1->setGeometry(0, 0, w, h);
        ShockwaveFlash1->TGotoFrame(QStringLiteral("ht.beeline"), 1);
        // &H00BBGGRR
        HTColors = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FFFF, 0xFF0000, 0x00FF00, 0x9932FD};
        // Selecting a row in code sends neither of the connected list signals, so each handler is
        // called by hand. The start is width 3, black lines and no fill. HTColors has to be filled
        // before this, because combo2_Click looks its colour up there.
        combo1->setCurrentRow(2);
        combo1_Click();
        combo2->setCurrentRow(1);
        combo2_Click();
        combo3->setCurrentRow(0);
        combo3_Click();
        const int listWidth = w - ui::twipsToPx(2 * kEdgeTwips);
        for (QListWidget* list : {combo1, combo2, combo3})
            list->setFixedWidth(listWidth);
        // right() is the last column inside the screen, hence the + 1: on a screen from 0 to 1919
        // at 96 dpi, x is 1920 - 45 - 2 = 1873.
        move(screen.right() + 1 - w - ui::twipsToPx(kEdgeTwips), screen.top() + (screen.height() - h) / 2);
        Check1->setChecked(true);
        Check1_Click();
    });
}

void FrmHT_Tool::showList(QListWidget* list, int movieTop)
{
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : 18;
    // movieTop counts in the movie's units, BarUnit of them to the full height. A unit is 25
    // twips, so 135 lies 3375 twips down, 225 pixels at 96 dpi.
    const int top = height() * movieTop / BarUnit;
    list->setFixedHeight(rowHeight * list->count() + 2 * list->frameWidth());
    // The list is a window of its own and needs screen coordinates, taken from the palette's
    // present position.
    list->move(mapToGlobal(QPoint(ui::twipsToPx(kEdgeTwips), top)));
    list->show();
    list->raise();
    list->setFocus();
}

void FrmHT_Tool::ShockwaveFlash1_FSCommand(const QString& command, const QString& args)
{
    ui::ErrorScope::run(kCommandProc, [&](ui::ErrorScope& s) {
        // The tool has to be stored first: ApplyDrawingMode is called next without an argument.
        if (command == QLatin1String("mode"))
            HTMode = int(db::val(args));
        // Every word: a tool takes the mouse, none lets it through to the document.
        s.step([] { ApplyDrawingMode(); });
        // The number is the list's top edge in movie units, as showList expects it.
        if (command == QLatin1String("xk"))
            showList(combo1, 135);
        else if (command == QLatin1String("xys"))
            showList(combo2, 158);
        else if (command == QLatin1String("tcs"))
            showList(combo3, 180);
        else if (command == QLatin1String("qx"))
            s.step([] { CheXiao(); });
        else if (command == QLatin1String("cls"))
            s.step([] { ClearDrawing(); });
        else if (command == QLatin1String("exit"))
            s.step([] { CloseDrawingTools(); });
        else if (command == QLatin1String("drag"))
            drag();
    });
}

void FrmHT_Tool::combo1_Click()
{
    // Rows count from 0 and widths from 1, so row 2 is width 3. With no row selected (-1) the
    // width becomes 1.
    HTLineWidth = std::max(0, combo1->currentRow()) + 1;
    combo1->hide();
    ShockwaveFlash1->SetVariable(QStringLiteral("ht.xk"), QString::number(HTLineWidth));
}

void FrmHT_Tool::combo2_Click()
{
    const int row = combo2->currentRow();
    // With no valid row the colour stays as it was and the list just closes.
    if (row >= 0 && row < HTColors.size()) {
        HTLineColor = HTColors[row];
        ShockwaveFlash1->SetVariable(QStringLiteral("ht.tcs1"), to6Hex(HTLineColor));
    }
    combo2->hide();
}

void FrmHT_Tool::combo3_Click()
{
    const int row = combo3->currentRow();
    // Row 0 is "无", so the colours sit one row lower than in combo2: row 3 is HTColors[2], red.
    // Any row without a colour clears the fill, so HTFillColor may only be dereferenced in this
    // branch.
    if (row >= 1 && row - 1 < HTColors.size()) {
        HTFillColor = HTColors[row - 1];
        ShockwaveFlash1->SetVariable(QStringLiteral("ht.tcs2"), to6Hex(*HTFillColor));
    } else {
        HTFillColor.reset();
        ShockwaveFlash1->SetVariable(QStringLiteral("ht.tcs2"), kNone);
    }
    combo3->hide();
}

void FrmHT_Tool::Check1_Click()
{
    ui::ErrorScope::run(kSwitchProc, [&] { SwitchDrawingSurfaces(Check1->isChecked()); });
}

void FrmHT_Tool::hideEvent(QHideEvent* event)
{
    // The lists are windows of their own: they go with the palette.
    for (QListWidget* list : {combo1, combo2, combo3})
        list->hide();
    QWidget::hideEvent(event);
}

void FrmHT_Tool::drag()
{
    // An open list keeps the screen position showList gave it and would stay behind when the
    // palette moves.
    for (QListWidget* list : {combo1, combo2, combo3})
        list->hide();
    m_drag->start();
}

} // namespace quor::show
