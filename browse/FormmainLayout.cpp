// The main window's panes: the layout for a window size, the two splitter bars and their grips.
// Every measure is in twips; no pane is ever given a negative size.
#include "browse/Formmain.h"

#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace quor {

using ui::ErrorScope;

namespace {

// The four tree tabs all show at the start width (3150 twips): narrower padding than the tab
// decoration's, by a rule that outweighs it whenever the decoration comes.
void fitTreeTabs(QTabWidget* tabs)
{
    // The object name doubles as the mark that the rule is in place: LayoutPanes calls this on
    // each layout, and without the early return the style sheet would grow by one rule every time.
    if (tabs->objectName() == QStringLiteral("SSTab1"))
        return;
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->setStyleSheet(tabs->styleSheet() + QStringLiteral("\nQTabWidget#SSTab1 QTabBar::tab { padding: 3px 4px; }\n"));
}

// A widget's edges in twips.
int leftTw(const QWidget* w) { return ui::pxToTwips(w->x()); }
int topTw(const QWidget* w) { return ui::pxToTwips(w->y()); }
int widthTw(const QWidget* w) { return ui::pxToTwips(w->width()); }
int heightTw(const QWidget* w) { return ui::pxToTwips(w->height()); }

void setLeftTw(QWidget* w, int v) { w->move(ui::twipsToPx(v), w->y()); }
void setTopTw(QWidget* w, int v) { w->move(w->x(), ui::twipsToPx(v)); }
// The clamp matters because callers pass plain differences: a window 3000 wide with the grid
// starting at 3210 asks for -210 and gets 0.
void setWidthTw(QWidget* w, int v) { w->resize(ui::twipsToPx(std::max(0, v)), w->height()); }
void setHeightTw(QWidget* w, int v) { w->resize(w->width(), ui::twipsToPx(std::max(0, v))); }

int mouseButtons(const QMouseEvent* e)
{
    // Qt reports no single button for a move, so a move reads the set of buttons held, while a
    // press or release reads the one that changed.
    const Qt::MouseButtons b = e->type() == QEvent::MouseMove ? e->buttons() : e->button();
    // The values add up as bits: a move with left and right held gives 1 + 2 = 3.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftState(const QMouseEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

int Formmain::ClientWidth() const { return widthTw(Client); }
int Formmain::ClientHeight() const { return heightTw(Client); }

void Formmain::Form_Resize()
{
    // The panes keep their sizes while minimized; changeEvent calls here again on the next state
    // change, so restoring lays them out.
    if (isMinimized())
        return;
    LayoutPanes(ClientWidth(), ClientHeight());
}

// Takes the client size in twips. The widths of the left column and the heights of the grid and
// both bars are kept, so a resized window changes the width of the right column and the height of
// the document pane. The steps must stay in this order, since later ones read back the geometry
// set by earlier ones.
void Formmain::LayoutPanes(int w, int h)
{
    ErrorScope::run(QStringLiteral("Private Sub Form_Resize()") + kUnit, [&](ErrorScope& s) {
        const QList<QTreeWidget*> trees{TreeView1, TreeView2, TreeView3, TreeView4};
        s.step([&] { fitTreeTabs(SSTab1); });
        s.step([&] { setHeightTw(SSTab1, h); });
        s.step([&] {
            for (QTreeWidget* t : trees) {
                // Measured from the tab control's actual size, not from h, because a widget does
                // not shrink below its minimum size.
                setHeightTw(t, heightTw(SSTab1) - 350);
                setWidthTw(t, widthTw(SSTab1) - 30);
                setTopTw(t, 330);
            }
        });
        s.step([&] { setTopTw(SSTab1, 0); });
        s.step([&] {
            setTopTw(Picture2, 0);
            // Left plus width gives the bar's place even after Picture2_MouseMove has pushed the
            // tab control out to the left: at -900 with width 1500 the bar is at 600.
            setLeftTw(Picture2, leftTw(SSTab1) + widthTw(SSTab1));
            setHeightTw(Picture2, h);
        });
        s.step([&] {
            const int right = leftTw(Picture2) + widthTw(Picture2);
            // With the left column 3150 and the bar 60 wide, right is 3210, and a client width of
            // 12000 leaves 8790 for the grid.
            setWidthTw(MSFlexGrid1, w - right);
            setLeftTw(MSFlexGrid1, right);
            setTopTw(MSFlexGrid1, 0);
        });
        s.step([&] {
            setTopTw(PictureCTL, heightTw(MSFlexGrid1));
            setLeftTw(PictureCTL, leftTw(MSFlexGrid1));
            setWidthTw(PictureCTL, widthTw(MSFlexGrid1));
        });
        s.step([&] {
            setTopTw(PictureW, heightTw(MSFlexGrid1) + heightTw(PictureCTL));
            setLeftTw(PictureW, leftTw(MSFlexGrid1));
            setWidthTw(PictureW, widthTw(MSFlexGrid1));
        });
        s.step([&] {
            setTopTw(PictureDoc, topTw(PictureW) + heightTw(PictureW));
            setLeftTw(PictureDoc, leftTw(MSFlexGrid1));
            setWidthTw(PictureDoc, widthTw(MSFlexGrid1));
            // The document pane takes what is left: h 9000 with PictureW at 4500 and 60 high gives
            // 4440, and a window too short for the panes above gives 0.
            setHeightTw(PictureDoc, h - topTw(PictureW) - heightTw(PictureW));
        });
        s.step([&] { ShowFenGeXian(); });
        s.step([&] { ShowGrid(); });
        // Comes last because it fits the document to the rectangle PictureDoc has just been given.
        s.step([&] { SetDocRec(); });
    });
}

void Formmain::ShowFenGeXian()
{
    // Only requests the repaint; the grips themselves are drawn in the paint branch of
    // eventFilter.
    PictureW->update();
    Picture2->update();
}

void Formmain::PictureW_MouseDown(int, int, int, int y)
{
    DragW = true;
    // The point where the bar was gripped, in the bar's own twips; every move is measured against
    // it.
    DragWStartY = y;
}

void Formmain::PictureW_MouseMove(int, int, int, int y)
{
    if (!DragW)
        return;
    // y is relative to the bar, which moves along with the drag, so the distance from the grip
    // point is added to the bar's current top. A bar at 4500 gripped at 30 with the pointer now at
    // 180 goes to 4650; with a button bar 450 high, that one moves to 4200 and the grid becomes
    // 4200 high.
    ErrorScope::run(QStringLiteral("Private Sub PictureW_MouseMove(Button, Shift, X, Y)") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            // The bar goes no higher than the button bar: the grid then has height 0.
            const int top = std::max(topTw(PictureW) + y - DragWStartY, heightTw(PictureCTL));
            setTopTw(PictureW, top);
            setTopTw(PictureCTL, top - heightTw(PictureCTL));
            setHeightTw(MSFlexGrid1, topTw(PictureCTL));
            setTopTw(PictureDoc, top + heightTw(PictureW));
            setHeightTw(PictureDoc, ClientHeight() - topTw(PictureDoc));
        });
        s.step([&] { SetDocRec(); });
        s.step([&] { ShowFenGeXian(); });
    });
}

