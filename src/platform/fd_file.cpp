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

namespace {

// Reads until `cap` bytes are held or the file ends: from the handle's
// position, or from the file's start without moving that position.
ReadOutcome read_up_to(const FileHandle& file, std::uint64_t cap, std::uint64_t reserve, bool from_start) {
  ReadOutcome out;
  out.bytes.reserve(static_cast<std::size_t>(reserve));
  char buf[65536];
  while (out.bytes.size() < cap) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, cap - out.bytes.size()));
    const ssize_t n = from_start ? ::pread(file.get(), buf, want, static_cast<off_t>(out.bytes.size()))
                                 : ::read(file.get(), buf, want);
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

}  // namespace

ReadOutcome read_at_most(const FileHandle& file, std::uint64_t cap, std::uint64_t size_hint) {
  // One byte past the expected size, so that a file that grew is seen
  // without a second allocation.
  return read_up_to(file, cap, size_hint < cap ? size_hint + 1 : cap, false);
}

ReadOutcome read_head(const FileHandle& file, std::size_t count) { return read_up_to(file, count, count, true); }

ChunkOutcome read_chunk(const FileHandle& file, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, capacity);
    if (n >= 0) return ChunkOutcome{static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return ChunkOutcome{0, errno};
  }
}

}  // namespace tabloom::platform
