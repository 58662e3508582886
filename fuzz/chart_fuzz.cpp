// Fuzz target: chart resolution and rendering. The input's first bytes pick
// a chart kind, legend, flags and size; its lines are series texts (values,
// name, categories, bubble sizes) read against a small workbook. Every scene
// keeps its primitives finite and inside the canvas, texts non-empty and
// sized 1 to 200, strokes at most 50 wide; resolution keeps its budgets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/render.h"
#include "chart/resolve.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "model/workbook.h"

namespace tabloom::fuzz {
namespace {

// Widths follow from the byte count alone, so layout needs no font and a given input always lays
// out the same way. Four bytes at size 10 measure 20 wide, or 24 in bold; a multi-byte UTF-8
// character counts once per byte.
class FuzzMeasure final : public chart::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool bold) const override {
    return static_cast<float>(text.size()) * size * (bold ? 0.6f : 0.5f);
  }
};

// The edges count as inside: on a 60 by 40 canvas the point (60, 40) passes.
bool inside(chart::Point p, float w, float h) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h;
}

// An absent stroke passes; a present one must be wider than zero, and a NaN width fails.
void check_stroke(const std::optional<chart::Stroke>& s) {
  if (s) FUZZ_CHECK(std::isfinite(s->width) && s->width > 0 && s->width <= 50, "stroke width " << s->width);
}

// Round shapes are tested by the two opposite corners of their bounding square, rectangles by
// their own corners.
void check_scene(const chart::ChartScene& scene, float w, float h) {
  for (const chart::ChartPrim& p : scene) {
    if (const auto* r = std::get_if<chart::Rect>(&p)) {
      FUZZ_CHECK(inside({r->x, r->y}, w, h) && inside({r->x + r->w, r->y + r->h}, w, h) && r->w > 0 && r->h > 0,
                 "rect " << r->x << "," << r->y << " " << r->w << "x" << r->h);
      check_stroke(r->stroke);
    } else if (const auto* l = std::get_if<chart::Polyline>(&p)) {
      // A polyline carries its width itself, with a floor of 0.1 where the other strokes need only
      // exceed zero.
      FUZZ_CHECK(l->points.size() >= 2 && l->width >= 0.1f && l->width <= 50, "polyline");
      for (const chart::Point& q : l->points) FUZZ_CHECK(inside(q, w, h), "polyline point " << q.x << "," << q.y);
    } else if (const auto* g = std::get_if<chart::Polygon>(&p)) {
      FUZZ_CHECK(g->points.size() >= 3, "polygon");
      for (const chart::Point& q : g->points) FUZZ_CHECK(inside(q, w, h), "polygon point");
      check_stroke(g->stroke);
    } else if (const auto* c = std::get_if<chart::Circle>(&p)) {
      FUZZ_CHECK(inside({c->cx - c->radius, c->cy - c->radius}, w, h) && inside({c->cx + c->radius, c->cy + c->radius}, w, h) &&
                     c->radius > 0,
                 "circle");
      check_stroke(c->stroke);
    } else if (const auto* e = std::get_if<chart::Wedge>(&p)) {
      // The full outer circle must fit, even when the wedge sweeps only a narrow part of it. An
      // inner radius of 0 is allowed.
      FUZZ_CHECK(inside({e->cx - e->outer, e->cy - e->outer}, w, h) && inside({e->cx + e->outer, e->cy + e->outer}, w, h) &&
                     e->inner >= 0 && e->inner <= e->outer && std::isfinite(e->start) && std::isfinite(e->end),
                 "wedge");
      check_stroke(e->stroke);
    } else if (const auto* t = std::get_if<chart::Text>(&p)) {
      // Only the anchor point is held to the canvas; the measured extent of the text is not
      // tested.
      FUZZ_CHECK(!t->text.empty() && inside({t->x, t->y}, w, h) && t->size >= 1 && t->size <= 200 &&
                     std::isfinite(t->rotation),
                 "text");
    }
  }
}

