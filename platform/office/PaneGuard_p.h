#pragma once
// Private to platform/office: what keeps an embedded pane's frame the program's. The guard is the office's
// own dispatch disabler, made inside the office: the office asks it, never code of ours, so nothing of the
// program runs inside the office's dispatch or toolbar machinery.
#include "platform/office/UnoBridge_p.h"

#include <QStringList>

#include <com/sun/star/frame/XDispatchProviderInterceptor.hpp>
#include <com/sun/star/frame/XFrame.hpp>

namespace quor::office::uno {

// The office's own commands that end, close or save a document or the office, or open a document in a
// window of its own; a pane never runs them.
const QStringList& blockedCommands();

// Puts the guard in front of the frame's dispatch: the blocked commands, from a key, a menu or a bar,
// find no dispatch there and do nothing. It stays across the frame's loads. Returns the guard, to release
// it again.
Reference<css::frame::XDispatchProviderInterceptor> guardFrame(const Reference<css::frame::XFrame>& frame);
void releaseFrame(const Reference<css::frame::XFrame>& frame,
                  const Reference<css::frame::XDispatchProviderInterceptor>& guard);

} // namespace quor::office::uno
