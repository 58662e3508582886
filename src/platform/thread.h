// Threads with a stack of a chosen size: formula evaluation recurses per
// nesting level of a formula and needs more than a default thread stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"

namespace tabloom::platform {

inline constexpr std::size_t kEvaluationStackBytes = std::size_t{8} << 20;

// Runs `work` on a new thread whose stack holds at least `stack_bytes`, and
// waits for it. Fails only when the thread cannot be started.
core::Status run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

// Lets every thread allocate from the process's main heap. Without it the
// first thread started gets a heap of its own, which grows by a system call
// every few allocations: for a program that does its work on one started
// thread at a time (the command-line program), reading a large workbook
// then spends a tenth of its time growing that heap. Call before starting
// threads.
void share_one_heap_between_threads();

// The processors the calling thread may run on (its affinity, which a
// launcher such as taskset narrows), at least 1.
std::size_t usable_processors();

// The lowest address of the calling thread's stack (stacks grow down here),
// looked up once per thread; none when the system does not tell.
std::optional<std::uintptr_t> stack_limit();

}  // namespace tabloom::platform

namespace tabloom::platform {

// Names the calling thread for debuggers and the system's tools (at most 15 bytes are kept).
void set_current_thread_name(const std::string& name);

}  // namespace tabloom::platform
