#include "platform/office/OfficeScript_p.h"
#include "platform/office/PaneGuard_p.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include <QtGui/qguiapplication_platform.h>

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

// Globals, not module variables: Basic sets module variables anew at each run that starts from outside,
// and every listener call is one. A guard: its frame, layout manager, the providers around its
// interceptor, whether the bars stay hidden, how often they were hidden again.
const char* const kSource = R"BASIC(Option Explicit

Global aQuorFrame(31) As Object
Global aQuorLayout(31) As Object
Global aQuorSlave(31) As Object
Global aQuorMaster(31) As Object
Global aQuorCatch(31) As Object
Global bQuorUsed(31) As Boolean
Global bQuorHidden(31) As Boolean
Global nQuorAgain(31) As Long
Global nQuorPending(31) As Long
Global bQuorPosted(31) As Boolean
Global oQuorBars As Object
Global oQuorLater As Object
Global sQuorBlocked As String
Global bQuorHiding As Boolean

' The frame by its name, among the office's frames: the program hands the office no object, not even a
' proxy of the office's own (Basic asks such an argument about its interfaces across the pipe).
Function GuardFrame(sName As String, sBlocked As String) As Variant
    On Error GoTo Failed
    Dim i As Long, oFrames As Object, oFrame As Object
    oFrames = StarDesktop.getFrames()
    For i = 0 To oFrames.getCount() - 1
        If oFrames.getByIndex(i).getName() = sName Then oFrame = oFrames.getByIndex(i)
    Next
    If IsNull(oFrame) Then
        GuardFrame = Array(-1, "no frame " & sName)
        Exit Function
    End If
    i = 0
    Do While i <= 31
        If Not bQuorUsed(i) Then Exit Do
        i = i + 1
    Loop
    If i > 31 Then
        GuardFrame = Array(-1, "too many panes")
        Exit Function
    End If
    sQuorBlocked = sBlocked
    aQuorFrame(i) = oFrame
    bQuorHidden(i) = False
    nQuorAgain(i) = 0
    aQuorCatch(i) = CreateUnoListener("QuorPane" & i & "_", "com.sun.star.frame.XDispatchProviderInterceptor")
    oFrame.registerDispatchProviderInterceptor(aQuorCatch(i))
    bQuorUsed(i) = True
    If IsNull(oQuorBars) Then oQuorBars = CreateUnoListener("QuorBars_", "com.sun.star.frame.XLayoutManagerListener")
    aQuorLayout(i) = oFrame.LayoutManager
    If Not IsNull(aQuorLayout(i)) Then aQuorLayout(i).addLayoutManagerEventListener(oQuorBars)
    GuardFrame = Array(i, "")
    Exit Function
Failed:
    GuardFrame = Array(-1, Error$)
End Function

Function ReleaseFrame(i As Long) As Variant
    On Error Resume Next
    If i >= 0 And i <= 31 Then
        If bQuorUsed(i) Then
            bQuorUsed(i) = False
            bQuorHidden(i) = False
            If Not IsNull(aQuorLayout(i)) Then aQuorLayout(i).removeLayoutManagerEventListener(oQuorBars)
            aQuorFrame(i).releaseDispatchProviderInterceptor(aQuorCatch(i))
            aQuorFrame(i) = Nothing
            aQuorLayout(i) = Nothing
            aQuorCatch(i) = Nothing
            aQuorSlave(i) = Nothing
            aQuorMaster(i) = Nothing
        End If
    End If
    ReleaseFrame = Array(1, "")
End Function

'  The interceptor leaves the frame while it loads, and comes back after: the office ends when it swaps
' the component of a frame that has an interceptor made in Basic.
Function Unhook(i As Long) As Variant
    On Error Resume Next
    If bQuorUsed(i) Then aQuorFrame(i).releaseDispatchProviderInterceptor(aQuorCatch(i))
    Unhook = Array(1, "")
End Function

Function Rehook(i As Long) As Variant
    On Error GoTo Failed
    If bQuorUsed(i) Then
        aQuorCatch(i) = CreateUnoListener("QuorPane" & i & "_", "com.sun.star.frame.XDispatchProviderInterceptor")
        aQuorFrame(i).registerDispatchProviderInterceptor(aQuorCatch(i))
    End If
    Rehook = Array(1, "")
    Exit Function
