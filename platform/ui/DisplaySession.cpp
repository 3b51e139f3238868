#include "platform/ui/DisplaySession.h"

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quor::ui {

namespace {

// Xwayland started on the first client of a busy computer takes seconds; a display that has not answered
// by then is stopped or not an X server.
constexpr auto kDisplayAnswerLimit = std::chrono::seconds(20);

bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool platformChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

// 0 when the display answered; an xcb connection error; -1 when it did not answer in time.
int connectX(const QByteArray& display)
{
    struct Probe {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        int error = 0;
    };
    auto probe = std::make_shared<Probe>();
    // xcb_connect waits for the server's answer without a limit: it waits on a thread of its own, which
    // a display that never answers leaves behind.
    std::thread([probe, display] {
        xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
        const int error = xcb_connection_has_error(c);
        xcb_disconnect(c);
        const std::lock_guard lock(probe->m);
        probe->done = true;
        probe->error = error;
        probe->cv.notify_all();
    }).detach();
    std::unique_lock lock(probe->m);
    if (!probe->cv.wait_for(lock, kDisplayAnswerLimit, [&] { return probe->done; }))
        return -1;
    return probe->error;
}

// Whether Qt's Wayland platform can show a box here: its plugin is installed and the compositor
// WAYLAND_DISPLAY names takes connections.
bool waylandCanShowBox()
{
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    bool plugin = false;
    for (const QString& dir : QCoreApplication::libraryPaths())
        plugin = plugin || QFileInfo::exists(dir + QStringLiteral("/platforms/libqwayland-generic.so"));
    if (!plugin)
        return false;
    const QByteArray path = QDir::isAbsolutePath(name)
        ? QFile::encodeName(name)
        : QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + name);
    sockaddr_un addr{};
    if (path.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return reached;
}

// argv with "-platform <name>" after the program's name; the strings live as long as the program.
char** withPlatform(int& argc, char** argv, const char* name)
{
    static std::vector<char*> args;
    static char option[] = "-platform";
    static std::string platform;
    platform = name;
    args.assign(argv, argv + argc);
    args.insert(args.begin() + std::min(argc, 1), {option, platform.data()});
    args.push_back(nullptr);
    argc += 2;
    return args.data();
}

} // namespace

QString x11DisplayProblem()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return waylandSession()
            ? QStringLiteral("这是 Wayland 桌面会话，却没有可用的 X 显示（未设置 DISPLAY）：请安装 Xwayland"
                             "（软件包 xwayland）并重新登录桌面。")
            : QStringLiteral("没有可用的 X 显示（未设置 DISPLAY）：请在图形桌面中启动本程序。");
    const QString name = QString::fromLocal8Bit(display);
    const int error = connectX(display);
    if (error == 0)
        return {};
    const QString xwayland =
        waylandSession() ? QStringLiteral("（Wayland 会话中由 Xwayland 提供，软件包 xwayland）") : QString();
    if (error < 0)
        return QStringLiteral("X 显示 %1%2 在 %3 秒内没有响应。")
            .arg(name, xwayland)
            .arg(std::chrono::seconds(kDisplayAnswerLimit).count());
    return QStringLiteral("无法连接 X 显示 %1%2：它没有运行或拒绝了本程序。").arg(name, xwayland);
}

bool chooseX11Platform(int& argc, char**& argv, const QString& title)
{
    if (platformChosen(argc, argv))
        return true;
    const QString problem = x11DisplayProblem();
    if (problem.isEmpty()) {
        argv = withPlatform(argc, argv, "xcb");
        return true;
    }
    std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    if (waylandCanShowBox()) {
        argv = withPlatform(argc, argv, "wayland");
        QApplication app(argc, argv);
        installQtTranslations(app);
        critical(problem, title);
    }
    return false;
}

} // namespace quor::ui
