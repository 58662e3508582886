// Painting the sheet view: cell panes through the view module's cell
// painter, the selection over each pane, split lines, the audit marks and
// the Page Break Preview overlay, headers, outline buttons and scrollbars;
// the in-cell editor's box.
#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/grid/input/internal/drag_preview.h"
#include "gui/grid/internal/audit_marks.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/outline_gutter.h"
#include "gui/grid/internal/scrollbars.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/i18n/language.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/widgets/internal/interface_palette.h"
#include "model/workbook.h"
#include "view/cell_layout.h"
#include "view/decorations.h"
#include "view/layout_cache.h"
#include "view/mirror_painter.h"

namespace tabloom::gui::grid {

namespace {

struct GridPalette {
  view::Rgba background, gridline, header_bg, header_text, header_separator, header_hi_bg, header_hi_text,
      header_full_bg, accent, selection_tint, track, thumb, thumb_active, split;
};

// The grid's colours are the palette's roles; the cells stay white in both.
GridPalette grid_palette(const Palette& p) {
  return GridPalette{view_colour(p.sheet.background),
                     view_colour(p.sheet.gridline),
                     view_colour(p.headers.background),
                     view_colour(p.headers.text),
                     view_colour(p.headers.border),
                     view_colour(p.headers.highlight_bg),
                     view_colour(p.headers.highlight_text),
                     view_colour(p.headers.selected_bg),
                     view_colour(p.accent),
                     view_colour(p.sheet.selection_fill),
                     view_colour(p.chrome_bg),
                     view_colour(p.text_disabled),
                     view_colour(p.text_secondary),
                     view_colour(p.text_disabled)};
}
// The selection's and the in-cell editor's frame: the same green in both interfaces.
const view::Rgba kSelectionFrame = view_colour(Palette::light().sheet.selection_border);

std::string letters_of(std::uint32_t column) {
  std::string a1 = core::CellRef{0, column}.to_a1();
  a1.pop_back();
  return a1;
}

// A text centred in a box, in the interface font; a label that does not
// fit its box (a header at a small zoom) is left out rather than run into
// its neighbours. `shown`: the part of the box in view (a header partly
// scrolled under the frozen ones), which the label is centred on instead,
// cut to it where it is narrower than the label.
void centred_text(view::Painter& p, const view::TextMeasure& measure, const view::RectF& box,
                  const std::string& text, const view::FontSpec& font, view::Rgba color,
                  const std::optional<view::RectF>& shown = std::nullopt) {
  const float w = measure.advance(text, font);
  const view::FontMetrics m = measure.metrics(font);
  if (w > box.width() - 1.0f || m.ascent + m.descent > box.height() + 2.0f) return;
  const view::RectF at = shown ? *shown : box;
  if (at.empty()) return;
  view::TextRun run;
  run.text = text;
  run.font = font;
  run.width = w;
  run.color = color;
  run.origin = view::PointF{(at.left + at.right - w) / 2.0f, (at.top + at.bottom + m.ascent - m.descent) / 2.0f};
  if (shown && (w > at.width() - 1.0f || m.ascent + m.descent > at.height() + 2.0f)) {
    const view::ClipScope cut(p, at);
    p.draw_text(run);
    return;
  }
  p.draw_text(run);
}

// The selection over one pane: a tint over every range of more than one
// cell (the active cell left clear), the primary range's frame, and with
// several ranges a thin outline of the active cell.
// `outline`: where the selection's frame is drawn while it glides.
// `framed`: whether the pane holds a cell of the framed range (else its
// frame, just outside the range, would lie over the pane's edge).
void paint_selection(view::Painter& p, const GridViewport& v, const model::Sheet& sheet,
                     const engine::Selection& s, const GridPalette& pal,
                     const std::optional<view::RectF>& outline, bool framed = true) {
  const view::RectF active = v.cell_or_merge_rect(sheet, s.active.row, s.active.col);
  for (const core::RangeRef& r : s.ranges) {
    if (r.start == r.end) continue;
    const view::RectF box = v.range_rect(r);
    // The four parts of the range around the active cell.
    const view::RectF i = box.intersect(active);
    if (i.empty()) {
      p.fill_rect(box, pal.selection_tint);
      continue;
    }
    p.fill_rect(view::RectF{box.left, box.top, box.right, i.top}, pal.selection_tint);
    p.fill_rect(view::RectF{box.left, i.bottom, box.right, box.bottom}, pal.selection_tint);
    p.fill_rect(view::RectF{box.left, i.top, i.left, i.bottom}, pal.selection_tint);
    p.fill_rect(view::RectF{i.right, i.top, box.right, i.bottom}, pal.selection_tint);
  }
  // The frame is 2 points wide, centred half a point outside the range:
  // on the gridline, mostly outside the cells. A one-cell primary range
  // is framed as the active cell (its merged area).
  const bool range_frame = !s.ranges.empty() && s.ranges.back().start != s.ranges.back().end;
  if (!framed) return;
  const view::RectF box = outline.value_or(range_frame ? v.range_rect(s.ranges.back()) : active);
  for (const view::RectF& strip : input::border_strips(
           view::RectF{box.left - 0.5f, box.top - 0.5f, box.right + 0.5f, box.bottom + 0.5f}, 2.0f, p.clip()))
    p.fill_rect(strip, kSelectionFrame);
  // Among several ranges a thin line says which cell is active; inside one it stands out untinted.
  if (s.ranges.size() > 1) p.stroke_rect(active, view::Stroke{1.0f, kSelectionFrame});
}

// While a formula is typed, the ranges it refers to on this sheet, in the
// colours its text shows them in.
std::vector<ReferenceFrame> typed_reference_frames(const EditSession& edits, const engine::Document& doc,
                                                   const model::Sheet& sheet) {
  if (!edits.cell_editor || edits.cell_editor->text.empty() || edits.cell_editor->text.front() != '=')
    return {};
  const model::Sheet* editing = doc.workbook->sheet(edits.cell_editor->sheet);
  if (editing == nullptr) return {};
  return formula_reference_frames(edits.cell_editor->text,
                                  static_cast<formula::FormulaLanguage>(edits.cell_editor->formula_language),
                                  sheet.name, editing->name);
}

// Each referenced range shaded and outlined over the pane it shows in, as
// much of it as the pane holds.
void paint_reference_frames(view::Painter& p, const GridViewport& v, const view::GridPane& pane,
                            const std::vector<ReferenceFrame>& frames) {
  for (const ReferenceFrame& f : frames) {
    const core::RangeRef& r = f.range;
    if (r.end.row < pane.first_row || r.start.row > pane.last_row || r.end.col < pane.first_column ||
        r.start.col > pane.last_column)
      continue;
    // The corners of a whole column or row beyond the sheet's shown part fall outside the pane's clip.
    paint_reference_box(p, v.range_rect(r), f.colour);
  }
}

// The selection's frame glides to where the selection moved, one step a
// frame; animations jump while the control channel has work waiting.
view::RectF glided_outline(const GridParts& parts, const GridViewport& v, const engine::Document& doc,
                           const model::Sheet& sheet, const engine::Selection& s) {
  const bool range_frame = !s.ranges.empty() && s.ranges.back().start != s.ranges.back().end;
  const core::RangeRef primary = range_frame ? s.ranges.back() : core::RangeRef{s.active, s.active};
  const view::RectF target =
      range_frame ? v.range_rect(primary) : v.cell_or_merge_rect(sheet, s.active.row, s.active.col);
  GridState& g = parts.grid;
  const GlideInput in{GlideKey{doc.id, doc.workbook->active_sheet, primary},
                      target,
                      v.cells_rect,
                      parts.clock.frame_started_at / 1000.0,
                      g.frames_painted,
                      parts.ui.animations && !parts.settle_now};
  const view::RectF drawn = glide_selection(g.glide, in);
  if (g.glide.animating) parts.window.repaint_soon = true;
  return drawn;
}

// The selection's frame as a pane shows it: each edge of the frame moved by
// as much as the pane places that edge of the selection apart from the
// frame's positions (none in a frame without frozen lines).
std::optional<view::RectF> pane_outline(const GridViewport& v, const GridViewport& in_pane, const model::Sheet& sheet,
                                        const engine::Selection& s, const std::optional<view::RectF>& outline) {
  if (!outline) return outline;
  const bool range_frame = !s.ranges.empty() && s.ranges.back().start != s.ranges.back().end;
  const view::RectF a = range_frame ? v.range_rect(s.ranges.back()) : v.cell_or_merge_rect(sheet, s.active.row, s.active.col);
  const view::RectF b = range_frame ? in_pane.range_rect(s.ranges.back())
                                    : in_pane.cell_or_merge_rect(sheet, s.active.row, s.active.col);
  if (a == b) return outline;
  return view::RectF{outline->left + (b.left - a.left), outline->top + (b.top - a.top),
                     outline->right + (b.right - a.right), outline->bottom + (b.bottom - a.bottom)};
}

bool spans_column(const engine::Selection& s, std::uint32_t c) {
  return std::any_of(s.ranges.begin(), s.ranges.end(),
                     [c](const core::RangeRef& r) { return r.start.col <= c && c <= r.end.col; });
}
bool spans_row(const engine::Selection& s, std::uint32_t row) {
  return std::any_of(s.ranges.begin(), s.ranges.end(),
                     [row](const core::RangeRef& r) { return r.start.row <= row && row <= r.end.row; });
}
bool whole_column_selected(const engine::Selection& s, std::uint32_t c) {
  return std::any_of(s.ranges.begin(), s.ranges.end(), [c](const core::RangeRef& r) {
    return r.is_whole_columns() && r.start.col <= c && c <= r.end.col;
  });
}
bool whole_row_selected(const engine::Selection& s, std::uint32_t row) {
  return std::any_of(s.ranges.begin(), s.ranges.end(), [row](const core::RangeRef& r) {
    return r.is_whole_rows() && r.start.row <= row && row <= r.end.row;
  });
}

void paint_headers(view::Painter& p, const view::TextMeasure& measure, const GridViewport& v,
                   const engine::Selection& s, const GridPalette& pal) {
  const float h0 = v.column_header_top();
  const float h1 = v.row_header_left();
  const float vr = v.view_rect.right;
  const float vb = v.view_rect.bottom;
  const float left = v.cells_rect.left;
  const float top = v.cells_rect.top;
  p.fill_rect(view::RectF{left, h0, vr, top}, pal.header_bg);
  p.fill_rect(view::RectF{h1, top, left, vb}, pal.header_bg);
  const view::FontSpec font{"", std::min(std::max(v.zoom / 0.8f, 0.75f) * 11.5f, 16.0f), false, false};
  const view::AxisGeometry& rows = v.tables().geometry.rows;
  const view::AxisGeometry& columns = v.tables().geometry.columns;
  std::vector<std::pair<std::uint32_t, int>> columns_done;
  std::vector<std::pair<std::uint32_t, int>> rows_done;
  for (const view::GridPane& pane : v.panes()) {
    if (pane.rect.empty()) continue;
    {
      view::ClipScope clip(p, view::RectF{pane.rect.left, h0, pane.rect.right, top});
      for (std::uint32_t c : v.geometry().visible_column_indices(pane.first_column, pane.last_column)) {
        const std::pair<std::uint32_t, int> once{c, static_cast<int>(pane.rect.left)};
        if (std::find(columns_done.begin(), columns_done.end(), once) != columns_done.end()) continue;
        columns_done.push_back(once);
        const float w = columns.size(c) * v.zoom;
        if (!(w > 0)) continue;
        const float x = v.column_left(c);
        const view::RectF cell{x, h0, x + w, top};
        const bool hi = spans_column(s, c);
        if (hi) {
          p.fill_rect(cell, whole_column_selected(s, c) ? pal.header_full_bg : pal.header_hi_bg);
          p.line({x, top - 1}, {x + w, top - 1}, view::Stroke{2.0f, pal.accent});
        }
        p.line({x + w - 0.5f, h0 + 3}, {x + w - 0.5f, top}, view::Stroke{1.0f, pal.header_separator});
        // A column partly scrolled under the frozen ones is labelled in its part in view.
        const bool under = v.frozen_columns > 0 && c >= v.frozen_columns && x < pane.rect.left;
        centred_text(p, measure, cell, letters_of(c), font, hi ? pal.header_hi_text : pal.header_text,
                     under ? std::optional(view::RectF{pane.rect.left, h0, x + w, top}) : std::nullopt);
      }
    }
    view::ClipScope clip(p, view::RectF{h1, pane.rect.top, left, pane.rect.bottom});
    for (std::uint32_t r : v.geometry().visible_row_indices(pane.first_row, pane.last_row)) {
      const std::pair<std::uint32_t, int> once{r, static_cast<int>(pane.rect.top)};
      if (std::find(rows_done.begin(), rows_done.end(), once) != rows_done.end()) continue;
      rows_done.push_back(once);
      const float h = rows.size(r) * v.zoom;
      if (!(h > 0)) continue;
      const float y = v.row_top(r);
      const view::RectF cell{h1, y, left, y + h};
      const bool hi = spans_row(s, r);
      if (hi) {
        p.fill_rect(cell, whole_row_selected(s, r) ? pal.header_full_bg : pal.header_hi_bg);
        p.line({left - 1, y}, {left - 1, y + h}, view::Stroke{2.0f, pal.accent});
      }
      p.line({h1 + 3, y + h - 0.5f}, {left, y + h - 0.5f}, view::Stroke{1.0f, pal.header_separator});
      const bool under = v.frozen_rows > 0 && r >= v.frozen_rows && y < pane.rect.top;
      centred_text(p, measure, cell, std::to_string(r + 1), font, hi ? pal.header_hi_text : pal.header_text,
                   under ? std::optional(view::RectF{h1, pane.rect.top, left, y + h}) : std::nullopt);
    }
  }
  p.fill_rect(view::RectF{h1, h0, left, top}, pal.header_bg);
  const view::PointF corner[] = {{left - 3, h0 + 5}, {left - 3, top - 3}, {h1 + 7, top - 3}};
  p.fill_polygon(corner, pal.thumb);
  p.line({h1, top - 0.5f}, {vr, top - 0.5f}, view::Stroke{1.0f, pal.header_separator});
  p.line({left - 0.5f, h0}, {left - 0.5f, vb}, view::Stroke{1.0f, pal.header_separator});
}

// The outline gutters' buttons: a level's number, or a group's + or −.
void paint_outline_buttons(view::Painter& p, const view::TextMeasure& measure, const GridViewport& v,
                           const model::Sheet& sheet, const OutlinePalette& pal) {
  const std::vector<OutlineButton> buttons = outline_buttons(outline_frame_of(v), sheet);
  if (buttons.empty()) return;
  view::ClipScope clip(p, v.view_rect);
  // The gutters' ground and edges, then the brackets along the expanded groups.
  const view::RectF& r = v.view_rect;
  if (v.left_gutter > 0) {
    p.fill_rect(view::RectF{r.left, r.top, r.left + v.left_gutter, r.bottom}, pal.ground);
    p.line({r.left + v.left_gutter - 0.5f, r.top}, {r.left + v.left_gutter - 0.5f, r.bottom},
           view::Stroke{1.0f, pal.separator});
  }
  if (v.top_gutter > 0) {
    p.fill_rect(view::RectF{r.left, r.top, r.right, r.top + v.top_gutter}, pal.ground);
    p.line({r.left, r.top + v.top_gutter - 0.5f}, {r.right, r.top + v.top_gutter - 0.5f},
           view::Stroke{1.0f, pal.separator});
  }
  for (const OutlineLine& l : outline_lines(outline_frame_of(v), sheet)) {
    const bool rows = l.axis == OutlineAxis::Rows;
    const view::RectF bar = rows ? view::RectF{r.left, v.cells_rect.top, r.left + v.left_gutter, r.bottom}
                                 : view::RectF{v.cells_rect.left, r.top, r.right, r.top + v.top_gutter};
    view::ClipScope in_bar(p, bar);
    p.line({l.x0, l.y0}, {l.x1, l.y1}, view::Stroke{1.0f, pal.ink});
    if (l.tick)
      p.line({(*l.tick)[0], (*l.tick)[1]}, {(*l.tick)[2], (*l.tick)[3]}, view::Stroke{1.0f, pal.ink});
  }
  const view::FontSpec font{"", outline_label_size(v.scale), false, false};
  for (const OutlineButton& b : buttons) {
    const view::RectF r{b.rect.x, b.rect.y, b.rect.x + b.rect.w, b.rect.y + b.rect.h};
    paint_outline_button_face(p, r, pal);
    const std::string label =
        b.action.level ? std::to_string(*b.action.level) : (b.action.collapsed ? "+" : "\xE2\x88\x92");
    centred_text(p, measure, r, label, font, pal.ink);
  }
}

}  // namespace

void paint_sheet_view(const GridParts& parts, view::Painter& painter, const view::TextMeasure& measure,
                      const GridViewport& v, const SheetPaintOptions& options) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  GridState& g = parts.grid;
  const model::Workbook& wb = *doc->workbook;
  const Palette& roles = options.palette != nullptr ? *options.palette : Palette::of(options.dark);
  const GridPalette pal = grid_palette(roles);
  // The display list is recorded over the last frame's, whose room it reuses.
  view::RecordingPainter recorder(&painter,
                                  g.record ? std::move(g.display_list) : std::vector<view::PaintedShape>{});
  view::Painter& base = g.record ? static_cast<view::Painter&>(recorder) : painter;
  view::MirrorPainter mirror(base, v.view_rect.left + v.view_rect.right);
  view::Painter& p = v.right_to_left ? static_cast<view::Painter&>(mirror) : base;
  ++g.frames_painted;
  g.paint_stats = view::PaintStats{};
  // A selecting drag shows the selection it would make before its release.
  const std::optional<engine::Selection> pending = input::shown_pending_selection(parts.grid);
  const engine::Selection& shown = pending ? *pending : doc->selection;

