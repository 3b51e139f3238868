#pragma once
// Helpers of the tests that run on a real X server (label x11). Header-only.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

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

} // namespace quor::test
