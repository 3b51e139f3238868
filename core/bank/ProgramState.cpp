#include "core/bank/ProgramState.h"

#include "platform/os/Paths.h"

namespace quor {

void InitProgramPaths()
{
    AppDir = os::appDir();
    SysDir = os::programDir() + QStringLiteral("sys/");
    PicDir = AppDir + QStringLiteral("MyPic/");
}

} // namespace quor
