#pragma once
// Private to platform/office: loading, storing and discarding documents, shared by the pane and Calc.
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Sequence.hxx>

namespace quor::office::uno {

// Arguments of loadComponentFromURL: no macros run, no links updated; hidden when asked. With a document
// service ("com.sun.star.text.TextDocument") only that kind of document is made from the file.
css::uno::Sequence<css::beans::PropertyValue> loadArguments(bool hidden, const char* documentService = nullptr);

// Writes a copy of the document to path with the export filter; the document keeps its own location.
void storeTo(const Reference<css::lang::XComponent>& document, const QString& path, const QString& filter);

// Marks the document unmodified and closes it, so the office asks nothing; errors are ignored
// (the document or its office may already be gone).
void discardChanges(const Reference<css::lang::XComponent>& document);
void closeDiscarding(const Reference<css::lang::XComponent>& document);

} // namespace quor::office::uno
