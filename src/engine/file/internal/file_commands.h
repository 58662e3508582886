// The handlers of the file command module, registered by file_commands()
// (file/file_table.cpp): new workbook and open (file/file_open_cmds.cpp),
// save, save as, encode and close (file/file_save_cmds.cpp), the exports,
// properties, options and window switching (file/file_export_cmds.cpp).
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

// The body of both exports: one sheet written to `path` (the extension
// "csv" or "html" appended when the path names another format).
FileCommandResult export_sheet_command(Engine& engine, const core::json::JsonValue& params,
                                       std::string_view extension);
// file.exportCsv {path, sheet?}
FileCommandResult export_csv_command(Engine& engine, const core::json::JsonValue& params);
// file.exportHtml {path, sheet?}
FileCommandResult export_html_command(Engine& engine, const core::json::JsonValue& params);
// file.properties {title?, subject?, author?, company?, keywords?, description?}
FileCommandResult set_document_properties(Engine& engine, const core::json::JsonValue& params);
// file.options {}
FileCommandResult options_command(Engine& engine, const core::json::JsonValue& params);
// window.activate {index}
FileCommandResult activate_window_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
