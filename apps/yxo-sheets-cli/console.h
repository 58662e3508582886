// The operating-system side of the command line: whole writes to standard
// output and standard error that tell a broken pipe apart from other
// errors, the broken-pipe signal switched off, and ending the process at
// once.
#pragma once

#include <string>
#include <string_view>

namespace tabloom::cli {

enum class Stream { Out, Err };

// The outcome of one write: done, the reader went away, or another error
// with the system's description.
struct WriteOutcome {
  enum class Kind { Ok, BrokenPipe, Failed };
  Kind kind = Kind::Ok;
  std::string description;
  bool ok() const { return kind == Kind::Ok; }
};

// Writes the whole text in one piece while the stream's lock is held.
WriteOutcome write_all(Stream stream, std::string_view text);

// Makes a write to a closed pipe fail with an error instead of ending the
// process.
void ignore_broken_pipe_signal();

// Ends the process at once with the code, without running destructors.
[[noreturn]] void exit_now(int code);

}  // namespace tabloom::cli