  objects::object_layer(parts.objects).pictures.begin_frame();
  if (page_layout::paint_page_layout_view(parts, base, measure, v, roles)) {
    // The pages take the whole view; the scrollbars follow below.
  } else {
    view::ClipScope whole(p, v.view_rect);
    p.fill_rect(v.view_rect, pal.background);
    g.visuals.begin_frame(wb, doc->id, doc->revision, wb.active_sheet);
    objects::ObjectLayer& layer = objects::object_layer(parts.objects);
    objects::ScreenCellPictures cell_pictures(layer.pictures, *sheet, v.zoom);
    const view::SheetPaintContext ctx{wb,
                                      *sheet,
                                      v.geometry(),
                                      measure,
                                      g.layouts,
                                      &g.visuals,
                                      interface_display_options(parts.ui),
                                      pal.gridline,
                                      pal.background,
                                      &cell_pictures,
                                      &g.paint_stats,
                                      frame_shown_formulas(g, parts.engine, parts.ui)};
    const std::optional<view::RectF> outline = glided_outline(parts, v, *doc, *sheet, shown);
    const std::vector<ReferenceFrame> references = typed_reference_frames(parts.editing, *doc, *sheet);
    // The range the selection's frame goes round: the primary range, or the active cell's merged area.
    const bool range_frame = !shown.ranges.empty() && shown.ranges.back().start != shown.ranges.back().end;
    const core::RangeRef framed = range_frame ? shown.ranges.back()
                                              : sheet->merge_at(shown.active.row, shown.active.col)
                                                    .value_or(core::RangeRef{shown.active, shown.active});
    for (const view::GridPane& pane : v.panes()) {
      if (pane.rect.empty() || pane.last_row < pane.first_row || pane.last_column < pane.first_column)
        continue;
      view::ClipScope clip(p, pane.rect);
      // Each pane draws by its own positions: what lies across the freeze
      // falls outside its rectangle.
      const GridViewport in_pane = v.in_pane(pane);
      view::paint_cells(p, ctx.over(in_pane.geometry()), pane.first_row, pane.last_row, pane.first_column,
                        pane.last_column);
      paint_selection(p, in_pane, *sheet, shown, pal, pane_outline(v, in_pane, *sheet, shown, outline),
                      in_pane.pane_meets(pane, framed));
      paint_reference_frames(p, in_pane, pane, references);
    }
    // A Borders preset pointed at in the ribbon's drop-down, over the selection.
    if (options.over_selection) options.over_selection(p, v);
    const view::RectF& c = v.cells_rect;
    // The frozen panes' split lines, in the faint grey of the freeze handles and the scroll thumbs.
    const view::Stroke split{1.0f, pal.split};
    if (v.frozen_rows > 0)
      p.line({c.left, c.top + v.frozen_height}, {c.right, c.top + v.frozen_height}, split);
    if (v.frozen_columns > 0)
      p.line({c.left + v.frozen_width, c.top}, {c.left + v.frozen_width, c.bottom}, split);
    {
      view::ClipScope cells(p, c);
      input::paint_gesture_preview(parts, p, measure, v, shown, roles);
    }
    // Objects are moved whole to their mirrored places, so they take the unmirrored painter.
    objects::paint_object_layer(parts.objects, parts.view(), parts.editing, base, measure, v, roles);
    // The audit marks and the page outlines lie over the objects: a chart
    // never hides a circled cell or where a page ends.
    {
      view::ClipScope cells(p, c);
      paint_audit_marks(g, parts.sheet_view, p, v, *doc, *sheet);
      if (sheet->view == model::SheetViewMode::PageBreakPreview) {
        const PageListKey key{doc->id, doc->revision, doc->workbook.get(), wb.active_sheet};
        if (const std::vector<PageBox>* pages = g.page_breaks.pages(key, doc->workbook)) {
          paint_page_break_preview(p, measure, v, *pages);
        } else {
          parts.window.repaint_after_ms = 30.0;  // the worker's list shows once it is ready
        }
        if (std::optional<std::string> error = g.page_breaks.take_error()) {
          parts.messages.notice = Notice{"The page breaks could not be shown: " + *error, true, std::nullopt};
        }
      }
    }
    if (sheet->show_headings) {
      paint_headers(p, measure, v, shown, pal);
      // The freeze handles: a short grey bar at each frozen boundary in the headers.
      const view::Rgba handle = pal.split;
      const float x = v.cells_rect.left + v.frozen_width;
      const float y = v.cells_rect.top + v.frozen_height;
      view::fill_rounded_rect(p,
                              view::RectF{x - 1.5f, v.column_header_top(), x + 1.5f,
                                          v.column_header_top() + 0.4f * v.column_header_height},
                              1.0f, handle);
      view::fill_rounded_rect(p,
                              view::RectF{v.row_header_left(), y - 1.5f,
                                          v.row_header_left() + 0.4f * v.row_header_width, y + 1.5f},
                              1.0f, handle);
    }
    paint_outline_buttons(p, measure, v, *sheet, outline_palette(roles));
  }

