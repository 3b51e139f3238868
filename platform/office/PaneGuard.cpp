#include "platform/office/OfficeScript_p.h"
#include "platform/office/PaneGuard_p.h"

namespace quor::office::uno {

using css::uno::Any;
using css::uno::Sequence;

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

namespace {

// Frames guarded at once in one office; each has handlers of its own below (a Basic listener knows
// nothing but its handlers' names).
constexpr int kGuards = 32;

const char* const kModule = "Panes";

} // namespace

QString paneScriptSource()
{
    QString source = basicSource(QString::fromLatin1(kModule));
    const QString handlers = basicSource(QStringLiteral("PaneInterceptor"));
    static_assert(kGuards == 32, "the arrays of the module hold 32 guards");
    for (int i = 0; i < kGuards; ++i)
        source += QLatin1Char('\n') + handlers.arg(i);
    return source;
}

int guardFrame(const Reference<css::frame::XFrame>& frame)
{
    static int named = 0;
    const OUString name = toOUString(QStringLiteral("quor-pane-%1").arg(++named));
    frame->setName(name);
    const QString blocked = QLatin1Char('|') + blockedCommands().join(QLatin1Char('|')) + QLatin1Char('|');
    const Any args[] = {Any(name), Any(toOUString(blocked))};
    return scriptCount(runScript(kModule, "GuardFrame", Sequence<Any>(args, 2)),
                   QStringLiteral("办公软件无法保护窗格："));
}

void releaseFrame(int guard)
{
    if (guard < 0)
        return;
    const Any args[] = {Any(sal_Int32(guard))};
    ignoringErrors([&] { runScript(kModule, "ReleaseFrame", Sequence<Any>(args, 1)); });
}

void unhookFrame(int guard)
{
    if (guard < 0)
        return;
    const Any args[] = {Any(sal_Int32(guard))};
    ignoringErrors([&] { runScript(kModule, "Unhook", Sequence<Any>(args, 1)); });
}

void rehookFrame(int guard)
{
    if (guard < 0)
        return;
    const Any args[] = {Any(sal_Int32(guard))};
    scriptCount(runScript(kModule, "Rehook", Sequence<Any>(args, 1)), QStringLiteral("办公软件无法保护窗格："));
}

void setGuardedBars(int guard, bool on)
{
    const Any args[] = {Any(sal_Int32(guard)), Any(on)};
    ignoringErrors([&] { runScript(kModule, "SetBars", Sequence<Any>(args, 2)); });
}

QStringList guardedBars(int guard)
{
    const Any args[] = {Any(sal_Int32(guard))};
    const Sequence<Any> r = runScript(kModule, "VisibleBars", Sequence<Any>(args, 1));
    scriptCount(r, QStringLiteral("读取工具栏失败："));
    OUString shown;
    if (r.getLength() > 2)
        r[2] >>= shown;
    return toQString(shown).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int barsHiddenAgain(int guard)
{
    const Any args[] = {Any(sal_Int32(guard))};
    return scriptCount(runScript(kModule, "HiddenAgain", Sequence<Any>(args, 1)), QStringLiteral("读取工具栏失败："));
}

} // namespace quor::office::uno
