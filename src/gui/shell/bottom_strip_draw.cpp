// The sheet-tab strip and the status bar over the toolkit's draw lists.
#include "gui/shell/internal/bottom_strip_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/window_state.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/i18n/translate.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/popup_shadow.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "gui/shell/internal/ui_text.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

constexpr float kTabFontPoints = 13.0f;
constexpr float kStatusFontPoints = 12.5f;

ImU32 col(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }
ImVec2 tl(const Rect& r) { return ImVec2(r.x, r.y); }
ImVec2 br(const Rect& r) { return ImVec2(r.x + r.w, r.y + r.h); }

// The active tab's name is bold: the bold face of the size, else the
// regular font struck twice, offset by a fraction.
UiFont strip_font(float points, std::string_view text, bool bold) { return ui_drawn_font(points, bold, text); }
// Measured as it is drawn: a text drawn in the faces of its letters (a
// Devanagari or Hebrew sheet name) by those faces' advances.
float text_width(std::string_view text, float points, bool bold = false) {
  const UiFont f = strip_font(points, text, bold);
  const float w = ui::text_width(f.font, f.pixels, ui::as_is(text, ui::AsIs::Name));
  return bold && !f.bold_face ? w + 0.6f : w;
}

// The text cut after whole character clusters with an ellipsis after them,
// as wide as `room` at most in the status bar's font; empty when not even
// one cluster fits.
std::string shortened_to(std::string_view text, float room) {
  const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(text);
  std::string best;
  for (std::size_t i = 1; i < clusters.size(); ++i) {
    std::string cut = std::string(text.substr(0, clusters[i])) + "\xE2\x80\xA6";
    if (text_width(cut, kStatusFontPoints) > room) break;
    best = std::move(cut);
  }
  return best;
}

// Text centred vertically in `r`, from its left edge or centred across it.
void text_at(ImDrawList* dl, const Rect& r, const ui::ShownText& shown, ImU32 colour, float points, bool centred,
             bool bold = false) {
  const std::string_view text = shown.shown();
  const UiFont f = strip_font(points, text, bold);
  const float width = text_width(text, points, bold);
  const float height = f.font->CalcTextSizeA(f.pixels, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).y;
  const float x = centred ? r.x + (r.w - width) / 2 : r.x;
  const float y = r.y + (r.h - height) / 2;
  ui::text_at(dl, f.font, f.pixels, x, y, colour, shown);
  if (bold && !f.bold_face) ui::text_at(dl, f.font, f.pixels, x + 0.6f, y, colour, shown);
}

// A menu's text in its box, clipped to it: a text too long for its row is
// cut at the row's edge (and recorded as running past it), never drawn over
// the next item or the menu's frame.
void text_in(ImDrawList* dl, const Rect& r, const ui::ShownText& shown, ImU32 colour, float points) {
  dl->PushClipRect(tl(r), br(r), true);
  text_at(dl, r, shown, colour, points, false);
  dl->PopClipRect();
}

void icon_in(ImDrawList* dl, const Rect& r, float side, Icon icon, ImU32 colour) {
  DrawListIconPainter painter(dl);
  paint_icon(painter, IconRect{r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side}, icon, icon_colour(colour));
}

bool hovered(const Rect& r) {
  const ImVec2 p = ImGui::GetIO().MousePos;
  return r.contains(p.x, p.y);
}

// Tooltips are the bar's own English texts, translated where the catalogue has them.
void tooltip_for(const Rect& r, std::string_view text) {
  if (hovered(r)) ui::tooltip(ui::tr_if_key(text, ui::AsIs::Message));
}

