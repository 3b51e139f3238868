/*
 * The StepRunner without a skip path: it returns true or throws.
 */
#include "core/bank/StepRunner.h"

namespace quor {

bool RunStep(const std::function<void()>& step)
{
    step();
    return true;
}

} // namespace quor
