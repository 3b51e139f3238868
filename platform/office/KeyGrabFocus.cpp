// The keyboard focus of the windows with panes on the X server, decided where the server decides it: a thread
// with a connection of its own holds each click on such a window, and the keys typed after it, until it has
// put the focus where the click went; it moves on the focus others put on these windows as it comes. Neither
// where the pointer rests nor how soon the program reads its events changes where a key goes.
//
// The risk of the hold: while a click is held the pointer and the keyboard of every program on the display are
// frozen, until this thread lets the click go on. Its thread must therefore never wait on the program's main
// thread (nor on anything the main thread holds for long): it reads the server and its own table alone, and
// takes the table's lock, which the main thread holds only to change the table. A program stopped as a whole
// (a debugger's breakpoint in its usual all-stop mode, kill -STOP) stops this thread too: the first click on
// one of its windows then freezes the display until the program goes on, and nothing inside the program can
// mend that. QUOR_NO_CLICK_HOLD set in the environment leaves the clicks unheld, for debugging (CONTRIBUTING).
#include "platform/office/KeyGrab_p.h"
#include "platform/office/X11Stack.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace quor::office {

namespace {

// Server times wrap around after 49 days.
bool later(xcb_timestamp_t a, xcb_timestamp_t b)
{
    return b == XCB_CURRENT_TIME || qint32(a - b) > 0;
}

// The windows of one pane.
struct Pane {
    xcb_window_t top;   // the program's window that holds it
    xcb_window_t shell; // the pane's own window, holding host: the office puts the focus there at a click
    xcb_window_t sink;  // the program's window beside the pane, holding none of the office's windows
};

class FocusKeeper {
public:
    // The one keeper, started at its first use; none without an X server.
    static FocusKeeper* get()
    {
        static FocusKeeper* keeper = [] {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(c)) {
                xcb_disconnect(c);
                return static_cast<FocusKeeper*>(nullptr);
            }
            // It lives as long as the program: its thread waits on the server to the end.
            auto* k = new FocusKeeper(c);
            std::thread([k] { k->run(); }).detach();
            return k;
        }();
        return keeper;
    }

    void add(xcb_window_t host, const Pane& pane)
    {
        QMutexLocker lock(&m_mutex);
        const bool newTop = !holdsTop(pane.top);
        m_panes.insert(host, pane);
        const quint32 focusChanges = XCB_EVENT_MASK_FOCUS_CHANGE;
        for (const xcb_window_t w : {pane.top, pane.shell, host})
            xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &focusChanges);
        // The buttons that click, not the wheel's: each press freezes the pointer and the keyboard until the
        // keeper lets it go on. A window manager may hold the clicks on the window it manages itself (openbox:
        // to focus and raise it), and the server refuses a second hold of the same buttons there: the pane's
        // own window is held then, below it, reached once the window manager lets the click go on (only then:
        // each click is held once).
        if (newTop)
            m_topHeld.insert(pane.top, holdClicks(pane.top));
        if (!m_topHeld.value(pane.top))
            holdClicks(pane.shell);
        xcb_flush(m_c);
    }

    void remove(xcb_window_t host)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_panes.constFind(host);
        if (it == m_panes.constEnd())
            return;
        const Pane pane = *it;
        m_panes.erase(it);
        const quint32 none = 0;
        for (const xcb_window_t w : {pane.shell, host})
            xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &none);
        xcb_ungrab_button(m_c, XCB_BUTTON_INDEX_ANY, pane.shell, XCB_MOD_MASK_ANY);
        if (!holdsTop(pane.top)) {
            m_topHeld.remove(pane.top);
            xcb_ungrab_button(m_c, XCB_BUTTON_INDEX_ANY, pane.top, XCB_MOD_MASK_ANY);
            xcb_change_window_attributes(m_c, pane.top, XCB_CW_EVENT_MASK, &none);
        }
        xcb_flush(m_c);
    }

    // The time of the last event the program read: its own focus requests carry it.
    std::atomic<xcb_timestamp_t> programTime{XCB_CURRENT_TIME};