  // The scrollbars are placed for the sheet's direction already.
  const SheetViewLayout layout =
      lay_out_sheet_view(*parts.sheet_view.grid_area, v.right_to_left, wb.show_vertical_scroll,
                         wb.show_horizontal_scroll, parts.bar_slot, interface_zoom_factor(parts.ui));
  const ScrollbarColors colors{pal.track, pal.thumb, pal.thumb_active};
  const std::optional<float> vdrag = g.scrollbars.drag && g.scrollbars.drag->vertical
                                         ? std::optional<float>(g.scrollbars.drag->extent)
                                         : std::nullopt;
  const std::optional<float> hdrag = g.scrollbars.drag && !g.scrollbars.drag->vertical
                                         ? std::optional<float>(g.scrollbars.drag->extent)
                                         : std::nullopt;
  g.scrollbars.vertical_bar.reset();
  g.scrollbars.horizontal_bar.reset();
  g.scrollbars.horizontal_track.reset();
  // A thumb shows the active colour while its bar is pointed at or dragged.
  auto pointed_at = [&g](const ScrollbarGeometry& bar) {
    return g.hovering.pointer && bar.track.contains(*g.hovering.pointer);
  };
  if (layout.vertical_bar) {
    if (auto bar =
            vertical_scrollbar(v, *layout.vertical_bar, v.scroll_y, g.scrollbars.max_scroll_y, vdrag)) {
      paint_scrollbar(base, *bar, colors, vdrag.has_value() || pointed_at(*bar));
      g.scrollbars.vertical_bar = bar->thumb;
    }
  }
  if (layout.horizontal_bar) {
    if (auto bar = horizontal_scrollbar(v, *layout.horizontal_bar, v.scroll_x, hdrag)) {
      paint_scrollbar(base, *bar, colors, hdrag.has_value() || pointed_at(*bar));
      g.scrollbars.horizontal_bar = bar->thumb;
      g.scrollbars.horizontal_track = bar->track;
    }
  }

