// file.save, file.saveAs, file.saveBytes and file.close: the active workbook
// written to a path in the format of its extension (or to Base64 text), and
// the active document closed unless it holds unsaved changes.
#include <filesystem>
#include <string>
#include <vector>

#include "calc/state.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/file/file_format.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/file_commands.h"
#include "engine/internal/args.h"
#include "io/base64.h"
#include "io/codecs.h"
#include "io/format.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

bool same_path(std::string_view a, const std::optional<std::string>& b) {
  return b && std::filesystem::path(std::string(a)) == std::filesystem::path(*b);
}

// The destination's last component, or the whole text when it has none.
std::string file_name_of(std::string_view path) {
  std::string name = std::filesystem::path(std::string(path)).filename().string();
  return name.empty() ? std::string(path) : name;
}

// The OOXML writer does not write slicers yet: a save that leaves out a
// sheet's slicers says so rather than lose them quietly.
std::optional<std::string> unsaved_slicers_notice(const model::Workbook& workbook, std::string_view file) {
  for (const model::SheetBlock& sheet : workbook.sheets) {
    if (sheet->slicers.empty()) continue;
    return std::string(file) + " was saved without the slicers of sheet \"" + sheet->name +
           "\" (and of any other sheet): YXO Sheets does not write them to OOXML files yet. They stay in "
           "this "
           "window; save as a JSON workbook to keep them.";
  }
  return std::nullopt;
}

// The objects the writer could not put into the file, the first few named.
std::optional<std::string> save_warnings_notice(const std::vector<std::string>& warnings,
                                                std::string_view file) {
  constexpr std::size_t kShownWarnings = 5;
  if (warnings.empty()) return std::nullopt;
  std::string text = std::string(file) + " was saved without some objects; they stay in this window:";
  for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i) text += "\n\n" + warnings[i];
  if (warnings.size() > kShownWarnings)
    text += "\n\n" + std::to_string(warnings.size() - kShownWarnings) +
            (warnings.size() - kShownWarnings == 1 ? " additional save warning." : " additional save warnings.");
  return text;
}

// The forms a save writes, as the unknown-format message lists them: the
// workbook forms, then the paged exports (".xlsx, .xlsm, ... .html or .pdf").
std::string saved_forms_text() {
  std::string text = io::savable_extensions_text();
  std::vector<std::string_view> pages;
  for (const io::CodecRow& row : io::format_codecs().rows) {
    if (row.paged && !row.extensions.empty()) pages.push_back(row.extensions.front());
  }
  if (pages.empty() || !text.starts_with('.')) return text;
  if (const std::size_t last = text.rfind(" or "); last != std::string::npos) text.replace(last, 4, ", ");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    text += i + 1 == pages.size() ? " or ." : ", .";
    text += pages[i];
  }
  return text;
}

}  // namespace

std::string values_only_save_message(std::string_view path) {
  return file_name_of(path) +
         " keeps only the active sheet's values. Formatting, formulas and other sheets stay in this window until "
         "you close it; to keep them, save as a Workbook (.xlsx).";
}

