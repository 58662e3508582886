// The common widgets drawn with the toolkit's draw lists and items.
#include "gui/shell/internal/widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "gui/app/internal/app.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/i18n/message_text.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/widgets/internal/palette.h"
#include "gui/widgets/internal/widget_rules.h"
#include "model/color.h"

namespace tabloom::gui {

namespace {

constexpr float kNoticeBarHeight = 30.0f;

WidgetResponse widget_item_response(bool clicked) {
  WidgetResponse r;
  r.clicked = clicked;
  r.hovered = ImGui::IsItemHovered();
  r.pressed = ImGui::IsItemActive();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  r.x = min.x;
  r.y = min.y;
  r.w = max.x - min.x;
  r.h = max.y - min.y;
  return r;
}

// A widget's identity: its English key, the same in every language, or
// the text shown as it is.
std::string_view identity_of(const ui::ShownText& text) { return text.key().empty() ? text.shown() : text.key(); }

// A click rectangle of the size at the cursor, under an identity of the text and a key.
WidgetResponse widget_click_rect(std::string_view text, std::string_view key, float w, float h) {
  ImGui::PushID(text.data(), text.data() + text.size());
  ImGui::PushID(key.data(), key.data() + key.size());
  const bool clicked = ImGui::InvisibleButton("##rect", ImVec2(w, h));
  WidgetResponse r = widget_item_response(clicked);
  ImGui::PopID();
  ImGui::PopID();
  return r;
}

void widget_fill(const WidgetResponse& r, IconColor colour, float radius) {
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), im_colour(colour),
                                            radius);
}

void widget_icon(Icon icon, float cx, float cy, float side, IconColor colour) {
  DrawListIconPainter painter(ImGui::GetWindowDrawList());
  paint_icon(painter, IconRect{cx - side / 2, cy - side / 2, side, side}, icon, colour);
}

void widget_tooltip(const ui::ShownText& tooltip) { ui::item_tooltip(tooltip); }

float widget_text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

void widget_text(float x, float cy, const ui::ShownText& text, IconColor colour) {
  const float h = ImGui::GetTextLineHeight();
  ui::text_at(ImGui::GetWindowDrawList(), x, cy - h / 2, im_colour(colour), text);
}

// The longest start of the text that fits the width with an ellipsis after
// it; the whole text when it fits.
std::string elided_text(std::string_view text, float max_width) {
  if (widget_text_width(text) <= max_width) return std::string(text);
  std::size_t low = 0;
  std::size_t high = text.size();
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    const std::string candidate = std::string(core::utf8_prefix(text, mid)) + "\u2026";
    if (widget_text_width(candidate) <= max_width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return std::string(core::utf8_prefix(text, low)) + "\u2026";
}

}  // namespace

WidgetResponse ribbon_large_button(Icon icon, const ui::ShownText& shown_caption, const ui::ShownText& tooltip,
                                   bool dropdown, bool dark) {
  const WidgetPalette& p = widget_palette(dark);
  const std::string_view caption = shown_caption.shown();
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t lf = caption.find('\n', start);
    lines.push_back(caption.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  std::vector<float> widths;
  for (std::string_view line : lines) widths.push_back(widget_text_width(line));
  const auto [w, h] = large_button_size(widths, dropdown);
  const WidgetResponse r =
      widget_click_rect(shown_caption.key().empty() ? caption : shown_caption.key(), "large", w, h);
  if (r.pressed) {
    widget_fill(r, p.pressed_fill, 5);
  } else if (r.hovered) {
    widget_fill(r, p.hover_fill, 5);
  }
  const float cx = r.x + r.w / 2;
  widget_icon(icon, cx, r.y + 16, 24, p.text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    const float line_w = widths[i] + (last && dropdown ? 14.0f : 0.0f);
    const float cy = r.y + 38 + 13 * static_cast<float>(i);
    widget_text(cx - line_w / 2, cy, ui::reshown(shown_caption, std::string(lines[i])), p.text);
    if (last && dropdown) widget_icon(Icon::ChevronDown, cx + line_w / 2 - 5, cy + 1, 10, p.secondary_text);
  }
  widget_tooltip(tooltip);
  return r;
}

WidgetResponse ribbon_small_menu_button(Icon icon, const ui::ShownText& shown_label, const ui::ShownText& tooltip,
                                        bool dropdown, bool dark) {
  const WidgetPalette& p = widget_palette(dark);
  const std::string_view label = shown_label.shown();
  const auto [w, h] = small_button_size(label.empty() ? 0 : widget_text_width(label), dropdown);
  const WidgetResponse r = widget_click_rect(label.empty() ? identity_of(tooltip) : identity_of(shown_label), "small", w, h);
  if (r.pressed) {
    widget_fill(r, p.pressed_fill, 4);
  } else if (r.hovered) {
    widget_fill(r, p.hover_fill, 4);
  }
  const float cy = r.y + r.h / 2;
  widget_icon(icon, r.x + 12, cy, 16, p.text);
  if (!label.empty()) widget_text(r.x + 24, cy, shown_label, p.text);
  if (dropdown) widget_icon(Icon::ChevronDown, r.x + r.w - 7, cy + 1, 10, p.secondary_text);
  widget_tooltip(tooltip);
  return r;
}

std::pair<bool, WidgetResponse> ribbon_split_button(Icon icon, std::optional<IconColor> bar,
                                                    const ui::ShownText& tooltip, bool dark) {
  const WidgetPalette& p = widget_palette(dark);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const WidgetResponse main = widget_click_rect(identity_of(tooltip), "main", 25, 24);
  widget_tooltip(tooltip);
  ImGui::SameLine(0, 0);
  const WidgetResponse arrow = widget_click_rect(identity_of(tooltip), "arrow", 13, 24);
  if (main.hovered || arrow.hovered) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origin, ImVec2(origin.x + 38, origin.y + 24), im_colour(p.hover_fill), 4);
    dl->AddLine(ImVec2(origin.x + 25, origin.y + 3), ImVec2(origin.x + 25, origin.y + 21), im_colour(p.separator));
  }
  widget_icon(icon, origin.x + 12.5f, origin.y + 10, 16, p.text);
  if (bar) {
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(origin.x + 4, origin.y + 19), ImVec2(origin.x + 21, origin.y + 22),
                                              im_colour(*bar));
  }
  widget_icon(Icon::ChevronDown, origin.x + 31.5f, origin.y + 12, 10, p.secondary_text);
  return {main.clicked, arrow};
}