// The seed repeats down 40 rows, and an empty seed gives way to the row index. Byte 65 gives -35
// in column 0, 1.7 in column 1 (65 % 64 is 1, and 65 is no multiple of 3) and "t" in column 2.
// Column 1 reaches about 3.3e14 in magnitude with mixed signs, which strains axis scaling.
model::Workbook fuzz_workbook(std::string_view seed) {
  model::Workbook wb;
  model::Sheet* sheet = wb.sheet_mut(0);
  for (std::uint32_t i = 0; i < 40; ++i) {
    const auto byte = static_cast<unsigned char>(seed.empty() ? i : seed[i % seed.size()]);
    sheet->set_cell(i, 0, model::Cell::from_value(core::Value::number(static_cast<double>(byte) - 100)));
    sheet->set_cell(i, 1, model::Cell::from_value(core::Value::number(std::pow(1.7, byte % 64) * (byte % 3 ? 1 : -1))));
    if (byte % 5 == 0) sheet->set_cell(i, 2, model::Cell::from_value(core::Value::text("t")));
  }
  // One hidden row gives show_hidden_data something to act on.
  model::LineInfo hidden;
  hidden.hidden = true;
  sheet->rows.insert_or_assign(3, hidden);
  return wb;
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  // Three option bytes come first; exactly three leave the text empty.
  if (size < 3 || size > 4096) return 0;
  const std::string_view text = fuzz::as_text(data + 3, size - 3);
  model::Chart chart;
  chart.id = 1;
  chart.kind = static_cast<model::ChartKind>(data[0] % (static_cast<int>(model::ChartKind::Combo) + 1));
  chart.legend = static_cast<model::LegendPos>(data[1] % 5);
  chart.data_labels = data[2] & 1;
  chart.show_hidden_data = data[2] & 2;
  // The shift is not masked, so the flag and size bits above also sway this choice. For 0x95, 37 %
  // 3 gives 1, while labels and the data table are on and the size index is 2.
  chart.empty_cells = static_cast<model::ChartEmptyCells>((data[2] >> 2) % 3);
  if (data[2] & 16) chart.data_table = model::ChartDataTable{};
  if (data[2] & 32) chart.up_down_bars = model::ChartUpDownBars{};
  const auto parts = fuzz::split_parts(text, '\n', 32);
  // Four lines make a series and the last group may be short: six lines give two series, the
  // second with only values and a name. Blank optional lines leave their field unset.
  for (std::size_t i = 0; i < parts.size(); i += 4) {
    model::Series s;
    s.values = std::string(parts[i]);
    if (i + 1 < parts.size() && !parts[i + 1].empty()) s.name = std::string(parts[i + 1]);
    if (i + 2 < parts.size() && !parts[i + 2].empty()) s.categories = std::string(parts[i + 2]);
    if (i + 3 < parts.size() && !parts[i + 3].empty()) s.bubble_sizes = std::string(parts[i + 3]);
    s.secondary = (i / 4) % 2 == 1;
    // The index steps by four, so the first series shares the chart's kind and later ones move
    // away from it, wrapping after Combo.
    s.kind = static_cast<model::ChartKind>((data[0] + i) % (static_cast<int>(model::ChartKind::Combo) + 1));
    model::Trendline t;
    // The polynomial order is the line index too: 0, 4, 8 and so on, degenerate order 0 included.
    t.kind = model::TrendlineKind::polynomial(static_cast<std::uint8_t>(i));
    t.forward = static_cast<double>(data[1]);
    s.trendlines.push_back(t);
    model::ErrorBars e;
    e.amount = model::ErrorAmount::std_dev(1.5);
    s.error_bars.push_back(e);
    chart.series.push_back(std::move(s));
  }
  // The text that names the ranges also seeds the cells they read.
  const model::Workbook wb = fuzz::fuzz_workbook(text);
  const chart::ResolvedChart resolved = chart::resolve_chart(wb, 0, chart);
  FUZZ_CHECK(resolved.series.size() <= chart.series.size(), "series " << resolved.series.size());
  // The cap comes from the requested series count, so series dropped in resolution do not change
  // it.
  const std::size_t cap = chart::series_point_cap(chart.series.size());
  for (const chart::ResolvedSeries& s : resolved.series) {
    FUZZ_CHECK(!s.name.empty() && s.values.size() <= cap, "series " << s.name << " of " << s.values.size());
  }
  const fuzz::FuzzMeasure measure;
  // The tiny canvases leave hardly any room for layout, yet the same bounds must hold.
  static const float kSizes[][2] = {{400, 300}, {60, 40}, {3, 2}, {1, 1}};
  const auto* box = kSizes[(data[2] >> 6) % 4];
  fuzz::check_scene(chart::render_chart(chart, resolved, box[0], box[1], measure), box[0], box[1]);
  // Resolution may leave no series, and the sparkline needs the first one's values.
  if (!resolved.series.empty()) {
    const auto kind = static_cast<model::SparklineKind>(data[1] % 3);
    fuzz::check_scene(chart::render_sparkline(kind, resolved.series[0].values, chart::Rgba{}, data[2] & 1, 80, 18), 80, 18);
  }
  return 0;
}