// `pt`: pixels per point at the interface size.
void draw_tab(ImDrawList* dl, const Palette& p, const TabSlot& slot, const TabRename* rename, float pt) {
  const Rect body{slot.rect.x, slot.rect.y + pt, slot.rect.w, slot.rect.h - 2 * pt};
  const bool active = slot.tab.active;
  if (active) {
    const Rect bg{body.x, body.y - 2 * pt, body.w, body.h + 2 * pt};
    dl->AddRectFilled(tl(bg), br(bg), col(p.tab_active_bg), 4.0f * pt);
    dl->AddRect(tl(bg), br(bg), col(p.border), 4.0f * pt);
  } else if (hovered(body)) {
    dl->AddRectFilled(tl(body), br(body), col(p.hover), 4.0f * pt);
  }
  if (slot.tab.tab_color) {
    dl->AddRectFilled(ImVec2(body.x + 6 * pt, body.y + body.h - 4 * pt),
                      ImVec2(body.x + body.w - 6 * pt, body.y + body.h - pt), col(color_from_rgb_hex(*slot.tab.tab_color)),
                      pt);
  } else if (active) {
    const float w = std::min(slot.text_width, 48.0f * pt);
    const float cx = body.x + body.w / 2;
    dl->AddRectFilled(ImVec2(cx - w / 2, body.y + body.h - 4.25f * pt), ImVec2(cx + w / 2, body.y + body.h - 1.75f * pt),
                      col(p.accent), pt);
  }
  if (rename == nullptr) {
    text_at(dl, body, ui::as_is(slot.tab.name, ui::AsIs::Name), col(active ? p.accent : p.text), kTabFontPoints, true, active);
    return;
  }
  // The rename field: the draft with its caret, in an input box inside the tab.
  const Rect field{body.x + 6 * pt, body.y + 5 * pt, body.w - 12 * pt, body.h - 10 * pt};
  dl->AddRectFilled(tl(field), br(field), col(p.input_bg), 2.0f);
  dl->AddRect(tl(field), br(field), col(p.accent), 2.0f);
  dl->PushClipRect(tl(field), br(field), true);
  const Rect text_box{field.x + 3 * pt, field.y, field.w - 6 * pt, field.h};
  const UiFont f = ui_font(kTabFontPoints, rename->buffer);
  float caret = 0;
  if (field_text_in_faces(f.font, rename->buffer)) {
    // A name the toolkit's font would not draw whole, in the faces of its
    // letters, the caret at the edge of a character cluster, scrolled to
    // stay in the field.
    i18n::note_drawn(ui::as_is(rename->buffer, ui::AsIs::Name));
    const FieldLine line = lay_field_line(f.font, f.pixels, rename->buffer);
    const float at = field_caret_x(line, rename->cursor);
    const float scroll = std::max(at + 1 - text_box.w, 0.0f);
    const float height = f.font->CalcTextSizeA(f.pixels, FLT_MAX, 0.0f, "A").y;
    draw_field_line(dl, f.font, f.pixels, line, text_box.x - scroll, text_box.y + (text_box.h - height) / 2, col(p.text));
    caret = std::floor(text_box.x - scroll + at) + 0.5f;
  } else {
    text_at(dl, text_box, ui::as_is(rename->buffer, ui::AsIs::Name), col(p.text), kTabFontPoints, false);
    caret = text_box.x + text_width(std::string_view(rename->buffer).substr(0, rename->cursor), kTabFontPoints);
  }
  dl->AddLine(ImVec2(caret, field.y + 3 * pt), ImVec2(caret, field.y + field.h - 3 * pt), col(p.text));
  dl->PopClipRect();
}

Icon tab_button_icon(TabButton b) {
  switch (b) {
    case TabButton::Previous:
      return Icon::ChevronLeft;
    case TabButton::Next:
      return Icon::ChevronRight;
    case TabButton::AllSheets:
      return Icon::AllSheets;
    case TabButton::NewSheet:
      return Icon::Plus;
  }
  return Icon::Plus;
}

std::string_view tab_button_tooltip(TabButton b) {
  switch (b) {
    case TabButton::Previous:
      return "Previous sheet";
    case TabButton::Next:
      return "Next sheet";
    case TabButton::AllSheets:
      return "All sheets";
    case TabButton::NewSheet:
      return "New sheet (\xE2\x87\xA7" "F11)";
  }
  return "";
}

void draw_menu_frame(ImDrawList* dl, const Palette& p, const Rect& r, float pt) {
  paint_popup_shadow(dl, r.x, r.y, r.x + r.w, r.y + r.h, 8.0f * pt, p.shadow, ImGui::GetIO().FontGlobalScale);
  dl->AddRectFilled(tl(r), br(r), col(p.window_bg), 8.0f * pt);
  dl->AddRect(tl(r), br(r), col(p.separator), 8.0f * pt);
}

