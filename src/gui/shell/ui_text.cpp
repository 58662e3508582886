// The shell's text functions over the toolkit: each draws, then notes what
// it drew for the translation check.
#include "gui/shell/internal/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/internal/drawn_labels.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/label_lines.h"
#include "gui/shell/internal/shaped_text.h"
#include "gui/shell/internal/shaped_text_faces.h"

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

// A label drawn in the faces a cell draws the same letters in
// (`draw_interface_faces`); while a test records the drawn texts, the glyph
// pictures it put into the draw list are noted with it.
void draw_label(ImDrawList* list, ImFont* font, float size, float x, float y, ImU32 colour, std::string_view text) {
  const int first = list->VtxBuffer.Size;
  draw_interface_faces(list, font, size, x, y, colour, text);
  if (!i18n::recording_drawn_texts()) return;
  DrawnLabel drawn;
  drawn.text = std::string(text);
  // Each glyph is one rectangle: its corners top-left, top-right,
  // bottom-right, bottom-left.
  for (int i = first; i + 3 < list->VtxBuffer.Size; i += 4) {
    const ImVec2 a = list->VtxBuffer[i].pos, b = list->VtxBuffer[i + 2].pos;
    drawn.glyphs.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
  }
  note_drawn_label(std::move(drawn));
}

// While a test records the drawn texts: the glyphs the toolkit put into the
// draw list from vertex `first` on for a label of its font, each found by
// the texture rectangle of the character's glyph in text order, with the
// span of its picture's ink row by row (what the atlas holds for it).
void note_toolkit_label(ImDrawList* list, int first, ImFont* font, std::string_view text) {
  if (!i18n::recording_drawn_texts() || font == nullptr) return;
  const ImFontAtlas& atlas = *font->ContainerAtlas;
  if (atlas.TexPixelsAlpha8 == nullptr) return;
  DrawnLabel drawn;
  drawn.text = std::string(text);
  drawn.toolkit = true;
  int at = first;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    const ImFontGlyph* g = c <= 0xFFFF ? font->FindGlyph(static_cast<ImWchar>(c)) : nullptr;
    if (g == nullptr || !g->Visible) continue;
    int quad = at;
    while (quad + 3 < list->VtxBuffer.Size &&
           !(list->VtxBuffer[quad].uv.x == g->U0 && list->VtxBuffer[quad].uv.y == g->V0 &&
             list->VtxBuffer[quad + 2].uv.x == g->U1 && list->VtxBuffer[quad + 2].uv.y == g->V1)) {
      ++quad;
    }
    if (quad + 3 >= list->VtxBuffer.Size) break;
    at = quad + 4;
    const ImVec2 a = list->VtxBuffer[quad].pos, b = list->VtxBuffer[quad + 2].pos;
    drawn.glyphs.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
    const int x0 = static_cast<int>(std::lround(g->U0 * static_cast<float>(atlas.TexWidth)));
    const int x1 = static_cast<int>(std::lround(g->U1 * static_cast<float>(atlas.TexWidth)));
    const int y0 = static_cast<int>(std::lround(g->V0 * static_cast<float>(atlas.TexHeight)));
    const int y1 = static_cast<int>(std::lround(g->V1 * static_cast<float>(atlas.TexHeight)));
    const float texel = x1 > x0 ? (b.x - a.x) / static_cast<float>(x1 - x0) : 1.0f;
    std::vector<std::array<float, 2>>& rows = drawn.ink.emplace_back();
    for (int y = y0; y < y1; ++y) {
      int left = -1, right = -1;
      for (int x = x0; x < x1; ++x) {
        if (atlas.TexPixelsAlpha8[y * atlas.TexWidth + x] == 0) continue;
        if (left < 0) left = x;
        right = x + 1;
      }
      if (left < 0) {
        rows.push_back({0.0f, 0.0f});
      } else {
        rows.push_back(
            {a.x + static_cast<float>(left - x0) * texel, a.x + static_cast<float>(right - x0) * texel});
      }
    }
  }
  note_drawn_label(std::move(drawn));
}

