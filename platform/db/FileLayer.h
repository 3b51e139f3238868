#pragma once
// The engine's file layer: every connection of the program reads and writes its files through it.
// It passes each call on to the system's own layer; tests use it to make the engine's writes fail
// where a disk cannot be made to fail at will (a commit on a full disk).
#include <QString>
#include <QtGlobal>
#include <functional>

namespace quor::db {

enum class EngineFileOp { Write, Sync, Truncate };

// When set, asked before every write, sync and truncation of a database file or its journal (with
// the file's path and, for a write, the bytes it writes past the end of what the file holds: a file
// made longer without writing holds nothing there, as on a real disk): a non-zero errno
// makes that call fail as the system would have failed it (ENOSPC a full disk, anything else an I/O
// error).
extern std::function<int(EngineFileOp op, const QString& path, qint64 growth)> EngineFault;

// True when a file call of this thread failed as on a full disk since forgetFullDisk() (also one the
// engine let pass): the engine gives the same code when a table ran out of row numbers.
bool fullDiskSeen();
void forgetFullDisk();

// While one lives, every database file the engine opens by name on this thread is first shown to
// refuses, under the name the engine resolved (relative to the working folder, a URI decoded,
// through links): true fails the open as a file that cannot be opened, before anything is written.
// An ATTACH (a VACUUM INTO's target) whose URI names another file layer, which would pass this one
// by, is refused as well (refusesAttach, asked by the authorizer).
class NamedFileGuard {
public:
    explicit NamedFileGuard(std::function<bool(const QString& path)> refuses);
    ~NamedFileGuard();
    NamedFileGuard(const NamedFileGuard&) = delete;
    NamedFileGuard& operator=(const NamedFileGuard&) = delete;
    // True once this guard refused a file or an ATTACH.
    bool refused() const { return m_refused; }
    // The file it refused, as the engine resolved it; empty when it refused none (an ATTACH of
    // another layer is no file).
    const QString& refusedPath() const { return m_refusedPath; }
    // True when a guard lives on this thread and name, an ATTACH's file name, names another layer.
    static bool refusesAttach(const char* name);
    // Asked by the layer as it opens a database file; true refuses it.
    static bool refusesOpen(const char* path);

private:
    std::function<bool(const QString&)> m_refuses;
    NamedFileGuard* m_previous;
    bool m_refused = false;
    QString m_refusedPath;
};

// The name of the layer, registered with the engine on first use.
const char* fileLayerName();

} // namespace quor::db
