// The Borders drop-down's miniatures, the preview of a preset and the
// Format Cells border preview box.
#include "gui/ribbon/internal/border_miniatures.h"

#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "model/border.h"
#include "model/theme.h"
#include "view/decorations.h"

namespace tabloom::gui {

namespace {

using S = model::BorderStyle;

// The order of the six edges is a contract: the segments in paint_border_miniature and the indices
// e[0] to e[5] in paint_border_preset_preview follow it by position alone, so a reordering has to
// be made in all three places.
struct PresetEdges {
  std::string_view key;
  std::array<S, 6> edges;  // top, bottom, left, right, inner horizontal, inner vertical
};

// Keys are matched exactly and the first match wins, so a repeated key would hide its later row.
// "inside" fills only the last two slots, while "outside" and "thickOutside" leave exactly those
// two empty.
constexpr PresetEdges kPresets[] = {
    {"bottom", {S::None, S::Thin, S::None, S::None, S::None, S::None}},
    {"top", {S::Thin, S::None, S::None, S::None, S::None, S::None}},
    {"left", {S::None, S::None, S::Thin, S::None, S::None, S::None}},
    {"right", {S::None, S::None, S::None, S::Thin, S::None, S::None}},
    {"none", {S::None, S::None, S::None, S::None, S::None, S::None}},
    {"all", {S::Thin, S::Thin, S::Thin, S::Thin, S::Thin, S::Thin}},
    {"outside", {S::Thin, S::Thin, S::Thin, S::Thin, S::None, S::None}},
    {"thickOutside", {S::Thick, S::Thick, S::Thick, S::Thick, S::None, S::None}},
    {"doubleBottom", {S::None, S::Double, S::None, S::None, S::None, S::None}},
    {"thickBottom", {S::None, S::Thick, S::None, S::None, S::None, S::None}},
    {"topBottom", {S::Thin, S::Thin, S::None, S::None, S::None, S::None}},
    {"topThickBottom", {S::Thin, S::Thick, S::None, S::None, S::None, S::None}},
    {"topDoubleBottom", {S::Thin, S::Double, S::None, S::None, S::None, S::None}},
    {"inside", {S::None, S::None, S::None, S::None, S::Thin, S::Thin}},
};

// Dots of radius `r` every `step` points from a to b.
void dotted(view::Painter& p, view::PointF a, view::PointF b, float r, float step, view::Rgba colour) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Truncation keeps the dots from passing b, though the last may stop short of it: a length of 20
  // with a step of 3 gives n = 6, so seven dots at 0 to 18. The step is a divisor and must be
  // above zero.
  const int n = static_cast<int>(length / step);
  for (int i = 0; i <= n; ++i) {
    // When a and b coincide, n is 0 and this guard avoids 0 / 0, leaving a single dot at a.
    const float t = length > 0 ? static_cast<float>(i) * step / length : 0;
    p.fill_circle(view::PointF{a.x + dx * t, a.y + dy * t}, r, colour);
  }
}

}  // namespace

std::array<model::BorderStyle, 6> border_preset_edges(std::string_view key) {
  for (const PresetEdges& p : kPresets)
    if (p.key == key) return p.edges;
  // An unknown key gives the same edges as "none": the miniature then draws six dotted lines and
  // the preset preview draws nothing.
  return {S::None, S::None, S::None, S::None, S::None, S::None};
}

