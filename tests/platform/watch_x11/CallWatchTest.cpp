// The second line against an office that stopped answering, with a real modal dialog of the office on
// screen: a call of ours that opened it waits, and the office uses no processor time, exactly as a stopped
// office would. The watch must tell the two apart. The office of DocPaneTest.cpp serves these too.
#include "platform/office/CallWatch_p.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"
#include "platform/office/UnoBridge_p.h"
#include "support/OfficeSpin.h"
#include "support/OfficeTestEnv.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <com/sun/star/script/provider/XScript.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace quor;
using namespace quor::office;
namespace css = ::com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using ::rtl::OUString;

namespace {

const char* const kTitle = "QuorWatchAsk";

// A Basic function in the office: Ask shows a message box with OK and Cancel and answers the button.
Reference<css::script::provider::XScriptProvider> watchScripts()
{
    const QString asks = QStringLiteral("Function Ask() As Integer\n"
                                        "    Ask = MsgBox(\"?\", 1, \"QuorWatchAsk\")\n"
                                        "End Function\n"
                                        "Sub Hang\n"
                                        "    Shell(\"/bin/sleep\", 0, \"600\", True)\n"
                                        "End Sub\n"
                                        "Sub HangWaking\n"
                                        "    Shell(\"/usr/bin/tail\", 0, \"-s 1 -f /dev/null\", True)\n"
                                        "End Sub\n");
    return uno::installBasic(QStringLiteral("QuorWatchTest"), {{QStringLiteral("Asks"), asks}});
}

// Runs an outside program, ending it after ten seconds.
void runBounded(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

// The X window of the message box once it is on screen; empty when the call ended first, or the box did not
// come within three minutes (the bound of a test that cannot go on, not a measure of speed).
QString dialogWindow(const std::atomic<bool>& callEnded)
{
    QElapsedTimer t;
    t.start();
    while (!callEnded && t.elapsed() < 180000) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", kTitle});
        if (!p.waitForFinished(10000))
            p.kill();
        const QString id = QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!id.isEmpty())
            return id;
        QThread::msleep(100);
    }
    return {};
}

// Waits (on a thread of the test, while the main thread sits in the call) until done() holds; false
// after three minutes, far beyond what the watch needs on a loaded computer. The waits are long and rare:
// a thread of this program that keeps working would itself keep the watch from judging a stopped office.
bool waitOffMain(const std::function<bool()>& done, int ms = 180000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(500);
    }
    return true;
}

// Answers the box with Return, as the teacher does, until the call has returned. The box is on screen a
// moment before it takes keys, and a key that comes then is lost: the teacher presses again. And the office
// may close the box yet leave the call waiting: the box runs on the office's thread of our call, which can
// sleep through the closing key that the office's main thread took, until the next event reaches the
// office (the teacher's pointer over one of its windows). A property set on the box's window, unmapped or
// not, is such an event; one goes every half second. Gives up after a minute.
void answerBox(const QString& window, const std::atomic<bool>& returned)
{
    QElapsedTimer t;
    t.start();
    for (int round = 0; !returned && t.elapsed() < 60000; ++round) {
        if (round % 6 == 0)
            runBounded(QStringLiteral("xdotool"), {"windowfocus", window, "key", "Return"});
        runBounded(QStringLiteral("xprop"),
                   {"-id", window, "-f", "_QUOR_WAKE", "32c", "-set", "_QUOR_WAKE", QString::number(round)});
        QThread::msleep(500);
    }
}

// A shell loop in a session of its own, on one processor (cpu >= 0) or any, until the object goes.
class ShellLoop {
public:
    explicit ShellLoop(const QString& loop, int cpu = -1)
    {
        m_process.setChildProcessModifier([cpu] {
            ::setsid();
            if (cpu >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                ::sched_setaffinity(0, sizeof set, &set);
            }
        });
        m_process.start(QStringLiteral("/bin/sh"), {"-c", loop});
        m_process.waitForStarted(10000);
    }
    ~ShellLoop()
    {
        ::kill(-pid_t(m_process.processId()), SIGKILL); // the loop's session leads a group of its own
        m_process.waitForFinished(10000);
    }
    ShellLoop(const ShellLoop&) = delete;
    ShellLoop& operator=(const ShellLoop&) = delete;

private:
    QProcess m_process;
};

// Keeps every processor of the computer and a thread of this program working until it goes: an office
// that spins then gets less than a whole processor, and the program's own threads use processor time too,
// as the bridge's and Qt's do.
class Load {
public:
    Load()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i)
            m_hogs.push_back(std::make_unique<ShellLoop>(QStringLiteral("while :; do :; done")));
        m_ours = std::thread([this] {
            volatile quint64 n = 0;
            while (!m_stop)
                n = n + 1;
        });
    }
    ~Load()
    {
        m_stop = true;
        m_ours.join();
    }

private:
    std::vector<std::unique_ptr<ShellLoop>> m_hogs;
    std::atomic<bool> m_stop{false};
    std::thread m_ours;
};

