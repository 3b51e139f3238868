#pragma once
// Private to platform/office: the second line against an office that no longer answers. A thread of its own
// that looks once a period at the main thread. A main thread that has not run at all (its context switches
// unchanged) and sits in a futex wait, the wait of a remote call for its answer, while nothing that carries
// the call does anything, waits on an office that has stopped. What carries it is the office's main thread
// and its bridge's threads (the one that runs our call, the one of another client's call that may hold the
// office's lock, those that read and write the calls) and ours that carry the answer back; they do nothing
// when asleep or stopped, not running, not waiting for a processor, gaining no run time and moving no
// byte as the kernel counts them, but for a tick of a timer. Any other thread of the office's group counts
// only while it waits for the disk: one that wakes to do a small thing neither carries nor blocks the call,
// however often, whatever it waits for meanwhile and however long a loaded computer keeps it waiting for a
// processor (the office's selection manager can ask the display server every second who owns the
// clipboard, for as long as it runs, and a slow display server keeps it waiting for each answer). When the
// office then does not answer a call of the watch either (one that takes the office's global lock, which a
// modal dialog's event loop lets go of while the teacher reads it), its group is killed: the bridge fails
// the waiting call, and the next use starts a new office. That call is waited for as long as what carries
// calls works, and for a while as the display server draws while the office's main thread or a thread of a
// call waits for its answer (an office opening a window holds its lock while it waits for the drawing).
// An office that keeps working through one call for the busy limit is ended too: it spins (the office's own
// loop running inside ours), and its answers to the watch's call say nothing then. It works when it used a
// quarter of a processor, or, as a loaded computer may give it far less, when its main thread or a thread
// of a call was running or waiting for a processor whenever looked at, nearly. Where the program says its
// event loop ends the teacher's actions, that limit counts for one action once a call of it has been held:
// an office working for another client lets one call through and holds the next, and the teacher waits for
// the sum. A verdict comes to nothing once the call it judged has returned. No stored question depends on
// the office: only what a pane showed unsaved is lost, as in a crash.
#include "platform/office/UnoBridge_p.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace quor::office {

// At exit the UNO runtime may be gone: a reference to the office is left, never released. It goes into
// storage that is never destroyed (one slot per type; a later one takes the slot, still unreleased), not
// onto the heap, where it would be a leak.
template <class T> void leaveUnreleased(css::uno::Reference<T>&& r)
{
    alignas(css::uno::Reference<T>) static unsigned char slot[sizeof(css::uno::Reference<T>)];
    new (slot) css::uno::Reference<T>(std::move(r));
}

// The office runtime's names of the threads of a bridge (rule 2 at the head of CallWatch.cpp), as a thread's
// comm file shows them (the kernel keeps 15 bytes): a thread whose name begins with one is the bridge's.
struct BridgeThreadName {
    const char* prefix;
    bool runsCalls; // it runs the calls that come in (and may hold the office's lock), not only reads or writes them
};
inline constexpr BridgeThreadName kBridgeThreadNames[] = {
    {"cppu_threadpool", true},  // the runtime's thread pool, which runs each call that comes in
    {"binaryurpReader", false}, // reads the calls and answers that come in
    {"binaryurpWriter", false}, // writes those that go out
};
// The entry of kBridgeThreadNames a thread's name begins with; nullptr when none.
const BridgeThreadName* bridgeThreadName(const QByteArray& comm);

// utime + stime of one /proc stat file's text; pgrp is returned through group when asked.
quint64 statTicks(const QByteArray& stat, qint64* group = nullptr);
QByteArray readProc(const QString& path);

// What the kernel tells of the threads of some processes, to the nanosecond and byte: a process stopped by
// a signal, or whose threads all sleep waiting for each other, changes none of it from one look to the next.
struct Activity {
    // One thread at one look.
    struct Thread {
        pid_t tid = 0;
        bool busy = false;     // running or waiting for a processor (R), or for the disk (D)
        bool disk = false;     // waiting for the disk (D)
        bool ownTimer = false; // asleep in a wait that ends by its own timeout (a poll with one, a sleep)
        // The main thread of a process that serves a bridge, or a thread of that bridge: one that runs a
        // call (ours, or another client's holding the office's lock) or reads and writes the calls.
        bool carries = false;
        bool callRuns = false;    // the main thread, or one that runs a call: it may hold the office's lock
        bool waitsAnswer = false; // asleep waiting for another program's answer on a descriptor
        quint64 runNs = 0;        // time it ran so far
        quint64 queuedNs = 0;     // time it waited for a processor so far
        quint64 ioBytes = 0;      // bytes it read and wrote so far, from the disk or not
    };

    bool busy = false; // a thread busy
    quint64 runNs = 0; // of all threads
    quint64 threads = 0;
    bool carriersKnown = false; // a thread of a bridge is among them
    qint64 atNs = 0;            // when looked, on the monotonic clock
    std::vector<Thread> each;   // by thread id

    // True when nothing happened from the earlier look to this one that could carry a call of ours on: no
    // thread busy at either, none came or went, and none ran, waited for a processor or moved a byte, but
    // one asleep on its own timer at both looks that did a small thing in between (a timer's tick). How an
    // office's start and end are judged, before and after its bridge runs.
    bool stillSince(const Activity& earlier) const;
    // The same of the threads that carry calls alone, where one that came or went counts only when busy (a
    // bridge's idle thread ends a while after its last call); of every thread, as above, when none is known
    // to carry.
    bool carriersStillSince(const Activity& earlier) const;
};
// Of the processes of the group that `leader` leads, the leader itself left out.
Activity groupActivity(pid_t leader);
// A look at the group each time it is called: true when the group did something since the look before.
std::function<bool()> groupWorks(pid_t leader);