// The widest texts the tab menus and the sheet list draw, in this frame's
// fonts, for their sizes.
TabMenuMetrics measure_tab_menus(const SheetTabParts& ctx, float pt) {
  TabMenuMetrics m;
  m.pixels_per_point = pt;
  auto widest = [](float& w, const ui::ShownText& shown) { w = std::max(w, text_width(shown.shown(), kTabFontPoints)); };
  for (const bool locked : {false, true}) {
    for (const TabMenuRow& row : tab_menu_rows(locked, true)) widest(m.row_text, ui::tr_if_key(row.label, ui::AsIs::Message));
  }
  widest(m.item_text, ui::tr("No Color"));
  const engine::Document* doc = ctx.engine.active_document();
  if (doc == nullptr) return m;
  for (const SheetTab& tab : sheet_tab_list(*doc->workbook)) widest(m.list_text, ui::as_is(tab.name, ui::AsIs::Name));
  return m;
}

// `pt`: pixels per point at the interface size.
void draw_tab_popups(const SheetTabParts& ctx, const Palette& p, float pt) {
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  if (ctx.tabs.menu || ctx.tabs.sheet_list_open) ctx.tabs.menu_metrics = measure_tab_menus(ctx, pt);
  if (ctx.tabs.menu) {
    const TabMenuGeometry g = current_tab_menu_geometry(ctx.tabs, ctx.engine, ctx.display);
    draw_menu_frame(dl, p, g.menu, pt);
    // The rows of a scrolled menu are cut at the frame's inset.
    dl->PushClipRect(tl(g.shown), br(g.shown), true);
    for (const auto& [row, r] : g.rows) {
      if (row.separator_before) {
        dl->AddLine(ImVec2(r.x + 4 * pt, r.y - 4 * pt), ImVec2(r.x + r.w - 4 * pt, r.y - 4 * pt), col(p.separator));
      }
      const bool open = ctx.tabs.menu->submenu == row.entry;
      if (row.enabled && (open || hovered(r))) dl->AddRectFilled(tl(r), br(r), col(p.hover), 4.0f * pt);
      text_in(dl, Rect{r.x + 10 * pt, r.y, r.w - 20 * pt, r.h}, ui::tr_if_key(row.label, ui::AsIs::Message),
              col(row.enabled ? p.text : p.text_disabled), kTabFontPoints);
      if (row.submenu) {
        icon_in(dl, Rect{r.x + r.w - 20 * pt, r.y, 16 * pt, r.h}, 10 * pt, Icon::ChevronRight, col(p.text_secondary));
      }
    }
    dl->PopClipRect();
    if (g.submenu) {
      draw_menu_frame(dl, p, *g.submenu, pt);
      for (const auto& [heading, r] : g.headings) {
        text_in(dl, r, ui::tr(heading), col(p.text_secondary), kStatusFontPoints);
      }
      for (const auto& [item, r] : g.items) {
        if (item.cell) {
          // A palette swatch: its colour, outlined, ringed in the accent when pointed at.
          dl->AddRectFilled(tl(r), br(r), col(color_from_rgb_hex(item.swatch.value_or(0))), pt);
          dl->AddRect(tl(r), br(r), col(p.border), pt);
          // The swatch the arrow keys hold is ringed as a pointed one is.
          const bool held = ctx.tabs.menu->palette_focus == item.cell;
          if (hovered(r) || held) {
            const float ring = 1.5f * pt;
            dl->AddRect(ImVec2(r.x - ring, r.y - ring), ImVec2(r.x + r.w + ring, r.y + r.h + ring), col(p.accent), pt, 0,
                        ring);
          }
          if (hovered(r)) ui::tooltip(ui::as_is(item.label, ui::AsIs::Name));
          continue;
        }
        if (hovered(r)) dl->AddRectFilled(tl(r), br(r), col(p.hover), 4.0f * pt);
        float x = r.x + 10 * pt;
        if (item.swatch) {
          const Rect sw{x, r.y + 5 * pt, 14 * pt, r.h - 10 * pt};
          dl->AddRectFilled(tl(sw), br(sw), col(color_from_rgb_hex(*item.swatch)), 2.0f * pt);
          dl->AddRect(tl(sw), br(sw), col(p.border), 2.0f * pt);
        }
        x += 22 * pt;
        text_in(dl, Rect{x, r.y, r.x + r.w - x, r.h}, ui::tr_if_key(item.label, ui::AsIs::Name), col(p.text), kTabFontPoints);
      }
    }
  }
  if (ctx.tabs.sheet_list_open && ctx.tabs.layout) {
    const engine::Document* doc = ctx.engine.active_document();
    if (doc == nullptr) return;
    for (const auto& [b, button] : ctx.tabs.layout->buttons) {
      if (b != TabButton::AllSheets) continue;
      const std::vector<SheetTab> tabs = sheet_tab_list(*doc->workbook);
      const auto rows = sheet_list_geometry(button, tabs, ctx.display.window_size, ctx.tabs.menu_metrics);
      if (rows.empty()) continue;
      const float inset = 4 * pt;
      const Rect frame{rows.front().second.x - inset, rows.front().second.y - inset, rows.front().second.w + 2 * inset,
                       rows.back().second.y + rows.back().second.h - rows.front().second.y + 2 * inset};
      draw_menu_frame(dl, p, frame, pt);
      for (const auto& [tab, r] : rows) {
        if (tab.active || hovered(r)) dl->AddRectFilled(tl(r), br(r), col(tab.active ? p.accent_soft : p.hover), 4.0f * pt);
        text_in(dl, Rect{r.x + 10 * pt, r.y, r.w - 20 * pt, r.h}, ui::as_is(tab.name, ui::AsIs::Name),
                col(tab.active ? p.accent_strong : p.text), kTabFontPoints);
      }
    }
  }
}

