// The generic form dialog's body: a widget per field, then OK and Cancel.
#include <imgui.h>

#include <cmath>
#include <string>

#include "gui/internal/app.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/form/form.h"

namespace tabloom::gui {

namespace {

constexpr float kFieldWidth = 320.0f;

std::string value_text(const core::json::JsonValue* v) {
  if (v == nullptr || v->is_null()) return {};
  return v->is_string() ? v->as_string() : core::json::to_string(*v);
}

// A text box over the field's value; an edit writes the text back.
void text_box(DialogState& d, const DialogField& f, bool masked) {
  char buffer[1024];
  const std::string text = value_text(d.values.find(f.key));
  const std::size_t n = std::min(text.size(), sizeof buffer - 1);
  text.copy(buffer, n);
  buffer[n] = '\0';
  ImGui::SetNextItemWidth(kFieldWidth);
  const std::string id = "##" + f.key;
  if (ImGui::InputText(id.c_str(), buffer, sizeof buffer, masked ? ImGuiInputTextFlags_Password : 0)) {
    d.values.set(f.key, std::string(buffer));
  }
}

void number_box(DialogState& d, const DialogField& f) {
  const core::json::JsonValue* v = d.values.find(f.key);
  double x = v != nullptr && v->is_number() ? v->as_number().as_f64() : 0.0;
  ImGui::SetNextItemWidth(kFieldWidth);
  const std::string id = "##" + f.key;
  if (ImGui::InputDouble(id.c_str(), &x, f.integer ? 1.0 : 0.0, 0.0, f.integer ? "%.0f" : "%g")) {
    if (std::isfinite(x)) d.values.set(f.key, x);
  }
}

void choice_buttons(DialogState& d, const DialogField& f) {
  const core::json::JsonValue* v = d.values.find(f.key);
  for (const std::string& option : f.options) {
    const bool on = v != nullptr && v->is_string() && v->as_string() == option;
    // The parameter's own words for its choices.
    if (ui::radio_button(ui::as_is(option, ui::AsIs::Id), on, option + "##" + f.key)) d.values.set(f.key, option);
  }
}

void sheet_list(DialogState& d, const DialogField& f) {
  const std::string current = value_text(d.values.find(f.key));
  ImGui::SetNextItemWidth(kFieldWidth);
  if (!ui::begin_combo(f.key, ui::as_is(current, ui::AsIs::Name))) return;
  for (const std::string& sheet : f.options) {
    if (ui::selectable(ui::as_is(sheet, ui::AsIs::Name), sheet == current)) d.values.set(f.key, sheet);
  }
  ImGui::EndCombo();
}

}  // namespace

void draw_form_dialog(GuiApp& app) {
  DialogState& d = *app.dialog;
  for (const DialogField& f : d.fields) {
    if (f.kind == FieldKind::Check) {
      const core::json::JsonValue* v = d.values.find(f.key);
      bool on = v != nullptr && v->is_bool() && v->as_bool();
      if (ui::checkbox(ui::tr(f.label), &on, f.key)) d.values.set(f.key, on);
      continue;
    }
    ui::label(ui::tr(f.label));
    switch (f.kind) {
      case FieldKind::Text:
      case FieldKind::Reference:
        text_box(d, f, false);
        break;
      case FieldKind::Password:
        text_box(d, f, true);
        break;
      case FieldKind::Number:
        number_box(d, f);
        break;
      case FieldKind::Choice:
        choice_buttons(d, f);
        break;
      case FieldKind::SheetList:
        sheet_list(d, f);
        break;
      case FieldKind::Check:
        break;
    }
  }
  ImGui::Separator();
  if (ui::button(ui::tr("OK"))) {
    press_form_ok(app);
    return;
  }
  ImGui::SameLine();
  if (ui::button(ui::tr("Cancel"))) app.dialog.reset();
}

}  // namespace tabloom::gui