// Hebrew, Arabic, Thai and Devanagari labels: the toolkit would put their glyphs one
// after the other at its own advances (marks beside their letters, no
// kerning), so they are drawn as the shaper places them, as the ribbon and
// the grid draw theirs. The toolkit still lays the item out and takes its
// clicks, with the label in the colour of nothing; the label is then drawn
// where the toolkit would have put it.
class ShapedLabel {
 public:
  explicit ShapedLabel(std::string_view logical) : logical_(logical), on_(interface_text_in_faces(logical)) {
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
  float width() const { return interface_faces_width(font_, size_, logical_); }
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
    draw_label(list_, font_, size_, x, y, colour_, logical_);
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

// The identity of a widget's label, the same in every language: the key,
// or `id` when one is given.
std::string_view label_identity(const ShownText& text, std::string_view id) {
  return !id.empty() ? id : text.key().empty() ? text.shown() : text.key();
}

// The toolkit's label of a widget whose text the shaper draws: the
// toolkit shows and measures nothing, and the item keeps the identity that
// `widget_label` gives it.
std::string hidden_label(const ShownText& text, std::string_view id) {
  std::string label = "###";
  label += label_identity(text, id);
  return label;
}

// A shaped text with its first line's top-left corner at `at` in the
// current font and `colour` (0: the text colour), cut at [clip_min,
// clip_max] when given.
void draw_shaped_here(ImDrawList* list, ImVec2 at, std::string_view text, const ImVec2* clip_min = nullptr,
                      const ImVec2* clip_max = nullptr, ImU32 colour = 0) {
  if (colour == 0) colour = ImGui::GetColorU32(ImGuiCol_Text);
  if (clip_min != nullptr && clip_max != nullptr) list->PushClipRect(*clip_min, *clip_max, true);
  draw_label(list, ImGui::GetFont(), ImGui::GetFontSize(), at.x, at.y, colour, text);
  if (clip_min != nullptr && clip_max != nullptr) list->PopClipRect();
}

float shaped_width_here(std::string_view text) {
  return interface_faces_width(ImGui::GetFont(), ImGui::GetFontSize(), text);
}

// The text cut after whole character clusters, with an ellipsis after
// them, so that it fits `room` (at least one cluster stays); as the
// toolkit cuts a label too long for its box. The ellipsis follows the
// text in reading order, so a right-to-left text loses its left end.
std::string shaped_ellipsis(std::string_view text, float room) {
  const ImFont* font = ImGui::GetFont();
  std::string dots;
  if (font->EllipsisChar != static_cast<ImWchar>(-1)) {
    core::append_utf8(dots, static_cast<char32_t>(font->EllipsisChar));
  } else {
    dots = "...";
  }
  const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(text);
  std::string best = std::string(text.substr(0, clusters.size() > 1 ? clusters[1] : text.size())) + dots;
  for (std::size_t i = 2; i + 1 < clusters.size(); ++i) {
    std::string cut = std::string(text.substr(0, clusters[i])) + dots;
    if (shaped_width_here(cut) > room) break;
    best = std::move(cut);
  }
  return best;
}

// The lines of a shaped text wrapped at `width` points in the current font,
// each as it is to be shaped alone, and the widest line's width.
struct WrappedLabel {
  std::vector<std::string> lines;
  float width = 0;
};

WrappedLabel wrapped_label(std::string_view text, float width) {
  WrappedLabel out;
  for (const LabelLine& line : label_lines(text, width, shaped_width_here)) {
    out.lines.push_back(label_line_text(text, line));
    out.width = std::max(out.width, shaped_width_here(out.lines.back()));
  }
  return out;
}

// Draws the wrapped lines a font size apart from `at` (colour 0: the
// text colour).
void draw_wrapped_label(ImDrawList* list, ImVec2 at, const WrappedLabel& wrapped, ImU32 colour = 0) {
  const float step = ImGui::GetFontSize();
  for (const std::string& line : wrapped.lines) {
    draw_shaped_here(list, at, line, nullptr, nullptr, colour);
    at.y += step;
  }
}

// The logical labels of each table's columns, by the table's identity, as
// `table_column` set them up (the toolkit keeps only the shown form).
std::unordered_map<ImGuiID, std::vector<std::string>>& table_labels() {
  static std::unordered_map<ImGuiID, std::vector<std::string>> labels;
  return labels;
}

// A header cell of the current column with a label the shaper draws,
// laid out and cut as the toolkit lays out and cuts its own: from the
// cell's start, left of the sort arrow and order, with an ellipsis when
// it is too long. The column's fitted width counts the shaped label.
void shaped_header(ImGuiTable* table, int column_n, const char* name, const std::string& logical) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float size = ImGui::GetFontSize();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const char* identity = std::strstr(name, "###");
  ImGui::TableHeader(identity != nullptr ? identity : "###");
  ImGuiTableColumn* column = &table->Columns[column_n];
  float w_arrow = 0, w_order = 0;
  if ((table->Flags & ImGuiTableFlags_Sortable) != 0 && (column->Flags & ImGuiTableColumnFlags_NoSort) == 0) {
    w_arrow = std::floor(size * 0.65f + style.FramePadding.x);
    if (column->SortOrder > 0) {
      char order[8];
      std::snprintf(order, sizeof order, "%d", column->SortOrder + 1);
      w_order = style.ItemInnerSpacing.x + ImGui::CalcTextSize(order).x;
    }
  }
  const float width = shaped_width_here(logical);
  column->ContentMaxXHeadersIdeal = std::max(column->ContentMaxXHeadersIdeal, at.x + width + w_order + w_arrow);
  const float right = ImGui::TableGetCellBgRect(table, column_n).Max.x - w_arrow - w_order;
  const float height = std::max(size, table->RowMinHeight - table->CellPaddingY * 2.0f);
  const ImVec2 clip_max(right, at.y + height + style.FramePadding.y);
  if (right <= at.x || !ImGui::IsRectVisible(at, clip_max)) return;
  const std::string shown = width > right - at.x ? shaped_ellipsis(logical, right - at.x) : logical;
  draw_shaped_here(list, at, shown, &at, &clip_max);
}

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
// (`reached_at`, a point across, when a click there reaches an item wider
// than the cell it stands in: a row of a table spanning its columns.)
void note_control(const ShownText& text, DialogControl::Kind kind = DialogControl::Kind::Button, bool on = false,
                  std::optional<float> reached_at = std::nullopt) {
  const ImVec2 at = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
  // Only where a click would reach it: its centre inside what is shown.
  const ImVec2 centre(reached_at.value_or(at.x + size.x / 2), at.y + size.y / 2);
  if (!ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1))) return;
  note_dialog_control(text.shown(), at.x, at.y, size.x, size.y, kind, on, ImGui::IsItemFocused());
}

// The cell of the current table a text on the line `line` is drawn in,
// when it is drawn in one (not in a window inside the cell).
std::optional<i18n::DrawnInCell> table_cell_of(const i18n::DrawnBox& line) {
  const ImGuiTable* table = ImGui::GetCurrentTable();
  if (table == nullptr || table->InnerWindow != ImGui::GetCurrentWindowRead() || table->CurrentRow < 0 ||
      table->CurrentColumn < 0)
    return std::nullopt;
  const ImRect cell = ImGui::TableGetCellBgRect(table, table->CurrentColumn);
  return i18n::DrawnInCell{i18n::DrawnBox{cell.Min.x, cell.Min.y, cell.Max.x, cell.Max.y}, line};
}