Failed:
    Rehook = Array(-1, Error$)
End Function

Function SetBars(i As Long, bOn As Boolean) As Variant
    On Error GoTo Failed
    bQuorHidden(i) = Not bOn
    bQuorHiding = True
    SwitchBars(aQuorFrame(i), bOn)
    bQuorHiding = False
    SetBars = Array(1, "")
    Exit Function
Failed:
    bQuorHiding = False
    SetBars = Array(-1, Error$)
End Function

Function HiddenAgain(i As Long) As Variant
    HiddenAgain = Array(nQuorAgain(i), "")
End Function

' Each step on its own: a bar the office lacks is skipped. The office shows a hidden status bar again by
' itself a few seconds later: only one that is gone stays away.
Sub SwitchBars(oFrame As Object, bOn As Boolean)
    On Error Resume Next
    Dim oLM As Object, aBars As Variant, i As Long
    oLM = oFrame.LayoutManager
    aBars = Array("private:resource/menubar/menubar", "private:resource/toolbar/standardbar", _
        "private:resource/toolbar/textobjectbar", "private:resource/toolbar/drawbar", _
        "private:resource/statusbar/statusbar")
    oLM.AutomaticToolbars = bOn
    For i = 0 To 4
        If bOn Then
            oLM.createElement(aBars(i))
            oLM.showElement(aBars(i))
        Else
            oLM.hideElement(aBars(i))
            If i = 4 Then oLM.destroyElement(aBars(i))
        End If
    Next
    If Not bOn Then oLM.hideElement("private:resource/progressbar/progressbar")
    oFrame.getController().getViewSettings().ShowRulers = bOn
End Sub

Function QueryIn(i As Long, oURL As Variant, sTarget As Variant, nFlags As Variant) As Object
    Dim sCmd As String, n As Long
    sCmd = oURL.Complete
    n = InStr(1, sCmd, "?", 0)
    If n > 0 Then sCmd = Left(sCmd, n - 1)
    If InStr(1, sQuorBlocked, "|" & sCmd & "|", 0) > 0 Then Exit Function
    If Not IsNull(aQuorSlave(i)) Then QueryIn = aQuorSlave(i).queryDispatch(oURL, sTarget, nFlags)
End Function

Function QueriesIn(i As Long, aRequests As Variant) As Variant
    Dim k As Long, n As Long, oD As Object
    n = UBound(aRequests) - LBound(aRequests)
    If n < 0 Then
        QueriesIn = Array()
        Exit Function
    End If
    Dim aOut(n) As Object
    For k = 0 To n
        aOut(k) = QueryIn(i, aRequests(LBound(aRequests) + k).FeatureURL, aRequests(LBound(aRequests) + k).FrameName, _
            aRequests(LBound(aRequests) + k).SearchFlags)
    Next
    QueriesIn = aOut
End Function

' A bar the office shows by itself while the pane keeps its bars hidden goes again, once the office is
' done with what showed it (hiding a bar while the office lays out a new view can end the office). The
' progress bar of loads and insertions goes too, uncounted: it would stay at the bottom, empty, without a
' status bar to live in. Pending work: 1 the progress bar, 2 the other bars.
Sub QuorBars_layoutEvent(oEvent As Variant, nWhat As Variant, aInfo As Variant)
    On Error Resume Next
    Dim i As Long, sName As String
    If bQuorHiding Then Exit Sub
    If nWhat <> com.sun.star.frame.LayoutManagerEvents.UIELEMENT_VISIBLE And _
       nWhat <> com.sun.star.frame.LayoutManagerEvents.VISIBLE Then Exit Sub
    For i = 0 To 31
        If bQuorUsed(i) And bQuorHidden(i) Then
            If EqualUnoObjects(aQuorLayout(i), oEvent.Source) Then Exit For
        End If
    Next
    If i > 31 Then Exit Sub
    sName = ""
    If nWhat = com.sun.star.frame.LayoutManagerEvents.UIELEMENT_VISIBLE Then sName = aInfo
    If Left(sName, 29) = "private:resource/progressbar/" Then
        nQuorPending(i) = nQuorPending(i) Or 1
    Else
        nQuorPending(i) = nQuorPending(i) Or 2
    End If
    If bQuorPosted(i) Then Exit Sub
    bQuorPosted(i) = True
    If IsNull(oQuorLater) Then oQuorLater = CreateUnoListener("QuorLater_", "com.sun.star.awt.XCallback")
    createUnoService("com.sun.star.awt.AsyncCallback").addCallback(oQuorLater, i)
