// The shell's text functions over the toolkit: each draws, then notes what
// it drew for the translation check.
#include "gui/shell/internal/ui_text.h"

#include <imgui.h>

#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/shaped_text.h"

namespace tabloom::gui::ui {

namespace {

// The text in the order and glyphs the screen shows (Hebrew and Arabic
// runs reordered and shaped); most texts come back as they are, uncopied.
class Visual {
 public:
  explicit Visual(std::string_view text) : view_(text) {
    note_wanted_glyphs(text);
    if (needs_visual_order(text)) {
      copy_ = display_text(text);
      view_ = copy_;
    }
  }
  const char* begin() const { return view_.data(); }
  const char* end() const { return view_.data() + view_.size(); }
  std::string_view view() const { return view_; }

 private:
  std::string copy_;
  std::string_view view_;
};

// A pressable item of an open dialog, where the control channel can find it.
// Its kind and state are what assistive tools are told of it.
void note_control(const ShownText& text, DialogControl::Kind kind = DialogControl::Kind::Button, bool on = false) {
  const ImVec2 at = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
  // Only where a click would reach it: its centre inside what is shown.
  const ImVec2 centre(at.x + size.x / 2, at.y + size.y / 2);
  if (!ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1))) return;
  note_dialog_control(text.shown(), at.x, at.y, size.x, size.y, kind, on, ImGui::IsItemFocused());
}

}  // namespace

std::string widget_label(const ShownText& text, std::string_view id) {
  std::string label(Visual(text.shown()).view());
  label += "###";
  label += id.empty() ? (text.key().empty() ? text.shown() : text.key()) : id;
  return label;
}

void text_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text) {
  const Visual v(text.shown());
  list->AddText(ImVec2(x, y), colour, v.begin(), v.end());
  i18n::note_drawn(text);
}

void text_at(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
             const ShownText& text) {
  const Visual v(text.shown());
  list->AddText(font, size, ImVec2(x, y), colour, v.begin(), v.end());
  i18n::note_drawn(text);
}

void text_wrapped_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text, float wrap_width) {
  const Visual v(text.shown());
  list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, y), colour, v.begin(), v.end(), wrap_width);
  i18n::note_drawn(text);
}

float text_width(const ShownText& text) {
  const Visual v(text.shown());
  return ImGui::CalcTextSize(v.begin(), v.end()).x;
}

void label(const ShownText& text) {
  const Visual v(text.shown());
  ImGui::TextUnformatted(v.begin(), v.end());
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
  note_control(text, DialogControl::Kind::CheckBox, *on);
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
  note_control(text, DialogControl::Kind::Row, selected);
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
  note_control(text, DialogControl::Kind::Section, open);
  i18n::note_drawn(text);
  return open;
}

bool begin_combo(std::string_view id, const ShownText& preview) {
  const std::string hidden = "##" + std::string(id);
  const std::string shown(Visual(preview.shown()).view());
  i18n::note_drawn(preview);
  return ImGui::BeginCombo(hidden.c_str(), shown.c_str());
}

void item_tooltip(const ShownText& text) {
  // The tip names the dialog's last control for assistive tools (a button
  // showing only a symbol has no other name).
  note_dialog_control_tip(text.shown());
  if (ImGui::IsItemHovered() && !text.shown().empty()) tooltip(text);
}

void tooltip(const ShownText& text) {
  const Visual v(text.shown());
  ImGui::SetTooltip("%.*s", static_cast<int>(v.view().size()), v.begin());
  i18n::note_drawn(text);
}

std::string window_title(const ShownText& text, std::string_view id) {
  i18n::note_drawn(text);
  return widget_label(text, id);
}

}  // namespace tabloom::gui::ui