// Notes the text for the translation check with the font and size it was
// drawn in, and the table cell it was drawn in on the line `line` (the
// box when none is given).
void note_drawn_in(const ShownText& text, const ImFont* font, float size, float overrun = 0,
                   std::optional<i18n::DrawnBox> box = std::nullopt, std::optional<i18n::DrawnBox> line = std::nullopt,
                   bool drawn_in_faces = false) {
  // The characters the font draws as its missing glyph (ASCII it always
  // has); a text drawn in the faces of its letters reports its own.
  const std::string_view shown = text.shown();
  const bool in_faces = drawn_in_faces || interface_text_in_faces(shown);
  for (std::size_t pos = 0; font != nullptr && !in_faces && pos < shown.size();) {
    if (static_cast<unsigned char>(shown[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(shown, pos);
    if (c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) note_missing_glyph_drawn(c);
  }
  if (!i18n::recording_drawn_texts()) return;
  const char* name = font != nullptr && font->ConfigData != nullptr ? font->ConfigData->Name : "";
  if (!line) line = box;
  i18n::note_drawn(text, i18n::DrawnFace{size, name, overrun, box, line ? table_cell_of(*line) : std::nullopt, line});
}
void note_drawn_here(const ShownText& text) { note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize()); }

// How far a text spanning [min, max] runs past the sides of the clip rectangle
// it is drawn into, where part of it shows; a text wholly outside it (scrolled
// out of view) is not cut.
float clipped_overrun(const ImVec2& clip_min, const ImVec2& clip_max, const ImVec2& min, const ImVec2& max) {
  // A window that fits itself to its content is laid out unseen first.
  if (const ImGuiWindow* window = ImGui::GetCurrentWindowRead(); window != nullptr && (window->Hidden || window->SkipItems)) {
    return 0;
  }
  if (max.y <= clip_min.y || min.y >= clip_max.y || max.x <= clip_min.x || min.x >= clip_max.x) return 0;
  return i18n::overrun_of(min.x, max.x, clip_min.x, clip_max.x);
}
// The same for the label just drawn as the window's last item.
void note_drawn_item(const ShownText& text) {
  if (!i18n::recording_drawn_texts()) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float overrun = clipped_overrun(list->GetClipRectMin(), list->GetClipRectMax(), ImGui::GetItemRectMin(),
                                        ImGui::GetItemRectMax());
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize(), overrun, std::nullopt,
                i18n::DrawnBox{min.x, min.y, max.x, max.y});
}

// The same for a text spanning [left, right] across inside the last item:
// how far it runs past the item's own box short of `inset` on either side,
// or past the clip rectangle the item is drawn into, whichever is more.
// (`top`: where the text's line starts down, when not at the item's top.)
void note_drawn_in_item(const ShownText& text, float left, float right, float inset,
                        std::optional<float> top = std::nullopt) {
  if (!i18n::recording_drawn_texts()) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  float overrun = clipped_overrun(list->GetClipRectMin(), list->GetClipRectMax(), ImVec2(left, min.y), ImVec2(right, max.y));
  if (overrun == 0 && max.x > min.x && ImGui::IsRectVisible(min, max)) {
    overrun = i18n::overrun_of(left, right, min.x + inset, max.x - inset);
  }
  const float line_top = top.value_or(min.y);
  note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize(), overrun, std::nullopt,
                i18n::DrawnBox{left, line_top, right, line_top + ImGui::GetTextLineHeight()});
}

// Notes the label of the button just drawn, inside its padding as the
// toolkit places it (from the padding's start when it is too wide).
void note_drawn_button_label(const ShownText& text) {
  const float inset = ImGui::GetStyle().FramePadding.x;
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float w = text_width(text), room = max.x - min.x - 2 * inset;
  const float left = min.x + inset + std::max(0.0f, (room - w) * ImGui::GetStyle().ButtonTextAlign.x);
  note_drawn_in_item(text, left, left + w, inset);
}
// The same for the label after a check box's or radio button's square.
void note_drawn_after_square(const ShownText& text) {
  const float left = label_after_square().x;
  note_drawn_in_item(text, left, left + text_width(text), 0);
}

int g_metrics_depth = 0;
constexpr float kWidgetHeight = 26.0f;
// A table cell's padding across and down at 100 %, the toolkit's own.
constexpr float kCellPaddingX = 4.0f, kCellPaddingY = 2.0f;

}  // namespace

int push_widget_metrics() {
  const float z = ImGui::GetIO().FontGlobalScale;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6 * z, 4 * z));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(6 * z, std::max(3 * z, (kWidgetHeight * z - ImGui::GetFontSize()) / 2)));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kCellPaddingX * z, kCellPaddingY * z));
  ++g_metrics_depth;
  return 3;
}

void pop_widget_metrics(int pushed) {
  ImGui::PopStyleVar(pushed);
  --g_metrics_depth;
}

float widget_min_height() { return g_metrics_depth > 0 ? kWidgetHeight * ImGui::GetIO().FontGlobalScale : 0.0f; }

float selectable_row_pitch() {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  return std::max(ImGui::GetTextLineHeight(), widget_min_height() - spacing) + spacing;
}

