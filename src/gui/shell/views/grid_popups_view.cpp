// The grid's popups on the foreground draw list: a menu frame with its
// rows (the one under the pointer or the arrow keys marked), the validation
// list, the list button of the active cell and the input-message tip.
#include "gui/shell/internal/grid_popups_view.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/shown_text.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/popup_shadow.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/state/internal/edit_session.h"
#include "gui/widgets/internal/interface_palette.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/recording_painter.h"

namespace tabloom::gui {

namespace {

// One frame of the grid's popups: what they read, the palette's mode, and
// whether a dialog is open (the sheet's tips and buttons hide under it).
struct PopupsFrame {
  const grid::popups::PopupScene& scene;
  bool dark = false;
  bool dialog_open = false;
};

// The popups' colours: the interface palette's roles, so that a menu over
// the sheet reads as the toolkit's own menus do in either interface.
struct PopupColours {
  ImU32 fill, outline, separator, text, hover, shadow, field, field_line, faint, glyph, mark, button;
};

PopupColours popup_colours(const Palette& p) {
  return PopupColours{im_colour(p.window_bg),     im_colour(p.input_border), im_colour(p.separator),
                      im_colour(p.text),          im_colour(p.hover),        im_colour(p.shadow),
                      im_colour(p.input_bg),      im_colour(p.input_border), im_colour(p.text_disabled),
                      im_colour(p.text_secondary), im_colour(p.accent),      im_colour(p.chrome_bg)};
}

bool right_to_left_sheet(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
  return s != nullptr && s->right_to_left;
}

// The room the popup's interface texts need from a row's left edge: where
// the text starts (indent, tree button, check box, sort arrow), its width
// and a margin after it. Cell contents (a filter's values) widen nothing.
float popup_label_room(const std::vector<grid::popups::MenuEntry>& entries, float pt) {
  const float space = ui::text_width(ui::as_is(" ", ui::AsIs::Symbol));
  float room = 0.0f;
  grid::popups::PopupRow row;
  row.pixels_per_point = pt;
  for (const grid::popups::MenuEntry& entry : entries) {
    if (entry.separator() || entry.as_is || entry.action == "filter:search") continue;
    float x = grid::popups::row_content_left(row, entry);
    if (entry.checked) x += 18.0f * pt;
    if (entry.action == "filter:sortAscending" || entry.action == "filter:sortDescending") {
      x += ui::text_width(ui::as_is("\xE2\x86\x91", ui::AsIs::Symbol)) + 2.0f * space;
    }
    room = std::max(room, x + ui::text_width(ui::tr(entry.key.empty() ? entry.label : entry.key)) + 12.0f * pt);
  }
  return room;
}

void draw_open_popup(const PopupsFrame& pops, ImDrawList* dl) {
  const float pt = ImGui::GetIO().FontGlobalScale;
  if (pops.scene.view.grid.popups.open) {
    grid::popups::GridPopup& measured = *pops.scene.view.grid.popups.open;
    measured.pixels_per_point = pt;
    measured.line_height = ImGui::GetTextLineHeight();
    if (measured.kind != grid::popups::PopupKind::ValidationList)
      measured.label_room = popup_label_room(grid::popups::open_popup_entries(pops.scene), pt);
  }
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(pops.scene);
  if (!layout) {
    pops.scene.view.grid.popup_rect.reset();
    return;
  }
  const grid::popups::GridPopup& open = *pops.scene.view.grid.popups.open;
  const bool list = open.kind == grid::popups::PopupKind::ValidationList;
  const i18n::TextScreen screen(list ? "Validation list" : "Grid menu");
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(pops.scene);
  const view::RectF& f = layout->frame;
  pops.scene.view.grid.popup_rect = f;
  const Palette& palette = Palette::of(pops.dark);
  const PopupColours c = popup_colours(palette);
  paint_popup_shadow(dl, f.left, f.top, f.right, f.bottom, 3.0f, palette.shadow, pt);
  dl->AddRectFilled(ImVec2(f.left, f.top), ImVec2(f.right, f.bottom), c.fill, 3.0f);
  dl->AddRect(ImVec2(f.left, f.top), ImVec2(f.right, f.bottom), c.outline, 3.0f);
  dl->PushClipRect(ImVec2(f.left, f.top), ImVec2(f.right, f.bottom), true);
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  // Rows of the scrolling part are cut at its edges.
  struct RegionClip {
    ImDrawList* dl;
    bool on;
    RegionClip(ImDrawList* d, const std::optional<view::RectF>& region, bool scrolled) : dl(d), on(scrolled && region) {
      if (on) dl->PushClipRect(ImVec2(region->left, region->top), ImVec2(region->right, region->bottom), true);
    }
    ~RegionClip() {
      if (on) dl->PopClipRect();
    }
  };
  for (const grid::popups::PopupRow& row : layout->rows) {
    const view::RectF& r = row.rect;
    const RegionClip clip(dl, layout->region, row.scrolled);
    if (row.separator) {
      const float y = (r.top + r.bottom) / 2;
      dl->AddLine(ImVec2(r.left + 6 * pt, y), ImVec2(r.right - 6 * pt, y), c.separator);
      continue;
    }
    const bool hovered = r.contains(view::PointF{pointer.x, pointer.y}) &&
                         (!row.scrolled || layout->region->contains(view::PointF{pointer.x, pointer.y}));
    const bool caption = row.index < entries.size() &&
                         (entries[row.index].action == "filter:caption" || entries[row.index].action == "filter:search");
    if (!caption && (hovered || open.highlighted == row.index)) dl->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), c.hover, 2.0f);
    if (row.index >= entries.size()) continue;
    const grid::popups::MenuEntry& entry = entries[row.index];
    const float y = r.top + (r.height() - ImGui::GetTextLineHeight()) / 2;
    float x = list ? r.left + 6.0f * pt : grid::popups::row_content_left(row, entry);
    if (const std::optional<view::RectF> b = grid::popups::expand_button_rect(row, entry)) {
      // A tree node's button: a triangle pointing down when open, to the side when closed.
      const float cx = (b->left + b->right) / 2, cy = (b->top + b->bottom) / 2;
      const ImU32 ink = c.glyph;
      if (*entry.expanded) {
        dl->AddTriangleFilled(ImVec2(cx - 4 * pt, cy - 2 * pt), ImVec2(cx + 4 * pt, cy - 2 * pt), ImVec2(cx, cy + 3 * pt), ink);
      } else if (right_to_left_sheet(pops.scene.view.engine)) {
        dl->AddTriangleFilled(ImVec2(cx + 2 * pt, cy - 4 * pt), ImVec2(cx + 2 * pt, cy + 4 * pt), ImVec2(cx - 3 * pt, cy), ink);
      } else {
        dl->AddTriangleFilled(ImVec2(cx - 2 * pt, cy - 4 * pt), ImVec2(cx - 2 * pt, cy + 4 * pt), ImVec2(cx + 3 * pt, cy), ink);
      }
    }
    if (entry.checked) {
      // A check box ahead of the label: ticked, empty, or a bar when partly chosen.
      const float cy = (r.top + r.bottom) / 2;
      dl->AddRectFilled(ImVec2(x, cy - 6 * pt), ImVec2(x + 12 * pt, cy + 6 * pt), c.field, 2.0f * pt);
      dl->AddRect(ImVec2(x, cy - 6 * pt), ImVec2(x + 12 * pt, cy + 6 * pt), c.glyph, 2.0f * pt);
      if (entry.mixed) {
        dl->AddRectFilled(ImVec2(x + 3 * pt, cy - 1.5f * pt), ImVec2(x + 9 * pt, cy + 1.5f * pt), c.mark);
      } else if (*entry.checked) {
        dl->AddLine(ImVec2(x + 2.5f * pt, cy), ImVec2(x + 5.0f * pt, cy + 3.5f * pt), c.mark, 2.0f * pt);
        dl->AddLine(ImVec2(x + 5.0f * pt, cy + 3.5f * pt), ImVec2(x + 10.0f * pt, cy - 3.5f * pt), c.mark, 2.0f * pt);
      }
      x += 18.0f * pt;
    }
    if (entry.action == "filter:search") {
      dl->AddRectFilled(ImVec2(r.left + 6 * pt, r.top + 1 * pt), ImVec2(r.right - 6 * pt, r.bottom - 1 * pt), c.field, 2.0f * pt);
      dl->AddRect(ImVec2(r.left + 6 * pt, r.top + 1 * pt), ImVec2(r.right - 6 * pt, r.bottom - 1 * pt), c.field_line, 2.0f * pt);
      if (entry.label.empty()) {
        ui::text_at(dl, r.left + 10 * pt, y, c.faint, ui::tr("Search"));
      } else {
        ui::text_at(dl, r.left + 10 * pt, y, c.text, ui::as_is(entry.label, ui::AsIs::CellContent));
      }
      continue;
    }
    if (entry.action == "filter:sortAscending" || entry.action == "filter:sortDescending") {
      // An arrow and two spaces ahead of the translated label.
      const ui::ShownText arrow =
          ui::as_is(entry.action == "filter:sortAscending" ? "\xE2\x86\x91" : "\xE2\x86\x93", ui::AsIs::Symbol);
      ui::text_at(dl, x, y, c.text, arrow);
      x += ui::text_width(arrow) + 2.0f * ui::text_width(ui::as_is(" ", ui::AsIs::Symbol));
    }
    const ui::ShownText label = list || entry.as_is ? ui::as_is(entry.label, ui::AsIs::CellContent)
                                                          : ui::tr(entry.key.empty() ? entry.label : entry.key);
    ui::text_at(dl, x, y, entry.disabled ? c.faint : c.text, label);
    if (entry.action == "filter:caption") ui::text_at(dl, x + 1, y, c.text, label);
  }
  if (layout->region && layout->max_scroll > 0.0f) {
    // Where the shown rows lie in the whole list: a thumb at the part's right edge.
    const view::RectF& g = *layout->region;
    const float total = g.height() + layout->max_scroll;
    const float length = std::max(g.height() * g.height() / total, 16.0f * pt);
    const float scroll = std::clamp(open.scroll, 0.0f, layout->max_scroll);
    const float top = g.top + (g.height() - length) * scroll / layout->max_scroll;
    dl->AddRectFilled(ImVec2(g.right - 6 * pt, top + 1), ImVec2(g.right - 2 * pt, top + length - 1), c.faint, 2.0f * pt);
  }
  dl->PopClipRect();
}

