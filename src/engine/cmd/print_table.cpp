// The command table of printing and PDF export.
#include <vector>

#include "engine/cmd/internal/print_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Describes the PDF export, print and preview commands to the registry, pairing each id with its
// handler and a typed list of parameters. Export and print are Recordable but not Undoable, as
// their handlers write at most a PDF file and leave the workbook alone; the preview sets no flags.
// The handlers parse the parameters themselves, so names and choices here have to be kept in step
// with parse_print_request.
std::vector<CommandDescriptor> print_commands() {
  using enum CommandFlags;
  // The `sheets`, `range` and `fitToPage` specs are repeated in each row because all three
  // handlers read them through the same parser; a change to one belongs in the others too.
  // `default_json` holds JSON text, so a string default needs its own inner quotes: "\"active\""
  // stands for the JSON string "active". That default matches the parser, which treats an absent
  // `sheets` like "active". `path` has the Write role because pdf_result writes the PDF there, and
  // the preview has no `path` because it writes no file.
  return built_commands({
      {.id = "file.exportPdf",
       .label = "Export as PDF",
       .menu = {"File", "Export"},
       .params = "{path?, sheets?: active|all, range?: \"A1:F40\" (active sheet), fitToPage?: bool} \u2192 {pages, "
                 "bytes, path} or {pages, bytes, base64} when no path. Honours each sheet's Page Setup.",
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
       .params = "{path?, sheets?: active|all, range?, fitToPage?: bool} \u2192 {pages, bytes, base64} \u2014 the PDF "
                 "the UI hands to the system print dialog",
       .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Write, .description = "the PDF file to write", .handler_checks = true},
                       {.name = "sheets", .type = ParamType::Choice, .choices = {"active", "all"}, .default_json = "\"active\"", .description = "the active sheet or every sheet", .handler_checks = true},
                       {.name = "range", .type = ParamType::Range, .description = "the cells of the active sheet to print", .handler_checks = true},
                       {.name = "fitToPage", .type = ParamType::Boolean, .description = "fit each sheet on one page", .handler_checks = true}},
       .handler = print_command,
       .flags = Recordable},
      {.id = "file.printPreview",
       .label = "Print Preview",
       .menu = {"File"},
       .params = "{page? (1-based), sheets?: active|all, range?, fitToPage?} \u2192 {pages, pageList: [{page, sheet, "
                 "range, rows, columns, scale, paper, orientation, width, height}]}",
       .param_specs = {{.name = "page", .type = ParamType::Integer, .min = 1, .description = "the page to preview, from 1", .handler_checks = true},
                       {.name = "sheets", .type = ParamType::Choice, .choices = {"active", "all"}, .default_json = "\"active\"", .description = "the active sheet or every sheet", .handler_checks = true},
                       {.name = "range", .type = ParamType::Range, .description = "the cells of the active sheet to print", .handler_checks = true},
                       {.name = "fitToPage", .type = ParamType::Boolean, .description = "fit each sheet on one page", .handler_checks = true}},
       .handler = print_preview_command},
  });
}

}  // namespace tabloom::engine
