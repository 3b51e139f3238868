#pragma once
// Window tests start from a program folder with default settings and no bank open.
// Header-only: the test support library does not link the core.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"

#include <QDir>

namespace quor::test {

// Empties the program's sys folder and writes the default settings into it.
inline void resetProgramFolder()
{
    InitProgramPaths();
    QDir(SysDir).removeRecursively();
    QDir().mkpath(SysDir);
    DftSetInit();
}

// Closes the bank and the question list, so the next test opens its own.
inline void closeBank()
{
    CloseRS(CurrentBank().rsList);
    CurrentBank().DBCn.close();
    CurrentBank().DBPath.clear();
    CurrentBank().BankOpen = false;
}

} // namespace quor::test
