// A byte source for streamed XML reads in tests: a text handed out at most
// `piece` bytes a call, failing from a chosen offset on when asked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "package/xml/reader.h"

namespace tabloom::testing {

class TextPieces final : public package::XmlByteSource {
 public:
  TextPieces(std::string_view text, std::size_t piece, std::size_t fail_at = std::string::npos)
      : text_(text), piece_(piece), fail_at_(fail_at) {}
  package::XlsxResult<std::size_t> read(char* dest, std::size_t room) override {
    if (pos_ >= fail_at_) return package::XlsxError::zip("source failed");
    const std::size_t n = std::min({room, piece_, text_.size() - pos_, fail_at_ - pos_});
    text_.copy(dest, n, pos_);
    pos_ += n;
    return n;
  }

 private:
  std::string_view text_;
  std::size_t piece_;
  std::size_t fail_at_;
  std::size_t pos_ = 0;
};

}  // namespace tabloom::testing
