#pragma once
// Private to platform/office: loading, storing and discarding documents, shared by the pane and Calc.
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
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

// Drops the document's undo and redo steps: Ctrl+Z stops at what it holds now. Errors are ignored (the
// document or its office may already be gone).
void clearUndo(const Reference<css::uno::XInterface>& document);
// As above, keeping the document's undo manager in manager for the next time: one call to the office
// where a first one takes three.
void clearUndo(const Reference<css::uno::XInterface>& document, Reference<css::document::XUndoManager>& manager);
// Around a change of the program's to a document on screen: the steps before it are dropped, and the
// change itself records none, so Ctrl+Z stops at what it shows. Its removed text is deleted at once, not
// kept in undo steps to be deleted later: the office crashes, now and then, deleting such steps while
// objects of its own that listened to that text go away. Errors are ignored.
void beginShownChange(const Reference<css::uno::XInterface>& document, Reference<css::document::XUndoManager>& manager);
void endShownChange(Reference<css::document::XUndoManager>& manager);

// The office's toFront of a document's top-level window, which then lies above the program's windows
// whatever the office believed; a window inside one of ours (a pane's) stays where it is.
void bringToFront(const Reference<css::awt::XWindow>& window);

// Loads url in a window of its own. A document of another kind than I (a workbook where a text was wanted)
// is closed again and refused with the message notThat.
template <class I>
Reference<I> loadAs(const OUString& url, const css::uno::Sequence<css::beans::PropertyValue>& args,
                    const QString& notThat)
{
    Reference<css::frame::XComponentLoader> loader(desktop(), css::uno::UNO_QUERY_THROW);
    const Reference<css::lang::XComponent> c = loader->loadComponentFromURL(url, OUString("_blank"), 0, args);
    if (!c.is())
        throw Error(QStringLiteral("办公软件无法载入它"));
    Reference<I> document(c, css::uno::UNO_QUERY);
    if (!document.is()) {
        closeDiscarding(c);
        throw Error(notThat);
    }
    return document;
}

} // namespace quor::office::uno