End Sub

Sub QuorLater_notify(aData As Variant)
    bQuorPosted(aData) = False
    Settle(aData)
End Sub

' Does guard i's pending work now.
Sub Settle(i As Long)
    On Error Resume Next
    Dim k As Long
    k = nQuorPending(i)
    nQuorPending(i) = 0
    If k = 0 Or Not bQuorUsed(i) Or Not bQuorHidden(i) Then Exit Sub
    bQuorHiding = True
    If (k And 2) <> 0 Then
        nQuorAgain(i) = nQuorAgain(i) + 1
        SwitchBars(aQuorFrame(i), False)
    Else
        aQuorLayout(i).hideElement("private:resource/progressbar/progressbar")
    End If
    bQuorHiding = False
End Sub

' The bars shown (resource names, "rulers" while rulers show), the guard's pending work done first.
Function VisibleBars(i As Long) As Variant
    On Error GoTo Failed
    Dim oLM As Object, aEl As Variant, k As Long, sOut As String, sName As String, sProgress As String
    Settle(i)
    oLM = aQuorLayout(i)
    aEl = oLM.getElements()
    sOut = ""
    For k = LBound(aEl) To UBound(aEl)
        sName = aEl(k).ResourceURL
        If oLM.isElementVisible(sName) Then sOut = sOut & sName & Chr(10)
    Next
    sProgress = "private:resource/progressbar/progressbar"
    If oLM.isElementVisible(sProgress) Then sOut = sOut & sProgress & Chr(10)
    If aQuorFrame(i).getController().getViewSettings().ShowRulers Then sOut = sOut & "rulers" & Chr(10)
    VisibleBars = Array(1, "", sOut)
    Exit Function
Failed:
    VisibleBars = Array(-1, Error$)
End Function

Sub QuorBars_disposing(oEvent As Variant)
End Sub
)BASIC";

// The handlers of guard i's interceptor, named as CreateUnoListener looks them up.
QString interceptorHandlers(int i)
{
    return QStringLiteral(R"BASIC(
Function QuorPane%1_queryDispatch(oURL As Variant, sTarget As Variant, nFlags As Variant) As Object
    QuorPane%1_queryDispatch = QueryIn(%1, oURL, sTarget, nFlags)
End Function
Function QuorPane%1_queryDispatches(aRequests As Variant) As Variant
    QuorPane%1_queryDispatches = QueriesIn(%1, aRequests)
End Function
Function QuorPane%1_getSlaveDispatchProvider() As Object
    QuorPane%1_getSlaveDispatchProvider = aQuorSlave(%1)
End Function
Sub QuorPane%1_setSlaveDispatchProvider(oProvider As Variant)
    aQuorSlave(%1) = oProvider
End Sub
Function QuorPane%1_getMasterDispatchProvider() As Object
    QuorPane%1_getMasterDispatchProvider = aQuorMaster(%1)
End Function
Sub QuorPane%1_setMasterDispatchProvider(oProvider As Variant)
    aQuorMaster(%1) = oProvider
End Sub
)BASIC")
        .arg(i);
}

} // namespace

