// UTF-16 and Windows-1252 decoding into UTF-8.
#include "package/text_decode.h"

#include <cstddef>

#include "core/unicode.h"

namespace tabloom::package {
namespace {

// Decodes the units; returns false at the first unpaired surrogate when
// `strict`, otherwise puts U+FFFD in its place.
bool decode_utf16(std::span<const std::uint8_t> bytes, bool little_endian, bool strict, std::string& out) {
  // Integer division leaves out a trailing odd byte: 5 bytes make 2 units. The strict caller turns
  // odd sizes away before it gets here.
  const std::size_t units = bytes.size() / 2;
  // Index of the low byte within a pair, 1 - lo being the high one: 3D D8 in little-endian order
  // and D8 3D in big-endian order both give 0xD83D.
  const std::size_t lo = little_endian ? 0 : 1;
  auto unit = [&](std::size_t i) -> char32_t { return bytes[2 * i + lo] | (bytes[2 * i + 1 - lo] << 8); };
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    // The i + 1 < units test keeps the look-ahead inside the input. A high surrogate without its
    // partner drops to the check below, and the unit after it is then decoded on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra ++i steps over the
        // low half.
        core::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (strict) return false;
      core::append_utf8(out, 0xFFFD);
      continue;
    }
    core::append_utf8(out, u);
  }
  return true;
}

// The characters of 0x80 to 0x9F; the unassigned bytes map to themselves.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string decode_utf16le_lenient(std::span<const std::uint8_t> bytes) {
  return decode_utf16_lenient(bytes, true);
}

std::string decode_utf16_lenient(std::span<const std::uint8_t> bytes, bool little_endian) {
  std::string out;
  decode_utf16(bytes, little_endian, false, out);
  return out;
}

std::optional<std::string> decode_utf16le_strict(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  // On failure `out` may hold the text before the bad unit, which is dropped here.
  if (!decode_utf16(bytes, true, true, out)) return std::nullopt;
  return out;
}

std::string decode_windows1252(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b < 0xA0) {
      // Byte 0x80 is entry 0, U+20AC, which takes three bytes in UTF-8, so the result can outgrow
      // the reservation.
      core::append_utf8(out, kWindows1252High[b - 0x80]);
    } else {
      core::append_utf8(out, b);
    }
  }
  return out;
}

}  // namespace tabloom::package
