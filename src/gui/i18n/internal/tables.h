// The compiled catalogue: one table per language, sorted by key length and
// then bytes, and the key lists every table is checked against. Generated
// at build time from the files in catalogue/.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "gui/i18n/catalogue_rules.h"
#include "gui/i18n/language.h"

namespace tabloom::gui::i18n::detail {

// The language's table; empty for English and Ukrainian, and for a
// language whose catalogue file has not been written yet.
std::span<const CatalogueEntry> table_for(Language language);
// The table's index by key length: entries [starts[n], starts[n + 1]) have
// keys of n bytes, for n up to the longest key; empty with the table.
std::span<const std::uint16_t> length_starts(Language language);

// The first eight bytes of a key as one number, the first byte highest,
// zero after a shorter key's end: the numbers of keys of one length follow
// the keys' byte order, and up to eight bytes they are equal only when the
// keys are.
constexpr std::uint64_t key_head(std::string_view key) {
  if (!std::is_constant_evaluated() && key.size() >= 8 && std::endian::native == std::endian::little) {
    std::uint64_t h = 0;
    std::memcpy(&h, key.data(), 8);
    return __builtin_bswap64(h);
  }
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < 8; ++i) h = (h << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return h;
}

// The heads of a table's keys, in the table's order; made when the program
// is compiled.
template <std::size_t N>
constexpr std::array<std::uint64_t, N> key_heads_of(const CatalogueEntry (&entries)[N]) {
  std::array<std::uint64_t, N> heads{};
  for (std::size_t i = 0; i < N; ++i) heads[i] = key_head(entries[i].key);
  return heads;
}

// The heads of the language's table (key_head of each key, in order).
std::span<const std::uint64_t> key_heads(Language language);

// A language's table with its index by length and its heads, as the
// lookup reads them together.
struct CompiledTable {
  std::span<const CatalogueEntry> entries;
  std::span<const std::uint16_t> starts;
  std::span<const std::uint64_t> heads;
};
const CompiledTable& compiled_table(Language language);

// The texts every table translates.
std::span<const std::string_view> common_keys();
// The texts of some tables, with the languages that hold each.
std::span<const ExtendedKey> extended_keys();

}  // namespace tabloom::gui::i18n::detail
