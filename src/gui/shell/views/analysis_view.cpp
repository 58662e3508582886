// The Data Analysis dialog's body: the tool list, a tool's form with its
// output options, or the overwrite question.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "gui/dialogs/analysis/internal/state.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

// Draws one of three bodies each frame, chosen from the AnalysisDialog state: the overwrite
// question first, then the tool list while no valid tool and form are set, else the form with its
// output options. Clicks change that state, and a later frame shows the result. The dialog is
// closed here by clearing f.outcome.keep_open, once a run or a replacement succeeds.
void analysis_tool_list(DialogFrame& f, AnalysisDialog& analysis) {
  strong_text(ui::tr("Analysis Tools"));
  bool choose = false;
  // Whole rows, at most 260 points of them.
  const float list_height = whole_rows_height(analysis_tools().size(), 260 * ImGui::GetIO().FontGlobalScale,
                                              ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("analysis_tools", ImVec2(0, list_height), true)) {
    for (const AnalysisTool& t : analysis_tools()) {
      if (ui::selectable(ui::tr(std::string(t.label)), analysis.pick == t.id, t.id,
                         ImGuiSelectableFlags_AllowDoubleClick)) {
        analysis.pick = std::string(t.id);
        if (ImGui::IsMouseDoubleClicked(0)) choose = true;
      }
    }
  }
  ImGui::EndChild();
  dialog_ok_cancel_row(f, choose, f.outcome.keep_open);
  if (choose) (void)choose_analysis_tool(f.ctx.engine, f.dialog);
}

void analysis_output_options(DialogFrame& f, AnalysisOutput& form) {
  DialogState& d = f.dialog;
  ImGui::Separator();
  strong_text(ui::tr("Output options"));
  // A copy from before any click, so both radio buttons are drawn from the same choice even if the
  // first one changes it.
  const std::string to = form.output_to;
  const ui::ShownText range = ui::tr("Output Range:"), sheet = ui::tr("New Worksheet Ply:");
  // The fields start past the wider radio button, at every interface size.
  const float column = radio_column_width({range, sheet}, 160);
  const float z = ImGui::GetIO().FontGlobalScale;
  if (ui::radio_button(range, to == "range", "out.range")) {
    clear_pending_pick(d);
    form.output_to = "range";
  }
  ImGui::SameLine(column);
  // Comparing with the old text lets any edit of the range select that option without a click on
  // its button.
  const std::string before = form.output;
  ImGui::PushID("output");
  draw_reference_field(f, make_field(FieldKind::Reference, "output", "Output Range:"), 190 * z);
  ImGui::PopID();
  if (form.output != before) form.output_to = "range";
  if (ui::radio_button(sheet, to == "newSheet", "out.newSheet")) {
    clear_pending_pick(d);
    form.output_to = "newSheet";
  }
  ImGui::SameLine(column);
  if (edit_text("##newSheet", form.new_sheet, 160 * z)) form.output_to = "newSheet";
  // This asks about the last item drawn, so it must directly follow the text field. Entering the
  // field selects the new sheet even before anything is typed.
  if (ImGui::IsItemActivated()) {
    clear_pending_pick(d);
    form.output_to = "newSheet";
  }
}

}  // namespace

void draw_analysis_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  AnalysisDialog* analysis = analysis_dialog_of(d);
  if (analysis == nullptr) return;
  if (analysis->ask_overwrite.value_or(false)) {
    ui::label_wrapped(ui::tr("The output range already holds data. Replace it with the report?"), 0.0f);
    if (ui::button(ui::tr("Replace"), "overwrite.replace")) {
      if (analysis_replace(f.ctx, d).ok()) f.outcome.keep_open = false;
    }
    ImGui::SameLine();
    // Only the question is dropped; the dialog stays open.
    if (ui::button(ui::tr("Cancel"), "overwrite.cancel")) analysis->ask_overwrite.reset();
    return;
  }
  const std::string tool = analysis->tool;
  if (!is_analysis_tool(tool) || !analysis->form) {
    analysis_tool_list(f, *analysis);
    return;
  }
  for (const AnalysisTool& t : analysis_tools()) {
    if (t.id == tool) d.title = std::string(t.label);
  }
  d.fields = analysis_tool_form_fields(tool, *analysis->form);
  d.fields.push_back(make_field(FieldKind::Reference, "output", "Output Range:"));
  // 330 points, or what the window leaves below the dialog's other parts.
  const float z = ImGui::GetIO().FontGlobalScale;
  // At scale 1 a 500-point window gives 260, a 300-point one is raised to 120, and an 800-point
  // one is capped at 330 below.
  const float h = std::max(f.display.window_size.second - 240.0f * z, 120.0f * z);
  if (ImGui::BeginChild("toolpakForm", ImVec2(0, std::min(h, 330.0f * z)), false)) {
    // The output field is taken out while the form is drawn, since analysis_output_options draws
    // it beside its radio button, then put back as the last entry.
    const DialogField output = d.fields.back();
    d.fields.pop_back();
    draw_form_fields(f);
    d.fields.push_back(output);
  }
  ImGui::EndChild();
  analysis_output_options(f, analysis->form->output);
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  // A failed run leaves the dialog open.
  if (ok && analysis_run(f.ctx, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
