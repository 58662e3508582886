// The command table of the saved local data queries and Queries & Connections.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/data/query/internal/query.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Ties each command id to its handler and describes its parameters. The parameter names must match
// the keys the handlers read, which are name, definition and replace, and the default false of
// replace repeats the fallback in refresh_query_command. A change on one side has to be made on
// the other.
std::vector<CommandDescriptor> query_commands() {
  using enum CommandFlags;
  // The three commands whose handlers call run_edit (save, refresh and delete) carry the
  // Recordable and Undoable flags; the four others read the workbook and set no flags. Some texts
  // repeat facts held elsewhere: the 100 rows in the preview's notes come from kQueryPreviewRows,
  // and the step names in the description of data.saveQuery correspond to the eight cases of
  // apply_step. A new step or another preview limit means editing these texts too.
  return built_commands({
      {.id = "data.queryPreview",
       .label = "Preview Local Query",
       .notes = "\xE2\x86\x92 first 100 transformed rows",
       .param_specs = {{.name = "definition", .type = ParamType::Object, .required = true, .description = "{sourceSheet,range,destinationSheet,at,steps}", .handler_checks = true}},
       .handler = preview_query_command},
      {.id = "data.saveQuery",
       .label = "Save Local Query",
       .menu = {"Data", "Get & Transform Data"},
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .handler_checks = true},
                       {.name = "definition", .type = ParamType::Object, .required = true, .description = "{sourceSheet,range,destinationSheet,at,steps:[{op:select|rename|trim|replace|filter|sort|distinct|removeBlankRows,...}]}"}},
       .handler = save_query_command,
       .flags = Recordable | Undoable},
      {.id = "data.refreshQuery",
       .label = "Refresh Local Query",
       .menu = {"Data", "Queries & Connections"},
       .notes = "\xE2\x86\x92 refreshed output; source is unchanged",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .handler_checks = true},
                       {.name = "replace", .type = ParamType::Boolean, .default_json = "false", .handler_checks = true}},
       .handler = refresh_query_command,
       .flags = Recordable | Undoable},
      {.id = "data.listQueries",
       .label = "Local Queries",
       .notes = "\xE2\x86\x92 query names",
       .handler = list_queries_command},
      {.id = "data.getQuery",
       .label = "Local Query Definition",
       .notes = "\xE2\x86\x92 saved definition",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true}},
       .handler = get_query_command},
      {.id = "data.deleteQuery",
       .label = "Delete Local Query",
       .notes = "removes the definition and retains output cells",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true}},
       .handler = delete_query_command,
       .flags = Recordable | Undoable},
      {.id = "data.queriesConnections",
       .label = "Queries & Connections",
       .menu = {"Data", "Queries & Connections"},
       .notes = "\xE2\x86\x92 imported tables",
       .handler = queries_connections},
  });
}

}  // namespace tabloom::engine
