// The Macros dialog: the notice and the macro list, the workbook's VBA
// project when the list holds one of its macros (read on request: its
// modules, one module's source with its static review, and the limited
// runner for the module shown), then the script section.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/script_editor_view.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Where the section's texts wrap: 620 points past where they start, at the
// interface size.
float wrap_at() { return ImGui::GetCursorPosX() + 620 * ImGui::GetIO().FontGlobalScale; }

void review_block(const JsonValue& review) {
  ImGui::Separator();
  const float wrap = wrap_at();
  for (const VbaReviewRow& row : vba_review_rows(review)) {
    switch (row.look) {
      case VbaReviewRow::Look::Heading:
        strong_text(row.text);
        break;
      case VbaReviewRow::Look::Plain:
        ui::label_wrapped(row.text, wrap);
        break;
      case VbaReviewRow::Look::Weak:
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ui::label_wrapped(row.text, wrap);
        ImGui::PopStyleColor();
        break;
    }
  }
}

// The module's source in a read-only box of 14 rows, as wide as its area
// and at most 300 points high.
void source_box(const std::string& preview) {
  const float rows_high = ImGui::GetTextLineHeight() * 14 + 2 * ImGui::GetStyle().FramePadding.y;
  const float most = 300.0f * ImGui::GetIO().FontGlobalScale;
  const float area = std::min(most, rows_high + 2 * ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("vbaSource", ImVec2(0, area), false)) {
    // Monospaced, when that face has every character of the source.
    ImFont* mono = ui_mono_font(kMonoTextPoints, preview).font;
    if (mono != nullptr) ImGui::PushFont(mono);
    std::vector<char> buffer(preview.begin(), preview.end());
    buffer.push_back('\0');
    (void)input_lines_in_faces("##vbaSourceText", buffer.data(), buffer.size(), -FLT_MIN, rows_high,
                               ImGuiInputTextFlags_ReadOnly);
    note_text_field(preview);
    if (mono != nullptr) ImGui::PopFont();
    i18n::note_drawn(ui::as_is(preview, ui::AsIs::Code));
  }
  ImGui::EndChild();
}

void runner_panel(const DialogContext& ctx, DialogState& d) {
  VbaInspectorState& vba = macros_state(d).vba;
  strong_text(ui::tr("Limited VBA runner"));
  ui::label_wrapped(ui::tr("Runs one selected parameterless Sub only when its entire body matches the supported local "
                           "subset. No automatic macros, events, file/network access, or general VBA are supported. "
                           "A successful run creates one Undo step."),
                    wrap_at());
  ui::field_label(ui::tr("Procedure"));
  ImGui::SameLine();
  std::string procedure = vba.run_procedure.value_or("");
  const ui::ShownText hint = ui::as_is("ProcedureName", ui::AsIs::Code);
  if (edit_text("##vbaRunProcedure", procedure, 220 * ImGui::GetIO().FontGlobalScale, false, false, &hint)) {
    if (procedure.size() > 128) procedure.resize(128);
    vba.run_procedure = procedure;
  }
  check_vba_opt_in(ctx, d);
  bool opt_in = vba.run_opt_in.value_or(false);
  if (ui::checkbox(ui::tr("I reviewed the source and explicitly opt in to this one run."), &opt_in)) {
    set_vba_opt_in(ctx, d, opt_in);
  }
  ImGui::BeginDisabled(!vba_run_enabled(d));
  if (ui::button(ui::tr("Run selected procedure"))) press_run_vba(ctx, d);
  ImGui::EndDisabled();
  if (vba.run_result) {
    ui::label_wrapped(ui::tr_if_key(*vba.run_result, ui::AsIs::Message), wrap_at());
  }
}

// The VBA inspector: nothing is read until "Inspect VBA source" is pressed.
void vba_section(const DialogContext& ctx, DialogState& d) {
  ImGui::Separator();
  if (ui::button(ui::tr("Inspect VBA source"))) inspect_vba_source(ctx.commands, d);
  const std::vector<std::string> modules = vba_module_names(d);
  const VbaInspectorState& vba = macros_state(d).vba;
  const std::string picked = vba.module.value_or("");
  if (!modules.empty()) {
    // As tall as the rows, at most 130 points; a row 200 points wide.
    const float z = ImGui::GetIO().FontGlobalScale;
    const float row = ImGui::GetTextLineHeightWithSpacing();
    const float height =
        std::min(130.0f * z, row * static_cast<float>(modules.size()) + 2 * ImGui::GetStyle().WindowPadding.y);
    if (ImGui::BeginChild("vbaModules", ImVec2(0, height), false)) {
      for (const std::string& m : modules) {
        if (ui::selectable(ui::as_is(m, ui::AsIs::Name), m == picked, "module:" + m, 0, 200 * z))
          pick_vba_module(ctx.commands, d, m);
      }
    }
    ImGui::EndChild();
  }
  if (vba.error) {
    ui::label_wrapped(ui::tr_if_key(*vba.error, ui::AsIs::Message), wrap_at());
  }
  const std::optional<std::string> source = vba_shown_source(d);
  if (!source) return;
  ui::label_disabled(ui::tr("Read-only source preview. Procedures are never run automatically."));
  if (vba.review && vba.review->is_object()) review_block(*vba.review);
  if (vba.module) runner_panel(ctx, d);
  if (ui::button(ui::tr("Copy full source")) && ctx.host.set_clipboard_plain) ctx.host.set_clipboard_plain(*source);
  const VbaPreview preview = vba_source_preview(d);
  if (preview.cut) {
    ui::label_disabled(
        ui::tr("Preview limited to 64,000 characters. Copy full source includes the complete module."));
  }
  source_box(preview.text);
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
  if (ImGui::BeginChild("macroList", ImVec2(0, std::min(height, 300.0f * ImGui::GetIO().FontGlobalScale)), true)) {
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
  // As tall as the dialog's window may grow with the Close row below it,
  // so that most of the section shows at once and Close stays in view; 680
  // points wide, or the window's width where the program's window is
  // narrower, so that its scroll bar shows and every part of it can be
  // scrolled to.
  const float points = static_cast<float>(f.ctx.ui_state.interface_scale) / 100.0f;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = dialog_window_max_height(f.display, 0.0f) - ImGui::GetCursorPosY() -
                     ImGui::GetFrameHeightWithSpacing() - style.WindowPadding.y;
  const float height = std::max(240.0f * points, room);
  const float width = std::min(680.0f * points, ImGui::GetContentRegionAvail().x);
  if (ImGui::BeginChild("macrosBody", ImVec2(width, height), false)) {
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    f.dialog.body_scroll =
        DialogState::BodyScroll{ImGui::GetScrollY(), ImGui::GetScrollMaxY(), {at.x, at.y, size.x, size.y}};
    ui::label_wrapped(ui::tr("YXO scripts belong to YXO Sheets. Workbook-stored VBA is separate, is never run "
                             "automatically, and a supported parameterless procedure runs only through the limited "
                             "runner after explicit opt-in."),
                      0.0f);
    ImGui::Dummy(ImVec2(0, 6));
    macro_list(f.dialog);
    // The VBA section only while the listing holds a macro of the project.
    if (lists_vba_macro(f.dialog)) vba_section(f.ctx, f.dialog);
    draw_script_section(f);
  }
  ImGui::EndChild();
  if (ui::button(ui::tr("Close"))) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
