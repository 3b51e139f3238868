#include "platform/office/HeldEdits.h"

#include "platform/office/OfficeApp.h"

#include <QEvent>
#include <QWidget>

#include <exception>

namespace quor::office {

HeldEdits::HeldEdits(QWidget* window, std::function<bool()> edited)
    : QObject(window), m_window(window), m_edited(std::move(edited)), m_out(!inReach())
{
    window->installEventFilter(this);
}

bool HeldEdits::inReach() const
{
    return m_window->isVisible() && m_window->isActiveWindow() && !m_window->isMinimized();
}

bool HeldEdits::lostAtEnd()
{
    const bool lost = inReach() || m_held;
    m_held = false;
    return lost;
}

bool HeldEdits::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_window
        && (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowStateChange
            || e->type() == QEvent::Hide)) {
        const bool out = !inReach();
        if (out && !m_out)
            note();
        m_out = out;
    }
    return false;
}

void HeldEdits::note()
{
    m_held = false;
    const OfficeApp& app = OfficeApp::instance();
    if (app.starting())
        return;
    try {
        m_held = m_edited();
    } catch (const std::exception&) {
        // Gone already (its end not yet told): what the panes held until now cannot be told.
        m_held = true;
    }
}

} // namespace quor::office
