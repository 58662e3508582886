// The gesture previews over the cell area.
#include "gui/grid/input/internal/drag_preview.h"

#include <array>
#include <cmath>

#include "gui/grid/input/internal/grid_hits.h"
#include "model/sheet.h"

namespace tabloom::gui::grid::input {

namespace {

constexpr view::Rgba kGreen{16, 124, 65, 255};
constexpr view::Rgba kGrey{120, 120, 120, 255};
constexpr view::Rgba kTipFill{255, 255, 225, 255};

void dashed_rect(view::Painter& p, const view::RectF& r, const view::Stroke& s, std::span<const float> pattern) {
  p.dashed_line({r.left, r.top}, {r.right, r.top}, s, pattern);
  p.dashed_line({r.right, r.top}, {r.right, r.bottom}, s, pattern);
  p.dashed_line({r.right, r.bottom}, {r.left, r.bottom}, s, pattern);
  p.dashed_line({r.left, r.bottom}, {r.left, r.top}, s, pattern);
}

void tip(view::Painter& p, const view::TextMeasure& measure, const std::string& text, view::PointF at,
         const view::RectF& bounds) {
  view::FontSpec font;
  font.size = 11.0f;
  const float w = measure.advance(text, font) + 8.0f;
  const view::FontMetrics m = measure.metrics(font);
  const float h = m.ascent + m.descent + 6.0f;
  float x = std::min(at.x, bounds.right - w);
  float y = std::min(at.y, bounds.bottom - h);
  x = std::max(x, bounds.left);
  y = std::max(y, bounds.top);
  const view::RectF box{x, y, x + w, y + h};
  p.fill_rect(box, kTipFill);
  p.stroke_rect(box, view::Stroke{1.0f, kGrey});
  view::TextRun run;
  run.text = text;
  run.font = font;
  run.origin = view::PointF{x + 4.0f, y + 3.0f + m.ascent};
  p.draw_text(run);
}

}  // namespace

void paint_marching_outline(view::Painter& p, const view::RectF& r, const view::Stroke& stroke, float phase) {
  constexpr float kOn = 4.0f, kPeriod = 8.0f;
  if (!std::isfinite(phase)) phase = 0.0f;
  const view::PointF corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  float s0 = 0.0f;  // distance along the outline where this edge starts
  for (int e = 0; e < 4; ++e) {
    const view::PointF a = corners[e], b = corners[(e + 1) % 4];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(len)) return;
    if (len > 0.0f) {
      const view::PointF d{(b.x - a.x) / len, (b.y - a.y) / len};
      // The dash that covers or precedes the edge's start, then each after it.
      float start = std::floor((s0 - phase) / kPeriod) * kPeriod + phase;
      for (; start < s0 + len; start += kPeriod) {
        const float from = std::max(start, s0) - s0, to = std::min(start + kOn, s0 + len) - s0;
        if (to > from) p.line({a.x + d.x * from, a.y + d.y * from}, {a.x + d.x * to, a.y + d.y * to}, stroke);
      }
    }
    s0 += len;
  }
}

void paint_drag_preview(view::Painter& p, const view::TextMeasure& measure, const PreviewInputs& in) {
  const GridViewport& v = in.viewport;
  const view::RectF& cells = v.cells_rect;
  if (in.copied) {
    // The marching outline of copied or cut cells, until Escape or a paste of a cut.
    for (const core::RangeRef& r : in.copied->ranges)
      paint_marching_outline(p, v.range_rect(r), view::Stroke{2.0f, kGreen}, in.marquee_phase);
  }
  const core::RangeRef primary = in.selection.primary_range();
  if (!in.editing && std::holds_alternative<std::monostate>(in.drag)) {
    const view::RectF r = v.range_rect(primary);
    // A small square on the corner that reaches no further into the cells
    // around it than the range's frame does.
    const view::RectF handle{r.right - 2.0f, r.bottom - 2.0f, r.right + 2.0f, r.bottom + 2.0f};
    if (!v.geometry().pane_rects(core::RangeRef::from_cell(primary.end)).empty()) {
      p.fill_rect(view::RectF{handle.left - 1, handle.top - 1, handle.right + 1, handle.bottom + 1}, view::kWhite);
      p.fill_rect(handle, kGreen);
    }
  }
  if (const auto* d = std::get_if<FillHandle>(&in.drag); d && d->target) {
    const std::array<float, 2> pattern{3.0f, 3.0f};
    dashed_rect(p, v.range_rect(*d->target), view::Stroke{1.5f, kGrey}, pattern);
    if (in.fill_tip) {
      const view::RectF t = v.range_rect(*d->target);
      tip(p, measure, *in.fill_tip, view::PointF{t.right + 6.0f, t.bottom + 4.0f}, cells);
    }
  }
  if (const auto* d = std::get_if<MoveCells>(&in.drag); d && d->target && d->moved) {
    const core::RangeRef& s = d->source;
    const core::RangeRef landing = core::RangeRef::make(
        d->target->row, d->target->col, std::min<std::uint32_t>(d->target->row + (s.end.row - s.start.row), core::kLastRow),
        std::min<std::uint32_t>(d->target->col + (s.end.col - s.start.col), core::kLastCol));
    const view::RectF box = v.range_rect(landing);
    p.stroke_rect(box, view::Stroke{3.0f, kGrey});
  }
  if (const auto* d = std::get_if<MoveColumns>(&in.drag); d && d->before) {
    const float x = v.column_left(*d->before);
    p.fill_rect(view::RectF{x - 1.5f, v.column_header_top(), x + 1.5f, cells.bottom}, kGreen);
  }
  if (const auto* d = std::get_if<ResizeColumn>(&in.drag)) {
    const float x = v.column_left(d->column) + d->width * v.zoom;
    const std::array<float, 2> pattern{2.0f, 2.0f};
    p.dashed_line({x, v.column_header_top()}, {x, cells.bottom}, view::Stroke{1.0f, kGrey}, pattern);
  }
  if (const auto* d = std::get_if<ResizeRow>(&in.drag)) {
    const float y = v.row_top(d->row) + d->height * v.zoom;
    const std::array<float, 2> pattern{2.0f, 2.0f};
    p.dashed_line({v.row_header_left(), y}, {cells.right, y}, view::Stroke{1.0f, kGrey}, pattern);
  }
  if (const auto* d = std::get_if<Freeze>(&in.drag); d && d->split) {
    const view::Stroke s{2.0f, in.accent};
    if (d->columns) {
      const float x = *d->split == 0 ? cells.left : v.column_left(*d->split);
      p.line({x, v.column_header_top()}, {x, cells.bottom}, s);
    } else {
      const float y = *d->split == 0 ? cells.top : v.row_top(*d->split);
      p.line({v.row_header_left(), y}, {cells.right, y}, s);
    }
  }
}

}  // namespace tabloom::gui::grid::input
