// UTF-8 checks, character counts and trimming for the command line.
#include "cli_text.h"

#include "core/unicode.h"

namespace tabloom::cli {

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // (continuation bytes, payload bits of the lead byte, smallest code point)
    struct Lead {
      std::size_t extra;
      unsigned char mask;
      char32_t min;
    };
    Lead lead{};
    if ((b & 0xE0) == 0xC0) {
      lead = {1, 0x1F, 0x80};
    } else if ((b & 0xF0) == 0xE0) {
      lead = {2, 0x0F, 0x800};
    } else if ((b & 0xF8) == 0xF0) {
      lead = {3, 0x07, 0x10000};
    } else {
      return false;
    }
    const std::size_t extra = lead.extra;
    const char32_t min = lead.min;
    char32_t cp = b & lead.mask;
    if (n - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::size_t char_count(std::string_view text) {
  // In UTF-8 every scalar value has one byte that is no continuation byte.
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string_view trim_end_white_space(std::string_view text) {
  while (!text.empty()) {
    // Step back to the start of the last code point.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    if (!core::is_white_space(core::decode_utf8(text, pos))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::string ascii_lowered(std::string_view text) { return core::to_ascii_lower(text); }

}  // namespace tabloom::cli
