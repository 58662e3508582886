// Small helpers of the BIFF readers: error codes, the prefixes of newer
// function names, and the tests applied to single fields of records and
// parsed formulas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/value.h"

namespace tabloom::package {

// The cell error of a BIFF error code (0x00 #NULL! ... 0x2B #GETTING_DATA); none for other codes.
std::optional<core::CellError> biff_cell_error(std::uint8_t code);
// The same, with #N/A for codes outside the table.
core::CellError biff_cell_error_or_na(std::uint8_t code);

// The name without a leading "_xlfn.", else without a leading "_xlws.";
// only one prefix goes, and case must match.
std::string_view strip_future_function_prefix(std::string_view name);

// The position in the name list of a 1-based name index; none for 0.
std::optional<std::size_t> biff_name_position(std::uint32_t one_based_index);

// Byte i of a parsed formula, 0 past its end.
std::uint8_t formula_byte(std::span<const std::uint8_t> formula, std::size_t i);

// True when an optional count is present and not 0.
bool count_present(std::optional<std::uint32_t> count);

// True when `bit` is set in a sheet-window options word.
bool window_flag(std::uint16_t options, std::uint16_t bit);

}  // namespace tabloom::package
