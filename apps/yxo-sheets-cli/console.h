// The operating-system side of the command line, from the platform layer:
// whole writes to standard output and standard error that tell a broken
// pipe apart from other errors, the broken-pipe signal switched off, and
// ending the process at once.
#pragma once

#include "platform/console.h"
#include "platform/process.h"

namespace tabloom::cli {

using Stream = platform::StandardStream;
using WriteOutcome = platform::WriteOutcome;

// Writes the whole text in one piece while the stream's lock is held.
using platform::write_all;

// Makes a write to a closed pipe fail with an error instead of ending the
// process.
using platform::ignore_broken_pipe_signal;

// Ends the process at once with the code, without running destructors.
using platform::exit_now;

}  // namespace tabloom::cli