std::pair<bool, WidgetResponse> merge_split_button(Icon icon, const ui::ShownText& label,
                                                   const ui::ShownText& tooltip, bool dark) {
  const WidgetPalette& p = widget_palette(dark);
  const float w = widget_text_width(label.shown());
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const WidgetResponse main = widget_click_rect(identity_of(label), "main", w + 30, 28);
  widget_tooltip(tooltip);
  ImGui::SameLine(0, 0);
  const WidgetResponse arrow = widget_click_rect(identity_of(label), "arrow", 14, 28);
  widget_tooltip(ui::tr("Merge options"));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(origin.x + w + 44, origin.y + 28);
  if (main.pressed || arrow.pressed) {
    dl->AddRectFilled(origin, end, im_colour(p.pressed_fill), 4);
  } else if (main.hovered || arrow.hovered) {
    dl->AddRectFilled(origin, end, im_colour(p.hover_fill), 4);
  }
  widget_icon(icon, origin.x + 12, origin.y + 14, 16, p.text);
  widget_text(origin.x + 30, origin.y + 14, label, p.text);
  dl->AddLine(ImVec2(origin.x + w + 30, origin.y + 4), ImVec2(origin.x + w + 30, origin.y + 24), im_colour(p.separator));
  widget_icon(Icon::ChevronDown, origin.x + w + 37, origin.y + 14, 10, p.secondary_text);
  return {main.clicked, arrow};
}

WidgetResponse ribbon_toggle_button(Icon icon, bool on, const ui::ShownText& tooltip, bool dark) {
  const WidgetPalette& p = widget_palette(dark);
  const WidgetResponse r = widget_click_rect(identity_of(tooltip), "toggle", 26, 24);
  if (on) {
    widget_fill(r, p.pressed_fill, 4);
    ImGui::GetWindowDrawList()->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), im_colour(p.separator), 4);
  } else if (r.hovered) {
    widget_fill(r, p.hover_fill, 4);
  }
  widget_icon(icon, r.x + r.w / 2, r.y + r.h / 2, 17, p.text);
  widget_tooltip(tooltip);
  return r;
}

WidgetResponse icon_button(Icon icon, IconColor colour, const ui::ShownText& tooltip, float w, float h, bool dark) {
  const WidgetPalette& p = widget_palette(dark);
  const WidgetResponse r = widget_click_rect(identity_of(tooltip), "icon", w, h);
  if (r.pressed) {
    widget_fill(r, p.pressed_fill, 4);
  } else if (r.hovered) {
    widget_fill(r, p.hover_fill, 4);
  }
  widget_icon(icon, r.x + r.w / 2, r.y + r.h / 2, 16, colour);
  widget_tooltip(tooltip);
  return r;
}

namespace {

// What a field drawn in faces keeps between frames: the caret, the
// selection and the text as its callback last saw them (and the frame it
// last saw them in), where the drag of a selection started, the scroll
// across, and where its first line's left end and top stood.
struct FacedField {
  std::size_t cursor = 0, select_start = 0, select_end = 0, anchor = 0;
  std::string text;
  bool dragging = false;
  float scroll = 0;
  float origin_x = 0, origin_y = 0;
  ImVec2 min, max;
  int frame = -1;
  int seen = -1;
};
std::vector<std::pair<ImGuiID, FacedField>>& faced_fields() {
  static std::vector<std::pair<ImGuiID, FacedField>> fields;
  return fields;
}
FacedField& faced_field(ImGuiID id) {
  auto& fields = faced_fields();
  auto found = std::find_if(fields.begin(), fields.end(), [id](const auto& f) { return f.first == id; });
  if (found != fields.end()) return found->second;
  // Fields not drawn for a while are forgotten.
  const int frame = ImGui::GetFrameCount();
  std::erase_if(fields, [frame](const auto& f) { return f.second.frame < frame - 600; });
  return fields.emplace_back(id, FacedField{}).second;
}

// How a field shows its text: one line, a bullet for each character (a
// password), or lines a line feed apart.
enum class FieldShape { Line, Masked, Lines };

struct FacedCall {
  int (*outer)(ImGuiInputTextCallbackData*) = nullptr;
  void* outer_data = nullptr;
  int outer_flags = 0;
  FacedField* field = nullptr;
  bool faced = false;
  FieldShape shape = FieldShape::Line;
};

constexpr std::string_view kBullet = "\u2022";

bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t characters_in(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_character));
}

// What a masked field shows of a text, and where in it a byte of the text
// stands; the byte of the text its n-th character starts at.
std::string bullets_for(std::string_view text) {
  std::string out;
  for (std::size_t n = characters_in(text); n > 0; --n) out += kBullet;
  return out;
}
std::size_t bullet_byte(std::string_view text, std::size_t byte) {
  return characters_in(text.substr(0, std::min(byte, text.size()))) * kBullet.size();
}
std::size_t byte_of_character(std::string_view text, std::size_t n) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts_character(text[i])) continue;
    if (n == 0) return i;
    --n;
  }
  return text.size();
}

// A text's lines as [first byte, end) pairs, a line feed after each but
// the last; the line a caret place is on (one at a line's end is on it).
using TextLines = std::vector<std::pair<std::size_t, std::size_t>>;
TextLines text_lines(std::string_view text) {
  TextLines out;
  for (std::size_t begin = 0;;) {
    const std::size_t feed = text.find('\n', begin);
    if (feed == std::string_view::npos) {
      out.emplace_back(begin, text.size());
      return out;
    }
    out.emplace_back(begin, feed);
    begin = feed + 1;
  }
}
std::size_t line_of(const TextLines& lines, std::size_t byte) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (byte <= lines[i].second) return i;
  }
  return lines.size() - 1;
}

