// The shell's text functions over the toolkit: each draws, then notes what
// it drew for the translation check.
#include "gui/shell/internal/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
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

// Hebrew, Arabic and Thai labels: the toolkit would put their glyphs one
// after the other at its own advances (marks beside their letters, no
// kerning), so they are drawn as the shaper places them, as the ribbon and
// the grid draw theirs. The toolkit still lays the item out and takes its
// clicks, with the label in the colour of nothing; the label is then drawn
// where the toolkit would have put it.
class ShapedLabel {
 public:
  explicit ShapedLabel(std::string_view logical) : logical_(logical), on_(needs_visual_order(logical)) {
    if (!on_) return;
    colour_ = ImGui::GetColorU32(ImGuiCol_Text);
    list_ = ImGui::GetWindowDrawList();
    font_ = ImGui::GetFont();
    size_ = ImGui::GetFontSize();
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
  }
  ~ShapedLabel() { item_done(); }
  ShapedLabel(const ShapedLabel&) = delete;
  ShapedLabel& operator=(const ShapedLabel&) = delete;

  bool on() const { return on_; }
  // The item has been laid out: its label's colour comes back.
  void item_done() {
    if (on_ && pushed_) ImGui::PopStyleColor();
    pushed_ = false;
  }
  float width() const { return shaped_text_width(font_, size_, logical_); }
  // The label placed in [min, max] by `align` as the toolkit aligns its
  // labels (never left of `min`), cut at the clip rectangle when given.
  void draw(ImVec2 min, ImVec2 max, ImVec2 align, const ImVec2* clip_min = nullptr, const ImVec2* clip_max = nullptr) {
    item_done();
    if (!on_) return;
    const float lines = static_cast<float>(std::count(logical_.begin(), logical_.end(), '\n') + 1);
    const ImVec2 size(width(), lines * size_);
    const float x = align.x > 0 ? std::max(min.x, min.x + (max.x - min.x - size.x) * align.x) : min.x;
    const float y = align.y > 0 ? std::max(min.y, min.y + (max.y - min.y - size.y) * align.y) : min.y;
    if (clip_min != nullptr && clip_max != nullptr) list_->PushClipRect(*clip_min, *clip_max, true);
    draw_shaped_text(list_, font_, size_, x, y, colour_, logical_);
    if (clip_min != nullptr && clip_max != nullptr) list_->PopClipRect();
  }
  void draw_at(ImVec2 at) { draw(at, at, ImVec2(0, 0)); }

 private:
  std::string_view logical_;
  bool on_ = false;
  bool pushed_ = true;
  ImU32 colour_ = 0;
  ImDrawList* list_ = nullptr;
  ImFont* font_ = nullptr;
  float size_ = 0;
};

// Where a check box's or radio button's label starts: past the square and
// the inner spacing, a frame's padding down.
ImVec2 label_after_square() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 at = ImGui::GetItemRectMin();
  return ImVec2(at.x + ImGui::GetFrameHeight() + style.ItemInnerSpacing.x, at.y + style.FramePadding.y);
}

// The label of the last button, inside its padding and cut at its frame.
void draw_button_label(ShapedLabel& shaped, ImVec2 padding) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  shaped.draw(ImVec2(min.x + padding.x, min.y + padding.y), ImVec2(max.x - padding.x, max.y - padding.y),
              ImGui::GetStyle().ButtonTextAlign, &min, &max);
}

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
  text_at(list, nullptr, 0, x, y, colour, text);
}

void text_at(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
             const ShownText& text) {
  if (font == nullptr) font = ImGui::GetFont();
  if (!(size > 0)) size = ImGui::GetFontSize();
  const Visual v(text.shown());
  if (needs_visual_order(text.shown())) {
    draw_shaped_text(list, font, size, x, y, colour, text.shown());
  } else {
    list->AddText(font, size, ImVec2(x, y), colour, v.begin(), v.end());
  }
  note_drawn_in(text, font, size);
}

void text_wrapped_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text, float wrap_width) {
  const Visual v(text.shown());
  // A shaped text that fits is placed by the shaper; one that wraps keeps
  // the toolkit's line breaking.
  if (needs_visual_order(text.shown()) &&
      (wrap_width <= 0 || shaped_text_width(ImGui::GetFont(), ImGui::GetFontSize(), text.shown()) <= wrap_width)) {
    draw_shaped_text(list, ImGui::GetFont(), ImGui::GetFontSize(), x, y, colour, text.shown());
  } else {
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, y), colour, v.begin(), v.end(), wrap_width);
  }
  note_drawn_here(text);
}

float text_width(const ShownText& text) {
  if (needs_visual_order(text.shown())) return shaped_text_width(ImGui::GetFont(), ImGui::GetFontSize(), text.shown());
  const Visual v(text.shown());
  return ImGui::CalcTextSize(v.begin(), v.end()).x;
}

namespace {

// `shaped`: whether a Hebrew, Arabic or Thai text may be drawn as the
// shaper places it (not when the toolkit wraps it).
void label_line(const ShownText& text, bool shaped) {
  const Visual v(text.shown());
  if (!shaped) {
    ImGui::TextUnformatted(v.begin(), v.end());
    note_drawn_here(text);
    return;
  }
  ShapedLabel drawn(text.shown());
  ImGui::TextUnformatted(v.begin(), v.end());
  drawn.draw_at(ImGui::GetItemRectMin());
  note_drawn_here(text);
}

}  // namespace