// `pt`: pixels per point at the interface size.
void draw_sheet_tabs(const SheetTabParts& ctx, const SheetViewRequests& sheet_view, const Palette& p,
                     const Rect& panel, float pt) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  SheetTabsState& s = ctx.tabs;
  const engine::Document* doc = ctx.engine.active_document();
  const model::Workbook* wb = doc != nullptr ? doc->workbook.get() : nullptr;
  const std::vector<SheetTab> tabs = wb != nullptr ? sheet_tab_list(*wb) : std::vector<SheetTab>{};
  TabStripInput input;
  input.tabs = tabs;
  input.document_open = wb != nullptr;
  input.show_tabs = wb == nullptr || wb->show_sheet_tabs;
  input.show_horizontal_scroll = wb == nullptr || wb->show_horizontal_scroll;
  input.scroll = s.scroll;
  input.grid_rect = sheet_view.grid_rect;
  if (s.rename) input.rename = std::make_pair(s.rename->identity, std::string_view(s.rename->buffer));
  const TabTextWidth width = [](std::string_view text, bool bold) {
    return text_width(text, kTabFontPoints, bold);
  };
  std::optional<TabStripLayout> layout = layout_tab_strip(input, panel, width, pt);
  if (layout) {
    // The active tab is brought into view when the tabs, the active sheet,
    // the document or the strip's width changed; else the user's scroll stays.
    const std::uint64_t fingerprint = tab_reveal_fingerprint(tabs, doc != nullptr ? doc->id : 0, layout->strip.w);
    float scroll = clamp_tab_scroll(*layout, s.scroll);
    if (fingerprint != s.reveal_fingerprint) {
      s.reveal_fingerprint = fingerprint;
      for (std::size_t i = 0; i < layout->tabs.size(); ++i) {
        if (layout->tabs[i].tab.active) scroll = reveal_tab_scroll(*layout, scroll, i);
      }
    }
    // A tab that the keyboard moved to is brought into view once.
    if (s.focus != s.revealed_focus) {
      s.revealed_focus = s.focus;
      for (std::size_t i = 0; i < layout->tabs.size(); ++i) {
        if (s.focus && !s.focus->button && layout->tabs[i].tab.identity == s.focus->identity)
          scroll = reveal_tab_scroll(*layout, scroll, i);
      }
    }
    if (hovered(layout->strip)) {
      const ImGuiIO& io = ImGui::GetIO();
      const float d = std::abs(io.MouseWheelH) > std::abs(io.MouseWheel) ? io.MouseWheelH : io.MouseWheel;
      if (d != 0) scroll = clamp_tab_scroll(*layout, scroll - d * 40.0f);
    }
    if (scroll != s.scroll) {
      s.scroll = scroll;
      input.scroll = scroll;
      layout = layout_tab_strip(input, panel, width, pt);
    }
  }
  s.layout = layout;
  if (!layout) return;
  dl->AddRectFilled(tl(panel), br(panel), col(p.tab_strip_bg));
  dl->AddLine(ImVec2(panel.x, panel.y + 0.5f), ImVec2(panel.x + panel.w, panel.y + 0.5f), col(p.border));
  for (const auto& [b, r] : layout->buttons) {
    if (hovered(r)) dl->AddRectFilled(tl(r), br(r), col(p.hover), 4.0f * pt);
    icon_in(dl, r, 14 * pt, tab_button_icon(b), col(p.text_secondary));
    tooltip_for(r, tab_button_tooltip(b));
  }
  const TabRename* rename = s.rename ? &*s.rename : nullptr;
  dl->PushClipRect(tl(layout->strip), br(layout->strip), true);
  for (const TabSlot& slot : layout->tabs) {
    draw_tab(dl, p, slot, rename != nullptr && rename->identity == slot.tab.identity ? rename : nullptr, pt);
  }
  dl->PopClipRect();
  // The item holding the keyboard is ringed in the accent (a tab within the strip's clip).
  for (const auto& [item, r] : tab_focus_order(*layout)) {
    if (!s.focus || item != *s.focus) continue;
    const bool tab = !item.button;
    if (tab) dl->PushClipRect(tl(layout->strip), br(layout->strip), true);
    dl->AddRect(ImVec2(r.x + 1, r.y + 1), ImVec2(r.x + r.w - 1, r.y + r.h - 1), col(p.accent), 4.0f * pt, 0, 2.0f);
    if (tab) dl->PopClipRect();
  }
  // The grid draws its horizontal scroll bar into `scrollbar_slot`.
}

