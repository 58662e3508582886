// The handlers of the edit module's commands, one function per command,
// named in the rows of edit/edit_table.cpp. Paste and Paste Special are
// declared with the paste machinery (engine/paste_special.h).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

using EditCommandResult = CommandResult<core::json::JsonValue>;

// cell.set (cell_entry.cpp)
EditCommandResult set_cell_command(Engine& engine, const core::json::JsonValue& params);
// range.setValues, range.fill (range_values.cpp)
EditCommandResult set_values_command(Engine& engine, const core::json::JsonValue& params);
EditCommandResult fill_with_input_command(Engine& engine, const core::json::JsonValue& params);
// selection, go-to and edit.beginEdit (selection_cmds.cpp)
EditCommandResult selection_set(Engine& engine, const core::json::JsonValue& params);
EditCommandResult selection_move(Engine& engine, const core::json::JsonValue& params);
EditCommandResult selection_next(Engine& engine, const core::json::JsonValue& params);
EditCommandResult select_all(Engine& engine, const core::json::JsonValue& params);
EditCommandResult select_current_region(Engine& engine, const core::json::JsonValue& params);
EditCommandResult select_rows(Engine& engine, const core::json::JsonValue& params);
EditCommandResult select_columns(Engine& engine, const core::json::JsonValue& params);
EditCommandResult go_to(Engine& engine, const core::json::JsonValue& params);
EditCommandResult go_to_special(Engine& engine, const core::json::JsonValue& params);
EditCommandResult begin_edit_command(Engine& engine, const core::json::JsonValue& params);
// edit.undo, edit.redo (undo.cpp)
EditCommandResult undo_command(Engine& engine, const core::json::JsonValue& params);
EditCommandResult redo_command(Engine& engine, const core::json::JsonValue& params);
// copy, cut and Cancel Copy (clipboard_cmds.cpp)
EditCommandResult copy_command(Engine& engine, const core::json::JsonValue& params);
EditCommandResult cut_command(Engine& engine, const core::json::JsonValue& params);
EditCommandResult clear_clipboard_command(Engine& engine, const core::json::JsonValue& params);
// Moves a block as a cut and paste would, in one step, leaving the clipboard as it was.
EditCommandResult move_cells_command(Engine& engine, const core::json::JsonValue& params);
// the Clear commands (clear_cmds.cpp)
EditCommandResult clear_all(Engine& engine, const core::json::JsonValue& params);
EditCommandResult clear_formats(Engine& engine, const core::json::JsonValue& params);
EditCommandResult clear_contents(Engine& engine, const core::json::JsonValue& params);
EditCommandResult clear_comments(Engine& engine, const core::json::JsonValue& params);
EditCommandResult clear_hyperlinks(Engine& engine, const core::json::JsonValue& params);
// fill, AutoFill, series and Flash Fill (fill_cmds.cpp)
EditCommandResult fill_down(Engine& engine, const core::json::JsonValue& params);
EditCommandResult fill_right(Engine& engine, const core::json::JsonValue& params);
EditCommandResult fill_up(Engine& engine, const core::json::JsonValue& params);
EditCommandResult fill_left(Engine& engine, const core::json::JsonValue& params);
EditCommandResult auto_fill_command(Engine& engine, const core::json::JsonValue& params);
EditCommandResult fill_series_command(Engine& engine, const core::json::JsonValue& params);
EditCommandResult flash_fill_command(Engine& engine, const core::json::JsonValue& params);
// edit.find, edit.replace (find_cmds.cpp)
EditCommandResult find_cells(Engine& engine, const core::json::JsonValue& params);
EditCommandResult replace_cells(Engine& engine, const core::json::JsonValue& params);
// edit.formatPainter (format_painter_cmds.cpp)
EditCommandResult format_painter_command(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