void align_text_to_selectable_row() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  // As `selectable` sizes its row and centres its text in it.
  const float line = ImGui::GetTextLineHeight();
  const float row = std::max(line, widget_min_height() - ImGui::GetStyle().ItemSpacing.y);
  window->DC.CurrLineSize.y = std::max(window->DC.CurrLineSize.y, row);
  window->DC.CurrLineTextBaseOffset = std::max(window->DC.CurrLineTextBaseOffset, (row - line) * 0.5f);
}

std::string widget_label(const ShownText& text, std::string_view id) {
  std::string label(Visual(text.shown()).view());
  label += "###";
  label += label_identity(text, id);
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
  const bool in_faces = drawn_text_in_faces(text.shown());
  if (in_faces) {
    draw_label(list, font, size, x, y, colour, text.shown());
  } else {
    list->AddText(font, size, ImVec2(x, y), colour, v.begin(), v.end());
  }
  float overrun = 0;
  std::optional<i18n::DrawnBox> box;
  if (i18n::recording_drawn_texts()) {
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, v.begin(), v.end());
    if (in_faces) extent.x = interface_faces_width(font, size, text.shown());
    overrun = clipped_overrun(list->GetClipRectMin(), list->GetClipRectMax(), ImVec2(x, y),
                              ImVec2(x + extent.x, y + extent.y));
    box = i18n::DrawnBox{x, y, x + extent.x, y + extent.y};
  }
  note_drawn_in(text, font, size, overrun, box, std::nullopt, in_faces);
}

namespace {

// Whether the text holds Chinese, Japanese or Korean letters, which no
// spaces part: the toolkit's wrapping, which breaks only at spaces, leaves
// their lines as long or as short as the spaces that happen to stand in them.
bool has_east_asian_letters(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void text_wrapped_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text, float wrap_width) {
  // The widest line drawn, told with the text: how far it runs past the wrap width.
  float widest = 0;
  if (interface_text_in_faces(text.shown())) {
    // Broken where the text may be broken and never inside a cluster, each
    // line placed by the shaper in its paragraph's direction.
    const WrappedLabel wrapped = wrapped_label(text.shown(), wrap_width);
    widest = wrapped.width;
    if (colour != 0) draw_wrapped_label(list, ImVec2(x, y), wrapped, colour);
  } else if (has_east_asian_letters(text.shown()) && wrap_width > 0) {
    // The toolkit breaks only at spaces: these lines are broken by the
    // program's line breaker, between the characters where it allows.
    const std::string_view whole = text.shown();
    const auto measure = [](std::string_view piece) { return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x; };
    for (const LabelLine& line : label_lines(whole, wrap_width, measure)) {
      const std::string_view piece = whole.substr(line.begin, line.end - line.begin);
      list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, y), colour, piece.data(), piece.data() + piece.size());
      widest = std::max(widest, measure(piece));
      y += ImGui::GetFontSize();
    }
  } else {
    const Visual v(text.shown());
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, y), colour, v.begin(), v.end(), wrap_width);
    widest = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, wrap_width, v.begin(), v.end()).x;
  }
  note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize(),
                wrap_width > 0 ? i18n::overrun_of(x, x + widest, x, x + wrap_width) : 0.0f);
}

float text_width(const ShownText& text) {
  if (interface_text_in_faces(text.shown())) return shaped_width_here(text.shown());
  const Visual v(text.shown());
  return ImGui::CalcTextSize(v.begin(), v.end()).x;
}

ShownText within_width(const ShownText& text, float width) {
  if (text_width(text) <= width) return text;
  // The longest start of whole character clusters that fits with the
  // ellipsis after it, found by halving (the widths grow with the start).
  const std::string_view whole = text.shown();
  const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(whole);
  const auto cut = [&](std::size_t n) { return std::string(whole.substr(0, clusters[n])) + "\u2026"; };
  std::size_t low = 0, high = clusters.size() - 1;
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (text_width(reshown(text, cut(mid))) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return reshown(text, cut(low));
}

namespace {

float piece_width(ImFont* font, float size, std::string_view text) {
  if (drawn_text_in_faces(text)) return interface_faces_width(font, size, text);
  const Visual v(text);
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, v.begin(), v.end()).x;
}

}  // namespace

float text_width(ImFont* font, float size, const ShownText& text) {
  if (font == nullptr) font = ImGui::GetFont();
  return piece_width(font, size > 0 ? size : ImGui::GetFontSize(), text.shown());
}

std::vector<ShownText> text_lines(ImFont* font, float size, const ShownText& text, float width) {
  if (font == nullptr) font = ImGui::GetFont();
  if (!(size > 0)) size = ImGui::GetFontSize();
  const std::string_view whole = text.shown();
  if (piece_width(font, size, whole) <= width && whole.find('\n') == std::string_view::npos) return {text};
  std::vector<ShownText> out;
  const auto measure = [&](std::string_view piece) { return piece_width(font, size, piece); };
  for (const LabelLine& line : label_lines(whole, width, measure)) {
    out.push_back(reshown(text, label_line_text(whole, line)));
  }
  if (out.empty()) out.push_back(text);
  return out;
}

