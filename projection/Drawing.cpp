#include "projection/Drawing.h"

#include "projection/FrmHT_HuaBu.h"
#include "projection/OverlayX11.h"

#include <QPointer>
#include <QShortcut>

#include <malloc.h>

namespace quor::show {

namespace {

QPointer<FrmHT_HuaBu> g_canvas;
// The window the tools draw over; it takes the keys again when they close.
QPointer<QWidget> g_player;

QWidget* palette()
{
    return drawingHooks().DrawingPalette ? drawingHooks().DrawingPalette() : nullptr;
}

// The palette lies above the overlay and has the focus.
void raisePalette()
{
    if (QWidget* p = palette()) {
        p->show();
        p->raise();
        p->activateWindow();
    }
}

// Esc in the palette or on the overlay ends the drawing as the palette's exit does; the player then has
// the keys, so that a second Esc ends the play.
void closeOnEscape(QWidget* w)
{
    if (!w || w->findChild<QShortcut*>(QStringLiteral("endDrawing")))
        return;
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    esc->setObjectName(QStringLiteral("endDrawing"));
    QObject::connect(esc, &QShortcut::activated, [] {
        CloseDrawingTools();
        // Focused, not raised: without a window manager a raise would put the page above the player's bar.
        if (QWidget* p = g_player)
            p->activateWindow();
    });
}

} // namespace

FrmHT_HuaBu* DrawingCanvas()
{
    return g_canvas;
}

void OpenDrawingTools(QWidget* player)
{
    // A window manager lifts the full-screen page, once it has the focus, above the windows that stay on top,
    // but keeps the page's transients above it.
    const auto holdAbovePlayer = [player] {
        x11::holdAbove(g_canvas, player);
        x11::holdAbove(palette(), player);
    };
    g_player = player;
    // "tool" again while the tools are open: the drawing stays, the surfaces come back on.
    if (g_canvas) {
        holdAbovePlayer();
        raisePalette();
        SwitchDrawingSurfaces(true);
        return;
    }
    // A new overlay starts an empty drawing; the tool settings stay from the last opening.
    g_canvas = new FrmHT_HuaBu(player ? player->screen() : nullptr);
    holdAbovePlayer();
    g_canvas->afterStroke = raisePalette;
    closeOnEscape(g_canvas);
    closeOnEscape(palette());
    // The palette's first showing runs its load steps (which may switch the surfaces on already).
    raisePalette();
    SwitchDrawingSurfaces(true);
}

void SwitchDrawingSurfaces(bool on)
{
    if (!g_canvas)
        return;
    if (!on) {
        g_canvas->hide();
        return;
    }
    // The snapshot, when one is needed, is read before the overlay covers the screen.
    g_canvas->setInputMode(HTMode > HTNone);
    g_canvas->show();
    g_canvas->raise();
    raisePalette();
}

void ApplyDrawingMode()
{
    if (!g_canvas)
        return;
    if (HTMode > HTNone) {
        g_canvas->setInputMode(true);
        g_canvas->show();
        g_canvas->raise();
    } else {
        g_canvas->setInputMode(false);
    }
    raisePalette();
}

void RaiseDrawingTools()
{
    if (!g_canvas || !g_canvas->isVisible())
        return;
    g_canvas->raise();
    if (QWidget* p = palette(); p && p->isVisible())
        p->raise();
}

void CheXiao()
{
    if (g_canvas)
        g_canvas->changed(g_canvas->board().CheXiao());
}

void ClearDrawing()
{
    if (g_canvas)
        g_canvas->changed(g_canvas->board().clear());
}

void CloseDrawingTools()
{
    if (QWidget* p = drawingHooks().DrawingPalette ? drawingHooks().DrawingPalette() : nullptr)
        p->hide();
    if (FrmHT_HuaBu* c = g_canvas) {
        g_canvas = nullptr;
        c->hide();
        // The overlay's screen-sized images go back to the system, not only to the heap.
        QObject::connect(c, &QObject::destroyed, [] { malloc_trim(0); });
        c->deleteLater();
    }
}

} // namespace quor::show
