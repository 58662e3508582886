// The slicer module's command table: inserting a slicer for a table column,
// toggling its items, clearing its filter and deleting it.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"
#include "engine/slicer/internal/slicer.h"

namespace tabloom::engine {

// Builds the list of descriptors that ties each slicer command id to its handler, parameters and
// flags. Two ids lead to insert_slicer and two to clear_slicer, so a change to either handler
// affects both of its commands. Parameter names must stay the same as those the handlers read,
// such as `value` and `multi` in toggle_slicer_value. Every command here is marked both recordable
// and undoable.
std::vector<CommandDescriptor> slicer_commands() {
  using enum CommandFlags;
  // The two insert entries differ in how they declare `at`: plain text in one, a cell in the
  // other; new insert parameters belong in both. The minimum of 0 for `columns` is wider than what
  // is used, as the handler raises 0 to 1. When `slicer` is left out, resolve_slicer takes the
  // last slicer of the active sheet.
  return built_commands({
      {.id = "insert.slicer",
       .label = "Slicer",
       .menu = {"Insert", "Filters"},
       .param_specs = {table_param(),
                       sheet_param(),
                       {.name = "column", .type = ParamType::Text, .description = "e.g. \"Region\""},
                       {.name = "columns", .type = ParamType::Integer, .min = 0, .description = "1"},
                       {.name = "at", .type = ParamType::Text, .description = "e.g. \"H2\""},
                       {.name = "width", .type = ParamType::Number},
                       {.name = "height", .type = ParamType::Number}},
       .handler = insert_slicer,
       .flags = Recordable | Undoable},
      {.id = "table.insertSlicer",
       .label = "Insert Slicer",
       .menu = {"Table", "Tools"},
       .param_specs = {table_param(),
                       sheet_param(),
                       {.name = "column", .type = ParamType::Text, .description = "e.g. \"Region\""},
                       {.name = "columns", .type = ParamType::Integer, .min = 0, .description = "1"},
                       {.name = "at", .type = ParamType::Cell},
                       {.name = "width", .type = ParamType::Number},
                       {.name = "height", .type = ParamType::Number}},
       .handler = insert_slicer,
       .flags = Recordable | Undoable},
      {.id = "slicer.toggle",
       .label = "Toggle Slicer Value",
       .param_specs = {{.name = "slicer", .type = ParamType::Integer, .min = 0, .description = "the slicer id (default: the selected slicer)"},
                       {.name = "value", .type = ParamType::Any, .description = "e.g. \"East\""},
                       {.name = "multi", .type = ParamType::Boolean, .default_json = "false"}},
       .handler = toggle_slicer_value,
       .flags = Recordable | Undoable},
      {.id = "slicer.selectAll",
       .label = "Clear Slicer Filter",
       .param_specs = {{.name = "slicer", .type = ParamType::Integer, .min = 0, .description = "the slicer id (default: the selected slicer)"}},
       .handler = clear_slicer,
       .flags = Recordable | Undoable},
      {.id = "slicer.clear",
       .label = "Clear Slicer Filter",
       .param_specs = {{.name = "slicer", .type = ParamType::Integer, .min = 0, .description = "the slicer id (default: the selected slicer)"}},
       .handler = clear_slicer,
       .flags = Recordable | Undoable},
      {.id = "slicer.delete",
       .label = "Delete Slicer",
       .param_specs = {{.name = "slicer", .type = ParamType::Integer, .min = 0, .description = "the slicer id (default: the selected slicer)"}},
       .handler = delete_slicer,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
