#include "platform/os/TestPoints.h"

#include <mutex>
#include <utility>

namespace quor {

namespace {

TestPointHandler g_handler;

} // namespace

void ReachTestPoint(TestPoint point, const QString& step, int row)
{
    if (!g_handler)
        return;
    // A handler may report again from where it acts (the office's end runs the event loop).
    static std::recursive_mutex one;
    const std::lock_guard lock(one);
    g_handler(point, step, row);
}

TestPointHandler InstallTestPointHandler(TestPointHandler handler)
{
    return std::exchange(g_handler, std::move(handler));
}

} // namespace quor
