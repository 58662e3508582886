// The command table of the Function Library group, Use in Formula, the
// watch window and the add-ins notice.
#include <string_view>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/formulas/internal/library_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds the rows that tie command ids to the handlers, with the label, menu path and parameters
// of each command. A field that a row leaves out keeps the default of CommandDescriptor, so only
// the rows that name enabled_always replace the default enabling rule. The row that begins an edit
// with a name is the one that sets flags. The ids are what other code dispatches by, so changing
// one means changing its callers too.
std::vector<CommandDescriptor> function_library_commands() {
  using enum CommandFlags;
  // One path shared by the category rows and Recently Used keeps them together under the same
  // menu. The views point at string literals, which outlive the table.
  const std::vector<std::string_view> library{"Formulas", "Function Library"};
  // Designated initializers must follow the order in which CommandDescriptor declares its fields,
  // so a new row keeps the order id, label, menu, notes, param_specs, enabled, handler, flags, or
  // it does not compile. The choices of More Functions leave out the six categories that have rows
  // of their own, and they include Statistical, which its handler uses when no category is given.
  return built_commands({
      {.id = "home.addIns",
       .label = "Add-ins",
       .menu = {"Home", "Add-ins"},
       .notes = "\xE2\x86\x92 YXO Sheets extends through MCP and scripts instead of add-ins",
       .enabled = enabled_always,
       .handler = add_ins_notice},
      {.id = "formulas.recentlyUsed",
       .label = "Recently Used",
       .menu = library,
       .notes = "\xE2\x86\x92 recently used functions in this workbook",
       .handler = recently_used_functions},
      {.id = "formulas.financial",
       .label = "Financial",
       .menu = library,
       .enabled = enabled_always,
       .handler = library_financial},
      {.id = "formulas.logical",
       .label = "Logical",
       .menu = library,
       .enabled = enabled_always,
       .handler = library_logical},
      {.id = "formulas.text",
       .label = "Text",
       .menu = library,
       .enabled = enabled_always,
       .handler = library_text},
      {.id = "formulas.dateTime",
       .label = "Date & Time",
       .menu = library,
       .enabled = enabled_always,
       .handler = library_date_time},
      {.id = "formulas.lookupReference",
       .label = "Lookup & Reference",
       .menu = library,
       .enabled = enabled_always,
       .handler = library_lookup},
      {.id = "formulas.mathTrig",
       .label = "Math & Trig",
       .menu = library,
       .enabled = enabled_always,
       .handler = library_math_trig},
      {.id = "formulas.moreFunctions",
       .label = "More Functions",
       .menu = library,
       .param_specs = {{.name = "category", .type = ParamType::Choice, .choices = {"Statistical", "Engineering", "Information", "Database", "Compatibility", "Web", "Cube", "AddIn", "Special"}, .handler_checks = true}},
       .enabled = enabled_always,
       .handler = library_more},
      {.id = "formulas.useInFormula",
       .label = "Use in Formula",
       .menu = {"Formulas", "Defined Names"},
       .notes = "(inserts the name into the cell being edited)",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true}},
       .handler = use_in_formula,
       .flags = Recordable | Undoable},
      {.id = "formulas.watchWindow",
       .label = "Watch Window",
       .menu = {"Formulas", "Formula Auditing"},
       .notes = "\xE2\x86\x92 watched cells with current values",
       .param_specs = {{.name = "add", .type = ParamType::Text, .description = "e.g. \"Sheet1!B5\""},
                       {.name = "remove", .type = ParamType::Text, .description = "e.g. \"…\""}},
       .handler = watch_window},
  });
}

}  // namespace tabloom::engine