// A drop-down button on the sheet: the chrome's fill, outline and arrow.
void draw_drop_button(ImDrawList* dl, DrawListIconPainter& icons, const PopupColours& c, const view::RectF& b) {
  dl->AddRectFilled(ImVec2(b.left, b.top), ImVec2(b.right, b.bottom), c.button, 2.0f);
  dl->AddRect(ImVec2(b.left, b.top), ImVec2(b.right, b.bottom), c.outline, 2.0f);
  paint_icon(icons, IconRect{b.left + 3, b.top + 3, b.width() - 6, b.height() - 6}, Icon::ChevronDown,
             icon_colour(c.glyph));
}

// The list button beside the active cell, while no cell is edited.
void draw_list_button(const PopupsFrame& pops, ImDrawList* dl) {
  const engine::Document* doc = pops.scene.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<grid::GridViewport> v = grid::current_viewport(pops.scene.view);
  if (sheet == nullptr || !v || pops.scene.editing.cell_editor) return;
  const std::optional<view::RectF> logical = grid::popups::list_button_rect(*sheet, *v, doc->selection.active);
  if (!logical || !v->view_rect.contains(view::PointF{logical->left, logical->top})) return;
  const view::RectF b = v->mirror_rect(*logical);
  const view::RectF clip = v->mirror_rect(grid::popups::list_button_clip(*v, doc->selection.active));
  dl->PushClipRect(ImVec2(clip.left, clip.top), ImVec2(clip.right, clip.bottom), true);
  DrawListIconPainter icons(dl);
  draw_drop_button(dl, icons, popup_colours(Palette::of(pops.dark)), b);
  dl->PopClipRect();
}