// A loaded computer: a busy loop on every processor, each a program of its own (the scheduler shares a
// processor among programs, not among their threads), and a writer that keeps the disk busy with synced
// writes. The office then gets the share a busy teacher's computer gives it. Given an office's group, the
// office is squeezed further: kept on one processor with more busy loops, in the smallest share of it, so
// it waits for a processor or the disk most of the time, for seconds while it works.
class LoadedComputer {
public:
    // besideOffice: the busy loops on the office's processor, beside those on every processor.
    explicit LoadedComputer(pid_t officeGroup = 0, int besideOffice = 0)
    {
        const int cpus = QThread::idealThreadCount();
        const int officeCpu = cpus - 1;
        for (int i = 0; i < cpus + besideOffice; ++i)
            m_loops.push_back(std::make_unique<ShellLoop>(QStringLiteral("while :; do :; done"),
                                                          officeGroup > 0 ? std::min(i, officeCpu) : -1));
        m_loops.push_back(std::make_unique<ShellLoop>(
            QStringLiteral("while :; do dd if=/dev/zero of=%1/load bs=1M count=64 conv=fsync 2>/dev/null; done")
                .arg(m_dir.path())));
        if (officeGroup > 0)
            squeeze(officeGroup, officeCpu);
    }
    LoadedComputer(const LoadedComputer&) = delete;
    LoadedComputer& operator=(const LoadedComputer&) = delete;

private:
    // Every thread of the office's group onto one processor at the lowest priority, and its session's
    // share of the processor (where the scheduler groups by session) at the lowest too. Threads it makes
    // later inherit both.
    static void squeeze(pid_t group, int cpu)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (::getpgid(pid.toInt()) != group || pid.toInt() == group)
                continue;
            QFile autogroup(QStringLiteral("/proc/%1/autogroup").arg(pid));
            if (autogroup.open(QIODevice::WriteOnly))
                autogroup.write("19");
            for (const QString& tid :
                 QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                ::sched_setaffinity(tid.toInt(), sizeof set, &set);
                ::setpriority(PRIO_PROCESS, id_t(tid.toInt()), 19);
            }
        }
    }

    QTemporaryDir m_dir; // outlives the writer
    std::vector<std::unique_ptr<ShellLoop>> m_loops;
};

// Another program keeps the display server busy.
const QString kDisplayKeptBusy = QStringLiteral("while :; do xdotool getmouselocation >/dev/null 2>&1; done");

// The display server answers slowly while the object lives: stopped for 90 ms of every 100 ms, as a loaded
// or distant one keeps a program waiting for each answer. Only a display server of this test's own session
// (the one of its own that an x11 test runs on) is slowed.
class SlowDisplay {
public:
    SlowDisplay() : m_server(displayServer())
    {
        if (m_server > 0 && ::getsid(m_server) == ::getsid(0))
            m_loop = std::make_unique<ShellLoop>(
                QStringLiteral("while :; do kill -STOP %1; sleep 0.09; kill -CONT %1; sleep 0.01; done").arg(m_server));
    }
    ~SlowDisplay()
    {
        m_loop.reset();
        if (m_server > 0)
            ::kill(m_server, SIGCONT);
    }
    bool slowed() const { return m_loop != nullptr; }

private:
    pid_t m_server;
    std::unique_ptr<ShellLoop> m_loop;
};

// A document shown in a pane of a window of ours, as the program's preview shows one. The office then has
// windows, and a selection manager for them.
class ShownPane {
public:
    ShownPane()
    {
        m_path = m_dir.filePath(QStringLiteral("shown.rtf"));
        QFile f(m_path);
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Noto Serif CJK SC;}}\\u39064?\\u30446?\\par}\n");
        f.close();
        m_pane = new DocPane(&m_window);
        m_pane->setGeometry(0, 0, 600, 400);
        m_window.resize(600, 400);
        m_window.show();
        QApplication::processEvents();
        m_pane->load(m_path);
        // The teacher clicks into it: the office's view takes the focus, its text cursor blinks.
        const QPoint c = m_pane->mapToGlobal(QPoint(300, 200));
        runBounded(QStringLiteral("xdotool"),
                   {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
        QApplication::processEvents();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QWidget m_window;
    DocPane* m_pane = nullptr;
};

// While the object lives, a new office whose selection manager, once the office has a window, asks the
// display server every second who owns the clipboard, as it does for as long as the office runs when its
// thread won a race at its start (a loaded computer leaves some offices so): the thread gets its start
// before the office goes on. The office the object started gives way to one of the usual kind at its end.
class ClipboardPollingOffice {
public:
    ClipboardPollingOffice()
    {
        OfficeApp& app = OfficeApp::instance();
        app.quit();
        const QByteArray preloaded = qgetenv("LD_PRELOAD");
        qputenv("LD_PRELOAD", QUOR_SLOW_THREAD_START);
        app.ensureRunning();
        if (preloaded.isEmpty())
            qunsetenv("LD_PRELOAD");
        else
            qputenv("LD_PRELOAD", preloaded);
        m_generation = app.generation();
    }
    ~ClipboardPollingOffice()
    {
        OfficeApp& app = OfficeApp::instance();
        if (app.generation() != m_generation)
            return;
        app.quit();
        app.ensureRunning();
    }
    ClipboardPollingOffice(const ClipboardPollingOffice&) = delete;
    ClipboardPollingOffice& operator=(const ClipboardPollingOffice&) = delete;

private:
    quint64 m_generation = 0;
};

// The /proc folder of each thread of the processes of the office's group: /proc/<pid>/task/<tid>/.
QStringList groupThreadDirs(pid_t group)
{
    QStringList dirs;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (::getpgid(pid.toInt()) != group)
            continue;
        const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            dirs << tasks + tid + QLatin1Char('/');
    }
    return dirs;
}

