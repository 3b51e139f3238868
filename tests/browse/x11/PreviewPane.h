#pragma once
// Form_Load makes the preview pane once the office it starts in the background answers; the
// selected row's preview follows from the event loop.
#include "browse/Formmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quor::test {

// Runs the event loop until the pane is made and the requests it posted have run (at most 2 minutes,
// for an office start on a loaded computer).
inline void waitForPreviewPane(Formmain& w)
{
    QElapsedTimer t;
    t.start();
    while (w.PreviewAwaitsOffice && t.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace quor::test
