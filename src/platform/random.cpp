// OS random bytes through getrandom(2), retried on interruption and short reads.
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tabloom::platform {

bool os_random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::memset(out.data(), 0, out.size());
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tabloom::platform