// True once the office's selection manager has written to the display server (asked it something) in each of
// three seconds in a row; false once over() holds (or after two minutes). Its thread's name is the office's.
bool selectionManagerAsksEverySecond(pid_t group, const std::function<bool()>& over)
{
    const auto written = [group] {
        std::map<QString, quint64> bytes; // by thread
        for (const QString& dir : groupThreadDirs(group)) {
            if (!readProc(dir + QStringLiteral("comm")).startsWith("SelectionManage"))
                continue;
            for (const QByteArray& line : readProc(dir + QStringLiteral("io")).split('\n')) {
                if (line.startsWith("wchar:"))
                    bytes[dir] = line.mid(6).trimmed().toULongLong();
            }
        }
        return bytes;
    };
    QElapsedTimer t;
    t.start();
    std::map<QString, quint64> before = written();
    int inARow = 0;
    while (!over() && t.elapsed() < 120000) {
        QThread::msleep(1000);
        const std::map<QString, quint64> now = written();
        bool asked = false;
        for (const auto& [tid, bytes] : now)
            asked = asked || (before.count(tid) && bytes > before.at(tid));
        inARow = asked ? inARow + 1 : 0;
        if (inARow >= 3)
            return true;
        before = now;
    }
    return false;
}

// True once a thread of the office's group has woken on its own timer in each of three seconds in a row;
// false once over() holds (or after two minutes).
bool officeWakesEverySecond(pid_t group, const std::function<bool()>& over)
{
    QElapsedTimer t;
    t.start();
    Activity before = groupActivity(group);
    std::map<pid_t, int> woken; // seconds in a row
    while (!over() && t.elapsed() < 120000) {
        QThread::msleep(1000);
        const Activity now = groupActivity(group);
        std::map<pid_t, int> next;
        for (const Activity::Thread& th : now.each) {
            for (const Activity::Thread& was : before.each) {
                if (th.tid == was.tid && th.ownTimer && was.ownTimer && th.runNs != was.runNs)
                    next[th.tid] = woken[th.tid] + 1;
            }
            if (next[th.tid] >= 3)
                return true;
        }
        woken = next;
        before = now;
    }
    return false;
}

// True once no thread of the office's group has been running, waiting for a processor or for the disk at
// five looks in a row, a tenth of a second apart; false once over() holds.
bool settles(pid_t group, const std::function<bool()>& over)
{
    for (int still = 0; !over(); QThread::msleep(100)) {
        still = groupActivity(group).busy ? 0 : still + 1;
        if (still == 5)
            return true;
    }
    return false;
}

// True once a thread of the office that runs a call (as its runtime names them) has been running or waiting for
// a processor at ten looks in a row, a tenth of a second apart: the office spins inside a call; false once
// over() holds.
bool spinning(pid_t group, const std::function<bool()>& over)
{
    std::map<QString, int> busy; // looks in a row, by thread
    for (; !over(); QThread::msleep(100)) {
        std::map<QString, int> next;
        for (const QString& dir : groupThreadDirs(group)) {
            const QByteArray stat = readProc(dir + QStringLiteral("stat"));
            const int close = stat.lastIndexOf(')');
            const BridgeThreadName* name = bridgeThreadName(readProc(dir + QStringLiteral("comm")));
            if (close < 0 || stat.mid(close + 2, 1) != "R" || !name || !name->runsCalls)
                continue;
            next[dir] = busy[dir] + 1;
            if (next[dir] >= 10)
                return true;
        }
        busy = next;
    }
    return false;
}