FileCommandResult save_workbook_command(Engine& engine, const JsonValue& params) {
  // 1. The destination.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* current, engine.active_document_or_err());
  std::optional<std::string> dest = arg_str(params, "path");
  if (!dest) dest = current->path;
  if (!dest) {
    engine.push_host_request(HostRequest::open_dialog("saveAs", JsonValue::object()));
    return JsonValue();
  }
  // 2. A paged document (PDF) of the active sheet is an export: the
  // workbook and its document stay as they are.
  const io::CodecRow* row = io::codec_row_for_path(*dest);
  if (row != nullptr && row->paged) {
    YXO_CMD_ASSIGN_OR_RETURN(WrittenPages pdf, write_paged_file(*current->workbook, *dest, *row, current->display_name(),
                                                                current->path.value_or("")));
    JsonValue out = JsonValue::object();
    out.set_ordered("bytes", pdf.bytes);
    out.set_ordered("path", *dest);
    out.set_ordered("pages", pdf.pages);
    JsonValue warnings = JsonValue::array();
    for (std::string& w : pdf.warnings) warnings.push_back(JsonValue(std::move(w)));
    out.set_ordered("warnings", std::move(warnings));
    for (std::string& note : pdf.notes) engine.push_host_request(HostRequest::message(std::move(note)));
    return out;
  }
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const bool own_path = same_path(*dest, doc->path);
  // 3. A salvaged copy never replaces the file it was read from unasked.
  const bool overwrite = arg_bool(params, "overwrite").value_or(false);
  if (doc->salvaged_from && !overwrite) YXO_CMD_TRY(check_not_salvage_source(*doc, *dest));
  // Nor does a save remove unasked what the file holds beyond the workbook
  // read from it: skipped content, its password.
  if (!overwrite) YXO_CMD_TRY(check_save_over_source(*doc, *dest));
  const std::optional<std::string> macros = dropped_macros_warning(*doc, *dest);

  // 4. The format: the extension's row, else the one remembered for the own path.
  if (row == nullptr && own_path && doc->save_format) row = io::find_codec_row(*doc->save_format);
  if (row == nullptr) {
    return CommandError::failed(io::format_message_name(*dest) + ": unknown file format. Save as " +
                                saved_forms_text() + ".");
  }
  const bool full_workbook = row != nullptr && row->full_workbook;

  // 5. A copy that reports the destination as its file name.
  model::Workbook copy = doc->workbook->duplicate();
  calc::CalcState calc = *doc->calc;
  if (full_workbook && copy.file_path != std::filesystem::path(*dest)) {
    copy.file_path = std::filesystem::path(*dest);
    calc.recalc_filename_cells(copy);
  }

  // 7-8. Encode, then write.
  // The JSON form and packages go into the file as they are made, never held whole.
  std::vector<std::string> warnings;
  const std::optional<std::filesystem::path> expected = own_path ? doc->file_target : std::nullopt;
  std::filesystem::path written;
  std::uint64_t byte_count = 0;
  std::vector<std::string> notes;
  if (row != nullptr && streams_save(*row)) {
    YXO_CMD_ASSIGN_OR_RETURN(StreamedSave saved, save_streamed(copy, *dest, *row, expected, &warnings));
    written = std::move(saved.destination);
    byte_count = saved.bytes;
    notes = std::move(saved.notes);
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(std::string bytes, row != nullptr ? check_save_format(copy, *dest, *row, &warnings)
                                                               : save_format_for_path(copy, *dest, &warnings));
    YXO_CMD_ASSIGN_OR_RETURN(written, save_workbook_file(*dest, bytes, expected, &notes));
    byte_count = bytes.size();
  }
  for (std::string& note : notes) engine.push_host_request(HostRequest::message(std::move(note)));

  // 9. The document follows a full-workbook save; a text save to a new path
  // points it at the text file but keeps its workbook unsaved.
  if (row != nullptr && row->values_only && !own_path) {
    doc->path = *dest;
    doc->file_target = written;
    doc->save_format.reset();
    engine.push_host_request(HostRequest::message(values_only_save_message(*dest)));
  } else if (full_workbook) {
    if (row->format == "xlsx") {
      if (std::optional<std::string> notice = save_warnings_notice(warnings, file_name_of(*dest)))
        engine.push_host_request(HostRequest::message(std::move(*notice)));
      if (std::optional<std::string> notice = unsaved_slicers_notice(copy, file_name_of(*dest)))
        engine.push_host_request(HostRequest::message(std::move(*notice)));
    }
    doc->workbook = make_workbook_ref(std::move(copy));
    doc->saved_workbook = doc->workbook;
    *doc->calc = std::move(calc);
    doc->path = *dest;
    doc->file_target = written;
  }
  if (doc->salvaged_from && *doc->salvaged_from == written) {
    doc->salvaged_from.reset();
    doc->salvage_losses.clear();
  }
  // The file now holds what was written: nothing more to lose by saving over it.
  if (doc->source_file && *doc->source_file == written) {
    doc->unkept_content.clear();
    doc->source_encrypted = false;
  }
  if (macros) engine.push_host_request(HostRequest::message(file_name_of(*dest) + ": " + *macros));

  JsonValue out = JsonValue::object();
  out.set_ordered("bytes", byte_count);
  out.set_ordered("path", *dest);
  if (macros) {
    JsonValue warnings = JsonValue::array();
    warnings.push_back(JsonValue(*macros));
    out.set_ordered("warnings", std::move(warnings));
  }
  return out;
}

FileCommandResult save_as_command(Engine& engine, const JsonValue& params) {
  if (arg_str(params, "path")) return save_workbook_command(engine, params);
  engine.push_host_request(HostRequest::open_dialog("saveAs", JsonValue::object()));
  return JsonValue();
}

FileCommandResult encode_workbook_command(Engine& engine, const JsonValue& params) {
  const std::string format = arg_str(params, "format").value_or("xlsx");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(std::string bytes, save_format_for_path(*doc->workbook, "x." + format));
  std::string stem = std::filesystem::path(doc->display_name()).stem().string();
  if (stem.empty()) stem = "Book";
  JsonValue out = JsonValue::object();
  out.set_ordered("base64", io::encode_base64(bytes));
  out.set_ordered("bytes", static_cast<std::uint64_t>(bytes.size()));
  out.set_ordered("name", stem + "." + format);
  return out;
}

FileCommandResult close_workbook_command(Engine& engine, const JsonValue& params) {
  const bool force = arg_bool(params, "force").value_or(false);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (doc->is_dirty() && !force) {
    JsonValue request = JsonValue::object();
    request.set_ordered("title", doc->display_name());
    engine.push_host_request(HostRequest::open_dialog("saveChanges", std::move(request)));
    JsonValue out = JsonValue::object();
    out.set_ordered("closed", false);
    out.set_ordered("dirty", true);
    return out;
  }
  engine.close_document(engine.active_document_index());
  JsonValue out = JsonValue::object();
  out.set_ordered("closed", true);
  return out;
}

}  // namespace tabloom::engine