  if (g.record) g.display_list = recorder.take();
  const std::optional<std::string> selection =
      doc->selection.ranges.size() == 1 &&
              doc->selection.ranges.front().start == doc->selection.ranges.front().end
          ? std::nullopt
          : std::optional<std::string>(doc->selection.to_a1_text());
  if (g.build_accessibility) {
    const i18n::Language language = i18n::language_or_english(parts.ui.language);
    (void)refresh_grid_accessibility(g.access, g.access_cache, v, wb, *sheet, doc->id, wb.active_sheet,
                                     doc->selection.active, selection, language);
    // The table's selection, and its cells by position for a reader.
    g.access.selection = access_ranges(doc->selection.ranges);
    // The nodes' own key holds the viewport, the active cell, the selection and the identities.
    std::string cells_key = g.access_cache.frame_key;
    if (!g.access.cells || g.access_cache.cells_workbook != doc->workbook.get() ||
        g.access_cache.cells_key != cells_key) {
      g.access.cells =
          sheet_cell_source(doc->workbook, wb.active_sheet, doc->id, doc->selection.active, selection, &v, language);
      g.access_cache.cells_workbook = doc->workbook.get();
      g.access_cache.cells_key = std::move(cells_key);
    }
  } else {
    g.access = AccessibilityTree{};
    g.access_cache = AccessibilityCache{};
  }
}

