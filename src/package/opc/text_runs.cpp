/*
 * Counts the bytes since the last "<" over successive chunks and reports when a run passes the
 * limit. A chunk too short to pass it is settled from its last "<"; otherwise take_each_run
 * measures every run. Both carry the count in run_, so chunks must arrive in order.
 */
#include "package/opc/text_runs.h"

#include <cstring>

namespace tabloom::package {

bool TextRunWatch::take(std::span<const std::uint8_t> bytes) {
  if (run_ > max_ || bytes.size() > max_ - run_) return take_each_run(bytes);
  // No run inside these bytes can pass the limit: only the last "<" matters.
  const void* last = memrchr(bytes.data(), '<', bytes.size());
  if (last == nullptr) {
    run_ += bytes.size();
  } else {
    // For "ab<cde" the "<" is at 2, so 6 - 2 - 1 leaves a run of 3.
    run_ = bytes.size() - static_cast<std::size_t>(static_cast<const std::uint8_t*>(last) - bytes.data()) - 1;
  }
  return true;
}

bool TextRunWatch::take_each_run(std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const void* found = std::memchr(bytes.data() + pos, '<', bytes.size() - pos);
    const std::size_t end = found == nullptr ? bytes.size() : static_cast<const std::uint8_t*>(found) - bytes.data();
    if (run_ + (end - pos) > max_) return false;
    if (found == nullptr) {
      run_ += end - pos;
      break;
    }
    run_ = 0;
    pos = end + 1;
  }
  return true;
}

}  // namespace tabloom::package
