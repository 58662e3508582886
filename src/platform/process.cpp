// POSIX implementation of the running process's services.
#include "platform/process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace tabloom::platform {

std::uint64_t process_id() { return static_cast<std::uint64_t>(::getpid()); }

void ignore_broken_pipe_signal() { std::signal(SIGPIPE, SIG_IGN); }

void exit_now(int code) { std::_Exit(code); }

}  // namespace tabloom::platform
