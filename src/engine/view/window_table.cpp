// The command table of the View tab's Workbook Views, Window and Macros
// groups and the ruler switch.
#include <string_view>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"
#include "engine/scripts/internal/script_store.h"
#include "engine/view/internal/window_handlers.h"

namespace tabloom::engine {

// Lists the View tab commands as data: an entry ties a command id to its label, menu path, notes,
// parameter specs and handler, and the whole list goes through built_commands before it is
// returned. No handler is called here; each is only named, so building the table changes no view.
// Commands flagged Recordable are those that switch or change something, while view.switchWindows
// and view.macros, whose notes promise a list, carry no flags. Fields left out of an entry keep
// the defaults of CommandDescriptor.
std::vector<CommandDescriptor> window_commands() {
  using enum CommandFlags;
  // Shared by the four entries for sheet views and custom views. The elements are views of string
  // literals, which live as long as the program, so the texts stay valid after this function
  // returns.
  const std::vector<std::string_view> workbook_views{"View", "Workbook Views"};
  // Shared by the six window entries; the ruler and macros entries spell out their own paths
  // because no other entry uses them.
  const std::vector<std::string_view> window{"View", "Window"};
  // Designated initializers must follow the declaration order of the struct, so a new field goes
  // in at its declared place in an entry. A hex escape takes in every hex digit after it, so the
  // space that follows the escapes in the notes must stay or be replaced by another character that
  // is not a hex digit.
  return built_commands({
      {.id = "view.normal",
       .label = "Normal",
       .menu = workbook_views,
       .notes = "\xE2\x86\x92 {view} (per sheet, saved with the file)",
       .param_specs = {sheet_param()},
       .handler = view_normal,
       .flags = Recordable},
      {.id = "view.pageLayout",
       .label = "Page Layout",
       .menu = workbook_views,
       .notes = "\xE2\x86\x92 {view}: pages on paper with rulers; headers and footers are edited in place (per sheet, saved with the file)",
       .param_specs = {sheet_param()},
       .handler = view_page_layout,
       .flags = Recordable},
      {.id = "view.pageBreakPreview",
       .label = "Page Break Preview",
       .menu = workbook_views,
       .notes = "\xE2\x86\x92 {view} (per sheet, saved with the file)",
       .param_specs = {sheet_param()},
       .handler = view_page_break_preview,
       .flags = Recordable},
      {.id = "view.customViews",
       .label = "Custom Views\u2026",
       .menu = workbook_views,
       .notes = "\xE2\x86\x92 list",
       .param_specs = {{.name = "save", .type = ParamType::Text},
                       {.name = "show", .type = ParamType::Text},
                       {.name = "delete", .type = ParamType::Text}},
       .handler = view_custom_views,
       .flags = Recordable},
      {.id = "view.split",
       .label = "Split",
       .menu = window,
       .notes = "(toggles a split at the active cell; shown as frozen panes in this version)",
       .handler = view_split,
       .flags = Recordable},
      {.id = "view.newWindow",
       .label = "New Window",
       .menu = window,
       .notes = "opens a second window on the same workbook (a linked copy)",
       .handler = view_new_window,
       .flags = Recordable},
      {.id = "view.arrangeAll",
       .label = "Arrange All",
       .menu = window,
       .handler = view_arrange_all,
       .flags = Recordable},
      {.id = "view.hideWindow",
       .label = "Hide",
       .menu = window,
       .handler = view_hide_window,
       .flags = Recordable},
      {.id = "view.unhideWindow",
       .label = "Unhide\u2026",
       .menu = window,
       .param_specs = {{.name = "index", .type = ParamType::Integer, .min = 0}},
       .handler = view_unhide_window,
       .flags = Recordable},
      {.id = "view.switchWindows",
       .label = "Switch Windows",
       .menu = window,
       .notes = "\xE2\x86\x92 open windows",
       .enabled = enabled_always,
       .handler = view_switch_windows},
      {.id = "view.ruler",
       .label = "Ruler",
       .menu = {"View", "Show"},
       .notes = "\xE2\x86\x92 {on}: rulers in Page Layout view (an application option)",
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off (default: the opposite of the current state)", .handler_checks = true}},
       .handler = view_ruler,
       .flags = Recordable},
      {.id = "view.macros",
       .label = "Macros",
       .menu = {"View", "Macros"},
       .notes = "\xE2\x86\x92 scripts",
       .handler = list_scripts},
  });
}

}  // namespace tabloom::engine