// A line of a multi-line field as the toolkit's font draws it, when its
// letters need no faces: where a caret place stands, and the nearest one to `x`.
float plain_caret_x(const ImFont* font, float size, std::string_view line, std::size_t byte) {
  const std::string_view before = line.substr(0, std::min(byte, line.size()));
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, before.data(), before.data() + before.size()).x;
}
std::size_t plain_byte_at(const ImFont* font, float size, std::string_view line, float x) {
  std::size_t best = 0;
  float best_off = std::abs(x);
  for (std::size_t i = 1; i <= line.size(); ++i) {
    if (i < line.size() && !starts_character(line[i])) continue;
    const float off = std::abs(plain_caret_x(font, size, line, i) - x);
    if (off < best_off) {
      best_off = off;
      best = i;
    }
  }
  return best;
}

int faced_field_callback(ImGuiInputTextCallbackData* data) {
  FacedCall& call = *static_cast<FacedCall*>(data->UserData);
  if (call.outer != nullptr && (call.outer_flags & data->EventFlag) != 0) {
    data->UserData = call.outer_data;
    const int r = call.outer(data);
    data->UserData = &call;
    if (r != 0) return r;
  }
  if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways) return 0;
  FacedField& f = *call.field;
  f.seen = ImGui::GetFrameCount();
  std::string_view text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
  if (!call.faced && !field_text_in_faces(ImGui::GetFont(), text)) {
    f.text.assign(text);
    f.cursor = f.select_start = f.select_end = static_cast<std::size_t>(data->CursorPos);
    f.frame = -1;
    return 0;
  }
  const bool masked = call.shape == FieldShape::Masked;
  const bool changed = text != f.text;
  // Delete takes the whole character cluster after the caret; the toolkit
  // took its first character.
  if (!masked && changed && f.frame >= 0 && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete)) &&
      text.size() < f.text.size() && static_cast<std::size_t>(data->CursorPos) == f.cursor &&
      f.cursor < f.text.size()) {
    const std::size_t taken = f.text.size() - text.size();
    const std::size_t end = cluster_edge(f.text, f.cursor + 1, true);
    if (end > f.cursor + taken) {
      data->DeleteChars(data->CursorPos, static_cast<int>(end - f.cursor - taken));
      text = std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  const bool placed = f.frame >= ImGui::GetFrameCount() - 1;
  const bool over = placed && io.MousePos.x >= f.min.x && io.MousePos.x < f.max.x && io.MousePos.y >= f.min.y &&
                    io.MousePos.y < f.max.y;
  const auto byte_at_pointer = [&]() -> std::size_t {
    const ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const float x = io.MousePos.x - f.origin_x;
    if (masked) {
      const FieldLine line = lay_field_line(font, size, bullets_for(text));
      return byte_of_character(text, field_byte_at(line, x) / kBullet.size());
    }
    if (call.shape == FieldShape::Lines) {
      const TextLines lines = text_lines(text);
      const float row = std::floor((io.MousePos.y - f.origin_y) / size);
      const std::size_t i = row < 0 ? 0 : std::min(static_cast<std::size_t>(row), lines.size() - 1);
      const std::string_view one = text.substr(lines[i].first, lines[i].second - lines[i].first);
      return lines[i].first + (field_text_in_faces(font, one)
                                   ? field_byte_at(lay_field_line(font, size, one), x)
                                   : plain_byte_at(font, size, one, x));
    }
    return field_byte_at(lay_field_line(font, size, text), x);
  };
  const auto at = [](std::size_t byte) { return static_cast<int>(byte); };
  if (over && ImGui::IsMouseClicked(0) && !ImGui::IsMouseDoubleClicked(0)) {
    // The toolkit placed the caret by its own font's advances.
    const std::size_t byte = byte_at_pointer();
    f.anchor = io.KeyShift ? f.anchor : byte;
    data->CursorPos = data->SelectionEnd = at(byte);
    data->SelectionStart = at(f.anchor);
    f.dragging = true;
  } else if (f.dragging && ImGui::IsMouseDown(0)) {
    const std::size_t byte = byte_at_pointer();
    data->CursorPos = data->SelectionEnd = at(byte);
    data->SelectionStart = at(f.anchor);
  } else {
    f.dragging = f.dragging && ImGui::IsMouseDown(0);
    // A step of the caret inside a cluster goes on to the cluster's edge
    // (a password's caret steps a character, as its bullets stand).
    const auto snap = [&](int pos, std::size_t before) {
      const auto byte = static_cast<std::size_t>(std::max(pos, 0));
      return at(cluster_edge(text, byte, changed || byte > before));
    };
    if (!masked) {
      const int was_cursor = data->CursorPos;
      data->CursorPos = snap(data->CursorPos, f.cursor);
      if (data->SelectionStart == was_cursor) data->SelectionStart = data->CursorPos;
      else data->SelectionStart = snap(data->SelectionStart, f.select_start);
      if (data->SelectionEnd == was_cursor) data->SelectionEnd = data->CursorPos;
      else data->SelectionEnd = snap(data->SelectionEnd, f.select_end);
    }
    if (!io.KeyShift && data->SelectionStart == data->SelectionEnd) f.anchor = static_cast<std::size_t>(data->CursorPos);
  }
  f.text.assign(text);
  f.cursor = static_cast<std::size_t>(data->CursorPos);
  f.select_start = static_cast<std::size_t>(std::min(data->SelectionStart, data->SelectionEnd));
  f.select_end = static_cast<std::size_t>(std::max(data->SelectionStart, data->SelectionEnd));
  return 0;
}

// Whether the toolkit's caret is shown in this moment of its blink.
bool caret_blink_shown(ImGuiID key) {
  const ImGuiInputTextState* state = ImGui::GetInputTextState(key);
  return !ImGui::GetIO().ConfigInputTextCursorBlink || state == nullptr || state->CursorAnim <= 0.0f ||
         std::fmod(state->CursorAnim, 1.20f) <= 0.80f;
}

// The caret at `x` of a line whose top is at `top`.
void draw_field_caret(ImDrawList* dl, float x, float top, ImU32 ink) {
  const float at = std::floor(x) + 0.5f;
  dl->AddLine(ImVec2(at, top - 0.5f), ImVec2(at, top + ImGui::GetFontSize() - 1.5f), ink);
}

// Keeps the caret in view across a room, scrolling a quarter of it at a time.
void scroll_to_caret(FacedField& f, float caret, float room, float widest) {
  if (caret - f.scroll > room) f.scroll = caret - room + room / 4;
  if (caret - f.scroll < 0) f.scroll = std::max(caret - room / 4, 0.0f);
  f.scroll = std::clamp(f.scroll, 0.0f, std::max(widest + 1 - room, 0.0f));
}

// Draws a multi-line field's visible lines over the toolkit's hidden ones,
// inside its box (the toolkit's child window of the field), scrolled down
// as the toolkit scrolls it: lines with letters the toolkit's font would
// not draw whole in the faces a cell takes for them, the rest in that font.
void draw_faced_lines(ImGuiID key, FacedField& f, std::string_view text, bool editing, ImU32 ink,
                      ImU32 selection_fill) {
  ImGuiWindow* box = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentWindow()->DC.ChildWindows) {
    if (w->ChildId == key) box = w;
  }
  if (box == nullptr) {
    f.frame = -1;
    return;
  }
  const ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const ImRect clip = box->InnerClipRect;
  const TextLines lines = text_lines(text);
  const auto line_text = [&](std::size_t i) {
    return text.substr(lines[i].first, lines[i].second - lines[i].first);
  };
  const float top = box->Pos.y + box->WindowPadding.y + pad.y - box->Scroll.y;
  float caret = 0;
  std::size_t caret_line = 0;
  if (editing) {
    caret_line = line_of(lines, f.cursor);
    const std::string_view one = line_text(caret_line);
    const std::size_t byte = f.cursor - lines[caret_line].first;
    caret = field_text_in_faces(font, one) ? field_caret_x(lay_field_line(font, size, one), byte)
                                           : plain_caret_x(font, size, one, byte);
    const float room = std::max(clip.Max.x - clip.Min.x - 2 * pad.x, 1.0f);
    scroll_to_caret(f, caret, room, std::max(caret, f.scroll + room));
  } else {
    f.scroll = 0;
  }
  const float left = box->Pos.x + box->WindowPadding.x + pad.x - f.scroll;
  ImDrawList* dl = box->DrawList;
  dl->PushClipRect(clip.Min, clip.Max, true);
  const std::size_t first = top < clip.Min.y ? static_cast<std::size_t>((clip.Min.y - top) / size) : 0;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const float y = top + static_cast<float>(i) * size;
    if (y > clip.Max.y) break;
    const std::string_view one = line_text(i);
    const std::size_t begin = lines[i].first, end = lines[i].second;
    // The part of the selection on the line, from its start.
    std::pair<std::size_t, std::size_t> selected{0, 0};
    if (editing && f.select_start < f.select_end && f.select_start <= end && f.select_end > begin) {
      selected = {std::max(f.select_start, begin) - begin, std::min(f.select_end, end) - begin};
    }
    float width = 0;
    if (field_text_in_faces(font, one)) {
      const FieldLine line = lay_field_line(font, size, one);
      draw_field_line(dl, font, size, line, left, y, ink, selected, selection_fill);
      width = line.width;
    } else {
      if (selected.first < selected.second) {
        dl->AddRectFilled(ImVec2(left + plain_caret_x(font, size, one, selected.first), y),
                          ImVec2(left + plain_caret_x(font, size, one, selected.second), y + size),
                          selection_fill);
      }
      ui::text_at(dl, ImGui::GetFont(), size, left, y, ink,
                  ui::as_is(std::string(one), ui::AsIs::CellContent));
      width = plain_caret_x(font, size, one, one.size());
    }
    // A selected line feed shows as a little of the selection's fill.
    if (editing && end < text.size() && f.select_start <= end && f.select_end > end) {
      dl->AddRectFilled(ImVec2(left + width, y), ImVec2(left + width + size * 0.4f, y + size),
                        selection_fill);
    }
  }
  if (editing && f.seen == ImGui::GetFrameCount() && caret_blink_shown(key)) {
    draw_field_caret(dl, left + caret, top + static_cast<float>(caret_line) * size, ink);
  }
  dl->PopClipRect();
  f.origin_x = left;
  f.origin_y = top;
  f.min = clip.Min;
  f.max = clip.Max;
  f.frame = ImGui::GetFrameCount();
}

