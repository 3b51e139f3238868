#pragma once
// Window tests start from a program folder with default settings and no bank open.
// FreshBank (FreshBank.h) is the fixture that opens one.
// Header-only: the test support library does not link the core.
#include "ProgramBank.h"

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

// Closes the open bank completely: its shared recordsets, its connection and its locks (CloseDB),
// and empties every member, so the next test opens its own.
inline void closeBank(OpenBank& bank)
{
    CloseRS(bank.rsList);
    CloseRS(bank.rsSjk);
    CloseRS(bank.rsWork3);
    CloseDB(bank);
    ClearOpenBank(bank);
}

inline void closeBank()
{
    closeBank(ProgramBank());
}

} // namespace quor::test
