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

// Ends the process at once with the code, without running destructors or
// exit handlers.
[[noreturn]] void exit_now(int code);

}  // namespace tabloom::platform