// True once a process named `program` runs in the office's group (one its call started); false once over()
// holds.
bool programRuns(pid_t group, const char* program, const std::function<bool()>& over)
{
    while (!over()) {
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (::getpgid(pid.toInt()) == group
                && readProc(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == program)
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// What two looks at an office a second apart tell: only the threads that carry calls (its main thread, its
// bridge's) count, but for a timer's tick or one that came or went idle; every thread counts where none is
// known to carry.
Activity::Thread thread(pid_t tid, bool carries, quint64 runMs, bool ownTimer = false, bool busy = false)
{
    Activity::Thread t;
    t.tid = tid;
    t.carries = carries;
    t.runNs = runMs * 1000000;
    t.ownTimer = ownTimer;
    t.busy = busy;
    return t;
}

// The office's main thread, asleep on its lock.
const Activity::Thread kMain = thread(1, true, 5);

struct Between {
    const char* name;
    bool carriersKnown;
    std::vector<Activity::Thread> then;
    std::vector<Activity::Thread> now;
    bool still;
};

const Between kBetween[] = {
    {"OtherThreadRan", true, {kMain, thread(2, false, 5)}, {kMain, thread(2, false, 9)}, true},
    {"OtherThreadBusy", true, {kMain, thread(2, false, 5)}, {kMain, thread(2, false, 5, false, true)}, true},
    {"OtherThreadCame", true, {kMain}, {kMain, thread(2, false, 0)}, true},
    {"CarrierRan", true, {kMain}, {thread(1, true, 9)}, false},
    {"CarrierBusy", true, {kMain}, {thread(1, true, 5, false, true)}, false},
    {"CarrierCame", true, {kMain}, {kMain, thread(3, true, 0)}, true},
    {"CarrierCameBusy", true, {kMain}, {kMain, thread(3, true, 0, false, true)}, false},
    {"CarrierWent", true, {kMain, thread(3, true, 0)}, {kMain}, true},
    {"NoCarrierKnownAThreadWent", false, {kMain, thread(3, false, 0)}, {kMain}, false},
    {"CarrierTickedOnItsTimer", true, {thread(1, true, 5, true)}, {thread(1, true, 9, true)}, true},
    {"CarrierWorkedBetweenTicks", true, {thread(1, true, 5, true)}, {thread(1, true, 500, true)}, false},
    {"NoCarrierKnownAThreadRan", false, {kMain, thread(2, false, 5)}, {kMain, thread(2, false, 9)}, false},
};

class ActivityTest : public ::testing::TestWithParam<Between> {};

TEST_P(ActivityTest, OnlyWhatCarriesCallsCounts)
{
    const Between& c = GetParam();
    Activity then;
    Activity now;
    then.carriersKnown = now.carriersKnown = c.carriersKnown;
    then.each = c.then;
    now.each = c.now;
    then.atNs = 1000000000;
    now.atNs = 2000000000;
    EXPECT_EQ(now.carriersStillSince(then), c.still);
}

INSTANTIATE_TEST_SUITE_P(Looks, ActivityTest, ::testing::ValuesIn(kBetween),
                         [](const ::testing::TestParamInfo<Between>& p) { return std::string(p.param.name); });

// A look at the watch the moment the process group it ends is killed: the group whose kill is looked at
// (0: none), and the look.
std::atomic<pid_t> g_killLooked{0};
std::function<void()> g_atKill;

} // namespace

// Every kill of this program goes through here, to the kernel's.
extern "C" int kill(pid_t pid, int sig) noexcept
{
    const auto sent = int(::syscall(SYS_kill, pid, sig));
    if (sig == SIGKILL && pid < 0 && -pid == g_killLooked.load())
        g_atKill();
    return sent;
}

namespace {

// The call the watch cuts short fails the moment the office is gone, and may ask at once whether the watch
// ended it (a failed call says so in its place): everything it asks is known before the kill, though the
// watch's thread may get no processor again for a while after it. The group here is a child that sleeps
// while the main thread waits on a lock, as on a call of a stopped office.
TEST(CallWatchEndTest, TheEndIsKnownBeforeTheOfficeGoes)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0);
        for (;;)
            ::pause();
    }
    ::setpgid(child, child);
    CallWatch watch;
    watch.setStallMs(200);
    int endedAtKill = -1;
    bool untoldAtKill = false;
    std::mutex m;
    std::condition_variable killed;
    bool wasKilled = false;
    g_atKill = [&] {
        endedAtKill = watch.ended();
        untoldAtKill = watch.takeUntold();
        std::lock_guard l(m);
        wasKilled = true;
        killed.notify_all();
    };
    g_killLooked = child;
    watch.arm(child, {}, 0);
    {
        std::unique_lock l(m);
        // A bound for a watch that never ends it, not a measure of speed.
        killed.wait_for(l, std::chrono::minutes(1), [&] { return wasKilled; });
    }
    g_killLooked = 0;
    if (!wasKilled)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(wasKilled) << "the watch never ended a group that did nothing";
    EXPECT_EQ(endedAtKill, 1);
    EXPECT_TRUE(untoldAtKill) << "the end was not known when the group went";
    EXPECT_TRUE(watch.killed(child));
    EXPECT_FALSE(watch.takeUntold()) << "the end was to be told twice";
}

class CallWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xprop")));
        OfficeApp::instance().ensureRunning();
        ASSERT_FALSE(OfficeApp::instance().headless());
        installScripts();
    }
    void TearDown() override
    {
        OfficeApp::instance().setCallStallMs(0);
        OfficeApp::instance().setCallBusyMs(0);
        OfficeApp::instance().limitEachAction(false);
    }

    struct Asked {
        std::variant<int, QString> result; // the button, or the error the call failed with
        QString window;                    // the box's X window; empty: it never came on screen
        bool endedByTest = false;          // the call still waited after onScreen: the test ended the office
    };

    // Runs the message box from the main thread, as the program's own calls run, with the watch's limit
    // far below the time the box stays; onScreen runs on a thread of the test once the box is up, and is
    // told when the call has returned.
    Asked askWhile(const std::function<void(const QString& window, const std::atomic<bool>& returned)>& onScreen)
    {
        OfficeApp::instance().setCallStallMs(500);
        const auto group = pid_t(OfficeApp::instance().processId());
        std::atomic<bool> returned{false};
        Asked asked;
        std::thread alongside([&] {
            asked.window = dialogWindow(returned);
            if (!asked.window.isEmpty())
                onScreen(asked.window, returned);
            // A call that still waits (a box that never came or that nobody could answer) would keep the
            // test waiting for good: the test ends the office, and the call fails.
            if (!waitOffMain([&] { return bool(returned); }, 60000)) {
                asked.endedByTest = true;
                ::kill(-group, SIGKILL);
            }
        });
        try {
            Sequence<sal_Int16> outIndex;
            Sequence<Any> outArgs;
            sal_Int16 answer = -1;
            ask->invoke({}, outIndex, outArgs) >>= answer;
            asked.result = int(answer);
        } catch (...) {
            try {
                uno::rethrowAsError(QStringLiteral("询问"));
            } catch (const Error& e) {
                asked.result = e.text();
            }
        }
        returned = true;
        alongside.join();
        return asked;
    }

    // The test's Basic in the office now running.
    void installScripts()
    {
        scripts = watchScripts();
        ask = scripts->getScript("vnd.sun.star.script:QuorWatchTest.Asks.Ask?language=Basic&location=application");
    }

    // With on, an office whose selection manager polls, in place of the one running, with the test's Basic
    // in it; none otherwise.
    std::unique_ptr<ClipboardPollingOffice> pollingOffice(bool on)
    {
        if (!on)
            return nullptr;
        auto office = std::make_unique<ClipboardPollingOffice>();
        installScripts();
        return office;
    }

    // Keeps the office working inside a call of ours for ms milliseconds; empty, or the error it failed with.
    static QString spin(int ms) { return test::spinOffice(ms); }

    Reference<css::script::provider::XScriptProvider> scripts;
    Reference<css::script::provider::XScript> ask;
};