bool faced_input(const char* id, const char* hint, char* buffer, std::size_t size, ImVec2 box_size, int flags,
                 FieldShape shape, int (*callback)(ImGuiInputTextCallbackData*), void* user_data) {
  const ImGuiID key = ImGui::GetID(id);
  const bool active = ImGui::GetActiveID() == key;
  // The text to be drawn: the field's, with what is typed into it this frame.
  std::string upcoming(buffer);
  if (active) {
    const ImVector<ImWchar>& typed = ImGui::GetIO().InputQueueCharacters;
    for (const ImWchar c : typed) core::append_utf8(upcoming, c);
  }
  const ImFont* font = ImGui::GetFont();
  const bool masked = shape == FieldShape::Masked;
  // A password always shows bullets, the interface face's, never the toolkit's stars.
  const bool faced = masked || field_text_in_faces(font, upcoming);
  FacedField& f = faced_field(key);
  FacedCall call{callback, user_data, flags, &f, faced, shape};
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 selection_fill = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
  if (faced) {
    // The toolkit's own text, caret and selection in the colour of nothing.
    ImGui::PushStyleColor(ImGuiCol_Text, ink & ~IM_COL32_A_MASK);
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, selection_fill & ~IM_COL32_A_MASK);
  }
  const int all_flags = flags | ImGuiInputTextFlags_CallbackAlways;
  bool changed = false;
  if (shape == FieldShape::Lines) {
    changed = ImGui::InputTextMultiline(id, buffer, size, box_size, all_flags, faced_field_callback, &call);
  } else if (hint != nullptr) {
    changed = ImGui::InputTextWithHint(id, hint, buffer, size, all_flags, faced_field_callback, &call);
  } else {
    changed = ImGui::InputText(id, buffer, size, all_flags, faced_field_callback, &call);
  }
  if (faced) ImGui::PopStyleColor(2);
  const bool editing = ImGui::IsItemActive();
  // While the callback keeps up with the field, its copy (what was typed
  // this frame included); the caller's buffer otherwise.
  const bool followed = editing && f.seen == ImGui::GetFrameCount();
  const std::string_view text = followed ? std::string_view(f.text) : std::string_view(buffer);
  if (!faced || text.empty()) {
    f.frame = -1;
    f.scroll = 0;
    return changed;
  }
  if (shape == FieldShape::Lines) {
    draw_faced_lines(key, f, text, followed, ink, selection_fill);
    return changed;
  }
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const float room = std::max(max.x - min.x - 2 * pad.x, 1.0f);
  const std::string bullets = masked ? bullets_for(text) : std::string();
  const auto shown_byte = [&](std::size_t byte) { return masked ? bullet_byte(text, byte) : byte; };
  const FieldLine line =
      lay_field_line(font, ImGui::GetFontSize(), masked ? std::string_view(bullets) : text);
  std::pair<std::size_t, std::size_t> selected{0, 0};
  float caret = 0;
  if (followed) {
    caret = field_caret_x(line, shown_byte(f.cursor));
    scroll_to_caret(f, caret, room, line.width);
    selected = {shown_byte(f.select_start), shown_byte(f.select_end)};
  } else {
    f.scroll = 0;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float left = min.x + pad.x - f.scroll;
  dl->PushClipRect(ImVec2(min.x + 1, min.y), ImVec2(max.x - 1, max.y), true);
  draw_field_line(dl, font, ImGui::GetFontSize(), line, left, min.y + pad.y, ink, selected, selection_fill);
  if (followed && caret_blink_shown(key)) draw_field_caret(dl, left + caret, min.y + pad.y, ink);
  dl->PopClipRect();
  f.origin_x = left;
  f.min = min;
  f.max = max;
  f.frame = ImGui::GetFrameCount();
  return changed;
}

}  // namespace