void draw_status_bar(const StatusBarParts& ctx, const EditSession& editing,
                     const Palette& p, const Rect& bar) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  dl->AddRectFilled(tl(bar), br(bar), col(p.status_bar_bg));
  const int zoom = status_zoom(ctx.bar, ctx.engine);
  const float pt = interface_zoom_factor(ctx.ui);
  const auto width_of = [](std::string_view t) { return text_width(t, kStatusFontPoints); };
  const i18n::TextScreen screen("Status bar");
  const std::vector<StatusNotice> notices = status_left_texts(ctx.engine, ctx.ui, editing);
  std::vector<ui::ShownText> wholes;
  float needed = 12 * pt;
  for (const StatusNotice& n : notices) {
    wholes.push_back(n.key.empty() ? ui::tr_if_key(n.text, ui::AsIs::Message) : ui::tr(n.key));
    needed += width_of(wholes.back().shown()) + 12 * pt;
  }
  // The mode and notices from the left margin, ending short of the
  // statistics and the view buttons. The figures give way to what the bar
  // says: while a notice would be cut, the leftmost figure is left out.
  std::vector<StatItem> stats = status_stat_items_of(ctx);
  StatusBarLayout l;
  float limit = 0;
  for (;;) {
    l = layout_status_bar(bar, zoom, stats, width_of, pt);
    limit = bar.x + bar.w;
    for (const Rect& r : l.views) limit = std::min(limit, r.x);
    for (const auto& [item, r] : l.stats) limit = std::min(limit, r.x);
    limit -= 12 * pt;
    if (stats.empty() || bar.x + needed <= limit + 12 * pt) break;
    stats.erase(stats.begin());
  }
  // Then "Ready" gives way to a notice after it, as a prompt takes its place.
  const bool ready_yields = bar.x + needed > limit + 12 * pt && wholes.size() > 1 && notices.front().key == "Ready";
  // A notice that does not fit even so is shortened with an ellipsis, and
  // those after it are left out.
  float x = bar.x + 12 * pt;
  for (const ui::ShownText& whole : wholes) {
    const StatusNotice& n = notices[static_cast<std::size_t>(&whole - wholes.data())];
    if (ready_yields && &n == &notices.front()) continue;
    const bool fits = x + text_width(whole.shown(), kStatusFontPoints) <= limit;
    const std::string shorter = fits ? std::string() : shortened_to(whole.shown(), limit - x);
    if (!fits && shorter.empty()) break;
    const ui::ShownText shown = fits ? whole : ui::reshown(whole, shorter);
    const float w = text_width(shown.shown(), kStatusFontPoints);
    text_at(dl, Rect{x, bar.y, w, bar.h}, shown, col(n.danger ? p.notices.danger : p.text_secondary),
            kStatusFontPoints, false);
    l.notices.emplace_back(std::string(shown.shown()), Rect{x, bar.y, w, bar.h});
    if (!fits) break;
    x += w + 12 * pt;
  }
  for (const auto& [item, r] : l.stats) {
    // "Sum: 3,000": the label is translated where the figure is made.
    text_at(dl, r, ui::as_is(item.text, ui::AsIs::Number), col(p.text_secondary), kStatusFontPoints, false);
    if (hovered(r)) ui::tooltip(ui::tr("Click to copy"));
  }
  const std::string_view view = status_view_text(ctx.engine);
  for (std::size_t i = 0; i < l.views.size(); ++i) {
    const ViewButtonRow& row = view_button_rows()[i];
    const Rect& r = l.views[i];
    if (row.view == view) {
      dl->AddRectFilled(tl(r), br(r), col(p.pressed), 3.0f * pt);
    } else if (hovered(r)) {
      dl->AddRectFilled(tl(r), br(r), col(p.hover), 3.0f * pt);
    }
    const Icon icon = i == 0 ? Icon::NormalView : i == 1 ? Icon::PageOrientation : Icon::PageBreaks;
    icon_in(dl, r, 14 * pt, icon, col(p.text_secondary));
    tooltip_for(r, row.tooltip);
  }
  icon_in(dl, l.zoom_out, 12 * pt, Icon::Minus, col(p.text_secondary));
  tooltip_for(l.zoom_out, "Zoom Out");
  icon_in(dl, l.zoom_in, 12 * pt, Icon::Plus, col(p.text_secondary));
  tooltip_for(l.zoom_in, "Zoom In");
  // The slider: a track, the 100 % mark and the knob at the zoom.
  const float cy = l.slider.y + l.slider.h / 2;
  dl->AddLine(ImVec2(l.slider.x, cy), ImVec2(l.slider.x + l.slider.w, cy), col(p.text_secondary), 1.0f);
  const float mark = l.slider.x + zoom_slider_fraction(100) * l.slider.w;
  dl->AddLine(ImVec2(mark, cy - 4 * pt), ImVec2(mark, cy + 4 * pt), col(p.text_secondary));
  const float knob = l.slider.x + zoom_slider_fraction(static_cast<float>(zoom)) * l.slider.w;
  dl->AddRectFilled(ImVec2(knob - 3 * pt, cy - 6 * pt), ImVec2(knob + 3 * pt, cy + 6 * pt), col(p.text_secondary),
                    1.5f * pt);
  text_at(dl, l.percent, ui::as_is(std::to_string(zoom) + "%", ui::AsIs::Number), col(p.text_secondary), kStatusFontPoints, false);
  ctx.bar.layout = std::move(l);
}

}  // namespace

