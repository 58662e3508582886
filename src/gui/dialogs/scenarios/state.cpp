// The Scenario Manager's stages and the command each of its buttons runs.
#include "gui/dialogs/scenarios/internal/state.h"

#include <algorithm>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/scenario_store.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::string_view kManagerTitle = "Scenario Manager";

std::vector<std::string> text_items(const DialogState& d, std::string_view key) {
  std::vector<std::string> out;
  const JsonValue* v = d.values.find(key);
  if (v == nullptr || !v->is_array()) return out;
  for (const JsonValue& item : v->items()) out.push_back(item.is_string() ? item.as_string() : std::string());
  return out;
}

JsonValue text_array(const std::vector<std::string>& texts) {
  JsonValue out = JsonValue::array();
  for (const std::string& t : texts) out.push_back(t);
  return out;
}

std::optional<ScenarioEntry> selected_entry(const DialogState& d) {
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  const std::optional<std::size_t> at = selected_scenario(d);
  if (!at) return std::nullopt;
  return all[*at];
}

// Keeps the selection on `name`, else on the row at the same place (the
// one after a deleted scenario), else on the last row.
void select_named(DialogState& d, std::string_view name, std::size_t fallback) {
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  for (const ScenarioEntry& e : all) {
    if (core::equals_ascii_ci(e.name, name)) {
      d.values.set("selected", e.name);
      return;
    }
  }
  if (all.empty()) {
    d.values.set("selected", JsonValue());
    return;
  }
  d.values.set("selected", all[std::min(fallback, all.size() - 1)].name);
}

void start_form(DialogState& d, std::string_view stage, std::string_view title) {
  clear_pending_pick(d);
  d.pick.collapsed.reset();
  d.values.set("stage", stage);
  d.title = std::string(title);
}

JsonValue name_param(const ScenarioEntry& e) {
  JsonValue p = JsonValue::object();
  p.set("name", e.name);
  return p;
}

}  // namespace

std::vector<ScenarioEntry> scenario_entries(const DialogState& d) {
  std::vector<ScenarioEntry> out;
  const JsonValue* list = d.result && d.result->is_object() ? d.result->find("scenarios") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& s : list->items()) {
    if (!s.is_object()) continue;
    ScenarioEntry e;
    for (auto [key, field] : {std::pair<std::string_view, std::string*>{"name", &e.name},
                              {"changing", &e.changing},
                              {"comment", &e.comment}}) {
      if (const JsonValue* v = s.find(key); v != nullptr && v->is_string()) *field = v->as_string();
    }
    if (const JsonValue* v = s.find("values"); v != nullptr && v->is_array()) e.values = v->items();
    out.push_back(std::move(e));
  }
  return out;
}

std::optional<std::size_t> selected_scenario(const DialogState& d) {
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  const std::string name = tool_text(d, "selected");
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].name == name) return i;
  }
  return std::nullopt;
}

void select_scenario(DialogState& d, std::size_t index) {
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  if (index < all.size()) d.values.set("selected", all[index].name);
}

core::Status refresh_scenarios(GuiApp& app, DialogState& d) {
  const std::string before = tool_text(d, "selected");
  const std::size_t at = selected_scenario(d).value_or(0);
  core::Result<JsonValue> listed = run_tool_command(app, d, "data.scenarioManager", JsonValue::object());
  if (!listed.ok()) return core::make_error(listed.error());
  d.result = std::move(listed).value();
  select_named(d, before, at);
  return core::ok_status();
}

core::Status open_scenario_manager(GuiApp& app, const ViewRow& row, const JsonValue&) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.values.set("stage", "list");
  if (core::Status read = refresh_scenarios(app, d); !read.ok()) return read;
  app.dialog = std::move(d);
  return core::ok_status();
}

std::string scenario_stage(const DialogState& d) {
  const std::string stage = tool_text(d, "stage");
  return stage.empty() ? std::string("list") : stage;
}

JsonValue scenario_value_of_text(std::string_view text) {
  const std::string trimmed(core::trim_white_space(text));
  if (trimmed.empty()) return JsonValue();
  if (std::optional<double> n = number_of_text(trimmed)) return *n;
  if (core::equals_ascii_ci(trimmed, "TRUE")) return true;
  if (core::equals_ascii_ci(trimmed, "FALSE")) return false;
  return std::string(text);
}

std::string scenario_value_text(const JsonValue& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.as_string();
  if (v.is_bool()) return v.as_bool() ? "TRUE" : "FALSE";
  if (v.is_number()) return general_number_text(v.as_number().as_f64());
  return core::json::to_string(v);
}

