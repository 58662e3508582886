// Handlers of the workbook extras registered by file_extra_commands()
// (file/file_extra_table.cpp): checkbox cells (checkbox_cmds.cpp), text and CSV
// import into a new sheet (text_import_cmds.cpp) and the sheet background
// picture (background_cmds.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// The number format code that makes a cell a checkbox (exact, lower case).
inline constexpr std::string_view kCheckboxFormat = "checkbox";
// The style in force at the position (cell, else row, else column) has the
// format "checkbox", byte for byte.
bool is_checkbox_cell(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col);

// insert.checkbox {range?, sheet?}
CommandResult<core::json::JsonValue> insert_checkbox(Engine& engine, const core::json::JsonValue& params);
// cell.toggleCheckbox {cell?, sheet?}
CommandResult<core::json::JsonValue> toggle_checkbox(Engine& engine, const core::json::JsonValue& params);

// data.fromTextCsv / data.getData {path | text, delimiter?, sheet?}
CommandResult<core::json::JsonValue> import_text_csv(Engine& engine, const core::json::JsonValue& params);
// data.fromTableRange {range?}
CommandResult<core::json::JsonValue> import_table_range(Engine& engine, const core::json::JsonValue& params);

// pageLayout.background {path? | clear?: bool}
CommandResult<core::json::JsonValue> sheet_background_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
