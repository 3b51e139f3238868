#pragma once
// One test of the running test program run again in a program of its own whose screen Qt scales (Qt reads
// QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS once, as the application starts). Header-only.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace quor::test {

// Qt's scale as an environment setting ("QT_SCALE_FACTOR=2") and a name for messages.
struct ScreenScale {
    const char* setting;
    const char* name;
};

// Runs test (a full name, "Suite.Case") with the setting, on the same display; a failure carries its output.
// The child gets a program folder of its own: an office it starts must not share the parent's profile.
inline ::testing::AssertionResult runScaled(const QString& test, const ScreenScale& scale, int ms = 300'000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUOR_HOME"));
    const QString setting = QString::fromLatin1(scale.setting);
    env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    if (!child.waitForFinished(ms)) {
        child.kill();
        child.waitForFinished(5000);
        return ::testing::AssertionFailure() << scale.name << ": did not end in " << ms << " ms\n"
                                             << child.readAll().toStdString();
    }
    const QByteArray out = child.readAll();
    // A filter that matches nothing passes too.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !out.contains("[  PASSED  ] 1 test"))
        return ::testing::AssertionFailure() << scale.name << ":\n" << out.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace quor::test
