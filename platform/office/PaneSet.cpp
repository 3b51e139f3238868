/*
 * Brings a window's panes back after the office ends. A visible window has them made again at
 * once; a hidden one does nothing or, under ToldWhenShown, keeps its sentence about lost edits and
 * waits for its next Show event. ended() records that wait in m_again and m_toTell, and
 * showAgain() clears both.
 */
#include "platform/office/PaneSet.h"

#include "platform/office/DocPane.h"
#include "platform/office/HeldEdits.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/BoxesOver.h"
#include "platform/ui/MessageBoxes.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <utility>

namespace quor::office {

PaneSet::PaneSet(QWidget* window, std::function<QList<DocPane*>()> panes, End end)
    : QObject(window), m_window(window), m_panes(std::move(panes)), m_end(std::move(end))
{
    // A closed window says nothing at the end itself.
    new HeldEdits(window, [this] { return m_window->isVisible() ? said() : QString(); });
    OfficeApp::instance().onEnded(this, [this] { ended(); });
    if (m_end.closed == Closed::ToldWhenShown)
        window->installEventFilter(this);
}

QList<DocPane*> PaneSet::panes() const
{
    QList<DocPane*> made;
    for (DocPane* pane : m_panes())
        if (pane)
            made << pane;
    return made;
}

bool PaneSet::edited() const
{
    for (const DocPane* pane : panes())
        if (pane->edited())
            return true;
    return false;
}

QString PaneSet::said() const
{
    return m_end.said ? m_end.said() : QString();
}

void PaneSet::ended()
{
    if (m_window->isVisible()) {
        showAgain();
        return;
    }
    if (m_end.closed != Closed::ToldWhenShown)
        return;
    m_again = true;
    try {
        // A second end while the window stays hidden keeps the first sentence, which nobody has
        // read yet.
        if (m_toTell.isEmpty())
            m_toTell = said();
    } catch (const std::exception&) {
        // It cannot tell: it says nothing untrue.
    }
}

bool PaneSet::eventFilter(QObject* watched, QEvent* event)
{
    // Once on screen: what the window then says goes over it.
    if (watched == m_window && event->type() == QEvent::Show && m_again)
        QTimer::singleShot(0, this, [this] {
            // Tested again, because between the Show event and this turn of the event loop the
            // window may have been hidden, or ended() may have made the panes already.
            if (m_again && m_window->isVisible())
                showAgain();
        });
    return QObject::eventFilter(watched, event);
}

void PaneSet::showAgain()
{
    // Flag and text are taken before the box opens, so a call that came in meanwhile would not say
    // it twice.
    m_again = false;
    if (const QString lost = std::exchange(m_toTell, QString()); !lost.isEmpty()) {
        const ui::BoxesOver over(m_window);
        ui::MsgBox(lost);
    }
    if (m_end.showAgain)
        m_end.showAgain();
}

} // namespace quor::office