namespace {

// `shaped`: whether a Hebrew, Arabic or Thai text may be drawn as the
// shaper places it (not when the toolkit wraps it).
void label_line(const ShownText& text, bool shaped) {
  const Visual v(text.shown());
  // A dialog's texts are told of too (faint ones as such), so that what a
  // dialog says can be read and checked, not only what it lets one press.
  const bool faint = ImGui::GetColorU32(ImGuiCol_Text) == ImGui::GetColorU32(ImGuiCol_TextDisabled);
  if (!shaped) {
    ImGui::TextUnformatted(v.begin(), v.end());
    note_control(text, DialogControl::Kind::Text, faint);
    note_drawn_item(text);
    return;
  }
  ShapedLabel drawn(text.shown());
  ImGui::TextUnformatted(v.begin(), v.end());
  drawn.draw_at(ImGui::GetItemRectMin());
  note_control(text, DialogControl::Kind::Text, faint);
  note_drawn_item(text);
}

// A dot, comma, semicolon, "!" or "?" with a letter or digit straight
// after it, as in a file's name or a number: no place for a line break.
bool has_punctuation_inside_a_word(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c != '.' && c != ',' && c != ';' && c != '!' && c != '?') continue;
    const unsigned char next = static_cast<unsigned char>(text[i + 1]);
    if (std::isalnum(next) != 0 || next >= 0x80) return true;
  }
  return false;
}

// A label broken by the program's line breaker (East Asian letters between
// their characters, never before a closing mark) to fit `room`, its lines
// drawn by the toolkit one under the other and told of as one text.
void label_lines_broken_here(const ShownText& text, float room) {
  const Visual v(text.shown());
  const bool faint = ImGui::GetColorU32(ImGuiCol_Text) == ImGui::GetColorU32(ImGuiCol_TextDisabled);
  const auto measure = [](std::string_view piece) { return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x; };
  const std::string_view whole = text.shown();
  ImGui::BeginGroup();
  // The lines a line apart, as the toolkit sets the lines of one wrapped text.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  for (const LabelLine& line : label_lines(whole, room, measure)) {
    const std::string_view piece = whole.substr(line.begin, line.end - line.begin);
    if (piece.empty()) {
      ImGui::Dummy(ImVec2(0, ImGui::GetTextLineHeight()));
    } else {
      ImGui::TextUnformatted(piece.data(), piece.data() + piece.size());
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  note_control(text, DialogControl::Kind::Text, faint);
  note_drawn_item(text);
}

}  // namespace

void label(const ShownText& text) { label_line(text, true); }

void field_label(const ShownText& text) {
  ImGui::AlignTextToFramePadding();
  label_line(text, true);
}

void label_disabled(const ShownText& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  label(text);
  ImGui::PopStyleColor();
}

void label_wrapped(const ShownText& text, float wrap_width) {
  // The wrap position is a point of the window (0: its right edge).
  const float wrap_at = wrap_width > 0 ? wrap_width : ImGui::GetContentRegionMax().x;
  const float room = wrap_at - ImGui::GetCursorPosX();
  // The toolkit would break such a text inside its words too (after the
  // dot of a file's name, "groceries." / "xlsx?"): the program's line
  // breaker lays out its lines instead.
  if (!interface_text_in_faces(text.shown()) &&
      (has_east_asian_letters(text.shown()) || has_punctuation_inside_a_word(text.shown())) && text_width(text) > room) {
    label_lines_broken_here(text, std::max(room, 1.0f));
    return;
  }
  if (!interface_text_in_faces(text.shown()) || text_width(text) <= room) {
    ImGui::PushTextWrapPos(wrap_width);
    label_line(text, true);
    ImGui::PopTextWrapPos();
    return;
  }
  // A shaped text that reaches the wrap position: its lines laid out as
  // the toolkit lays out a text item, from the line's text baseline.
  note_drawn_here(text);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const WrappedLabel wrapped = wrapped_label(text.shown(), std::max(room, 1.0f));
  const ImVec2 at(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
  const ImVec2 size(wrapped.width, ImGui::GetFontSize() * static_cast<float>(wrapped.lines.size()));
  ImGui::ItemSize(size, 0.0f);
  if (!ImGui::ItemAdd(ImRect(at, ImVec2(at.x + size.x, at.y + size.y)), 0)) return;
  draw_wrapped_label(window->DrawList, at, wrapped);
}

void label_disabled_wrapped(const ShownText& text, float wrap_width) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  label_wrapped(text, wrap_width);
  ImGui::PopStyleColor();
}

bool button(const ShownText& text, std::string_view id, float width, float height) {
  ShapedLabel shaped(text.shown());
  const bool pressed = ImGui::Button(widget_label(text, id).c_str(), ImVec2(width, height));
  if (shaped.on()) draw_button_label(shaped, ImGui::GetStyle().FramePadding);
  note_control(text);
  note_drawn_button_label(text);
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
  note_drawn_button_label(text);
  return pressed;
}

