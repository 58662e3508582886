// Shared routines of the command handlers: typed parameters, the sheet,
// ranges and cell a command works on, and small workbook helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "model/drawing.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;
struct Document;

// ---- typed parameters: a missing key, null or another type is absent ----
// The member `key` of an object of parameters; null when absent or not an object.
const core::json::JsonValue* param_member(const core::json::JsonValue& params, std::string_view key);
// "`key`", as parameter names are quoted in messages.
std::string backticked(std::string_view key);
// The range with its corners ordered (start not after end on either axis).
core::RangeRef ordered_range(const core::RangeRef& r);
std::optional<std::string> arg_str(const core::json::JsonValue& params, std::string_view key);
std::optional<bool> arg_bool(const core::json::JsonValue& params, std::string_view key);
std::optional<double> arg_f64(const core::json::JsonValue& params, std::string_view key);
// A non-negative integer written without fraction or exponent; saturated at 4294967295.
std::optional<std::uint32_t> arg_u32(const core::json::JsonValue& params, std::string_view key);

// ---- targets ----
// "'Q1 ''24'!A1:B2" -> ("Q1 '24", "A1:B2"); no "!" -> (none, text).
std::pair<std::optional<std::string>, std::string> split_sheet_prefix(std::string_view text);
CommandResult<std::uint64_t> resolve_sheet(const Engine& engine, const core::json::JsonValue& params);
CommandResult<std::vector<core::RangeRef>> resolve_selection(const Engine& engine,
                                                             const core::json::JsonValue& params);
CommandResult<core::RangeRef> resolve_range(const Engine& engine, const core::json::JsonValue& params);
// Rows or columns as a row or column parameter names them: an A1 range, or
// for rows a lone row number ("5") and for columns a lone column name ("C"),
// standing for that whole line.
std::optional<core::RangeRef> parse_lines_text(std::string_view text, bool columns);
CommandResult<std::optional<core::CellRef>> resolve_cell(const Engine& engine,
                                                         const core::json::JsonValue& params,
                                                         std::string_view key, std::uint64_t sheet);
CommandResult<std::optional<core::CellRef>> resolve_cell_on_active_sheet(const Engine& engine,
                                                                         const core::json::JsonValue& params,
                                                                         std::string_view key);

// ---- workbook access and results ----
std::uint64_t active_sheet_index(const model::Workbook& workbook);
CommandResult<model::Sheet*> sheet_mut_checked(model::Workbook& workbook, std::uint64_t sheet);
void store_active_cell(model::Workbook& workbook, std::uint32_t row, std::uint32_t col);
inline CommandResult<core::json::JsonValue> ok_null() { return core::json::JsonValue(); }
// The open workbook named by "id:<uid>" (optionally followed by " \u2014 " and
// a title) or by its title ignoring ASCII case; null when none is open. A
// malformed id, or a title two open workbooks share, is an invalid-parameter
// error of `command`.
CommandResult<const Document*> find_open_workbook(const Engine& engine, std::string_view from,
                                                  std::string_view command);

// ---- anchor modes ----
std::string_view anchor_mode_name(model::AnchorMode mode);
std::optional<model::AnchorMode> parse_anchor_mode(std::string_view text);
std::optional<model::AnchorMode> arg_anchor_mode(const core::json::JsonValue& params);

}  // namespace tabloom::engine
