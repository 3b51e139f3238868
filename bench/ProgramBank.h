#pragma once
// The open bank of a benchmark program: the tests' one, since benchmarks open banks with the test
// fixtures too.
#include "tests/support/ProgramBank.h"

namespace quor::bench {

inline OpenBank& ProgramBank()
{
    return test::ProgramBank();
}

} // namespace quor::bench
