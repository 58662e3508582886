// file.exportCsv and file.exportHtml (one sheet written to a file, the
// document untouched), file.properties, file.options and window.activate.
#include <string>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/file_format.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/file_commands.h"
#include "engine/internal/args.h"
#include "io/format.h"
#include "model/doc_props.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// The six properties the command sets; the other ten belong to the file.
constexpr std::string_view kEditableProps[] = {"title",   "subject",  "author",
                                               "company", "keywords", "description"};

// Automatic leaves the switch and shares the final return, so a value outside the three named
// modes also reads as "automatic".
std::string_view calc_mode_key(model::CalcMode mode) {
  switch (mode) {
    case model::CalcMode::AutomaticExceptTables:
      return "automaticExceptTables";
    case model::CalcMode::Manual:
      return "manual";
    case model::CalcMode::Automatic:
      break;
  }
  return "automatic";
}

// The sixteen properties in key order; an unset one is null.
JsonValue props_json(const model::DocProps& props) {
  JsonValue out = JsonValue::object();
  for (std::size_t i = 0; i < model::DocProps::kFieldCount; ++i) {
    const std::string& text = props.field(i);
    out.set_ordered(std::string(model::DocProps::keys()[i]), text.empty() ? JsonValue() : JsonValue(text));
  }
  return out;
}

// An unknown key gives the number of keys, one past the last valid index. set_document_properties
// uses the result without testing it, so each entry of kEditableProps must also be in
// DocProps::keys().
std::size_t prop_index(std::string_view key) {
  const auto& keys = model::DocProps::keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return i;
  }
  return keys.size();
}

}  // namespace

// Shared by both export commands. The order matters: the sheet is chosen on a copy, the final path
// is settled, the bytes are encoded for that path, and only then is the file written.
FileCommandResult export_sheet_command(Engine& engine, const JsonValue& params, std::string_view extension) {
  const std::optional<std::string> path = arg_str(params, "path");
  if (!path) return CommandError::invalid_params("file.export", "missing `path`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The encoder takes a workbook and a path but no sheet, so the sheet is picked through
  // active_sheet. Doing that on a duplicate leaves the user's active sheet alone.
  model::Workbook copy = doc->workbook->duplicate();
  // Without this parameter the copy keeps the document's active sheet, which is then the one
  // exported.
  if (params.find("sheet") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t sheet, resolve_sheet(engine, params));
    copy.active_sheet = sheet;
  }
  const io::FileFormat wanted = extension == "csv" ? io::FileFormat::Csv : io::FileFormat::Html;
  std::string out_path = *path;
  // The extension is appended, never swapped: a CSV export to `report.txt` goes to
  // `report.txt.csv`, while `report.csv` stays as it is. This has to precede the encoding, which
  // takes its format from the path.
  if (io::file_format_for_extension(out_path) != wanted) out_path += "." + std::string(extension);
  // All bytes are ready before the file is written, so a failed encoding returns before
  // write_export_file is called.
  YXO_CMD_ASSIGN_OR_RETURN(std::string bytes, save_format_for_path(copy, out_path));
  YXO_CMD_TRY(write_export_file(out_path, bytes));
  // The file is not where the name said: the user is told where it is.
  if (out_path != *path) {
    engine.push_host_request(HostRequest::message("The sheet was saved as " + out_path + ", with the ." +
                                                  std::string(extension) + " extension its name lacked."));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("bytes", static_cast<std::uint64_t>(bytes.size()));
  out.set_ordered("path", out_path);
  return out;
}

FileCommandResult export_csv_command(Engine& engine, const JsonValue& params) {
  return export_sheet_command(engine, params, "csv");
}

FileCommandResult export_html_command(Engine& engine, const JsonValue& params) {
  return export_sheet_command(engine, params, "html");
}

// Only the keys given as text are changed; the rest keep their values. The answer lists all
// properties after the change, and one set to an empty text appears there as null.
FileCommandResult set_document_properties(Engine& engine, const JsonValue& params) {
  return run_edit(engine, [&params](EditContext& ctx) -> EditResult {
    model::DocProps& props = ctx.workbook.props;
    for (std::string_view key : kEditableProps) {
      if (std::optional<std::string> text = arg_str(params, key))
        props.field(prop_index(key)) = std::move(*text);
    }
    return props_json(props);
  });
}

FileCommandResult options_command(Engine& engine, const JsonValue& /*params*/) {
  engine.push_host_request(HostRequest::open_dialog("options", JsonValue::object()));
  // Stays null when no document is open, so the command still succeeds and opens the dialog.
  JsonValue calculation;
  if (const Document* doc = engine.active_document()) {
    const model::CalcSettings& calc = doc->workbook->calc;
    calculation = JsonValue::object();
    calculation.set_ordered("iterative", calc.iterative);
    calculation.set_ordered("maxChange", calc.max_change);
    calculation.set_ordered("maxIterations", static_cast<std::uint64_t>(calc.max_iterations));
    calculation.set_ordered("mode", std::string(calc_mode_key(calc.mode)));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("calculation", std::move(calculation));
  return out;
}

FileCommandResult activate_window_command(Engine& engine, const JsonValue& params) {
  const std::optional<std::uint32_t> index = arg_u32(params, "index");
  if (!index) return CommandError::invalid_params("window.activate", "missing `index`");
  // The index is 0-based: with two documents open, 0 and 1 are accepted and 2 is refused. An index
  // is refused here before the active document changes.
  if (*index >= engine.documents().size())
    return CommandError::invalid_params("window.activate", "no such window");
  engine.set_active_document(*index);
  return JsonValue();
}

}  // namespace tabloom::engine