namespace {

// The width a check box's label has left on its line, when it is to be
// wrapped there: not in a window or a table column that fits itself to what
// it holds (the label would hold it narrow), nor where the row scrolls across.
std::optional<float> check_box_label_room() {
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  if (window == nullptr || window->SkipItems || window->AutoFitFramesX > 0) return std::nullopt;
  if ((window->Flags & (ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_HorizontalScrollbar)) != 0)
    return std::nullopt;
  if (const ImGuiTable* table = ImGui::GetCurrentTable(); table != nullptr && table->InnerWindow == window)
    return std::nullopt;
  return ImGui::GetContentRegionAvail().x - ImGui::GetFrameHeight() - ImGui::GetStyle().ItemInnerSpacing.x;
}

// A check box whose label is broken into `lines` (of the label's text),
// the square at the first line and the others under the label's start; the
// whole label is the toolkit's item, so a click on any line toggles it and
// the item is as tall as its lines.
bool wrapped_checkbox(const ShownText& text, bool* on, std::string_view id, const std::vector<LabelLine>& lines) {
  const std::string_view whole = text.shown();
  const bool in_faces = interface_text_in_faces(whole);
  std::string shown;
  std::vector<std::string> pieces;
  for (const LabelLine& line : lines) {
    pieces.push_back(in_faces ? label_line_text(whole, line) : std::string(whole.substr(line.begin, line.end - line.begin)));
    if (!shown.empty()) shown += '\n';
    shown += in_faces ? std::string(pieces.back()) : std::string(Visual(pieces.back()).view());
  }
  shown += "###";
  shown += label_identity(text, id);
  // A label the shaper draws: the toolkit lays it out in the colour of nothing.
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  if (in_faces) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
  const bool changed = ImGui::Checkbox(shown.c_str(), on);
  if (in_faces) ImGui::PopStyleColor();
  float widest = 0;
  ImVec2 at = label_after_square();
  for (const std::string& piece : pieces) {
    const Visual v(piece);
    const float width = in_faces ? shaped_width_here(piece) : ImGui::CalcTextSize(v.begin(), v.end()).x;
    widest = std::max(widest, width);
    if (in_faces) draw_shaped_here(ImGui::GetWindowDrawList(), at, piece, nullptr, nullptr, colour);
    at.y += ImGui::GetFontSize();
  }
  note_control(text, DialogControl::Kind::CheckBox, *on);
  if (i18n::recording_drawn_texts()) {
    // The label told of as one text, its box round all its lines.
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 first = label_after_square();
    const ImVec2 end(first.x + widest, first.y + ImGui::GetFontSize() * static_cast<float>(pieces.size()));
    note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize(),
                  clipped_overrun(list->GetClipRectMin(), list->GetClipRectMax(), ImVec2(first.x, min.y), ImVec2(end.x, max.y)),
                  std::nullopt, i18n::DrawnBox{first.x, first.y, end.x, end.y});
  }
  return changed;
}

}  // namespace

bool checkbox(const ShownText& text, bool* on, std::string_view id) {
  if (const std::optional<float> room = check_box_label_room(); room && *room > 0 && text_width(text) > *room) {
    const bool in_faces = interface_text_in_faces(text.shown());
    const auto measure = [in_faces](std::string_view piece) {
      if (in_faces) return shaped_width_here(piece);
      const Visual v(piece);
      return ImGui::CalcTextSize(v.begin(), v.end()).x;
    };
    const std::vector<LabelLine> lines = label_lines(text.shown(), *room, measure);
    if (lines.size() > 1) return wrapped_checkbox(text, on, id, lines);
  }
  ShapedLabel shaped(text.shown());
  const bool changed = ImGui::Checkbox(widget_label(text, id).c_str(), on);
  if (shaped.on()) shaped.draw_at(label_after_square());
  note_control(text, DialogControl::Kind::CheckBox, *on);
  note_drawn_after_square(text);
  return changed;
}

bool radio_button(const ShownText& text, bool on, std::string_view id) {
  ShapedLabel shaped(text.shown());
  const bool pressed = ImGui::RadioButton(widget_label(text, id).c_str(), on);
  if (shaped.on()) shaped.draw_at(label_after_square());
  note_control(text, DialogControl::Kind::RadioButton, on);
  note_drawn_after_square(text);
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
  const float align_y = ImGui::GetStyle().SelectableTextAlign.y;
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
  // A row spanning a table's columns is reached where its text starts.
  const bool spans = (flags & ImGuiSelectableFlags_SpanAllColumns) != 0;
  note_control(text, DialogControl::Kind::Row, selected, spans ? std::optional<float>(text_left + 1) : std::nullopt);
  // The text's line, half the spacing below the row's top, placed in the
  // rest of the row as the selectable aligns it.
  const float row_top = ImGui::GetItemRectMin().y + std::floor(ImGui::GetStyle().ItemSpacing.y * 0.5f);
  const float text_top = row_top + std::max(0.0f, (height > 0 ? height : ImGui::GetTextLineHeight()) -
                                                      ImGui::GetTextLineHeight()) * align_y;
  note_drawn_in_item(text, text_left, text_left + text_width(text), 0, text_top);
  // A row of a combo box's open list: its text against the room the row gives it.
  if (i18n::recording_drawn_texts()) {
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    if (window != nullptr && std::string_view(window->Name).starts_with("##Combo_"))
      note_combo_list_row(text, text_left);
  }
  return pressed;
}

void note_combo_list_row(const ShownText& text, float text_left, const ShownText* chosen) {
  // Every row counts, scrolled out of the list's sight or not: each is as
  // wide as the list, and the widest may be chosen.
  if (!i18n::recording_drawn_texts()) return;
  const float width = text_width(text);
  i18n::note_combo_row(text.shown(), width, ImGui::GetItemRectMax().x - text_left,
                       chosen != nullptr ? text_width(*chosen) : width);
}

