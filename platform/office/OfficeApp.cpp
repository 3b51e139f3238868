#include "platform/office/OfficeApp.h"
#include "platform/office/UnoBridge_p.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <cppuhelper/implbase1.hxx>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <atomic>
#include <typeinfo>
#include <csignal>
#include <fcntl.h>
#include <linux/magic.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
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
constexpr int kTerminateWaitMs = 5000;

// Processor time (clock ticks) used so far by the processes of the group that `leader` leads, the leader
// itself left out.
quint64 groupTicks(pid_t leader)
{
    quint64 ticks = 0;
    const QString self = QString::number(leader);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || !pid.front().isDigit())
            continue;
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // After the command's closing parenthesis: state, ppid, pgrp, ... utime (the 12th), stime.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && fields[2].toLongLong() == leader)
            ticks += fields[11].toULongLong() + fields[12].toULongLong();
    }
    return ticks;
}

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

void prepareProfile(const QString& profile)
{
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

// The pipe to the office, counting the messages the bridge writes on it.
class CountingConnection : public cppu::WeakImplHelper1<css::connection::XConnection> {
public:
    explicit CountingConnection(const Reference<css::connection::XConnection>& inner) : m_inner(inner) {}

    sal_Int32 SAL_CALL read(css::uno::Sequence<sal_Int8>& data, sal_Int32 bytes) override
    {
        return m_inner->read(data, bytes);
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
};

} // namespace

struct OfficeApp::Impl {
    bool headlessSet = false;
    bool headless = false;
    pid_t pid = 0;     // the watch process, leader of the office's session and process group
    int watchFd = -1;  // our end of the watch pipe
    quint64 generation = 0;
    QString pipe;
    QString profile;
    std::unique_ptr<QLockFile> profileLock;
    QString tempFolder; // the office's TMPDIR; empty: the one it inherits
    bool postRoutine = false;
    QString program; // run in place of the office's own (tests)
    int stallMs = kConnectStallMs;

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
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == 0;
    }

    bool answers()
    {
        if (!remote.is() || !processAlive())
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
        const QString soffice = program.isEmpty() ? kOfficeHome + QStringLiteral("/program/soffice") : program;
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

        // The office runs under a small watch process of ours, in a session of its own, with no descriptor of
        // ours but the read end of a pipe: when this program ends in any way, even killed, the pipe reads
        // end-of-file and the watch kills the session's whole process group. When the office ends, the watch
        // ends too, so a wait on it tells whether the office still runs. An office inheriting our standard
        // streams would keep a test runner waiting for ever: they go to /dev/null.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw Error(QStringLiteral("无法启动办公软件：无法创建管道"));
        const pid_t child = ::_Fork();
        if (child < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw Error(QStringLiteral("无法启动办公软件：无法创建进程"));
        }
        if (child == 0)
            watchAndRun(fds[0], argv.data(), envp.data()); // never returns
        ::close(fds[0]);
        watchFd = fds[1];
        pid = child;
    }

    // In the forked child: only async-signal-safe calls from here on.
    [[noreturn]] static void watchAndRun(int watch, char** argv, char** envp)
    {
        ::setsid();
        const int nul = ::open("/dev/null", O_RDWR);
        ::dup2(nul, 0);
        ::dup2(nul, 1);
        ::dup2(nul, 2);
        ::dup2(watch, 3);
        ::close_range(4, ~0U, 0);
        const pid_t office = ::_Fork();
        if (office == 0) {
            ::close(3);
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
        for (;;) {
            if (office < 0)
                break;
            struct pollfd p {3, POLLIN, 0};
            if (::poll(&p, 1, 200) != 0)
                break; // the program has gone (we never write to the pipe)
            int status = 0;
            if (::waitpid(office, &status, WNOHANG) != 0)
                break; // the office has ended
        }
        ::kill(0, SIGKILL); // our process group: what is left of the office, and this watch
        ::_exit(0);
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
        QElapsedTimer stalled;
        stalled.start();
        quint64 ticks = groupTicks(pid);
        for (;;) {
            try {
                const Reference<css::connection::XConnection> connection(
                    new CountingConnection(connector->connect(where)));
                const Reference<css::bridge::XBridge> bridge =
                    bridges->createBridge(OUString(), OUString("urp"), connection, {});
                remote.set(bridge->getInstance(OUString("StarOffice.ComponentContext")), css::uno::UNO_QUERY_THROW);
                break;
            } catch (const css::connection::NoConnectException&) {
                if (!processAlive())
                    throw Error(QStringLiteral("办公软件（%1）在接受连接之前已退出")
                                    .arg(kOfficeHome + QStringLiteral("/program/soffice")));
                bool givenUp = t.elapsed() > kConnectLimitMs;
                if (stalled.elapsed() > stallMs) {
                    const quint64 now = groupTicks(pid);
                    givenUp = givenUp || now == ticks;
                    ticks = now;
                    stalled.restart();
                }
                if (givenUp)
                    throw Error(QStringLiteral("办公软件在 %1 秒内没有响应").arg(t.elapsed() / 1000));
                QThread::msleep(50);
            }
        }
        smgr = remote->getServiceManager();
        desktop = css::frame::Desktop::create(remote);
        markVersionSeen();
    }

    // A profile that has not yet recorded the office's version makes every start run the graphics
    // self-test (seconds of drawing) and shows "what's new" in visible frames. Nothing of ours ever
    // shows the start centre that would record it, so record it here; it counts from the next start.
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

    // Kills what is left of the office's process group and reaps the watch process.
    void killGroup()
    {
        if (watchFd >= 0) {
            ::close(watchFd);
            watchFd = -1;
        }
        if (pid <= 0)
            return;
        ::kill(-pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }

    void start()
    {
        // A write on the pipe of an office that just died must give an error, not end the program.
        ::signal(SIGPIPE, SIG_IGN);
        lockProfile();
        prepareProfile(profile);
        tempFolder = memoryTempFolder(profile);
        spawn();
        try {
            connect();
        } catch (...) {
            dropReferences();
            killGroup();
            removeTempFolder();
            profileLock.reset();
            uno::rethrowAsError(QStringLiteral("启动办公软件失败"));
        }
        ++generation;
        if (!postRoutine && QCoreApplication::instance()) {
            postRoutine = true;
            qAddPostRoutine([] { OfficeApp::instance().quit(); });
        }
    }

    void quit()
    {
        if (remote.is() && processAlive()) {
            // Unmodified documents close without a question; a call that still blocks (a dialog the user
            // left open) is cut short by the kill below.
            Reference<css::frame::XDesktop2> desk = desktop;
            std::atomic<bool> done{false};
            std::thread t([desk, &done] {
                try {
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
            QElapsedTimer timer;
            timer.start();
            while (!done && timer.elapsed() < kTerminateWaitMs)
                QThread::msleep(20);
            while (processAlive() && timer.elapsed() < kTerminateWaitMs)
                QThread::msleep(20);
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
    // At exit the UNO runtime may already be gone: no remote call, no release of remote references,
    // only the office's process group goes. The references are moved into storage that is never
    // destroyed, not onto the heap, where they would be a leak.
    d->killGroup();
    d->removeTempFolder();
    struct Kept {
        Reference<css::uno::XComponentContext> remote;
        Reference<css::lang::XMultiComponentFactory> smgr;
        Reference<css::frame::XDesktop2> desktop;
        Reference<css::uno::XComponentContext> local;
    };
    alignas(Kept) static unsigned char kept[sizeof(Kept)];
    new (kept) Kept{std::move(d->remote), std::move(d->smgr), std::move(d->desktop), std::move(d->local)};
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
    if (d->answers())
        return;
    d->dropReferences();
    d->killGroup();
    d->start();
}

bool OfficeApp::answers() const { return d->answers(); }

void OfficeApp::quit() { d->quit(); }

quint64 OfficeApp::generation() const { return d->generation; }

qint64 OfficeApp::processId() const { return d->pid; }

QString OfficeApp::profileDir() const { return d->profile; }

QString OfficeApp::pipeName() const { return d->pipe; }

quint64 OfficeApp::messagesSent() { return g_messagesSent.load(std::memory_order_relaxed); }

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

void rethrowAsError(const QString& what)
{
    try {
        throw;
    } catch (const quor::Error& e) {
        // Our own cause follows the sentence of the step, once.
        if (e.text().startsWith(what))
            throw;
        throw quor::Error(what + QStringLiteral("：") + e.text());
    } catch (const css::uno::RuntimeException& e) {
        // Disposed bridges and closed documents end up here: say which of the two it was.
        quor::Error err = toError(e, what);
        if (!OfficeApp::instance().answers())
            throw quor::Error(err.text() + QStringLiteral("（办公软件已不再响应）"));
        throw err;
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
