// The slicer module's command table: inserting a slicer for a table column,
// toggling its items, clearing its filter and deleting it.
#include <vector>

#include "engine/registry.h"
#include "engine/slicer/internal/slicer.h"

namespace tabloom::engine {

// Describes the slicer commands and binds six ids to four handlers. Inserting is offered under
// both the Insert and the Table menu with one handler, and selectAll and clear are two ids for the
// same clearing handler, so a change to either handler affects both of its ids. Every row is
// Recordable and Undoable.
std::vector<CommandDescriptor> slicer_commands() {
  using enum CommandFlags;
  // The two insert rows repeat the same argument list, so a new argument belongs in both. In it,
  // column takes a name such as "Region" while columns takes a number such as 1, and they are
  // easily confused.
  return built_commands({
      {.id = "insert.slicer",
       .label = "Slicer",
       .menu = {"Insert", "Filters"},
       .params = "{table?, sheet?, column?: \"Region\", columns?: 1, at?: \"H2\", width?, height?}",
       .handler = insert_slicer,
       .flags = Recordable | Undoable},
      {.id = "table.insertSlicer",
       .label = "Insert Slicer",
       .menu = {"Table", "Tools"},
       .params = "{table?, sheet?, column?: \"Region\", columns?: 1, at?, width?, height?}",
       .handler = insert_slicer,
       .flags = Recordable | Undoable},
      {.id = "slicer.toggle",
       .label = "Toggle Slicer Value",
       .params = "{slicer?: id, value: \"East\", multi?: false}",
       .handler = toggle_slicer_value,
       .flags = Recordable | Undoable},
      {.id = "slicer.selectAll",
       .label = "Clear Slicer Filter",
       .params = "{slicer?: id}",
       .handler = clear_slicer,
       .flags = Recordable | Undoable},
      {.id = "slicer.clear",
       .label = "Clear Slicer Filter",
       .params = "{slicer?: id}",
       .handler = clear_slicer,
       .flags = Recordable | Undoable},
      {.id = "slicer.delete",
       .label = "Delete Slicer",
       .params = "{slicer?: id}",
       .handler = delete_slicer,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
