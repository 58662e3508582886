// POSIX implementation of the command line's console.
#include "console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tabloom::cli {

namespace {

// Each stream has its own lock, so a blocked standard output does not hold up error messages.
std::mutex& stream_lock(Stream stream) {
  static std::mutex out;
  static std::mutex err;
  return stream == Stream::Out ? out : err;
}

std::string system_error(int code) { return std::strerror(code); }

}  // namespace

WriteOutcome write_all(Stream stream, std::string_view text) {
  const int fd = stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
  std::lock_guard<std::mutex> lock(stream_lock(stream));
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n >= 0) {
      // write may take only part of the text: if 4 of 10 bytes went out, the next round sends the
      // other 6.
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // Interrupted by a signal before writing anything, so the same text is tried again.
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking descriptor: wait until it takes more.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    // Seen only while SIGPIPE is ignored, blocked or handled. Earlier rounds may already have
    // written part of the text.
    if (errno == EPIPE) return WriteOutcome{WriteOutcome::Kind::BrokenPipe, {}};
    return WriteOutcome{WriteOutcome::Kind::Failed, system_error(errno)};
  }
  return WriteOutcome{};
}

void ignore_broken_pipe_signal() { std::signal(SIGPIPE, SIG_IGN); }

// Functions registered with atexit are skipped too.
void exit_now(int code) { std::_Exit(code); }

}  // namespace tabloom::cli