bool input_text_in_faces(const char* id, const char* hint, char* buffer, std::size_t size, int flags,
                         int (*callback)(ImGuiInputTextCallbackData*), void* user_data) {
  const FieldShape shape =
      (flags & ImGuiInputTextFlags_Password) != 0 ? FieldShape::Masked : FieldShape::Line;
  return faced_input(id, hint, buffer, size, ImVec2(0, 0), flags, shape, callback, user_data);
}

bool input_lines_in_faces(const char* id, char* buffer, std::size_t size, float width, float height,
                          int flags, int (*callback)(ImGuiInputTextCallbackData*), void* user_data) {
  return faced_input(id, nullptr, buffer, size, ImVec2(width, height), flags, FieldShape::Lines, callback,
                     user_data);
}

std::optional<std::string> draft_text_field(const char* id, const std::string& committed,
                                            std::optional<float> width) {
  // The draft lives in the toolkit's per-widget memory while the field has the focus.
  static std::vector<std::pair<ImGuiID, std::string>> drafts;
  const ImGuiID key = ImGui::GetID(id) ^ ImGui::GetID("draft");
  auto found = std::find_if(drafts.begin(), drafts.end(), [key](const auto& d) { return d.first == key; });
  std::string text = found != drafts.end() ? found->second : committed;
  char buffer[1024];
  const std::size_t n = std::min(text.size(), sizeof buffer - 1);
  text.copy(buffer, n);
  buffer[n] = '\0';
  note_wanted_glyphs(std::string_view(buffer, n));  // the toolkit draws the field's text itself
  if (width) ImGui::SetNextItemWidth(*width);
  (void)input_text_in_faces(id, nullptr, buffer, sizeof buffer);
  const DraftStep step = draft_field_step(buffer, ImGui::IsItemDeactivated(), ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)),
                                          ImGui::IsItemActive());
  if (found != drafts.end()) drafts.erase(found);
  if (step.keep_draft) drafts.emplace_back(key, buffer);
  return step.committed;
}

namespace {

// One swatch of 16 by 14 points: a click rectangle filled with its colour;
// orange outside it when hovered or focused.
bool color_swatch(const std::string& text, bool focused) {
  const std::optional<model::Color> parsed = model::parse_hex_color(text);
  const model::RgbTriple rgb =
      parsed ? parsed->resolve(model::Theme::default_theme()).value_or(model::RgbTriple{}) : model::RgbTriple{};
  const float pt = ImGui::GetIO().FontGlobalScale;
  const WidgetResponse r = widget_click_rect(text, "swatch", 16 * pt, 14 * pt);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(rgb.r, rgb.g, rgb.b, 255), pt);
  dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), packed_colour(fixed_colours::kSwatchEdge), pt);
  if (r.hovered || focused) {
    const float ring = 1.5f * pt;
    dl->AddRect(ImVec2(r.x - ring, r.y - ring), ImVec2(r.x + r.w + ring, r.y + r.h + ring),
                packed_colour(fixed_colours::kSwatchPointed), pt, 0, ring);
  }
  if (r.hovered) ui::tooltip(ui::as_is(text, ui::AsIs::Number));
  return r.clicked;
}

bool palette_key(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }

}  // namespace

