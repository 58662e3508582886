// The Find and Replace dialog's body.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "gui/dialogs/find/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A labelled text row, its box `points` wide at the interface size.
void find_text_row(const char* label, float column, const char* key, std::string& text, float points,
                   bool focus_first) {
  ui::field_label(ui::tr(label));
  ImGui::SameLine(column);
  // ImGui gives the keyboard to the next widget submitted, so this has to stay directly before the
  // edit box. Asking only on the frame the window appears leaves the user free to move focus
  // afterwards.
  if (focus_first && ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  // ImGui shows nothing after "##" but still hashes it, so the box gets an id of its own without a
  // second caption.
  const std::string id = std::string("##") + key;
  (void)edit_text(id.c_str(), text, points * ImGui::GetIO().FontGlobalScale);
}

// Draws nothing until the dialog's result is an object holding a "results" array. An empty array
// still gets its count line, with n as 0.
void find_results_list(DialogFrame& f) {
  DialogState& d = f.dialog;
  const JsonValue* results = d.result && d.result->is_object() ? d.result->find("results") : nullptr;
  if (results == nullptr || !results->is_array()) return;
  ImGui::Separator();
  ui::label(ui::tr_args("{n} {n|cell|cells} found", {{"n", std::to_string(results->items().size())}}));
  // Whole rows, at most 180 points of them.
  const float h = whole_rows_height(results->items().size(), 180.0f * ImGui::GetIO().FontGlobalScale,
                                    ImGui::GetStyle().WindowPadding.y);
  // The clicked row is copied and acted on only after the loop and EndChild, because `row` refers
  // into the dialog's own result.
  std::optional<JsonValue> clicked;
  if (ImGui::BeginChild("find_results", ImVec2(0, h), true)) {
    // Only the rows scrolled into view are built, so a search with thousands of hits costs a
    // handful of rows per frame.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(results->items().size()));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const JsonValue& row = results->items()[static_cast<std::size_t>(i)];
        // A missing or non-string member becomes an empty string, so a malformed row still draws.
        auto part = [&](const char* key) {
          const JsonValue* v = row.is_object() ? row.find(key) : nullptr;
          return v != nullptr && v->is_string() ? v->as_string() : std::string();
        };
        const std::string text = part("sheet") + "  " + part("cell") + "  " + part("value");
        // The index in the id keeps two rows with identical text apart.
        if (ui::selectable(ui::as_is(text, ui::AsIs::CellContent), false, "found." + std::to_string(i))) clicked = row;
      }
    }
  }
  // ImGui requires EndChild even when BeginChild returned false.
  ImGui::EndChild();
  if (clicked) go_to_found(f.ctx.commands, f.ctx.sheet_view, *clicked);
}

}  // namespace

void draw_find_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  for (const char* tab : {"Find", "Replace"}) {
    if (ui::selectable(ui::tr(tab), d.tab == tab, std::string("tab.") + tab, 0, ui::text_width(ui::tr(tab)))) d.tab = tab;
    ImGui::SameLine();
  }
  ImGui::NewLine();
  FindDialog* find = find_dialog_of(d);
  // Without find state only the tab row is drawn.
  if (find == nullptr) return;
  // The fields start past the wider label, at every interface size, and
  // end at one edge: the two boxes stand one above the other, as wide as
  // each other.
  const float column = label_column_width({ui::tr("Find what:"), ui::tr("Replace with:")}, 110);
  constexpr float kBoxPoints = 260;
  find_text_row("Find what:", column, "what", find->what, kBoxPoints, true);
  // Read after the tab row, so a click on a tab changes the fields and buttons in the same frame.
  const bool replace = d.tab == "Replace";
  if (replace) find_text_row("Replace with:", column, "with", find->with, kBoxPoints, false);
  // An unset option shows as unticked and is written only when its box is toggled, so an untouched
  // one stays unset.
  bool match_case = find->match_case.value_or(false), whole = find->whole_cell.value_or(false);
  bool workbook = find->within == "workbook";
  if (ui::checkbox(ui::tr("Match case"), &match_case)) find->match_case = match_case;
  same_line_if_check_box_fits(ui::tr("Match entire cell contents"));
  if (ui::checkbox(ui::tr("Match entire cell contents"), &whole)) find->whole_cell = whole;
  if (ui::checkbox(ui::tr("Within workbook"), &workbook)) find->within = workbook ? "workbook" : "sheet";
  (void)find_params(f.ctx.engine, d);  // the scope as the selection gives it now

  vertical_gap(4);
  // The buttons of a row that a longer language cannot fit go on to the next.
  if (replace) {
    if (ui::button(ui::tr("Replace All"))) (void)replace_all(f.ctx, d);
    same_line_if_button_fits(ui::tr("Replace"));
    if (ui::button(ui::tr("Replace"))) (void)replace_one(f.ctx, d);
    // Stays inside the branch: on the Find tab, Find All is the first button and has none to sit
    // beside.
    same_line_if_button_fits(ui::tr("Find All"));
  }
  if (ui::button(ui::tr("Find All"))) (void)find_all(f.ctx.commands, f.ctx.engine, d);
  same_line_if_button_fits(ui::tr("Find Next"));
  const bool enter = key_pressed(Key::Enter) && !f.outcome.enter_taken;
  // The button comes first in the test so that it is still drawn on the frame Enter is pressed; a
  // click and Enter together run one search.
  if (ui::button(ui::tr("Find Next")) || enter) (void)find_next(f.ctx, d);
  same_line_if_button_fits(ui::tr("Close"));
  if (ui::button(ui::tr("Close"))) f.outcome.keep_open = false;
  find_results_list(f);
}

}  // namespace tabloom::gui