// How a wait on another program ended.
enum class Waited { Done, Still, Limit };
// Waits until done() holds, asking worked() every lookMs whether anything worked since it was asked last:
// Still once nothing did for stillMs, Limit once limitMs (when above 0) have passed.
Waited waitWhileWorking(const std::function<bool()>& done, const std::function<bool()>& worked, qint64 stillMs,
                        qint64 limitMs = 0, int lookMs = 100);
// Of one process; its thread `except` (one of ours that reads it) left out.
Activity processActivity(pid_t pid, pid_t except = 0);
// The process of the local X server that DISPLAY names, as its socket tells; 0 for a display over the
// network or one that cannot be reached.
pid_t displayServer();

// Looks, one after the other, at what can carry a call of ours to the office on: the threads that carry calls
// in the office's group and in our own process, at every change, and any other thread of the group only while
// it waits for the disk.
class CallProgress {
public:
    // Our threads but `except` (the watch's own) count; the first look is taken now.
    CallProgress(pid_t group, pid_t except);
    pid_t group() const { return m_group; }
    // A new look: true when anything that counts did something since the look before.
    bool moved();
    // At the last look: the office's main thread or a thread that runs a call was running or waiting for a
    // processor.
    bool callBusy() const;
    // At the last look: the office's main thread or a thread that runs a call sat waiting for another
    // program's answer (the display server's, say), not idle in its event loop nor on a lock.
    bool waitsAnswer() const;
    const Activity& office() const { return m_office; }

private:
    pid_t m_group;
    pid_t m_except;
    Activity m_office;
    Activity m_ours;
};

class CallWatch {
public:
    CallWatch();
    ~CallWatch();

    void setStallMs(int ms);
    void setBusyMs(int ms);
    // From now on (or no longer) the busy limit spans the calls of one action, which ends at each turn
    // of the main thread's event loop (actionEnded). Either way the action so far is over: a clock the
    // earlier setting armed never counts into what comes next.
    void spanActions(bool on)
    {
        m_spanActions = on;
        actionEnded();
    }
    // Called on the main thread as its event loop turns: the action so far is over.
    void actionEnded() { ++m_actions; }
    int ended() const { return m_ended; }
    int spared() const { return m_spared; }

    // Watches the office of this group from now on.
    void arm(pid_t group, const css::uno::Reference<css::frame::XDesktop2>& desktop, pid_t display);

    // Runs f (which reaps or kills the group) with the watch holding off: no kill reaches a process id
    // after f has let it go. Reaped or not, the group is no longer watched when f says so.
    template <class F> bool whileHeld(F&& f)
    {
        std::lock_guard l(m_mutex);
        const bool gone = f();
        if (gone) {
            m_group = 0;
            m_desktop.clear();
        }
        return gone;
    }

    // True once after the watch killed an office, until a failed call or a use says so.
    bool takeUntold() { return m_untold.exchange(false); }

    // True once the watch killed this group: its calls fail even before the group is reaped.
    bool killed(pid_t group);

private:
    struct Window {
        bool open = false;
        QElapsedTimer since;
        quint64 mainSwitches = 0;
        quint64 runNs = 0;     // of the office's group at the look
        bool callBusy = false; // its main thread or a thread running a call running or waiting for a processor
    };

    // How the office's group worked over a stretch of time: at each look, the milliseconds into the stretch,
    // the nanoseconds run so far and whether a thread that runs calls was busy, back to the last look at
    // least the busy limit old.
    struct BusyClock {
        struct Look {
            qint64 atMs;
            quint64 used;
            bool callBusy;
        };
        bool open = false;
        quint64 lastNs = 0;
        quint64 used = 0;
        QElapsedTimer since;
        std::deque<Look> looks;

        void start(quint64 runNs);
        // Adds a look; true once the stretch has lasted limit and the group worked over the last limit of it.
        bool spent(quint64 runNs, bool callBusy, qint64 limit);
    };

    static bool mainWaits(quint64& switches);
    // True while the main thread still sits in the wait whose context switches were these.
    static bool stillWaits(quint64 switches);
    bool spins(const Window& now);
    bool officeAnswers(const css::uno::Reference<css::frame::XDesktop2>& desktop, CallProgress& progress,
                       pid_t display);
    bool stopping();
    void run();
    void end(pid_t group, const QString& why);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
    pid_t m_group = 0;
    pid_t m_display = 0; // the X server the office draws on; 0: none, or not on this computer
    pid_t m_killed = 0;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
    Window m_window;
    // One wait of the main thread (its context switches unchanged), and the action it belongs to from
    // the first call of it that was held a while.
    BusyClock m_busy;
    quint64 m_busySwitches = 0;
    BusyClock m_action;
    quint64 m_actionSeen = 0;
    std::atomic<bool> m_spanActions{false};
    std::atomic<quint64> m_actions{0};
    std::atomic<int> m_stallMs;
    std::atomic<int> m_busyMs;
    std::atomic<int> m_ended{0};
    std::atomic<int> m_spared{0};
    std::atomic<bool> m_untold{false};
};

} // namespace quor::office
