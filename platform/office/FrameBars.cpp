#include "platform/office/FrameBars_p.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XLayoutManager.hpp>
#include <com/sun/star/ui/XUIElement.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

namespace quor::office::uno {

using css::uno::Any;
using css::uno::UNO_QUERY_THROW;

namespace {

// Word's menu bar and its standard, formatting and drawing bars, then the status bar, in the order they are
// switched. MathType has no counterpart in the office.
const char* const kBars[] = {
    "private:resource/menubar/menubar",      "private:resource/toolbar/standardbar",
    "private:resource/toolbar/textobjectbar", "private:resource/toolbar/drawbar",
    "private:resource/statusbar/statusbar",
};

const QString kRulers = QStringLiteral("rulers");

// Not among the layout manager's elements: it lives in the status bar, or on its own without one.
const char* const kProgressBar = "private:resource/progressbar/progressbar";

Reference<css::frame::XLayoutManager> layoutManager(const Reference<css::frame::XFrame>& frame)
{
    Reference<css::beans::XPropertySet> props(frame, UNO_QUERY_THROW);
    return Reference<css::frame::XLayoutManager>(props->getPropertyValue(OUString("LayoutManager")), UNO_QUERY_THROW);
}

Reference<css::beans::XPropertySet> viewSettings(const Reference<css::frame::XFrame>& frame)
{
    Reference<css::view::XViewSettingsSupplier> s(frame->getController(), UNO_QUERY_THROW);
    return s->getViewSettings();
}

} // namespace

void hideProgressBar(const Reference<css::frame::XFrame>& frame)
{
    ignoringErrors([&] { layoutManager(frame)->hideElement(OUString::createFromAscii(kProgressBar)); });
}

void switchBars(const Reference<css::frame::XFrame>& frame, bool on)
{
    Reference<css::frame::XLayoutManager> lm;
    ignoringErrors([&] { lm = layoutManager(frame); });
    if (lm.is()) {
        // Hidden as a whole, the layout shows nothing the office brings up by itself later either: the
        // bars of the context (the table bar while the cursor stands in a table), a status bar it restores,
        // the progress bar of a load or insertion.
        if (on)
            ignoringErrors([&] { lm->setVisible(true); });
        // Toolbars the office would bring up by itself (tables, pictures) follow the same switch.
        ignoringErrors([&] {
            Reference<css::beans::XPropertySet>(lm, UNO_QUERY_THROW)
                ->setPropertyValue(OUString("AutomaticToolbars"), Any(on));
        });
        for (const char* bar : kBars) {
            const OUString name = OUString::createFromAscii(bar);
            ignoringErrors([&] {
                if (on) {
                    lm->createElement(name);
                    lm->showElement(name);
                } else {
                    lm->hideElement(name);
                    // The office shows a hidden status bar again by itself a few seconds later, even
                    // with the layout hidden (seen in the player): only one that is gone stays away.
                    if (name.startsWith("private:resource/statusbar/"))
                        lm->destroyElement(name);
                }
            });
        }
        if (!on) {
            hideProgressBar(frame);
            ignoringErrors([&] { lm->setVisible(false); });
        }
    }
    ignoringErrors([&] { viewSettings(frame)->setPropertyValue(OUString("ShowRulers"), Any(on)); });
}

void takeDownBars(const Reference<css::frame::XFrame>& frame)
{
    // Closed as it stands, the office's own later work (a posted mouse move for the text window under
    // the pointer, a bar's queued update) can reach a view or bar already gone, and the office ends: seen
    // in most closes of a shown document from outside. Hidden first, with its bars gone, nothing is left
    // for that work.
    if (!frame.is())
        return;
    ignoringErrors([&] {
        if (Reference<css::awt::XWindow> window = frame->getContainerWindow(); window.is())
            window->setVisible(false);
    });
    ignoringErrors([&] {
        Reference<css::frame::XLayoutManager> lm = layoutManager(frame);
        lm->lock();
        for (const Reference<css::ui::XUIElement>& e : lm->getElements())
            ignoringErrors([&] { lm->destroyElement(e->getResourceURL()); });
    });
}

void bringBackFrame(const Reference<css::frame::XFrame>& frame, const Reference<css::awt::XWindow>& container)
{
    Reference<css::awt::XWindow2> window(container, css::uno::UNO_QUERY);
    if (!window.is() || window->isVisible())
        return;
    layoutManager(frame)->unlock();
    window->setVisible(true);
}

QStringList visibleBars(const Reference<css::frame::XFrame>& frame)
{
    QStringList shown;
    Reference<css::frame::XLayoutManager> lm = layoutManager(frame);
    for (const Reference<css::ui::XUIElement>& e : lm->getElements()) {
        const OUString name = e->getResourceURL();
        if (lm->isElementVisible(name))
            shown << toQString(name);
    }
    // A progress bar of a hidden layout says it shows, but it is not on screen.
    if (const OUString progress = OUString::createFromAscii(kProgressBar);
        lm->isVisible() && lm->isElementVisible(progress))
        shown << toQString(progress);
    bool rulers = false;
    viewSettings(frame)->getPropertyValue(OUString("ShowRulers")) >>= rulers;
    if (rulers)
        shown << kRulers;
    return shown;
}

} // namespace quor::office::uno
