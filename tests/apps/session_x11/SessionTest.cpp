// The programs in the sessions a teacher's desktop starts them in, with Qt's Wayland plugin installed: in a
// Wayland session they run on X11 through Xwayland (their panes are X windows the office draws into); where no
// X display can be reached they say so in one sentence and end, starting no office.
#include "core/bank/ContentDocs.h"
#include "core/bank/SearchIndex.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/X11Windows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

using namespace quor;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// A program's start on a loaded computer, its office's included.
constexpr int kStartMs = 180'000;

OUString toOUString(const QString& s)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), sal_Int32(s.size()));
}

QString toQString(const OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

// An RTF document of one paragraph holding text.
QByteArray rtfDoc(const QString& text)
{
    QByteArray body;
    for (const QChar c : text)
        body += "\\u" + QByteArray::number(c.unicode()) + '?';
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\n" + body + "\\par\n}\n";
}

// The pipe the office that program pid started listens on; empty while there is none.
QString officePipe(qint64 pid)
{
    const QByteArray prefix = "--accept=pipe,name=quor-office-" + QByteArray::number(pid) + '-';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& arg : f.readAll().split('\0'))
            if (arg.startsWith(prefix))
                return QString::fromLatin1(arg.mid(qsizetype(std::strlen("--accept=pipe,name="))).split(';').first());
    }
    return {};
}

// The text of each text document open in the office of program pid, read over a connection of our own.
QStringList officeTexts(qint64 pid)
{
    const QString pipe = officePipe(pid);
    if (pipe.isEmpty())
        return {};
    static const Reference<css::uno::XComponentContext> local = [] {
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                            OUString("vnd.sun.star.pathname:" QUOR_LO_HOME "/program/fundamentalrc"));
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    QStringList texts;
    try {
        const Reference<css::uno::XComponentContext> remote(
            css::bridge::UnoUrlResolver::create(local)->resolve(
                toOUString(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe))),
            UNO_QUERY_THROW);
        const Reference<css::container::XEnumeration> docs =
            css::frame::Desktop::create(remote)->getComponents()->createEnumeration();
        while (docs->hasMoreElements()) {
            const Reference<css::text::XTextDocument> doc(docs->nextElement(), UNO_QUERY);
            if (doc.is())
                texts << toQString(doc->getText()->getString());
        }
    } catch (const css::uno::Exception&) {
        // An office still starting, or ending.
    }
    return texts;
}

