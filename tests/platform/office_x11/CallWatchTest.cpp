// The second line against an office that stopped answering, with a real modal dialog of the office on
// screen: a call of ours that opened it waits, and the office uses no processor time, exactly as a stopped
// office would. The watch must tell the two apart. The office of DocPaneTest.cpp serves these too.
#include "platform/office/CallWatch_p.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"
#include "platform/office/UnoBridge_p.h"
#include "support/OfficeSpin.h"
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

#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <sched.h>
#include <sys/resource.h>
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

// Keeps every processor of the computer and a thread of this program working until it goes: an office
// that spins then gets less than a whole processor, and the program's own threads use processor time too,
// as the bridge's and Qt's do.
class Load {
public:
    Load()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            m_hogs.push_back(std::make_unique<QProcess>());
            m_hogs.back()->start(QStringLiteral("/bin/sh"), {"-c", "while :; do :; done"});
        }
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
        for (const auto& hog : m_hogs) {
            hog->kill();
            hog->waitForFinished(10000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_hogs;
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
            start(QStringLiteral("while :; do :; done"), officeGroup > 0 ? std::min(i, officeCpu) : -1);
        start(QStringLiteral("while :; do dd if=/dev/zero of=%1/load bs=1M count=64 conv=fsync 2>/dev/null; done")
                  .arg(m_dir.path()),
              -1);
        if (officeGroup > 0)
            squeeze(officeGroup, officeCpu);
    }
    ~LoadedComputer()
    {
        for (const auto& p : m_programs) {
            ::kill(-pid_t(p->processId()), SIGKILL); // each leads a session and group of its own
            p->waitForFinished(10000);
        }
    }
    LoadedComputer(const LoadedComputer&) = delete;
    LoadedComputer& operator=(const LoadedComputer&) = delete;

private:
    // Runs a shell loop in a session of its own, on one processor (cpu >= 0) or any.
    void start(const QString& loop, int cpu)
    {
        auto p = std::make_unique<QProcess>();
        p->setChildProcessModifier([cpu] {
            ::setsid();
            if (cpu >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                ::sched_setaffinity(0, sizeof set, &set);
            }
        });
        p->start(QStringLiteral("/bin/sh"), {"-c", loop});
        p->waitForStarted(10000);
        m_programs.push_back(std::move(p));
    }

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

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// A document shown in a pane of a window of ours, as the program's preview shows one. The office then has
// windows, and its selection manager, started with the frame's drop target, may ask the display server
// every second who owns the clipboard (when it does is the office's own affair).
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

// True once a thread of the office's group has woken on its own timer in each of three seconds in a row,
// as the selection manager does; false once over() holds (or after two minutes).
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

class CallWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xprop")));
        OfficeApp::instance().ensureRunning();
        ASSERT_FALSE(OfficeApp::instance().headless());
        scripts = watchScripts();
        ask = scripts->getScript("vnd.sun.star.script:QuorWatchTest.Asks.Ask?language=Basic&location=application");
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

    // Keeps the office working inside a call of ours for ms milliseconds; empty, or the error it failed with.
    static QString spin(int ms) { return test::spinOffice(ms); }

    Reference<css::script::provider::XScriptProvider> scripts;
    Reference<css::script::provider::XScript> ask;
};

// The teacher reads the box longer than the watch's limits: the watch looks, finds the office answering
// its own call, and lets it be; the office, idle behind the box, is not taken for one that spins. The box
// answered, the call returns the button. So it is with a document on screen beside the box.
class ModalDialogTest : public CallWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModalDialogTest, AModalDialogOnScreenIsNotEnded)
{
    std::unique_ptr<ShownPane> pane;
    if (GetParam())
        pane = std::make_unique<ShownPane>();
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    // Far above what showing the box costs the office, far below the time the box stays.
    constexpr int kBusyMs = 10000;
    app.setCallBusyMs(kBusyMs);
    bool judged = false;
    const Asked asked = askWhile([&](const QString& window, const std::atomic<bool>& returned) {
        // Two verdicts from now (the second one began with the box on screen), and the box on screen for
        // twice the busy limit.
        const int before = app.stalledOfficesSpared();
        QElapsedTimer shown;
        shown.start();
        judged = waitOffMain([&] {
            return app.stalledOfficesEnded() > ended
                || (app.stalledOfficesSpared() >= before + 2 && shown.elapsed() > 2 * kBusyMs);
        });
        answerBox(window, returned);
    });
    EXPECT_EQ(app.stalledOfficesEnded(), ended) << "the office was ended";
    ASSERT_FALSE(asked.endedByTest) << "the box could not be answered";
    ASSERT_TRUE(std::holds_alternative<int>(asked.result)) << std::get<QString>(asked.result).toStdString();
    ASSERT_FALSE(asked.window.isEmpty()) << "no message box on screen";
    EXPECT_TRUE(judged) << "the watch never judged the wait";
    EXPECT_EQ(std::get<int>(asked.result), 1); // OK
    EXPECT_TRUE(app.answers());
    EXPECT_EQ(app.generation(), gen);
}

