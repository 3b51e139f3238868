#pragma once
// How a core operation that goes on after a failed step runs each step.
#include <functional>

namespace quor {

// Runs one step of a core operation that goes on after a failed step: true when the step ran, false
// when the caller chose to skip it. A window passes its error box's step (是 runs it again, 否 skips,
// 取消 leaves by the box's own exception); RunStep runs it once and lets a failure throw.
using StepRunner = std::function<bool(const std::function<void()>&)>;
bool RunStep(const std::function<void()>& step);

} // namespace quor