bool begin_menu(const ShownText& text, std::string_view id) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems || window->DC.LayoutType != ImGuiLayoutType_Vertical) {
    note_drawn_here(text);
    return ImGui::BeginMenu(widget_label(text, id).c_str());
  }
  // The row and where its label goes (the label column's offset, on the
  // line's text baseline), taken before the toolkit draws it: an open
  // sub-menu is a window of its own, current once it has begun.
  const ImVec2 row_at = window->DC.CursorPos;
  const float row_right = row_at.x + ImGui::GetContentRegionAvail().x;
  const ImVec2 at(row_at.x + static_cast<float>(window->DC.MenuColumns.OffsetLabel),
                  row_at.y + window->DC.CurrLineTextBaseOffset);
  const float check_mark = std::floor(ImGui::GetFontSize() * 1.20f);
  const bool in_faces = interface_text_in_faces(text.shown());
  bool open = false;
  if (!in_faces) {
    open = ImGui::BeginMenu(widget_label(text, id).c_str());
  } else {
    // The menu's label column counts the shaped label (as the toolkit
    // counts its own), and the label goes where the toolkit puts one.
    (void)window->DC.MenuColumns.DeclColumns(0.0f, shaped_width_here(text.shown()), 0.0f, check_mark);
    ImDrawList* list = window->DrawList;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    open = ImGui::BeginMenu(hidden_label(text, id).c_str());
    draw_label(list, font, size, at.x, at.y, colour, text.shown());
  }
  // The caption's line, told as a menu row's is: how far it runs past the
  // row short of the sub-menu's arrow, or past what the menu shows.
  const float width = text_width(text);
  float overrun = 0;
  if (!window->Hidden) {
    const float room_right = std::min(row_right - check_mark, window->ClipRect.Max.x);
    overrun = i18n::overrun_of(at.x, at.x + width, std::max(row_at.x, window->ClipRect.Min.x), room_right);
  }
  note_drawn_in(text, ImGui::GetFont(), ImGui::GetFontSize(), overrun, std::nullopt,
                i18n::DrawnBox{at.x, at.y, at.x + width, at.y + ImGui::GetTextLineHeight()});
  return open;
}

namespace {

// The slider just drawn as a control of the open dialog, named by its label
// and showing its value through `format`, where its track lies (`width`
// from the item's left) when a click would reach it.
void note_slider(const ShownText& text, float width, const char* format, float value) {
  const ImVec2 at = ImGui::GetItemRectMin();
  const float height = ImGui::GetItemRectSize().y;
  const ImVec2 centre(at.x + width / 2, at.y + height / 2);
  if (!ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1))) return;
  char shown[64];
  std::snprintf(shown, sizeof shown, format, static_cast<double>(value));
  note_dialog_control(text.shown(), at.x, at.y, width, height, DialogControl::Kind::Slider, false,
                      ImGui::IsItemFocused() || ImGui::IsItemActive(), shown);
}

}  // namespace

bool slider_float(const ShownText& text, float* value, float min, float max, const char* format,
                  std::string_view id) {
  note_drawn_here(text);
  const float track = ImGui::CalcItemWidth();
  if (!interface_text_in_faces(text.shown())) {
    const bool changed = ImGui::SliderFloat(widget_label(text, id).c_str(), value, min, max, format);
    note_slider(text, track, format, *value);
    return changed;
  }
  // The label right of the frame, on its padding, counted into the item as
  // the toolkit counts its own.
  const bool changed = ImGui::SliderFloat(hidden_label(text, id).c_str(), value, min, max, format);
  note_slider(text, track, format, *value);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 frame_min = ImGui::GetItemRectMin(), frame_max = ImGui::GetItemRectMax();
  const ImVec2 at(frame_max.x + style.ItemInnerSpacing.x, frame_min.y + style.FramePadding.y);
  draw_shaped_here(ImGui::GetWindowDrawList(), at, text.shown());
  const float right = at.x + shaped_width_here(text.shown());
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorPosPrevLine.x = std::max(window->DC.CursorPosPrevLine.x, right);
  window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, right);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  g.LastItemData.Rect.Max.x = std::max(g.LastItemData.Rect.Max.x, right);
  return changed;
}

void table_column(const ShownText& text, std::string_view id, int flags, float width) {
  if (ImGuiTable* table = ImGui::GetCurrentTable(); table != nullptr) {
    std::vector<std::string>& labels = table_labels()[table->ID];
    const auto column = static_cast<std::size_t>(table->DeclColumnsCount);
    if (labels.size() <= column) labels.resize(column + 1);
    labels[column] = text.shown();
  }
  ImGui::TableSetupColumn(widget_label(text, id).c_str(), flags, width);
  note_drawn_here(text);
}

void table_headers_row() {
  ImGuiTable* table = ImGui::GetCurrentTable();
  const auto found = table != nullptr ? table_labels().find(table->ID) : table_labels().end();
  const bool shaped = found != table_labels().end() &&
                      std::any_of(found->second.begin(), found->second.end(),
                                  [](const std::string& l) { return interface_text_in_faces(l); });
  if (!shaped) {
    ImGui::TableHeadersRow();
    return;
  }
  // The toolkit's header row, with the shaped labels drawn by the shaper.
  const float row_top = ImGui::GetCursorScreenPos().y;
  const float row_height = ImGui::TableGetHeaderRowHeight();
  ImGui::TableNextRow(ImGuiTableRowFlags_Headers, row_height);
  if (table->HostSkipItems) return;
  const int columns = ImGui::TableGetColumnCount();
  const std::vector<std::string>& labels = found->second;
  for (int c = 0; c < columns; ++c) {
    if (!ImGui::TableSetColumnIndex(c)) continue;
    const bool unlabelled = (ImGui::TableGetColumnFlags(c) & ImGuiTableColumnFlags_NoHeaderLabel) != 0;
    const char* name = unlabelled ? "" : ImGui::TableGetColumnName(c);
    ImGui::PushID(table->InstanceCurrent * table->ColumnsCount + c);
    const auto at = static_cast<std::size_t>(c);
    if (!unlabelled && at < labels.size() && interface_text_in_faces(labels[at])) {
      shaped_header(table, c, name, labels[at]);
    } else {
      ImGui::TableHeader(name);
    }
    ImGui::PopID();
  }
  // The table's menu opens from right of the last column too.
  const float y = ImGui::GetMousePos().y;
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::TableGetHoveredColumn() == columns && y >= row_top &&
      y < row_top + row_height) {
    ImGui::TableOpenContextMenu(-1);
  }
}

