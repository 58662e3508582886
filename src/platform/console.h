// Whole writes to standard output, standard error or another open file
// (a pipe, a terminal), telling a reader that went away apart from other
// errors.
#pragma once

#include <string>
#include <string_view>

#include "platform/confined_open.h"

namespace tabloom::platform {

enum class StandardStream { Out, Err };

// The outcome of one write: done, the reader went away, or another error
// with the system's description.
struct WriteOutcome {
  enum class Kind { Ok, BrokenPipe, Failed };
  Kind kind = Kind::Ok;
  std::string description;
  bool ok() const { return kind == Kind::Ok; }
};

// Writes the whole text in one piece while the stream's lock is held, so
// that texts written from several threads never interleave.
WriteOutcome write_all(StandardStream stream, std::string_view text);
// Writes the whole text to the open file; on a non-blocking one, waits
// until it takes more. A closed pipe gives BrokenPipe only while
// ignore_broken_pipe_signal (process.h) holds; else the signal ends the
// process.
WriteOutcome write_all(const FileHandle& file, std::string_view text);

// True when the stream is a terminal (a person is watching it).
bool is_terminal(StandardStream stream);

}  // namespace tabloom::platform
