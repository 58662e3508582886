// Standard input read through its descriptor.
#include "platform/stdin_read.h"

#include <cerrno>
#include <unistd.h>

#include "platform/confined_open.h"

namespace tabloom::platform {

// Makes one successful read and returns its count even when short, without filling the rest of the
// buffer. Only a read interrupted by a signal is repeated.
core::Result<std::size_t> read_standard_input(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return core::make_error(error_text(errno));
  }
}

}  // namespace tabloom::platform
