#include "core/bank/OpenBank.h"

#include <QLockFile>

namespace quor {

OpenBank::OpenBank() = default;
OpenBank::~OpenBank() = default;

OpenBank& CurrentBank()
{
    static OpenBank bank;
    return bank;
}

} // namespace quor