// The teacher reads the box longer than the watch's limits: the watch looks, finds the office answering
// its own call, and lets it be; the office, idle behind the box, is not taken for one that spins. The box
// answered, the call returns the button. So it is with a document on screen beside the box, and with the
// office's selection manager asking a slow display server every second who owns the clipboard.
struct Dialog {
    const char* name;
    bool windows;
    bool selectionPolledOnASlowDisplay;
};

const Dialog kDialogs[] = {
    {"NoWindow", false, false},
    {"DocumentShown", true, false},
    {"SelectionPolledOnASlowDisplay", true, true},
};

class ModalDialogTest : public CallWatchTest, public ::testing::WithParamInterface<Dialog> {};

TEST_P(ModalDialogTest, AModalDialogOnScreenIsNotEnded)
{
    const Dialog& c = GetParam();
    OfficeApp& app = OfficeApp::instance();
    const auto polling = pollingOffice(c.selectionPolledOnASlowDisplay);
    std::unique_ptr<ShownPane> pane;
    if (c.windows)
        pane = std::make_unique<ShownPane>();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    const auto group = pid_t(app.processId());
    // Far above what showing the box costs the office, far below the time the box stays.
    constexpr int kBusyMs = 10000;
    app.setCallBusyMs(kBusyMs);
    bool judged = false;
    bool polled = false;
    const Asked asked = askWhile([&](const QString& window, const std::atomic<bool>& returned) {
        // Two verdicts from now (the second one began with the box on screen), and the box on screen for
        // twice the busy limit.
        const int before = app.stalledOfficesSpared();
        QElapsedTimer shown;
        shown.start();
        const auto over = [&] {
            return app.stalledOfficesEnded() > ended
                || (app.stalledOfficesSpared() >= before + 2 && shown.elapsed() > 2 * kBusyMs);
        };
        {
            std::unique_ptr<SlowDisplay> slow;
            if (c.selectionPolledOnASlowDisplay) {
                slow = std::make_unique<SlowDisplay>();
                polled = slow->slowed() && selectionManagerAsksEverySecond(group, over);
            }
            judged = waitOffMain(over);
        }
        answerBox(window, returned);
    });
    EXPECT_EQ(app.stalledOfficesEnded(), ended) << "the office was ended";
    ASSERT_FALSE(asked.endedByTest) << "the box could not be answered";
    ASSERT_TRUE(std::holds_alternative<int>(asked.result)) << std::get<QString>(asked.result).toStdString();
    ASSERT_FALSE(asked.window.isEmpty()) << "no message box on screen";
    EXPECT_TRUE(judged) << "the watch never judged the wait";
    EXPECT_EQ(polled, c.selectionPolledOnASlowDisplay) << "the selection manager did not ask every second";
    EXPECT_EQ(std::get<int>(asked.result), 1); // OK
    EXPECT_TRUE(app.answers());
    EXPECT_EQ(app.generation(), gen);
}

INSTANTIATE_TEST_SUITE_P(Windows, ModalDialogTest, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<Dialog>& p) { return std::string(p.param.name); });

