// The Macros dialog: the script section, then the workbook's VBA project
// (its modules, one module's source and review) and the limited runner for
// the module shown.
#include <imgui.h>

#include <algorithm>

#include "gui/app/internal/app.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/script_editor_view.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

using core::json::JsonValue;
using script_editor::text_value;

namespace {

void review_lines(const JsonValue& review) {
  if (!review.is_object()) return;
  for (const JsonValue::Member& m : review.members()) {
    if (!m.second.is_array() || m.second.items().empty()) continue;
    std::string line = m.first + ": ";
    bool first = true;
    for (const JsonValue& item : m.second.items()) {
      line += (first ? "" : ", ") + (item.is_string() ? item.as_string() : core::json::to_string(item));
      first = false;
    }
    ui::label_disabled(ui::as_is(line, ui::AsIs::Code));
  }
}

void runner_panel(GuiApp& app, DialogState& d) {
  JsonValue& p = d.values;
  strong_text(ui::tr("Limited VBA runner"));
  ui::label_wrapped(ui::tr("Runs one selected parameterless Sub only when its entire body matches the supported local "
                           "subset. No automatic macros, events, file/network access, or general VBA are supported. "
                           "A successful run creates one Undo step."),
                    ImGui::GetCursorPosX() + 620);
  ui::label(ui::tr("Procedure"));
  ImGui::SameLine();
  std::string procedure = text_value(p, "vbaRunProcedure");
  const ui::ShownText hint = ui::as_is("ProcedureName", ui::AsIs::Code);
  if (edit_text("##vbaRunProcedure", procedure, 220, false, false, &hint)) {
    if (procedure.size() > 128) procedure.resize(128);
    p.set("vbaRunProcedure", procedure);
  }
  check_vba_opt_in(app, d);
  bool opt_in = script_editor::flag_value(p, "vbaRunOptIn");
  if (ui::checkbox(ui::tr("I reviewed the source and explicitly opt in to this one run."), &opt_in)) {
    set_vba_opt_in(app, d, opt_in);
  }
  ImGui::BeginDisabled(!vba_run_enabled(d));
  if (ui::button(ui::tr("Run selected procedure"))) press_run_vba(app, d);
  ImGui::EndDisabled();
  if (const JsonValue* r = p.find("vbaRunResult"); r != nullptr && r->is_string()) {
    ui::label_wrapped(ui::as_is(r->as_string(), ui::AsIs::Message), ImGui::GetCursorPosX() + 620);
  }
}

void vba_section(GuiApp& app, DialogState& d) {
  const std::vector<std::string> modules = vba_module_names(d);
  if (modules.empty() && d.values.find("vbaStatus") == nullptr) return;
  strong_text(ui::tr("Workbook VBA project (preserved, not executed)"));
  if (const JsonValue* s = d.values.find("vbaStatus"); s != nullptr && s->is_string()) {
    ui::label(ui::as_is(s->as_string(), ui::AsIs::Message));
  }
  const std::string picked = text_value(d.values, "vbaModule");
  for (const std::string& m : modules) {
    if (ui::selectable(ui::as_is(m, ui::AsIs::Name), m == picked, "module:" + m, 0, 200)) pick_vba_module(app, d, m);
  }
  if (picked.empty()) return;
  if (ImGui::BeginChild("vbaSource", ImVec2(0, 140), true, ImGuiWindowFlags_HorizontalScrollbar)) {
    ui::label(ui::as_is(vba_source_preview(d), ui::AsIs::Code));
  }
  ImGui::EndChild();
  if (const JsonValue* inspect = d.values.find("vbaInspect"); inspect != nullptr && inspect->is_object()) {
    if (const JsonValue* review = inspect->find("review")) review_lines(*review);
  }
  runner_panel(app, d);
}

// The workbook's macros as the dialog opened on them: text only, no clicks.
void macro_list(const DialogState& d) {
  const std::vector<MacroListRow> rows = macro_list_rows(d);
  // As tall as the rows, at most 300 points.
  const ImGuiStyle& style = ImGui::GetStyle();
  float height = 2 * style.WindowPadding.y;
  for (const MacroListRow& row : rows)
    height += (row.description.empty() ? 1 : 2) * (ImGui::GetTextLineHeight() + style.ItemSpacing.y);
  if (rows.empty()) height += ImGui::GetTextLineHeight() + style.ItemSpacing.y;
  if (ImGui::BeginChild("macroList", ImVec2(0, std::min(height, 300.0f)), true)) {
    if (rows.empty()) ui::label_disabled(ui::tr("No YXO scripts are available."));
    for (const MacroListRow& row : rows) {
      strong_text(row.name ? ui::as_is(*row.name, ui::AsIs::Name) : ui::tr("(unnamed)"));
      ImGui::SameLine();
      if (row.vba) {
        ui::label_disabled(ui::tr("\xE2\x80\x94 Workbook-stored VBA (preserved; limited runner available)"));
      } else {
        const std::string n = std::to_string(row.steps);
        ui::label_disabled(row.steps == 1 ? ui::tr_args("\xE2\x80\x94 {n} step", {{"n", n}})
                                          : ui::tr_args("\xE2\x80\x94 {n} steps", {{"n", n}}));
        if (row.shortcut) {
          ImGui::SameLine();
          ui::label_disabled(ui::as_is("\xC2\xB7 " + *row.shortcut, ui::AsIs::Code));
        }
      }
      if (!row.description.empty()) ui::label_disabled(ui::as_is(row.description, ui::AsIs::CellContent));
    }
  }
  ImGui::EndChild();
}

}  // namespace

void draw_macros_dialog(DialogFrame& f) {
  // As tall as the screen allows (150 points left for the window's title,
  // its Close row and a margin), so that most of the section shows at once.
  const float points = static_cast<float>(f.app.ui_state.interface_scale) / 100.0f;
  const float height = std::max(240.0f * points, ImGui::GetIO().DisplaySize.y - 150.0f * points);
  if (ImGui::BeginChild("macrosBody", ImVec2(680, height), false)) {
    ui::label_wrapped(ui::tr("YXO scripts belong to YXO Sheets. Workbook-stored VBA is separate, is never run "
                             "automatically, and a supported parameterless procedure runs only through the limited "
                             "runner after explicit opt-in."),
                      0.0f);
    ImGui::Dummy(ImVec2(0, 6));
    macro_list(f.dialog);
    draw_script_section(f);
    vba_section(f.app, f.dialog);
  }
  ImGui::EndChild();
  if (ui::button(ui::tr("Close"))) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
