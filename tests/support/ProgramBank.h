#pragma once
// The open bank of a test program and the paper under assembly on it, standing in for the ones
// quorbank's main() owns and hands over. Fixtures (FreshBank, closeBank) and tests share them.
// Header-only: the test support library does not link the core.
#include "core/bank/MdlShiJuan.h"
#include "core/bank/OpenBank.h"

namespace quor::test {

inline OpenBank& ProgramBank()
{
    static OpenBank bank;
    return bank;
}

// Empties, as the program's does, when the bank opens another bank.
inline OpenPaper& ProgramPaper()
{
    static OpenPaper paper(ProgramBank());
    return paper;
}

} // namespace quor::test
