// file.new and file.open: a blank workbook or a built-in sample, and a
// workbook opened from a path or from Base64 bytes into a new document,
// replacing an untouched blank window.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/file/file_format.h"
#include "engine/file/file_io.h"
#include "engine/file/file_open.h"
#include "io/warning_kinds.h"
#include "engine/file/internal/file_b64.h"
#include "engine/file/internal/file_commands.h"
#include "engine/internal/args.h"
#include "engine/progress.h"
#include "engine/samples/internal/samples.h"
#include "io/base64.h"
#include "io/format.h"
#include "io/read_cancel.h"
#include "model/sheet.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

constexpr std::string_view kFormulaNote =
    "Saved formula results were kept and may be out of date. Missing results were calculated. Editing "
    "formulas or "
    "their inputs, structural edits and Calculate Now recalculate with YXO Sheets' supported functions; "
    "unsupported results can become errors.";
constexpr std::size_t kShownWarnings = 5;

// How many formulas the file saved a result for, and how many it did not.
struct SavedResultCounts {
  std::uint64_t kept = 0;
  std::uint64_t missing = 0;
};

SavedResultCounts count_saved_results(const model::Workbook& workbook) {
  SavedResultCounts counts;
  for (const model::SheetBlock& sheet : workbook.sheets) {
    sheet->cells.for_each_formula([&](const model::CellEntry& entry) {
      if (entry.cell.value().is_empty()) {
        ++counts.missing;
      } else {
        ++counts.kept;
      }
    });
  }
  return counts;
}

// Saved results stand beside results this build calculated only when the
// file lacked some: those are named, since the kept ones may be out of date
// against them. A file with every result saved (or none) needs no note.
std::optional<std::string> kept_results_note(const SavedResultCounts& counts) {
  if (counts.kept == 0 || counts.missing == 0) return std::nullopt;
  const std::string count = std::to_string(counts.missing);
  return "Saved formula results were kept and may be out of date: " + count +
         (counts.missing == 1 ? " formula had" : " formulas had") +
         " no saved result and " + (counts.missing == 1 ? "was" : "were") +
         " calculated with YXO Sheets' supported functions.";
}

struct SavedResult {
  std::uint64_t sheet;
  std::uint32_t row;
  std::uint32_t col;
  core::Value value;
};

std::vector<SavedResult> formula_results(const model::Workbook& workbook) {
  std::vector<SavedResult> out;
  for (std::uint64_t s = 0; s < workbook.sheets.size(); ++s) {
    for (const auto& [pos, cell] : workbook.sheets[s]->cells.iter()) {
      if (cell.has_formula() && !cell.value().is_empty()) out.push_back({s, pos.row, pos.col, cell.value()});
    }
  }
  return out;
}

// Puts back the saved result of every formula that now shows #NAME? where
// the file had another result (a function this build does not have); the
// document stays clean. True when any was put back.
bool restore_unevaluated_results(Document& doc, const std::vector<SavedResult>& saved) {
  const core::Value name_error = core::Value::error(core::CellError::Name);
  std::optional<model::Workbook> changed;
  for (const SavedResult& r : saved) {
    if (r.value == name_error) continue;
    const model::Sheet* sheet = doc.workbook->sheet(r.sheet);
    const std::optional<model::CellView> cell = sheet == nullptr ? std::nullopt : sheet->cell(r.row, r.col);
    if (!cell || !cell->has_formula() || !(cell->value() == name_error)) continue;
    if (!changed) changed = doc.workbook->duplicate();
    if (auto target = changed->sheet_mut(r.sheet)->cells.get_mut(r.row, r.col)) target->set_value(r.value);
  }
  if (!changed) return false;
  doc.workbook = make_workbook_ref(std::move(*changed));
  doc.saved_workbook = doc.workbook;
  return true;
}

// One open document without a path, unchanged and with no stored cell.
bool is_pristine_window(const Engine& engine) {
  if (engine.documents().size() != 1) return false;
  const Document& doc = engine.documents().front();
  if (doc.path || doc.is_dirty() || !doc.undo.empty()) return false;
  return std::all_of(doc.workbook->sheets.begin(), doc.workbook->sheets.end(),
                     [](const model::SheetBlock& s) { return s->cells.is_empty(); });
}

std::string last_component(std::string_view name, std::string_view fallback) {
  std::string file = std::filesystem::path(std::string(name)).filename().string();
  return file.empty() ? std::string(fallback) : file;
}