// The widest line of each tip; the link tip wraps as a note's does.
constexpr float kInputMessageWidth = 220.0f;
constexpr float kNoteTipWidth = 240.0f;

// Tips are laid out by words in the interface font.
view::FontSpec tip_font() {
  view::FontSpec font;
  font.family.clear();
  font.size = ImGui::GetFontSize();
  return font;
}

// A laid-out tip painted over its shadow and recorded under its accessible node's identity.
void record_tip(grid::PointerHover& hovering, ImDrawList* dl, std::string id, const grid::popups::TipBox& tip,
                const view::FontSpec& font, const grid::popups::TipColours& colours, Rgba shadow) {
  paint_popup_shadow(dl, tip.box.left, tip.box.top, tip.box.right, tip.box.bottom, 0.0f, shadow,
                     ImGui::GetIO().FontGlobalScale);
  ImGuiPainter window(dl);
  view::RecordingPainter recorder(&window);
  grid::popups::paint_tip(recorder, tip, font, colours);
  if (i18n::recording_drawn_texts()) {
    // Told as the toolkit's tips are: the frame and the box of each line.
    const view::FontMetrics metrics = ImGuiTextMeasure().metrics(font);
    std::string text;
    std::vector<i18n::DrawnBox> lines;
    for (const grid::popups::TipLine& line : tip.lines) {
      text += (text.empty() ? "" : "\n") + line.text;
      lines.push_back(i18n::DrawnBox{line.origin.x, line.origin.y - metrics.ascent, line.origin.x + line.width,
                                     line.origin.y + metrics.descent});
    }
    i18n::note_shown_tip(text, i18n::DrawnBox{tip.box.left, tip.box.top, tip.box.right, tip.box.bottom},
                         std::move(lines));
  }
  hovering.drawn_tips.push_back(grid::PointerHover::DrawnTip{std::move(id), tip.box, std::move(recorder.shapes)});
}