void Formmain::PictureW_MouseUp(int, int, int, int)
{
    DragW = false;
    ShowFenGeXian();
}

void Formmain::Picture2_MouseDown(int, int, int x, int)
{
    Drag2 = true;
    Drag2StartX = x;
}

void Formmain::Picture2_MouseMove(int, int, int x, int)
{
    if (!Drag2)
        return;
    ErrorScope::run(QStringLiteral("Private Sub Picture2_MouseMove(Button, Shift, X, Y)") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            const int w = ClientWidth();
            // Between the left edge and the place where the right column would vanish.
            int left = leftTw(Picture2) + x - Drag2StartX;
            // The inner max keeps the upper bound from falling below 0, as std::clamp needs
            // ordered bounds. A client width of 12000 and a bar of 60 allow 0 to 11940.
            left = std::clamp(left, 0, std::max(0, w - widthTw(Picture2)));
            setLeftTw(Picture2, left);
            setWidthTw(SSTab1, left);
            for (QTreeWidget* t : {TreeView1, TreeView2, TreeView3, TreeView4})
                setWidthTw(t, widthTw(SSTab1) - 30);
            // A tab control wider than asked slides out to the left, its right edge at the bar.
            setLeftTw(SSTab1, std::min(0, left - widthTw(SSTab1)));
            // The right column starts from the bar's requested position, not from the tab
            // control's width, which may be larger than asked.
            const int right = left + widthTw(Picture2);
            for (QWidget* pane : {static_cast<QWidget*>(MSFlexGrid1), PictureW, PictureCTL, PictureDoc}) {
                setLeftTw(pane, right);
                setWidthTw(pane, w - right);
            }
        });
        s.step([&] { SetDocRec(); });
    });
}

