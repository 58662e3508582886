// The slicer module's command table: inserting a slicer for a table column,
// toggling its items, clearing its filter and deleting it.
#include <vector>

#include "engine/registry.h"
#include "engine/slicer.h"

namespace tabloom::engine {

std::vector<CommandDescriptor> slicer_commands() {
  using M = std::vector<std::string_view>;
  const M none;
  const auto wb = enabled_with_workbook;
  // id, label, menu, shortcut, mac shortcut, params, enabled, handler, recordable, undoable
  return {
      {"insert.slicer",
       "Slicer",
       M{"Insert", "Filters"},
       {},
       {},
       "{table?, column?: \"Region\", columns?: 1, at?: \"H2\", width?, height?}",
       wb,
       insert_slicer,
       true,
       true},
      {"table.insertSlicer",
       "Insert Slicer",
       M{"Table", "Tools"},
       {},
       {},
       "{table?, column?: \"Region\", columns?: 1, at?, width?, height?}",
       wb,
       insert_slicer,
       true,
       true},
      {"slicer.toggle",
       "Toggle Slicer Value",
       none,
       {},
       {},
       "{slicer?: id, value: \"East\", multi?: false}",
       wb,
       toggle_slicer_value,
       true,
       true},
      {"slicer.selectAll",
       "Clear Slicer Filter",
       none,
       {},
       {},
       "{slicer?: id}",
       wb,
       clear_slicer,
       true,
       true},
      {"slicer.clear", "Clear Slicer Filter", none, {}, {}, "{slicer?: id}", wb, clear_slicer, true, true},
      {"slicer.delete", "Delete Slicer", none, {}, {}, "{slicer?: id}", wb, delete_slicer, true, true},
  };
}

}  // namespace tabloom::engine
