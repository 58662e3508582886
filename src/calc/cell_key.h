// CellKey, the cell key of the calculation engine, and the fast hash its
// tables use.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace tabloom::calc {

// One cell of the workbook: sheet position in the sheet list, row, column.
struct CellKey {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;

  constexpr bool operator==(const CellKey&) const = default;
  constexpr auto operator<=>(const CellKey& o) const {
    if (sheet != o.sheet) return sheet <=> o.sheet;
    if (row != o.row) return row <=> o.row;
    return col <=> o.col;
  }
};

// The engine's fast hash over 64-bit words: h = (rotl(h, 5) ^ word) * K.
constexpr std::uint64_t fx_hash_step(std::uint64_t h, std::uint64_t word) {
  return ((h << 5) | (h >> 59)) ^ word;
}
constexpr std::uint64_t fx_hash_add(std::uint64_t h, std::uint64_t word) {
  return fx_hash_step(h, word) * 0x517CC1B727220A95ULL;
}

struct CellKeyHash {
  std::size_t operator()(const CellKey& k) const {
    return static_cast<std::size_t>(fx_hash_add(fx_hash_add(fx_hash_add(0, k.sheet), k.row), k.col));
  }
};

}  // namespace tabloom::calc
