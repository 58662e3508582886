// Watching inflated XML for an element text longer than the limit while it
// inflates: the bytes since the last "<" are counted across the inflater's
// steps, so a part that is one endless text is stopped early.
#pragma once

#include <cstdint>
#include <span>

namespace tabloom::package {

class TextRunWatch {
 public:
  explicit TextRunWatch(std::uint64_t max_text_bytes) : max_(max_text_bytes) {}

  // Takes the next bytes; false once the bytes since some "<" (or since the
  // start) are more than the limit. A step that cannot reach the limit
  // however its "<" fall needs only its last "<", found from the end.
  bool take(std::span<const std::uint8_t> bytes);
  // The same, every run between two "<" measured.
  bool take_each_run(std::span<const std::uint8_t> bytes);
  // The bytes since the last "<".
  std::uint64_t run() const { return run_; }

 private:
  std::uint64_t max_;
  std::uint64_t run_ = 0;
};

}  // namespace tabloom::package