// The office on a loaded computer, showing the box inside a call of ours, idles behind the box while it
// waits for a processor or the disk now and then; the watch must not take that for a stopped office. The
// same office stopped is ended all the same, within the limit and a few seconds. The box comes up before the
// load: what is judged is the office behind it. Each run loads the computer anew over a new office;
// QUOR_LOADED_RUNS runs it more often.
TEST_F(CallWatchTest, OnALoadedComputerOnlyAStoppedOfficeIsEnded)
{
    OfficeApp& app = OfficeApp::instance();
    const int runs = std::max(1, qEnvironmentVariableIntValue("QUOR_LOADED_RUNS"));
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(stopped ? "stopped" : "working");
            app.ensureRunning();
            installScripts();
            const quint64 gen = app.generation();
            const int ended = app.stalledOfficesEnded();
            const auto group = pid_t(app.processId());
            bool endedInTime = false;
            bool judged = false;
            const Asked asked = askWhile([&](const QString& window, const std::atomic<bool>& returned) {
                {
                    const LoadedComputer load;
                    if (stopped) {
                        ::kill(-group, SIGSTOP);
                        // The limit (0.5 s), the probe's wait (3 s) and a few seconds.
                        endedInTime = waitOffMain([&] { return app.stalledOfficesEnded() > ended; }, 10000);
                        if (!endedInTime)
                            ::kill(-group, SIGKILL);
                        return;
                    }
                    // Two verdicts under the load.
                    const int before = app.stalledOfficesSpared();
                    judged = waitOffMain(
                        [&] { return app.stalledOfficesEnded() > ended || app.stalledOfficesSpared() >= before + 2; });
                }
                answerBox(window, returned);
            });
            if (stopped) {
                ASSERT_FALSE(asked.window.isEmpty()) << "no message box on screen";
                EXPECT_TRUE(endedInTime) << "the stopped office was not ended within 10 s";
                EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
                ASSERT_TRUE(std::holds_alternative<QString>(asked.result)) << "the call returned from a stopped office";
            } else {
                EXPECT_EQ(app.stalledOfficesEnded(), ended) << "the working office was ended";
                ASSERT_FALSE(asked.window.isEmpty()) << "no message box on screen";
                EXPECT_TRUE(judged) << "the watch never judged the wait";
                ASSERT_TRUE(std::holds_alternative<int>(asked.result)) << std::get<QString>(asked.result).toStdString();
                EXPECT_EQ(std::get<int>(asked.result), 1);
                EXPECT_EQ(app.generation(), gen);
            }
            // The next run starts a new office. After the watch's end the first use says so, with no window
            // to tell it.
            ::kill(-group, SIGKILL);
            app.setCallStallMs(0);
            try {
                app.ensureRunning();
            } catch (const OfficeGone&) {
                app.ensureRunning();
            }
        }
    }
}

// The names of the threads of the office's processes, as their comm files give them.
std::set<QByteArray> threadNames(pid_t group)
{
    std::set<QByteArray> names;
    for (const QString& dir : groupThreadDirs(group))
        names.insert(readProc(dir + QStringLiteral("comm")).trimmed());
    return names;
}

// The watch tells the threads that carry a call by the names the office's runtime gives them: each name it
// relies on names a thread of the running office, one with a document on screen, while a call of ours runs
// in it (a thread of the pool that runs calls lives only a while after its last). A newer office that
// renamed one fails here, loudly, before a teacher's office is ended late or while it works.
TEST_F(CallWatchTest, TheOfficeNamesTheBridgeThreadsAsTheWatchReadsThem)
{
    std::set<QByteArray> seen;
    QString failure;
    {
        const ShownPane shown;
        const auto group = pid_t(OfficeApp::instance().processId());
        std::atomic<bool> returned{false};
        std::thread alongside([&] {
            while (!returned) {
                seen.merge(threadNames(group));
                QThread::msleep(100);
            }
        });
        failure = spin(2000);
        returned = true;
        alongside.join();
    }
    // The tests after this one start from an office that never showed a pane, as they did before it.
    OfficeApp::instance().quit();
    OfficeApp::instance().ensureRunning();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QByteArray all;
    for (const QByteArray& n : seen)
        all += n + ' ';
    for (const BridgeThreadName& name : kBridgeThreadNames) {
        EXPECT_TRUE(
            std::any_of(seen.begin(), seen.end(), [&](const QByteArray& n) { return bridgeThreadName(n) == &name; }))
            << "no thread of the office is named " << name.prefix << ": the call watch no longer knows the "
            << "threads that carry a call (see the rules at the head of CallWatch.cpp); the office's threads: "
            << all.toStdString();
    }
}

// On a loaded computer the office's end takes longer than the 5 s an office that does nothing is given: it
// is waited for while it works, and ends by itself, cleanly.
TEST_F(CallWatchTest, OnALoadedComputerTheOfficeEndsByItself)
{
    OfficeApp& app = OfficeApp::instance();
    app.ensureRunning();
    QElapsedTimer t;
    {
        const LoadedComputer load(pid_t(app.processId()), 1);
        t.start();
        app.quit();
    }
    EXPECT_EQ(app.exitStatus(), 0) << "killed after " << t.elapsed() << " ms";
    app.ensureRunning();
}

// An office that keeps working inside a call of ours (as its own loop running inside ours can, for good)
// answers the watch's call between its turns: the busy limit ends it, the call fails saying so, and the
// next use starts a new office. So it does while the program's other threads work as well and the computer
// is loaded, even once the office, spinning, is squeezed to a small part of one processor: it is ended at the
// limit and a few seconds from then.
TEST_F(CallWatchTest, AnOfficeWorkingThroughACallIsEnded)
{
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    const auto group = pid_t(app.processId());
    constexpr int kLimitMs = 3000;
    app.setCallBusyMs(kLimitMs);
    QString failure;
    std::atomic<bool> returned{false};
    bool squeezed = false;
    qint64 took = -1; // from the squeeze to the verdict (a squeezed office takes its time to die)
    {
        const Load load;
        std::thread alongside([&] {
            squeezed = spinning(group, [&] { return bool(returned); });
            if (!squeezed)
                return;
            const LoadedComputer squeeze(group, 2);
            QElapsedTimer sinceSqueezed;
            sinceSqueezed.start();
            if (waitOffMain([&] { return returned || app.stalledOfficesEnded() > ended; })
                && app.stalledOfficesEnded() > ended)
                took = sinceSqueezed.elapsed();
            waitOffMain([&] { return bool(returned); });
        });
        failure = spin(30000); // far beyond the limit: the call must not wait for it
        returned = true;
        alongside.join();
    }
    ASSERT_TRUE(squeezed) << "the office never spun";
    EXPECT_TRUE(failure.contains(QStringLiteral("办公软件已不再响应"))) << failure.toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
    RecordProperty("endedAfterMs", int(took));
    EXPECT_GE(took, 0) << "not ended while squeezed";
    EXPECT_LT(took, kLimitMs + 5000) << "the limit was 3 s";
    app.setCallBusyMs(0);
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
}

