// The Scenario Manager's body: the scenario list with its buttons, the form
// that adds or edits a scenario, the sheet another one's scenarios are
// merged from, and the summary's result cells.
#include <imgui.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/scenarios/internal/state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

// Draws one stage of the dialog per frame: the list, the add or edit form, the merge source or the
// summary. draw_scenario_manager picks the body from the stage kept in the dialog's state, and the
// list's buttons call the begin functions that prepare the others. Those three read their OK and
// Cancel into local flags, because Cancel there leads back to the list instead of closing the
// dialog. Typed text goes straight into the ScenarioDialog, from which the next frame fills the
// boxes again.
void scenario_list_body(DialogFrame& f) {
  DialogState& d = f.dialog;
  // Copied before any button runs: Delete may change the scenarios in mid-frame, while the details
  // further down still index this copy.
  const std::vector<ScenarioEntry> all = scenario_entries(d);
  ui::label(ui::tr("Scenarios:"));
  bool show = false;
  const float z = ImGui::GetIO().FontGlobalScale;
  const ui::ShownText add = ui::tr("Add\xE2\x80\xA6"), remove = ui::tr("Delete"), edit = ui::tr("Edit\xE2\x80\xA6");
  const ui::ShownText merge = ui::tr("Merge\xE2\x80\xA6"), summary = ui::tr("Summary\xE2\x80\xA6");
  // The buttons beside the list are as wide as the widest of them; the
  // list takes what is left of the row.
  const float column = button_column_width({add, remove, edit, merge, summary}, 110);
  // However narrow the row, the list keeps 120 points. With 200 available and a button column of
  // 110, 78 would be left, so 120 is used.
  const float list_w = std::max(ImGui::GetContentRegionAvail().x - 12 - column, 120 * z);
  if (ImGui::BeginChild("scenario_list", ImVec2(list_w, 170 * z), true)) {
    if (all.empty()) ui::label_wrapped(ui::tr("No Scenarios defined. Choose Add to add scenarios."), 0.0f);
    const std::optional<std::size_t> selected = selected_scenario(d);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (ui::selectable(ui::as_is(all[i].name, ui::AsIs::Name), selected == i, "scenario." + std::to_string(i),
                         ImGuiSelectableFlags_AllowDoubleClick)) {
        // Selecting comes before the double-click test, so that Show, which runs at the end of the
        // body, acts on the row just clicked.
        select_scenario(d, i);
        if (ImGui::IsMouseDoubleClicked(0)) show = true;
      }
    }
  }
  ImGui::EndChild();
  ImGui::SameLine(0, 12 * ImGui::GetIO().FontGlobalScale);
  ImGui::BeginGroup();
  // Read again after the list, since a click in this frame may have moved the selection; the
  // buttons and details then follow it without a frame's delay.
  const std::optional<std::size_t> selected = selected_scenario(d);
  const bool any = selected.has_value();
  if (ui::button(add, "scenario.add", column)) begin_scenario_add(f.ctx.engine, d);
  // Delete and Edit need a selected scenario; Add, Merge and Summary work without one.
  ImGui::BeginDisabled(!any);
  if (ui::button(remove, "scenario.delete", column)) (void)delete_selected_scenario(f.ctx, d);
  if (ui::button(edit, "scenario.edit", column)) (void)begin_scenario_edit(d);
  ImGui::EndDisabled();
  if (ui::button(merge, "scenario.merge", column)) begin_scenario_merge(f.ctx.engine, d);
  if (ui::button(summary, "scenario.summary", column)) begin_scenario_summary(d);
  ImGui::EndGroup();
  if (any) {
    const ScenarioEntry& e = all[*selected];
    vertical_gap(4);
    // The values start after the wider of their captions.
    const float captions = ImGui::GetCursorPosX() + ImGui::GetStyle().ItemSpacing.x +
                           std::max(ui::text_width(ui::tr("Changing cells:")), ui::text_width(ui::tr("Comment:")));
    ui::label(ui::tr("Changing cells:"));
    // This offset counts from the window's left edge and not from the caption, which is why
    // `captions` includes the cursor's position.
    ImGui::SameLine(captions);
    ui::label(ui::as_is(e.changing, ui::AsIs::Reference));
    ui::label(ui::tr("Comment:"));
    ImGui::SameLine(captions);
    ui::label_wrapped(ui::as_is(e.comment, ui::AsIs::CellContent), 0.0f);
  }
  vertical_gap(8);
  const ui::ShownText show_text = ui::tr("Show"), close = ui::tr("Close");
  const float buttons = button_column_width({show_text, close}, 80);
  ImGui::BeginDisabled(!any);
  // Joined with |= so that a double-click in the list isn't lost; the button is still drawn in
  // either case.
  show |= ui::button(show_text, "scenario.show", buttons);
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ui::button(close, "scenario.close", buttons)) f.outcome.keep_open = false;
  if (show && any) (void)show_selected_scenario(f.ctx, d);
}

