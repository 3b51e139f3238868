#pragma once
// Helpers of the platform/os tests: locks left by ended processes.
#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QString>

namespace quor::test {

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
