// The command table of the Table Design tab's tools.
#include <string_view>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"
#include "engine/tables/internal/table_tool_handlers.h"

namespace tabloom::engine {

// Describes the two table tools to the command registry, tying each id to its handler, parameters
// and flags. Only `range` of the resize is required: both handlers fall back to the table under
// the active cell when no name is given. The duplicate tool forwards its other members, so
// `columns` reaches the data command unchanged.
std::vector<CommandDescriptor> table_tool_commands() {
  using enum CommandFlags;
  return built_commands({
      {.id = "table.resize",
       .label = "Resize Table",
       .menu = {"Table Design", "Properties"},
       .param_specs = {{.name = "table", .type = ParamType::Text},
                       {.name = "range", .type = ParamType::Range, .required = true, .description = "e.g. \"A1:F20\""}},
       .handler = table_resize,
       .flags = Recordable | Undoable},
      {.id = "table.removeDuplicates",
       .label = "Remove Duplicates",
       .menu = {"Table Design", "Tools"},
       .notes = "(other members go to data.removeDuplicates)",
       .param_specs = {table_param(),
                       {.name = "columns", .type = ParamType::Array}},
       .handler = table_remove_duplicates,
       .flags = Recordable | Undoable | OpenParams},
  });
}

}  // namespace tabloom::engine