// Serves both adding and editing. Unset values show as empty boxes, and a value is written back
// only when its box reports an edit, so an untouched one stays unset.
void scenario_form_body(DialogFrame& f, ScenarioDialog& s) {
  DialogState& d = f.dialog;
  // Comes before anything is read from `s`, so that whatever it updates is already shown in this
  // frame.
  follow_scenario_cells(f.ctx.engine, s);
  // The fields grow with the interface size, as their text does.
  const float z = ImGui::GetIO().FontGlobalScale;
  ui::label(ui::tr("Scenario name:"));
  std::string name = s.name.value_or("");
  if (edit_text("##scenario.name", name, 320 * z)) s.name = name;
  ui::label(ui::tr("Changing cells:"));
  if (!d.fields.empty()) draw_reference_field(f, d.fields[0], 320 * z);
  if (const std::string problem = s.cells_problem.value_or(""); !problem.empty())
    ui::label_disabled(ui::as_is(problem, ui::AsIs::Message));
  const std::vector<std::string> cells = scenario_value_cells(s);
  if (!cells.empty()) {
    vertical_gap(4);
    ui::label(ui::tr("Enter values for each of the changing cells."));
    // Numbered from 1: cells B2 and B3 give "1: B2" and "2: B3". They are gathered first because
    // the column must be measured over all of them for the boxes to line up.
    std::vector<ui::ShownText> captions;
    for (std::size_t i = 0; i < cells.size(); ++i)
      captions.push_back(ui::as_is(std::to_string(i + 1) + ": " + cells[i], ui::AsIs::Reference));
    const float column = label_column_width(captions, 110);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      ui::field_label(captions[i]);
      ImGui::SameLine(column);
      // Value i belongs to cell i, but the values may be unset or fewer than the cells, so the
      // index is checked for reading and for writing. With three cells and two values the third
      // box starts blank.
      std::string text = s.cell_values && i < s.cell_values->size() ? (*s.cell_values)[i] : std::string();
      const std::string id = "##scenario.value." + std::to_string(i);
      if (edit_text(id.c_str(), text, 210 * z) && s.cell_values && i < s.cell_values->size())
        (*s.cell_values)[i] = text;
    }
  }
  ui::label(ui::tr("Comment:"));
  std::string comment = s.comment.value_or("");
  if (edit_text("##scenario.comment", comment, 320 * z, true)) s.comment = comment;
  // Refers to the comment box just drawn, so no other item may come between. It must also be set
  // before the OK row below is handed `f`.
  if (ImGui::IsItemActive()) f.outcome.enter_taken = true;
  bool ok = false, keep = true;
  dialog_ok_cancel_row(f, ok, keep);
  // Cancel is tested first and wins over OK. The dialog isn't closed from here in either case.
  if (!keep) back_to_scenario_list(d);
  else if (ok)
    (void)scenario_form_ok(f.ctx, d);
}

