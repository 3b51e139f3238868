// The watch's contract with the office. It asks the office nothing but its probe's call; all else it reads
// from the kernel, and it trusts the office's runtime for the thread names alone:
// 1. What it reads: the processes of the office's process group (the pgrp of each /proc/<pid>/stat) and our
//    own process; of each of their threads /proc/<pid>/task/<tid>/stat (state), syscall (what a sleeper
//    waits in), schedstat (run and queued nanoseconds), io (bytes moved) and comm (its name); of our main
//    thread its syscall and status (a futex wait, context switches); and the same of the X server's threads,
//    found by the peer of DISPLAY's socket.
// 2. The names: a thread whose comm begins with an entry of kBridgeThreadNames (CallWatch_p.h) is a thread of
//    the UNO bridge: "cppu_threadpool" runs the calls that come in, "binaryurpReader" and "binaryurpWriter"
//    read and write them. The same runtime names ours. A main thread is known by its id, never by its name.
// 3. A process with one such thread serves a bridge: its main thread and its named threads carry calls, the
//    main thread and the call threads may hold the office's lock. Its other threads count only while they
//    wait for the disk.
// 4. A newer office that renames them all: no process is known to serve a bridge, every thread of the office
//    counts, as before the names were used. A stopped office is still ended, but only once all its threads
//    rest: one that keeps waking (the selection manager asking who owns the clipboard) delays the end by
//    tens of seconds, or for as long as it keeps at it.
// 5. A newer office that renames the call threads alone: the thread running our call counts as idle, so an
//    office working through one call (the probe's call waits for its lock) may be ended though it works.
//    Renamed readers and writers alone weaken the judgement less: their bytes no longer count.
// 6. Our own process without the names: any of our threads busy at a look counts as the call moving (a
//    stopped office is ended later), and the work of ours that carry the answer between two looks goes unseen.
// The office's test of the watch (CallWatchTest, TheOfficeNamesTheBridgeThreadsAsTheWatchReadsThem) reads the
// names from a running office and fails when one is not there: mend kBridgeThreadNames then.
#include "platform/office/CallWatch_p.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/futex.h>
#include <memory>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace quor::office {

namespace css = ::com::sun::star;
using css::uno::Reference;

namespace {

constexpr int kCallStallMs = 20000;
// An office that keeps working through one call of ours for this long is spinning: a call of ours does no
// work that takes it that long, and a dialog on screen leaves the office idle. It works when it used a
// quarter of one processor over it, or when its main thread or a thread running a call was running or
// waiting for a processor at three quarters of the looks: a loaded computer may give a spinning office far
// less than a quarter.
constexpr int kCallBusyMs = 120000;
constexpr int kSpinShare = 4; // the quarter
constexpr int kSpinLookQuarters = 3;
// A call held this part of the busy limit (10 s) while the office works makes the limit span its action:
// none of our calls takes the office that long, and the quick calls of a long export never span.
constexpr int kHeldPart = 12;
// How long the office may leave the watch's own call unanswered, while it, our threads that carry the
// call and the display server do nothing, before it counts as stopped; and how often they are looked at.
constexpr int kProbeWaitMs = 3000;
constexpr int kProbeLookMs = 100;
// A thread asleep on its own timer at two looks did a small thing in between when it ran for less than
// this part of the time between them.
constexpr int kOwnTimerShare = 10;
// How long the display server's drawing keeps the probe waiting, at most, while the office waits for it:
// none of its answers takes that long, and a display server that draws for others (a desktop's clock, a
// video, another program polling the clipboard's owner) must not keep a stopped office alive.
constexpr qint64 kDisplayWorkMs = 10000;

} // namespace

// utime + stime of one /proc stat file's text: after the command's closing parenthesis come state,
// ppid, pgrp, ... utime (the 12th), stime. pgrp is returned through group when asked.
quint64 statTicks(const QByteArray& stat, qint64* group)
{
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() <= 12)
        return 0;
    if (group)
        *group = fields[2].toLongLong();
    return fields[11].toULongLong() + fields[12].toULongLong();
}

