#pragma once
// The open bank of a test program, standing in for the one quorbank's main() owns and hands over.
// Fixtures (FreshBank, closeBank) and tests share it. Header-only: the test support library does not
// link the core.
#include "core/bank/OpenBank.h"

namespace quor::test {

inline OpenBank& ProgramBank()
{
    static OpenBank bank;
    return bank;
}

} // namespace quor::test
