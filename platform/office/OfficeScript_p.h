#pragma once
// Private to platform/office: Basic modules of ours that run inside the office (WordScript.cpp installs
// them at each start of the office). Work done there costs one call, and the office needs no object of
// ours to call back: listeners made there answer it inside its own process.
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>

namespace quor::office::uno {

// Module sources besides the paragraph walks: the panes' guards (PaneGuard.cpp), the documents' change
// counts (DocState.cpp).
QString paneScriptSource();
QString countScriptSource();

// Runs a function of one of our modules in one call; its array result as a sequence of values.
css::uno::Sequence<css::uno::Any> runScript(const char* module, const char* function,
                                            const css::uno::Sequence<css::uno::Any>& args);

// Most of our functions answer Array(count, failure): the count, or quor::Error with failed and the
// office's text when the count is negative.
int scriptCount(const css::uno::Sequence<css::uno::Any>& result, const QString& failed);

} // namespace quor::office::uno
