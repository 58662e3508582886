// The small bodies' data.
#include "gui/dialogs/small/state.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/internal/app.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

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

core::Status open_small_dialog(GuiApp& app, const ViewRow& row, const JsonValue&) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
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
