#include "core/bank/ProgramState.h"

#include "platform/os/Paths.h"

namespace quor {

void InitProgramPaths()
{
    AppDir = os::appDir();
    SysDir = os::withSlash(os::resolveNoCase(os::programDir(), QStringLiteral("sys")));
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

} // namespace quor
