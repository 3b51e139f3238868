#include "projection/OverlayX11.h"

#include <QGuiApplication>
#include <QVector>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace quor::show::x11 {

namespace {

Display* display()
{
    if (!qGuiApp)
        return nullptr;
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->display() : nullptr;
}

} // namespace

bool compositorRunning()
{
    Display* d = display();
    if (!d)
        return false;
    const Atom sel = XInternAtom(d, "_NET_WM_CM_S0", False);
    return XGetSelectionOwner(d, sel) != 0;
}

void setInputShape(WId window, const QRegion* region, qreal ratio)
{
    Display* d = display();
    if (!d || !window)
        return;
    if (!region) {
        // No input shape of our own: X takes the bounding shape, the whole window unless masked.
        XShapeCombineMask(d, Window(window), ShapeInput, 0, 0, 0, ShapeSet);
    } else {
        QVector<XRectangle> rects;
        for (const QRect& r : *region) {
            const QRect px =
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
            rects.append(XRectangle{short(px.x()), short(px.y()), ushort(px.width()), ushort(px.height())});
        }
        XShapeCombineRectangles(d, Window(window), ShapeInput, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                                Unsorted);
    }
    XFlush(d);
}

void sync()
{
    if (Display* d = display())
        XSync(d, False);
}

void holdAbove(QWidget* top, QWidget* page)
{
    if (!top || !page || top == page)
        return;
    top->winId();
    page->winId();
    // Qt writes the hint of a tool window each time it maps one; a window on show, and one of any other
    // type (which Qt leaves without the hint), gets it here.
    top->windowHandle()->setTransientParent(page->windowHandle());
    Display* d = display();
    if (!d || !top->isVisible())
        return;
    XSetTransientForHint(d, Window(top->winId()), Window(page->winId()));
    XFlush(d);
}

} // namespace quor::show::x11