// A tip is a toolkit tooltip in the interface's roles; a note's keeps the
// yellow of a sticky note, in the notice role that each interface gives it.
grid::popups::TipColours plain_tip_colours(const Palette& p) {
  return {view_colour(p.window_bg), view_colour(p.input_border), view_colour(p.separator), view_colour(p.text)};
}
grid::popups::TipColours note_tip_colours(const Palette& p) {
  return {view_colour(p.notices.warning_bg), view_colour(p.notices.warning_border),
          view_colour(p.notices.warning_border), view_colour(p.text)};
}

void draw_input_message(const PopupsFrame& pops, ImDrawList* dl) {
  const std::optional<grid::popups::InputMessage> m =
      grid::popups::input_message(pops.scene.view, pops.scene.editing);
  if (!m || pops.dialog_open) return;
  const i18n::TextScreen screen("Input message");
  std::vector<grid::popups::TipParagraph> paragraphs;
  if (!m->title.empty()) paragraphs.push_back(grid::popups::TipParagraph{m->title, true, false});
  paragraphs.push_back(grid::popups::TipParagraph{m->text, false, false});
  const Palette& palette = Palette::of(pops.dark);
  const view::FontSpec font = tip_font();
  const ImGuiTextMeasure measure;
  // Whole inside the window: moved left from its right edge, or above the
  // cell when it cannot hang below it.
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const grid::popups::TipBox tip = grid::popups::kept_beside_pointer(
      grid::popups::lay_out_tip(paragraphs, m->anchor, m->right_to_left, kInputMessageWidth, font, measure),
      view::PointF{m->anchor.x, m->cell_top + 2.0f}, view::RectF{0, 0, size.x, size.y});
  record_tip(pops.scene.view.grid.hovering, dl, "tip:input-message", tip, font, note_tip_colours(palette),
             palette.shadow);
}

