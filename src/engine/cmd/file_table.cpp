// The file module's command table, in registry order. Rows whose handler is
// not built yet (the exports, properties, options and window switching) are
// left out rather than registered without a handler.
#include "engine/file_commands.h"
#include "engine/registry.h"

namespace tabloom::engine {

std::vector<CommandDescriptor> file_commands() {
  return {
      {"file.new", "New Workbook", {"File"}, "Cmd+N", std::nullopt,
       "{sample?: \"budget\"|\"sales\"|\"grades\"}", enabled_always, new_workbook_command, true, false},
      {"file.open", "Open\u2026", {"File"}, "Cmd+O", std::nullopt,
       "{path} | {name, base64}, plus {password} for a password-protected workbook and {csvAsText?: bool} to keep "
       "every csv/tsv/txt field as text, with no number or date conversion; saved formula results are kept unless "
       "{recalculate: true} is given (xlsx, xlsm, xls import, xlsb and ods data import, csv, tsv, txt, json)",
       enabled_always, open_workbook_command, true, false},
      {"file.save", "Save", {"File"}, "Cmd+S", std::nullopt,
       "{path?} (xlsx by default; .csv/.tsv/.json/.html/.pdf by extension)", enabled_with_workbook,
       save_workbook_command, true, false},
      {"file.saveAs", "Save As\u2026", {"File"}, "Cmd+Shift+S", std::nullopt,
       "{path} (.xlsx, .csv, .tsv, .json, .html, or .pdf: a PDF of the active sheet)", enabled_with_workbook,
       save_as_command, true, false},
      {"file.saveBytes", "Encode Workbook", {}, std::nullopt, std::nullopt,
       "{format?: xlsx|csv|tsv|json|html} \u2192 {base64}", enabled_with_workbook, encode_workbook_command, false,
       false},
      {"file.close", "Close", {"File"}, "Cmd+W", std::nullopt, "{force?: bool}", enabled_with_workbook,
       close_workbook_command, true, false},
  };
}

}  // namespace tabloom::engine
