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
