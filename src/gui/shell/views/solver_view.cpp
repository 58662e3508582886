// The Solver Parameters dialog (with its Options view) and Solver Results.
#include <imgui.h>

#include <algorithm>

#include <optional>
#include <string>

#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/dialogs/solver/internal/state.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/short_body_above_buttons.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

const DialogField& solver_field(const DialogState& d, std::string_view key) {
  for (const DialogField& field : d.fields) {
    if (field.key == key) return field;
  }
  static const DialogField none;
  return none;
}

// A reference row `points` wide at the interface size, or as wide as the
// window leaves it where it starts, edited through the dialog's values by
// its key; true when its text changed this frame.
bool solver_reference(DialogFrame& f, std::string_view key, float points) {
  const JsonValue before = dialog_value(f.dialog, key);
  const DialogField field = solver_field(f.dialog, key);
  ImGui::PushID(field.key.c_str());
  draw_reference_field(f, field, std::min(points * ImGui::GetIO().FontGlobalScale, ImGui::GetContentRegionAvail().x));
  ImGui::PopID();
  return dialog_value(f.dialog, key) != before;
}

// A value as its box shows it: a text as it is, a number as its JSON.
std::string solver_value_text(const std::optional<JsonValue>& value) {
  if (!value || value->is_null()) return {};
  return value->is_string() ? value->as_string() : core::json::to_string(*value);
}

// A text box `points` wide at the interface size.
void solver_text_field(DialogState& d, const char* key, std::optional<JsonValue>& value, float points) {
  std::string text = solver_value_text(value);
  const std::string id = std::string("##") + key;
  if (edit_text(id.c_str(), text, points * ImGui::GetIO().FontGlobalScale)) value = JsonValue(text);
  if (ImGui::IsItemActivated()) clear_pending_pick(d);
}

void solver_options_view(DialogFrame& f, SolverDialog& s) {
  DialogState& d = f.dialog;
  // In a short window the options scroll above Cancel and OK.
  ShortBodyPart rows(f, "solver_options");
  (void)rows.begin_scrolled();
  // The labels' column is as wide as the longest label in the interface
  // language, so none is cut; the boxes follow it.
  if (ImGui::BeginTable("solverOptions", 2, ImGuiTableFlags_SizingFixedFit)) {
    for (const char* section : {"All Methods", "Evolutionary"}) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      strong_text(ui::tr(section));
      for (const SolverOption& o : solver_options()) {
        if (o.section != section) continue;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ui::field_label(ui::tr(std::string(o.label)));
        ImGui::TableSetColumnIndex(1);
        solver_text_field(d, std::string(o.key).c_str(), *s.options.option(o.key), 110);
      }
    }
    ImGui::EndTable();
  }
  bool bounds = s.options.require_bounds.value_or(true);
  if (ui::checkbox(ui::tr("Require Bounds on Variables"), &bounds)) s.options.require_bounds = bounds;
  rows.end();
  ImGui::Dummy(ImVec2(0, 6));
  if (ui::button(ui::tr("Cancel"), "options.cancel") || f.outcome.escape || !f.outcome.window_open) {
    leave_solver_options_view(d);
    f.outcome.escape_consumed = true;
    f.outcome.window_open = true;
    return;
  }
  ImGui::SameLine();
  if (ui::button(ui::tr("OK"), "options.ok")) return_to_solver_parameters(d);
}

void solver_constraints(DialogFrame& f, SolverDialog& s) {
  DialogState& d = f.dialog;
  const std::vector<std::string> texts = solver_constraint_texts(s);
  const float z = ImGui::GetIO().FontGlobalScale;
  // 420 points wide or the window's width, 100 points high, 60 in a short window.
  const ImVec2 size(std::min(420 * z, ImGui::GetContentRegionAvail().x), short_body_height(d, 100, 60));
  if (ImGui::BeginChild("solver_constraints", size, true)) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (ui::selectable(ui::as_is(texts[i], ui::AsIs::Reference), i == d.list_index, "c." + std::to_string(i)))
        d.list_index = i;
    }
  }
  ImGui::EndChild();
  (void)solver_reference(f, "newLhs", 130);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(60 * z);
  const std::string op = s.new_op;
  {
    const auto& ops = solver_operators();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (ops[i] == op) chosen = i;
    ComboList list("solverOp", ui::as_is(op, ui::AsIs::Symbol), ops.size(), chosen);
    for (std::size_t i = 0; list && i < ops.size(); ++i) {
      if (list.row(i, ui::as_is(ops[i], ui::AsIs::Symbol), ops[i])) s.new_op = ops[i];
    }
  }
  if (solver_operator_takes_rhs(s.new_op)) {
    ImGui::SameLine();
    (void)solver_reference(f, "newRhs", 130);
  }
  // "Add" alone is the arithmetic of Paste Special; this button adds a row.
  if (ui::button(ui::tr("Solver|Add"), "constraint.add")) (void)add_solver_constraint(s);
  ImGui::SameLine();
  ImGui::BeginDisabled(d.list_index >= texts.size());
  if (ui::button(ui::tr("Delete"), "constraint.delete")) (void)delete_solver_constraint(s, d.list_index);
  ImGui::EndDisabled();
}

