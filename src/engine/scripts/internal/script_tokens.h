// Typed run inputs and the parameter tokens of script steps ($input, $cell,
// $range, $rows, $columns), replaced before a run by input values and by A1
// texts relative to the anchor cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

inline constexpr std::size_t kMaxRunInputs = 32;
inline constexpr std::size_t kMaxRunInputBytes = 65'536;

// The request's `inputs` object (an empty object when absent).
CommandResult<core::json::JsonValue> parse_run_inputs(const core::json::JsonValue& params, std::string_view command);
// A copy of `value` with every token replaced.
CommandResult<core::json::JsonValue> resolve_parameter_tokens(const core::json::JsonValue& value,
                                                              const core::json::JsonValue& inputs,
                                                              std::uint32_t anchor_row, std::uint32_t anchor_col,
                                                              std::string_view command);
CommandResult<core::CellRef> resolve_range_token(const core::json::JsonValue& offsets, std::uint32_t anchor_row,
                                                 std::uint32_t anchor_col, std::string_view label,
                                                 std::string_view command);
CommandResult<core::RangeRef> resolve_rows_columns_token(const core::json::JsonValue& offsets,
                                                         std::uint32_t anchor_row, std::uint32_t anchor_col,
                                                         bool rows, std::string_view label,
                                                         std::string_view command);

}  // namespace tabloom::engine
