// Reading standard input as it arrives: a read returns what the writer has
// sent so far, so a program answering line by line never waits for a full
// buffer.
#pragma once

#include <cstddef>

#include "core/result.h"

namespace tabloom::platform {

// Up to `size` bytes; 0 at the end of input; the system's text on failure.
core::Result<std::size_t> read_standard_input(char* buffer, std::size_t size);

}  // namespace tabloom::platform
