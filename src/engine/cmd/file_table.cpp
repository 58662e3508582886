// The file module's command table, in registry order.
#include <vector>

#include "engine/file/internal/file_commands.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds the descriptor rows for opening, saving, exporting and closing workbooks, for their
// properties and options, and for switching windows. Most rows describe their parameters twice, as
// the params text for people and as typed param_specs, and pair them with a handler declared in
// file_commands.h. file.new, file.open and file.options set enabled_always; the others leave the
// member at its default. Only file.properties is flagged Undoable, and file.saveBytes and
// file.options carry no flags at all.
std::vector<CommandDescriptor> file_commands() {
  using enum CommandFlags;
  // Path of the rows that sit directly in the File menu. The views refer to string literals, so
  // they stay valid after this function returns. file.saveBytes gives no menu and keeps an empty
  // path.
  const std::vector<std::string_view> file{"File"};
  // A submenu of File for the CSV and HTML exports. Both rows take their sheet parameter from
  // sheet_param(), so a change there reaches the two of them together.
  const std::vector<std::string_view> export_menu{"File", "Export"};
  // Held by window.activate alone, the one row here whose id does not start with "file.". Its
  // index is required and has a minimum of 0, so counting starts at zero: the first window is
  // index 0, not 1.
  const std::vector<std::string_view> window{"Window"};
  // Rows stand in registry order, and their fields must follow the member order of
  // CommandDescriptor or the designated initializers do not compile. The params text and
  // param_specs are separate literals that nothing here compares, so a new choice has to go into
  // both: another sample for file.new belongs in the quoted synopsis and in .choices. A path is
  // marked Read for file.open and Write for the save and export rows. file.open does not mark its
  // path as required, because name with base64 can take its place; the exports have no such
  // alternative and do require it.
  return built_commands({
      {.id = "file.new",
       .label = "New Workbook",
       .menu = file,
       .shortcut = "Cmd+N",
       .params = "{sample?: \"budget\"|\"sales\"|\"grades\"}",
       .param_specs = {{.name = "sample", .type = ParamType::Choice, .choices = {"budget", "sales", "grades"}, .description = "a built-in sample workbook (default: a blank workbook)", .handler_checks = true}},
       .enabled = enabled_always,
       .handler = new_workbook_command,
       .flags = Recordable},
      {.id = "file.open",
       .label = "Open\u2026",
       .menu = file,
       .shortcut = "Cmd+O",
       .params =
           "{path} | {name, base64}, plus {password} for a password-protected workbook and {csvAsText?: "
           "bool} to keep every csv/tsv/txt field as text, with no number or date conversion; saved formula "
           "results are kept unless {recalculate: true} is given (xlsx, xlsm, xls import, xlsb and ods data "
           "import, csv, tsv, txt, json)",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Read, .description = "the file to open (or name and base64)", .handler_checks = true},
                       {.name = "name", .type = ParamType::Text, .description = "the file name when the workbook is given as bytes"},
                       {.name = "base64", .type = ParamType::Text, .description = "the file bytes in base64, with name"},
                       {.name = "password", .type = ParamType::Text, .description = "the password of a protected workbook"},
                       {.name = "csvAsText", .type = ParamType::Boolean, .description = "keep every csv/tsv/txt field as text"},
                       {.name = "recalculate", .type = ParamType::Boolean, .description = "recalculate instead of keeping saved formula results"}},
       .enabled = enabled_always,
       .handler = open_workbook_command,
       .flags = Recordable},
      {.id = "file.save",
       .label = "Save",
       .menu = file,
       .shortcut = "Cmd+S",
       .params = "{path?} (xlsx by default; .csv/.tsv/.json/.html by extension), {overwrite?: bool} to replace the "
                 "file a salvaged workbook was read from",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Write},
                       {.name = "overwrite",
                        .type = ParamType::Boolean,
                        .description = "replace the file a salvaged workbook was read from"}},
       .handler = save_workbook_command,
       .flags = Recordable},
      {.id = "file.saveAs",
       .label = "Save As\u2026",
       .menu = file,
       .shortcut = "Cmd+Shift+S",
       .params = "{path} (.xlsx, .csv, .tsv, .json or .html), {overwrite?: bool} as for file.save",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Write},
                       {.name = "overwrite",
                        .type = ParamType::Boolean,
                        .description = "replace the file a salvaged workbook was read from"}},
       .handler = save_as_command,
       .flags = Recordable},
      {.id = "file.saveBytes",
       .label = "Encode Workbook",
       .params = "{format?: xlsx|csv|tsv|json|html} \u2192 {base64}",
       .param_specs = {{.name = "format", .type = ParamType::Choice, .choices = {"xlsx", "csv", "tsv", "json", "html"}, .handler_checks = true}},
       .handler = encode_workbook_command},
      {.id = "file.close",
       .label = "Close",
       .menu = file,
       .shortcut = "Cmd+W",
       .params = "{force?: bool}",
       .param_specs = {{.name = "force", .type = ParamType::Boolean, .handler_checks = true}},
       .handler = close_workbook_command,
       .flags = Recordable},
      {.id = "file.exportCsv",
       .label = "Export as CSV",
       .menu = export_menu,
       .params = "{path, sheet?}",
       .param_specs = {{.name = "path", .type = ParamType::Path, .required = true, .path_role = PathRole::Write, .handler_checks = true},
                       sheet_param()},
       .handler = export_csv_command,
       .flags = Recordable},
      {.id = "file.exportHtml",
       .label = "Save as Web Page",
       .menu = export_menu,
       .params = "{path, sheet?}",
       .param_specs = {{.name = "path", .type = ParamType::Path, .required = true, .path_role = PathRole::Write, .handler_checks = true},
                       sheet_param()},
       .handler = export_html_command,
       .flags = Recordable},
      {.id = "file.properties",
       .label = "Properties",
       .menu = file,
       .params = "{title?, subject?, author?, company?, keywords?, description?}",
       .param_specs = {{.name = "title", .type = ParamType::Text},
                       {.name = "subject", .type = ParamType::Text},
                       {.name = "author", .type = ParamType::Text, .handler_checks = true},
                       {.name = "company", .type = ParamType::Text},
                       {.name = "keywords", .type = ParamType::Text},
                       {.name = "description", .type = ParamType::Text}},
       .handler = set_document_properties,
       .flags = Recordable | Undoable},
      {.id = "file.options",
       .label = "Options",
       .menu = file,
       .params = "{} \u2192 {calculation: {mode, iterative, maxIterations, maxChange}} for the active "
                 "workbook (the "
                 "interface opens File \u203a Options; change settings with their own commands, e.g. "
                 "formulas.calculationOptions, view.theme, app.language.set)",
       .enabled = enabled_always,
       .handler = options_command},
      {.id = "window.activate",
       .label = "Switch Window",
       .menu = window,
       .params = "{index}",
       .param_specs = {{.name = "index", .type = ParamType::Integer, .required = true, .min = 0, .handler_checks = true}},
       .handler = activate_window_command,
       .flags = Recordable},
  });
}

}  // namespace tabloom::engine
