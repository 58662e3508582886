// Reading through an open file handle: the plain open of a path for
// reading (links followed, never blocking on a FIFO), a bounded read of
// what the handle holds, a look at a file's first bytes and reads chunk by
// chunk for readers that stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/confined_open.h"

namespace tabloom::platform {

// Opens the path for reading, links followed: read-only, non-blocking (a
// FIFO without a writer does not hang the open), never the controlling
// terminal, not inherited by started programs.
OpenOutcome open_for_read(const std::string& path);

// The bytes read, or the system error number of the read that failed.
struct ReadOutcome {
  std::string bytes;
  int error = 0;
  bool ok() const { return error == 0; }
};
// Reads from the handle's position until the end of the file or until
// `cap` bytes are held, whichever comes first: never more than `cap` bytes.
// `size_hint` (the expected size, e.g. from node_status) only sizes the
// buffer.
ReadOutcome read_at_most(const FileHandle& file, std::uint64_t cap, std::uint64_t size_hint);
// The first `count` bytes of a regular file (fewer when it is shorter),
// read from its start without moving the handle's position.
ReadOutcome read_head(const FileHandle& file, std::size_t count);

// One read at the handle's position into `buffer` (at most `capacity`
// bytes): how many arrived, 0 at the end of the file, or the system error
// number of the read that failed.
struct ChunkOutcome {
  std::size_t count = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};
ChunkOutcome read_chunk(const FileHandle& file, char* buffer, std::size_t capacity);

}  // namespace tabloom::platform
