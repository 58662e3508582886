// POSIX implementation of the running process's services.
#include "platform/process.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace tabloom::platform {

std::uint64_t process_id() { return static_cast<std::uint64_t>(::getpid()); }

// Sets a process-wide disposition that also survives exec, so programs started later inherit it.
void ignore_broken_pipe_signal() { std::signal(SIGPIPE, SIG_IGN); }

namespace {

std::atomic<void (*)()> interrupt_handler{nullptr};
// The handler may interrupt a thread halfway through a store; an atomic built on a lock could then
// wait forever.
static_assert(std::atomic<void (*)()>::is_always_lock_free);

extern "C" void on_interrupt(int) {
  std::signal(SIGINT, SIG_DFL);  // the next interrupt ends the process
  if (void (*handler)() = interrupt_handler.load()) handler();
}

}  // namespace

void call_on_first_interrupt(void (*handler)()) {
  // The pointer is stored before the handler is installed, so an interrupt arriving in between
  // cannot find it null.
  interrupt_handler.store(handler);
  std::signal(SIGINT, on_interrupt);
}

void restore_default_interrupt() {
  std::signal(SIGINT, SIG_DFL);
  interrupt_handler.store(nullptr);
}

void exit_now(int code) { std::_Exit(code); }

}  // namespace tabloom::platform
