// Small helpers shared by the dependency-graph and spill-index tests:
// A1 texts turned into cell keys, ranges and sheet ranges, and sorted,
// de-duplicated key lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/context.h"
#include "core/addr.h"

namespace tabloom::calc::testutil {

inline core::RangeRef rng(std::string_view a1) {
  auto r = core::RangeRef::parse_a1(a1);
  EXPECT_TRUE(r.has_value()) << a1;
  return r.value_or(core::RangeRef{});
}

inline core::CellRef cell(std::string_view a1) {
  auto c = core::CellRef::parse_a1(a1);
  EXPECT_TRUE(c.has_value()) << a1;
  return c.value_or(core::CellRef{});
}

inline CellKey key(std::uint64_t sheet, std::string_view a1) {
  const core::CellRef c = cell(a1);
  return CellKey{sheet, c.row, c.col};
}
// "A1" on sheet 0, "2!A1" on sheet 2.
inline CellKey key(std::string_view text) {
  const std::size_t bang = text.find('!');
  if (bang == std::string_view::npos) return key(0, text);
  return key(std::stoull(std::string(text.substr(0, bang))), text.substr(bang + 1));
}

inline SheetRange sr(std::uint64_t sheet, std::string_view a1) { return SheetRange{rng(a1), sheet}; }
inline SheetRange sr(std::string_view text) {
  const std::size_t bang = text.find('!');
  if (bang == std::string_view::npos) return sr(0, text);
  return sr(std::stoull(std::string(text.substr(0, bang))), text.substr(bang + 1));
}

inline std::vector<CellKey> sorted_unique(std::vector<CellKey> keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// "A1" for sheet 0, "2!A1" for another sheet.
inline std::string text(const CellKey& k) {
  const std::string a1 = core::CellRef{k.row, k.col}.to_a1();
  return k.sheet == 0 ? a1 : std::to_string(k.sheet) + "!" + a1;
}
inline std::string text(const SheetRange& r) {
  const std::string a1 = r.range.to_a1();
  return r.sheet == 0 ? a1 : std::to_string(r.sheet) + "!" + a1;
}

// The distinct keys as texts, in key order: the form tests compare.
inline std::vector<std::string> texts(std::vector<CellKey> keys) {
  keys = sorted_unique(std::move(keys));
  std::vector<std::string> out;
  for (const CellKey& k : keys) out.push_back(text(k));
  return out;
}
// The texts of the given A1 keys in key order ("2!B3" on sheet 2).
inline std::vector<std::string> key_texts(const std::vector<std::string_view>& a1s) {
  std::vector<CellKey> out;
  for (std::string_view a1 : a1s) out.push_back(key(a1));
  return texts(std::move(out));
}
inline std::vector<std::string> range_texts(const std::vector<SheetRange>& ranges) {
  std::vector<std::string> out;
  for (const SheetRange& r : ranges) out.push_back(text(r));
  return out;
}

}  // namespace tabloom::calc::testutil

