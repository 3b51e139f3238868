#pragma once
// Helpers of the platform/os tests: scoped environment values and locks left by ended processes.
#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QString>

#include <optional>

namespace quor::test {

// Sets (or, with nullopt, unsets) an environment variable for the scope, then restores it.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::optional<QString>& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// The id of a process that has ended.
inline qint64 endedPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// Writes at path the lock file that a process of this program would leave behind when it crashed:
// QLockFile's own content, with the id of an ended process.
inline void writeLockOfEndedProcess(const QString& path)
{
    const QString probe = path + QStringLiteral(".probe");
    QByteArray content;
    {
        QLockFile lock(probe);
        lock.tryLock(0);
        QFile f(probe);
        f.open(QIODevice::ReadOnly);
        content = f.readAll();
        lock.unlock();
    }
    content = QByteArray::number(endedPid()) + content.mid(content.indexOf('\n'));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(content);
}

} // namespace quor::test
