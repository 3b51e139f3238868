/*
 * Registers an SQLite VFS that stands between the engine and the system's default one. xOpen
 * builds a LayerFile with the system's file behind it and installs a method table that passes
 * calls on to that file; writes, syncs and truncations first ask EngineFault whether to fail.
 * Full-disk codes on the way back set a per-thread flag, and the thread's innermost NamedFileGuard
 * can refuse a database before the system opens it. fileLayerName() does the registration, so it
 * has to run before a connection asks for the layer by name.
 */
#include "platform/db/FileLayer.h"

#include <QUrl>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace quor::db {

std::function<int(EngineFileOp, const QString&, qint64)> EngineFault;

namespace {

constexpr char kName[] = "quor";

// The system layer's file sits right behind ours in the same allocation.
struct LayerFile {
    // Must stay the first member: the engine hands back a sqlite3_file*, which the methods cast to
    // LayerFile*.
    sqlite3_file base;
    // The engine's own string, not a copy; SQLite keeps it valid until the file is closed. Null
    // for a temporary file.
    const char* path;
    // The end of what was written: a file made longer without writing (the engine's size hint)
    // holds no data there, and a full disk refuses the writes that fill it.
    sqlite3_int64 written;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* systemLayer = nullptr;
sqlite3_vfs layer;
// Files point into these tables while they are open, so they live as long as the program. Versions
// start at 1, so entry 0 stays unused.
sqlite3_io_methods methods[4]; // one per version of the system's methods, indexed by it

thread_local bool t_fullDisk = false;
thread_local NamedFileGuard* t_guard = nullptr;

// A call's code, noted when it is a full disk's.
int noted(int rc)
{
    // The low byte holds the primary code and the higher bits an extended one: SQLITE_IOERR_WRITE,
    // 778, gives 10 and is no full disk.
    if ((rc & 0xff) == SQLITE_FULL)
        t_fullDisk = true;
    return rc;
}

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<LayerFile*>(f)->real();
}

// The injected failure of op on f as the engine's code, SQLITE_OK when it is to run for real.
int injected(sqlite3_file* f, EngineFileOp op, int ioCode, qint64 growth = 0)
{
    if (!EngineFault)
        return SQLITE_OK;
    const char* path = reinterpret_cast<LayerFile*>(f)->path;
    const int err = EngineFault(op, path ? QString::fromUtf8(path) : QString(), growth);
    if (err == 0)
        return SQLITE_OK;
    // An injected full disk goes through noted() as a real one does, so fullDiskSeen() reports
    // both.
    return noted(err == ENOSPC ? SQLITE_FULL : ioCode);
}

int xClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), p, n, off);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    auto* lf = reinterpret_cast<LayerFile*>(f);
    // The growth is counted from the written mark: with 8192 bytes written, 4096 bytes at offset
    // 6144 end at 10240 and grow by 2048; an overwrite at offset 0 gives a negative number, raised
    // to 0.
    if (const int rc = injected(f, EngineFileOp::Write, SQLITE_IOERR_WRITE, qMax<qint64>(0, off + n - lf->written)))
        return rc;
    const int rc = noted(real(f)->pMethods->xWrite(real(f), p, n, off));
    // Only a successful write moves the mark, and one inside the file must not pull it back.
    if (rc == SQLITE_OK)
        lf->written = qMax<sqlite3_int64>(lf->written, off + n);
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (const int rc = injected(f, EngineFileOp::Truncate, SQLITE_IOERR_TRUNCATE))
        return rc;
    auto* lf = reinterpret_cast<LayerFile*>(f);
    const int rc = noted(real(f)->pMethods->xTruncate(real(f), size));
    // Cutting 8192 written bytes to 4096 lowers the mark to 4096; a "truncation" to 12288 adds no
    // data, so the mark stays at 8192.
    if (rc == SQLITE_OK)
        lf->written = qMin(lf->written, size);
    return rc;
}
int xSync(sqlite3_file* f, int flags)
{
    if (const int rc = injected(f, EngineFileOp::Sync, SQLITE_IOERR_FSYNC))
        return rc;
    return noted(real(f)->pMethods->xSync(real(f), flags));
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file* f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    // Size hints pass here; one that meets a full disk is noted even if the engine goes on, and
    // the written mark stays where it is.
    return noted(real(f)->pMethods->xFileControl(real(f), op, arg));
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// The four xShm methods appear only in tables of version 2 and up, which xOpen picks only when the
// system's table has them too.
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p)
{
    return real(f)->pMethods->xFetch(real(f), off, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* lf = reinterpret_cast<LayerFile*>(f);
    // Null until the system's open has run: the engine calls xClose only on a file with methods,
    // so a refused open leaves nothing to close.
    lf->base.pMethods = nullptr;
    lf->path = name;
    lf->written = 0;
    // Journals and temporary files lack the main database flag and are not shown to the guard;
    // attached databases carry it. Asking before the system's open keeps a refused file from being
    // created.
    if (name && (flags & SQLITE_OPEN_MAIN_DB) && NamedFileGuard::refusesOpen(name))
        return SQLITE_CANTOPEN;
    const int rc = noted(systemLayer->xOpen(systemLayer, name, lf->real(), flags, outFlags));
    const sqlite3_io_methods* m = lf->real()->pMethods;
    // Tested apart from rc: a failed open may still set methods, and the engine then calls xClose,
    // which must reach the system's file.
    if (m) {
        // Version 2 takes methods[2]; a version of 4 or more takes methods[3], the highest built
        // here.
        lf->base.pMethods = &methods[m->iVersion < 4 ? m->iVersion : 3];
        // What an existing file already holds counts as written, so rewriting it is no growth.
        if (rc == SQLITE_OK && m->xFileSize(lf->real(), &lf->written) != SQLITE_OK)
            lf->written = 0;
    }
    return rc;
}

void registerLayer()
{
    systemLayer = sqlite3_vfs_find(nullptr);
    layer = *systemLayer;
    layer.zName = kName;
    layer.pNext = nullptr;
    // The engine allocates this many bytes per file, which makes the room that LayerFile::real()
    // points to. If LayerFile takes 24 and the system's file 120, it is 144.
    layer.szOsFile = int(sizeof(LayerFile)) + systemLayer->szOsFile;
    layer.pAppData = nullptr;
    layer.xOpen = xOpen;
    // The system layer's own calls take it as their first argument.
    layer.xDelete = [](sqlite3_vfs*, const char* n, int s) { return systemLayer->xDelete(systemLayer, n, s); };
    layer.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* out) {
        return systemLayer->xAccess(systemLayer, n, fl, out);
    };
    layer.xFullPathname = [](sqlite3_vfs*, const char* n, int sz, char* out) {
        return systemLayer->xFullPathname(systemLayer, n, sz, out);
    };
    layer.xDlOpen = [](sqlite3_vfs*, const char* n) { return systemLayer->xDlOpen(systemLayer, n); };
    layer.xDlError = [](sqlite3_vfs*, int n, char* out) { systemLayer->xDlError(systemLayer, n, out); };
    layer.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return systemLayer->xDlSym(systemLayer, h, s); };
    layer.xDlClose = [](sqlite3_vfs*, void* h) { systemLayer->xDlClose(systemLayer, h); };
    layer.xRandomness = [](sqlite3_vfs*, int n, char* out) { return systemLayer->xRandomness(systemLayer, n, out); };
    layer.xSleep = [](sqlite3_vfs*, int us) { return systemLayer->xSleep(systemLayer, us); };
    layer.xCurrentTime = [](sqlite3_vfs*, double* t) { return systemLayer->xCurrentTime(systemLayer, t); };
    layer.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
        return systemLayer->xGetLastError ? systemLayer->xGetLastError(systemLayer, n, out) : 0;
    };
    layer.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) {
        return systemLayer->xCurrentTimeInt64(systemLayer, t);
    };
    layer.xSetSystemCall = nullptr;
    layer.xGetSystemCall = nullptr;
    layer.xNextSystemCall = nullptr;
    // The system call hooks cleared above belong to version 3; at version 2 the engine does not
    // look for them. A lower version is kept, so the engine is not offered calls the system layer
    // lacks.
    if (layer.iVersion > 2)
        layer.iVersion = 2;
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods& m = methods[v];
        m = {};
        m.iVersion = v;
        m.xClose = xClose;
        m.xRead = xRead;
        m.xWrite = xWrite;
        m.xTruncate = xTruncate;
        m.xSync = xSync;
        m.xFileSize = xFileSize;
        m.xLock = xLock;
        m.xUnlock = xUnlock;
        m.xCheckReservedLock = xCheckReservedLock;
        m.xFileControl = xFileControl;
        m.xSectorSize = xSectorSize;
        m.xDeviceCharacteristics = xDeviceCharacteristics;
        if (v >= 2) {
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
        }
        if (v >= 3) {
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
    }
    // 0 leaves the system's layer the default, so a connection gets this one only by naming it.
    // The engine keeps the pointer, hence the static object.
    sqlite3_vfs_register(&layer, 0);
}

} // namespace

