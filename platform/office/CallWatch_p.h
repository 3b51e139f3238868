#pragma once
// Private to platform/office: the second line against an office that no longer answers. A thread of its own
// that looks once a period at the main thread. A main thread that has not run at all (its context switches
// unchanged) and sits in a futex wait, the wait of a remote call for its answer, while none of our other
// threads works or waits for the computer and the office's group does nothing that could carry the call on
// (every thread of it asleep or stopped, none running, waiting for a processor or for the disk, none gaining
// run time or moving a byte, as the kernel counts them, but for one that wakes on its own timer to do a
// small thing), waits on an office that has stopped. When the office then does not answer a call of the
// watch either (one that takes the office's global lock, which a modal dialog's event loop lets go of while
// the teacher reads it), its group is killed: the bridge fails the waiting call, and the next use starts a
// new office. That call is waited for as long as the office, our threads that carry it or the display
// server do anything: an office opening a window holds its lock while it waits for the display server's
// drawing, seconds on a slow display, and one on a loaded computer waits for a processor or the disk. An
// office that keeps working through one call for the busy limit is ended too, however our other threads
// work: it spins (the office's own loop running inside ours), and its answers to the watch's call say
// nothing then. Where the program says its event loop ends the teacher's actions, that limit counts for one
// action once a call of it has been held: an office working for another client lets one call through and
// holds the next, and the teacher waits for the sum. A verdict comes to nothing once the call it judged has
// returned. No stored question depends on the office: only what a pane showed unsaved is lost, as in a
// crash.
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
        bool ownTimer = false; // asleep in a wait that ends by its own timeout (a poll with one, a sleep)
        quint64 runNs = 0;     // time it ran so far
        quint64 queuedNs = 0;  // time it waited for a processor so far
        quint64 ioBytes = 0;   // bytes it read and wrote so far, from the disk or not
    };

    bool busy = false; // a thread busy
    quint64 runNs = 0; // of all threads
    quint64 threads = 0;
    qint64 atNs = 0;          // when looked, on the monotonic clock
    std::vector<Thread> each; // by thread id

    // True when nothing happened from the earlier look to this one that could carry a call of ours on: no
    // thread busy at either, none came or went, and none ran, waited for a processor or moved a byte, but
    // one asleep on its own timer at both looks that did a small thing in between (the office's selection
    // manager asks the display server every second who owns the clipboard, for as long as it runs, and
    // its poll times out in between).
    bool stillSince(const Activity& earlier) const;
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
        bool oursBusy = false;
        Activity office;
    };

    // The processor time the office's group used over a stretch of time: at each look, the milliseconds
    // into the stretch and the nanoseconds run so far, back to the last look at least the busy limit old.
    struct BusyClock {
        bool open = false;
        quint64 lastNs = 0;
        quint64 used = 0;
        QElapsedTimer since;
        std::deque<std::pair<qint64, quint64>> looks;

        void start(quint64 runNs);
        // Adds a look; true once the stretch has lasted limit and the group used its share of one
        // processor over the last limit of it.
        bool spent(quint64 runNs, qint64 limit);
    };

    static bool mainWaits(quint64& switches);
    // True while the main thread still sits in the wait whose context switches were these.
    static bool stillWaits(quint64 switches);
    bool spins(const Window& now);
    bool officeAnswers(const css::uno::Reference<css::frame::XDesktop2>& desktop, pid_t group, pid_t display);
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