std::optional<std::string> color_palette_menu(const model::Theme& theme, const ui::ShownText& no_colour_label) {
  ImGui::PushID("__color_palette");
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID focus_key = ImGui::GetID("focus");
  const int stored = storage->GetInt(focus_key, -1);
  std::optional<PaletteFocus> focus;
  if (stored >= 0) {
    focus = PaletteFocus{static_cast<std::uint8_t>(stored / 16), static_cast<std::uint8_t>(stored % 16)};
  }
  PaletteKeys keys;
  keys.left = palette_key(ImGuiKey_LeftArrow);
  keys.right = palette_key(ImGuiKey_RightArrow);
  keys.up = palette_key(ImGuiKey_UpArrow);
  keys.down = palette_key(ImGuiKey_DownArrow);
  keys.enter = palette_key(ImGuiKey_Enter);
  const PaletteStep step = palette_keyboard_step(theme, focus, keys);
  focus = step.focus;
  std::optional<std::string> chosen = step.chosen;
  if (ui::button(no_colour_label)) chosen = "none";
  ui::label(ui::tr("Theme Colors"));
  // The swatches 2 points apart, the theme's tints in rows as 2 points apart.
  const float gap = 2 * ImGui::GetIO().FontGlobalScale;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, gap));
  for (std::uint8_t row = 0; row < kPaletteTints.size(); ++row) {
    for (std::uint8_t col = 0; col < kPaletteColumns; ++col) {
      if (col > 0) ImGui::SameLine();
      const PaletteFocus cell{row, col};
      const std::string text = palette_color_text(theme, cell);
      if (color_swatch(text, focus == cell)) chosen = text;
    }
  }
  ImGui::PopStyleVar();
  ui::label(ui::tr("Standard Colors"));
  // In the theme's columns.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, ImGui::GetStyle().ItemSpacing.y));
  for (std::uint8_t col = 0; col < kPaletteColumns; ++col) {
    if (col > 0) ImGui::SameLine();
    const PaletteFocus cell{static_cast<std::uint8_t>(kPaletteRows - 1), col};
    const std::string text = palette_color_text(theme, cell);
    if (color_swatch(text, focus == cell)) chosen = text;
  }
  ImGui::PopStyleVar();
  storage->SetInt(focus_key, focus ? focus->row * 16 + focus->column : -1);
  ImGui::PopID();
  return chosen;
}

DropDownKeys::DropDownKeys(std::size_t rows, std::optional<std::size_t> chosen) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("##drop_down_keys");
  // A list that opens starts at the chosen row.
  const int stored = ImGui::IsWindowAppearing() ? -1 : storage->GetInt(key, -1);
  const std::optional<std::size_t> highlight =
      stored >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(stored)) : chosen;
  ListKeys keys;
  keys.up = palette_key(ImGuiKey_UpArrow);
  keys.down = palette_key(ImGuiKey_DownArrow);
  keys.page_up = palette_key(ImGuiKey_PageUp);
  keys.page_down = palette_key(ImGuiKey_PageDown);
  keys.home = palette_key(ImGuiKey_Home);
  keys.end = palette_key(ImGuiKey_End);
  keys.enter = palette_key(ImGuiKey_Enter);
  // Only the innermost open list closes on Escape.
  keys.escape = !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) && palette_key(ImGuiKey_Escape);
  const ListStep step = list_key_step(highlight, rows, keys);
  highlight_ = step.highlight;
  chosen_ = step.chosen;
  moved_ = step.moved;
  close_ = step.close;
  storage->SetInt(key, highlight_ ? static_cast<int>(*highlight_) : -1);
}

DropDownKeys::~DropDownKeys() {
  if (close_) ImGui::CloseCurrentPopup();
}

bool DropDownKeys::taken_after(std::size_t i) const {
  if (moved_ && highlight_ == i) ImGui::SetScrollHereY();
  return chosen_ == i;
}

void open_combo_list(std::string_view id) {
  // The toolkit names a combo's list "##ComboPopup" under the box's own id.
  const std::string box = "##" + std::string(id);
  ImGui::PushID(box.c_str());
  ImGui::OpenPopup("##ComboPopup");
  ImGui::PopID();
}

ComboList::ComboList(std::string_view id, const ui::ShownText& preview, std::size_t rows,
                     std::optional<std::size_t> chosen, std::optional<ComboFocus> focus) {
  const std::string box = "##" + std::string(id);
  ImGui::PushID(box.c_str());
  const bool was_open = ImGui::IsPopupOpen("##ComboPopup");
  ImGui::PopID();
  // Without a focus of the caller's the box holds the keyboard while it is
  // the toolkit's focus: after a click on it, and again once its list closed.
  const bool held = focus ? focus->held : ImGui::GetFocusID() == ImGui::GetID(box.c_str()) && ImGui::IsWindowFocused();
  const ImGuiIO& io = ImGui::GetIO();
  const bool alt_down = io.KeyAlt && !io.KeyCtrl && palette_key(ImGuiKey_DownArrow);
  const bool space = !focus && !io.KeyAlt && !io.KeyCtrl && palette_key(ImGuiKey_Space);
  if (!was_open && ((focus && focus->open) || (held && (alt_down || space)))) open_combo_list(id);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size(ImGui::CalcItemWidth(), ImGui::GetFrameHeight());
  // The list shows whole rows: all of them, or eight and scrolls. Its
  // padding is the window's above and below, as the toolkit lays it.
  {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float shown = static_cast<float>(std::clamp<std::size_t>(rows, 1, 8));
    const float height = std::ceil(shown * ui::selectable_row_pitch() - style.ItemSpacing.y + 2 * style.WindowPadding.y);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, height));
  }
  // Told of only where a click would reach it, as every other control:
  // its centre inside what its window shows (a box scrolled out of a
  // dialog's body is not there to press).
  const ImVec2 centre(at.x + size.x / 2, at.y + size.y / 2);
  const bool shown = ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1));
  const bool open = ui::begin_combo(id, preview);
  if (shown) note_dialog_control(preview.shown(), at.x, at.y, size.x, size.y, DialogControl::Kind::ComboBox, open, held);
  if (open) {
    keys_.emplace(rows, chosen);
  } else if (held && !focus) {
    ImGui::GetWindowDrawList()->AddRect(ImVec2(at.x - 2, at.y - 2), ImVec2(at.x + size.x + 2, at.y + size.y + 2),
                                        ImGui::GetColorU32(ImGuiCol_NavHighlight), 4.0f, 0, 2.0f);
  }
}

