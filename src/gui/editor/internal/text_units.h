// Character positions of the editors' UTF-8 texts: carets count characters
// (code points, as decode_utf8 reads them), the texts are bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/unicode.h"

namespace tabloom::gui {

// The byte offset of character `chars`, or the text's end.
inline std::size_t byte_at_char(std::string_view text, std::size_t chars) {
  return core::utf8_prefix(text, chars).size();
}

inline std::size_t char_count(std::string_view text) {
  std::size_t pos = 0, n = 0;
  while (pos < text.size()) {
    core::decode_utf8(text, pos);
    ++n;
  }
  return n;
}

}  // namespace tabloom::gui
