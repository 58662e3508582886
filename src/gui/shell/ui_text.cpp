// The shell's text functions over the toolkit: each draws, then notes what
// it drew for the translation check.
#include "gui/shell/internal/ui_text.h"

#include <imgui.h>

#include "gui/dialogs/host/internal/drawn_controls.h"

namespace tabloom::gui::ui {

namespace {

const char* begin_of(const ShownText& text) { return text.shown().data(); }
const char* end_of(const ShownText& text) { return text.shown().data() + text.shown().size(); }

// A pressable item of an open dialog, where the control channel can find it.
void note_control(const ShownText& text) {
  const ImVec2 at = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
  // Only where a click would reach it: its centre inside what is shown.
  const ImVec2 centre(at.x + size.x / 2, at.y + size.y / 2);
  if (!ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1))) return;
  note_dialog_control(text.shown(), at.x, at.y, size.x, size.y);
}

}  // namespace

std::string widget_label(const ShownText& text, std::string_view id) {
  std::string label(text.shown());
  label += "###";
  label += id.empty() ? (text.key().empty() ? text.shown() : text.key()) : id;
  return label;
}

void text_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text) {
  list->AddText(ImVec2(x, y), colour, begin_of(text), end_of(text));
  i18n::note_drawn(text);
}

void text_at(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
             const ShownText& text) {
  list->AddText(font, size, ImVec2(x, y), colour, begin_of(text), end_of(text));
  i18n::note_drawn(text);
}

float text_width(const ShownText& text) { return ImGui::CalcTextSize(begin_of(text), end_of(text)).x; }

void label(const ShownText& text) {
  ImGui::TextUnformatted(begin_of(text), end_of(text));
  i18n::note_drawn(text);
}

void label_disabled(const ShownText& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  label(text);
  ImGui::PopStyleColor();
}

void label_wrapped(const ShownText& text, float wrap_width) {
  ImGui::PushTextWrapPos(wrap_width);
  label(text);
  ImGui::PopTextWrapPos();
}

bool button(const ShownText& text, std::string_view id, float width, float height) {
  const bool pressed = ImGui::Button(widget_label(text, id).c_str(), ImVec2(width, height));
  note_control(text);
  i18n::note_drawn(text);
  return pressed;
}

bool small_button(const ShownText& text, std::string_view id) {
  const bool pressed = ImGui::SmallButton(widget_label(text, id).c_str());
  note_control(text);
  i18n::note_drawn(text);
  return pressed;
}

bool checkbox(const ShownText& text, bool* on, std::string_view id) {
  const bool changed = ImGui::Checkbox(widget_label(text, id).c_str(), on);
  note_control(text);
  i18n::note_drawn(text);
  return changed;
}

bool radio_button(const ShownText& text, bool on, std::string_view id) {
  const bool pressed = ImGui::RadioButton(widget_label(text, id).c_str(), on);
  i18n::note_drawn(text);
  return pressed;
}

bool selectable(const ShownText& text, bool selected, std::string_view id, int flags, float width, float height) {
  const bool pressed = ImGui::Selectable(widget_label(text, id).c_str(), selected, flags, ImVec2(width, height));
  note_control(text);
  i18n::note_drawn(text);
  return pressed;
}

bool begin_menu(const ShownText& text, std::string_view id) {
  i18n::note_drawn(text);
  return ImGui::BeginMenu(widget_label(text, id).c_str());
}

bool slider_float(const ShownText& text, float* value, float min, float max, const char* format,
                  std::string_view id) {
  const bool changed = ImGui::SliderFloat(widget_label(text, id).c_str(), value, min, max, format);
  i18n::note_drawn(text);
  return changed;
}

void table_column(const ShownText& text, std::string_view id) {
  ImGui::TableSetupColumn(widget_label(text, id).c_str());
  i18n::note_drawn(text);
}

bool collapsing_header(const ShownText& text, std::string_view id) {
  const bool open = ImGui::CollapsingHeader(widget_label(text, id).c_str());
  note_control(text);
  i18n::note_drawn(text);
  return open;
}

bool begin_combo(std::string_view id, const ShownText& preview) {
  const std::string hidden = "##" + std::string(id);
  const std::string shown(preview.shown());
  i18n::note_drawn(preview);
  return ImGui::BeginCombo(hidden.c_str(), shown.c_str());
}

void item_tooltip(const ShownText& text) {
  if (ImGui::IsItemHovered() && !text.shown().empty()) tooltip(text);
}

void tooltip(const ShownText& text) {
  ImGui::SetTooltip("%.*s", static_cast<int>(text.shown().size()), text.shown().data());
  i18n::note_drawn(text);
}

std::string window_title(const ShownText& text, std::string_view id) {
  i18n::note_drawn(text);
  return widget_label(text, id);
}

}  // namespace tabloom::gui::ui