// An office kept working for another client lets one call of ours through and holds the next: the teacher's
// action must wait for the busy limit once, not once for each call. Two calls of one action end the office
// at the second, before the second alone reaches the limit; the same two in two actions (the event loop
// turned between), each held short of the limit, are each given the limit and return. The second call of
// one action is held far longer, so the end comes while it waits however late the watch looks: an end after
// it returned would reach the next test instead.
class BusyActionTest : public CallWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BusyActionTest, TheLimitSpansTheCallsOfOneAction)
{
    const bool loopTurns = GetParam();
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    constexpr int kLimitMs = 12000;
    app.setCallBusyMs(kLimitMs);
    app.limitEachAction();
    QStringList failures;
    qint64 secondHeld = 0;
    for (int call = 0; call < 2 && failures.isEmpty(); ++call) {
        if (call == 1 && loopTurns)
            QCoreApplication::processEvents();
        // Two thirds of the limit; the second of one action far beyond it.
        const int ms = call == 1 && !loopTurns ? 60000 : kLimitMs * 2 / 3;
        QElapsedTimer held;
        held.start();
        if (const QString failure = spin(ms); !failure.isEmpty())
            failures << QStringLiteral("call %1: %2").arg(call + 1).arg(failure);
        secondHeld = held.elapsed();
    }
    app.limitEachAction(false);
    app.setCallBusyMs(0);
    if (loopTurns) {
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
        EXPECT_EQ(app.stalledOfficesEnded(), ended);
        EXPECT_EQ(app.generation(), gen);
    } else {
        ASSERT_EQ(failures.size(), 1) << "the office worked through both calls";
        EXPECT_TRUE(failures[0].startsWith(QStringLiteral("call 2: "))) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("办公软件已不再响应"))) << failures[0].toStdString();
        EXPECT_LT(secondHeld, kLimitMs) << "the second call was given the whole limit";
        EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
    }
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
}

INSTANTIATE_TEST_SUITE_P(Loop, BusyActionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "TurnsBetween" : "DoesNotTurn";
                         });

// The action limit set again (as each of these tests does, after another that may have failed with its
// action open) starts from no action: a call held before counts against none after, though the event loop
// never turned between them.
TEST_F(CallWatchTest, SettingTheActionLimitAgainLeavesNoActionOpen)
{
    OfficeApp& app = OfficeApp::instance();
    const int ended = app.stalledOfficesEnded();
    app.setCallBusyMs(6000);
    QStringList failures;
    for (int call = 0; call < 2; ++call) {
        app.limitEachAction(false);
        app.limitEachAction();
        if (const QString failure = spin(4000); !failure.isEmpty())
            failures << QStringLiteral("call %1: %2").arg(call + 1).arg(failure);
    }
    app.limitEachAction(false);
    app.setCallBusyMs(0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended);
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
}

// The same box on screen, but the office stops (as a deadlock inside it would): it no longer answers the
// watch either, so it is ended within the limit and a few seconds, the call fails saying so, and the next
// use starts a new office. The display server may be kept busy by another program meanwhile: that must not
// keep the office alive.
class StoppedOfficeTest : public CallWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedOfficeTest, WithADialogOnScreenIsEnded)
{
    const bool busyDisplay = GetParam();
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    const qint64 group = app.processId();
    qint64 took = -1;
    const Asked asked = askWhile([&](const QString&, const std::atomic<bool>&) {
        std::unique_ptr<ShellLoop> busy;
        if (busyDisplay)
            busy = std::make_unique<ShellLoop>(kDisplayKeptBusy);
        test::stopTestOffice();
        QElapsedTimer stopped;
        stopped.start();
        // A watch that never ends it would leave the call waiting for good: the test ends it then.
        if (waitOffMain([&] { return app.stalledOfficesEnded() > ended; }))
            took = stopped.elapsed();
        else
            ::kill(pid_t(-group), SIGKILL);
    });
    ASSERT_FALSE(asked.window.isEmpty()) << "no message box on screen";
    ASSERT_TRUE(std::holds_alternative<QString>(asked.result)) << "the call returned from a stopped office";
    EXPECT_TRUE(std::get<QString>(asked.result).contains(QStringLiteral("办公软件已不再响应")))
        << std::get<QString>(asked.result).toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
    // The limit (0.5 s), the probe's wait (3 s) and a few seconds.
    RecordProperty("endedAfterMs", int(took));
    EXPECT_GE(took, 0) << "the stopped office was not ended";
    EXPECT_LT(took, 10000);
    app.setCallStallMs(0);
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
}

