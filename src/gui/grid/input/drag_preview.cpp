// The gesture previews over the cell area.
#include "gui/grid/input/internal/drag_preview.h"

#include <array>
#include <cmath>

#include "gui/grid/input/internal/grid_hits.h"
#include "model/sheet.h"

namespace tabloom::gui::grid::input {

namespace {

constexpr view::Rgba kFillTargetGrey{90, 90, 90, 255};
constexpr view::Rgba kMoveTargetGrey{110, 110, 110, 255};
constexpr view::Rgba kLineGrey{120, 120, 120, 255};

view::RectF grown_by(const view::RectF& r, float d) { return view::RectF{r.left - d, r.top - d, r.right + d, r.bottom + d}; }

// One dashed line round the rectangle from its top-left corner clockwise,
// the pattern running on across the corners.
void dashed_ring(view::Painter& p, const view::RectF& r, const view::Stroke& s, std::span<const float> pattern) {
  const std::array<view::PointF, 5> ring{{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                          {r.left, r.top}}};
  p.stroke_polyline(ring, s, pattern);
}

}  // namespace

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
      paint_marching_outline(p, grown_by(v.range_rect(r), 0.5f), view::Stroke{2.0f, in.colours.selection_border},
                             in.marquee_phase);
  }
  const core::RangeRef primary = in.selection.primary_range();
  if (!in.editing && !v.geometry().pane_rects(core::RangeRef::from_cell(primary.end)).empty()) {
    // A 6-point square on the selection's corner, ringed in white.
    const view::RectF r = v.range_rect(primary);
    const view::RectF handle{r.right - 3.0f, r.bottom - 3.0f, r.right + 3.0f, r.bottom + 3.0f};
    p.fill_rect(grown_by(handle, 1.0f), view::kWhite);
    p.fill_rect(handle, in.colours.selection_border);
  }
  if (const auto* d = std::get_if<FillHandle>(&in.drag); d && d->target) {
    const std::array<float, 2> pattern{4.0f, 3.0f};
    dashed_ring(p, v.range_rect(*d->target), view::Stroke{1.5f, kFillTargetGrey}, pattern);
    if (in.fill_tip) paint_fill_tip(p, measure, in.fill_tip->text, v.cell_rect(in.fill_tip->cell.row, in.fill_tip->cell.col), in.colours);
  }
  if (const auto* d = std::get_if<MoveCells>(&in.drag); d && d->target && d->moved) {
    const core::RangeRef& s = d->source;
    const core::RangeRef landing = core::RangeRef::make(
        d->target->row, d->target->col, std::min<std::uint32_t>(d->target->row + (s.end.row - s.start.row), core::kLastRow),
        std::min<std::uint32_t>(d->target->col + (s.end.col - s.start.col), core::kLastCol));
    // Centred on the landing range's outline.
    p.stroke_rect(grown_by(v.range_rect(landing), 1.0f), view::Stroke{2.0f, kMoveTargetGrey});
  }
  if (const auto* d = std::get_if<MoveColumns>(&in.drag); d && d->before) {
    const float x = v.column_left(*d->before);
    p.fill_rect(view::RectF{x - 1.5f, v.view_rect.top, x + 1.5f, v.view_rect.bottom}, in.colours.accent);
  }
  if (const auto* d = std::get_if<ResizeColumn>(&in.drag)) {
    const float x = v.column_left(d->column) + d->width * v.zoom;
    const std::array<float, 2> pattern{2.0f, 2.0f};
    p.dashed_line({x, v.column_header_top()}, {x, cells.bottom}, view::Stroke{1.0f, kLineGrey}, pattern);
  }
  if (const auto* d = std::get_if<ResizeRow>(&in.drag)) {
    const float y = v.row_top(d->row) + d->height * v.zoom;
    const std::array<float, 2> pattern{2.0f, 2.0f};
    p.dashed_line({v.row_header_left(), y}, {cells.right, y}, view::Stroke{1.0f, kLineGrey}, pattern);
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

}  // namespace tabloom::gui::grid::input
