// Entry-name decoding and checks of the ZIP archive reader.
#include "package/zip/internal/zip_names.h"

#include <array>

namespace tabloom::package::zip {
namespace {

// Code page 437, bytes 0x80 to 0xFF, as Unicode code points.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Handles code points up to U+FFFF, enough for the code page table, whose largest entry is 0x25A0.
// Byte 0x80 maps to 0x00C7 and is written as C3 87.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_utf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t c = s[i];
    std::size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence needs n + 1 bytes from i. Subtracting is sound because i is below the size, and
    // it keeps the loop below within the span.
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Indexed by the number of continuation bytes, this is the smallest value that needs that
    // length. C0 80 decodes to 0, below 0x80, and is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::string decode_entry_name(std::span<const std::uint8_t> raw, bool utf8_flag) {
  // The flag alone settles the matter; is_utf8 runs just for unflagged names. Plain ASCII passes
  // it and is copied unchanged.
  if (utf8_flag || is_utf8(raw)) return std::string(raw.begin(), raw.end());
  std::string out;
  out.reserve(raw.size() * 2);
  // Twice the raw size is an estimate, since some table entries take three bytes; the string grows
  // if needed.
  for (std::uint8_t c : raw) append_utf8(out, c < 0x80 ? c : kCp437High[c - 0x80]);
  return out;
}

// Expects the decoded name and returns string literals, so the caller has nothing to free.
const char* unsafe_name_reason(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return "NUL byte";
  // Looks just at the start of the name, so "C:x" is refused even without a slash.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    return "drive letter";
  }
  std::size_t start = 0;
  // Whole segments are compared, so "a/.." is refused and "..a" is not. After the last segment
  // start becomes size + 1, which ends the loop; a trailing slash gives one empty segment first.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "parent folder segment";
    start = end + 1;
  }
  return nullptr;
}

std::string quote_entry_name(std::span<const std::uint8_t> raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  // The limit counts raw bytes; escaped ones take four characters each, so the result can be
  // longer.
  const std::size_t n = raw.size() < 200 ? raw.size() : 200;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = raw[i];
    // Escaping the backslash itself keeps a literal "\x0A" in a name distinct from an escaped line
    // feed.
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  // The dots go inside the closing quote and show that bytes were left out.
  if (n < raw.size()) out += "...";
  return out + "\"";
}

}  // namespace tabloom::package::zip
