// Threads with a stack of a chosen size: formula evaluation recurses per
// nesting level of a formula and needs more than a default thread stack.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/result.h"

namespace tabloom::platform {

inline constexpr std::size_t kEvaluationStackBytes = std::size_t{8} << 20;

// Runs `work` on a new thread whose stack holds at least `stack_bytes`, and
// waits for it. Fails only when the thread cannot be started.
core::Status run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tabloom::platform