// The next button, captioned `caption`, beside the last item when the
// window's width has room for it there, else on a line of its own at
// `indent` (under the reference fields), so that no caption runs past the
// window's edge.
void button_beside_if_room(const ui::ShownText& caption, float indent) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float needed = ui::text_width(caption) + 2 * style.FramePadding.x;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + needed <= right + 0.5f) {
    ImGui::SameLine();
  } else {
    ImGui::SetCursorPosX(indent);
  }
}

void solver_model_rows(DialogFrame& f, SolverDialog& s) {
  DialogState& d = f.dialog;
  ui::label_wrapped(ui::tr("Save or load this Solver model on the worksheet:"), 0.0f);
  if (s.save_at.value_or("").empty()) s.save_at = "H1";
  const float column = label_column_width({ui::tr("Save at:"), ui::tr("Load from:")}, 90);
  ui::field_label(ui::tr("Save at:"));
  ImGui::SameLine(column);
  if (solver_reference(f, "saveAt", 150)) s.save_overwrite_confirm.reset();
  const bool confirming = s.save_overwrite_confirm.value_or(false);
  const ui::ShownText save = ui::tr(confirming ? "Replace saved model" : "Save Model");
  button_beside_if_room(save, column);
  if (ui::button(save, "model.save")) (void)solver_save_model(f.ctx, d);
  if (confirming) {
    const ui::ShownText cancel = ui::tr("Cancel replace");
    button_beside_if_room(cancel, column);
    if (ui::button(cancel, "model.cancelReplace")) s.save_overwrite_confirm.reset();
  }
  if (s.save_overwrite_confirm.value_or(false)) {
    warning_note(Palette::of(effective_dark(f.ctx.ui_state, f.display)),
                 ui::tr("Those cells contain data. Confirm Replace saved model to overwrite them."));
  }
  if (s.load_from.value_or("").empty()) s.load_from = "H1";
  ui::field_label(ui::tr("Load from:"));
  ImGui::SameLine(column);
  (void)solver_reference(f, "loadFrom", 150);
  const ui::ShownText load = ui::tr("Load Model");
  button_beside_if_room(load, column);
  if (ui::button(load, "model.load")) (void)solver_load_model(f.ctx, d);
  if (ui::button(ui::tr("Reset All"), "model.reset")) (void)solver_reset(f.ctx, d);
  ImGui::SameLine();
  if (ui::button(ui::tr("Options"), "model.options")) open_solver_options(d);
}

}  // namespace