// An office that waits for good inside a call of ours, holding its global lock (here for a program it
// started that never ends, as a deadlock between its own threads would): nothing that could carry the call
// on changes, so it is ended within the limit and a few seconds from then, the call fails saying so, and the
// next use starts a new office. So it is with a display server kept busy by another program, and with a
// document on screen, as the program shows one, whatever the office's other threads do meanwhile: one that
// wakes every second on its own timer to do the same small thing (here the program the office waits for: it
// looks at an empty file every second), or its selection manager asking the display server every second who
// owns the clipboard, on a display server that answers slowly or on a loaded computer.
struct Waiting {
    const char* name;
    bool windows;
    bool selectionPolled;
    bool slowDisplay;
    bool loaded;
    bool busyDisplay; // another program keeps the display server busy
};

const Waiting kWaiting[] = {
    {"NoWindow", false, false, false, false, false},
    {"NoWindowOnABusyDisplay", false, false, false, false, true},
    {"DocumentShown", true, false, false, false, false},
    {"SelectionPolledOnASlowDisplay", true, true, true, false, false},
    {"SelectionPolledOnALoadedComputer", true, true, false, true, false},
};

class WaitingOfficeTest : public CallWatchTest, public ::testing::WithParamInterface<Waiting> {};

TEST_P(WaitingOfficeTest, AnOfficeWaitingForGoodInsideACallIsEnded)
{
    const Waiting& c = GetParam();
    OfficeApp& app = OfficeApp::instance();
    const auto polling = pollingOffice(c.selectionPolled);
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    const auto group = pid_t(app.processId());
    std::unique_ptr<ShownPane> pane;
    if (c.windows)
        pane = std::make_unique<ShownPane>();
    // The program the office waits for: one that wakes every second where the office itself does not.
    const bool waking = c.windows && !c.selectionPolled;
    const char* const program = waking ? "tail" : "sleep";
    const Reference<css::script::provider::XScript> hang =
        scripts->getScript(OUString::createFromAscii(waking ? "vnd.sun.star.script:QuorWatchTest.Asks.HangWaking?"
                                                              "language=Basic&location=application"
                                                            : "vnd.sun.star.script:QuorWatchTest.Asks.Hang?"
                                                              "language=Basic&location=application"));
    // Long enough to see the office's threads wake while it waits.
    constexpr int kLimitMs = 8000;
    app.setCallStallMs(kLimitMs);
    std::atomic<bool> returned{false};
    bool endedByTest = false;
    bool hung = false;
    bool wokeWhileWaiting = false;
    bool slowed = false;
    QElapsedTimer sinceHung;
    std::thread alongside([&] {
        // The office waits from when the program runs, which a busy computer may delay by seconds.
        const auto over = [&] { return bool(returned); };
        hung = programRuns(group, program, over) && settles(group, over);
        sinceHung.start();
        {
            std::unique_ptr<SlowDisplay> slow;
            std::unique_ptr<LoadedComputer> load;
            std::unique_ptr<ShellLoop> busy;
            if (c.slowDisplay)
                slow = std::make_unique<SlowDisplay>();
            if (c.busyDisplay)
                busy = std::make_unique<ShellLoop>(kDisplayKeptBusy);
            slowed = slow && slow->slowed();
            if (c.loaded)
                load = std::make_unique<LoadedComputer>();
            if (waking)
                wokeWhileWaiting = officeWakesEverySecond(group, over);
            else if (c.selectionPolled)
                wokeWhileWaiting = selectionManagerAsksEverySecond(group, over);
            waitOffMain(over, 120000);
        }
        if (!waitOffMain([&] { return bool(returned); }, 1000)) {
            endedByTest = true;
            ::kill(-group, SIGKILL);
        }
    });
    QString failure;
    try {
        Sequence<sal_Int16> outIndex;
        Sequence<Any> outArgs;
        hang->invoke({}, outIndex, outArgs);
    } catch (...) {
        try {
            uno::rethrowAsError(QStringLiteral("等待"));
        } catch (const Error& e) {
            failure = e.text();
        }
    }
    const qint64 took = sinceHung.isValid() ? sinceHung.elapsed() : -1;
    RecordProperty("endedAfterMs", int(took));
    returned = true;
    alongside.join();
    app.setCallStallMs(0);
    pane.reset();
    ASSERT_TRUE(hung) << "the office never settled into waiting for the program it ran";
    EXPECT_FALSE(endedByTest) << "the watch left the office waiting";
    EXPECT_TRUE(failure.contains(QStringLiteral("办公软件已不再响应"))) << failure.toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
    // The limit, the probe's wait (3 s) and a few seconds, from when the office settled into its wait.
    EXPECT_LT(took, kLimitMs + 8000) << "the limit was 8 s";
    EXPECT_EQ(wokeWhileWaiting, c.windows) << "no thread of the office woke every second";
    EXPECT_EQ(slowed, c.slowDisplay) << "the display server could not be slowed";
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
}

INSTANTIATE_TEST_SUITE_P(Windows, WaitingOfficeTest, ::testing::ValuesIn(kWaiting),
                         [](const ::testing::TestParamInfo<Waiting>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Display, StoppedOfficeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "DisplayKeptBusy" : "DisplayIdle";
                         });

} // namespace
