// The handlers of the sheet module's commands, named in the rows of
// structure/sheet_table.cpp: rows, columns and cells (structure_cmds.cpp), the
// sheet list (sheet_cmds.cpp) and switching the active sheet
// (sheet_switch.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// home.insertRows {rows?, range?, count?, sheet?}
CommandResult<core::json::JsonValue> insert_rows_command(Engine& engine, const core::json::JsonValue& params);
// home.insertColumns {cols?, range?, count?, sheet?}
CommandResult<core::json::JsonValue> insert_columns_command(Engine& engine,
                                                            const core::json::JsonValue& params);
// home.deleteRows {rows?, range?, count?, sheet?}
CommandResult<core::json::JsonValue> delete_rows_command(Engine& engine, const core::json::JsonValue& params);
// home.deleteColumns {cols?, range?, count?, sheet?}
CommandResult<core::json::JsonValue> delete_columns_command(Engine& engine,
                                                            const core::json::JsonValue& params);
// sheet.moveColumns {cols?, range?, count?, before, sheet?}
CommandResult<core::json::JsonValue> move_columns_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// home.insertCells {range?, cell?, shift?, sheet?}
CommandResult<core::json::JsonValue> insert_cells_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// home.deleteCells {range?, cell?, shift?, sheet?}
CommandResult<core::json::JsonValue> delete_cells_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// home.insertCopiedCells {at?, shift?, sheet?} (insert_copied_cmds.cpp)
CommandResult<core::json::JsonValue> insert_copied_cells_command(Engine& engine,
                                                                 const core::json::JsonValue& params);
// home.insertSheet {name?, before?}
CommandResult<core::json::JsonValue> insert_sheet_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// home.deleteSheet {sheet?}
CommandResult<core::json::JsonValue> delete_sheet_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// sheet.rename {sheet?, name}
CommandResult<core::json::JsonValue> rename_sheet_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// sheet.move {sheet?, to, copy?}
CommandResult<core::json::JsonValue> move_sheet_command(Engine& engine, const core::json::JsonValue& params);
// sheet.tabColor {sheet?, color}
CommandResult<core::json::JsonValue> tab_color_command(Engine& engine, const core::json::JsonValue& params);
// sheet.hide {sheet?}
CommandResult<core::json::JsonValue> hide_sheet_command(Engine& engine, const core::json::JsonValue& params);
// sheet.unhide {sheet?}
CommandResult<core::json::JsonValue> unhide_sheet_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// sheet.activate {sheet: index | name}
CommandResult<core::json::JsonValue> activate_sheet_command(Engine& engine,
                                                            const core::json::JsonValue& params);
// sheet.next {}
CommandResult<core::json::JsonValue> next_sheet_command(Engine& engine, const core::json::JsonValue& params);
// sheet.previous {}
CommandResult<core::json::JsonValue> previous_sheet_command(Engine& engine,
                                                            const core::json::JsonValue& params);

}  // namespace tabloom::engine
