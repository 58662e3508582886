// The arguments most data commands share: the range they work on, a column
// named by letters or by an offset, and whether a block starts with a header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// The `range` parameter when given; else the table at the active cell (its
// header and data rows), the current region around a one-cell selection, or
// the primary selection clipped to the used range.
CommandResult<core::RangeRef> resolve_data_range(const Engine& engine, const core::json::JsonValue& params);

// The member of a parameter object, whatever its type; null when absent or
// when the parameters are no object.
const core::json::JsonValue* param_value(const core::json::JsonValue& params, std::string_view key);

// "C" or "$c" is column 2 whatever the base; a non-negative integer n is
// base + n; anything else (or absent) is none.
std::optional<std::uint32_t> column_arg(const core::json::JsonValue* value, std::uint32_t base);

// The table's header flag when a table holds the range's first cell; else
// whether the first row looks like labels over the second (text over a
// non-text value, or a bold flag that differs).
bool detect_header(const model::Workbook& workbook, const model::Sheet& sheet, const core::RangeRef& range);

}  // namespace tabloom::engine
