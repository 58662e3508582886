// The command table of the workbook extras kept beside the file commands:
// checkbox cells, text and CSV import, and the sheet background picture.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/file/internal/file_extra_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds descriptors that tie an id, a menu place and a parameter list to a handler; no file or
// workbook is touched until a handler runs. The data.fromTextCsv and data.getData rows share
// import_text_csv and take the same four parameter names and types, so a parameter that handler
// gains or loses has to change in both rows. Every row is recorded and undoable, while
// pageLayout.background alone also sets OpenParams.
std::vector<CommandDescriptor> file_extra_commands() {
  using enum CommandFlags;
  // The three import rows share this path, which keeps them in one menu group. The views point at
  // string literals, so the text stays valid after this local vector is gone.
  const std::vector<std::string_view> get_data{"Data", "Get & Transform Data"};
  // Designated initialisers must follow the member order of CommandDescriptor, so a field added to
  // a row goes in its declared place, not at the end. In the notes, the space after \x92 ends the
  // hex escape; without it, the "c" of "copies" would be taken as another hex digit.
  return built_commands({
      {.id = "data.fromTextCsv",
       .label = "From Text/CSV",
       .menu = get_data,
       .notes = "\xE2\x86\x92 imports into a new sheet as a table",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Read},
                       {.name = "text", .type = ParamType::Text},
                       {.name = "delimiter", .type = ParamType::Text, .description = "e.g. \",\""},
                       {.name = "sheet", .type = ParamType::Text, .description = "the name of the new sheet"}},
       .handler = import_text_csv,
       .flags = Recordable | Undoable},
      {.id = "data.getData",
       .label = "Get Data",
       .menu = get_data,
       .notes = "\xE2\x86\x92 new sheet table",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Read},
                       {.name = "text", .type = ParamType::Text},
                       {.name = "delimiter", .type = ParamType::Text},
                       {.name = "sheet", .type = ParamType::Text, .description = "the name of the new sheet"}},
       .handler = import_text_csv,
       .flags = Recordable | Undoable},
      {.id = "data.fromTableRange",
       .label = "From Table/Range",
       .menu = get_data,
       .notes = "\xE2\x86\x92 copies the table/range to a new sheet as a table",
       .param_specs = {range_param()},
       .handler = import_table_range,
       .flags = Recordable | Undoable},
      {.id = "insert.checkbox",
       .label = "Checkbox",
       .menu = {"Insert", "Cell Controls"},
       .notes = "(TRUE/FALSE and empty cells draw as checkboxes, empty ones become FALSE, other values show as they are; click or Space toggles; Delete unchecks, then removes; Clear Formats removes and keeps the values)",
       .param_specs = {range_param(),
                       sheet_param()},
       .handler = insert_checkbox,
       .flags = Recordable | Undoable},
      {.id = "cell.toggleCheckbox",
       .label = "Toggle Checkbox",
       .shortcut = "Space",
       .param_specs = {cell_param(),
                       sheet_param()},
       .handler = toggle_checkbox,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.background",
       .label = "Background",
       .menu = {"Page Layout", "Page Setup"},
       .notes = "(sheet background picture; other members go to insert.picture)",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Read},
                       {.name = "clear", .type = ParamType::Boolean, .handler_checks = true}},
       .handler = sheet_background_command,
       .flags = Recordable | Undoable | OpenParams},
  });
}

}  // namespace tabloom::engine
