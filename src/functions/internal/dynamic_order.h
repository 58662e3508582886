// The sort order of SORT, SORTBY, GROUPBY and PIVOTBY: the three-level text
// collation, the comparison of rows with a direction per position, and a
// stable sort of rows on precomputed keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tabloom::functions::dynamic {

// One collation element: class (0 symbols and others, 1 numeric, 2
// alphabetic) then code; compared as (class, code).
struct CollationElement {
  std::uint8_t klass = 0;
  std::uint32_t code = 0;
  bool operator==(const CollationElement&) const = default;
};

// The level-one elements of a text: lower-cased, apostrophes and hyphens
// dropped, combining accents after Latin letters dropped, accents folded.
std::vector<CollationElement> collation_elements(std::string_view text);
// Symbols before digits before letters, accents and case folded at the first
// level; two texts that both hold Arabic characters compare case-insensitively.
core::Ordering compare_text_collated(std::string_view a, std::string_view b);
// Position by position in the order of `directions` (negative: descending);
// a position missing from either row is skipped; Empty values come last in
// both directions.
core::Ordering compare_rows(std::span<const core::Value> a, std::span<const core::Value> b,
                            std::span<const std::int64_t> directions);

// The stable order of `count` rows whose key values are given row-major,
// directions.size() keys per row: the returned indexes list the rows from
// first to last, rows comparing equal in their input order. The keys are
// computed once per value, so the sort never compares with a tolerance.
std::vector<std::size_t> stable_sorted_order(std::span<const core::Value> keys, std::size_t count,
                                             std::span<const std::int64_t> directions);
// The same with the key values given by address (they must outlive the call).
std::vector<std::size_t> stable_sorted_order(std::span<const core::Value* const> keys, std::size_t count,
                                             std::span<const std::int64_t> directions);

}  // namespace tabloom::functions::dynamic