// The picture is 20 by 16 points, centred 16 points right of `left`. With left = 0 and pt = 1 it
// spans x from 6 to 26 and reaches 8 above and below centre_y.
void paint_border_miniature(view::Painter& p, float left, float centre_y, std::string_view key, bool dark, float pt) {
  const Palette& pal = Palette::of(dark);
  const view::Rgba faint = view_colour(pal.text_disabled);
  const view::Rgba ink = view_colour(pal.text);
  const float cx = left + 16 * pt, cy = centre_y;
  const float l = cx - 10 * pt, r = cx + 10 * pt, t = cy - 8 * pt, b = cy + 8 * pt;
  const std::array<std::pair<view::PointF, view::PointF>, 6> segments = {{
      {{l, t}, {r, t}},
      {{l, b}, {r, b}},
      {{l, t}, {l, b}},
      {{r, t}, {r, b}},
      {{l, cy}, {r, cy}},
      {{cx, t}, {cx, b}},
  }};
  const std::array<model::BorderStyle, 6> edges = border_preset_edges(key);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // An absent edge is still drawn, as faint dots, so that each miniature keeps the outline of a
    // cell block and the preset's own lines stand out against it.
    if (edges[i] == S::None) {
      dotted(p, segments[i].first, segments[i].second, 0.45f * pt, 3.0f * pt, faint);
    } else {
      view::paint_border_line(p, segments[i].first, segments[i].second, edges[i], ink, pt);
    }
  }
}

// `rows` holds y positions and `columns` x positions of the inner lines, in the same coordinates
// as `box`. Unlike the miniature, an absent edge leaves no mark here, and the ink is black
// whatever the interface palette.
void paint_border_preset_preview(view::Painter& p, const view::RectF& box, std::span<const float> rows,
                                 std::span<const float> columns, std::string_view key) {
  const std::array<model::BorderStyle, 6> e = border_preset_edges(key);
  const view::Rgba ink = view::kBlack;
  if (e[0] != S::None) view::paint_border_line(p, {box.left, box.top}, {box.right, box.top}, e[0], ink);
  if (e[1] != S::None) view::paint_border_line(p, {box.left, box.bottom}, {box.right, box.bottom}, e[1], ink);
  if (e[2] != S::None) view::paint_border_line(p, {box.left, box.top}, {box.left, box.bottom}, e[2], ink);
  if (e[3] != S::None) view::paint_border_line(p, {box.right, box.top}, {box.right, box.bottom}, e[3], ink);
  // The inner positions count only for presets with inner styles; "outside" ignores both lists.
  // Every inner line runs the full width or height of the box.
  if (e[4] != S::None)
    for (float y : rows) view::paint_border_line(p, {box.left, y}, {box.right, y}, e[4], ink);
  if (e[5] != S::None)
    for (float x : columns) view::paint_border_line(p, {x, box.top}, {x, box.bottom}, e[5], ink);
}

// One cell's borders have no inner lines and no mixed state, so those members keep their defaults;
// only the four sides and two diagonals are filled in.
BorderPreviewLines border_preview_lines(const model::Borders& b) {
  BorderPreviewLines out;
  out.top.line = b.top;
  out.bottom.line = b.bottom;
  out.left.line = b.left;
  out.right.line = b.right;
  out.diag_down.line = b.diag_down;
  out.diag_up.line = b.diag_up;
  return out;
}

// The insets are taken from both sides without a clamp, so the box must be wider than 2 *
// kBorderPreviewInsetX * pt and taller than 2 * kBorderPreviewInsetY * pt, or the edges of the
// result cross.
view::RectF border_preview_inner_box(const view::RectF& box, float pt) {
  return view::RectF{box.left + kBorderPreviewInsetX * pt, box.top + kBorderPreviewInsetY * pt,
                     box.right - kBorderPreviewInsetX * pt, box.bottom - kBorderPreviewInsetY * pt};
}