QString paneScriptSource()
{
    QString source = QString::fromUtf8(kSource);
    static_assert(kGuards == 32, "the arrays of the module hold 32 guards");
    for (int i = 0; i < kGuards; ++i)
        source += interceptorHandlers(i);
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

namespace quor::office {

namespace {

// The X keysym of a Qt key; 0 for keys that have none here.
unsigned long keysymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + unsigned(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + unsigned(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + unsigned(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Down: return XK_Down;
    default: return 0;
    }
}

constexpr quint16 kKeyModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Caps Lock and Num Lock change no shortcut: each key is grabbed with and without them.
constexpr quint16 kIgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

struct HostKeys {
    QPointer<QWidget> host;
    QHash<quint32, QKeySequence> keys; // keycode << 16 | modifiers
    std::function<void(const QKeySequence&)> onKey;
};

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The keyboard's keycodes by keysym (the first two columns: a letter's keysyms in either case).
QHash<quint32, xcb_keycode_t> keycodes(xcb_connection_t* c)
{
    QHash<quint32, xcb_keycode_t> out;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), quint8(count)), nullptr);
    if (!map)
        return out;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    for (int i = 0; i < count; ++i)
        for (int col = 0; col < std::min(per, 2); ++col)
            if (const xcb_keysym_t sym = syms[i * per + col]; sym != 0 && !out.contains(sym))
                out.insert(sym, xcb_keycode_t(first + i));
    free(map);
    return out;
}

// Takes the grabbed keys out of Qt's stream of X events: they belong to the program's actions, never to the
// widget under the focus.
class KeyFilter : public QAbstractNativeEventFilter {
public:
    QHash<quint32, HostKeys> hosts; // by X window

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* generic = static_cast<const xcb_generic_event_t*>(message);
        const quint8 kind = generic->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto* e = static_cast<const xcb_key_press_event_t*>(message);
        const auto host = hosts.constFind(e->event);
        if (host == hosts.constEnd())
            return false;
        const auto key = host->keys.constFind(quint32(e->detail) << 16 | (e->state & kKeyModifiers));
        if (key == host->keys.constEnd())
            return false;
        if (kind == XCB_KEY_PRESS && host->host && host->onKey) {
            // After the event: the handler may load, close or grab anew.
            QMetaObject::invokeMethod(host->host, [onKey = host->onKey, k = *key] { onKey(k); },
                                      Qt::QueuedConnection);
        }
        return true;
    }
};

KeyFilter& keyFilter()
{
    static KeyFilter* filter = [] {
        auto* f = new KeyFilter; // lives as long as the application's event dispatching
        qGuiApp->installNativeEventFilter(f);
        return f;
    }();
    return *filter;
}

} // namespace

void grabProgramKeys(QWidget* host, const QSet<int>& keys, std::function<void(const QKeySequence&)> onKey)
{
    xcb_connection_t* c = connection();
    if (!c)
        return; // no X server: no office window either
    const auto window = xcb_window_t(host->winId());
    xcb_ungrab_key(c, XCB_GRAB_ANY, window, XCB_MOD_MASK_ANY);
    const QHash<quint32, xcb_keycode_t> codes = keycodes(c);
    HostKeys grabbed{host, {}, std::move(onKey)};
    for (const int combined : keys) {
        const QKeyCombination k = QKeyCombination::fromCombined(combined);
        const xcb_keycode_t code = codes.value(quint32(keysymOf(k.key())), 0);
        if (code == 0)
            continue;
        quint16 mods = 0;
        if (k.keyboardModifiers() & Qt::ShiftModifier)
            mods |= XCB_MOD_MASK_SHIFT;
        if (k.keyboardModifiers() & Qt::ControlModifier)
            mods |= XCB_MOD_MASK_CONTROL;
        if (k.keyboardModifiers() & Qt::AltModifier)
            mods |= XCB_MOD_MASK_1;
        for (const quint16 ignored : kIgnoredModifiers)
            xcb_grab_key(c, 0, window, quint16(mods | ignored), code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        grabbed.keys.insert(quint32(code) << 16 | mods, QKeySequence(k));
    }
    xcb_flush(c);
    keyFilter().hosts.insert(quint32(window), std::move(grabbed));
}

void releaseProgramKeys(QWidget* host)
{
    xcb_connection_t* c = connection();
    if (!c || !host->testAttribute(Qt::WA_WState_Created))
        return;
    const auto window = xcb_window_t(host->winId());
    xcb_ungrab_key(c, XCB_GRAB_ANY, window, XCB_MOD_MASK_ANY);
    xcb_flush(c);
    keyFilter().hosts.remove(quint32(window));
}

} // namespace quor::office
