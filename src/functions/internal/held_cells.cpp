// The numbers of an array every cell of which must be a number.
#include "functions/internal/held_cells.h"

#include <algorithm>
#include <optional>

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

std::optional<CellError> not_a_number(const Value& v) {
  if (v.is_number()) return std::nullopt;
  // An error cell passes on its own code, while any other non-number, such as text, becomes
  // #VALUE!.
  return v.is_error() ? v.error_value() : CellError::Value;
}

}  // namespace

ArgResult<std::vector<double>> every_cell_number(const core::Array& array) {
  std::vector<double> out;
  if (!array.is_lazy()) out.reserve(array.stored().size());
  std::optional<CellError> failed;
  for_each_cell(array, [&](const Value& v, std::uint64_t count) {
    // Overwritten for each run, yet the first failure survives because returning false ends the
    // walk.
    failed = not_a_number(v);
    if (failed) return false;
    if (count == 1) {
      out.push_back(v.number_value());
      return true;
    }
    // Tested before the insert, so an oversized implicit run allocates nothing. The minimum stops
    // the unsigned subtraction from wrapping once out is past the cap; at the cap the room is 0.
    if (count > kMaxExpandedCells - std::min<std::uint64_t>(out.size(), kMaxExpandedCells)) {
      failed = CellError::Num;
      return false;
    }
    out.insert(out.end(), static_cast<std::size_t>(count), v.number_value());
    return true;
  });
  if (failed) return *failed;
  return out;
}

}  // namespace tabloom::functions