// The book is chosen first, then one of its sheets; both choices are kept in `s`, and the count at
// the bottom is taken from them.
void scenario_merge_body(DialogFrame& f, ScenarioDialog& s) {
  DialogState& d = f.dialog;
  ui::label(ui::tr("Merge scenarios from"));
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr("Book:"));
  ImGui::SameLine(label_column_width({ui::tr("Book:")}, 70));
  const std::string from = s.merge_from.value_or("");
  const std::vector<MergeSource> sources = merge_sources(f.ctx.engine);
  std::string title;
  // Goes through all sources without stopping, so the last match counts; with no match the title
  // stays empty.
  for (const MergeSource& m : sources) title = m.from == from ? m.title : title;
  const float z = ImGui::GetIO().FontGlobalScale;
  ImGui::SetNextItemWidth(250 * z);
  {
    // The closed list is pressable by its text, before its open entries.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < sources.size(); ++i)
      if (sources[i].from == from) chosen = i;
    ComboList list("scenario.mergeFrom", ui::as_is(title, ui::AsIs::Name), sources.size(), chosen);
    for (std::size_t i = 0; list && i < sources.size(); ++i) {
      const MergeSource& m = sources[i];
      // Picking the book that is already chosen does nothing, so the merge state isn't set up
      // again for it.
      if (list.row(i, ui::as_is(m.title, ui::AsIs::Name), "book." + m.from) && m.from != from)
        choose_merge_source(f.ctx.engine, s, m.from);
    }
  }
  ui::label(ui::tr("Sheet:"));
  // Read after the book list, like the sheets below, so a book picked in this frame already
  // decides what is listed and marked.
  const std::string sheet = s.merge_sheet.value_or("");
  if (ImGui::BeginChild("scenario_merge_sheets", ImVec2(320 * z, 130 * z), true)) {
    for (const std::string& name : merge_sheets(f.ctx.engine, s)) {
      if (ui::selectable(ui::as_is(name, ui::AsIs::Name), name == sheet, "sheet." + name)) s.merge_sheet = name;
    }
  }
  ImGui::EndChild();
  // Counted after the sheet list, so a sheet clicked in this frame is the one counted.
  const std::size_t count = merge_scenario_count(f.ctx.engine, s);
  if (count == 0) ui::label_disabled(ui::tr("There are no scenarios on the source sheet."));
  else ui::label(ui::tr_args("Scenarios on the source sheet: {count}", {{"count", std::to_string(count)}}));
  bool ok = false, keep = true;
  dialog_ok_cancel_row(f, ok, keep);
  if (!keep) back_to_scenario_list(d);
  else if (ok)
    (void)scenario_merge_ok(f.ctx, d);
}

// Shares the first reference field with the form stage, so `d.fields[0]` must be the result cells
// by the time this stage is drawn.
void scenario_summary_body(DialogFrame& f) {
  DialogState& d = f.dialog;
  ui::label(ui::tr("Result cells:"));
  if (!d.fields.empty()) draw_reference_field(f, d.fields[0], 320 * ImGui::GetIO().FontGlobalScale);
  ui::label_disabled(ui::tr("Leave it empty for the changing cells alone."));
  bool ok = false, keep = true;
  dialog_ok_cancel_row(f, ok, keep);
  // Unlike the form and the merge, a successful OK closes the whole dialog; if scenario_summary_ok
  // fails, it stays open.
  if (!keep) back_to_scenario_list(d);
  else if (ok && scenario_summary_ok(f.ctx, d).ok())
    f.outcome.keep_open = false;
}

}  // namespace

// Draws nothing when the dialog carries no scenario state. The bodies for the form and the merge
// rely on this check, as they take the state by reference.
void draw_scenario_manager(DialogFrame& f) {
  ScenarioDialog* s = scenario_dialog_of(f.dialog);
  if (s == nullptr) return;
  // A copy, taken once: a button may change the stage while a body is being drawn, and the new
  // stage then appears in the next frame. A stage not named below falls to the list.
  const std::string stage = scenario_stage(f.dialog);
  if (stage == "add" || stage == "edit") {
    scenario_form_body(f, *s);
  } else if (stage == "summary") {
    scenario_summary_body(f);
  } else if (stage == "merge") {
    scenario_merge_body(f, *s);
  } else {
    scenario_list_body(f);
  }
}

}  // namespace tabloom::gui