std::string stem_of(std::string_view name, std::string_view fallback) {
  std::string stem = std::filesystem::path(std::string(name)).stem().string();
  return stem.empty() ? std::string(fallback) : stem;
}

void show_warnings(Engine& engine, const std::vector<std::string>& warnings) {
  std::vector<std::string_view> shown;
  for (const std::string& w : warnings) {
    if (w != kPasswordNote) shown.push_back(w);
  }
  if (shown.empty()) return;
  std::string text;
  for (std::size_t i = 0; i < shown.size() && i < kShownWarnings; ++i) {
    if (i > 0) text += "\n\n";
    text += shown[i];
  }
  if (shown.size() > kShownWarnings)
    text += "\n\n" + std::to_string(shown.size() - kShownWarnings) +
            (shown.size() - kShownWarnings == 1 ? " additional import warning." : " additional import warnings.");
  engine.push_host_request(HostRequest::message(std::move(text)));
}

JsonValue string_list(const std::vector<std::string>& texts) {
  JsonValue out = JsonValue::array();
  for (const std::string& t : texts) out.push_back(JsonValue(t));
  return out;
}

}  // namespace

FileCommandResult new_workbook_command(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> sample = arg_str(params, "sample");
  std::size_t index = 0;
  if (sample) {
    if (!is_sample_key(*sample))
      return CommandError::invalid_params("file.new",
                                          "unknown sample `" + *sample + "` (the samples: " + sample_keys_text() + ")");
    if (!sample_is_built(*sample)) {
      return CommandError::failed("the " + *sample + " sample workbook is not available in this build");
    }
    std::optional<model::Workbook> workbook = build_sample_workbook(*sample);
    if (!workbook) return CommandError::failed("the " + *sample + " sample workbook could not be built");
    index =
        engine.add_document(Document::make_new(std::move(*workbook), std::nullopt, sample_title(*sample)));
  } else {
    index = engine.new_workbook();
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("index", static_cast<std::uint64_t>(index));
  out.set_ordered("title", engine.active_document()->display_name());
  return out;
}

FileCommandResult open_workbook_command(Engine& engine, const JsonValue& params) {
  // A host's stop request ends the readers early; the open then changes nothing.
  const ProgressSink* progress = engine.progress.get();
  const io::ReadCancelScope cancel_scope([progress] { return progress != nullptr && progress->stop_requested(); });
  const auto cancelled = [] { return CommandError::failed("The open was cancelled; the file was not opened."); };
  const std::optional<std::string> base64 = arg_str(params, "base64");
  const std::optional<std::string> password = arg_str(params, "password");
  const bool csv_as_text = arg_bool(params, "csvAsText").value_or(false);
  const bool recalculate = arg_bool(params, "recalculate").value_or(false);

  // 1. The source: Base64 bytes, a dialog, an open document, or the file.
  std::string name;
  std::string bytes;
  std::optional<OpenedWorkbook> streamed;
  std::optional<std::string> file_path;
  std::optional<std::string> source_path;
  if (base64) {
    std::optional<std::string> decoded = io::decode_base64_limited(*base64, kOpenBase64Limit);
    if (!decoded) {
      return CommandError::invalid_params("file.open", "invalid base64 or decoded file exceeds the " +
                                                           std::to_string(kOpenBase64Limit) + "-byte limit");
    }
    bytes = std::move(*decoded);
    name = arg_str(params, "name").value_or("Book.xlsx");
  } else {
    const std::optional<std::string> path = arg_str(params, "path");
    if (!path) {
      engine.push_host_request(HostRequest::open_dialog("open", JsonValue::object()));
      return JsonValue();
    }
    source_path = path;
    const std::filesystem::path wanted(*path);
    for (std::size_t i = 0; i < engine.documents().size(); ++i) {
      const Document& doc = engine.documents()[i];
      if (doc.path && std::filesystem::path(*doc.path) == wanted) {
        engine.set_active_document(i);
        JsonValue out = JsonValue::object();
        out.set_ordered("alreadyOpen", true);
        out.set_ordered("index", static_cast<std::uint64_t>(i));
        return out;
      }
    }
    // A JSON workbook is read as its text streams from the file.
    YXO_CMD_ASSIGN_OR_RETURN(streamed, open_json_file_streamed(*path));
    if (io::read_cancelled()) return cancelled();
    if (!streamed) {
      YXO_CMD_ASSIGN_OR_RETURN(bytes, read_workbook_file(*path));
    }
    if (io::read_cancelled()) return cancelled();
    name = *path;
    file_path = *path;
  }

  // 2-3. Recognise and open.
  const io::WorkbookFormat det = streamed ? io::WorkbookFormat::Text : io::detect_workbook_format(bytes);
  const bool encrypted = det == io::WorkbookFormat::EncryptedOoxml;
  if (!streamed) {
    CommandResult<OpenedWorkbook> read = open_workbook_bytes(name, bytes, password, csv_as_text);
    if (io::read_cancelled()) return cancelled();
    YXO_CMD_ASSIGN_OR_RETURN(streamed, std::move(read));
  }
  OpenedWorkbook opened = std::move(*streamed);
  bytes.clear();
  bytes.shrink_to_fit();

  // 4. Imported formats open under a new name and without a path.
  const std::optional<io::FileFormat> ext = io::file_format_for_extension(name);
  const bool imported =
      (ext == io::FileFormat::Xls || ext == io::FileFormat::Xlsb || ext == io::FileFormat::Ods) ||
      (det == io::WorkbookFormat::Xlsb || det == io::WorkbookFormat::Ods || det == io::WorkbookFormat::Xls);

  // Our JSON form never stores the values a dynamic array spills into its
  // neighbours, so keeping saved results would open such formulas showing
  // only their first value: the JSON form is recalculated on open, and a
  // formula this build cannot evaluate keeps the result saved in the file.
  const bool recalc_json = !recalculate && ext == io::FileFormat::Json;
  std::vector<SavedResult> saved_results;
  if (recalc_json) saved_results = formula_results(opened.workbook);

  // 5. The note about kept formula results.
  if (!recalculate && !recalc_json) {
    if (std::optional<std::string> note = kept_results_note(count_saved_results(opened.workbook))) {
      if (ext == io::FileFormat::Xlsx || det == io::WorkbookFormat::Xlsx) {
        opened.warnings.insert(opened.warnings.begin(), std::move(*note));
      } else {
        opened.warnings.push_back(std::move(*note));
      }
    }
  }

  warn_formulas_beyond_limits(opened.workbook, opened.warnings);

  // 6-7. The document's name and path.
  const std::string doc_name =
      imported ? stem_of(name, "Book") + " (imported).xlsx" : last_component(name, "Book");
  if (imported || encrypted) file_path.reset();

  // 8. An untouched blank window gives way to the opened workbook.
  if (is_pristine_window(engine)) engine.close_document(0);

  // 9-10. The document.
  const bool has_scripts = workbook_has_scripts(opened.workbook);
  Document doc = recalculate || recalc_json
                     ? Document::make_new(std::move(opened.workbook), file_path, doc_name)
                     : Document::open(std::move(opened.workbook), file_path, doc_name);
  if (recalc_json && restore_unevaluated_results(doc, saved_results)) {
    opened.warnings.emplace_back(kFormulaNote);
  }
  if (has_scripts) doc.scripts_trusted = false;
  if (!opened.losses.empty() && source_path) {
    if (core::Result<std::filesystem::path> source = resolve_destination_path(*source_path); source.ok()) {
      doc.salvaged_from = std::move(source).value();
      doc.salvage_losses = opened.losses;
    }
  }
  // What a save over the file would lose: what its reading skipped (a
  // salvage loss is refused on its own) and its password.
  if (source_path) {
    if (core::Result<std::filesystem::path> source = resolve_destination_path(*source_path); source.ok()) {
      doc.source_file = std::move(source).value();
      for (std::string& lost : io::content_loss_warnings(opened.warnings)) {
        if (std::find(opened.losses.begin(), opened.losses.end(), lost) == opened.losses.end())
          doc.unkept_content.push_back(std::move(lost));
      }
      doc.source_encrypted = encrypted;
    }
  }
  if (!ext && det == io::WorkbookFormat::Xlsx)
    doc.save_format = std::string(io::format_key(io::FileFormat::Xlsx));
  const std::size_t index = engine.add_document(std::move(doc));

  // 11-12. The message and the result.
  show_warnings(engine, opened.warnings);
  std::vector<std::string> sheets;
  for (const model::SheetBlock& s : engine.active_document()->workbook->sheets) sheets.push_back(s->name);
  JsonValue out = JsonValue::object();
  out.set_ordered("index", static_cast<std::uint64_t>(index));
  out.set_ordered("sheets", string_list(sheets));
  out.set_ordered("title", engine.active_document()->display_name());
  out.set_ordered("warnings", string_list(opened.warnings));
  if (!opened.losses.empty()) out.set_ordered("losses", string_list(opened.losses));
  return out;
}

}  // namespace tabloom::engine
