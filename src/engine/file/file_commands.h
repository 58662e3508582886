// The handlers of the file command module, registered by file_commands()
// (cmd/file_table.cpp): new workbook and open (cmd/file_open_cmds.cpp),
// save, save as, encode and close (cmd/file_save_cmds.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

using FileCommandResult = CommandResult<core::json::JsonValue>;

// file.new {sample?}
FileCommandResult new_workbook_command(Engine& engine, const core::json::JsonValue& params);
// file.open {path} | {name?, base64}, {password?, csvAsText?, recalculate?}
FileCommandResult open_workbook_command(Engine& engine, const core::json::JsonValue& params);
// file.save {path?}
FileCommandResult save_workbook_command(Engine& engine, const core::json::JsonValue& params);
// file.saveAs {path?}
FileCommandResult save_as_command(Engine& engine, const core::json::JsonValue& params);
// file.saveBytes {format?}
FileCommandResult encode_workbook_command(Engine& engine, const core::json::JsonValue& params);
// file.close {force?}
FileCommandResult close_workbook_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
