// The Scenario Manager's stages and the command each of its buttons runs.
#include "gui/dialogs/scenarios/internal/state.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/scenario_store.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The scenario list lives as JSON in the dialog's `result`, while the stage, the selected name and
// the form texts live in the ScenarioDialog model; the list is parsed again on each lookup. A
// begin_ function switches the stage through start_form and fills the form, and the matching _ok
// function checks the stage, builds the parameters and runs one command. After a successful add,
// edit, merge or delete the list is read again. The value rows are two parallel vectors,
// value_cells and cell_values, and values_for records the text they were made for, so that
// follow_scenario_cells knows when to rebuild them.
constexpr std::string_view kManagerTitle = "Scenario Manager";
constexpr std::string_view kNotOpen = "the Scenario Manager is not open";

std::optional<ScenarioEntry> selected_entry(const DialogState& d) {
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  // The index counts the entries of a second parse of the same `result`, so it is in range for
  // `all`.
  const std::optional<std::size_t> at = selected_scenario(d);
  if (!at) return std::nullopt;
  return all[*at];
}

// Keeps the selection on `name`, else on the row at the same place (the
// one after a deleted scenario), else on the last row.
void select_named(DialogState& d, ScenarioDialog& s, std::string_view name, std::size_t fallback) {
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  for (const ScenarioEntry& e : all) {
    // The match ignores ASCII case but stores the list's own spelling, because selected_scenario
    // compares names exactly: a kept "best" becomes "Best" when the list says so.
    if (core::equals_ascii_ci(e.name, name)) {
      s.selected = e.name;
      return;
    }
  }
  if (all.empty()) {
    s.selected.reset();
    return;
  }
  // The empty list has returned above, so size() - 1 cannot wrap. With the last of three rows
  // deleted, fallback is 2 and two rows remain, so min(2, 1) picks the new last row.
  s.selected = all[std::min(fallback, all.size() - 1)].name;
}

// Each stage change goes through here, the return to the list included. It leaves d.fields alone,
// so the caller has to set or clear them; otherwise the reference field of the previous stage
// would stay.
void start_form(DialogState& d, ScenarioDialog& s, std::string_view stage, std::string_view title) {
  clear_pending_pick(d);
  d.pick.collapsed.reset();
  s.stage = std::string(stage);
  d.title = std::string(title);
}

JsonValue name_param(const ScenarioEntry& e) {
  JsonValue p = JsonValue::object();
  p.set("name", e.name);
  return p;
}

}  // namespace

ScenarioDialog* scenario_dialog_of(DialogState& dialog) { return dialog.typed<ScenarioDialog>(); }
const ScenarioDialog* scenario_dialog_of(const DialogState& dialog) { return dialog.typed<ScenarioDialog>(); }

std::vector<ScenarioEntry> scenario_entries(const DialogState& d) {
  std::vector<ScenarioEntry> out;
  // A result of any other shape reads as no scenarios rather than as an error.
  const JsonValue* list = d.result && d.result->is_object() ? d.result->find("scenarios") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& s : list->items()) {
    // A skipped item takes no index: row numbers count the entries returned here, not the items of
    // the JSON array.
    if (!s.is_object()) continue;
    ScenarioEntry e;
    for (auto [key, field] : {std::pair<std::string_view, std::string*>{"name", &e.name},
                              {"changing", &e.changing},
                              {"comment", &e.comment}}) {
      // A missing field, or one that is not text, stays empty and the entry is still listed.
      if (const JsonValue* v = s.find(key); v != nullptr && v->is_string()) *field = v->as_string();
    }
    // The values keep their JSON types here; begin_scenario_edit turns them into text for the
    // form.
    if (const JsonValue* v = s.find("values"); v != nullptr && v->is_array()) e.values = v->items();
    out.push_back(std::move(e));
  }
  return out;
}

