#include "core/bank/WorkFolders.h"

#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"

#include <QDir>
#include <QFileInfo>

namespace quor {

namespace {

// Deletes the files of a working folder whose names pass keep == false; a folder that cannot be made
// passes silently.
template <class Keep>
void removeFiles(const QString& folder, Keep&& keep)
{
    QDir dir;
    try {
        dir.setPath(WorkDir(folder));
    } catch (const Error&) {
        return;
    }
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!keep(name))
            dir.remove(name); // an unlink: a read-only file goes too
    }
}

} // namespace

QString WorkDir(const QString& name)
{
    const QString dir = os::privateTempDir() + name + QLatin1Char('/');
    if (!QFileInfo::exists(dir) && !QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw Error(QStringLiteral("无法创建临时文件夹：") + dir);
    return dir;
}

void ClearTmpFiles(int mode)
{
    removeFiles(QStringLiteral("tmp"), [](const QString&) { return false; });
    if (mode == 0)
        return;
    for (const char* folder : {"wpt", "test", "doc"}) {
        removeFiles(QString::fromLatin1(folder),
                    [](const QString& name) { return name.right(4).toLower() != QLatin1String(".doc"); });
    }
}

} // namespace quor