ComboList::~ComboList() {
  if (!keys_) return;
  keys_.reset();  // its Escape or Enter closes the list before it ends
  ImGui::EndCombo();
}

bool ComboList::row(std::size_t i, const ui::ShownText& text, std::string_view id) {
  if (!keys_) return false;
  const bool pressed = ui::selectable(text, keys_->shown_selected(i), id);
  return keys_->taken_after(i) || pressed;
}

float combo_width_for(const std::vector<ui::ShownText>& choices, float least) {
  float widest = 0;
  for (const ui::ShownText& c : choices) widest = std::max(widest, ui::text_width(c));
  return std::max(least, widest + ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().FramePadding.x);
}

std::optional<std::size_t> combo_choice(std::string_view id, const ui::ShownText& preview,
                                        const std::vector<ui::ShownText>& rows, std::optional<std::size_t> chosen) {
  std::optional<std::size_t> taken;
  ComboList list(id, preview, rows.size(), chosen);
  for (std::size_t i = 0; list && i < rows.size(); ++i) {
    if (list.row(i, rows[i])) taken = i;
  }
  return taken;
}

float notice_bar_height(const UserMessages& messages) {
  return messages.notice ? kNoticeBarHeight * ImGui::GetIO().FontGlobalScale : 0.0f;
}

