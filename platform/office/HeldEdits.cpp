/*
 * Each object enters a shared list when constructed and leaves it when destroyed. tellEnd,
 * registered once by the first of them, walks that list, gathers the sentences and shows them
 * joined by line breaks.
 */
#include "platform/office/HeldEdits.h"

#include "platform/office/OfficeEnd_p.h"
#include "platform/ui/BoxesOver.h"
#include "platform/ui/MessageBoxes.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <vector>

namespace quor::office {

namespace {

std::vector<HeldEdits*>& living()
{
    static std::vector<HeldEdits*> all;
    return all;
}

} // namespace

HeldEdits::HeldEdits(QWidget* window, std::function<QString()> said)
    : QObject(window), m_window(window), m_said(std::move(said))
{
    static const bool hooked = [] {
        beforeEndsTold(&HeldEdits::tellEnd);
        return true;
    }();
    (void)hooked;
    living().push_back(this);
}

HeldEdits::~HeldEdits()
{
    std::erase(living(), this);
}

void HeldEdits::tellEnd()
{
    QStringList said;
    QPointer<QWidget> over;
    // Walks a copy, since a callback that makes another HeldEdits would grow the list and
    // invalidate the iterators.
    for (HeldEdits* h : std::vector<HeldEdits*>(living())) {
        QString s;
        try {
            s = h->m_said();
        } catch (const std::exception&) {
            continue; // it cannot tell: it says nothing untrue
        }
        if (s.isEmpty())
            continue;
        // Two windows giving the same sentence add one line.
        if (!said.contains(s))
            said << s;
        // The first speaker with a window is kept until an active one replaces it; over stays null
        // if none has a window.
        if (h->m_window && (!over || (h->m_window->isActiveWindow() && !over->isActiveWindow())))
            over = h->m_window;
    }
    if (said.isEmpty())
        return;
    const ui::BoxesOver boxes(over);
    ui::MsgBox(said.join(QLatin1Char('\n')));
}

} // namespace quor::office
