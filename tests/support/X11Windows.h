#pragma once
// Helpers of the tests that run on a real X server (label x11). Header-only.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quor::test {

// Runs the event loop until done() or ms have passed; false on timeout.
inline bool waitFor(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// A test that drives an outside program checks for it first, so a machine without it fails at once with
// "<name> not installed" rather than through the timeouts of the steps that wait for its effect:
//     ASSERT_TRUE(quor::test::programInstalled("xdotool"));
inline ::testing::AssertionResult programInstalled(const QString& name)
{
    if (!QStandardPaths::findExecutable(name).isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " not installed";
}

// openbox managing the display until the object goes.
class WindowManager {
public:
    ~WindowManager()
    {
        m_wm.terminate();
        m_wm.waitForFinished(5000);
    }
    // Starts it and waits until it manages the screen (it runs its start-up command then).
    ::testing::AssertionResult start()
    {
        if (auto installed = programInstalled(QStringLiteral("openbox")); !installed)
            return installed;
        const QString started = m_dir.filePath(QStringLiteral("started"));
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                               QStringLiteral("touch '") + started + QStringLiteral("'")});
        // A minute bounds a start that cannot come; a loaded computer takes well over the usual second.
        if (!m_wm.waitForStarted() || !waitFor([&] { return QFileInfo::exists(started); }, 60000))
            return ::testing::AssertionFailure() << "openbox did not start";
        return ::testing::AssertionSuccess();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_wm;
};

// The tests of fixture Base, run under openbox, started once for the suite.
template <class Base> class UnderWindowManager : public Base {
protected:
    static void SetUpTestSuite()
    {
        wm() = std::make_unique<WindowManager>();
        ASSERT_TRUE(wm()->start());
    }
    static void TearDownTestSuite() { wm().reset(); }

private:
    static std::unique_ptr<WindowManager>& wm()
    {
        static std::unique_ptr<WindowManager> manager;
        return manager;
    }
};

// Runs xdotool with args (mouse and keys through the X server, as a user's).
inline void xdotool(const QStringList& args)
{
    ASSERT_TRUE(programInstalled(QStringLiteral("xdotool")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
}

// Whether the X keyboard focus is on window or a window below it (an office window in a pane, say).
inline bool xFocusWithin(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"getwindowfocus", "-f"});
    p.waitForFinished(10000);
    const WId focus = p.readAllStandardOutput().trimmed().toULongLong();
    if (focus == window)
        return true;
    p.start(QStringLiteral("xwininfo"), {"-tree", "-id", QString::number(window)});
    p.waitForFinished(10000);
    // Descendant lines start with their id: "     0x1a00003 (has no name): ()  406x206+-3+-3  +5+5"
    static const QRegularExpression id(QStringLiteral(R"(^\s+(0x[0-9a-f]+) )"), QRegularExpression::MultilineOption);
    for (auto m = id.globalMatch(QString::fromLocal8Bit(p.readAllStandardOutput())); m.hasNext();)
        if (m.next().captured(1).toULongLong(nullptr, 16) == focus)
            return true;
    return false;
}

// A click into the middle of w, in its active window, through the X server, as a teacher's; returns once
// the X keyboard focus is within w (keys sent before the office has taken it from the click would go
// elsewhere). The window is made active first: an activation of ours still to come would take the focus
// from the office window after the click.
inline ::testing::AssertionResult clickInto(QWidget& w)
{
    w.window()->activateWindow();
    if (!waitFor([&] { return w.window()->isActiveWindow(); }))
        return ::testing::AssertionFailure() << "the window did not become active";
    const QPoint c = w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2));
    xdotool({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    if (!waitFor([&] { return xFocusWithin(w.winId()); }))
        return ::testing::AssertionFailure() << "the click gave the focus elsewhere";
    return ::testing::AssertionSuccess();
}

// Keys as a teacher with the cursor in a pane presses them: Ctrl+Z `times` times, then a typed "Q" taken
// back by one more Ctrl+Z. Returns once the document (read by text) held the "Q" and lost it again, so every
// key has reached it; a failure when it never did. The document must hold no "Q" of its own.
inline ::testing::AssertionResult undoThenTypeAndUndo(const std::function<QString()>& text, int times)
{
    QStringList undos{"key", "--delay", "50"};
    for (int i = 0; i < times; ++i)
        undos << QStringLiteral("ctrl+z");
    if (times > 0)
        xdotool(undos);
    xdotool({"type", "--delay", "30", "Q"});
    if (!waitFor([&] { return text().contains(QLatin1Char('Q')); }))
        return ::testing::AssertionFailure() << "the typed key never came: " << text().toStdString();
    xdotool({"key", "ctrl+z"});
    if (!waitFor([&] { return !text().contains(QLatin1Char('Q')); }))
        return ::testing::AssertionFailure() << "Ctrl+Z kept the typed key: " << text().toStdString();
    return ::testing::AssertionSuccess();
}

// Geometry of the X windows below a window (each relative to its own parent), as the X server has them.
inline QList<QRect> xDescendants(WId window)
{
    QList<QRect> out;
    if (const auto installed = programInstalled(QStringLiteral("xwininfo")); !installed) {
        ADD_FAILURE() << installed.message();
        return out;
    }
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {"-tree", "-id", QString::number(window)});
    p.waitForFinished(10000);
    // Child lines read: 0x1a00003 (has no name): ()  406x206+-3+-3  +5+5
    static const QRegularExpression re(QStringLiteral(R"(^\s+0x[0-9a-f]+ .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s)"));
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = re.match(line + QLatin1Char(' '));
        if (m.hasMatch())
            out << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    return out;
}

// The client windows on the screen, bottom first, as the window manager stacks them (empty without one).
inline QList<WId> clientStack()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    p.waitForFinished(10000);
    QList<WId> stack;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& m : id.globalMatch(QString::fromLatin1(p.readAllStandardOutput())))
        stack << m.captured().toULongLong(nullptr, 16);
    return stack;
}

// The visible window whose title contains name (the office's window of a document, say), or with exact set is
// name; 0 while there is none. An office numbers its new documents on: "未命名 1" is part of "未命名 12".
inline WId officeWindow(const QString& name, bool exact = false)
{
    QString pattern = name;
    if (exact) {
        static const QRegularExpression special(QStringLiteral(R"([][\\.^$*+?(){}|])"));
        pattern.replace(special, QStringLiteral("\\\\0"));
        pattern = QLatin1Char('^') + pattern + QLatin1Char('$');
    }
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", pattern});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed().toULongLong();
}

// "WxH+X+Y" of each rectangle, for failure messages.
inline std::string describe(const QList<QRect>& rects)
{
    QStringList out;
    for (const QRect& r : rects)
        out << QString::asprintf("%dx%d%+d%+d", r.width(), r.height(), r.x(), r.y());
    return out.join(QLatin1Char(' ')).toStdString();
}

} // namespace quor::test