std::optional<std::string> show_notice_bar(UserMessages& messages, float width, float y, bool dark) {
  if (!messages.notice) return std::nullopt;
  const i18n::TextScreen screen("Notice bar");
  const WidgetPalette& p = widget_palette(dark);
  const IconColor fill = messages.notice->warning ? p.warning_fill : p.info_fill;
  const IconColor stroke = messages.notice->warning ? p.warning_stroke : p.info_stroke;
  // Its sizes are interface points: the bar grows with the interface.
  const float z = ImGui::GetIO().FontGlobalScale;
  const float height = kNoticeBarHeight * z;
  ImGui::SetNextWindowPos(ImVec2(0, y));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12 * z, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour(fill));
  ImGui::Begin("notice_bar", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRect(ImVec2(12 * z, y + 2 * z), ImVec2(width - 12 * z, y + height - 2 * z), im_colour(stroke));
  const float cy = y + height / 2;
  widget_icon(messages.notice->warning ? Icon::Lock : Icon::Note, 26 * z, cy, 16 * z, stroke);
  bool run_action = false;
  bool dismiss = false;
  ImGui::SetCursorScreenPos(ImVec2(width - 40 * z, y + 5 * z));
  dismiss = icon_button(Icon::Close, p.secondary_text, ui::tr("Dismiss"), 20 * z, 20 * z, dark).clicked;
  float text_end = width - 48 * z;
  if (messages.notice->action) {
    const ui::ShownText label = ui::tr(messages.notice->action->first);
    text_end = width - 52 * z - ui::text_width(label) - 2 * ImGui::GetStyle().FramePadding.x;
    ImGui::SetCursorScreenPos(ImVec2(text_end, cy - ImGui::GetFrameHeight() / 2));
    run_action = ui::button(label);
  }
  // A notice longer than the row ends in an ellipsis before the buttons and
  // shows whole under the pointer. The program's own notices are interface
  // texts; a file's warnings are shown as the reader wrote them.
  // A job's several warnings are paragraphs, each translated, drawn on the one row.
  const ui::ShownText found = ui::tr_if_key(messages.notice->text, ui::AsIs::Message);
  const ui::ShownText text =
      ui::reshown(found, i18n::on_one_line(i18n::as_sentences(i18n::frame_language(), found.shown())));
  const float text_left = 40 * z;
  const std::string shown = elided_text(text.shown(), std::max(0.0f, text_end - 8 * z - text_left));
  widget_text(text_left, cy, ui::reshown(text, shown), p.text);
  if (shown.size() != text.shown().size() &&
      ImGui::IsMouseHoveringRect(ImVec2(text_left, y), ImVec2(text_end, y + height))) {
    ui::tooltip(text);
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  std::optional<std::string> asked;
  if (run_action) asked = messages.notice->action->second;
  if (dismiss) messages.notice.reset();
  return asked;
}

// The message box is at most this wide, whatever its text.
constexpr float kMessageBoxMaxWidth = 720;
// The size of the titles of dialogs and message boxes.
constexpr float kTitleHeadingPoints = 18.0f;

UiFont title_heading_font(std::string_view title) { return ui_drawn_font(kTitleHeadingPoints, true, title); }

void draw_heading_title(const ui::ShownText& title, const UiFont& font, bool closable) {
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const float bar = ImGui::GetFrameHeight();
  const float right = closable ? pos.x + size.x - bar : pos.x + size.x - ImGui::GetStyle().FramePadding.x;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(pos, ImVec2(right, pos.y + bar), false);
  ui::text_at(dl, font.font, font.pixels, pos.x + ImGui::GetStyle().FramePadding.x, pos.y + (bar - font.pixels) / 2,
              ImGui::GetColorU32(ImGuiCol_Text), title);
  dl->PopClipRect();
}

float heading_title_bar_width(const ui::ShownText& title, const UiFont& font, bool closable) {
  const float text = font.bold_face ? ui::text_width(font.font, font.pixels, title) : ui::text_width(title);
  const float padding = ImGui::GetStyle().FramePadding.x;
  return 2 * padding + text + (closable ? ImGui::GetFrameHeight() : 0.0f);
}

void show_message_box(UserMessages& messages, const DisplayState& display) {
  if (!messages.message_box) return;
  const i18n::TextScreen screen("Message box");
  message_box_popup_id() = ImGui::GetID("message_box");
  if (!ImGui::IsPopupOpen("message_box")) ImGui::OpenPopup("message_box");
  ImGui::SetNextWindowPos(ImVec2(display.window_size.first / 2, display.window_size.second / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // Its sizes are interface points, and it never runs past the window.
  const float z = ImGui::GetIO().FontGlobalScale;
  const float window_w = static_cast<float>(display.window_size.first);
  const float max_width = std::max(std::min(kMessageBoxMaxWidth * z, window_w - 16 * z), 120 * z);
  const float min_width = std::min(380 * z, max_width);
  const float badge = 36 * z;
  ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0), ImVec2(max_width, display.window_size.second));
  // The title and the text, and the box as wide as they need in this frame:
  // a box that only fitted itself to what it held in the frame before would
  // show a text changed since (another language, another size) cut for a frame.
  ImFont* bold = interface_family_font("ui-bold");
  const std::string& title = messages.message_box->title;
  const ui::ShownText title_text =
      title == i18n::kProductName ? ui::as_is(title, ui::AsIs::Product) : ui::tr_if_key(title, ui::AsIs::Message);
  const ui::ShownText found = ui::tr_if_key(messages.message_box->text, ui::AsIs::Message);
  const ui::ShownText text = ui::reshown(found, i18n::as_sentences(i18n::frame_language(), found.shown()));
  // Its margins grow with the interface as its texts do.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12 * z, 10 * z));
  const ImGuiStyle& style = ImGui::GetStyle();
  const float text_left = style.WindowPadding.x + badge + style.ItemSpacing.x;
  // Wrapped within the box's widest size, which a narrow window reaches
  // before the text's 640 points do.
  const float wrap_at = std::min(text_left + 640 * z, max_width - style.WindowPadding.x);
  // The title in the heading style of the dialog's title bar under the box.
  const UiFont heading = title_heading_font(title_text.shown());
  const float title_width = ui::text_width(heading.font, heading.pixels, title_text);
  float widest = title_width;
  for (std::string_view rest = text.shown(); !rest.empty();) {
    const std::size_t feed = rest.find('\n');
    widest = std::max(widest, ui::text_width(ui::as_is(rest.substr(0, feed), ui::AsIs::Message)));
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
  }
  ImGui::SetNextWindowSize(
      ImVec2(std::clamp(text_left + std::min(widest, wrap_at - text_left) + style.WindowPadding.x, min_width, max_width), 0.0f),
      ImGuiCond_Always);
  bool close = false;
  const bool shown = ImGui::BeginPopupModal("message_box", nullptr,
                                            ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                                ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleVar();
  if (shown) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float centre = badge / 2;
    dl->AddCircleFilled(ImVec2(at.x + centre, at.y + centre), 16 * z, packed_colour(fixed_colours::kAlertBadge));
    // The badge's "!" and the title in the bold interface family when it loaded.
    ImFont* strong = bold != nullptr ? bold : ImGui::GetFont();
    const float bang_pixels = 20 * z;
    const ImVec2 bang = strong->CalcTextSizeA(bang_pixels, FLT_MAX, 0.0f, "!");
    ui::text_at(dl, strong, bang_pixels, at.x + centre - bang.x / 2, at.y + centre - bang.y / 2,
                packed_colour(fixed_colours::kAlertBadgeMark), ui::as_is("!", ui::AsIs::Symbol));
    ImGui::Dummy(ImVec2(badge, badge));
    ImGui::SameLine();
    ImGui::BeginGroup();
    const ImVec2 title_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(title_width, heading.pixels));
    const std::uint32_t ink = ImGui::GetColorU32(ImGuiCol_Text);
    ui::text_at(dl, heading.font, heading.pixels, title_at.x, title_at.y, ink, title_text);
    // Without a bold face for its letters, a second pass one pixel over thickens it.
    if (!heading.bold_face) ui::text_at(dl, heading.font, heading.pixels, title_at.x + 1, title_at.y, ink, title_text);
    ui::label_wrapped(text, wrap_at);
    ImGui::EndGroup();
    ImGui::Dummy(ImVec2(0, 8 * z));
    // The button is wider than its word, as a dialog's default button is.
    const ui::ShownText ok = ui::tr("OK");
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padding.x + ImGui::CalcTextSize("  ").x, padding.y));
    const float ok_w = ui::text_width(ok) + 2 * ImGui::GetStyle().FramePadding.x;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - ok_w));
    close = ui::button(ok);
    ImGui::PopStyleVar();
    if (close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  if (close) messages.message_box.reset();
}

void show_toast(UserMessages& messages, const SheetViewRequests& sheet_view, WindowRequests& window, double now_ms) {
  if (!messages.toast) return;
  if (toast_expired(now_ms, messages.toast->second)) {
    messages.toast.reset();
    return;
  }
  if (!sheet_view.grid_area) return;  // not drawn this frame, but it still expires
  // Centred near the grid's foot and kept inside it: a text wider than the
  // grid leaves room for wraps onto more lines.
  const Rect& grid = *sheet_view.grid_area;
  const float z = ImGui::GetIO().FontGlobalScale;
  const i18n::TextScreen screen("Toast");
  const ui::ShownText text = ui::tr_if_key(messages.toast->first, ui::AsIs::Message);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = std::max(grid.w - 2 * (16 * z + style.WindowPadding.x), 80 * z);
  // The wrap position is a point of the toast's window, past its padding.
  const float wrap = style.WindowPadding.x + std::min(ui::text_width(text) + 1, room);
  ImGui::SetNextWindowPos(ImVec2(grid.x + grid.w / 2, grid.y + grid.h - 24 * z), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::Begin("toast", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
  ui::label_wrapped(text, wrap);
  ImGui::End();
  // Often enough to take it away on time; a toast has nothing to animate.
  window.repaint_after_ms = 200;
}

}  // namespace tabloom::gui
