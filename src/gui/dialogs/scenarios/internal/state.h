// The Scenario Manager without the toolkit: the active sheet's scenarios,
// read when the dialog opens and again after each change it makes; the form
// that adds a scenario or edits the selected one (its changing cells, one
// value per cell, a comment); Show, Delete and the summary. Every button
// runs one engine command, so each is one undo step.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// The Scenario Manager's state. What a stage fills in stays when the dialog
// goes back to the list, as the control channel saw it; a member no stage
// has filled in yet is none.
struct ScenarioDialog final : DialogModelOf<ScenarioDialog> {
  std::string stage = "list";  // "list", "add", "edit", "merge" or "summary"
  // The selected row's name; none without scenarios.
  std::optional<std::string> selected;
  // The add and edit form: the name, the name being edited, the changing
  // cells' text, the comment; the cells of the value rows and the value
  // typed in each; the changing cells' text the rows were made for (none:
  // not yet), and why that text does not read.
  std::optional<std::string> name;
  std::optional<std::string> original;
  std::optional<std::string> changing;
  std::optional<std::string> comment;
  std::optional<std::vector<std::string>> value_cells;
  std::optional<std::vector<std::string>> cell_values;
  std::optional<std::string> values_for;
  std::optional<std::string> cells_problem;
  // The summary's result cells.
  std::optional<std::string> result_cells;
  // The merge: the workbook ("id:<document id>") and its sheet, and the
  // count of scenarios there with what it was counted for.
  std::optional<std::string> merge_from;
  std::optional<std::string> merge_sheet;
  std::optional<std::string> merge_count_for;
  std::optional<std::size_t> merge_count;
  template <typename V>
  void visit(V&& v) {
    v("stage", stage);
    v("selected", selected);
    v("name", name);
    v("original", original);
    v("changing", changing);
    v("comment", comment);
    v("valueCells", value_cells);
    v("cellValues", cell_values);
    v("valuesFor", values_for);
    v("cellsProblem", cells_problem);
    v("resultCells", result_cells);
    v("mergeFrom", merge_from);
    v("mergeSheet", merge_sheet);
    v("mergeCountFor", merge_count_for);
    v("mergeCount", merge_count);
  }
};
// The Scenario Manager's state when `dialog` is the Scenario Manager.
ScenarioDialog* scenario_dialog_of(DialogState& dialog);
const ScenarioDialog* scenario_dialog_of(const DialogState& dialog);

core::Status open_scenario_manager(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// The control channel's OK: the form's OK in the add, edit and summary
// stages; Show in the list.
core::Result<core::json::JsonValue> confirm_scenario_manager(const DialogContext& ctx);

struct ScenarioEntry {
  std::string name;
  std::string changing;  // "B2,B3,D7"
  std::string comment;
  std::vector<core::json::JsonValue> values;
};
// The scenarios the dialog last read, in the workbook's order.
std::vector<ScenarioEntry> scenario_entries(const DialogState& dialog);
// The selected row (kept by name, so the control channel sees it); none
// without scenarios.
std::optional<std::size_t> selected_scenario(const DialogState& dialog);
void select_scenario(DialogState& dialog, std::size_t index);
// Reads the active sheet's scenarios again; the selection stays on the
// same name where it still exists, else on the row now at its place.
core::Status refresh_scenarios(const DialogContext& ctx, DialogState& dialog);

// "list", "add", "edit", "merge" or "summary".
std::string scenario_stage(const DialogState& dialog);
// A typed value as the scenario keeps it: empty null, a number, TRUE or
// FALSE (any case) a Boolean, anything else the text as typed.
core::json::JsonValue scenario_value_of_text(std::string_view text);
// A kept value as the form shows it.
std::string scenario_value_text(const core::json::JsonValue& value);

// Add: the form with the selection as the changing cells and their
// current values. Edit: the form on the selected scenario; a new name
// renames it in its place. Summary: the result-cells form.
void begin_scenario_add(const engine::Engine& engine, DialogState& dialog);
bool begin_scenario_edit(DialogState& dialog);
void begin_scenario_summary(DialogState& dialog);
// Merge: the open workbooks and a sheet of the chosen one, starting on
// another workbook's active sheet (this workbook's when it is the only one).
void begin_scenario_merge(const engine::Engine& engine, DialogState& dialog);
struct MergeSource {
  std::string from;  // "id:<document id>", as `data.scenarioMerge` takes it
  std::string title;
};
// The open workbooks, in the window order.
std::vector<MergeSource> merge_sources(const engine::Engine& engine);
// The sheets of the chosen workbook; empty when it was closed.
std::vector<std::string> merge_sheets(const engine::Engine& engine, const ScenarioDialog& dialog);
// Choosing a workbook moves the sheet to its active sheet.
void choose_merge_source(const engine::Engine& engine, ScenarioDialog& dialog, std::string_view from);
// How many scenarios the chosen sheet holds, read from that workbook once
// per (workbook, revision, sheet) and kept in the dialog's state.
std::size_t merge_scenario_count(const engine::Engine& engine, ScenarioDialog& dialog);
// `data.scenarioMerge` from the chosen sheet; back to the list on success.
core::Result<core::json::JsonValue> scenario_merge_ok(const DialogContext& ctx, DialogState& dialog);
void back_to_scenario_list(DialogState& dialog);
// Once per frame of the form: when the changing cells' text changed, the
// value rows follow it (a cell already listed keeps its typed value, a new
// one shows what the cell holds now). The cells are read from the workbook,
// never through a command.
void follow_scenario_cells(const engine::Engine& engine, ScenarioDialog& dialog);
// The cells the value rows stand for, as A1 texts; empty while the
// changing cells do not read.
std::vector<std::string> scenario_value_cells(const ScenarioDialog& dialog);

// The form's OK: `data.scenarioAdd` (with the edited scenario as
// `original` for an edit) with the typed values; back to the list on success.
core::Result<core::json::JsonValue> scenario_form_ok(const DialogContext& ctx, DialogState& dialog);
core::Result<core::json::JsonValue> show_selected_scenario(const DialogContext& ctx, DialogState& dialog);
core::Result<core::json::JsonValue> delete_selected_scenario(const DialogContext& ctx, DialogState& dialog);
// `data.scenarioSummary` with the result cells (none: changing cells only).
core::Result<core::json::JsonValue> scenario_summary_ok(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
