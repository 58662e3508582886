// The command table of printing and PDF export.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/print/internal/print_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Declares four commands as data: each entry joins an id and its menu place to the parameters it
// takes, the function that handles it and the flags that describe it. Exporting, printing and
// previewing share the choice of sheets, range and fitting; printing adds a first and last page,
// previewing a single page. Page setup carries the settings themselves and is the one entry marked
// `Undoable`, while the preview sets no flags at all. The whole list goes through `built_commands`
// before it is returned.
std::vector<CommandDescriptor> print_commands() {
  using enum CommandFlags;
  // Designated initialisers must follow the order in which the fields are declared, so a new field
  // has to go in its proper place. `default_json` holds JSON text, which is why a string default
  // carries its own quotes. The \x escapes are UTF-8 bytes, and such an escape swallows any hex
  // digits after it, so the space behind each sequence matters. In page setup, `header` and
  // `footer` take any type because each accepts either codes or a margin, and the print area and
  // titles do because null clears them. The `margins` object repeats the six single margin
  // parameters as members.
  return built_commands({
      {.id = "file.exportPdf",
       .label = "Export as PDF",
       .menu = {"File", "Export"},
       .notes = "\xE2\x86\x92 {pages, bytes, path} or {pages, bytes, base64} when no path. Honours each sheet's Page Setup.",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Write, .description = "the PDF file to write", .handler_checks = true},
                       {.name = "sheets", .type = ParamType::Choice, .choices = {"active", "all"}, .default_json = "\"active\"", .description = "the active sheet or every sheet", .handler_checks = true},
                       {.name = "range", .type = ParamType::Range, .description = "the cells of the active sheet to print", .handler_checks = true},
                       {.name = "fitToPage", .type = ParamType::Boolean, .description = "fit each sheet on one page", .handler_checks = true}},
       .handler = export_pdf_command,
       .flags = Recordable},
      {.id = "file.print",
       .label = "Print\u2026",
       .menu = {"File"},
       .shortcut = "Cmd+P",
       .notes = "\xE2\x86\x92 {pages, bytes, base64} \xE2\x80\x94 the PDF the UI hands to the system print dialog",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Write, .description = "the PDF file to write", .handler_checks = true},
                       {.name = "sheets", .type = ParamType::Choice, .choices = {"active", "all"}, .default_json = "\"active\"", .description = "the active sheet or every sheet", .handler_checks = true},
                       {.name = "range", .type = ParamType::Range, .description = "the cells of the active sheet to print", .handler_checks = true},
                       {.name = "fitToPage", .type = ParamType::Boolean, .description = "fit each sheet on one page", .handler_checks = true},
                       {.name = "fromPage", .type = ParamType::Integer, .min = 1, .description = "the first page to print, from 1", .handler_checks = true},
                       {.name = "toPage", .type = ParamType::Integer, .min = 1, .description = "the last page to print; past the last page prints to the end", .handler_checks = true}},
       .handler = print_command,
       .flags = Recordable},
      {.id = "file.printPreview",
       .label = "Print Preview",
       .menu = {"File"},
       .notes = "\xE2\x86\x92 {pages, pageList: [{page, sheet, range, rows, columns, scale, paper, orientation, width, height}]}",
       .param_specs = {{.name = "page", .type = ParamType::Integer, .min = 1, .description = "the page to preview, from 1", .handler_checks = true},
                       {.name = "sheets", .type = ParamType::Choice, .choices = {"active", "all"}, .default_json = "\"active\"", .description = "the active sheet or every sheet", .handler_checks = true},
                       {.name = "range", .type = ParamType::Range, .description = "the cells of the active sheet to print", .handler_checks = true},
                       {.name = "fitToPage", .type = ParamType::Boolean, .description = "fit each sheet on one page", .handler_checks = true}},
       .handler = print_preview_command},
      {.id = "pageLayout.pageSetup",
       .label = "Page Setup\u2026",
       .menu = {"Page Layout", "Page Setup"},
       .notes = "\xE2\x86\x92 the sheet's print settings",
       .param_specs = {{.name = "sheet", .type = ParamType::Any, .description = "the sheet's index or name; default the active sheet"},
                       {.name = "orientation", .type = ParamType::Choice, .choices = {"portrait", "landscape"}, .handler_checks = true},
                       {.name = "pageOrder", .type = ParamType::Choice, .choices = {"downThenOver", "overThenDown"}, .handler_checks = true},
                       {.name = "paper", .type = ParamType::Text, .description = "Letter, Legal, A4, A3, A5, Tabloid, Executive, Ledger, B4 or B5", .handler_checks = true},
                       {.name = "margins", .type = ParamType::Object, .description = "inches", .handler_checks = true,
                        .members = {{.name = "left", .type = ParamType::Number, .min = 0},
                                    {.name = "right", .type = ParamType::Number, .min = 0},
                                    {.name = "top", .type = ParamType::Number, .min = 0},
                                    {.name = "bottom", .type = ParamType::Number, .min = 0},
                                    {.name = "header", .type = ParamType::Number, .min = 0},
                                    {.name = "footer", .type = ParamType::Number, .min = 0}}},
                       {.name = "left", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "right", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "top", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "bottom", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "header", .type = ParamType::Any, .description = "header codes, or the header margin in inches", .handler_checks = true},
                       {.name = "footer", .type = ParamType::Any, .description = "footer codes, or the footer margin in inches", .handler_checks = true},
                       {.name = "scale", .type = ParamType::Number, .min = 10, .max = 400, .description = "percent", .handler_checks = true},
                       {.name = "fitWidth", .type = ParamType::Integer, .min = 0, .description = "pages across; 0 = automatic", .handler_checks = true},
                       {.name = "fitHeight", .type = ParamType::Integer, .min = 0, .description = "pages down; 0 = automatic", .handler_checks = true},
                       {.name = "fitToPage", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "centerH", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "centerV", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "gridlines", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "headings", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "printArea", .type = ParamType::Any, .description = "a range; \"\" or null clears", .handler_checks = true},
                       {.name = "titleRows", .type = ParamType::Any, .description = "rows such as \"1:2\"; \"\" or null clears", .handler_checks = true},
                       {.name = "titleCols", .type = ParamType::Any, .description = "columns such as \"A:A\"; \"\" or null clears", .handler_checks = true},
                       {.name = "rowBreaks", .type = ParamType::Array, .description = "row numbers that start a new page", .handler_checks = true},
                       {.name = "colBreaks", .type = ParamType::Array, .description = "column numbers or letters that start a new page", .handler_checks = true}},
       .handler = page_setup_command,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
