/*
 * Shows a job's progress from inside the job's own thread: each setProgress call stores the new
 * value and caption, then refresh paints them and now and then lets the event loop run.
 */
#include "platform/ui/ProgressWindow.h"

#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quor::ui {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Label1 = new QLabel(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(ProgressBar1);
    lay->addWidget(Label1);
    setFixedSize(twipsToPx(5000), twipsToPx(1200));
}

void ProgressWindow::setProgress(int value, const QString& caption)
{
    ProgressBar1->setValue(value);
    Label1->setText(caption);
    refresh();
}

void ProgressWindow::refresh()
{
    if (isVisible())
        repaint();
    // The timer is invalid until its first start, so the first call goes through. Later, calls 20
    // ms and 60 ms after a round return and run respectively.
    if (m_lastRound.isValid() && m_lastRound.elapsed() < RefreshInterval)
        return;
    m_lastRound.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace quor::ui
