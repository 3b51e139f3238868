#include "platform/office/OfficeDocs_p.h"
#include "platform/office/FrameBars_p.h"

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
    Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    storable->storeToURL(fileUrl(path), args({arg("FilterName", Any(toOUString(filter))), arg("Overwrite", Any(true))}));
}

void discardChanges(const Reference<css::lang::XComponent>& document)
{
    if (!document.is())
        return;
    try {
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
