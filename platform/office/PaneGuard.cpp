#include "platform/office/PaneGuard_p.h"

#include <com/sun/star/frame/XDispatchProviderInterception.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace quor::office::uno {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

const QStringList& blockedCommands()
{
    // Ctrl+W, Ctrl+Q, Ctrl+S and the menu entries behind them: in a pane they would close or quit the
    // office under the program, or save the preview's scratch document where the user never meant to.
    // Ctrl+N, Ctrl+O, the bar's 新建 and 打开, the menu's new documents, wizards, recent documents and new
    // window: each opens a full office window the program does not own, and an unsaved document in it
    // holds the program's quit on the office's own save question.
    static const QStringList commands{
        QStringLiteral(".uno:CloseDoc"),
        QStringLiteral(".uno:CloseWin"),
        QStringLiteral(".uno:CloseFrame"),
        QStringLiteral(".uno:Quit"),
        QStringLiteral(".uno:Save"),
        QStringLiteral(".uno:SaveAs"),
        QStringLiteral(".uno:SaveAll"),
        QStringLiteral(".uno:SaveACopy"),
        QStringLiteral(".uno:SaveAsRemote"),
        QStringLiteral(".uno:SaveAsTemplate"),
        QStringLiteral(".uno:ExportTo"),
        QStringLiteral(".uno:ExportToPDF"),
        QStringLiteral(".uno:ExportDirectToPDF"),
        QStringLiteral(".uno:Logout"),
        QStringLiteral(".uno:AddDirect"),
        QStringLiteral(".uno:NewDoc"),
        QStringLiteral(".uno:NewWindow"),
        QStringLiteral(".uno:Open"),
        QStringLiteral(".uno:OpenFromWriter"),
        QStringLiteral(".uno:OpenFromCalc"),
        QStringLiteral(".uno:OpenRemote"),
        QStringLiteral(".uno:OpenUrl"),
        QStringLiteral(".uno:OpenTemplate"),
        QStringLiteral(".uno:RecentFileList"),
        QStringLiteral(".uno:AutoPilotMenu"),
        // What the bar's 新建 and the menu's 新建 entries ask for once chosen.
        QStringLiteral("private:factory/swriter"),
        QStringLiteral("private:factory/swriter?slot=21051"),
        QStringLiteral("private:factory/swriter?slot=21052"),
        QStringLiteral("private:factory/swriter?slot=21053"),
        QStringLiteral("private:factory/swriter/GlobalDocument"),
        QStringLiteral("private:factory/swriter/web"),
        QStringLiteral("private:factory/scalc"),
    };
    return commands;
}

Reference<css::frame::XDispatchProviderInterceptor> guardFrame(const Reference<css::frame::XFrame>& frame)
{
    const QStringList& blocked = blockedCommands();
    Sequence<OUString> urls(blocked.size());
    for (int i = 0; i < blocked.size(); ++i)
        urls.getArray()[i] = toOUString(blocked[i]);
    const Any args[] = {Any(urls)};
    // Made by the office's service manager, it lives in the office: a call from the frame to it never
    // crosses the pipe. It answers the commands it was given with no dispatch, any other from the frame.
    Reference<css::frame::XDispatchProviderInterceptor> guard(
        serviceManager()->createInstanceWithArgumentsAndContext(OUString("com.sun.star.frame.DispatchDisabler"),
                                                                Sequence<Any>(args, 1), context()),
        UNO_QUERY_THROW);
    Reference<css::frame::XDispatchProviderInterception>(frame, UNO_QUERY_THROW)
        ->registerDispatchProviderInterceptor(guard);
    return guard;
}

void releaseFrame(const Reference<css::frame::XFrame>& frame,
                  const Reference<css::frame::XDispatchProviderInterceptor>& guard)
{
    if (!frame.is() || !guard.is())
        return;
    ignoringErrors([&] {
        Reference<css::frame::XDispatchProviderInterception>(frame, UNO_QUERY_THROW)
            ->releaseDispatchProviderInterceptor(guard);
    });
}

} // namespace quor::office::uno