void draw_cell_tips(const PopupsFrame& pops, ImDrawList* dl) {
  const std::optional<core::CellRef> hovered = pops.scene.view.grid.hovering.cell;
  const i18n::TextScreen screen("Cell tips");
  const Palette& palette = Palette::of(pops.dark);
  const ImVec2 window = ImGui::GetIO().DisplaySize;
  const view::RectF inside{0, 0, window.x, window.y};
  std::vector<view::RectF> shown;  // the note tips' boxes, which the link's tip keeps clear of
  for (const grid::popups::NoteTip& tip : grid::popups::note_tips(pops.scene.view, hovered)) {
    const view::FontSpec font = tip_font();
    const ImGuiTextMeasure measure;
    // Beside the cell's far side; where the window has no room for it there,
    // beside its near side running the other way; moved inside the window
    // as far as it still passes an edge.
    grid::popups::TipBox laid =
        grid::popups::lay_out_tip(tip.paragraphs, tip.anchor, tip.right_to_left, kNoteTipWidth, font, measure);
    view::PointF from = tip.callout_from, to = tip.callout_to;
    const auto passes = [&](const grid::popups::TipBox& t, bool leftwards) {
      return leftwards ? t.box.left < inside.left + 2.0f : t.box.right > inside.right - 2.0f;
    };
    if (passes(laid, tip.right_to_left)) {
      grid::popups::TipBox other = grid::popups::lay_out_tip(tip.paragraphs, tip.near_anchor, !tip.right_to_left,
                                                             kNoteTipWidth, font, measure);
      if (!passes(other, !tip.right_to_left)) {
        laid = std::move(other);
        from = tip.near_callout_from;
        to = tip.near_callout_to;
      }
    }
    laid = grid::popups::kept_inside(std::move(laid), inside);
    shown.push_back(laid.box);
    // The callout ends on the tip's edge where the tip moved.
    to = view::PointF{std::clamp(to.x, laid.box.left, laid.box.right), std::clamp(to.y, laid.box.top, laid.box.bottom)};
    dl->AddLine(ImVec2(from.x, from.y), ImVec2(to.x, to.y), im_colour(palette.text_secondary));
    record_tip(pops.scene.view.grid.hovering, dl, "tip:note:" + tip.cell.to_a1(), laid, font,
               tip.threaded ? plain_tip_colours(palette) : note_tip_colours(palette), palette.shadow);
  }
  if (const std::optional<std::string> link =
          grid::popups::link_tip(pops.scene.view.engine, pops.scene.editing, hovered);
      link && hovered) {
    // Beside the pointer as the program last saw it (moved by the window system or injected).
    const std::optional<view::PointF>& pointer = pops.scene.view.grid.hovering.pointer;
    const ImVec2 at = pointer ? ImVec2(pointer->x, pointer->y) : ImGui::GetIO().MousePos;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const view::FontSpec font = tip_font();
    const ImGuiTextMeasure measure;
    record_tip(pops.scene.view.grid.hovering, dl, "tip:link:" + hovered->to_a1(),
               grid::popups::kept_clear_of(grid::popups::link_tip_layout(*link, view::PointF{at.x, at.y},
                                                                         view::RectF{0, 0, size.x, size.y}, font, measure),
                                           shown, view::RectF{0, 0, size.x, size.y}),
               font, plain_tip_colours(palette), palette.shadow);
  }
}

// The options button after a fill drag, and its menu when open.
void draw_auto_fill(const PopupsFrame& pops, ImDrawList* dl) {
  const auto& s = pops.scene.view.grid.popups.auto_fill;
  if (!s) return;
  const std::optional<grid::GridViewport> v = page_layout::viewport_showing(pops.scene.view, s->target.end);
  if (!v) return;
  const std::optional<view::RectF> b = grid::popups::auto_fill_button_rect(*v, s->target);
  if (!b) return;
  const i18n::TextScreen screen("Auto fill options");
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const bool hovered = b->contains(view::PointF{pointer.x, pointer.y});
  const Palette& palette = Palette::of(pops.dark);
  const PopupColours c = popup_colours(palette);
  dl->AddRectFilled(ImVec2(b->left, b->top), ImVec2(b->right, b->bottom), s->menu_open || hovered ? c.hover : c.button, 2.0f);
  dl->AddRect(ImVec2(b->left, b->top), ImVec2(b->right, b->bottom), c.outline, 2.0f);
  // A small picture of cells, then the down arrow.
  dl->AddRect(ImVec2(b->left + 4, b->top + 5), ImVec2(b->left + 13, b->top + 16), c.mark);
  dl->AddLine(ImVec2(b->left + 4, b->top + 10.5f), ImVec2(b->left + 13, b->top + 10.5f), c.mark);
  dl->AddTriangleFilled(ImVec2(b->left + 15, b->top + 9), ImVec2(b->left + 21, b->top + 9), ImVec2(b->left + 18, b->top + 13),
                        c.glyph);
  if (hovered && !s->menu_open) {
    const ui::ShownText tip = ui::tr("Auto Fill Options");
    const float w = ui::text_width(tip) + 12.0f, h = ImGui::GetTextLineHeight() + 8.0f;
    paint_popup_shadow(dl, b->left, b->bottom + 4, b->left + w, b->bottom + 4 + h, 2.0f, palette.shadow,
                       ImGui::GetIO().FontGlobalScale);
    dl->AddRectFilled(ImVec2(b->left, b->bottom + 4), ImVec2(b->left + w, b->bottom + 4 + h), c.fill, 2.0f);
    dl->AddRect(ImVec2(b->left, b->bottom + 4), ImVec2(b->left + w, b->bottom + 4 + h), c.outline, 2.0f);
    ui::text_at(dl, b->left + 6, b->bottom + 8, c.text, tip);
  }
  if (!s->menu_open) return;
  const view::RectF m = grid::popups::auto_fill_menu_rect(*b, v->mirror_rect(v->cells_rect), v->right_to_left);
  paint_popup_shadow(dl, m.left, m.top, m.right, m.bottom, 3.0f, palette.shadow, ImGui::GetIO().FontGlobalScale);
  dl->AddRectFilled(ImVec2(m.left, m.top), ImVec2(m.right, m.bottom), c.fill, 3.0f);
  dl->AddRect(ImVec2(m.left, m.top), ImVec2(m.right, m.bottom), c.outline, 3.0f);
  const std::vector<view::RectF> rows = grid::popups::auto_fill_entry_rects(m);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const view::RectF& r = rows[i];
    if (r.contains(view::PointF{pointer.x, pointer.y}) || s->highlighted == i) {
      dl->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), c.hover, 2.0f);
    }
    const ui::ShownText label = ui::tr(grid::popups::auto_fill_choices()[i].label);
    ui::text_at(dl, r.left + 8, r.top + (r.height() - ImGui::GetTextLineHeight()) / 2, c.text, label);
  }
}