private:
    explicit FocusKeeper(xcb_connection_t* c) : m_c(c)
    {
        const QByteArray name("_QUOR_FOCUS_MOVED");
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
        m_stamp = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }

    // Whether the server gave every hold: none is refused unless another program holds the same clicks there.
    bool holdClicks(xcb_window_t window)
    {
        bool held = true;
        for (const quint8 button : {1, 2, 3}) {
            xcb_generic_error_t* refused =
                xcb_request_check(m_c,
                                  xcb_grab_button_checked(m_c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS,
                                                          XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_SYNC, XCB_NONE, XCB_NONE,
                                                          button, XCB_MOD_MASK_ANY));
            held = held && !refused;
            free(refused);
        }
        return held;
    }

    bool holdsTop(xcb_window_t top) const
    {
        for (const Pane& p : m_panes)
            if (p.top == top)
                return true;
        return false;
    }

    void run()
    {
        while (xcb_generic_event_t* e = xcb_wait_for_event(m_c)) {
            switch (e->response_type & 0x7f) {
            case XCB_BUTTON_PRESS:
                clicked(*reinterpret_cast<const xcb_button_press_event_t*>(e));
                break;
            case XCB_FOCUS_IN:
                focused(*reinterpret_cast<const xcb_focus_in_event_t*>(e));
                break;
            default: // errors of windows gone meanwhile among them
                break;
            }
            free(e);
        }
    }

    // A click on a window with panes, held with the keys typed after it. Into a pane: the focus goes into the
    // office's window there, so that it takes every key from now on; on a widget of the program, while the
    // office holds the focus: beside the pane, so that the program's widgets take the keys. Then the click
    // goes on to where it was made, and the keys after it follow the focus.
    void clicked(const xcb_button_press_event_t& e)
    {
        QList<xcb_window_t> under; // the windows under the pointer, from the one clicked down
        for (xcb_window_t w = e.event; w != XCB_NONE;) {
            xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, w), nullptr);
            w = r && r->same_screen ? r->child : XCB_NONE;
            free(r);
            if (w != XCB_NONE)
                under << w;
        }
        {
            QMutexLocker lock(&m_mutex);
            xcb_window_t office = XCB_NONE;
            for (qsizetype i = 0; i + 1 < under.size() && office == XCB_NONE; ++i)
                if (m_panes.contains(under[i]))
                    office = under[i + 1];
            const xcb_window_t focus = focusNow();
            // At the click's own time: a focus request stamped before it, sent or seen late (an activation of
            // the program's windows on a busy computer, the window manager's of a window shown before the
            // click), is refused by the server.
            if (office != XCB_NONE) {
                if (focus != office)
                    setFocus(office, e.time);
            } else if (const xcb_window_t host = hostHolding(focus); host != XCB_NONE) {
                setFocus(m_panes.value(host).sink, e.time);
            }
        }
        xcb_allow_events(m_c, XCB_ALLOW_REPLAY_POINTER, e.time);
        xcb_flush(m_c);
    }

    // The focus put on a window of a pane's by others. On the pane's own window (the office at a click it took
    // itself): into the office's window. On the window holding it (the window manager's, the program's own
    // activation of its window) or on host (the office's window gone): beside the pane, so that the office,
    // which takes every FocusIn on its windows for a focus of its own, those the server sends only because the
    // pointer rests over them included, gets its FocusOut and takes the focus at the next click.
    void focused(const xcb_focus_in_event_t& e)
    {
        // Only the window that now has the focus itself, not one it reaches through the pointer.
        if (e.mode != XCB_NOTIFY_MODE_NORMAL && e.mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
            return;
        if (e.detail != XCB_NOTIFY_DETAIL_ANCESTOR && e.detail != XCB_NOTIFY_DETAIL_INFERIOR
            && e.detail != XCB_NOTIFY_DETAIL_NONLINEAR)
            return;
        QMutexLocker lock(&m_mutex);
        xcb_grab_server(m_c);
        // Only while the focus is still there: one taken meanwhile is never taken from where it went.
        if (focusNow() == e.event) {
            for (auto p = m_panes.constBegin(); p != m_panes.constEnd(); ++p) {
                if (p->shell == e.event) {
                    if (const xcb_window_t office = officeIn(p.key()); office != XCB_NONE)
                        setFocus(office, programTime.load());
                    break;
                }
                if ((p->top == e.event || p.key() == e.event) && viewable(p->sink)) {
                    setFocus(p->sink, programTime.load());
                    break;
                }
            }
        }
        xcb_ungrab_server(m_c);
        xcb_flush(m_c);
    }

    xcb_window_t focusNow() const
    {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_NONE);
        free(r);
        return focus;
    }

    // The pane's host that window lies in (an office's window); none for one outside every pane.
    xcb_window_t hostHolding(xcb_window_t window) const
    {
        for (xcb_window_t w = window; w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT;) {
            if (m_panes.contains(w))
                return w;
            xcb_query_tree_reply_t* r = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
            w = r && r->parent != r->root ? r->parent : xcb_window_t(XCB_NONE);
            free(r);
        }
        return XCB_NONE;
    }

    // The office's window in host, the one it shows on top; none while it shows none.
    xcb_window_t officeIn(xcb_window_t host) const
    {
        xcb_window_t office = XCB_NONE;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, host), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && office == XCB_NONE; --i)
                if (viewable(children[i]))
                    office = children[i];
        }
        free(tree);
        return office;
    }

    bool viewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool on = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return on;
    }

    // The focus goes to window at time: a click's, or for a focus others put on the windows of a pane, the
    // time of the last event the program read, the time its own next focus request carries at least (a move
    // at a later time would make the server refuse that request, an activation of a window of the program's,
    // as older). A focus change later than time (the office's or the window manager's, at the server's time)
    // refuses the move in turn: it then goes at the server's time. A move at a time later than the program's
    // is followed by a change of a property of the screen's, which the program reads, stamped with the
    // server's time: it brings the program's time up to it, so that its requests made from now on go through.
    void setFocus(xcb_window_t window, xcb_timestamp_t time)
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, window, time);
        if (focusNow() != window)
            xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        else if (!later(time, programTime.load()))
            return;
        if (m_stamp != XCB_ATOM_NONE)
            xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_root, m_stamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
    }

    xcb_connection_t* const m_c;
    xcb_atom_t m_stamp = XCB_ATOM_NONE;
    xcb_window_t m_root = XCB_NONE;
    QMutex m_mutex;
    QHash<xcb_window_t, Pane> m_panes; // by host
    QHash<xcb_window_t, bool> m_topHeld; // by top: whether its clicks are ours to hold
};