void Formmain::Picture2_MouseUp(int, int, int, int)
{
    Drag2 = false;
    ShowFenGeXian();
}

// Paints the bars, turns their mouse events into the drag handlers' calls and passes button
// releases on the trees to their handlers. Returning true ends an event here; returning false lets
// the watched widget handle it as well.
bool Formmain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == Client && type == QEvent::Resize) {
        Form_Resize();
        return false;
    }
    if (watched == PictureW || watched == Picture2) {
        auto* bar = static_cast<QWidget*>(watched);
        if (type == QEvent::Paint) {
            // Grips: circles of radius 10 twips every 20 twips along the bar, at 0.4 of its depth.
            QPainter p(bar);
            // The bar's own painting is skipped for this event, so the background has to be filled
            // here before the grips.
            p.fillRect(bar->rect(), bar->palette().color(QPalette::Window));
            // From here on the painter counts in twips, so the spacing and radius below need no
            // conversion.
            p.scale(1.0 / ui::TwipsPerPixel, 1.0 / ui::TwipsPerPixel);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(bar->palette().color(QPalette::Button));
            const bool across = bar == PictureW;
            const int length = across ? widthTw(bar) : heightTw(bar);
            const double at = 0.4 * (across ? heightTw(bar) : widthTw(bar));
            // A bar 300 twips long gets circles at 0, 20 and so on up to 300, 16 in all.
            for (int v = 0; v <= length; v += 20)
                p.drawEllipse(across ? QPointF(v, at) : QPointF(at, v), 10.0, 10.0);
            return true;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint pos = e->position().toPoint();
            const int b = mouseButtons(e), sh = shiftState(e);
            // Positions are relative to the bar and in twips, as the drag handlers expect.
            const int x = ui::pxToTwips(pos.x()), y = ui::pxToTwips(pos.y());
            if (bar == PictureW) {
                if (type == QEvent::MouseButtonPress)
                    PictureW_MouseDown(b, sh, x, y);
                else if (type == QEvent::MouseMove)
                    PictureW_MouseMove(b, sh, x, y);
                else
                    PictureW_MouseUp(b, sh, x, y);
            } else {
                if (type == QEvent::MouseButtonPress)
                    Picture2_MouseDown(b, sh, x, y);
                else if (type == QEvent::MouseMove)
                    Picture2_MouseMove(b, sh, x, y);
                else
                    Picture2_MouseUp(b, sh, x, y);
            }
            return true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint pos = e->position().toPoint();
        const int b = mouseButtons(e), sh = shiftState(e);
        const int x = ui::pxToTwips(pos.x()), y = ui::pxToTwips(pos.y());
        // An item view receives its mouse events on its viewport, so that is the object compared,
        // and the coordinates count from the viewport's corner.
        if (watched == TreeView1->viewport())
            TreeView1_MouseUp(b, sh, x, y);
        else if (watched == TreeView2->viewport())
            TreeView2_MouseUp(b, sh, x, y);
        else if (watched == TreeView3->viewport())
            TreeView3_MouseUp(b, sh, x, y);
        else if (watched == TreeView4->viewport())
            TreeView4_MouseUp(b, sh, x, y);
    }
    // Tree releases go on from here too, so the tree still does its own handling after the handler
    // has run.
    return QMainWindow::eventFilter(watched, event);
}

void Formmain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Covers minimizing, where Form_Resize returns at once, and restoring, where it lays the panes
    // out. Activation changes arrive on loss as well as gain, hence the isActiveWindow test.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

} // namespace quor