std::optional<std::size_t> selected_scenario(const DialogState& d) {
  const ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr || !s->selected) return std::nullopt;
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Exact comparison is enough because select_named and select_scenario store the name as the
    // list spells it. A name that is not in the list gives none.
    if (all[i].name == *s->selected) return i;
  }
  return std::nullopt;
}

void select_scenario(DialogState& d, std::size_t index) {
  ScenarioDialog* s = scenario_dialog_of(d);
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  // An index past the end leaves the selection as it was.
  if (s != nullptr && index < all.size()) s->selected = all[index].name;
}

core::Status refresh_scenarios(const DialogContext& ctx, DialogState& d) {
  ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr) return core::make_error(std::string(kNotOpen));
  // Name and position are both taken before `result` is replaced, since the position can only be
  // found in the old list. Without a selection the position is 0, so a newly opened dialog starts
  // on the first scenario.
  const std::string before = s->selected.value_or("");
  const std::size_t at = selected_scenario(d).value_or(0);
  core::Result<JsonValue> listed = run_tool_command(ctx, d, "data.scenarioManager", JsonValue::object());
  // On failure the previous list and selection stay in place.
  if (!listed.ok()) return core::make_error(listed.error());
  d.result = std::move(listed).value();
  select_named(d, *s, before, at);
  return core::ok_status();
}

core::Status open_scenario_manager(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  // The model has to be there before the read, because refresh_scenarios refuses a dialog without
  // it. The dialog is built aside and handed to the context only after a successful read, so a
  // failed one leaves ctx.dialog untouched.
  d.model = std::make_unique<ScenarioDialog>();
  if (core::Status read = refresh_scenarios(ctx, d); !read.ok()) return read;
  ctx.dialog = std::move(d);
  return core::ok_status();
}

std::string scenario_stage(const DialogState& d) {
  const ScenarioDialog* s = scenario_dialog_of(d);
  return s == nullptr || s->stage.empty() ? std::string("list") : s->stage;
}

JsonValue scenario_value_of_text(std::string_view text) {
  // Trimming serves only to recognise the value: " true " becomes a Boolean, but " abc " is kept
  // with its spaces.
  const std::string trimmed(core::trim_white_space(text));
  if (trimmed.empty()) return JsonValue();
  if (std::optional<double> n = number_of_text(trimmed)) return *n;
  if (core::equals_ascii_ci(trimmed, "TRUE")) return true;
  if (core::equals_ascii_ci(trimmed, "FALSE")) return false;
  return std::string(text);
}

// The way back from scenario_value_of_text: null shows as an empty field, which reads as null
// again.
std::string scenario_value_text(const JsonValue& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.as_string();
  if (v.is_bool()) return v.as_bool() ? "TRUE" : "FALSE";
  if (v.is_number()) return general_number_text(v.as_number().as_f64());
  // Arrays and objects, which the form cannot produce, show as their JSON text.
  return core::json::to_string(v);
}

void begin_scenario_add(const engine::Engine& engine, DialogState& d) {
  ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr) return;
  start_form(d, *s, "add", "Add Scenario");
  const engine::Document* doc = engine.active_document();
  s->name = "";
  s->changing = doc != nullptr ? doc->selection.to_a1_text() : std::string();
  s->comment = "";
  // Emptying the rows keeps values typed in an earlier form from being carried over to cells that
  // appear in both.
  s->value_cells.emplace();
  s->cell_values.emplace();
  // None differs even from an empty text, so the follow_scenario_cells call below builds the rows
  // at once. That call also needs the stage start_form has set, as it does nothing outside "add"
  // and "edit".
  s->values_for.reset();
  d.fields = {make_field(FieldKind::Reference, "changing", "Changing cells:")};
  follow_scenario_cells(engine, *s);
}

