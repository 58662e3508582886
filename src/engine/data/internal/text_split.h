// Splitting a cell's text into the parts Text to Columns enters: at
// delimiter characters (with a qualifier for quoted parts) or at fixed
// character positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::engine {

struct DelimitedSplit {
  std::u32string delimiters;
  bool treat_consecutive = false;
  char32_t qualifier = U'"';
};

// At least one part; a trailing delimiter gives a trailing empty part, a
// doubled qualifier inside a quoted part gives one qualifier.
std::vector<std::string> split_delimited(std::string_view text, const DelimitedSplit& how);

// Parts between the break positions (counted in characters) that lie inside
// the text; the positions must be ascending (equal neighbours allowed).
std::vector<std::string> split_fixed(std::string_view text, const std::vector<std::uint32_t>& breaks);

}  // namespace tabloom::engine