void begin_scenario_add(GuiApp& app, DialogState& d) {
  start_form(d, "add", "Add Scenario");
  const engine::Document* doc = app.engine.active_document();
  d.values.set("name", "");
  d.values.set("changing", doc != nullptr ? doc->selection.to_a1_text() : std::string());
  d.values.set("comment", "");
  d.values.set("valueCells", JsonValue::array());
  d.values.set("cellValues", JsonValue::array());
  d.values.set("valuesFor", JsonValue());
  d.fields = {make_field(FieldKind::Reference, "changing", "Changing cells:")};
  follow_scenario_cells(app, d);
}

bool begin_scenario_edit(GuiApp& app, DialogState& d) {
  const std::optional<ScenarioEntry> e = selected_entry(d);
  if (!e) return false;
  start_form(d, "edit", "Edit Scenario");
  d.values.set("name", e->name);
  d.values.set("original", e->name);
  d.values.set("changing", e->changing);
  d.values.set("comment", e->comment);
  std::vector<std::string> cells, texts;
  std::size_t start = 0;
  while (start <= e->changing.size()) {
    const std::size_t comma = e->changing.find(',', start);
    const std::size_t end = comma == std::string::npos ? e->changing.size() : comma;
    cells.push_back(e->changing.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) texts.push_back(i < e->values.size() ? scenario_value_text(e->values[i]) : "");
  d.values.set("valueCells", text_array(cells));
  d.values.set("cellValues", text_array(texts));
  d.values.set("valuesFor", e->changing);
  d.fields = {make_field(FieldKind::Reference, "changing", "Changing cells:")};
  (void)app;
  return true;
}

void begin_scenario_summary(DialogState& d) {
  start_form(d, "summary", "Scenario Summary");
  d.values.set("resultCells", "");
  d.fields = {make_field(FieldKind::Reference, "resultCells", "Result cells:")};
}

std::vector<MergeSource> merge_sources(const GuiApp& app) {
  std::vector<MergeSource> out;
  for (const engine::Document& doc : app.engine.documents())
    out.push_back({"id:" + std::to_string(doc.id), doc.display_name()});
  return out;
}

namespace {

const engine::Document* merge_document(const GuiApp& app, const DialogState& d) {
  const std::string from = tool_text(d, "mergeFrom");
  for (const engine::Document& doc : app.engine.documents()) {
    if (from == "id:" + std::to_string(doc.id)) return &doc;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> merge_sheets(const GuiApp& app, const DialogState& d) {
  std::vector<std::string> out;
  if (const engine::Document* doc = merge_document(app, d)) {
    for (std::uint64_t i = 0; i < doc->workbook->sheet_count(); ++i) out.push_back(doc->workbook->sheet(i)->name);
  }
  return out;
}

void choose_merge_source(GuiApp& app, DialogState& d, std::string_view from) {
  d.values.set("mergeFrom", from);
  const engine::Document* doc = merge_document(app, d);
  const model::Sheet* active = doc != nullptr ? doc->workbook->active() : nullptr;
  d.values.set("mergeSheet", active != nullptr ? active->name : std::string());
}

void begin_scenario_merge(GuiApp& app, DialogState& d) {
  start_form(d, "merge", "Merge Scenarios");
  d.fields.clear();
  const engine::Document* here = app.engine.active_document();
  std::string from;
  for (const MergeSource& m : merge_sources(app)) {
    if (from.empty() || (here != nullptr && from == "id:" + std::to_string(here->id))) from = m.from;
  }
  choose_merge_source(app, d, from);
}

std::size_t merge_scenario_count(const GuiApp& app, DialogState& d) {
  const engine::Document* doc = merge_document(app, d);
  if (doc == nullptr) return 0;
  const std::string sheet = tool_text(d, "mergeSheet");
  const std::string key = std::to_string(doc->id) + "/" + std::to_string(doc->revision) + "/" + sheet;
  if (tool_text(d, "mergeCountFor") == key) {
    if (const JsonValue* n = d.values.find("mergeCount"); n != nullptr && n->is_number())
      return static_cast<std::size_t>(n->as_number().as_f64());
  }
  std::size_t count = 0;
  for (const engine::Scenario& s : engine::load_scenarios(*doc->workbook).scenarios)
    count += core::equals_ascii_ci(s.sheet, sheet) ? 1 : 0;
  d.values.set("mergeCountFor", key);
  d.values.set("mergeCount", static_cast<double>(count));
  return count;
}

core::Result<JsonValue> scenario_merge_ok(GuiApp& app, DialogState& d) {
  if (scenario_stage(d) != "merge") return core::make_error("the merge form is not open");
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  JsonValue p = JsonValue::object();
  p.set("from", tool_text(d, "mergeFrom"));
  p.set("sheet", tool_text(d, "mergeSheet"));
  core::Result<JsonValue> merged = run_tool_command(app, d, "data.scenarioMerge", std::move(p));
  if (!merged.ok()) return merged;
  back_to_scenario_list(d);
  (void)refresh_scenarios(app, d);
  return merged;
}

void back_to_scenario_list(DialogState& d) {
  start_form(d, "list", kManagerTitle);
  d.fields.clear();
}

std::vector<std::string> scenario_value_cells(const DialogState& d) { return text_items(d, "valueCells"); }

void follow_scenario_cells(GuiApp& app, DialogState& d) {
  const std::string stage = scenario_stage(d);
  if (stage != "add" && stage != "edit") return;
  const std::string changing = tool_text(d, "changing");
  const JsonValue* done = d.values.find("valuesFor");
  if (done != nullptr && done->is_string() && done->as_string() == changing) return;
  d.values.set("valuesFor", changing);
  const engine::Document* doc = app.engine.active_document();
  const std::vector<std::string> old_cells = text_items(d, "valueCells"), old_values = text_items(d, "cellValues");
  std::vector<std::string> cells, values;
  std::string problem;
  if (doc != nullptr) {
    engine::CommandResult<engine::CellList> list =
        engine::parse_cell_list(*doc->workbook, changing, "data.scenarioAdd", 32);
    if (!list.ok()) {
      problem = list.error().message();
    } else if (list.value().sheet < doc->workbook->sheets.size()) {
      const model::Sheet& sheet = *doc->workbook->sheets[list.value().sheet];
      for (const core::CellRef& c : list.value().cells) {
        std::string a1 = c.to_a1();
        const auto kept = std::find(old_cells.begin(), old_cells.end(), a1);
        const std::size_t at = static_cast<std::size_t>(kept - old_cells.begin());
        values.push_back(kept != old_cells.end() && at < old_values.size()
                             ? old_values[at]
                             : scenario_value_text(engine::value_to_plain_json(sheet.value_at(c.row, c.col))));
        cells.push_back(std::move(a1));
      }
    }
  }
  d.values.set("valueCells", text_array(cells));
  d.values.set("cellValues", text_array(values));
  d.values.set("cellsProblem", problem);
}

core::Result<JsonValue> scenario_form_ok(GuiApp& app, DialogState& d) {
  const std::string stage = scenario_stage(d);
  if (stage != "add" && stage != "edit") return core::make_error("no scenario form is open");
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  follow_scenario_cells(app, d);
  JsonValue p = JsonValue::object();
  p.set("name", tool_text(d, "name"));
  p.set("changing", tool_text(d, "changing"));
  p.set("comment", tool_text(d, "comment"));
  const std::vector<std::string> cells = scenario_value_cells(d), typed = text_items(d, "cellValues");
  if (!cells.empty() && typed.size() == cells.size()) {
    JsonValue values = JsonValue::array();
    for (const std::string& t : typed) values.push_back(scenario_value_of_text(t));
    p.set("values", std::move(values));
  }
  if (stage == "edit") p.set("original", tool_text(d, "original"));
  core::Result<JsonValue> added = run_tool_command(app, d, "data.scenarioAdd", std::move(p));
  if (!added.ok()) return added;
  const std::string name(core::trim_white_space(tool_text(d, "name")));
  back_to_scenario_list(d);
  d.values.set("selected", name);
  (void)refresh_scenarios(app, d);
  return added;
}

core::Result<JsonValue> show_selected_scenario(GuiApp& app, DialogState& d) {
  const std::optional<ScenarioEntry> e = selected_entry(d);
  if (!e) return core::make_error("no scenario is selected");
  return run_tool_command(app, d, "data.scenarioShow", name_param(*e));
}

core::Result<JsonValue> delete_selected_scenario(GuiApp& app, DialogState& d) {
  const std::optional<ScenarioEntry> e = selected_entry(d);
  if (!e) return core::make_error("no scenario is selected");
  core::Result<JsonValue> gone = run_tool_command(app, d, "data.scenarioDelete", name_param(*e));
  if (gone.ok()) (void)refresh_scenarios(app, d);
  return gone;
}

core::Result<JsonValue> scenario_summary_ok(GuiApp& app, DialogState& d) {
  if (scenario_stage(d) != "summary") return core::make_error("the summary form is not open");
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  JsonValue p = JsonValue::object();
  const std::string cells(core::trim_white_space(tool_text(d, "resultCells")));
  if (!cells.empty()) p.set("resultCells", cells);
  return run_tool_command(app, d, "data.scenarioSummary", std::move(p));
}

core::Result<JsonValue> confirm_scenario_manager(GuiApp& app) {
  if (!app.dialog) return core::make_error("no dialog is open");
  const std::string stage = scenario_stage(*app.dialog);
  if (stage == "summary") return confirm_tool_dialog(app, scenario_summary_ok);
  if (stage == "merge") return confirm_tool_dialog(app, scenario_merge_ok, false);
  if (stage == "list") return confirm_tool_dialog(app, show_selected_scenario, false);
  return confirm_tool_dialog(app, scenario_form_ok, false);
}

}  // namespace tabloom::gui
