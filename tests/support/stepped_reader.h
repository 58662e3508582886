// A chunk reader that hands out a text a few bytes at a time, for tests of
// readers that stream their text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/json.h"

namespace tabloom::test_support {

// Hands out `text` `step` bytes per call, whatever the capacity offered
// beyond that.
class SteppedReader final : public core::json::ChunkReader {
 public:
  SteppedReader(std::string_view text, std::size_t step) : text_(text), step_(step) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min({step_, capacity, text_.size() - at_});
    std::copy_n(text_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }

 private:
  std::string_view text_;
  std::size_t step_;
  std::size_t at_ = 0;
};

}  // namespace tabloom::test_support
