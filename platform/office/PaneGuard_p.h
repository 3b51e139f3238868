#pragma once
// Private to platform/office: what keeps an embedded pane the program's. The office calls these listeners on
// its own threads (through the UNO bridge), never on the Qt thread: they only look at a snapshot and post
// work to the pane.
#include "platform/office/UnoBridge_p.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QSet>

#include <com/sun/star/frame/XDispatchProviderInterceptor.hpp>
#include <com/sun/star/frame/XFrame.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace quor::office::uno {

// Shared by the pane (Qt thread) and the listeners the office holds (office threads).
struct PaneLink {
    std::mutex mutex;
    QObject* pane = nullptr;  // cleared under the mutex before the pane goes
    QSet<int> programKeys;    // QKeyCombination::toCombined() of the keys the office never gets
    bool barsHidden = false;  // bars the office shows by itself again are hidden once more
    bool rehidePosted = false;
    bool progressPosted = false;
    std::function<void(const QKeySequence&)> onKey; // run on the Qt thread
    std::function<void()> onBarShown;                // run on the Qt thread
    std::function<void()> onProgressShown;           // run on the Qt thread
};

// The office's own commands that end, close or save a document or the office; a pane never runs them.
const QStringList& blockedCommands();

// Registers the listeners on a pane's frame: its dispatches of the blocked commands go nowhere, and bars
// and progress bars that come back while the link says hidden are reported. Returns the interceptor, to release it again.
Reference<css::frame::XDispatchProviderInterceptor> guardFrame(const Reference<css::frame::XFrame>& frame,
                                                               const std::shared_ptr<PaneLink>& link);
void releaseFrame(const Reference<css::frame::XFrame>& frame,
                  const Reference<css::frame::XDispatchProviderInterceptor>& guard);
// Registers the key handler on the frame's present view (each load makes a new one).
void guardView(const Reference<css::frame::XFrame>& frame,
               const Reference<css::frame::XDispatchProviderInterceptor>& guard);

// The Qt key of an office key event; 0 for keys that have none here.
int qtKeyOf(sal_Int16 officeKey, sal_Int16 officeModifiers);

} // namespace quor::office::uno
