#include "platform/office/OfficeApp.h"
#include "platform/office/CallWatch_p.h"
#include "platform/office/DocState_p.h"
#include "platform/office/OfficeEnd_p.h"
#include "platform/office/OfficeScript_p.h"
#include "platform/office/UnoBridge_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProviderFactory.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ref.hxx>

#include <QPointer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quor::office {

namespace css = ::com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using ::rtl::OUString;

namespace {

const QString kOfficeHome = QStringLiteral(QUOR_LO_HOME);
// A start is given up once the office has used no processor time for this long without taking the
// connection (a start on a busy computer takes longer but keeps working), and after the longer limit in
// any case.
constexpr int kConnectStallMs = 30000;
constexpr int kConnectLimitMs = 300000;
// An office that ends is waited for while it works (on a loaded computer its end, its profile written to a
// busy disk, takes longer), up to the limit; one that does nothing for the wait is killed.
constexpr int kTerminateWaitMs = 5000;
constexpr int kTerminateLimitMs = 120000;

QString programHome()
{
    const QString env = qEnvironmentVariable("QUOR_HOME");
    if (!env.isEmpty())
        return env;
    return QDir::homePath() + QStringLiteral("/.local/share/quor");
}

// The office's own temporary files: its Word 97 writer syncs several for each document it writes, which
// costs nothing in a folder in memory. The folder is this user's alone and one per profile, emptied
// before each start (what a killed office left) and removed after the office. Empty when the computer
// has no such folder: the office then keeps its usual one. A teacher's files never go there; ours are
// written beside their place.
QString memoryTempFolder(const QString& profile)
{
    QStringList bases;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        bases << runtime;
    bases << QStringLiteral("/dev/shm");
    for (const QString& base : bases) {
        struct statfs fs {};
        if (::statfs(QFile::encodeName(base).constData(), &fs) != 0 ||
            (fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC))
            continue;
        const QString own = base + QStringLiteral("/quor-office-") + QString::number(::getuid());
        const QByteArray ownName = QFile::encodeName(own);
        ::mkdir(ownName.constData(), 0700);
        // Another user's folder, one others can reach into, or a link to elsewhere is not ours to fill.
        struct stat st {};
        if (::lstat(ownName.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 077) != 0)
            continue;
        const QString dir =
            own + QLatin1Char('/') +
            QString::fromLatin1(QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
        QDir(dir).removeRecursively();
        if (QDir().mkpath(dir))
            return dir;
    }
    return {};
}

// Settings the office reads only at its start, written into the profile before it starts ("fuse":
// the value replaces the profile's own, its other settings stay).
void fuseProfileSetting(const QString& profile, const QString& itemPath, const QString& prop, const QString& value)
{
    const QString path = profile + QStringLiteral("/user/registrymodifications.xcu");
    const QString head = QStringLiteral("<item oor:path=\"%1\"><prop oor:name=\"%2\"").arg(itemPath, prop);
    const QString item = head + QStringLiteral(" oor:op=\"fuse\"><value>%1</value></prop></item>").arg(value);
    QString xml;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        xml = QString::fromUtf8(in.readAll());
    in.close();
    const QRegularExpression existing(QRegularExpression::escape(head) + QStringLiteral("[^>]*>.*?</prop></item>"));
    if (xml.contains(item))
        return;
    if (xml.contains(existing)) {
        xml.replace(existing, item);
    } else if (xml.contains(QStringLiteral("</oor:items>"))) {
        xml.replace(QStringLiteral("</oor:items>"), item + QStringLiteral("\n</oor:items>"));
    } else {
        xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n") +
              item + QStringLiteral("\n</oor:items>\n");
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    // Without a setting the office still works (in English, saving its own format): not worth
    // refusing to start over.
    if (out.open(QIODevice::WriteOnly) && out.write(xml.toUtf8()) == xml.toUtf8().size())
        out.commit();
}

// The office's dialogs and messages speak the program's language (its Chinese language pack), and
// the documents the programs make are Word documents: a new text document's 保存 offers Word 97.
const QString kUiLocale = QStringLiteral("zh-CN");
const QString kWordDefaultFilter = QStringLiteral("MS Word 97");

// The profile's Basic libraries hold nothing but ours, which each start installs anew: they go before the
// office reads them, so that a library marked read-only or a library folder gone (the office would refuse
// our modules, or stop on its own error box) never reaches it.
void clearBasicLibraries(const QString& profile)
{
    const QString basic = profile + QStringLiteral("/user/basic");
    if (!QFileInfo::exists(basic))
        return;
    // A folder made read-only keeps its files: it is made writable first.
    QFile::setPermissions(basic, QFile::permissions(basic) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    QDirIterator it(basic, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile::setPermissions(dir, QFile::permissions(dir) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    }
    if (!QDir(basic).removeRecursively())
        throw Error(QStringLiteral("无法清理办公软件配置目录中的脚本库：%1").arg(basic));
}

// The office's version as its installation states it ("7.4"); empty when it cannot be read.
QString installedVersion()
{
    QFile f(kOfficeHome + QStringLiteral("/share/registry/main.xcd"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression value(
        QStringLiteral("<prop oor:name=\"ooSetupVersion\">\\s*<value>([0-9.]+)</value>"));
    return value.match(QString::fromUtf8(f.readAll())).captured(1);
}

void prepareProfile(const QString& profile)
{
    clearBasicLibraries(profile);
    // Written anew for each start, before the office can read it: a profile from an older program gets the
    // current code.
    uno::installCountScript(profile);
    // A profile that has not recorded the office's version makes the office run its graphics self-test
    // as it starts: seconds of drawing for the display server, which a loaded computer leaves a small share
    // of a processor, so that the first document's window, waiting for the display server inside our call,
    // waits for all of it (minutes). Recorded before the office reads it, a new profile's first start
    // skips it too.
    if (const QString version = installedVersion(); !version.isEmpty())
        fuseProfileSetting(profile, QStringLiteral("/org.openoffice.Setup/Product"),
                           QStringLiteral("ooSetupLastVersion"), version);
    fuseProfileSetting(profile, QStringLiteral("/org.openoffice.Office.Linguistic/General"), QStringLiteral("UILocale"),
                       kUiLocale);
    fuseProfileSetting(profile,
                       QStringLiteral("/org.openoffice.Setup/Office/Factories/"
                                      "org.openoffice.Setup:Factory['com.sun.star.text.TextDocument']"),
                       QStringLiteral("ooSetupFactoryDefaultFilter"), kWordDefaultFilter);
}

// Messages written to the office over the bridge: calls, their replies to the office's calls back, and
// releases of its objects. One write per message; a call that waits for its reply is one round trip.
std::atomic<quint64> g_messagesSent{0};
// Requests the office sent us once the bridge was set up: calls on objects of ours and their releases.
std::atomic<quint64> g_callsFromOffice{0};

// The pipe to the office, counting the messages the bridge writes on it and the requests it reads.
class CountingConnection : public cppu::WeakImplHelper1<css::connection::XConnection> {
public:
    explicit CountingConnection(const Reference<css::connection::XConnection>& inner) : m_inner(inner) {}

    // The bridges' own negotiation is over once our first call has its answer.
    void countRequests() { m_counting = true; }

    sal_Int32 SAL_CALL read(css::uno::Sequence<sal_Int8>& data, sal_Int32 bytes) override
    {
        const sal_Int32 n = m_inner->read(data, bytes);
        // The bridge's one reader alternates: a block header of 8 bytes, then the block, which the office's
        // bridge fills with one message. A message's first byte: bit 7 a long header, whose bit 6 marks a
        // request; a short header is always a request.
        if (m_inBlock && n > 0 && m_counting) {
            const auto flags = quint8(data[0]);
            if ((flags & 0x80) == 0 || (flags & 0x40) != 0)
                g_callsFromOffice.fetch_add(1, std::memory_order_relaxed);
        }
        m_inBlock = !m_inBlock;
        return n;
    }
    void SAL_CALL write(const css::uno::Sequence<sal_Int8>& data) override
    {
        g_messagesSent.fetch_add(1, std::memory_order_relaxed);
        m_inner->write(data);
    }
    void SAL_CALL flush() override { m_inner->flush(); }
    void SAL_CALL close() override { m_inner->close(); }
    OUString SAL_CALL getDescription() override { return m_inner->getDescription(); }

private:
    Reference<css::connection::XConnection> m_inner;
    std::atomic<bool> m_counting{false};
    bool m_inBlock = false; // the reader thread's alone
};

} // namespace

struct OfficeApp::Impl {
    bool headlessSet = false;
    bool headless = false;
    pid_t pid = 0;     // the watch process, leader of the office's session and process group
    int watchFd = -1;  // our end of the watch pipe
    int statusFd = -1; // where the watch writes the office's exit status once it ended
    int exitStatus = -1;
    quint64 generation = 0;
    QString pipe;
    QString profile;
    std::unique_ptr<QLockFile> profileLock;
    QString tempFolder; // the office's TMPDIR; empty: the one it inherits
    bool postRoutine = false;
    bool quitting = false; // our own quit ends the office
    QString program; // run in place of the office's own (tests)
    int stallMs = kConnectStallMs;
    // The office program whose Python failed our first call, and the sentence that says so: it is not
    // started again.
    QString lacksFor;
    QString lacks;

    bool turnsWatched = false; // the main event loop's turns end actions for the watch
    CallWatch watch;
    EndWatch ends;
    // A start in the background: the thread, whether it still runs, what it threw.
    std::thread starter;
    std::atomic<bool> startRuns{false};
    std::atomic<bool> abandonStart{false};
    std::exception_ptr startError;

    Reference<css::uno::XComponentContext> local;
    Reference<css::uno::XComponentContext> remote;
    Reference<css::lang::XMultiComponentFactory> smgr;
    Reference<css::frame::XDesktop2> desktop;

    bool wantHeadless() const { return headlessSet ? headless : qEnvironmentVariableIsEmpty("DISPLAY"); }

    // True while the watch process (and so the office) runs; reaps it when it has ended.
    bool processAlive()
    {
        if (pid <= 0)
            return false;
        const bool gone = watch.whileHeld([&] {
            int status = 0;
            return ::waitpid(pid, &status, WNOHANG) != 0;
        });
        if (gone) {
            readExitStatus();
            ends.ended(generation);
            // A reaped process id, and so the group id it led, is free for any new process: a later kill of
            // the group (the next start, our quit) would reach a stranger's, another program's office say.
            pid = 0;
        }
        return !gone;
    }

    // Once the watch has ended: the office's exit status it wrote, or none (it was killed).
    void readExitStatus()
    {
        if (statusFd < 0)
            return;
        char text[16] = {};
        const ssize_t n = ::read(statusFd, text, sizeof text - 1);
        bool ok = false;
        const int status = n > 0 ? QByteArray(text, int(n)).trimmed().toInt(&ok) : -1;
        exitStatus = ok ? status : -1;
        // The watch writes a status only when the office ended by itself (a kill of its group ends the watch
        // too). The office's output goes nowhere: a crash would leave no trace in a log without this line.
        if (exitStatus >= 0 && !quitting)
            std::fprintf(stderr, "quor: the office ended by itself (status %d)\n", exitStatus);
        ends.stop();
        ::close(statusFd);
        statusFd = -1;
    }

    // Waits for a start in the background to end, and takes over what it made.
    void settle()
    {
        if (starter.joinable())
            starter.join();
        registerQuit();
        ends.watch(statusFd, generation);
    }

    // True while a start runs in the background; takes over a start that has ended.
    bool busy()
    {
        if (startRuns)
            return true;
        settle();
        return false;
    }

    bool answers()
    {
        if (busy() || !remote.is() || watch.killed(pid) || !processAlive())
            return false;
        try {
            return remote->getServiceManager().is();
        } catch (...) {
            return false;
        }
    }

    void lockProfile()
    {
        if (profileLock)
            return;
        // Two programs of the suite running at once each get their own profile: a shared one would make the
        // second office hand its arguments to the first and exit.
        const QString base = programHome() + QStringLiteral("/office-profile");
        for (int n = 1; n < 50; ++n) {
            const QString dir = n == 1 ? base : base + QString::number(n);
            auto lock = std::make_unique<QLockFile>(dir + QStringLiteral(".lock"));
            lock->setStaleLockTime(0);
            QDir().mkpath(QFileInfo(dir).absolutePath());
            if (lock->tryLock(0)) {
                profileLock = std::move(lock);
                profile = dir;
                QDir().mkpath(dir);
                return;
            }
        }
        throw Error(QStringLiteral("%1 下没有可用的办公软件配置目录").arg(programHome()));
    }

    void spawn()
    {
        pipe = QStringLiteral("quor-office-%1-%2")
                   .arg(::getpid())
                   .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const QString soffice = startProgram();
        QStringList args{soffice,
                         QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                         QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe),
                         QStringLiteral("--invisible"),
                         QStringLiteral("--norestore"),
                         QStringLiteral("--nologo"),
                         QStringLiteral("--nodefault"),
                         QStringLiteral("--nolockcheck")};
        const bool noDisplay = wantHeadless();
        if (noDisplay)
            args << QStringLiteral("--headless");

        std::vector<QByteArray> argStore;
        for (const QString& a : args)
            argStore.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<QByteArray> envStore;
        for (char** e = environ; e && *e; ++e) {
            if (qstrncmp(*e, "SAL_USE_VCLPLUGIN=", 18) != 0 && (tempFolder.isEmpty() || qstrncmp(*e, "TMPDIR=", 7) != 0))
                envStore.emplace_back(*e);
        }
        if (!tempFolder.isEmpty())
            envStore.push_back("TMPDIR=" + QFile::encodeName(tempFolder));
        // Frames in Qt windows need the X11 plugin; a headless office picks its own plugin without X.
        if (!noDisplay)
            envStore.emplace_back("SAL_USE_VCLPLUGIN=gen");
        std::vector<char*> envp;
        for (QByteArray& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        // The office runs under a small watch process (a shell), in a session of its own, with no descriptor
        // of ours but the read end of a pipe: when this program ends in any way, even killed, the pipe reads
        // end-of-file and the watch kills the session's whole process group. When the office ends, the watch
        // ends too, so a wait on it tells whether the office still runs. An office inheriting our standard
        // streams would keep a test runner waiting for ever: they go to /dev/null. Spawned, not forked: a
        // fork's copy of this process would make every page the program writes next a copy (the window's
        // first paint slowed by a third).
        // How the office ended goes to the status pipe first.
        static const char kWatch[] = "\"$@\" 3<&- 4>&- &\n"
                                     "office=$!\n"
                                     "{ read -r _ <&3; kill -KILL 0; } 4>&- &\n"
                                     "wait \"$office\"\n"
                                     "echo $? >&4\n"
                                     "kill -KILL 0\n";
        std::vector<char*> shellArgv{const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                                     const_cast<char*>(kWatch), const_cast<char*>("quor-office-watch")};
        shellArgv.insert(shellArgv.end(), argv.begin(), argv.end()); // ends with the null pointer
        int fds[2];
        int status[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw Error(QStringLiteral("无法启动办公软件：无法创建管道"));
        if (::pipe2(status, O_CLOEXEC | O_NONBLOCK) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw Error(QStringLiteral("无法启动办公软件：无法创建管道"));
        }
        posix_spawn_file_actions_t files;
        posix_spawnattr_t attr;
        ::posix_spawn_file_actions_init(&files);
        ::posix_spawnattr_init(&attr);
        ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDWR, 0);
        ::posix_spawn_file_actions_adddup2(&files, 0, 1);
        ::posix_spawn_file_actions_adddup2(&files, 0, 2);
        ::posix_spawn_file_actions_adddup2(&files, fds[0], 3);
        ::posix_spawn_file_actions_adddup2(&files, status[1], 4);
        ::posix_spawn_file_actions_addclosefrom_np(&files, 5);
        ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        pid_t child = 0;
        const int rc = ::posix_spawn(&child, "/bin/sh", &files, &attr, shellArgv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&files);
        ::posix_spawnattr_destroy(&attr);
        ::close(fds[0]);
        ::close(status[1]);
        if (rc != 0) {
            ::close(fds[1]);
            ::close(status[0]);
            throw Error(QStringLiteral("无法启动办公软件：无法创建进程"));
        }
        watchFd = fds[1];
        statusFd = status[0];
        exitStatus = -1;
        pid = child;
    }

    void connect()
    {
        if (!local.is()) {
            rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                                uno::toOUString(QStringLiteral("vnd.sun.star.pathname:") + kOfficeHome +
                                                QStringLiteral("/program/fundamentalrc")));
            local = cppu::defaultBootstrap_InitialComponentContext();
        }
        // What the URL resolver does, with a connection of our own that counts the messages.
        Reference<css::connection::XConnector> connector = css::connection::Connector::create(local);
        Reference<css::bridge::XBridgeFactory2> bridges = css::bridge::BridgeFactory::create(local);
        const OUString where = uno::toOUString(QStringLiteral("pipe,name=%1").arg(pipe));
        QElapsedTimer t;
        t.start();
        // Stopped is judged as the call watch judges it: a start waiting for a processor or the disk on a
        // loaded computer may gain no clock tick for seconds, yet it works.
        const Waited waited = waitWhileWorking(
            [&] {
                try {
                    const rtl::Reference<CountingConnection> counting(
                        new CountingConnection(connector->connect(where)));
                    const Reference<css::connection::XConnection> connection(counting.get());
                    const Reference<css::bridge::XBridge> bridge =
                        bridges->createBridge(OUString(), OUString("urp"), connection, {});
                    remote.set(bridge->getInstance(OUString("StarOffice.ComponentContext")), css::uno::UNO_QUERY_THROW);
                    counting->countRequests();
                    return true;
                } catch (const css::connection::NoConnectException&) {
                    if (!processAlive())
                        throw Error(QStringLiteral("办公软件（%1）在接受连接之前已退出").arg(startProgram()));
                    if (abandonStart)
                        throw Error(QStringLiteral("办公软件的启动已取消"));
                    return false;
                }
            },
            groupWorks(pid), stallMs, kConnectLimitMs);
        if (waited != Waited::Done)
            throw Error(QStringLiteral("办公软件在 %1 秒内没有响应").arg(t.elapsed() / 1000));
        smgr = remote->getServiceManager();
        desktop = css::frame::Desktop::create(remote);
        markVersionSeen();
    }

    // A profile that has not yet recorded the office's version makes every start run the graphics
    // self-test (seconds of drawing) and shows "what's new" in visible frames. Nothing of ours ever
    // shows the start centre that would record it. Each start records it beforehand (prepareProfile);
    // should the installation not tell its version, it is recorded here, counting from the next start.
    void markVersionSeen()
    {
        try {
            Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(remote);
            css::beans::NamedValue path(OUString("nodepath"), css::uno::Any(OUString("/org.openoffice.Setup/Product")));
            css::uno::Sequence<css::uno::Any> args(1);
            args.getArray()[0] <<= path;
            Reference<css::container::XNameReplace> product(
                provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", args),
                css::uno::UNO_QUERY_THROW);
            const css::uno::Any version = product->getByName("ooSetupVersion");
            if (product->getByName("ooSetupLastVersion") != version) {
                product->replaceByName("ooSetupLastVersion", version);
                Reference<css::util::XChangesBatch>(product, css::uno::UNO_QUERY_THROW)->commitChanges();
            }
        } catch (const css::uno::Exception&) {
            // Only the next start's speed depends on it.
        }
    }

    void dropReferences()
    {
        desktop.clear();
        smgr.clear();
        remote.clear();
    }

    void removeTempFolder()
    {
        if (!tempFolder.isEmpty())
            QDir(tempFolder).removeRecursively();
        tempFolder.clear();
    }

    // Kills what is left of the office's process group and reaps the watch process. notAnswering: the
    // office was found not answering (its connection gone) while it still ran, which is said on standard
    // error unless the call watch ended it (and said so) or it had ended by itself meanwhile.
    void killGroup(bool notAnswering = false)
    {
        if (watchFd >= 0) {
            ::close(watchFd);
            watchFd = -1;
        }
        if (pid <= 0)
            return;
        const bool tell = notAnswering && !quitting && !watch.killed(pid);
        const pid_t group = pid;
        watch.whileHeld([&] {
            ::kill(-pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            return true;
        });
        readExitStatus();
        if (tell && exitStatus < 0)
            std::fprintf(stderr, "quor: the office (process group %d) no longer answered: ended it\n", int(group));
        pid = 0;
    }

    QString startProgram() const { return program.isEmpty() ? OfficeApp::officeProgram() : program; }

    // One call of our counts' module right after the start. An office whose Python cannot start ends in it
    // (a wrong PYTHONHOME), one without the Python provider refuses it: either fails every count of every
    // pane, and the first would end each new office at its first count. Remembered for this program.
    void probePython()
    {
        try {
            const Reference<css::script::provider::XScriptProviderFactory> factory(
                remote->getValueByName("/singletons/com.sun.star.script.provider.theMasterScriptProviderFactory"),
                css::uno::UNO_QUERY_THROW);
            const Reference<css::script::provider::XScriptProvider> provider(factory->createScriptProvider(
                                                                                 css::uno::Any(OUString())),
                                                                             css::uno::UNO_QUERY_THROW);
            const Reference<css::script::provider::XScript> script = provider->getScript(uno::countScriptUri("Ready"));
            css::uno::Sequence<sal_Int16> outIndex;
            css::uno::Sequence<css::uno::Any> outArgs;
            script->invoke({}, outIndex, outArgs);
            return;
        } catch (const css::uno::Exception&) {
        }
        bool alive = false;
        try {
            alive = remote->getServiceManager().is();
        } catch (const css::uno::Exception&) {
        }
        lacksFor = startProgram();
        lacks = alive ? officeLacksText({officePart(QStringLiteral("libreoffice-script-provider-python"))})
                      : kOfficePythonBroken;
        throw OfficeLacks(lacks);
    }

    void start()
    {
        // Nothing a start mends: no office is started for it.
        if (!lacks.isEmpty() && lacksFor == startProgram())
            throw OfficeLacks(lacks);
        if (const std::vector<OfficePart> missing = missingOfficeParts(OfficeApp::officeHome()); !missing.empty())
            throw OfficeLacks(officeLacksText(missing));
        // A write on the pipe of an office that just died must give an error, not end the program.
        ::signal(SIGPIPE, SIG_IGN);
        lockProfile();
        prepareProfile(profile);
        tempFolder = memoryTempFolder(profile);
        spawn();
        try {
            connect();
            probePython();
        } catch (...) {
            dropReferences();
            killGroup();
            removeTempFolder();
            profileLock.reset();
            uno::rethrowAsError(QStringLiteral("启动办公软件失败"));
        }
        ++generation;
        watch.arm(pid, desktop, wantHeadless() ? 0 : displayServer());
    }

    // On the main thread, after a start: the office goes when the application does.
    void registerQuit()
    {
        if (!postRoutine && generation > 0 && QCoreApplication::instance()) {
            postRoutine = true;
            qAddPostRoutine([] { OfficeApp::instance().quit(); });
        }
    }

    void startInBackground(QObject* receiver, std::function<void()> whenDone)
    {
        auto done = [receiver = QPointer<QObject>(receiver), whenDone = std::move(whenDone)] {
            if (receiver)
                whenDone();
        };
        if (busy() || answers()) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
            return;
        }
        ends.ended(generation);
        dropReferences();
        killGroup(true);
        startError = nullptr;
        startRuns = true;
        starter = std::thread([this, done] {
            try {
                start();
            } catch (...) {
                startError = std::current_exception();
            }
            startRuns = false;
            QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
        });
    }

    void quit()
    {
        abandonStart = true;
        settle();
        ends.quitting(generation);
        quitting = true;
        const auto quitDone = qScopeGuard([this] { quitting = false; });
        abandonStart = false;
        startError = nullptr;
        if (remote.is() && processAlive()) {
            // Our Basic objects go while Basic still lives: the office crashes on a release that reaches
            // its Basic after terminate.
            Reference<css::script::provider::XScriptProvider> scripts = uno::heldScripts();
            uno::releaseScripts();
            // Unmodified documents close without a question; a call that still blocks (a dialog the user
            // left open) is cut short by the kill below.
            Reference<css::frame::XDesktop2> desk = desktop;
            std::atomic<bool> done{false};
            std::thread t([desk, &done, scripts = std::move(scripts)]() mutable {
                try {
                    // Nothing of ours may stay on a document: the modified marks below would call it.
                    uno::unhookCounts(scripts);
                    scripts.clear();
                    Reference<css::container::XEnumeration> e = desk->getComponents()->createEnumeration();
                    while (e->hasMoreElements()) {
                        Reference<css::util::XModifiable> m(e->nextElement(), UNO_QUERY);
                        if (m.is())
                            m->setModified(false);
                    }
                    desk->terminate();
                } catch (...) {
                }
                done = true;
            });
            const std::function<bool()> works = groupWorks(pid);
            waitWhileWorking([&] { return done && !processAlive(); }, [&] { return pid > 0 && works(); },
                             kTerminateWaitMs, kTerminateLimitMs);
            killGroup();
            t.join();
        }
        dropReferences();
        killGroup();
        removeTempFolder();
        // The profile may be removed after this (a temporary program folder): let go of it now.
        profileLock.reset();
        profile.clear();
    }
};

OfficeApp& OfficeApp::instance()
{
    static OfficeApp app;
    return app;
}

OfficeApp::OfficeApp() : d(std::make_unique<Impl>()) {}

OfficeApp::~OfficeApp()
{
    d->abandonStart = true;
    if (d->starter.joinable())
        d->starter.join();
    // At exit the UNO runtime may already be gone: no remote call, no release of remote references,
    // only the office's process group goes.
    d->killGroup();
    d->removeTempFolder();
    leaveUnreleased(std::move(d->remote));
    leaveUnreleased(std::move(d->smgr));
    leaveUnreleased(std::move(d->desktop));
    leaveUnreleased(std::move(d->local));
}

void OfficeApp::setHeadless(bool headless)
{
    d->headlessSet = true;
    d->headless = headless;
}

bool OfficeApp::headless() const { return d->wantHeadless(); }

void OfficeApp::setStartProgram(const QString& program, int stallMs)
{
    d->program = program;
    d->stallMs = stallMs > 0 ? stallMs : kConnectStallMs;
}

void OfficeApp::ensureRunning()
{
    d->settle();
    if (d->startError) {
        // The failure of the start in the background, told once; the next use tries again.
        const std::exception_ptr e = std::exchange(d->startError, nullptr);
        std::rethrow_exception(e);
    }
    const bool answers = d->answers();
    if (!answers)
        d->ends.ended(d->generation);
    // The call the watch cut short could not say so (it asked whether the office answers): unless a
    // window tells of the office's end, this use fails in its place, and the next one starts a new office.
    if (!answers && d->watch.takeUntold() && !d->ends.listened()) {
        d->dropReferences();
        d->killGroup();
        throw OfficeGone(QStringLiteral("办公软件已不再响应，已被结束；再次操作时将重新启动办公软件"));
    }
    if (answers)
        return;
    d->dropReferences();
    d->killGroup(true);
    d->start();
    d->registerQuit();
    d->ends.watch(d->statusFd, d->generation);
}

QString OfficeApp::officeProgram()
{
    return officeHome() + QStringLiteral("/program/soffice");
}

QString OfficeApp::officeHome()
{
    const QString env = qEnvironmentVariable("QUOR_OFFICE_HOME");
    return env.isEmpty() ? kOfficeHome : env;
}

void OfficeApp::startInBackground(QObject* receiver, std::function<void()> whenDone)
{
    d->startInBackground(receiver, std::move(whenDone));
}

void OfficeApp::onEnded(QObject* receiver, std::function<void()> fn)
{
    d->ends.listen(receiver, std::move(fn));
}

void beforeEndsTold(std::function<void()> fn)
{
    OfficeApp::instance().impl().ends.before(std::move(fn));
}

bool OfficeApp::starting() const
{
    return d->startRuns;
}

void OfficeApp::setCallStallMs(int ms)
{
    d->watch.setStallMs(ms);
}

void OfficeApp::setCallBusyMs(int ms)
{
    d->watch.setBusyMs(ms);
}

void OfficeApp::limitEachAction(bool on)
{
    if (on && !d->turnsWatched) {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        if (!loop)
            return;
        d->turnsWatched = true;
        CallWatch* watch = &d->watch;
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [watch] { watch->actionEnded(); });
        QObject::connect(loop, &QAbstractEventDispatcher::awake, [watch] { watch->actionEnded(); });
    }
    d->watch.spanActions(on);
}

void OfficeApp::beginAction()
{
    d->watch.actionEnded();
}

int OfficeApp::stalledOfficesEnded() const
{
    return d->watch.ended();
}

int OfficeApp::stalledOfficesSpared() const
{
    return d->watch.spared();
}

bool OfficeApp::answers() const { return d->answers(); }

void OfficeApp::quit() { d->quit(); }

int OfficeApp::exitStatus() const
{
    return d->exitStatus;
}

quint64 OfficeApp::generation() const
{
    return d->busy() ? 0 : d->generation;
}

qint64 OfficeApp::processId() const
{
    return d->busy() ? 0 : d->pid;
}

QString OfficeApp::profileDir() const
{
    return d->busy() ? QString() : d->profile;
}

QString OfficeApp::pipeName() const
{
    return d->busy() ? QString() : d->pipe;
}

quint64 OfficeApp::messagesSent() { return g_messagesSent.load(std::memory_order_relaxed); }

quint64 OfficeApp::callsFromOffice() { return g_callsFromOffice.load(std::memory_order_relaxed); }

QString OfficeApp::uiLocale() const
{
    if (!d->answers())
        return {};
    try {
        Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(d->remote);
        css::beans::NamedValue path(OUString("nodepath"), css::uno::Any(OUString("/org.openoffice.Setup/L10N")));
        css::uno::Sequence<css::uno::Any> args(1);
        args.getArray()[0] <<= path;
        Reference<css::container::XNameAccess> l10n(
            provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess", args),
            css::uno::UNO_QUERY_THROW);
        OUString locale;
        l10n->getByName("ooLocale") >>= locale;
        return uno::toQString(locale);
    } catch (const css::uno::Exception&) {
        return {};
    }
}

QString OfficeApp::tempDir() const
{
    if (!d->answers())
        return {};
    try {
        const Reference<css::beans::XPropertySet> paths(
            d->smgr->createInstanceWithContext("com.sun.star.util.PathSettings", d->remote), css::uno::UNO_QUERY_THROW);
        OUString url;
        paths->getPropertyValue("Temp") >>= url;
        return QUrl(uno::toQString(url)).toLocalFile();
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// ---- UNO bridge ----

namespace uno {

Reference<css::uno::XComponentContext> context()
{
    OfficeApp::instance().ensureRunning();
    return OfficeApp::instance().impl().remote;
}

Reference<css::lang::XMultiComponentFactory> serviceManager()
{
    OfficeApp::instance().ensureRunning();
    return OfficeApp::instance().impl().smgr;
}

Reference<css::frame::XDesktop2> desktop()
{
    OfficeApp::instance().ensureRunning();
    return OfficeApp::instance().impl().desktop;
}

quint64 officeGeneration()
{
    return OfficeApp::instance().generation();
}

OUString fileUrl(const QString& path)
{
    return toOUString(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

quor::Error toError(const css::uno::Exception& e, const QString& what)
{
    // The office may append the source position; keep the first line only.
    QString msg = toQString(e.Message).trimmed().section(QLatin1Char('\n'), 0, 0);
    if (msg.isEmpty())
        msg = QString::fromLatin1(typeid(e).name());
    return quor::Error(what + QStringLiteral("：") + msg);
}

void rethrowAsError(const QString& what, quint64 generation)
{
    try {
        throw;
    } catch (const OfficeLacks&) {
        // Its sentence alone, wherever it was met.
        throw;
    } catch (const OfficeGone& e) {
        if (e.text().startsWith(what))
            throw;
        throw OfficeGone(what + QStringLiteral("：") + e.text());
    } catch (const quor::Error& e) {
        // Our own cause follows the sentence of the step, once.
        if (e.text().startsWith(what))
            throw;
        throw quor::Error(what + QStringLiteral("：") + e.text());
    } catch (const css::uno::RuntimeException& e) {
        // Disposed bridges and closed documents end up here: say which of the two it was. The bridge's
        // own words about a gone office are no use to a teacher.
        // A use inside the call may have started a new office in place of the one the call went to.
        OfficeApp& app = OfficeApp::instance();
        const bool replaced = generation != 0 && generation != app.impl().generation;
        if (replaced || !app.answers()) {
            app.impl().watch.takeUntold();
            // A replaced office was told of as the new one started.
            if (!replaced)
                app.impl().ends.ended(app.impl().generation);
            throw OfficeGone(what + QStringLiteral("：") + kOfficeGoneText);
        }
        throw toError(e, what);
    } catch (const css::uno::Exception& e) {
        throw toError(e, what);
    } catch (const std::exception& e) {
        throw quor::Error(what + QStringLiteral("：") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        throw quor::Error(what + QStringLiteral("：未知错误"));
    }
}

} // namespace uno

} // namespace quor::office