void draw_solver_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  SolverDialog* s = solver_dialog_of(d);
  if (s == nullptr) return;
  if (is_solver_options_view(d)) {
    solver_options_view(f, *s);
    return;
  }
  // In a short window the rows scroll above Close and Solve.
  ShortBodyPart rows(f, "solver_rows");
  (void)rows.begin_scrolled();
  ui::field_label(ui::tr("Set Objective:"));
  ImGui::SameLine(label_column_width({ui::tr("Set Objective:")}, 110));
  (void)solver_reference(f, "objective", 300);
  ui::field_label(ui::tr("To:"));
  const std::string goal = s->goal;
  for (const auto& [value, label] : {std::pair{"max", "Max"}, {"min", "Min"}, {"value", "Value Of:"}}) {
    ImGui::SameLine();
    if (ui::radio_button(ui::tr(label), goal == value, std::string("goal.") + value)) s->goal = value;
  }
  ImGui::SameLine();
  {
    std::optional<JsonValue> value = s->value;
    solver_text_field(d, "value", value, 80);
    s->value = value.value_or(JsonValue());
  }
  ui::label(ui::tr("By Changing Variable Cells:"));
  (void)solver_reference(f, "variables", 440);
  ui::label(ui::tr("Subject to the Constraints:"));
  solver_constraints(f, *s);
  ui::checkbox(ui::tr("Make Unconstrained Variables Non-Negative"), &s->non_negative);
  ui::field_label(ui::tr("Select a Solving Method:"));
  ImGui::SameLine();
  const SolverMethod& method = solver_method(s->method);
  {
    const auto& methods = solver_methods();
    std::vector<ui::ShownText> labels;
    for (const auto& m : methods) labels.push_back(ui::tr(m.label));
    // The box beside its label when the longest method fits there, else on
    // a line of its own, never wider than the window.
    const float wanted = combo_width_for(labels, 160 * ImGui::GetIO().FontGlobalScale);
    if (ImGui::GetContentRegionAvail().x < wanted) ImGui::NewLine();
    ImGui::SetNextItemWidth(std::min(wanted, ImGui::GetContentRegionAvail().x));
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < methods.size(); ++i)
      if (s->method == methods[i].id) chosen = i;
    ComboList list("solverMethod", ui::tr(std::string(method.label)), methods.size(), chosen);
    for (std::size_t i = 0; list && i < methods.size(); ++i) {
      if (list.row(i, labels[i], methods[i].id)) s->method = std::string(methods[i].id);
    }
  }
  ui::label_wrapped(ui::tr(std::string(solver_method(s->method).description)), 0.0f);
  ImGui::Separator();
  solver_model_rows(f, *s);
  rows.end();
  ImGui::Dummy(ImVec2(0, 8));
  // Close and Solve at the right edge, 150 points from it or as far as
  // their captions need in the interface language.
  const float right = ImGui::GetWindowContentRegionMax().x;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float buttons = ui::text_width(ui::tr("Close")) + ui::text_width(ui::tr("Solve")) + 4 * style.FramePadding.x +
                        style.ItemSpacing.x;
  ImGui::SetCursorPosX(right - std::max(150 * ImGui::GetIO().FontGlobalScale, buttons));
  if (ui::button(ui::tr("Close"), "close")) f.outcome.keep_open = false;
  ImGui::SameLine();
  const bool solve = primary_button(Palette::of(effective_dark(f.ctx.ui_state, f.display)), ui::tr("Solve"), "solve");
  if (solve && solver_solve(f.ctx, d).ok()) f.outcome.keep_open = false;
}

void draw_solver_results_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  SolverResultsDialog* results = solver_results_dialog_of(d);
  if (results == nullptr) return;
  // The engine says how the solve ended in one of its sentences, which the
  // catalogue holds.
  ui::label_wrapped(ui::tr_if_key(results->message, ui::AsIs::Message), 0.0f);
  if (results->changed) {
    ImGui::Dummy(ImVec2(0, 4));
    const bool restore = results->restore.value_or(false);
    if (ui::radio_button(ui::tr("Keep Solver Solution"), !restore, "keep")) results->restore = false;
    if (ui::radio_button(ui::tr("Restore Original Values"), restore, "restore")) results->restore = true;
  }
  if (results->values.is_object()) {
    ImGui::Dummy(ImVec2(0, 4));
    ui::label(ui::tr("Reports:"));
    for (const SolverReport& r : solver_reports()) {
      const bool sensitivity = r.key == "sensitivityReport";
      const bool enabled = !sensitivity || results->sensitivity_available;
      std::optional<bool>& chosen = *results->report(r.key);
      bool on = chosen.value_or(false);
      ImGui::BeginDisabled(!enabled);
      if (ui::checkbox(ui::tr(std::string(r.label)), &on, r.key)) chosen = on;
      ImGui::EndDisabled();
      if (!enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        const JsonValue& why = results->sensitivity_unavailable_reason;
        const std::string reason = why.is_string() ? why.as_string() : std::string();
        ui::tooltip(reason.empty() ? ui::tr("This report is not available for the selected model.")
                                   : ui::as_is(reason, ui::AsIs::Message));
      }
    }
  }
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && solver_results_ok(f.ctx, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
