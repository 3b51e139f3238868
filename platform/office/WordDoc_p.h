#pragma once
// Private to platform/office: WordDoc handles over documents the folder's other classes hold (a pane's).
#include "platform/office/WordDoc.h"
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/text/XTextDocument.hpp>

namespace quor::office {

struct WordDocAccess {
    // A handle on a text document of the office of that generation that is on screen: its paragraphs
    // are read anew at each call. inPane: a pane shows it, and the program's changes through the handle
    // leave no undo steps (WordDoc::Impl::inPane).
    static WordDoc wrap(const uno::Reference<uno::css::text::XTextDocument>& model, quint64 generation, bool inPane);
    // The document of a handle that goes on screen now, in a pane (its kept paragraphs are dropped for
    // good, the program's changes through it leave no undo steps from now on); throws quor::Error when
    // it is closed or its office has ended.
    static uno::Reference<uno::css::text::XTextDocument> showModel(const WordDoc& doc);
};

} // namespace quor::office
