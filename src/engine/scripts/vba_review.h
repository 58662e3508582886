// The read-only look into a workbook's preserved VBA project: the module
// listing of automate.vbaSource and the heuristic review of one module's
// source (procedures, auto and event macros, Declare statements and risky
// identifiers). Nothing here executes or truly parses VBA.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// Removes a Rem statement (at a statement start) and everything after it.
void cut_rem_statement(std::string& line);
// The lower-cased identifier tokens of one source line (strings blanked,
// comments removed).
std::vector<std::string> scan_vba_line_tokens(std::string_view line);
core::json::JsonValue review_vba_source(std::string_view source);

CommandResult<core::json::JsonValue> vba_source(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
