#include "platform/office/DocPane_p.h"
#include "platform/office/DocState_p.h"
#include "platform/office/FrameBars_p.h"
#include "platform/office/OfficeDocs_p.h"
#include "platform/office/X11Stack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSet>
#include <QWidget>

#include <com/sun/star/awt/SystemDependentXWindow.hpp>
#include <com/sun/star/awt/XSystemDependentWindowPeer.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/lang/SystemDependent.hpp>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

namespace quor::office::uno {

using namespace css::uno;

namespace {

// From the X server's stacking order: the office's window goes above our windows where it is not yet. The
// office's own raise may still be on its way; a second one changes nothing.
void frontOnServer(xcb_window_t office)
{
    xcb_connection_t* c = x11::connection();
    if (!c || office == XCB_NONE)
        return;
    xcb_window_t root = XCB_NONE;
    const xcb_window_t stacked = x11::stackedWindow(c, office, &root);
    if (stacked == XCB_NONE)
        return;
    QSet<xcb_window_t> ours;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->internalWinId())
            ours.insert(x11::stackedWindow(c, xcb_window_t(w->internalWinId())));
    }
    if (ours.contains(stacked))
        return; // a pane's window, inside one of ours
    bool below = false;
    bool seen = false;
    for (const xcb_window_t w : x11::stack(c, root)) {
        if (w == stacked)
            seen = true;
        else if (seen && ours.contains(w))
            below = true;
    }
    if (!below)
        return;
    // On the window itself: a window manager is asked (it restacks its frame), without one it is done.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, office, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

} // namespace

void bringToFront(const Reference<css::awt::XWindow>& window)
{
    // The window manager acts on requests in the order they reach the X server: one of ours still in our
    // connection's buffer (the activation of the window the command came from) would come after the
    // office's and cover the document again.
    DocPane::Impl::syncWithServer();
    if (Reference<css::awt::XTopWindow> top(window, UNO_QUERY); top.is())
        top->toFront();
    // The office raises its window only while it believes another window has the focus; right after a box
    // over our window it may not yet have read that the focus left it (for the box): it then raises nothing.
    // The stacking order on the X server decides instead.
    Reference<css::awt::XSystemDependentWindowPeer> peer(window, UNO_QUERY);
    css::awt::SystemDependentXWindow handle;
    if (peer.is()
        && (peer->getWindowHandle(Sequence<sal_Int8>(16), css::lang::SystemDependent::SYSTEM_XWINDOW) >>= handle))
        frontOnServer(xcb_window_t(handle.WindowHandle));
}

Sequence<css::beans::PropertyValue> loadArguments(bool hidden, const char* documentService)
{
    Sequence<css::beans::PropertyValue> a = args({arg("Hidden", Any(hidden)),
                                                  arg("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
                                                  arg("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE))});
    if (documentService) {
        a.realloc(4);
        a.getArray()[3] = arg("DocumentService", Any(OUString::createFromAscii(documentService)));
    }
    return a;
}

void storeTo(const Reference<css::lang::XComponent>& document, const QString& path, const QString& filter)
{
    storeDocument(Reference<css::frame::XStorable>(document, UNO_QUERY_THROW), path, filter, false);
}

void discardChanges(const Reference<css::lang::XComponent>& document)
{
    if (!document.is())
        return;
    try {
        // The user's changes until now still count; the reset is none of the user's.
        Reference<css::util::XModifiable> m(document, UNO_QUERY);
        if (m.is())
            m->setModified(false);
    } catch (...) {
    }
}

void clearUndo(const Reference<XInterface>& document)
{
    Reference<css::document::XUndoManager> manager;
    clearUndo(document, manager);
}

void clearUndo(const Reference<XInterface>& document, Reference<css::document::XUndoManager>& manager)
{
    if (!document.is())
        return;
    try {
        if (!manager.is()) {
            if (Reference<css::document::XUndoManagerSupplier> s(document, UNO_QUERY); s.is())
                manager = s->getUndoManager();
        }
        if (manager.is())
            manager->clear();
    } catch (...) {
        manager.clear();
    }
}

void beginShownChange(const Reference<XInterface>& document, Reference<css::document::XUndoManager>& manager)
{
    clearUndo(document, manager);
    try {
        if (manager.is())
            manager->lock();
    } catch (...) {
        manager.clear();
    }
}

void endShownChange(Reference<css::document::XUndoManager>& manager)
{
    try {
        if (manager.is())
            manager->unlock();
    } catch (...) {
        manager.clear();
    }
}

void closeDiscarding(const Reference<css::lang::XComponent>& document)
{
    if (!document.is())
        return;
    discardChanges(document);
    try {
        if (Reference<css::frame::XModel2> m(document, UNO_QUERY); m.is()) {
            Reference<css::container::XEnumeration> views = m->getControllers();
            while (views->hasMoreElements()) {
                Reference<css::frame::XController> c(views->nextElement(), UNO_QUERY);
                if (c.is())
                    takeDownBars(c->getFrame());
            }
        }
        Reference<css::util::XCloseable> c(document, UNO_QUERY);
        if (c.is())
            c->close(true);
        else
            document->dispose();
    } catch (...) {
    }
}

} // namespace quor::office::uno
