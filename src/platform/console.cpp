// POSIX implementation of whole writes to the standard streams and other
// open files.
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tabloom::platform {

namespace {

// Function-local statics are built on first use, so writes during static initialisation also find
// a ready mutex. With one per stream, a stalled standard output does not hold up errors.
std::mutex& stream_lock(StandardStream stream) {
  static std::mutex out;
  static std::mutex err;
  return stream == StandardStream::Out ? out : err;
}

WriteOutcome write_fd(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n >= 0) {
      // A short write keeps the rest: if 4 of 10 bytes go out, the next pass offers the last 6.
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking descriptor: wait until it takes more.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    // Reached only where SIGPIPE is ignored, blocked or handled; its default action ends the
    // process first.
    if (errno == EPIPE) return WriteOutcome{WriteOutcome::Kind::BrokenPipe, {}};
    return WriteOutcome{WriteOutcome::Kind::Failed, std::strerror(errno)};
  }
  return WriteOutcome{};
}

}  // namespace

WriteOutcome write_all(StandardStream stream, std::string_view text) {
  const int fd = stream == StandardStream::Out ? STDOUT_FILENO : STDERR_FILENO;
  // Held until the whole text is out, so partial writes from two threads cannot interleave.
  std::lock_guard<std::mutex> lock(stream_lock(stream));
  return write_fd(fd, text);
}

// Takes no lock, so callers sharing a descriptor must serialise themselves.
WriteOutcome write_all(const FileHandle& file, std::string_view text) { return write_fd(file.get(), text); }

bool is_terminal(StandardStream stream) {
  return ::isatty(stream == StandardStream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

}  // namespace tabloom::platform
