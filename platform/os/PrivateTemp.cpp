/*
 * Ties each temporary folder to a lock file beside it, so that another process can tell a folder
 * in use from one left behind. PrivateTempDir takes the lock and then makes the folder; its
 * destructor removes the folder and then lets the lock go. cleanStaleTempDirs depends on that
 * order: a lock it can take means the owner has ended. privateTempDir and tempFilePath share one
 * instance for the whole process.
 */
#include "platform/os/PrivateTemp.h"

#include "platform/os/Error.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quor::os {

namespace {

const QString kPrefix = QStringLiteral("tmp-");
const QString kLockSuffix = QStringLiteral(".lock");

std::unique_ptr<QLockFile> takeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // stale only when its process has ended, never by age
    // Does not wait: a lock held elsewhere gives null at once, which the constructor takes as a
    // cue for another name and the cleaner as a running owner.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

QString randomLetters(int count)
{
    QString text(count, Qt::Uninitialized);
    for (QChar& c : text)
        c = QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return text;
}

QString userTempRoot()
{
    const QString root = QDir::tempPath() + QStringLiteral("/quor-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(root);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(QStringLiteral("无法创建临时文件夹：%1").arg(root));
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even when it points to a
    // folder of the user.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        throw Error(QStringLiteral("临时文件夹不安全：%1").arg(root));
    // 077 picks the group and other bits: 0755 leaves 055 and is tightened to 0700, while 0700
    // leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw Error(QStringLiteral("临时文件夹不安全：%1").arg(root));
    return root + u'/';
}

PrivateTempDir::PrivateTempDir(const QString& root)
{
    const QString base = withSlash(root);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = kPrefix + randomLetters(8);
        auto lock = takeLock(base + name + kLockSuffix);
        if (!lock)
            continue;
        // The lock comes first: a cleaner never sees this folder without its held lock.
        if (::mkdir(QFile::encodeName(base + name).constData(), 0700) == 0) {
            m_path = base + name + u'/';
            m_lock = std::move(lock);
            return;
        }
        // Only a taken name is worth another try with new letters; other errors would just repeat.
        if (errno != EEXIST)
            break;
    }
    throw Error(QStringLiteral("无法创建临时文件夹：%1").arg(base));
}

PrivateTempDir::~PrivateTempDir()
{
    // Removed while the lock is still held; unlocked first, a cleaner could be working on the same
    // tree.
    QDir(m_path).removeRecursively();
    m_lock->unlock();
}

QString PrivateTempDir::newFilePath(const QString& ext) const
{
    const QString suffix = ext.isEmpty() || ext.startsWith(u'.') ? ext : u'.' + ext;
    for (;;) {
        const QString path = m_path + randomLetters(8) + suffix;
        if (!QFileInfo::exists(path))
            return path;
    }
}

namespace {

PrivateTempDir& processTempDir()
{
    static PrivateTempDir dir; // destroyed, and so removed, at normal exit
    return dir;
}

} // namespace

QString privateTempDir()
{
    return processTempDir().path();
}

QString tempFilePath(const QString& ext)
{
    return processTempDir().newFilePath(ext);
}

int cleanStaleTempDirs(const QString& root)
{
    const QString base = withSlash(root);
    const QFileInfoList entries = QDir(base).entryInfoList(
        {kPrefix + u'*'}, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QSet<QString> seen;
    int removed = 0;
    for (const QFileInfo& entry : entries) {
        QString name = entry.fileName();
        // Folder and lock file both match the prefix: "tmp-abc" and "tmp-abc.lock" come down to
        // "tmp-abc", and seen lets the pair be handled once.
        if (name.endsWith(kLockSuffix))
            name.chop(kLockSuffix.size());
        if (seen.contains(name))
            continue;
        seen.insert(name);
        auto lock = takeLock(base + name + kLockSuffix);
        if (!lock)
            continue; // its process is running
        QDir dir(base + name);
        if (dir.exists() && dir.removeRecursively())
            ++removed;
        // Unlocking deletes the lock file too, so a lock file left without a folder also goes,
        // uncounted.
        lock->unlock();
    }
    return removed;
}

} // namespace quor::os
