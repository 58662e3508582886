// Argument readers shared by the what-if commands (Goal Seek, scenarios,
// data tables, consolidation, the advanced filter): a sheet prefix, a range
// text, a required range or cell parameter and a comma-separated cell list,
// and the conversions between cell values and the plain JSON the commands
// store and return. None of them changes the workbook.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// A range on a sheet, by sheet index.
struct SheetRange {
  std::uint64_t sheet = 0;
  core::RangeRef range;
};

// A cell on a sheet, by sheet index.
struct SheetCell {
  std::uint64_t sheet = 0;
  core::CellRef cell;
};

// The sheet a prefix names (case ignored); `active` without a name.
CommandResult<std::uint64_t> resolve_sheet_prefix(const model::Workbook& workbook,
                                                  const std::optional<std::string>& sheet_name, std::uint64_t active,
                                                  std::string_view command);
// Whole columns or rows cut to the sheet's used area (A1 to its last row and
// column); the top-left cell alone when they do not meet it. Other ranges
// stay as written.
core::RangeRef clip_whole_lines(const model::Workbook& workbook, std::uint64_t sheet, const core::RangeRef& range);
// "Sheet2!A1:C10", "B:D", "3:7", "B2": the sheet (active by default) and the
// range, whole lines clipped.
CommandResult<SheetRange> resolve_range_text(const model::Workbook& workbook, std::string_view text,
                                             std::string_view command);
// The required range parameter `key` of the active document.
CommandResult<SheetRange> resolve_range_argument(const Engine& engine, const core::json::JsonValue& params,
                                                 std::string_view key, std::string_view command);
// The cell parameter `key` of the active document (exactly one cell).
CommandResult<SheetCell> resolve_cell_argument(const Engine& engine, const core::json::JsonValue& params,
                                               std::string_view key, std::string_view command);

// A list of cells ("B4, B2:B3 ,B2"): pieces resolved as range texts, all on
// one sheet, repeated cells dropped, at most `limit` cells.
struct CellList {
  std::uint64_t sheet = 0;
  std::vector<core::CellRef> cells;
};
CommandResult<CellList> parse_cell_list(const model::Workbook& workbook, std::string_view text,
                                        std::string_view command, std::size_t limit);

// Empty -> null, Number -> number, Text -> string, Bool -> boolean, Error ->
// its text, Array -> its first element converted the same way.
core::json::JsonValue value_to_plain_json(const core::Value& value);

}  // namespace tabloom::engine
