// Eight bytes of a part's text tested at once, for the scans that take
// plain texts where they stand.
#pragma once

#include <cstdint>
#include <cstring>

namespace tabloom::io::xlsx {

// Whether each of the eight bytes at `at` is printable ASCII (space to "~")
// other than "<" and "&": character data that needs no decoding.
inline bool eight_plain_bytes(const char* at) {
  std::uint64_t v = 0;
  std::memcpy(&v, at, sizeof v);
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const auto has_zero_byte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t below_space = (v - kOnes * 0x20) & ~v & kHighs;
  const std::uint64_t from_delete = ((v + kOnes) | v) & kHighs;  // 0x7F and above
  const std::uint64_t markup = has_zero_byte(v ^ (kOnes * '<')) | has_zero_byte(v ^ (kOnes * '&'));
  return (below_space | from_delete | markup) == 0;
}

}  // namespace tabloom::io::xlsx