// The freeze handles' and the fill handle's tip, beside the pointer.
void draw_hover_tip(const grid::PointerHover& hovering, const Palette& palette, ImDrawList* dl) {
  const grid::input::HoverFeedback& hover = hovering.feedback;
  if (!hover.tip || !hovering.pointer) return;
  const i18n::TextScreen screen("Grid tips");
  const ui::ShownText text = hover.tip_translated ? ui::tr_if_key(*hover.tip, ui::AsIs::Message)
                                                  : ui::as_is(*hover.tip, ui::AsIs::Message);
  const float w = ui::text_width(text) + 12.0f, h = ImGui::GetTextLineHeight() + 10.0f;
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // Below right of the pointer, pulled back inside the window.
  const float x = std::max(std::min(hovering.pointer->x + 14.0f, size.x - w - 2.0f), 2.0f);
  const float y = std::max(std::min(hovering.pointer->y + 18.0f, size.y - h - 2.0f), 2.0f);
  const PopupColours c = popup_colours(palette);
  paint_popup_shadow(dl, x, y, x + w, y + h, 2.0f, palette.shadow, ImGui::GetIO().FontGlobalScale);
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), c.fill, 2.0f);
  dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), c.outline, 2.0f);
  ui::text_at(dl, x + 6, y + 5, c.text, text);
}

}  // namespace

void draw_grid_popups(const grid::popups::PopupScene& scene, bool dark, bool dialog_open) {
  const PopupsFrame pops{scene, dark, dialog_open};
  // What belongs to the sheet (its buttons and tips) lies over the cells but
  // under every window: a drop-down, a pane or a dialog covers it. The
  // grid's own menus stand over everything.
  ImDrawList* sheet = ImGui::GetBackgroundDrawList();
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  pops.scene.view.grid.hovering.drawn_tips.clear();
  // The list button stands on the normal grid only. The filter buttons are
  // the cell painter's, drawn in each pane with the cells they belong to.
  if (!page_layout::page_layout_shown(pops.scene.view.engine, pops.scene.view.pages)) draw_list_button(pops, sheet);
  draw_input_message(pops, sheet);
  if (!pops.scene.view.grid.popups.open && !pops.dialog_open) draw_cell_tips(pops, sheet);
  if (!pops.dialog_open) draw_hover_tip(pops.scene.view.grid.hovering, Palette::of(pops.dark), sheet);
  if (!pops.dialog_open) draw_auto_fill(pops, dl);
  draw_open_popup(pops, dl);
}

}  // namespace tabloom::gui
