// Hash mixing shared by the style records, so that equal styles hash alike
// and the style table's index spreads its keys.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabloom::model {

// Folds `v` into the running hash `h` (a 64-bit multiply-xorshift mix).
constexpr std::uint64_t hash_mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  return h;
}

// FNV-1a over the bytes of a text, then mixed in.
constexpr std::uint64_t hash_text(std::uint64_t h, std::string_view text) {
  std::uint64_t f = 0xCBF29CE484222325ull;
  for (char c : text) {
    f ^= static_cast<unsigned char>(c);
    f *= 0x100000001B3ull;
  }
  return hash_mix(h, f ^ text.size());
}

}  // namespace tabloom::model