// Guards nest per thread: the newest alone is asked, and its destructor brings back the one
// before. They must therefore be destroyed on their own thread in reverse order of creation.
NamedFileGuard::NamedFileGuard(std::function<bool(const QString&)> refuses)
    : m_refuses(std::move(refuses)), m_previous(t_guard)
{
    t_guard = this;
}

NamedFileGuard::~NamedFileGuard()
{
    t_guard = m_previous;
}

bool NamedFileGuard::refusesAttach(const char* name)
{
    if (!t_guard || !name)
        return false;
    // The engine reads a URI's parameters decoded; "vfs" picks the layer.
    const QString text = QString::fromUtf8(name);
    if (!text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return false;
    // The fragment is cut off first: "file:a.db?vfs=x#y" leaves "vfs=x".
    const QString query = text.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 1);
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        // Decoding the key catches "v%66s" as "vfs". The value is not looked at, so a URI naming
        // this very layer is refused too.
        if (QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8()) == QLatin1String("vfs")) {
            t_guard->m_refused = true;
            return true;
        }
    }
    return false;
}

bool NamedFileGuard::refusesOpen(const char* path)
{
    const QString name = QString::fromUtf8(path);
    // An empty m_refuses lets every file through; calling it would throw.
    if (!t_guard || !t_guard->m_refuses || !t_guard->m_refuses(name))
        return false;
    t_guard->m_refused = true;
    t_guard->m_refusedPath = name;
    return true;
}

bool fullDiskSeen()
{
    return t_fullDisk;
}

// Clears this thread's flag only. Nothing else resets it, so it has to be called before the work
// whose failure is to be judged.
void forgetFullDisk()
{
    t_fullDisk = false;
}

const char* fileLayerName()
{
    static std::once_flag once;
    // Threads opening their first connections together wait here until the layer is registered; a
    // second run would copy and register it again.
    std::call_once(once, registerLayer);
    return kName;
}

} // namespace quor::db