bool collapsing_header(const ShownText& text, std::string_view id) {
  if (!interface_text_in_faces(text.shown())) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int first = list->VtxBuffer.Size;
    const bool open = ImGui::CollapsingHeader(widget_label(text, id).c_str());
    if (ImGui::IsItemVisible()) {
      note_toolkit_label(list, first, ImGui::GetFont(), Visual(text.shown()).view());
    }
    note_control(text, DialogControl::Kind::Section, open);
    note_drawn_here(text);
    return open;
  }
  // The label right of the arrow on the frame's padding, cut at the
  // frame's end; the header's width counts it as the toolkit counts its own.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const float size = ImGui::GetFontSize();
  const ImVec2 start = window->DC.CursorPos;
  const ImVec2 at(start.x + size + padding.x * 3, start.y + std::max(padding.y, window->DC.CurrLineTextBaseOffset));
  const float width = shaped_width_here(text.shown());
  const bool open = ImGui::CollapsingHeader(hidden_label(text, id).c_str());
  window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, start.x + size + width + padding.x * 2);
  if (ImGui::IsItemVisible()) {
    const ImVec2 frame_max = ImGui::GetItemRectMax();
    draw_shaped_here(window->DrawList, at, text.shown(), &at, &frame_max);
  }
  note_control(text, DialogControl::Kind::Section, open);
  note_drawn_here(text);
  return open;
}

bool begin_combo(std::string_view id, const ShownText& preview) {
  const std::string hidden = "##" + std::string(id);
  const std::string shown(Visual(preview.shown()).view());
  i18n::DrawnBox room;
  {
    // The choice shows inside the frame's padding, left of the arrow: a
    // longer one is cut there.
    const ImVec2 from = ImGui::GetCursorScreenPos();
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const float right = from.x + ImGui::CalcItemWidth() - ImGui::GetFrameHeight();
    const float left = from.x + pad.x;
    const ImVec2 top(left, from.y), bottom(right, from.y + ImGui::GetFrameHeight());
    const float overrun = clipped_overrun(top, bottom, top, ImVec2(left + shaped_width_here(preview.shown()), bottom.y));
    note_drawn_in(preview, ImGui::GetFont(), ImGui::GetFontSize(), overrun);
    room = i18n::DrawnBox{left, top.y, right, bottom.y};
  }
  // Told after the list is begun: its rows follow.
  const auto noted = [&](bool open) {
    if (i18n::recording_drawn_texts()) i18n::note_combo(id, room, shaped_width_here(preview.shown()), open);
    return open;
  };
  if (!interface_text_in_faces(preview.shown())) return noted(ImGui::BeginCombo(hidden.c_str(), shown.c_str()));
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
  draw_label(list, font, size, at.x + padding.x, at.y + padding.y, colour, preview.shown());
  list->PopClipRect();
  return noted(open);
}

void item_tooltip(const ShownText& text) {
  // The tip names the dialog's last control for assistive tools (a button
  // showing only a symbol has no other name).
  note_dialog_control_tip(text.shown());
  if (ImGui::IsItemHovered() && !text.shown().empty()) tooltip(text);
}

namespace {
// Notes where the hover tip being drawn lies, once it is laid out and shown,
// and where its text went (the item just drawn).
void note_tip_window(const ShownText& text) {
  if (!i18n::recording_drawn_texts()) return;
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  if (window == nullptr || window->Hidden || window->SkipItems) return;
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  i18n::note_shown_tip(text.shown(),
                       i18n::DrawnBox{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x,
                                      window->Pos.y + window->Size.y},
                       {i18n::DrawnBox{min.x, min.y, max.x, max.y}});
}
}  // namespace

void tooltip(const ShownText& text) {
  if (interface_text_in_faces(text.shown())) {
    ImGui::BeginTooltip();
    label(text);
    note_tip_window(text);
    ImGui::EndTooltip();
    return;
  }
  // As the toolkit's own one-text tip: it takes the place of an earlier tip
  // of the same frame.
  const Visual v(text.shown());
  ImGui::BeginTooltipEx(ImGuiTooltipFlags_OverridePreviousTooltip, ImGuiWindowFlags_None);
  ImGui::TextUnformatted(v.begin(), v.end());
  note_drawn_here(text);
  note_tip_window(text);
  ImGui::EndTooltip();
}

std::string window_title(const ShownText& text, std::string_view id) {
  note_drawn_here(text);
  return interface_text_in_faces(text.shown()) ? hidden_label(text, id) : widget_label(text, id);
}

void draw_window_title(const ShownText& text, bool closable) {
  if (!interface_text_in_faces(text.shown())) return;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if ((window->Flags & ImGuiWindowFlags_NoTitleBar) != 0) return;
  // Where the toolkit puts a title: inside the bar's padding, centred
  // down, left of the close button; drawn over the bar, outside the
  // window's own clip rectangle.
  const ImRect bar = window->TitleBarRect();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float size = ImGui::GetFontSize();
  const float button = closable ? size + style.ItemInnerSpacing.x : 0.0f;
  const ImVec2 at(bar.Min.x + style.FramePadding.x, bar.Min.y + (bar.GetHeight() - size) / 2);
  const ImVec2 clip_max(bar.Max.x - style.FramePadding.x - button, bar.Max.y);
  window->DrawList->PushClipRect(ImVec2(at.x, bar.Min.y), clip_max, false);
  draw_label(window->DrawList, ImGui::GetFont(), size, at.x, at.y, ImGui::GetColorU32(ImGuiCol_Text), text.shown());
  window->DrawList->PopClipRect();
}

}  // namespace tabloom::gui::ui