INSTANTIATE_TEST_SUITE_P(Windows, ModalDialogTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "DocumentShown" : "NoWindow";
                         });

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
            scripts = watchScripts();
            ask = scripts->getScript("vnd.sun.star.script:QuorWatchTest.Asks.Ask?language=Basic&location=application");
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
// is loaded, which gives the office less than a whole processor.
TEST_F(CallWatchTest, AnOfficeWorkingThroughACallIsEnded)
{
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    app.setCallBusyMs(3000);
    QString failure;
    {
        const Load load;
        failure = spin(30000); // far beyond the limit: the call must not wait for it
    }
    EXPECT_TRUE(failure.contains(QStringLiteral("办公软件已不再响应"))) << failure.toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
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
// watch either, so it is ended, the call fails saying so, and the next use starts a new office. The
// display server may be kept busy by another program meanwhile: that must not keep the office alive.
class StoppedOfficeTest : public CallWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedOfficeTest, WithADialogOnScreenIsEnded)
{
    const bool busyDisplay = GetParam();
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    const qint64 group = app.processId();
    const Asked asked = askWhile([&](const QString&, const std::atomic<bool>&) {
        QProcess busy;
        if (busyDisplay)
            busy.start(QStringLiteral("/bin/sh"), {"-c", "while :; do xdotool getmouselocation >/dev/null 2>&1; done"});
        ::kill(pid_t(-group), SIGSTOP);
        // A watch that never ends it would leave the call waiting for good: the test ends it then.
        if (!waitOffMain([&] { return app.stalledOfficesEnded() > ended; }))
            ::kill(pid_t(-group), SIGKILL);
        busy.kill();
        busy.waitForFinished(10000);
    });
    ASSERT_FALSE(asked.window.isEmpty()) << "no message box on screen";
    ASSERT_TRUE(std::holds_alternative<QString>(asked.result)) << "the call returned from a stopped office";
    EXPECT_TRUE(std::get<QString>(asked.result).contains(QStringLiteral("办公软件已不再响应")))
        << std::get<QString>(asked.result).toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
    app.setCallStallMs(0);
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
}

// An office that waits for good inside a call of ours, holding its global lock (here for a program it
// started that never ends, as a deadlock between its own threads would): nothing that could carry the call
// on changes, so it is ended within the limit and a few seconds, the call fails saying so, and the next use
// starts a new office. So it is with a document on screen, as the program shows one, while a thread of the
// office's group wakes every second on its own timer to do the same small thing, as the office's selection
// manager can (here the program the office waits for: it looks at an empty file every second).
class WaitingOfficeTest : public CallWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WaitingOfficeTest, AnOfficeWaitingForGoodInsideACallIsEnded)
{
    const bool withWindows = GetParam();
    OfficeApp& app = OfficeApp::instance();
    const quint64 gen = app.generation();
    const int ended = app.stalledOfficesEnded();
    const auto group = pid_t(app.processId());
    std::unique_ptr<ShownPane> pane;
    if (withWindows)
        pane = std::make_unique<ShownPane>();
    const Reference<css::script::provider::XScript> hang =
        scripts->getScript(OUString::createFromAscii(withWindows ? "vnd.sun.star.script:QuorWatchTest.Asks.HangWaking?"
                                                                   "language=Basic&location=application"
                                                                 : "vnd.sun.star.script:QuorWatchTest.Asks.Hang?"
                                                                   "language=Basic&location=application"));
    // Long enough to see the office wake while it waits.
    app.setCallStallMs(8000);
    std::atomic<bool> returned{false};
    bool endedByTest = false;
    bool wokeWhileWaiting = false;
    std::thread alongside([&] {
        // For as long as the call waits: the waking program starts when the office has run the routine,
        // which a busy computer may delay by seconds.
        wokeWhileWaiting = withWindows && officeWakesEverySecond(group, [&] { return bool(returned); });
        if (!waitOffMain([&] { return bool(returned); }, 120000)) {
            endedByTest = true;
            ::kill(-group, SIGKILL);
        }
    });
    QElapsedTimer t;
    t.start();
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
    const qint64 took = t.elapsed();
    returned = true;
    alongside.join();
    app.setCallStallMs(0);
    pane.reset();
    EXPECT_FALSE(endedByTest) << "the watch left the office waiting";
    EXPECT_TRUE(failure.contains(QStringLiteral("办公软件已不再响应"))) << failure.toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended + 1);
    EXPECT_LT(took, 20000) << "the limit was 8 s";
    EXPECT_EQ(wokeWhileWaiting, withWindows) << "no thread of the office woke every second";
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
}

INSTANTIATE_TEST_SUITE_P(Windows, WaitingOfficeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "DocumentShown" : "NoWindow";
                         });

INSTANTIATE_TEST_SUITE_P(Display, StoppedOfficeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "DisplayKeptBusy" : "DisplayIdle";
                         });

} // namespace