QByteArray readProc(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const BridgeThreadName* bridgeThreadName(const QByteArray& comm)
{
    for (const BridgeThreadName& n : kBridgeThreadNames) {
        if (comm.startsWith(n.prefix))
            return &n;
    }
    return nullptr;
}

namespace {

// Bytes a thread (or process) read and wrote, as its io file counts them.
quint64 ioBytes(const QString& file)
{
    quint64 bytes = 0;
    for (const QByteArray& line : readProc(file).split('\n')) {
        if (line.startsWith("rchar:") || line.startsWith("wchar:") || line.startsWith("read_bytes:")
            || line.startsWith("write_bytes:"))
            bytes += line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
    }
    return bytes;
}

// True when a sleeping thread's system call (its syscall file: number, then the arguments) ends by a
// timeout of its own: a poll or select with one, a timed futex wait, a sleep.
bool waitsOnOwnTimer(const QByteArray& syscall)
{
    const QList<QByteArray> f = syscall.split(' ');
    if (f.size() < 7)
        return false; // running, or not to be read
    const long nr = f[0].toLong();
    const auto arg = [&](int i) { return f[i].toULongLong(nullptr, 16); };
    // An int timeout in milliseconds; -1 waits for good.
    const auto timeoutArg = [&](int i) { return qint32(quint32(arg(i))) > 0; };
    switch (nr) {
#ifdef SYS_poll
    case SYS_poll:
        return timeoutArg(3);
#endif
#ifdef SYS_select
    case SYS_select:
        return arg(5) != 0;
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
        return timeoutArg(4);
#endif
    case SYS_epoll_pwait:
        return timeoutArg(4);
    case SYS_ppoll:
        return arg(3) != 0;
    case SYS_pselect6:
        return arg(5) != 0;
    case SYS_futex: {
        const quint64 op = arg(2) & FUTEX_CMD_MASK;
        return (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET) && arg(4) != 0;
    }
    case SYS_nanosleep:
    case SYS_clock_nanosleep:
        return true;
    default:
        return false;
    }
}

// True when a sleeping thread's system call waits on a descriptor for another program's answer: a read, or a
// poll, as the display server's client library waits for a reply. Not a select: the office's event loop waits
// in one while idle. Nor a lock or a condition of its own process.
bool waitsForAnswer(const QByteArray& syscall)
{
    bool ok = false;
    const long nr = syscall.split(' ').value(0).toLong(&ok);
    if (!ok)
        return false; // running, or not to be read
    switch (nr) {
    case SYS_read:
    case SYS_readv:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_ppoll:
#ifdef SYS_poll
    case SYS_poll:
#endif
        return true;
    default:
        return false;
    }
}

// Adds what one process's threads do to a, thread `except` left out.
void addProcess(Activity& a, const QString& pid, const QString& except = {})
{
    const QString tasks = QStringLiteral("/proc/") + pid + QStringLiteral("/task/");
    std::vector<std::pair<Activity::Thread, QByteArray>> threads; // with their names
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == except)
            continue;
        const QString dir = tasks + tid;
        const QByteArray stat = readProc(dir + QStringLiteral("/stat"));
        const int close = stat.lastIndexOf(')');
        if (close < 0 || close + 2 >= stat.size())
            continue; // it ended meanwhile
        Activity::Thread t;
        t.tid = pid_t(tid.toInt());
        const char state = stat[close + 2];
        t.busy = state == 'R' || state == 'D';
        t.disk = state == 'D';
        if (state == 'S') {
            const QByteArray call = readProc(dir + QStringLiteral("/syscall"));
            t.ownTimer = waitsOnOwnTimer(call);
            t.waitsAnswer = waitsForAnswer(call);
        }
        // Run time and time waited for a processor, in nanoseconds, then the count of times it ran.
        const QList<QByteArray> sched = readProc(dir + QStringLiteral("/schedstat")).split(' ');
        t.runNs = sched.value(0).toULongLong();
        t.queuedNs = sched.value(1).toULongLong();
        t.ioBytes = ioBytes(dir + QStringLiteral("/io"));
        threads.emplace_back(t, readProc(dir + QStringLiteral("/comm")).trimmed());
    }
    // A process that serves a bridge carries calls on its main thread and its bridge's threads.
    const bool bridged = std::any_of(threads.begin(), threads.end(),
                                     [](const auto& t) { return bridgeThreadName(t.second) != nullptr; });
    const pid_t main = pid_t(pid.toInt());
    for (auto& [t, name] : threads) {
        if (bridged) {
            const BridgeThreadName* known = bridgeThreadName(name);
            t.carries = t.tid == main || known != nullptr;
            t.callRuns = t.tid == main || (known != nullptr && known->runsCalls);
        }
        a.carriersKnown = a.carriersKnown || bridged;
        a.busy = a.busy || t.busy;
        a.runNs += t.runNs;
        ++a.threads;
        a.each.push_back(t);
    }
}