void label(const ShownText& text) { label_line(text, true); }

void label_disabled(const ShownText& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  label(text);
  ImGui::PopStyleColor();
}

void label_wrapped(const ShownText& text, float wrap_width) {
  // The wrap position is a point of the window (0: its right edge); a
  // shaped text that reaches it is wrapped by the toolkit.
  const float wrap_at = wrap_width > 0 ? wrap_width : ImGui::GetContentRegionMax().x;
  const bool fits = text_width(text) <= wrap_at - ImGui::GetCursorPosX();
  ImGui::PushTextWrapPos(wrap_width);
  label_line(text, fits);
  ImGui::PopTextWrapPos();
}

bool button(const ShownText& text, std::string_view id, float width, float height) {
  ShapedLabel shaped(text.shown());
  const bool pressed = ImGui::Button(widget_label(text, id).c_str(), ImVec2(width, height));
  if (shaped.on()) draw_button_label(shaped, ImGui::GetStyle().FramePadding);
  note_control(text);
  note_drawn_here(text);
  return pressed;
}

bool small_button(const ShownText& text, std::string_view id) {
  // Among the program's metrics a small button is as high as the others
  // (its padding is the window's); elsewhere it is the text's height.
  ShapedLabel shaped(text.shown());
  const bool raised = widget_min_height() > 0;
  const bool pressed =
      raised ? ImGui::Button(widget_label(text, id).c_str()) : ImGui::SmallButton(widget_label(text, id).c_str());
  if (shaped.on()) draw_button_label(shaped, ImVec2(ImGui::GetStyle().FramePadding.x, raised ? ImGui::GetStyle().FramePadding.y : 0));
  note_control(text);
  note_drawn_here(text);
  return pressed;
}

bool checkbox(const ShownText& text, bool* on, std::string_view id) {
  ShapedLabel shaped(text.shown());
  const bool changed = ImGui::Checkbox(widget_label(text, id).c_str(), on);
  if (shaped.on()) shaped.draw_at(label_after_square());
  note_control(text, DialogControl::Kind::CheckBox, *on);
  note_drawn_here(text);
  return changed;
}

bool radio_button(const ShownText& text, bool on, std::string_view id) {
  ShapedLabel shaped(text.shown());
  const bool pressed = ImGui::RadioButton(widget_label(text, id).c_str(), on);
  if (shaped.on()) shaped.draw_at(label_after_square());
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
  ShapedLabel shaped(text.shown());
  const float text_left = ImGui::GetCursorScreenPos().x;
  const bool pressed = ImGui::Selectable(widget_label(text, id).c_str(), selected, flags, ImVec2(width, height));
  if (shaped.on()) {
    // The row is the text's box grown by half the item spacing on each side
    // (none across when it spans the columns); the text starts where the
    // cursor stood.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float across = (flags & ImGuiSelectableFlags_SpanAllColumns) == 0 ? style.ItemSpacing.x : 0;
    const float down = style.ItemSpacing.y;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 text_min(text_left, min.y + std::floor(down * 0.5f));
    const ImVec2 text_max(max.x - (across - std::floor(across * 0.5f)), max.y - (down - std::floor(down * 0.5f)));
    shaped.draw(text_min, text_max, style.SelectableTextAlign, &min, &max);
  }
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
  if (!needs_visual_order(preview.shown())) return ImGui::BeginCombo(hidden.c_str(), shown.c_str());
  // The toolkit draws the frame and the arrow; the shaped choice goes where
  // it puts its own, inside the padding and left of the arrow, into the
  // window of the combo box (an open list is a window of its own).
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 box(ImGui::CalcItemWidth(), ImGui::GetFrameHeight());
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const bool open = ImGui::BeginCombo(hidden.c_str(), nullptr);
  const ImVec2 clip_min(at.x + padding.x, at.y + padding.y);
  const ImVec2 clip_max(std::max(at.x, at.x + box.x - box.y), at.y + box.y);
  list->PushClipRect(clip_min, clip_max, true);
  draw_shaped_text(list, font, size, at.x + padding.x, at.y + padding.y, colour, preview.shown());
  list->PopClipRect();
  return open;
}

void item_tooltip(const ShownText& text) {
  // The tip names the dialog's last control for assistive tools (a button
  // showing only a symbol has no other name).
  note_dialog_control_tip(text.shown());
  if (ImGui::IsItemHovered() && !text.shown().empty()) tooltip(text);
}

void tooltip(const ShownText& text) {
  if (needs_visual_order(text.shown())) {
    ImGui::BeginTooltip();
    label(text);
    ImGui::EndTooltip();
    return;
  }
  const Visual v(text.shown());
  ImGui::SetTooltip("%.*s", static_cast<int>(v.view().size()), v.begin());
  note_drawn_here(text);
}

std::string window_title(const ShownText& text, std::string_view id) {
  note_drawn_here(text);
  return widget_label(text, id);
}

}  // namespace tabloom::gui::ui
