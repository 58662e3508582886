// The running process: its id, the broken-pipe signal, and ending it at
// once.
#pragma once

#include <cstdint>

namespace tabloom::platform {

// The id of this process (part of the names of temporary files).
std::uint64_t process_id();

// Makes a write to a closed pipe fail with an error instead of ending the
// process.
void ignore_broken_pipe_signal();

// Calls `handler` on the first interrupt (Ctrl+C) from now on; the handler
// runs inside the signal handler, so it may only do what is safe there
// (raise a lock-free flag). A second interrupt ends the process as usual.
void call_on_first_interrupt(void (*handler)());
// The interrupt ends the process again, as it does by default.
void restore_default_interrupt();

// Ends the process at once with the code, without running destructors or
// exit handlers.
[[noreturn]] void exit_now(int code);

}  // namespace tabloom::platform