bool begin_scenario_edit(DialogState& d) {
  ScenarioDialog* s = scenario_dialog_of(d);
  const std::optional<ScenarioEntry> e = selected_entry(d);
  if (s == nullptr || !e) return false;
  start_form(d, *s, "edit", "Edit Scenario");
  s->name = e->name;
  s->original = e->name;
  s->changing = e->changing;
  s->comment = e->comment;
  std::vector<std::string> cells, texts;
  std::size_t start = 0;
  // Splits at the commas: "B2,B3,D7" gives B2, B3 and D7, the last one when no further comma is
  // found. An empty text gives one empty cell.
  while (start <= e->changing.size()) {
    const std::size_t comma = e->changing.find(',', start);
    const std::size_t end = comma == std::string::npos ? e->changing.size() : comma;
    cells.push_back(e->changing.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Cells beyond the stored values get an empty text, so both vectors end up equally long;
  // scenario_form_ok sends values only then.
  for (std::size_t i = 0; i < cells.size(); ++i) texts.push_back(i < e->values.size() ? scenario_value_text(e->values[i]) : "");
  s->value_cells = std::move(cells);
  s->cell_values = std::move(texts);
  // Marks the rows as already made for this text. Without it the next follow_scenario_cells would
  // parse the text again, although the rows already hold the scenario's stored values.
  s->values_for = e->changing;
  d.fields = {make_field(FieldKind::Reference, "changing", "Changing cells:")};
  return true;
}

void begin_scenario_summary(DialogState& d) {
  ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr) return;
  start_form(d, *s, "summary", "Scenario Summary");
  s->result_cells = "";
  d.fields = {make_field(FieldKind::Reference, "resultCells", "Result cells:")};
}

std::vector<MergeSource> merge_sources(const engine::Engine& engine) {
  std::vector<MergeSource> out;
  // The id, not the title, identifies a workbook, so two with the same display name stay apart.
  // merge_document builds the same "id:" text to find it again.
  for (const engine::Document& doc : engine.documents())
    out.push_back({"id:" + std::to_string(doc.id), doc.display_name()});
  return out;
}

namespace {

// Null when nothing is chosen or the workbook has been closed. Callers look the document up from
// its id each time instead of keeping the pointer.
const engine::Document* merge_document(const engine::Engine& engine, const ScenarioDialog& s) {
  const std::string from = s.merge_from.value_or("");
  for (const engine::Document& doc : engine.documents()) {
    if (from == "id:" + std::to_string(doc.id)) return &doc;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> merge_sheets(const engine::Engine& engine, const ScenarioDialog& s) {
  std::vector<std::string> out;
  if (const engine::Document* doc = merge_document(engine, s)) {
    for (std::uint64_t i = 0; i < doc->workbook->sheet_count(); ++i) out.push_back(doc->workbook->sheet(i)->name);
  }
  return out;
}

void choose_merge_source(const engine::Engine& engine, ScenarioDialog& s, std::string_view from) {
  // Stored first because merge_document reads it. If the workbook is not found, the sheet becomes
  // empty.
  s.merge_from = std::string(from);
  const engine::Document* doc = merge_document(engine, s);
  const model::Sheet* active = doc != nullptr ? doc->workbook->active() : nullptr;
  s.merge_sheet = active != nullptr ? active->name : std::string();
}

void begin_scenario_merge(const engine::Engine& engine, DialogState& d) {
  ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr) return;
  start_form(d, *s, "merge", "Merge Scenarios");
  // The merge form has no reference field, so those of an earlier stage are removed.
  d.fields.clear();
  const engine::Document* here = engine.active_document();
  std::string from;
  for (const MergeSource& m : merge_sources(engine)) {
    // Takes the first workbook, then replaces it only while it is the active one. With 1 (active),
    // 2 and 3 open, `from` goes from id:1 to id:2 and stays there; with 1 alone it remains id:1.
    if (from.empty() || (here != nullptr && from == "id:" + std::to_string(here->id))) from = m.from;
  }
  choose_merge_source(engine, *s, from);
}

std::size_t merge_scenario_count(const engine::Engine& engine, ScenarioDialog& s) {
  const engine::Document* doc = merge_document(engine, s);
  if (doc == nullptr) return 0;
  const std::string sheet = s.merge_sheet.value_or("");
  // For example "7/12/Sheet1". A new revision changes the key, so an edit that raises it causes a
  // recount, while repeated calls in between skip loading the scenarios.
  const std::string key = std::to_string(doc->id) + "/" + std::to_string(doc->revision) + "/" + sheet;
  if (s.merge_count_for == key && s.merge_count) return *s.merge_count;
  std::size_t count = 0;
  // The load returns the scenarios of the whole workbook, so they are filtered by sheet name,
  // ignoring ASCII case.
  for (const engine::Scenario& scenario : engine::load_scenarios(*doc->workbook).scenarios)
    count += core::equals_ascii_ci(scenario.sheet, sheet) ? 1 : 0;
  s.merge_count_for = key;
  s.merge_count = count;
  return count;
}

core::Result<JsonValue> scenario_merge_ok(const DialogContext& ctx, DialogState& d) {
  const ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr || s->stage != "merge") return core::make_error("the merge form is not open");
  if (!select_dialog_reference(ctx, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  JsonValue p = JsonValue::object();
  p.set("from", s->merge_from.value_or(""));
  p.set("sheet", s->merge_sheet.value_or(""));
  core::Result<JsonValue> merged = run_tool_command(ctx, d, "data.scenarioMerge", std::move(p));
  // A failed merge leaves the form open with its choices.
  if (!merged.ok()) return merged;
  // The merge is done by now, so a failing re-read is ignored and the caller still gets the
  // merge's result.
  back_to_scenario_list(d);
  (void)refresh_scenarios(ctx, d);
  return merged;
}

void back_to_scenario_list(DialogState& d) {
  if (ScenarioDialog* s = scenario_dialog_of(d)) start_form(d, *s, "list", kManagerTitle);
  d.fields.clear();
}

std::vector<std::string> scenario_value_cells(const ScenarioDialog& s) {
  return s.value_cells.value_or(std::vector<std::string>{});
}

void follow_scenario_cells(const engine::Engine& engine, ScenarioDialog& s) {
  if (s.stage != "add" && s.stage != "edit") return;
  const std::string changing = s.changing.value_or("");
  if (s.values_for == changing) return;
  // Recorded before parsing, so a text that does not read is tried once and not on each frame. It
  // also means the rows do not follow later changes to the cells while the text stays the same.
  s.values_for = changing;
  const engine::Document* doc = engine.active_document();
  const std::vector<std::string> old_cells = scenario_value_cells(s);
  const std::vector<std::string> old_values = s.cell_values.value_or(std::vector<std::string>{});
  std::vector<std::string> cells, values;
  std::string problem;
  if (doc != nullptr) {
    engine::CommandResult<engine::CellList> list =
        engine::parse_cell_list(*doc->workbook, changing, "data.scenarioAdd", 32);
    if (!list.ok()) {
      // The rows are left empty then, and scenario_form_ok sends the text without values.
      problem = list.error().message();
    } else if (list.value().sheet < doc->workbook->sheets.size()) {
      const model::Sheet& sheet = *doc->workbook->sheets[list.value().sheet];
      for (const core::CellRef& c : list.value().cells) {
        std::string a1 = c.to_a1();
        // Cells are matched by their A1 text. With B2 = "10" and B3 = "20" typed, changing the
        // text to "B3,B4" keeps "20" for B3, found at index 1, and reads B4 from the sheet.
        const auto kept = std::find(old_cells.begin(), old_cells.end(), a1);
        const std::size_t at = static_cast<std::size_t>(kept - old_cells.begin());
        values.push_back(kept != old_cells.end() && at < old_values.size()
                             ? old_values[at]
                             : scenario_value_text(engine::value_to_plain_json(sheet.value_at(c.row, c.col))));
        cells.push_back(std::move(a1));
      }
    }
  }
  // Rows, values and problem are replaced together, so a problem from an earlier text is cleared
  // once the text reads.
  s.value_cells = std::move(cells);
  s.cell_values = std::move(values);
  s.cells_problem = std::move(problem);
}

core::Result<JsonValue> scenario_form_ok(const DialogContext& ctx, DialogState& d) {
  ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr || (s->stage != "add" && s->stage != "edit")) return core::make_error("no scenario form is open");
  if (!select_dialog_reference(ctx, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  // The text may have changed since the rows were last made, and the values sent must belong to
  // the cells it names now. If nothing changed this returns at once.
  follow_scenario_cells(ctx.engine, *s);
  JsonValue p = JsonValue::object();
  p.set("name", s->name.value_or(""));
  p.set("changing", s->changing.value_or(""));
  p.set("comment", s->comment.value_or(""));
  const std::vector<std::string> cells = scenario_value_cells(*s);
  const std::vector<std::string> typed = s->cell_values.value_or(std::vector<std::string>{});
  // Values go by position, one per cell; if the counts differ they are left out altogether.
  if (!cells.empty() && typed.size() == cells.size()) {
    JsonValue values = JsonValue::array();
    for (const std::string& t : typed) values.push_back(scenario_value_of_text(t));
    p.set("values", std::move(values));
  }
  // Sent for an edit only: `original` may still hold a name from an earlier edit when the stage is
  // "add".
  if (s->stage == "edit") p.set("original", s->original.value_or(""));
  core::Result<JsonValue> added = run_tool_command(ctx, d, "data.scenarioAdd", std::move(p));
  if (!added.ok()) return added;
  const std::string name(core::trim_white_space(s->name.value_or("")));
  back_to_scenario_list(d);
  // Set before the refresh, which tries to keep the selected name, so the added or renamed
  // scenario ends up selected. `s` is still valid because going back to the list changes the model
  // in place.
  s->selected = name;
  (void)refresh_scenarios(ctx, d);
  return added;
}

core::Result<JsonValue> show_selected_scenario(const DialogContext& ctx, DialogState& d) {
  const std::optional<ScenarioEntry> e = selected_entry(d);
  if (!e) return core::make_error("no scenario is selected");
  return run_tool_command(ctx, d, "data.scenarioShow", name_param(*e));
}

core::Result<JsonValue> delete_selected_scenario(const DialogContext& ctx, DialogState& d) {
  const std::optional<ScenarioEntry> e = selected_entry(d);
  if (!e) return core::make_error("no scenario is selected");
  core::Result<JsonValue> gone = run_tool_command(ctx, d, "data.scenarioDelete", name_param(*e));
  // The refresh notes the deleted row's position while the old list is still there: with A, B, C
  // and B deleted, position 1 now holds C, which becomes selected.
  if (gone.ok()) (void)refresh_scenarios(ctx, d);
  return gone;
}

core::Result<JsonValue> scenario_summary_ok(const DialogContext& ctx, DialogState& d) {
  const ScenarioDialog* s = scenario_dialog_of(d);
  if (s == nullptr || s->stage != "summary") return core::make_error("the summary form is not open");
  if (!select_dialog_reference(ctx, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  JsonValue p = JsonValue::object();
  // Blanks alone count as no result cells, and the parameter is then left out.
  const std::string cells(core::trim_white_space(s->result_cells.value_or("")));
  if (!cells.empty()) p.set("resultCells", cells);
  return run_tool_command(ctx, d, "data.scenarioSummary", std::move(p));
}

core::Result<JsonValue> confirm_scenario_manager(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  const std::string stage = scenario_stage(*ctx.dialog);
  if (stage == "summary") return confirm_tool_dialog(ctx, scenario_summary_ok);
  if (stage == "merge") return confirm_tool_dialog(ctx, scenario_merge_ok, false);
  if (stage == "list") return confirm_tool_dialog(ctx, show_selected_scenario, false);
  // Add and edit share one handler. An unknown stage ends up here too, and scenario_form_ok
  // answers it with an error.
  return confirm_tool_dialog(ctx, scenario_form_ok, false);
}

}  // namespace tabloom::gui
