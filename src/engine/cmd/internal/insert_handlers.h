// The handlers of the insert module's commands built so far, named in the
// rows of cmd/insert_table.cpp and kept beside their features: tables
// (tables/table_cmds.cpp); notes, comments, links and symbols
// (review/review_link_cmds.cpp); conditional-format rules
// (format/cond_format_cmds.cpp). The object commands' handlers are declared
// in objects/internal/object_handlers.h.
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

// insert.table and home.formatAsTable {range?, sheet?, header?, name?, style?}
CommandResult<core::json::JsonValue> insert_table_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// table.totalRow
CommandResult<core::json::JsonValue> table_total_row_command(Engine& engine,
                                                             const core::json::JsonValue& params);
// table.bandedRows
CommandResult<core::json::JsonValue> table_banded_rows_command(Engine& engine,
                                                               const core::json::JsonValue& params);
// table.bandedColumns
CommandResult<core::json::JsonValue> table_banded_columns_command(Engine& engine,
                                                                  const core::json::JsonValue& params);
// table.headerRow
CommandResult<core::json::JsonValue> table_header_row_command(Engine& engine,
                                                              const core::json::JsonValue& params);
// table.filterButton
CommandResult<core::json::JsonValue> table_filter_button_command(Engine& engine,
                                                                 const core::json::JsonValue& params);
// table.firstColumn
CommandResult<core::json::JsonValue> table_first_column_command(Engine& engine,
                                                                const core::json::JsonValue& params);
// table.lastColumn
CommandResult<core::json::JsonValue> table_last_column_command(Engine& engine,
                                                               const core::json::JsonValue& params);
// table.style
CommandResult<core::json::JsonValue> table_style_command(Engine& engine, const core::json::JsonValue& params);
// table.rename
CommandResult<core::json::JsonValue> table_rename_command(Engine& engine,
                                                          const core::json::JsonValue& params);
// table.convertToRange
CommandResult<core::json::JsonValue> table_convert_command(Engine& engine,
                                                           const core::json::JsonValue& params);
// table.totalFunction
CommandResult<core::json::JsonValue> table_total_function_command(Engine& engine,
                                                                  const core::json::JsonValue& params);

// review.newNote {cell?, sheet?, text?, author?}
CommandResult<core::json::JsonValue> new_note_command(Engine& engine, const core::json::JsonValue& params);
// review.newComment {cell?, sheet?, text?, author?}
CommandResult<core::json::JsonValue> new_comment_command(Engine& engine, const core::json::JsonValue& params);
// review.replyComment {cell?, sheet?, text?, author?}
CommandResult<core::json::JsonValue> reply_comment_command(Engine& engine,
                                                           const core::json::JsonValue& params);
// review.resolveComment {cell?, sheet?, resolved?}
CommandResult<core::json::JsonValue> resolve_comment_command(Engine& engine,
                                                             const core::json::JsonValue& params);
// review.deleteComment {cell?, range?, sheet?}
CommandResult<core::json::JsonValue> delete_comment_command(Engine& engine,
                                                            const core::json::JsonValue& params);
// review.showNote {cell?, sheet?}
CommandResult<core::json::JsonValue> show_note_command(Engine& engine, const core::json::JsonValue& params);
// insert.link {cell?, sheet?, target?, text?, tooltip?, remove?}
CommandResult<core::json::JsonValue> insert_link_command(Engine& engine, const core::json::JsonValue& params);
// link.open {url?, target?, cell?, sheet?}
CommandResult<core::json::JsonValue> open_link_command(Engine& engine, const core::json::JsonValue& params);
// insert.symbol {char?}
CommandResult<core::json::JsonValue> insert_symbol_command(Engine& engine,
                                                           const core::json::JsonValue& params);

// home.conditionalFormat {range?, cell?, sheet?, rule?}
CommandResult<core::json::JsonValue> conditional_format_command(Engine& engine,
                                                                const core::json::JsonValue& params);
// home.clearRules {range?, cell?, sheet?}
CommandResult<core::json::JsonValue> clear_rules_command(Engine& engine, const core::json::JsonValue& params);
// home.manageRules {sheet?, delete?, moveUp?, moveDown?}
CommandResult<core::json::JsonValue> manage_rules_command(Engine& engine,
                                                          const core::json::JsonValue& params);

}  // namespace tabloom::engine
