/*
 * Checks the private temporary folders: a root for each user, folders below it that vanish with
 * their object, one folder for the whole process, and the cleaning up after processes that ended
 * without doing so. A folder is tied to its process by a lock file beside it, named like the
 * folder with ".lock" added. The cleaning test builds such leftovers by hand, using the helper
 * that writes an ended process's lock. Tests that set TMPDIR do so before asking for the root.
 */
#include "OsTestUtil.h"
#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"
#include "support/EnvGuard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quor;
using quor::test::EnvGuard;

namespace {

// Drops the file type and keeps the permission bits with the set-id and sticky bits, so equality
// with 0700 rules those out as well.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// A failed ASSERT leaves only this function, not the calling test, which goes on without the file.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("secret");
}

} // namespace

TEST(PrivateTemp, UserRootIsTheUsersOwnPrivateFolder)
{
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", tmp.path());
    const QString root = os::userTempRoot();
    EXPECT_EQ(root, tmp.path() + "/quor-" + QString::number(getuid()) + "/");
    EXPECT_EQ(modeOf(root), 0700u);

    // An existing root that others may enter is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    EXPECT_EQ(os::userTempRoot(), root);
    EXPECT_EQ(modeOf(root), 0700u);
}

TEST(PrivateTemp, UserRootRefusesALinkInItsPlace)
{
    QTemporaryDir tmp;
    // The link leads to a real folder, so a check that followed it would find a folder there and
    // accept it.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/elsewhere"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", tmp.path() + "/quor-" + QString::number(getuid())));
    EnvGuard env("TMPDIR", tmp.path());
    EXPECT_THROW(os::userTempRoot(), Error);
}

TEST(PrivateTemp, FolderIsPrivateAndRemovedWithItsFiles)
{
    QTemporaryDir root;
    // Declared outside the block, so that the path can still be checked once the folder's object
    // is gone.
    QString path;
    {
        os::PrivateTempDir dir(root.path());
        path = dir.path();
        EXPECT_TRUE(path.startsWith(root.path() + "/tmp-"));
        EXPECT_TRUE(path.endsWith("/"));
        EXPECT_EQ(modeOf(path), 0700u);

        // The ending may be given with or without its dot. Only a name is returned; the file
        // doesn't exist until touch() makes it.
        const QString a = dir.newFilePath("doc");
        const QString b = dir.newFilePath(".bin");
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(path) + "[a-z]+\\.doc$").match(a).hasMatch())
            << a.toStdString();
        EXPECT_TRUE(b.endsWith(".bin"));
        EXPECT_FALSE(QFileInfo::exists(a));
        touch(a);
        // A file in a subfolder as well: removal has to go through the whole tree.
        ASSERT_TRUE(QDir().mkpath(path + "sub"));
        touch(path + "sub/x.doc");
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // Hidden entries are listed too, so a lock file left beside the folder would also be noticed.
    EXPECT_TRUE(QDir(root.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST(PrivateTemp, ProcessFolderIsMadeOnceUnderTheUserRoot)
{
    const QString dir = os::privateTempDir();
    EXPECT_EQ(os::privateTempDir(), dir);
    // TMPDIR is not changed in this test. The process keeps its first folder, so the two paths
    // agree only while TMPDIR is what it was when that folder was made.
    EXPECT_TRUE(dir.startsWith(os::userTempRoot() + "tmp-"));
    EXPECT_EQ(modeOf(dir), 0700u);
    const QString file = os::tempFilePath("doc");
    EXPECT_TRUE(file.startsWith(dir));
    EXPECT_NE(os::tempFilePath("doc"), file);
}

TEST(PrivateTemp, CleanRemovesOnlyFoldersOfEndedProcesses)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/";
    os::PrivateTempDir live(root);
    touch(live.path() + "a.doc");
    // A long run: the live lock file is an hour old.
    QFile liveLock(live.path().chopped(1) + ".lock");
    // ReadWrite keeps the lock's content, which WriteOnly would cut to nothing. The age of 3600
    // seconds must not make the folder look abandoned while its process runs.
    ASSERT_TRUE(liveLock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(liveLock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    liveLock.close();

    // A crashed process: folder and lock left behind. A folder without lock, and a lock without folder.
    ASSERT_TRUE(QDir().mkpath(root + "tmp-crashed"));
    touch(root + "tmp-crashed/q.doc");
    quor::test::writeLockOfEndedProcess(root + "tmp-crashed.lock");
    ASSERT_TRUE(QDir().mkpath(root + "tmp-nolock"));
    quor::test::writeLockOfEndedProcess(root + "tmp-nofolder.lock");
    touch(root + "other.txt"); // not ours

    // Counts folders only: tmp-crashed and tmp-nolock. The lock without a folder goes too, as the
    // listing below shows, but adds nothing to the number.
    EXPECT_EQ(os::cleanStaleTempDirs(root), 2);

    EXPECT_TRUE(QFileInfo::exists(live.path() + "a.doc"));
    QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Takes out the live folder and its lock, whose names are random, so that the rest can be
    // compared with a fixed list.
    left.removeAll(QFileInfo(live.path().chopped(1)).fileName());
    left.removeAll(QFileInfo(live.path().chopped(1)).fileName() + ".lock");
    EXPECT_EQ(left, QStringList{"other.txt"});
}