// Reads the clock once the look is taken, and orders the threads.
Activity taken(Activity a)
{
    std::sort(a.each.begin(), a.each.end(), [](const auto& x, const auto& y) { return x.tid < y.tid; });
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    a.atNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return a;
}

} // namespace

Activity groupActivity(pid_t leader)
{
    Activity a;
    const QString self = QString::number(leader);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || !pid.front().isDigit())
            continue;
        qint64 group = 0;
        statTicks(readProc(QStringLiteral("/proc/") + pid + QStringLiteral("/stat")), &group);
        if (group == leader)
            addProcess(a, pid);
    }
    return taken(std::move(a));
}

Activity processActivity(pid_t pid, pid_t except)
{
    Activity a;
    if (pid > 0)
        addProcess(a, QString::number(pid), except > 0 ? QString::number(except) : QString());
    return taken(std::move(a));
}

std::function<bool()> groupWorks(pid_t leader)
{
    auto seen = std::make_shared<Activity>(groupActivity(leader));
    return [leader, seen] {
        Activity now = groupActivity(leader);
        const bool worked = !now.stillSince(*seen);
        *seen = std::move(now);
        return worked;
    };
}

Waited waitWhileWorking(const std::function<bool()>& done, const std::function<bool()>& worked, qint64 stillMs,
                        qint64 limitMs, int lookMs)
{
    QElapsedTimer all, still, look;
    all.start();
    still.start();
    look.start();
    while (!done()) {
        if (limitMs > 0 && all.elapsed() >= limitMs)
            return Waited::Limit;
        QThread::msleep(20);
        if (look.elapsed() < lookMs)
            continue;
        look.restart();
        if (worked())
            still.restart();
        else if (still.elapsed() >= stillMs)
            return Waited::Still;
    }
    return Waited::Done;
}

namespace {

// The threads of a look that count: all, or only those that carry calls.
std::vector<const Activity::Thread*> counted(const Activity& a, bool all)
{
    std::vector<const Activity::Thread*> threads;
    for (const Activity::Thread& t : a.each) {
        if (all || t.carries)
            threads.push_back(&t);
    }
    return threads;
}

// True when none of these threads (each list by thread id) was busy at either look, ran, waited for a
// processor or moved a byte, but one asleep on its own timer at both that did a small thing in between: under
// a tenth of the time between the looks. A thread that came or went counts as one that did something, or,
// where goings mean nothing (a bridge's idle thread ends a while after its last call), only when busy.
bool stillBetween(const std::vector<const Activity::Thread*>& now, const std::vector<const Activity::Thread*>& then,
                  qint64 betweenNs, bool comingsCount)
{
    size_t i = 0;
    size_t j = 0;
    while (i < now.size() || j < then.size()) {
        const Activity::Thread* a = i < now.size() ? now[i] : nullptr;
        const Activity::Thread* b = j < then.size() ? then[j] : nullptr;
        if (!b || (a && a->tid < b->tid)) { // came
            if (comingsCount || a->busy)
                return false;
            ++i;
            continue;
        }
        if (!a || b->tid < a->tid) { // went
            if (comingsCount)
                return false;
            ++j;
            continue;
        }
        ++i;
        ++j;
        if (a->busy || b->busy)
            return false;
        if (a->runNs == b->runNs && a->queuedNs == b->queuedNs && a->ioBytes == b->ioBytes)
            continue;
        if (!(a->ownTimer && b->ownTimer && qint64(a->runNs - b->runNs) < betweenNs / kOwnTimerShare))
            return false;
    }
    return true;
}

} // namespace

