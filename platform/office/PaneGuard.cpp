#include "platform/office/PaneGuard_p.h"

#include <QMetaObject>

#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyModifier.hpp>
#include <com/sun/star/awt/XKeyHandler.hpp>
#include <com/sun/star/awt/XUserInputInterception.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/LayoutManagerEvents.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProviderInterception.hpp>
#include <com/sun/star/frame/XInterceptorInfo.hpp>
#include <com/sun/star/frame/XLayoutManagerEventBroadcaster.hpp>
#include <com/sun/star/frame/XLayoutManagerListener.hpp>
#include <cppuhelper/implbase4.hxx>

namespace quor::office::uno {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

const QStringList& blockedCommands()
{
    // Ctrl+W, Ctrl+Q, Ctrl+S and the menu entries behind them: in a pane they would close or quit the
    // office under the program, or save the preview's scratch document where the user never meant to.
    static const QStringList commands{
        QStringLiteral(".uno:CloseDoc"),   QStringLiteral(".uno:CloseWin"),     QStringLiteral(".uno:CloseFrame"),
        QStringLiteral(".uno:Quit"),       QStringLiteral(".uno:Save"),         QStringLiteral(".uno:SaveAs"),
        QStringLiteral(".uno:SaveAll"),    QStringLiteral(".uno:SaveACopy"),    QStringLiteral(".uno:ExportTo"),
        QStringLiteral(".uno:ExportToPDF"), QStringLiteral(".uno:ExportDirectToPDF"), QStringLiteral(".uno:Logout"),
    };
    return commands;
}

int qtKeyOf(sal_Int16 key, sal_Int16 modifiers)
{
    namespace K = css::awt::Key;
    int q = 0;
    if (key >= K::A && key <= K::Z)
        q = Qt::Key_A + (key - K::A);
    else if (key >= K::NUM0 && key <= K::NUM9)
        q = Qt::Key_0 + (key - K::NUM0);
    else if (key >= K::F1 && key <= K::F26)
        q = Qt::Key_F1 + (key - K::F1);
    else if (key == K::RETURN)
        q = Qt::Key_Return;
    else if (key == K::ESCAPE)
        q = Qt::Key_Escape;
    else if (key == K::TAB)
        q = Qt::Key_Tab;
    else if (key == K::DELETE)
        q = Qt::Key_Delete;
    else if (key == K::INSERT)
        q = Qt::Key_Insert;
    else
        return 0;
    if (modifiers & css::awt::KeyModifier::SHIFT)
        q |= Qt::SHIFT;
    if (modifiers & css::awt::KeyModifier::MOD1)
        q |= Qt::CTRL;
    if (modifiers & css::awt::KeyModifier::MOD2)
        q |= Qt::ALT;
    return q;
}

namespace {

// One object for all the pane's listeners: its lifetime is the office's business (it holds references).
class Guard : public cppu::WeakImplHelper4<css::frame::XDispatchProviderInterceptor, css::frame::XInterceptorInfo,
                                           css::awt::XKeyHandler, css::frame::XLayoutManagerListener> {
public:
    explicit Guard(std::shared_ptr<PaneLink> link) : m_link(std::move(link)) {}

    // XDispatchProvider: the office asks only for the patterns of getInterceptedURLs; anything else it might
    // ask goes on to the frame's own provider.
    Reference<css::frame::XDispatch> SAL_CALL queryDispatch(const css::util::URL& url, const OUString& target,
                                                            sal_Int32 flags) override
    {
        if (blockedCommands().contains(toQString(url.Complete).section(QLatin1Char('?'), 0, 0)))
            return {};
        Reference<css::frame::XDispatchProvider> slave = slaveProvider();
        return slave.is() ? slave->queryDispatch(url, target, flags) : Reference<css::frame::XDispatch>();
    }
    Sequence<Reference<css::frame::XDispatch>> SAL_CALL
    queryDispatches(const Sequence<css::frame::DispatchDescriptor>& requests) override
    {
        Sequence<Reference<css::frame::XDispatch>> out(requests.getLength());
        for (sal_Int32 i = 0; i < requests.getLength(); ++i) {
            const css::frame::DispatchDescriptor& r = requests[i];
            out.getArray()[i] = queryDispatch(r.FeatureURL, r.FrameName, r.SearchFlags);
        }
        return out;
    }

    // XDispatchProviderInterceptor
    Reference<css::frame::XDispatchProvider> SAL_CALL getSlaveDispatchProvider() override { return slaveProvider(); }
    void SAL_CALL setSlaveDispatchProvider(const Reference<css::frame::XDispatchProvider>& p) override
    {
        std::lock_guard lock(m_mutex);
        m_slave = p;
    }
    Reference<css::frame::XDispatchProvider> SAL_CALL getMasterDispatchProvider() override
    {
        std::lock_guard lock(m_mutex);
        return m_master;
    }
    void SAL_CALL setMasterDispatchProvider(const Reference<css::frame::XDispatchProvider>& p) override
    {
        std::lock_guard lock(m_mutex);
        m_master = p;
    }

    // XInterceptorInfo: only these commands pass through us, so the pane's other commands cost no round trip.
    Sequence<OUString> SAL_CALL getInterceptedURLs() override
    {
        const QStringList& blocked = blockedCommands();
        Sequence<OUString> urls(sal_Int32(blocked.size()));
        for (qsizetype i = 0; i < blocked.size(); ++i)
            urls.getArray()[i] = toOUString(blocked[i]);
        return urls;
    }

    // XKeyHandler: the program's keys are taken from the office before its accelerators see them.
    sal_Bool SAL_CALL keyPressed(const css::awt::KeyEvent& e) override
    {
        const int combined = qtKeyOf(e.KeyCode, e.Modifiers);
        if (combined == 0)
            return false;
        std::lock_guard lock(m_link->mutex);
        if (!m_link->pane || !m_link->programKeys.contains(combined))
            return false;
        const QKeySequence key(QKeyCombination::fromCombined(combined));
        std::shared_ptr<PaneLink> link = m_link;
        QMetaObject::invokeMethod(m_link->pane, [link, key] {
            if (link->onKey)
                link->onKey(key);
        }, Qt::QueuedConnection);
        return true;
    }
    sal_Bool SAL_CALL keyReleased(const css::awt::KeyEvent& e) override
    {
        const int combined = qtKeyOf(e.KeyCode, e.Modifiers);
        std::lock_guard lock(m_link->mutex);
        return combined != 0 && m_link->pane && m_link->programKeys.contains(combined);
    }

    // XLayoutManagerListener: a bar the office brings back by itself (after a save, a reload, a change of the
    // shared window state by a Writer window of the user's) is hidden again on the Qt thread.
    void SAL_CALL layoutEvent(const css::lang::EventObject&, sal_Int16 event, const Any& info) override
    {
        if (event != css::frame::LayoutManagerEvents::UIELEMENT_VISIBLE &&
            event != css::frame::LayoutManagerEvents::VISIBLE)
            return;
        // The progress bar of every load and file insertion is no bar to hide again (a few dozen office
        // calls per question shown); but without a status bar to live in, it stays at the bottom, empty,
        // once the work is done: it alone goes then.
        OUString element;
        const bool progress = event == css::frame::LayoutManagerEvents::UIELEMENT_VISIBLE && (info >>= element) &&
                              element.startsWith("private:resource/progressbar/");
        std::lock_guard lock(m_link->mutex);
        if (!m_link->pane || !m_link->barsHidden)
            return;
        if (progress)
            postOnce(&PaneLink::progressPosted, &PaneLink::onProgressShown);
        else
            postOnce(&PaneLink::rehidePosted, &PaneLink::onBarShown);
    }

    void SAL_CALL disposing(const css::lang::EventObject&) override {}

private:
    // With the link's mutex held: runs the link's handler on the Qt thread, once for any number of reports
    // before it runs (queued, so after the office call that caused them has returned).
    void postOnce(bool PaneLink::*posted, std::function<void()> PaneLink::*handler)
    {
        if (m_link.get()->*posted)
            return;
        m_link.get()->*posted = true;
        std::shared_ptr<PaneLink> link = m_link;
        QMetaObject::invokeMethod(m_link->pane, [link, posted, handler] {
            {
                std::lock_guard l(link->mutex);
                link.get()->*posted = false;
            }
            if (link.get()->*handler)
                (link.get()->*handler)();
        }, Qt::QueuedConnection);
    }

    Reference<css::frame::XDispatchProvider> slaveProvider()
    {
        std::lock_guard lock(m_mutex);
        return m_slave;
    }

    std::shared_ptr<PaneLink> m_link;
    std::mutex m_mutex;
    Reference<css::frame::XDispatchProvider> m_slave;
    Reference<css::frame::XDispatchProvider> m_master;
};

Reference<css::frame::XLayoutManagerEventBroadcaster> layoutBroadcaster(const Reference<css::frame::XFrame>& frame)
{
    Reference<css::beans::XPropertySet> props(frame, UNO_QUERY_THROW);
    return Reference<css::frame::XLayoutManagerEventBroadcaster>(props->getPropertyValue(OUString("LayoutManager")),
                                                                 UNO_QUERY);
}

} // namespace

Reference<css::frame::XDispatchProviderInterceptor> guardFrame(const Reference<css::frame::XFrame>& frame,
                                                               const std::shared_ptr<PaneLink>& link)
{
    Reference<css::frame::XDispatchProviderInterceptor> guard(new Guard(link));
    Reference<css::frame::XDispatchProviderInterception>(frame, UNO_QUERY_THROW)
        ->registerDispatchProviderInterceptor(guard);
    ignoringErrors([&] {
        if (Reference<css::frame::XLayoutManagerEventBroadcaster> b = layoutBroadcaster(frame); b.is())
            b->addLayoutManagerEventListener(Reference<css::frame::XLayoutManagerListener>(guard, UNO_QUERY_THROW));
    });
    return guard;
}

void releaseFrame(const Reference<css::frame::XFrame>& frame,
                  const Reference<css::frame::XDispatchProviderInterceptor>& guard)
{
    if (!frame.is() || !guard.is())
        return;
    ignoringErrors([&] {
        if (Reference<css::frame::XLayoutManagerEventBroadcaster> b = layoutBroadcaster(frame); b.is())
            b->removeLayoutManagerEventListener(
                Reference<css::frame::XLayoutManagerListener>(guard, UNO_QUERY_THROW));
    });
    ignoringErrors([&] {
        Reference<css::frame::XDispatchProviderInterception>(frame, UNO_QUERY_THROW)
            ->releaseDispatchProviderInterceptor(guard);
    });
}

void guardView(const Reference<css::frame::XFrame>& frame,
               const Reference<css::frame::XDispatchProviderInterceptor>& guard)
{
    Reference<css::awt::XUserInputInterception> input(frame->getController(), UNO_QUERY);
    if (input.is())
        input->addKeyHandler(Reference<css::awt::XKeyHandler>(guard, UNO_QUERY_THROW));
}

} // namespace quor::office::uno
