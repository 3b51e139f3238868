#pragma once
// The open bank of a benchmark program and the paper under assembly on it: the tests' ones, since
// benchmarks open banks with the test fixtures too.
#include "tests/support/ProgramBank.h"

namespace quor::bench {

inline OpenBank& ProgramBank()
{
    return test::ProgramBank();
}

inline OpenPaper& ProgramPaper()
{
    return test::ProgramPaper();
}

} // namespace quor::bench