bool Activity::stillSince(const Activity& earlier) const
{
    return stillBetween(counted(*this, true), counted(earlier, true), atNs - earlier.atNs, true);
}

bool Activity::carriersStillSince(const Activity& earlier) const
{
    const bool all = !carriersKnown && !earlier.carriersKnown;
    return stillBetween(counted(*this, all), counted(earlier, all), atNs - earlier.atNs, all);
}

CallProgress::CallProgress(pid_t group, pid_t except)
    : m_group(group), m_except(except), m_office(groupActivity(group)), m_ours(processActivity(::getpid(), except))
{
}

bool CallProgress::moved()
{
    Activity office = groupActivity(m_group);
    Activity ours = processActivity(::getpid(), m_except);
    // Our own threads count only where they carry the call's answer: the others neither carry nor block it.
    // Without a bridge's threads to tell them, any of ours busy counts.
    const bool oursMoved = ours.carriersKnown ? !ours.carriersStillSince(m_ours) : ours.busy || m_ours.busy;
    const bool officeMoved = !office.carriersStillSince(m_office);
    m_office = std::move(office);
    m_ours = std::move(ours);
    // Of the office's other threads only a wait for the disk counts (work the call may wait for): one that
    // does a small thing on a timer or at each event, however often, and however long a loaded computer
    // makes it wait for a processor before, never carries a call on.
    const bool others = std::any_of(m_office.each.begin(), m_office.each.end(),
                                    [](const Activity::Thread& t) { return !t.carries && t.disk; });
    return officeMoved || oursMoved || others;
}

bool CallProgress::callBusy() const
{
    const bool all = !m_office.carriersKnown;
    return std::any_of(m_office.each.begin(), m_office.each.end(),
                       [all](const Activity::Thread& t) { return (all || t.callRuns) && t.busy; });
}

bool CallProgress::waitsAnswer() const
{
    if (!m_office.carriersKnown)
        return true;
    return std::any_of(m_office.each.begin(), m_office.each.end(),
                       [](const Activity::Thread& t) { return t.callRuns && t.waitsAnswer; });
}

// The process of the local X server that DISPLAY names, as its socket tells; 0 for a display over the
// network or one that cannot be reached.
pid_t displayServer()
{
    static const QRegularExpression local(QStringLiteral("^(?:unix)?:(\\d+)(?:\\.\\d+)?$"));
    const QRegularExpressionMatch m = local.match(qEnvironmentVariable("DISPLAY"));
    if (!m.hasMatch())
        return 0;
    const QByteArray path = "/tmp/.X11-unix/X" + m.captured(1).toLatin1();
    // The server listens on the abstract name first, and on the file.
    for (const bool abstract : {true, false}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const int offset = abstract ? 1 : 0;
        std::memcpy(addr.sun_path + offset, path.constData(), size_t(path.size()));
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        ucred peer{};
        socklen_t peerLength = sizeof peer;
        const bool found = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0
            && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0 && peer.pid > 0;
        ::close(fd);
        if (found)
            return peer.pid;
    }
    return 0;
}

