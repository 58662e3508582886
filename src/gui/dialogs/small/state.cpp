// The small bodies' data.
#include "gui/dialogs/small/internal/state.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/internal/params.h"
#include "gui/views/internal/view_registry.h"
#include "io/format.h"
#include "model/workbook.h"
#include "platform/files.h"

namespace tabloom::gui {

using core::json::JsonValue;

std::vector<std::string> pick_list_values(const engine::Document* document) {
  std::vector<std::string> out;
  const model::Sheet* sheet = document != nullptr ? document->workbook->active() : nullptr;
  if (sheet == nullptr) return out;
  const core::CellRef at = document->selection.active;
  for (std::uint32_t row = at.row; row > 0; --row) {
    const core::Value v = sheet->value_at(row - 1, at.col);
    if (v.is_empty()) break;
    out.push_back(v.to_text());
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> journal_lines(const GuiApp& app) {
  std::vector<std::string> out;
  const auto& journal = app.engine.journal;
  for (std::size_t i = journal.size(); i > 0 && out.size() < 500; --i) {
    out.push_back(journal[i - 1].id + " " + core::json::to_string(journal[i - 1].args));
  }
  return out;
}

bool save_copy_ok(GuiApp& app, DialogState& d) {
  std::string path = text_param(d.values, "path").value_or("");
  const std::string format = text_param(d.values, "format").value_or("xlsx");
  if (path.empty() && app.host.pick_save_path) {
    // The desktop's save dialog asks about replacing a file itself.
    const std::optional<std::string> chosen = app.host.pick_save_path("Copy." + format);
    if (!chosen) return false;
    path = *chosen;
    d.values.set("askOverwrite", true);
  }
  if (path.empty()) return false;
  const bool asked = flag_param(d.values, "askOverwrite").value_or(false);
  if (!asked && platform::path_exists(path)) {
    d.values.set("askOverwrite", true);
    return false;
  }
  const std::string command = format == "csv" ? "file.exportCsv" : format == "html" ? "file.exportHtml" : "file.saveAs";
  JsonValue p = JsonValue::object();
  p.set("path", path);
  engine::CommandResult<JsonValue> done = app.run_action(command, std::move(p));
  if (!done.ok()) {
    app.report_command_error(done.error());
    return false;
  }
  return true;
}

bool active_document_is_text_file(const GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  if (doc == nullptr || !doc->path) return false;
  std::optional<io::FileFormat> format = io::file_format_for_extension(*doc->path);
  // A path whose extension names no format saves in the format the
  // document remembers, so that is what the file holds.
  if (!format && doc->save_format) {
    for (const io::FileFormat f : {io::FileFormat::Csv, io::FileFormat::Tsv}) {
      if (*doc->save_format == io::format_key(f)) format = f;
    }
  }
  return format == io::FileFormat::Csv || format == io::FileFormat::Tsv;
}

core::Status save_changes_script_draft(GuiApp& app, DialogState& dialog, SaveChangesChoice choice, bool delimited) {
  if (choice != SaveChangesChoice::Save || !dialog.parent || dialog.parent->kind != "macros") return core::ok_status();
  const engine::Document* doc = app.engine.active_document();
  if (doc == nullptr || !script_editor::script_draft_is_dirty(*dialog.parent, doc->id)) return core::ok_status();
  if (delimited) {
    return core::make_error(
        "A native YXO script cannot be stored in CSV/TSV. Save a copy as .xlsx first to keep the script.");
  }
  return save_macro_draft_before_close(app, dialog);
}

bool save_changes_choice(GuiApp& app, DialogState& dialog, SaveChangesChoice choice) {
  const bool delimited = active_document_is_text_file(app);
  if (core::Status draft = save_changes_script_draft(app, dialog, choice, delimited); !draft.ok()) {
    app.messages.message_box = MessageBox{dialog.title, draft.error()};
    return false;
  }
  if (choice == SaveChangesChoice::Save) {
    engine::CommandResult<JsonValue> saved = app.run_action("file.save", JsonValue::object());
    if (!saved.ok()) {
      app.report_command_error(saved.error());
      return false;
    }
  }
  JsonValue force = JsonValue::object();
  force.set("force", true);
  app.execute_and_report("file.close", force);
  return true;
}

core::Status open_small_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  if (row.id == "saveCopy") {
    const JsonValue* format = params.is_object() ? params.find("format") : nullptr;
    d.values.set("format", format != nullptr ? *format : JsonValue());
  }
  if (row.id == "saveChanges") {
    const JsonValue* title = params.is_object() ? params.find("title") : nullptr;
    d.values.set("title", title != nullptr ? *title : JsonValue());
    // The script draft of the closing workbook, for the draft step.
    if (const JsonValue* draft = params.is_object() ? params.find("macroDraftUid") : nullptr;
        draft != nullptr && draft->is_string())
      d.values.set("macroDraftUid", *draft);
    // An open Macros dialog waits behind the prompt with its draft, which
    // Save keeps in the workbook that owns it.
    if (app.dialog && app.dialog->kind == "macros") d.set_parent(std::move(*app.dialog));
  }
  std::string_view command;
  if (row.id == "statistics") command = "review.workbookStatistics";
  if (row.id == "accessibility") command = "review.checkAccessibility";
  if (row.id == "errorChecking") command = "formulas.errorChecking";
  if (row.id == "evaluateFormula") command = "formulas.evaluateFormula";
  if (!command.empty()) {
    core::Result<JsonValue> answer = engine::execute(app.engine, command, JsonValue::object());
    if (answer.ok()) d.result = std::move(answer).value();
  }
  app.dialog = std::move(d);
  return core::ok_status();
}

}  // namespace tabloom::gui
