#pragma once
// Private to platform/office: Basic modules and a Python module of ours that run inside the office (the files
// of basic/ and python/, built into the program; WordScript.cpp installs them at each start of the office).
// Work done there costs one call, and the office needs no object of ours to call back: listeners made there
// answer it inside its own process.
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>

#include <utility>
#include <vector>

namespace quor::office::uno {

// The source of basic/<module>.bas.
QString basicSource(const QString& module);

// Puts the modules (name, source) into the office's application library of that name, made when it is
// missing, each replacing the module of its name; returns the provider that finds their functions.
Reference<css::script::provider::XScriptProvider> installBasic(const QString& library,
                                                               const std::vector<std::pair<QString, QString>>& modules);

// Lets go of every reference to our modules' functions (before the office terminates).
void releaseScripts() noexcept;
// The provider of our modules' functions in the running office, if it was asked for; no call.
Reference<css::script::provider::XScriptProvider> heldScripts() noexcept;

// Runs a function of one of our modules in one call; its array result as a sequence of values.
css::uno::Sequence<css::uno::Any> runScript(const char* module, const char* function,
                                            const css::uno::Sequence<css::uno::Any>& args);

// The counts' module (python/QuorCounts.py): put into the profile before each start of the office, its
// functions' addresses, and one of them run in one call.
void installCountScript(const QString& profile);
OUString countScriptUri(const char* function);
css::uno::Sequence<css::uno::Any> runCountScript(const char* function, const css::uno::Sequence<css::uno::Any>& args);

// Most of our functions answer Array(count, failure): the count, or quor::Error with failed and the
// office's text when the count is negative.
int scriptCount(const css::uno::Sequence<css::uno::Any>& result, const QString& failed);

} // namespace quor::office::uno
