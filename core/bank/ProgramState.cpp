#include "core/bank/ProgramState.h"

#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace quor {

void InitProgramPaths()
{
    AppDir = os::appDir();
    SysDir = os::programFolder(QStringLiteral("sys"));
    PicDir = os::withSlash(AppPath(QStringLiteral("MyPic")));
}

namespace {

// A folder not set yet stays empty: the name stays relative (never a name in the root folder).
QString underFolder(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : os::resolveNoCase(folder, name);
}

} // namespace

QStringList SysFolders()
{
    if (SysDir.isEmpty())
        return {};
    const QFileInfo sys(QDir::cleanPath(SysDir));
    QStringList folders{sys.absoluteFilePath()};
    for (const QString& other : os::findAllNoCase(sys.absolutePath(), sys.fileName())) {
        if (QDir::cleanPath(other) != folders.first() && QFileInfo(other).isDir())
            folders << QDir::cleanPath(other);
    }
    return folders;
}

QString SysPath(const QString& name)
{
    // A file of the program's that an earlier build kept in another spelling of the folder is the
    // teacher's all the same: found there, and none made beside it.
    for (const QString& folder : SysFolders()) {
        const QString found = os::findNoCase(folder, name);
        if (!found.isEmpty())
            return found;
    }
    return underFolder(SysDir, name);
}

QString AppPath(const QString& name)
{
    return underFolder(AppDir, name);
}

QStringList TemplateFolders()
{
    QStringList folders;
    for (const QString& sys : SysFolders())
        folders << os::findAllNoCase(sys, kTemplateFolder);
    return folders;
}

QString TemplatePath(const QString& name)
{
    for (const QString& folder : TemplateFolders()) {
        const QString found = os::findNoCase(folder, name);
        if (!found.isEmpty())
            return found;
    }
    return SysPath(kTemplateFolder + u'/' + name);
}

} // namespace quor
