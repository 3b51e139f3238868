#include "platform/office/OfficeDocs_p.h"

#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

namespace quor::office::uno {

using namespace css::uno;

namespace {

css::beans::PropertyValue property(const char* name, const Any& value)
{
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

} // namespace

Sequence<css::beans::PropertyValue> loadArguments(bool hidden, const char* documentService)
{
    Sequence<css::beans::PropertyValue> args(documentService ? 4 : 3);
    css::beans::PropertyValue* a = args.getArray();
    a[0] = property("Hidden", Any(hidden));
    a[1] = property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE));
    a[2] = property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE));
    if (documentService)
        a[3] = property("DocumentService", Any(OUString::createFromAscii(documentService)));
    return args;
}

void storeTo(const Reference<css::lang::XComponent>& document, const QString& path, const QString& filter)
{
    Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    Sequence<css::beans::PropertyValue> args(2);
    css::beans::PropertyValue* a = args.getArray();
    a[0] = property("FilterName", Any(toOUString(filter)));
    a[1] = property("Overwrite", Any(true));
    storable->storeToURL(fileUrl(path), args);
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

void closeDiscarding(const Reference<css::lang::XComponent>& document)
{
    if (!document.is())
        return;
    discardChanges(document);
    try {
        Reference<css::util::XCloseable> c(document, UNO_QUERY);
        if (c.is())
            c->close(true);
        else
            document->dispose();
    } catch (...) {
    }
}

} // namespace quor::office::uno
