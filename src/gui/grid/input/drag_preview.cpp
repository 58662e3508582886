// The gesture previews over the cell area.
#include "gui/grid/input/internal/drag_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/fill_preview.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/selection_glide.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/window_state.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/painter.h"

namespace tabloom::gui::grid::input {

namespace {

view::RectF grown_by(const view::RectF& r, float d) { return view::RectF{r.left - d, r.top - d, r.right + d, r.bottom + d}; }

}  // namespace

PreviewColours preview_colours(const Palette& palette) {
  return PreviewColours{view_colour(palette.sheet.selection_border), view_colour(palette.accent),
                        view_colour(palette.window_bg), view_colour(palette.text)};
}

FillTipBox fill_tip_box(float text_width, float text_height, const view::RectF& cell, const view::RectF& clip) {
  const view::RectF k{clip.left + 4, clip.top + 4, clip.right - 4, clip.bottom - 4};
  const float w = text_width + 14.0f, h = text_height + 8.0f;
  // Right of the previewed cell when it fits, else left of it; above it, else below.
  float x = k.right >= cell.right + 6.0f + w ? cell.right + 6.0f : cell.left - w - 6.0f;
  float y = cell.top - h - 5.0f >= k.top ? cell.top - h - 5.0f : cell.bottom + 5.0f;
  x += std::max(k.left - x, 0.0f) - std::max(x + w - k.right, 0.0f);
  y += std::max(k.top - y, 0.0f) - std::max(y + h - k.bottom, 0.0f);
  return FillTipBox{view::RectF{x, y, x + w, y + h}, view::PointF{x + 7.0f, y + 4.0f}};
}

void paint_fill_tip(view::Painter& p, const view::TextMeasure& measure, const std::string& text, const view::RectF& cell,
                    const PreviewColours& colours) {
  view::FontSpec font;
  font.size = kFillTipFontSize;
  const view::FontMetrics m = measure.metrics(font);
  const float w = measure.advance(text, font);
  const FillTipBox at = fill_tip_box(w, m.ascent + m.descent, cell, p.clip());
  view::fill_rounded_rect(p, at.box, 4.0f, colours.selection_border);
  view::fill_rounded_rect(p, grown_by(at.box, -1.0f), 3.0f, colours.panel);
  view::TextRun run;
  run.text = text;
  run.font = font;
  run.width = w;
  run.color = colours.text;
  run.origin = view::PointF{at.label.x, at.label.y + m.ascent};
  p.draw_text(run);
}

std::vector<view::RectF> border_strips(const view::RectF& r, float width, const view::RectF& clip) {
  for (const float v : {r.left, r.top, r.right, r.bottom, clip.left, clip.top, clip.right, clip.bottom, width})
    if (!std::isfinite(v)) return {};
  const float h = width / 2;
  const view::RectF room = grown_by(clip, 2 * width);
  std::vector<view::RectF> out;
  for (const view::RectF& strip : {view::RectF{r.left - h, r.top - h, r.left + h, r.bottom + h},
                                   view::RectF{r.right - h, r.top - h, r.right + h, r.bottom + h},
                                   view::RectF{r.left - h, r.top - h, r.right + h, r.top + h},
                                   view::RectF{r.left - h, r.bottom - h, r.right + h, r.bottom + h}}) {
    const view::RectF cut = strip.intersect(room);
    if (!cut.empty()) out.push_back(cut);
  }
  return out;
}

void paint_marching_outline(view::Painter& p, const view::RectF& r, const view::Stroke& stroke, float phase) {
  paint_dashed_ring(p, r, stroke, 4.0f, 8.0f, phase, false);
}

void paint_dashed_ring(view::Painter& p, const view::RectF& r, const view::Stroke& stroke, float on, float period,
                       float phase, bool each_side) {
  // Distances along the outline in doubles: a whole column's runs for
  // millions of points. Only the dashes that reach into the clip are drawn.
  const double kOn = on, kPeriod = period;
  if (!(kPeriod > 0.0) || !std::isfinite(kPeriod) || !std::isfinite(kOn)) return;
  const double shift = std::isfinite(phase) ? phase : 0.0;
  const view::RectF c = p.clip();
  const double pad = static_cast<double>(stroke.width) + 1.0;
  const double clip_left = c.left - pad, clip_top = c.top - pad, clip_right = c.right + pad, clip_bottom = c.bottom + pad;
  const std::array<std::array<double, 2>, 4> corners{{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
  double s0 = 0.0;  // distance along the outline where this edge starts
  for (std::size_t e = 0; e < 4; ++e) {
    const std::array<double, 2> a = corners[e], b = corners[(e + 1) % 4];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (!std::isfinite(len)) return;
    if (len > 0.0) {
      const double dx = (b[0] - a[0]) / len, dy = (b[1] - a[1]) / len;
      // The part of this (upright or level) edge that reaches into the clip.
      double lo = 0.0, hi = len;
      const auto keep = [&lo, &hi](double from, double d, double low, double high) {
        if (d > 0) {
          lo = std::max(lo, (low - from) / d), hi = std::min(hi, (high - from) / d);
        } else if (d < 0) {
          lo = std::max(lo, (high - from) / d), hi = std::min(hi, (low - from) / d);
        } else if (from < low || from > high) {
          hi = lo;
        }
      };
      keep(a[0], dx, clip_left, clip_right);
      keep(a[1], dy, clip_top, clip_bottom);
      // The dash that covers or precedes that part's start, then each after it.
      if (hi > lo)
        for (double start = std::floor((s0 + lo - shift) / kPeriod) * kPeriod + shift; start < s0 + hi; start += kPeriod) {
          const double from = std::max(start, s0) - s0, to = std::min(start + kOn, s0 + len) - s0;
          if (to > from) {
            p.line({static_cast<float>(a[0] + dx * from), static_cast<float>(a[1] + dy * from)},
                   {static_cast<float>(a[0] + dx * to), static_cast<float>(a[1] + dy * to)}, stroke);
          }
        }
    }
    if (!each_side) s0 += len;
  }
}

void paint_drag_preview(view::Painter& p, const view::TextMeasure& measure, const PreviewInputs& in) {
  const GridViewport& v = in.viewport;
  const view::RectF& cells = v.cells_rect;
  const core::RangeRef primary = in.selection.primary_range();
  const bool handle = !in.editing && !v.geometry().pane_rects(core::RangeRef::from_cell(primary.end)).empty();
  const auto* fill = std::get_if<FillHandle>(&in.drag);
  const auto* move = std::get_if<MoveCells>(&in.drag);
  // The marks on cells are drawn in each pane by its own positions, inside
  // its own rectangle: nothing scrolled lies over the frozen rows or columns.
  paint_each_pane(p, v, [&](const view::GridPane& pane, const GridViewport& pv) {
    if (in.copied) {
      // The marching outline of copied or cut cells, until Escape or a paste of a cut.
      // It lies where the selection's frame does, in the frame's colour: its
      // gaps are white, so that the copied selection shows dashed at once.
      for (const core::RangeRef& r : in.copied->ranges) {
        if (!pv.pane_meets(pane, r)) continue;
        const view::RectF ring = grown_by(pv.range_rect(r), 0.5f);
        for (const view::RectF& strip : border_strips(ring, 2.0f, p.clip())) p.fill_rect(strip, fixed_colours::kHandleRing);
        paint_marching_outline(p, ring, view::Stroke{2.0f, in.colours.selection_border}, in.marquee_phase);
      }
    }
    if (handle && pv.pane_holds(pane, primary.end.row, primary.end.col)) {
      // A 6-point square on the selection's corner, ringed in white.
      const view::RectF r = pv.range_rect(primary);
      const view::RectF square{r.right - 3.0f, r.bottom - 3.0f, r.right + 3.0f, r.bottom + 3.0f};
      p.fill_rect(grown_by(square, 1.0f), fixed_colours::kHandleRing);
      p.fill_rect(square, in.colours.selection_border);
    }
    if (fill && fill->target && pv.pane_meets(pane, *fill->target)) {
      paint_dashed_ring(p, pv.range_rect(*fill->target), view::Stroke{1.5f, fixed_colours::kFillTarget}, 4.0f, 7.0f,
                        0.0f, true);
    }
    if (move && move->target && move->moved) {
      const core::RangeRef& s = move->source;
      const core::RangeRef landing = core::RangeRef::make(
          move->target->row, move->target->col,
          std::min<std::uint32_t>(move->target->row + (s.end.row - s.start.row), core::kLastRow),
          std::min<std::uint32_t>(move->target->col + (s.end.col - s.start.col), core::kLastCol));
      // Centred on the landing range's outline.
      if (pv.pane_meets(pane, landing))
        p.stroke_rect(grown_by(pv.range_rect(landing), 1.0f), view::Stroke{2.0f, fixed_colours::kMoveTarget});
    }
  });
  // The tip stands by the far cell of the fill, over the panes.
  if (fill && fill->target && in.fill_tip)
    paint_fill_tip(p, measure, in.fill_tip->text, v.cell_rect(in.fill_tip->cell.row, in.fill_tip->cell.col), in.colours);
  // The lines of a column's (a row's) move or resize stay in the panes
  // that show it: one of a scrolled column partly under the frozen ones
  // starts at the freeze line.
  const float split_x = cells.left + v.frozen_width, split_y = cells.top + v.frozen_height;
  if (const auto* d = std::get_if<MoveColumns>(&in.drag); d && d->before) {
    const float left = v.column_left(*d->before);
    const float x = *d->before >= v.frozen_columns && v.frozen_columns > 0 ? std::max(left, split_x) : left;
    p.fill_rect(view::RectF{x - 1.5f, v.view_rect.top, x + 1.5f, v.view_rect.bottom}, in.colours.accent);
  }
  if (const auto* d = std::get_if<ResizeColumn>(&in.drag)) {
    const float x = v.column_left(d->column) + d->width * v.zoom;
    const std::array<float, 2> pattern{2.0f, 2.0f};
    const bool scrolled = d->column >= v.frozen_columns && v.frozen_columns > 0;
    if (!scrolled || x >= split_x)
      p.dashed_line({x, v.column_header_top()}, {x, cells.bottom}, view::Stroke{1.0f, fixed_colours::kResizeLine},
                    pattern);
  }
  if (const auto* d = std::get_if<ResizeRow>(&in.drag)) {
    const float y = v.row_top(d->row) + d->height * v.zoom;
    const std::array<float, 2> pattern{2.0f, 2.0f};
    const bool scrolled = d->row >= v.frozen_rows && v.frozen_rows > 0;
    if (!scrolled || y >= split_y)
      p.dashed_line({v.row_header_left(), y}, {cells.right, y}, view::Stroke{1.0f, fixed_colours::kResizeLine},
                    pattern);
  }
  if (const auto* d = std::get_if<Freeze>(&in.drag); d && d->split) {
    const view::Stroke s{2.0f, in.colours.accent};
    if (d->columns) {
      const float x = *d->split == 0 ? cells.left : v.column_left(*d->split);
      p.line({x, v.column_header_top()}, {x, cells.bottom}, s);
    } else {
      const float y = *d->split == 0 ? cells.top : v.row_top(*d->split);
      p.line({v.row_header_left(), y}, {cells.right, y}, s);
    }
  }
}

void paint_gesture_preview(const GridParts& parts, view::Painter& painter, const view::TextMeasure& measure,
                           const GridViewport& viewport, const engine::Selection& shown,
                           const Palette& palette, bool with_tip) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  PreviewInputs in{viewport,
                   *sheet,
                   shown,
                   parts.grid.gesture.drag,
                   parts.editing.cell_editor.has_value(),
                   std::nullopt,
                   std::nullopt,
                   0.0f,
                   {}};
  in.colours = preview_colours(palette);
  if (std::optional<engine::CopiedCells> copied = engine::copied_cells(parts.engine);
      copied && copied->document == doc->id && copied->sheet_identity == sheet->identity) {
    in.copied = std::move(copied);
    // The dashes move with the clock; the view comes back for them in 60 ms.
    in.marquee_phase = marquee_phase(parts.clock.frame_started_at / 1000.0);
    parts.window.repaint_after_ms =
        std::min(parts.window.repaint_after_ms.value_or(kMarqueeRepaintMs), kMarqueeRepaintMs);
  }
  if (const auto* fill = std::get_if<FillHandle>(&parts.grid.gesture.drag);
      with_tip && fill && fill->target && *fill->target != fill->source) {
    // The fill the release would make: Ctrl alternates the source's cells instead of extending a series.
    const bool ctrl = parts.grid.gesture.modifiers.ctrl || parts.grid.gesture.modifiers.command;
    if (std::optional<engine::FillPreviewTip> tip =
            engine::fill_preview_tip(parts.engine, doc->workbook->active_sheet, fill->source, *fill->target,
                                     ctrl ? "alternate" : "series")) {
      in.fill_tip = FillTip{tip->cell, std::move(tip->text)};
    }
  }
  paint_drag_preview(painter, measure, in);
}

}  // namespace tabloom::gui::grid::input
