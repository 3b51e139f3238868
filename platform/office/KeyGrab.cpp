// The program's keys in an embedded office window: X key grabs on the pane's host window, read by a native
// event filter before Qt or the office sees them.
#include "platform/office/KeyGrab_p.h"
#include "platform/office/X11Stack.h"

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
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    default:
        return 0;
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

using x11::connection;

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
            QMetaObject::invokeMethod(
                host->host, [onKey = host->onKey, k = *key] { onKey(k); }, Qt::QueuedConnection);
        }
        return true;
    }
};

// The one filter of its kind, installed at its first use.
template <typename Filter> Filter& installed()
{
    static Filter* filter = [] {
        auto* f = new Filter; // lives as long as the application's event dispatching
        qGuiApp->installNativeEventFilter(f);
        return f;
    }();
    return *filter;
}

KeyFilter& keyFilter()
{
    return installed<KeyFilter>();
}

// The keys grabbed on window, in place of those it had.
void grabOn(xcb_connection_t* c, xcb_window_t window, const HostKeys& keys)
{
    xcb_ungrab_key(c, XCB_GRAB_ANY, window, XCB_MOD_MASK_ANY);
    for (auto k = keys.keys.constBegin(); k != keys.keys.constEnd(); ++k) {
        const auto code = xcb_keycode_t(k.key() >> 16);
        const auto mods = quint16(k.key() & 0xffff);
        for (const quint16 ignored : kIgnoredModifiers)
            xcb_grab_key(c, 0, window, quint16(mods | ignored), code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    keyFilter().hosts.insert(quint32(window), keys);
}

} // namespace

void grabProgramKeys(QWidget* host, const QSet<int>& keys, std::function<void(const QKeySequence&)> onKey)
{
    xcb_connection_t* c = connection();
    if (!c)
        return; // no X server: no office window either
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
        grabbed.keys.insert(quint32(code) << 16 | mods, QKeySequence(k));
    }
    grabOn(c, xcb_window_t(host->winId()), grabbed);
    xcb_flush(c);
}

void releaseProgramKeys(QWidget* host)
{
    xcb_connection_t* c = connection();
    if (!c || !host->testAttribute(Qt::WA_WState_Created))
        return;
    const auto window = xcb_window_t(host->winId());
    xcb_ungrab_key(c, XCB_GRAB_ANY, window, XCB_MOD_MASK_ANY);
    keyFilter().hosts.remove(quint32(window));
    xcb_flush(c);
}

} // namespace quor::office
