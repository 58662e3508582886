// BIFF error codes, future-function prefixes and field tests.
#include "package/biff/biff_helpers.h"

namespace tabloom::package {

std::optional<core::CellError> biff_cell_error(std::uint8_t code) {
  switch (code) {
    case 0x00: return core::CellError::Null;
    case 0x07: return core::CellError::Div0;
    case 0x0F: return core::CellError::Value;
    case 0x17: return core::CellError::Ref;
    case 0x1D: return core::CellError::Name;
    case 0x24: return core::CellError::Num;
    case 0x2A: return core::CellError::NA;
    case 0x2B: return core::CellError::GettingData;
    // An unlisted code stays distinguishable here; biff_cell_error_or_na is the variant that folds
    // it into #N/A.
    default: return std::nullopt;
  }
}

core::CellError biff_cell_error_or_na(std::uint8_t code) {
  return biff_cell_error(code).value_or(core::CellError::NA);
}

std::string_view strip_future_function_prefix(std::string_view name) {
  for (std::string_view prefix : {std::string_view("_xlfn."), std::string_view("_xlws.")}) {
    // Returns at the first match, so in "_xlfn._xlws.SORT" the second prefix survives and the
    // result is "_xlws.SORT".
    if (name.starts_with(prefix)) return name.substr(prefix.size());
  }
  return name;
}

std::optional<std::size_t> biff_name_position(std::uint32_t one_based_index) {
  if (one_based_index == 0) return std::nullopt;
  // Index 1 gives position 0. The upper end is not checked here, so the caller must compare the
  // position with the length of its list.
  return static_cast<std::size_t>(one_based_index) - 1;
}

std::uint8_t formula_byte(std::span<const std::uint8_t> formula, std::size_t i) {
  // Lets a caller look ahead in a truncated formula without a bounds test, but a missing byte
  // cannot be told from a stored 0.
  return i < formula.size() ? formula[i] : 0;
}

bool count_present(std::optional<std::uint32_t> count) { return count.has_value() && *count != 0; }

// A mask of several bits is true as soon as one of them is set.
bool window_flag(std::uint16_t options, std::uint16_t bit) { return (options & bit) != 0; }

}  // namespace tabloom::package
