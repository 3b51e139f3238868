#pragma once
// The benchmark process's own memory, from /proc/self/status.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace quor::bench {

// kB of a field of /proc/self/status (VmHWM, RssAnon, RssFile); -1 when it cannot be read. The
// private memory (RssAnon) is what a step costs; the bank's pages the engine maps for reading count
// in the resident size too but belong to the page cache.
inline long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Sets the peak resident size (VmHWM) back to what the process holds now; false where the system
// does not allow it.
inline bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace quor::bench
