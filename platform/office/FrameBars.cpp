#include "platform/office/FrameBars_p.h"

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
                    // The office shows a hidden status bar again by itself a few seconds later (seen
                    // in the main window's preview): only one that is gone stays away.
                    if (name.startsWith("private:resource/statusbar/"))
                        lm->destroyElement(name);
                }
            });
        }
        if (!on)
            hideProgressBar(frame);
    }
    ignoringErrors([&] { viewSettings(frame)->setPropertyValue(OUString("ShowRulers"), Any(on)); });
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
    if (const OUString progress = OUString::createFromAscii(kProgressBar); lm->isElementVisible(progress))
        shown << toQString(progress);
    bool rulers = false;
    viewSettings(frame)->getPropertyValue(OUString("ShowRulers")) >>= rulers;
    if (rulers)
        shown << kRulers;
    return shown;
}

} // namespace quor::office::uno