// Reads the time of each event the program reads, as its own focus requests carry it.
class ProgramTime : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const xcb_timestamp_t t = eventTime(static_cast<const xcb_generic_event_t*>(message));
        std::atomic<xcb_timestamp_t>& time = FocusKeeper::get()->programTime;
        if (t != XCB_CURRENT_TIME && later(t, time.load()))
            time.store(t);
        return false;
    }

private:
    static xcb_timestamp_t eventTime(const xcb_generic_event_t* e)
    {
        switch (e->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
            return reinterpret_cast<const xcb_key_press_event_t*>(e)->time;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            return reinterpret_cast<const xcb_enter_notify_event_t*>(e)->time;
        case XCB_PROPERTY_NOTIFY:
            return reinterpret_cast<const xcb_property_notify_event_t*>(e)->time;
        case XCB_SELECTION_NOTIFY:
            return reinterpret_cast<const xcb_selection_notify_event_t*>(e)->time;
        case XCB_GE_GENERIC: {
            // The input extension's events (the pointer's, as the program reads them) carry it after their
            // type and device.
            if (reinterpret_cast<const xcb_ge_generic_event_t*>(e)->extension != inputOpcode())
                return XCB_CURRENT_TIME;
            xcb_timestamp_t t;
            memcpy(&t, reinterpret_cast<const char*>(e) + 12, sizeof t);
            return t;
        }
        default:
            return XCB_CURRENT_TIME;
        }
    }

    static quint8 inputOpcode()
    {
        static const quint8 opcode = [] {
            xcb_connection_t* c = x11::connection();
            const QByteArray name("XInputExtension");
            xcb_query_extension_reply_t* r =
                xcb_query_extension_reply(c, xcb_query_extension(c, quint16(name.size()), name.constData()), nullptr);
            const quint8 op = r && r->present ? r->major_opcode : 0;
            free(r);
            return op;
        }();
        return opcode;
    }
};

// The panes taking the focus by clicks, by host: host's X window (kept, for a window being destroyed has
// none to ask for) and its sink, which goes with the window holding it when that goes first.
struct Taken {
    xcb_window_t host;
    QPointer<QWidget> sink;
};

QHash<QWidget*, Taken>& taken()
{
    static QHash<QWidget*, Taken> all;
    return all;
}

} // namespace

void takeFocusByClicks(QWidget* host)
{
    const QWidget* pane = host->nativeParentWidget();
    if (!x11::connection() || !pane || !pane->parentWidget() || taken().contains(host))
        return;
    if (qEnvironmentVariableIsSet("QUOR_NO_CLICK_HOLD"))
        return; // debugging: the keys then go to the office only while the pointer rests over the pane
    FocusKeeper* keeper = FocusKeeper::get();
    if (!keeper)
        return;
    static const bool reading = [] {
        qGuiApp->installNativeEventFilter(new ProgramTime); // lives as long as the event dispatching
        return true;
    }();
    (void)reading;
    // A window of ours, so that the program's widgets take the keys typed while it has the focus and the
    // window stays active; out of sight beyond its parent's corner, it takes no click.
    auto* sink = new QWidget(pane->parentWidget());
    sink->setAttribute(Qt::WA_NativeWindow);
    sink->setAttribute(Qt::WA_DontCreateNativeAncestors);
    sink->setFocusPolicy(Qt::NoFocus);
    sink->setGeometry(-1, -1, 1, 1);
    sink->show();
    const auto window = xcb_window_t(host->winId());
    taken().insert(host, {window, sink});
    keeper->add(window,
                {xcb_window_t(host->window()->winId()), xcb_window_t(pane->winId()), xcb_window_t(sink->winId())});
}

void releaseFocus(QWidget* host)
{
    if (!taken().contains(host))
        return;
    const Taken pane = taken().take(host);
    if (FocusKeeper* keeper = FocusKeeper::get())
        keeper->remove(pane.host);
    delete pane.sink.data();
}

} // namespace quor::office
