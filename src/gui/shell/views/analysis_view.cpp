// The Data Analysis dialog's body: the tool list, a tool's form with its
// output options, or the overwrite question.
#include <imgui.h>

#include <algorithm>

#include "gui/app/internal/app.h"
#include "gui/dialogs/analysis/internal/state.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/form/form.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

void analysis_tool_list(DialogFrame& f) {
  DialogState& d = f.dialog;
  strong_text(ui::tr("Analysis Tools"));
  bool choose = false;
  if (ImGui::BeginChild("analysis_tools", ImVec2(0, 260), true)) {
    for (const AnalysisTool& t : analysis_tools()) {
      if (ui::selectable(ui::tr(std::string(t.label)), tool_text(d, "pick") == t.id, t.id,
                         ImGuiSelectableFlags_AllowDoubleClick)) {
        d.values.set("pick", std::string(t.id));
        if (ImGui::IsMouseDoubleClicked(0)) choose = true;
      }
    }
  }
  ImGui::EndChild();
  dialog_ok_cancel_row(f, choose, f.outcome.keep_open);
  if (choose) (void)choose_analysis_tool(f.app, d);
}

void analysis_output_options(DialogFrame& f) {
  DialogState& d = f.dialog;
  ImGui::Separator();
  strong_text(ui::tr("Output options"));
  const std::string to = tool_text(d, "outputTo");
  if (ui::radio_button(ui::tr("Output Range:"), to == "range", "out.range")) {
    clear_pending_pick(d);
    d.values.set("outputTo", "range");
  }
  ImGui::SameLine(160);
  const std::string before = tool_text(d, "output");
  ImGui::PushID("output");
  draw_reference_field(f, make_field(FieldKind::Reference, "output", "Output Range:"), 190);
  ImGui::PopID();
  if (tool_text(d, "output") != before) d.values.set("outputTo", "range");
  if (ui::radio_button(ui::tr("New Worksheet Ply:"), to == "newSheet", "out.newSheet")) {
    clear_pending_pick(d);
    d.values.set("outputTo", "newSheet");
  }
  ImGui::SameLine(160);
  std::string sheet = tool_text(d, "newSheet");
  if (edit_text("##newSheet", sheet, 160)) {
    d.values.set("newSheet", sheet);
    d.values.set("outputTo", "newSheet");
  }
  if (ImGui::IsItemActivated()) {
    clear_pending_pick(d);
    d.values.set("outputTo", "newSheet");
  }
}

}  // namespace

void draw_analysis_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  if (tool_flag(d, "askOverwrite", false)) {
    ui::label_wrapped(ui::tr("The output range already holds data. Replace it with the report?"), 0.0f);
    if (ui::button(ui::tr("Replace"), "overwrite.replace")) {
      if (analysis_replace(f.app, d).ok()) f.outcome.keep_open = false;
    }
    ImGui::SameLine();
    if (ui::button(ui::tr("Cancel"), "overwrite.cancel")) erase_tool_value(d, "askOverwrite");
    return;
  }
  const std::string tool = tool_text(d, "tool");
  if (!is_analysis_tool(tool)) {
    analysis_tool_list(f);
    return;
  }
  for (const AnalysisTool& t : analysis_tools()) {
    if (t.id == tool) d.title = std::string(t.label);
  }
  d.fields = analysis_tool_form_fields(tool, d.values);
  d.fields.push_back(make_field(FieldKind::Reference, "output", "Output Range:"));
  const float h = std::max(f.app.display.window_size.second - 240.0f, 120.0f);
  if (ImGui::BeginChild("toolpakForm", ImVec2(0, std::min(h, 330.0f)), false)) {
    const DialogField output = d.fields.back();
    d.fields.pop_back();
    draw_form_fields(f);
    d.fields.push_back(output);
  }
  ImGui::EndChild();
  analysis_output_options(f);
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && analysis_run(f.app, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