std::optional<InCellEditorBox> in_cell_editor_box(const GridParts& parts, const GridViewport& v,
                                                  const view::TextMeasure& measure) {
  if (!parts.editing.cell_editor || parts.editing.cell_editor->formula_bar) return std::nullopt;
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || doc->workbook->active_sheet != parts.editing.cell_editor->sheet)
    return std::nullopt;
  const std::uint32_t row = parts.editing.cell_editor->row;
  const std::uint32_t col = parts.editing.cell_editor->col;
  // On the Page Layout view's pages the cell stands on its page, unmirrored.
  const std::optional<page_layout::PageCellBox> on_page =
      page_layout::page_cell_box(parts.engine, parts.pages.get(), row, col);
  const view::RectF cell = on_page ? on_page->cell : v.cell_or_merge_rect(*sheet, row, col);
  const view::CellVisual look = view::cell_visual(*doc->workbook, *sheet, row, col, &parts.grid.visuals);
  InCellEditorBox out;
  // On a page the cells are drawn at the page's zoom, which follows the print scale.
  out.font = view::cell_font(look.style.font, on_page && parts.pages ? parts.pages->zoom : v.zoom);
  // The lines of the draft as drawn, each on its own line (a trailing line
  // break makes room for the caret after it), broken at the cell's text
  // width where the cell wraps.
  const float zoom = on_page && parts.pages ? parts.pages->zoom : v.zoom;
  const std::string draft = drawn_draft(*parts.editing.cell_editor);
  const float reach = on_page ? on_page->clip.right : v.cells_rect.right;
  float width = 0.0f;
  view::MeasuredText laid;
  if (view::cell_wraps_text(look.style.align)) {
    out.wrap_width = view::cell_wrap_width(cell, sheet->filter_button_width(row, col) * zoom, look.style.align, zoom);
    out.text_left = view::kCellTextPadding * zoom + static_cast<float>(look.style.align.indent) * 9.0f * zoom;
    laid = view::measure_text(draft, out.font, out.wrap_width, measure);
    width = std::min(cell.width(), reach - cell.left);
  } else {
    laid = view::measure_text(draft, out.font, 0.0f, measure);
    width = std::min(std::max(laid.width + 14.0f, cell.width()), reach - cell.left);
    // Where the cell area ends first, the lines break at the box's width.
    if (laid.width + 14.0f > width && width > 16.0f) {
      out.wrap_width = width - 8.0f;
      out.text_left = 4.0f;
      laid = view::measure_text(draft, out.font, out.wrap_width, measure);
    }
  }
  const std::size_t lines = std::max<std::size_t>(laid.lines.size(), 1);
  const float height = std::max(out.font.size * 1.3f * static_cast<float>(lines) + 4.0f, cell.height());
  const view::RectF box{cell.left, cell.top, cell.left + std::max(width, 1.0f), cell.top + height};
  out.box = on_page ? box : v.mirror_rect(box);
  out.clip = on_page ? on_page->clip : v.mirror_rect(v.pane_rect_of(row, col));
  out.fill = look.fill;
  if (look.gradient) {
    out.gradient = look.gradient;
    out.theme = doc->workbook->theme;
  }
  if (!look.style.font.color.is_auto()) out.text_color = look.text_color;
  return out;
}

void paint_in_cell_editor_frame(view::Painter& painter, const InCellEditorBox& box) {
  view::ClipScope clip(painter, box.clip);
  if (box.gradient && box.theme) {
    view::paint_gradient_fill(painter, box.box, *box.gradient, *box.theme);
  } else {
    painter.fill_rect(box.box, box.fill.value_or(view::kWhite));
  }
  painter.stroke_rect(box.box.shrunk(1.0f), view::Stroke{2.0f, kSelectionFrame});
}

}  // namespace tabloom::gui::grid
