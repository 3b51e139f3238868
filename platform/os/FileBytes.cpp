/*
 * Reads, writes, syncs and renames files so that a failed step surfaces as an Error instead of
 * passing silently. Writes and syncs go to the system directly and take their reason from errno,
 * while opening and reading go through QFile and use its error string. Before acting, the
 * creating, writing and syncing steps ask the shared FileFault hook whether to fail. To replace a
 * file without a moment of half-written content, build it under a PartPathBeside name and hand it
 * to CommitPartFile, which syncs the data, renames, then syncs the folder.
 */
#include "platform/os/FileBytes.h"

#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quor {

// Empty unless set, and then every step runs for real. It is read without a lock, so set it while
// no other thread is doing file work.
std::function<int(FileOp, const QString&)> FileFault;

namespace {
// "what: file (reason)".
Error fileError(const QString& what, const QFile& file)
{
    // For steps done by Qt, which keeps the reason in the QFile; steps that yield an errno use
    // WriteFailureText.
    return Error(what + QStringLiteral("：") + file.fileName() + QStringLiteral("（") + file.errorString() +
                 QStringLiteral("）"));
}

void seekOrThrow(QFile& file, qint64 offset)
{
    if (!file.seek(offset))
        throw fileError(QStringLiteral("文件定位失败"), file);
}

// The injected errno of a step, 0 when it is to run for real.
int injected(FileOp op, const QString& path)
{
    return FileFault ? FileFault(op, path) : 0;
}

// Writes all of bytes at offset through the file's descriptor, so errno is the system's own.
void pwriteAll(QFile& file, qint64 offset, const QByteArray& bytes)
{
    if (const int err = injected(FileOp::Write, file.fileName()))
        throw Error(WriteFailureText(err, file.fileName()));
    const int fd = file.handle();
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // pwrite may take only part of the data, so pointer, offset and remainder move together: 4
        // of 10 bytes taken at offset 100 leaves 6 to write at 104.
        const ssize_t n = ::pwrite(fd, p, size_t(left), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as EIO; going round again could loop
        // forever.
        if (n <= 0)
            throw Error(WriteFailureText(n < 0 ? errno : EIO, file.fileName()));
        p += n;
        offset += n;
        left -= n;
    }
}

// Why a write failed, in words for the user: the common causes in Chinese.
QString failureReason(int err)
{
    // A full disk or quota does not get here: WriteFailureText answers those itself.
    switch (err) {
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入的权限");
    case EFBIG:
        return QStringLiteral("文件超出了允许的大小");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("同名的是一个文件夹");
    case ELOOP:
        return QStringLiteral("文件是一个符号链接");
    case EXDEV:
        return QStringLiteral("不能移到另一个磁盘");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件过多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case ENAMETOOLONG:
        return QStringLiteral("文件名过长");
    case ESTALE:
    case ENOTCONN:
        return QStringLiteral("网络文件夹已断开");
    case ETIMEDOUT:
        return QStringLiteral("网络连接超时");
    default:
        // Rare enough that the system's own text says it best.
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

} // namespace

void OpenStoreFile(QFile& file, int mode)
{
    const QIODevice::OpenMode m = QIODevice::OpenMode(mode);
    // Only a mode that can create a file, on a name not yet there, counts as a creation; reopening
    // an existing file does not ask the hook.
    if ((m & (QIODevice::WriteOnly | QIODevice::NewOnly)) && !QFileInfo::exists(file.fileName())) {
        if (const int err = injected(FileOp::Create, file.fileName()))
            throw Error(WriteFailureText(err, file.fileName()));
    }
    // pwriteAll goes past QFile to its descriptor, so a buffer inside QFile could disagree with
    // what is on disk.
    if (!file.open(m | QIODevice::Unbuffered))
        throw fileError(QStringLiteral("文件无法打开"), file);
}

void WriteAt(QFile& file, qint64 offset, const QByteArray& bytes)
{
    const qint64 size = file.size();
    // The gap is written as real zeros in the same pass: with 10 bytes in the file and offset 14,
    // four zeros and then bytes go in from 10. The gap is held in memory meanwhile. An offset
    // equal to the size simply appends.
    if (offset > size)
        pwriteAll(file, size, QByteArray(offset - size, '\0') + bytes);
    else
        pwriteAll(file, offset, bytes);
}

void SyncFile(QFile& file)
{
    int err = injected(FileOp::Sync, file.fileName());
    if (!err && ::fdatasync(file.handle()) != 0)
        err = errno;
    if (err)
        throw Error(WriteFailureText(err, file.fileName()));
}

void SyncDir(const QString& dir)
{
    int err = injected(FileOp::Sync, dir);
    if (!err) {
        // O_DIRECTORY makes a path that is not a folder fail here with ENOTDIR.
        const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            err = errno;
        else if (::fsync(fd) != 0 && errno != EINVAL) // a file system without folder syncs
            err = errno;
        // Closed only after errno has been copied, since close may overwrite it.
        if (fd >= 0)
            ::close(fd);
    }
    if (err)
        throw Error(WriteFailureText(err, dir));
}

void SyncPath(const QString& path)
{
    int err = injected(FileOp::Sync, path);
    if (!err) {
        // A read-only descriptor is enough for fsync. Unlike in SyncDir, EINVAL counts as a
        // failure here.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            err = errno;
        else if (::fsync(fd) != 0)
            err = errno;
        if (fd >= 0)
            ::close(fd);
    }
    if (err)
        throw Error(WriteFailureText(err, path));
}

void RenamePath(const QString& from, const QString& to)
{
    // The hook is asked with the target's name, the one the message shows. The rename itself is
    // not synced; call SyncDir on the folder when it must survive a crash.
    int err = injected(FileOp::Write, to);
    if (!err && ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        err = errno;
    if (err)
        throw Error(WriteFailureText(err, to));
}

QString PartPathBeside(const QString& target)
{
    // Staying in the target's folder keeps the later rename on one file system, where it can be a
    // single step. /data/a.tdb gives /data/.a.tdb.<random>.part.
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.') + os::randomLetters(6)
        + QStringLiteral(".part");
}

void CommitPartFile(const QString& part, const QString& target)
{
    {
        QFile f(part);
        OpenStoreFile(f, QIODevice::ReadWrite);
        // The data must be on disk before the rename, or a crash could leave the target's name on
        // incomplete content.
        SyncFile(f);
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(WriteFailureText(errno, target));
    // Until the folder is synced a crash may bring the old file back. If this throws, the target
    // has already been replaced.
    SyncDir(QFileInfo(target).absolutePath());
}

int CreateRefusal(const QString& path)
{
    if (const int err = injected(FileOp::Create, path))
        return err;
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    // Making a file needs both write and search permission on the folder; AT_EACCESS tests the
    // effective user, as the real creation would.
    if (::faccessat(AT_FDCWD, dir.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return 0;
    const int err = errno;
    return err == EROFS || err == EACCES || err == EPERM ? err : 0; // a missing folder is another matter
}

bool NoRoomIn(const QString& dir, qint64 probeBytes)
{
    // Bytes no file system can compress away.
    QByteArray bytes(probeBytes, '\0');
    // fillRange counts 32-bit words, so up to three bytes at the end stay zero: 10 bytes get 8
    // random ones.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString probe = PartPathBeside(dir + QStringLiteral("/probe"));
    try {
        WriteWholeFile(probe, bytes);
    } catch (const Error& e) {
        // WriteWholeFile has already removed its partial file. Only the kDiskFull prefix means no
        // room; another failure, such as a missing folder, answers false.
        return e.text().startsWith(kDiskFull);
    }
    QFile::remove(probe);
    return false;
}

qint64 FreeBytes(const QString& dir)
{
    // Other injected errors are ignored here, as they say nothing about room.
    if (const int err = injected(FileOp::Write, dir); err == ENOSPC || err == EDQUOT)
        return 0;
    const QStorageInfo disk(dir);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

QString WriteFailureText(int err, const QString& path)
{
    // NoRoomIn recognises a full disk by this beginning of the text, so kDiskFull has to stay
    // first.
    if (err == ENOSPC || err == EDQUOT)
        return kDiskFull + QStringLiteral("\n") + path;
    return QStringLiteral("文件写入失败：") + path + QStringLiteral("（") + failureReason(err) + QStringLiteral("）");
}

void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncates in place, so the old content is gone from here on. The open stands outside the
    // try: when it is refused, the file at path is not removed.
    OpenStoreFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
    try {
        WriteAt(file, 0, bytes);
        SyncFile(file);
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw fileError(QStringLiteral("文件写入失败"), file);
    } catch (...) {
        // A cut-off copy must not pass for the file.
        file.close();
        QFile::remove(path);
        throw;
    }
}

QByteArray ReadAt(QFile& file, qint64 offset, qint64 count)
{
    // Filled with zeros first, so whatever the read does not reach stays zero: 4 bytes at offset 8
    // of a 10-byte file give two read bytes and two zeros.
    QByteArray bytes(count, '\0');
    if (offset < file.size()) {
        seekOrThrow(file, offset);
        const qint64 got = file.read(bytes.data(), count);
        if (got < 0)
            throw fileError(QStringLiteral("文件读取失败"), file);
    }
    return bytes;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    OpenStoreFile(file, QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // readAll returns what it got without signalling an error, so a short read shows only in the
    // length.
    if (bytes.size() != file.size())
        throw fileError(QStringLiteral("文件读取失败"), file);
    return bytes;
}

} // namespace quor