CallWatch::CallWatch() : m_stallMs(kCallStallMs), m_busyMs(kCallBusyMs) {}

CallWatch::~CallWatch()
{
    {
        std::lock_guard l(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    leaveUnreleased(std::move(m_desktop));
}

void CallWatch::setStallMs(int ms)
{
    m_stallMs = ms > 0 ? ms : kCallStallMs;
}

void CallWatch::setBusyMs(int ms)
{
    m_busyMs = ms > 0 ? ms : kCallBusyMs;
}

void CallWatch::arm(pid_t group, const Reference<css::frame::XDesktop2>& desktop, pid_t display)
{
    {
        std::lock_guard l(m_mutex);
        m_group = group;
        m_display = display;
        m_desktop = desktop;
        m_killed = 0;
        m_window = {};
        m_busy = {};
        m_action = {};
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

bool CallWatch::killed(pid_t group)
{
    std::lock_guard l(m_mutex);
    return group > 0 && m_killed == group;
}

// False unless the main thread (whose id is the process's) sits in a futex wait; its context
// switches so far then go to switches.
bool CallWatch::mainWaits(quint64& switches)
{
    const QString task = QStringLiteral("/proc/self/task/%1/").arg(::getpid());
    const QByteArray call = readProc(task + QStringLiteral("syscall"));
    if (call.split(' ').value(0).toLongLong() != SYS_futex || call.startsWith("running"))
        return false;
    switches = 0;
    for (const QByteArray& line : readProc(task + QStringLiteral("status")).split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
    }
    return true;
}

bool CallWatch::stillWaits(quint64 switches)
{
    quint64 now = 0;
    return mainWaits(now) && now == switches;
}

// A call that needs the office's global lock, from a thread of its own: true when it answered before what
// carries calls had done nothing for the probe's wait.
bool CallWatch::officeAnswers(const Reference<css::frame::XDesktop2>& desktop, CallProgress& progress, pid_t display)
{
    if (!desktop.is())
        return false;
    auto answered = std::make_shared<std::atomic<int>>(0);
    std::thread([desktop, answered] {
        try {
            desktop->getCurrentFrame();
            *answered = 1;
        } catch (...) {
            *answered = 2;
        }
    }).detach();
    Activity drawn = processActivity(display);
    QElapsedTimer all;
    all.start();
    waitWhileWorking([&] { return *answered != 0 || stopping(); },
                     [&] {
                         const Activity drawnNow = processActivity(display);
                         // The display server's work counts only while the office waits for it, and a while.
                         const bool drawing = !drawnNow.stillSince(drawn);
                         drawn = drawnNow;
                         const bool moved = progress.moved();
                         return moved || (drawing && progress.waitsAnswer() && all.elapsed() < kDisplayWorkMs);
                     },
                     kProbeWaitMs, 0, kProbeLookMs);
    return *answered == 1;
}

bool CallWatch::stopping()
{
    std::lock_guard l(m_mutex);
    return m_stopping;
}

void CallWatch::run()
{
    std::unique_lock l(m_mutex);
    std::unique_ptr<CallProgress> progress; // of the main thread's wait, the watch's alone
    while (!m_stopping) {
        const int stall = m_stallMs;
        m_wake.wait_for(l, std::chrono::milliseconds(qBound(50, stall / 4, 1000)));
        if (m_stopping)
            break;
        if (const quint64 actions = m_actions; actions != m_actionSeen || !m_spanActions) {
            m_action = {};
            m_actionSeen = actions;
        }
        const pid_t group = m_group;
        if (group <= 0 || m_killed == group) {
            m_window = {};
            m_busy = {};
            m_action = {};
            progress.reset();
            continue;
        }
        l.unlock();
        quint64 switches = 0;
        const bool waits = mainWaits(switches);
        bool moved = true;
        if (!waits)
            progress.reset();
        else if (!progress || progress->group() != group)
            progress = std::make_unique<CallProgress>(group, pid_t(::gettid()));
        else
            moved = progress->moved();
        l.lock();
        if (group != m_group)
            continue;
        if (!waits) {
            m_window = {};
            m_busy = {};
            continue;
        }
        Window now;
        now.mainSwitches = switches;
        now.runNs = progress->office().runNs;
        now.callBusy = progress->callBusy();
        if (spins(now)) {
            if (stillWaits(now.mainSwitches))
                end(group,
                    QStringLiteral("kept working through one %1 for %2 s")
                        .arg(m_action.open ? QStringLiteral("action") : QStringLiteral("call"))
                        .arg(m_busyMs / 1000.0));
            continue;
        }
        if (!m_window.open || now.mainSwitches != m_window.mainSwitches || moved) {
            m_window = now;
            m_window.open = true;
            m_window.since.start();
            continue;
        }
        if (m_window.since.elapsed() < stall)
            continue;
        const Reference<css::frame::XDesktop2> desktop = m_desktop;
        const pid_t display = m_display;
        const quint64 judged = m_window.mainSwitches;
        l.unlock();
        const bool answers = officeAnswers(desktop, *progress, display);
        l.lock();
        m_window = {};
        if (group != m_group)
            continue;
        if (answers) {
            ++m_spared;
            continue;
        }
        // The call may have returned meanwhile: its office answered it after all.
        if (stillWaits(judged))
            end(group, QStringLiteral("answered no call for %1 s and did nothing at all").arg(stall / 1000.0));
    }
}

void CallWatch::BusyClock::start(quint64 runNs)
{
    *this = {};
    open = true;
    lastNs = runNs;
    since.start();
}

// The share counts, not each look: a spinning office may get no processor for a second on a loaded computer
// or behind a busy display server.
bool CallWatch::BusyClock::spent(quint64 runNs, bool callBusy, qint64 limit)
{
    // A thread of the group that ended takes its time out of the sum: only growth counts.
    if (runNs > lastNs)
        used += runNs - lastNs;
    lastNs = runNs;
    const qint64 at = since.elapsed();
    looks.push_back({at, used, callBusy});
    while (looks.size() > 1 && at - looks[1].atMs >= limit)
        looks.pop_front();
    const Look& from = looks.front();
    if (at - from.atMs < limit)
        return false;
    const auto busyLooks = std::count_if(looks.begin() + 1, looks.end(), [](const Look& l) { return l.callBusy; });
    return qint64(used - from.used) / 1000000 * kSpinShare >= at - from.atMs
        || qint64(busyLooks) * 4 >= qint64(looks.size() - 1) * kSpinLookQuarters;
}

// m_mutex held: true once the main thread's wait, or the action it belongs to, has spent the busy limit on an
// office that works. Our other threads' work tells nothing about the office's.
bool CallWatch::spins(const Window& now)
{
    if (!m_busy.open || now.mainSwitches != m_busySwitches) {
        m_busy.start(now.runNs);
        m_busySwitches = now.mainSwitches;
    }
    const qint64 limit = m_busyMs;
    bool spent = m_busy.spent(now.runNs, now.callBusy, limit);
    if (m_action.open)
        spent = m_action.spent(now.runNs, now.callBusy, limit) || spent;
    else if (m_spanActions && m_busy.since.elapsed() >= limit / kHeldPart)
        m_action = m_busy; // from this call's start
    return spent;
}

// Kills the office's group, m_mutex held: the waiting call fails, the next use starts a new office. What
// the main thread reads without the mutex is set before the kill: the waiting call fails as soon as the
// office is gone, and may ask before this thread runs again.
void CallWatch::end(pid_t group, const QString& why)
{
    std::fprintf(stderr, "quor: the office (process group %d) %s: ended it\n", int(group), qPrintable(why));
    m_killed = group;
    m_window = {};
    m_busy = {};
    m_action = {};
    ++m_ended;
    m_untold = true;
    ::kill(-group, SIGKILL);
}

} // namespace quor::office