float bottom_strip_height(const engine::Engine& engine, const UiState& ui) {
  const engine::Document* doc = engine.active_document();
  const model::Workbook* wb = doc != nullptr ? doc->workbook.get() : nullptr;
  const bool tabs = wb == nullptr || wb->show_sheet_tabs || wb->show_horizontal_scroll;
  const float pt = interface_zoom_factor(ui);
  return (ui.status_bar ? kStatusBarPanelHeight * pt : 0.0f) + (tabs ? kSheetTabPanelHeight * pt : 0.0f);
}

void draw_bottom_strip(const SheetTabParts& tabs, const StatusBarParts& status, const SheetViewRequests& sheet_view,
                       bool dark, float width, float height) {
  const i18n::TextScreen screen("Sheet tabs");
  const Palette& p = Palette::of(dark);
  const float pt = interface_zoom_factor(status.ui);
  float bottom = height;
  if (status.ui.status_bar) {
    const float bar_height = kStatusBarPanelHeight * pt;
    bottom -= bar_height;
    draw_status_bar(status, tabs.editing, p, Rect{0, bottom, width, bar_height});
  } else {
    status.bar.layout.reset();
  }
  const float strip_height = kSheetTabPanelHeight * pt;
  draw_sheet_tabs(tabs, sheet_view, p, Rect{0, bottom - strip_height, width, strip_height}, pt);
  draw_tab_popups(tabs, p, pt);
}

}  // namespace tabloom::gui
