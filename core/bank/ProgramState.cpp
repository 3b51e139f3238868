#include "core/bank/ProgramState.h"

#include "platform/os/Paths.h"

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

QString SysPath(const QString& name)
{
    return underFolder(SysDir, name);
}

QString AppPath(const QString& name)
{
    return underFolder(AppDir, name);
}

QStringList TemplateFolders()
{
    return SysDir.isEmpty() ? QStringList() : os::findAllNoCase(SysDir, kTemplateFolder);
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
