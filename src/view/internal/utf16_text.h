// UTF-8 text as UTF-16 for ICU, with the byte offset each unit comes from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"

namespace tabloom::view {

struct Utf16Text {
  std::u16string units;
  std::vector<std::size_t> offsets;  // per unit, then the text's size
};

inline Utf16Text utf16_text(std::string_view text) {
  Utf16Text out;
  out.units.reserve(text.size());
  out.offsets.reserve(text.size() + 1);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    char32_t cp = core::decode_utf8(text, pos);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      out.offsets.push_back(at);
    } else {
      out.units.push_back(static_cast<char16_t>(cp));
    }
    out.offsets.push_back(at);
  }
  out.offsets.push_back(text.size());
  return out;
}

}  // namespace tabloom::view
