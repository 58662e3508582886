// The shell's text functions over the toolkit: each draws, then notes what
// it drew for the translation check.
#include "gui/shell/internal/ui_text.h"

#include <imgui.h>

#include <algorithm>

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

// Notes the text for the translation check with the font and size it was
// drawn in.
void note_drawn_in(const ShownText& text, const ImFont* font, float size) {
  if (!i18n::recording_drawn_texts()) return;
  const char* name = font != nullptr && font->ConfigData != nullptr ? font->ConfigData->Name : "";
  i18n::note_drawn(text, i18n::DrawnFace{size, name});
}
void note_drawn_here(const ShownText& text) { note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize()); }

int g_metrics_depth = 0;
constexpr float kWidgetHeight = 26.0f;

}  // namespace

int push_widget_metrics() {
  const float z = ImGui::GetIO().FontGlobalScale;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6 * z, 4 * z));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(6 * z, std::max(3 * z, (kWidgetHeight * z - ImGui::GetFontSize()) / 2)));
  ++g_metrics_depth;
  return 2;
}

void pop_widget_metrics(int pushed) {
  ImGui::PopStyleVar(pushed);
  --g_metrics_depth;
}

float widget_min_height() { return g_metrics_depth > 0 ? kWidgetHeight * ImGui::GetIO().FontGlobalScale : 0.0f; }

std::string widget_label(const ShownText& text, std::string_view id) {
  std::string label(Visual(text.shown()).view());
  label += "###";
  label += id.empty() ? (text.key().empty() ? text.shown() : text.key()) : id;
  return label;
}

void text_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text) {
  const Visual v(text.shown());
  list->AddText(ImVec2(x, y), colour, v.begin(), v.end());
  note_drawn_here(text);
}

void text_at(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
             const ShownText& text) {
  const Visual v(text.shown());
  list->AddText(font, size, ImVec2(x, y), colour, v.begin(), v.end());
  note_drawn_in(text, font, size);
}

void text_wrapped_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text, float wrap_width) {
  const Visual v(text.shown());
  list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, y), colour, v.begin(), v.end(), wrap_width);
  note_drawn_here(text);
}

float text_width(const ShownText& text) {
  const Visual v(text.shown());
  return ImGui::CalcTextSize(v.begin(), v.end()).x;
}

void label(const ShownText& text) {
  const Visual v(text.shown());
  ImGui::TextUnformatted(v.begin(), v.end());
  note_drawn_here(text);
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
  note_drawn_here(text);
  return pressed;
}

bool small_button(const ShownText& text, std::string_view id) {
  // Among the program's metrics a small button is as high as the others
  // (its padding is the window's); elsewhere it is the text's height.
  const bool pressed = widget_min_height() > 0 ? ImGui::Button(widget_label(text, id).c_str())
                                               : ImGui::SmallButton(widget_label(text, id).c_str());
  note_control(text);
  note_drawn_here(text);
  return pressed;
}

bool checkbox(const ShownText& text, bool* on, std::string_view id) {
  const bool changed = ImGui::Checkbox(widget_label(text, id).c_str(), on);
  note_control(text, DialogControl::Kind::CheckBox, *on);
  note_drawn_here(text);
  return changed;
}

bool radio_button(const ShownText& text, bool on, std::string_view id) {
  const bool pressed = ImGui::RadioButton(widget_label(text, id).c_str(), on);
  note_drawn_here(text);
  return pressed;
}

bool selectable(const ShownText& text, bool selected, std::string_view id, int flags, float width, float height) {
  // A row or tab selector among the program's metrics is 26 points high
  // with the spacing below it that the toolkit counts in, its text centred
  // in it; a height the caller gives stays.
  const float row = widget_min_height();
  const bool raised = height == 0 && row > 0;
  if (raised) {
    height = std::max(ImGui::GetTextLineHeight(), row - ImGui::GetStyle().ItemSpacing.y);
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(ImGui::GetStyle().SelectableTextAlign.x, 0.5f));
  }
  const bool pressed = ImGui::Selectable(widget_label(text, id).c_str(), selected, flags, ImVec2(width, height));
  if (raised) ImGui::PopStyleVar();
  note_control(text, DialogControl::Kind::Row, selected);
  note_drawn_here(text);
  return pressed;
}

bool begin_menu(const ShownText& text, std::string_view id) {
  note_drawn_here(text);
  return ImGui::BeginMenu(widget_label(text, id).c_str());
}

bool slider_float(const ShownText& text, float* value, float min, float max, const char* format,
                  std::string_view id) {
  const bool changed = ImGui::SliderFloat(widget_label(text, id).c_str(), value, min, max, format);
  note_drawn_here(text);
  return changed;
}

void table_column(const ShownText& text, std::string_view id) {
  ImGui::TableSetupColumn(widget_label(text, id).c_str());
  note_drawn_here(text);
}

bool collapsing_header(const ShownText& text, std::string_view id) {
  const bool open = ImGui::CollapsingHeader(widget_label(text, id).c_str());
  note_control(text, DialogControl::Kind::Section, open);
  note_drawn_here(text);
  return open;
}

bool begin_combo(std::string_view id, const ShownText& preview) {
  const std::string hidden = "##" + std::string(id);
  const std::string shown(Visual(preview.shown()).view());
  note_drawn_here(preview);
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
  note_drawn_here(text);
}

std::string window_title(const ShownText& text, std::string_view id) {
  note_drawn_here(text);
  return widget_label(text, id);
}

}  // namespace tabloom::gui::ui