void paint_border_preview_box(view::Painter& p, const view::RectF& box, const BorderPreviewLines& lines,
                              const model::Theme& theme, bool dark, float pt) {
  const Palette& pal = Palette::of(dark);
  // The fill comes first because it would cover the frame and lines. The ground stays white in
  // dark mode too; only the frame's colour follows the palette.
  view::fill_rounded_rect(p, box, 4 * pt, view::kWhite);
  view::stroke_rounded_rect(p, box, 4 * pt, view::Stroke{pt, view_colour(pal.input_border)});
  const view::RectF in = border_preview_inner_box(box, pt);
  const float l = in.left, t = in.top, r = in.right, b = in.bottom;
  const float mx = (l + r) / 2, my = (t + b) / 2;
  constexpr view::Rgba kGuide{190, 190, 190, 255};
  constexpr view::Rgba kMixed{160, 160, 160, 255};
  // A straight edge without a line shows where it would go; a diagonal does not.
  const auto edge = [&](const BorderPreviewLine& e, view::PointF a, view::PointF z, bool guide) {
    // Mixed is tested first, so the edge's own style and colour are ignored when it is set, and a
    // grey dashed line stands for the differing values.
    if (e.mixed) {
      view::paint_border_line(p, a, z, S::Dashed, kMixed, pt);
    } else if (!e.line.is_none()) {
      view::paint_border_line(p, a, z, e.line.style, view::resolve_color_or(e.line.color, theme, view::kBlack), pt);
    } else if (guide) {
      dotted(p, a, z, 0.5f * pt, 4.0f * pt, kGuide);
    }
  };
  edge(lines.top, {l, t}, {r, t}, true);
  edge(lines.bottom, {l, b}, {r, b}, true);
  edge(lines.left, {l, t}, {l, b}, true);
  edge(lines.right, {r, t}, {r, b}, true);
  if (lines.inside_horizontal) edge(*lines.inside_horizontal, {l, my}, {r, my}, true);
  if (lines.inside_vertical) edge(*lines.inside_vertical, {mx, t}, {mx, b}, true);
  // An inner line doubles the cells in its direction, and each cell gets its own diagonals. With
  // both inner lines and l = 0, r = 80, cw is 40, so the diagonals meet the vertical line at mx =
  // 40.
  const int rows = lines.inside_horizontal ? 2 : 1, columns = lines.inside_vertical ? 2 : 1;
  const float cw = (r - l) / static_cast<float>(columns), ch = (b - t) / static_cast<float>(rows);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      const float x0 = l + cw * static_cast<float>(col), y0 = t + ch * static_cast<float>(row);
      edge(lines.diag_down, {x0, y0}, {x0 + cw, y0 + ch}, false);
      edge(lines.diag_up, {x0, y0 + ch}, {x0 + cw, y0}, false);
    }
  }
}

void paint_border_hover_preview(RibbonState& ribbon, const engine::Engine& engine, view::Painter& p,
                                const grid::GridViewport& v) {
  const std::optional<std::string> key = std::move(ribbon.splits.border_preview);
  // Moving from an optional leaves it engaged, so the reset is what really clears the request. It
  // comes before the early return, so a key lasts for one call even when nothing can be drawn, and
  // has to be set again for the next.
  ribbon.splits.border_preview.reset();
  const engine::Document* doc = engine.active_document();
  if (!key || doc == nullptr || doc->selection.ranges.empty()) return;
  const core::RangeRef range = doc->selection.primary_range();
  // Each pane that holds cells of the range draws it by its own positions,
  // inside its own rectangle; inner lines only where they can be seen, a
  // few hundred at most.
  constexpr std::uint32_t kMostLines = 400;
  // Declared outside the callback so that the panes share the buffers' storage; each pane clears
  // them before adding its own positions.
  std::vector<float> rows, columns;
  // Inner lines start at the second row, so n rows give at most n - 1 lines. For range rows 2 to 5
  // in a pane holding rows 0 to 3, r runs from 3 to 4; the + 1 on the pane's last row takes in the
  // line along its lower edge.
  grid::paint_each_pane(p, v, [&](const view::GridPane& pane, const grid::GridViewport& pv) {
    if (!pv.pane_meets(pane, range)) return;
    rows.clear();
    columns.clear();
    for (std::uint32_t r = std::max(range.start.row + 1, pane.first_row);
         r <= std::min(range.end.row, pane.last_row + 1) && rows.size() < kMostLines; ++r)
      rows.push_back(pv.row_top(r));
    // The same bounds as for rows: a range one column wide starts past its end and adds nothing.
    // The cap counts rows and columns separately.
    for (std::uint32_t c = std::max(range.start.col + 1, pane.first_column);
         c <= std::min(range.end.col, pane.last_column + 1) && columns.size() < kMostLines; ++c)
      columns.push_back(pv.column_left(c));
    paint_border_preset_preview(p, pv.range_rect(range), rows, columns, *key);
  });
}

}  // namespace tabloom::gui
