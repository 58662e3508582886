// POSIX implementation of reads through file handles.
#include "platform/fd_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tabloom::platform {

OpenOutcome open_for_read(const std::string& path) {
  FileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!handle.valid()) return OpenOutcome{FileHandle(), errno};
  return OpenOutcome{std::move(handle), 0};
}

ReadOutcome read_at_most(const FileHandle& file, std::uint64_t cap, std::uint64_t size_hint) {
  ReadOutcome out;
  // One byte past the expected size, so that a file that grew is seen
  // without a second allocation.
  const std::uint64_t hint = size_hint < cap ? size_hint + 1 : cap;
  out.bytes.reserve(static_cast<std::size_t>(hint));
  char buf[65536];
  while (out.bytes.size() < cap) {
    const std::uint64_t want = std::min<std::uint64_t>(sizeof buf, cap - out.bytes.size());
    const ssize_t n = ::read(file.get(), buf, static_cast<std::size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = errno;
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace tabloom::platform