// What a program prints, run with env (the X display it names).
QString runOn(const QProcessEnvironment& env, const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The session of a teacher's Wayland desktop: weston (headless) with Xwayland, Qt's Wayland plugin installed.
class WaylandSession {
public:
    ~WaylandSession()
    {
        m_weston.terminate();
        m_weston.waitForFinished(10000);
    }

    ::testing::AssertionResult start()
    {
        for (const char* program : {"weston", "Xwayland"})
            if (auto installed = test::programInstalled(QString::fromLatin1(program)); !installed)
                return installed;
        // Weston puts the X display's socket there and makes no folder for it (an X server does).
        if (::mkdir("/tmp/.X11-unix", 0) == 0)
            ::chmod("/tmp/.X11-unix", 01777);
        socket = QStringLiteral("wl-quor-%1").arg(::getpid());
        const QString log = m_runtime.filePath(QStringLiteral("weston.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_weston.setProcessEnvironment(env);
        m_weston.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                        QStringLiteral("--socket=") + socket, QStringLiteral("--width=1600"),
                        QStringLiteral("--height=1000"), QStringLiteral("--log=") + log});
        // Weston serves the X display itself and starts Xwayland on its first client; the log names it.
        static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        QRegularExpressionMatch m;
        if (!m_weston.waitForStarted()
            || !test::waitFor(
                [&] {
                    QFile f(log);
                    if (!f.open(QIODevice::ReadOnly))
                        return false;
                    m = listening.match(QString::fromUtf8(f.readAll()));
                    return m.hasMatch();
                },
                60000))
            return ::testing::AssertionFailure() << "weston served no X display";
        display = m.captured(1);
        return ::testing::AssertionSuccess();
    }

    // The environment of a program started in the session, on no platform the user chose.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }

    QString socket;
    QString display;

private:
    QTemporaryDir m_runtime;
    QProcess m_weston;
};

// The visible X windows of process pid on the display env names that are dialogs (a box).
QStringList dialogsOf(const QProcessEnvironment& env, qint64 pid)
{
    QStringList dialogs;
    const QString ids =
        runOn(env, QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (runOn(env, QStringLiteral("xprop"), {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("_DIALOG"))
            dialogs << runOn(env, QStringLiteral("xprop"), {"-id", id, "WM_NAME"}).trimmed();
    return dialogs;
}

TEST(SessionTest, AWaylandSessionRunsTheProgramOnXwaylandWithItsPreview)
{
    ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
    WaylandSession session;
    ASSERT_TRUE(session.start());
    test::resetProgramFolder();
    test::FixtureStoreBank bank;
    ASSERT_TRUE(bank.open());
    const qint64 id = bank.addRow(QStringLiteral("timu"));
    StoreDocBytes(test::ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), rtfDoc(QStringLiteral("甲题的题干")));
    CloseSearchIndex(test::ProgramBank().DBCn);
    test::closeBank();

    QProcess program;
    const QProcessEnvironment env = session.environment();
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUOR_BANK_PROGRAM), {bank.path()});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    // Its windows are X windows of the display Xwayland serves, and its preview pane shows the question.
    bool onX = false;
    const bool shown = test::waitFor(
        [&] {
            onX = onX || !runOn(env, QStringLiteral("xdotool"), {"search", "--pid", QString::number(pid)}).isEmpty();
            return onX && officeTexts(pid).join(QLatin1Char('|')).contains(QStringLiteral("甲题的题干"));
        },
        kStartMs);
    EXPECT_TRUE(onX) << "the program made no X window";
    EXPECT_TRUE(shown) << officeTexts(pid).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogsOf(env, pid), QStringList());
    EXPECT_EQ(program.state(), QProcess::Running);

    ::kill(pid_t(pid), SIGTERM);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
}

// No X display to reach (none named, none serving the name, one that does not answer): one sentence on standard
// error, a failed end, and no office started.
TEST(SessionTest, WithoutAnXDisplayTheProgramsSaySoAndEnd)
{
    // A display number nobody serves here.
    int unused = 9000 + int(::getpid() % 500);
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))
           || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused + 1)))
        ++unused;
    const QString noDisplay = QStringLiteral(":%1").arg(unused);
    // And one that takes connections and never answers (a stopped server): the abstract socket X clients
    // try first.
    const QString silentDisplay = QStringLiteral(":%1").arg(unused + 1);
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(unused + 1);
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&addr),
                     socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()))),
              0);
    ASSERT_EQ(::listen(silent, 8), 0);
    const auto closeSilent = qScopeGuard([silent] { ::close(silent); });
    struct Case {
        const char* program;
        QString sessionType, display;
        QString sentence;
    };
    const Case cases[] = {
        {QUOR_BANK_PROGRAM,
         "wayland",
         {},
         "这是 Wayland 桌面会话，却没有可用的 X 显示（未设置 DISPLAY）：请安装 Xwayland（软件包 "
         "xwayland）并重新登录桌面。"},
        {QUOR_SHOW_PROGRAM, "x11", {}, "没有可用的 X 显示（未设置 DISPLAY）：请在图形桌面中启动本程序。"},
        {QUOR_CHECK_PROGRAM, "x11", noDisplay, "无法连接 X 显示 " + noDisplay + "：它没有运行或拒绝了本程序。"},
        {QUOR_SHOW_PROGRAM, "x11", silentDisplay, "X 显示 " + silentDisplay + " 在 20 秒内没有响应。"},
        {QUOR_BANK_PROGRAM, "wayland", noDisplay,
         "无法连接 X 显示 " + noDisplay
             + "（Wayland 会话中由 Xwayland 提供，软件包 xwayland）：它没有运行或拒绝了本程序。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        SCOPED_TRACE(c.display.toStdString());
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        if (!c.display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), c.display);
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), c.sessionType);
        // A compositor that is gone: no platform can show a box.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        if (c.sessionType == QLatin1String("wayland"))
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        else
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QUOR_HOME"), home.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromUtf8(c.program), {});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).trimmed(), c.sentence);
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("office-profile"))));
    }
}

} // namespace
