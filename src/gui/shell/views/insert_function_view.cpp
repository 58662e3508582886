// The Insert Function dialog's body: search, list, details.
#include <imgui.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/insert_function/internal/state.h"
#include "gui/internal/ui_state.h"
#include "gui/state/internal/window_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

// The category a function is listed under, in the words of the Formulas
// tab's Function Library ("MathTrig" is "Math & Trig").
std::string_view function_category_key(std::string_view category) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"Financial", "Financial"},     {"Logical", "Logical"},         {"Text", "Text"},
      {"DateTime", "Date & Time"},    {"Lookup", "Lookup & Reference"}, {"MathTrig", "Math & Trig"},
      {"Statistical", "Statistical"}, {"Engineering", "Engineering"}, {"Information", "Information"},
      {"Database", "Database"},       {"Compatibility", "Compatibility"}, {"Web", "Web"},
      {"Cube", "Cube"},               {"AddIn", "Add-ins"},           {"Special", "Function Category|Special"}};
  for (const auto& [id, key] : kKeys) {
    if (id == category) return key;
  }
  return category;
}

}  // namespace

void draw_insert_function_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  // The box, the list and its rows grow with the interface size, as their text does.
  const float z = ImGui::GetIO().FontGlobalScale;
  ui::field_label(ui::tr("Search:"));
  ImGui::SameLine();
  const ui::ShownText hint = ui::tr("e.g. lookup, average, date");
  // The search keeps the keyboard: typing always narrows the list.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  if (edit_text("##function_search", d.search, 300 * z, false, false, &hint))
    d.list_index = static_cast<std::size_t>(-1);
  const std::vector<FunctionRow>& rows = insert_function_rows(f.ctx.ui_state, d);
  const std::vector<std::size_t> shown = filter_function_rows(rows, d.search);
  bool insert = false;
  // The categories in a column of their own, after the widest name listed.
  float names = 0;
  for (const std::size_t i : shown) names = std::max(names, ui::text_width(ui::as_is(rows[i].shown, ui::AsIs::Function)));
  const float category_x = ImGui::GetStyle().WindowPadding.x + names + 16 * z;
  // 260 points high, or what a short window leaves beside the search box,
  // the picked function's syntax and description and the buttons.
  const float list_height = std::clamp(f.display.window_size.second - 270.0f * z, 100.0f * z, 260.0f * z);
  if (ImGui::BeginChild("function_list", ImVec2(0, list_height), true)) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(shown.size()));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const FunctionRow& row = rows[shown[static_cast<std::size_t>(i)]];
        const std::size_t at = static_cast<std::size_t>(i);
        if (ui::selectable(ui::as_is(row.shown, ui::AsIs::Function), d.list_index == at, row.name,
                           ImGuiSelectableFlags_AllowDoubleClick, std::max(480 * z, category_x + 120 * z), 20 * z)) {
          d.list_index = at;
          if (ImGui::IsMouseDoubleClicked(0)) insert = true;
        }
        if (!row.category.empty()) {
          ImGui::SameLine(category_x);
          ui::label(ui::tr(function_category_key(row.category)));
        }
      }
    }
  }
  ImGui::EndChild();
  if (d.list_index < shown.size()) {
    const FunctionRow& row = rows[shown[d.list_index]];
    ImGui::Separator();
    strong_text(ui::as_is(function_syntax(f.ctx.ui_state, row), ui::AsIs::Function));
    ui::label_wrapped(ui::as_is(row.description, ui::AsIs::Function), 0.0f);
  }
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok || insert) {
    (void)insert_function_ok(f.ctx, d);
    f.outcome.keep_open = false;
  }
}

}  // namespace tabloom::gui
