// Handlers of the print commands registered by print_commands()
// (print_table.cpp), implemented in print_cmds.cpp.
#pragma once

#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"
#include "engine/print/pages.h"

namespace tabloom::engine {

class Engine;

// `sheets` (active, all or workbook), `range` (the active sheet's; a sheet
// prefix is ignored) and `fitToPage`, or invalid parameters of command `id`.
CommandResult<print::PrintRequest> parse_print_request(const core::json::JsonValue& params, std::string_view id);

CommandResult<core::json::JsonValue> export_pdf_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> print_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> print_preview_command(Engine& engine, const core::json::JsonValue& params);
// pageLayout.pageSetup (page_setup_cmds.cpp).
CommandResult<core::json::JsonValue> page_setup_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
