// The indexes of a searched line of an array, kept with the array so that
// the lookups of one recalculation over the same range (one cached range
// value) share them: for each position the last one up to it holding the
// lookup's kind, the end of each run of equal numbers or logicals, the
// numbers in ascending order, and the texts by the hash of their lower-case
// form. The searches take the same steps through them
// as through the values, so a hit never differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "functions/internal/lookup_search.h"

namespace tabloom::functions {

// Built over the stored values of a line (the repeated fill of a lazy line
// is one value, which the searches test themselves), for one kind of lookup
// value: Number, Text or Bool.
struct LineJumps : core::ArrayAid {
  // For each stored position i: the last position j <= i whose value is of
  // the kind, or -1.
  std::vector<std::int32_t> last_of_kind;
  // Numbers and logicals (empty for texts): for a position i of the kind, the
  // last j >= i such that every value of i..j is of the kind and exactly
  // equal to value i.
  std::vector<std::int32_t> run_end;
};

// The numbers of a line's stored values (-0 as 0) ascending, ties by
// position, beside their positions.
struct LineOrder : core::ArrayAid {
  std::vector<double> sorted;
  std::vector<std::uint32_t> positions;
};

// The texts of a line's stored values by the hash of their lower-case
// form (as exact lookups compare texts), sorted by hash and then position:
// twelve bytes a text. A lookup confirms each position of its hash with
// the scan's own comparison.
struct LineTexts : core::ArrayAid {
  std::vector<std::uint64_t> hashes;
  std::vector<std::uint32_t> positions;
};

// The hash LineTexts keeps for a text.
std::uint64_t folded_text_hash(std::string_view text);

// The jumps of `line` of `array` for lookups of `kind`: null at the first
// request (one search is cheaper as a walk), for a line too short or too long
// to be worth them, and for kinds other than Number, Text and Bool.
const LineJumps* line_jumps(const core::Array& array, SearchLine line, core::ValueKind kind);
// The number order of `line` of `array`, null as for line_jumps.
const LineOrder* line_order(const core::Array& array, SearchLine line);
// The text index of `line` of `array`, null as for line_jumps and for a
// line whose repeated fill is a text.
const LineTexts* line_texts(const core::Array& array, SearchLine line);

}  // namespace tabloom::functions
