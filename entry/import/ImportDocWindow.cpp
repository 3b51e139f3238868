#include "entry/import/ImportDocWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quor::entry {

ImportDocWindow::ImportDocWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImportDocWindow"));
    setWindowTitle(QStringLiteral("导入试卷"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new office::DocPane(this);
    m_pane->setBars(true);
    layout->addWidget(m_pane);
    // Shown maximised; without a window manager nothing maximises it, and it would stay at a point's
    // size: its normal size fills the screen as well.
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
}

office::WordDoc ImportDocWindow::document()
{
    if (!m_pane->hasDocument())
        m_pane->newDocument();
    return m_pane->document();
}

void ImportDocWindow::activate()
{
    if (!isVisible())
        showMaximized();
    raise();
    activateWindow();
}

void ImportDocWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    hide();
}

} // namespace quor::entry
