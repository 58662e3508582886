// Column, bar, line, area and combo charts: stacking, shares, gaps, axes,
// combos with a secondary axis, labels and up/down bars.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/render/internal/render.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using model::ChartKind;
using testing::FixedMeasure;
using testing::prims_of;
using testing::texts_of;

// Draws hand-built resolved charts with render_category_chart and reads their meaning back from
// the primitives. cat_series makes the data, draw returns the scene, and a series is found again
// by its colour. value_at turns a screen height into a data value with the help of the axis
// labels, so most expectations are written in data values and hold whatever the margins are. The
// pointers from prims_of and rects_in lead into the scene, so a test keeps the scene in a local
// variable while it uses them.
const PlotRect kPlot{0, 0, 400, 300};

// An empty optional stands for a blank cell. The series' own kind matters in combo charts;
// elsewhere the chart's kind decides, which is why stacked and line charts below can leave it at
// the default.
ResolvedSeries cat_series(std::vector<std::optional<double>> values, Rgba colour, ChartKind kind = ChartKind::ColumnClustered) {
  ResolvedSeries s;
  s.name = "s";
  s.values = std::move(values);
  s.color = colour;
  s.kind = kind;
  return s;
}

// The chart drawn in kPlot; the inner rectangle is found again from the same axes.
ChartScene draw(const model::Chart& chart, const ResolvedChart& r, bool horizontal = false) {
  // The direction is an argument of its own, so a bar chart needs horizontal set to true as well
  // as its kind.
  FixedMeasure m;
  SceneBuilder b(m, chart.text);
  render_category_chart(b, chart, r, kPlot, horizontal);
  return b.prims;
}

std::vector<const Rect*> rects_in(const ChartScene& s, Rgba colour) {
  std::vector<const Rect*> out;
  for (const Rect* r : prims_of<Rect>(s)) {
    if (r->fill == colour) out.push_back(r);
  }
  return out;
}

// Value at a screen y along the primary axis, from the gridline texts' positions.
double value_at(const ChartScene& s, float y) {
  // Right-aligned texts are taken to be the labels of the primary axis, and the value is
  // interpolated between the topmost and the lowest. With 8 at y 10 and 0 at y 290, a y of 150
  // gives 4. At least two labels at different heights are needed, and a right-aligned text that
  // isn't a number makes std::stod throw.
  std::vector<std::pair<float, double>> ticks;
  for (const Text* t : prims_of<Text>(s)) {
    if (t->halign != HAlign::Right) continue;
    std::string digits = t->text;
    const bool pct = !digits.empty() && digits.back() == '%';
    if (pct) digits.pop_back();
    // Percent labels are turned back into shares, so 20% counts as 0.2 and stacked-100 charts can
    // be checked in fractions.
    ticks.emplace_back(t->y, std::stod(digits) / (pct ? 100 : 1));
  }
  std::sort(ticks.begin(), ticks.end());
  const auto& [y0, v0] = ticks.front();
  const auto& [y1, v1] = ticks.back();
  return v0 + (v1 - v0) * (y - y0) / (y1 - y0);
}

// Series are recognised by these colours alone, so they must differ from one another and from the
// colours of gridlines and the zero line.
const Rgba kA = Rgba::hex(0x156082), kB = Rgba::hex(0xE97132), kC = Rgba::hex(0x196B24);

TEST(ChartCategoryTest, StackingTable) {
  struct Case {
    ChartKind kind;
    std::vector<double> a, b, c;
    // base and top of each series' column at the one category
    std::vector<std::pair<double, double>> spans;
  };
  // Stacked columns pile positive and negative values apart: 4 stands on 3 and reaches 7,
  // untouched by the -2. For shares the divisor is the sum of absolute values, 1 + 1 + 2 = 4, so
  // -2 becomes -0.5.
  const Case cases[] = {
      {ChartKind::ColumnStacked, {3}, {-2}, {4}, {{0, 3}, {0, -2}, {3, 7}}},
      {ChartKind::ColumnStacked100, {1}, {1}, {-2}, {{0, 0.25}, {0.25, 0.5}, {0, -0.5}}},
      {ChartKind::ColumnClustered, {3}, {-2}, {4}, {{0, 3}, {0, -2}, {0, 4}}},
  };
  for (const Case& c : cases) {
    model::Chart chart;
    chart.kind = c.kind;
    ResolvedChart r;
    r.series = {cat_series({c.a[0]}, kA), cat_series({c.b[0]}, kB), cat_series({c.c[0]}, kC)};
    const ChartScene s = draw(chart, r);
    const Rgba colours[] = {kA, kB, kC};
    for (int i = 0; i < 3; ++i) {
      const auto rs = rects_in(s, colours[i]);
      ASSERT_EQ(rs.size(), 1u) << static_cast<int>(c.kind) << " " << i;
      // Screen y grows downwards, so the lower edge of the rectangle, y + h, gives the smaller
      // value.
      const double lo = value_at(s, rs[0]->y + rs[0]->h), hi = value_at(s, rs[0]->y);
      // A negative span is written from base to top, as in 0 to -2, and has to be put in ascending
      // order before comparing.
      const double want_lo = std::min(c.spans[i].first, c.spans[i].second);
      const double want_hi = std::max(c.spans[i].first, c.spans[i].second);
      EXPECT_NEAR(lo, want_lo, 1e-4) << static_cast<int>(c.kind) << " " << i;
      EXPECT_NEAR(hi, want_hi, 1e-4) << static_cast<int>(c.kind) << " " << i;
    }
  }
}

TEST(ChartCategoryTest, PercentAxisReadsPercentages) {
  model::Chart chart;
  chart.kind = ChartKind::ColumnStacked100;
  ResolvedChart r;
  // The second category holds only zeros and a blank, so its total is 0 and can't serve as a
  // divisor; the chart must still be drawn.
  r.series = {cat_series({1.0, 0.0}, kA), cat_series({1.0, std::nullopt}, kB), cat_series({-2.0, 0.0}, kC)};
  const auto texts = texts_of(draw(chart, r));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "-100%"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "100%"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "20%"), texts.end());
  // An explicit axis format replaces the percent display, and the labels then show the bare share,
  // 0.4 where 40% stood.
  chart.axis_number_formats.y = "0.0";
  const auto plain = texts_of(draw(chart, r));
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "100%"), plain.end());
  EXPECT_NE(std::find(plain.begin(), plain.end(), "0.4"), plain.end());
}

TEST(ChartCategoryTest, StackedLinesUseOneRunningSum) {
  model::Chart chart;
  chart.kind = ChartKind::LineStacked;
  ResolvedChart r;
  r.series = {cat_series({3.0, 3.0}, kA), cat_series({-2.0, -2.0}, kB)};
  const ChartScene s = draw(chart, r);
  const Polyline* second = nullptr;
  for (const Polyline* l : prims_of<Polyline>(s)) {
    if (l->color == kB) second = l;
  }
  ASSERT_NE(second, nullptr);
  // Lines add up with their signs, 3 - 2 = 1. Stacked columns would have started the -2 at zero
  // instead.
  EXPECT_NEAR(value_at(s, second->points[0].y), 1.0, 1e-4);
}

TEST(ChartCategoryTest, EmptyCellsInLines) {
  struct Case {
    model::ChartEmptyCells mode;
    std::size_t polylines;
    std::size_t points;
  };
  // The series is 1, 2, blank, 4, 5. A gap leaves two lines of two points, spanning joins the four
  // real points, and zero puts a fifth point in the blank's place.
  const Case cases[] = {{model::ChartEmptyCells::Gap, 2, 2},
                        {model::ChartEmptyCells::Span, 1, 4},
                        {model::ChartEmptyCells::Zero, 1, 5}};
  for (const Case& c : cases) {
    model::Chart chart;
    chart.kind = ChartKind::Line;
    chart.empty_cells = c.mode;
    ResolvedChart r;
    r.series = {cat_series({1.0, 2.0, std::nullopt, 4.0, 5.0}, kA)};
    std::vector<const Polyline*> lines;
    const ChartScene s = draw(chart, r);
    for (const Polyline* l : prims_of<Polyline>(s)) {
      if (l->color == kA) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), c.polylines) << static_cast<int>(c.mode);
    EXPECT_EQ(lines[0]->points.size(), c.points) << static_cast<int>(c.mode);
  }
}

TEST(ChartCategoryTest, ComboWithSecondaryAxis) {
  model::Chart chart;
  chart.kind = ChartKind::Combo;
  ResolvedChart r;
  // The third series has the kind Combo, which names no shape of its own; it is expected to come
  // out as a line, like the second.
  r.series = {cat_series({10.0, 20.0}, kA, ChartKind::ColumnClustered), cat_series({1000.0, 3000.0}, kB, ChartKind::Line),
              cat_series({1.0, 2.0}, kC, ChartKind::Combo)};
  r.series[1].secondary = true;
  const ChartScene s = draw(chart, r);
  // One column per category; the columns come before both lines.
  EXPECT_EQ(rects_in(s, kA).size(), 2u);
  // The scene is in drawing order, so the index of the last column and that of the first line show
  // whether the lines lie on top.
  std::size_t last_rect = 0, first_line = s.size();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (const auto* rc = std::get_if<Rect>(&s[i]); rc && rc->fill == kA) last_rect = i;
    if (const auto* l = std::get_if<Polyline>(&s[i]); l && (l->color == kB || l->color == kC)) first_line = std::min(first_line, i);
  }
  EXPECT_LT(last_rect, first_line);
  // Secondary labels stand right of the plot, left-aligned, up to 3500.
  bool secondary_label = false;
  // The primary series ends at 20, so a label of 3500 can only come from the second scale, which
  // runs past its 3000.
  for (const Text* t : prims_of<Text>(s)) secondary_label = secondary_label || (t->halign == HAlign::Left && t->text == "3500");
  EXPECT_TRUE(secondary_label);
  // In a bar chart the secondary flag is ignored.
  chart.kind = ChartKind::BarClustered;
  const ChartScene bars = draw(chart, r, true);
  for (const Text* t : prims_of<Text>(bars)) EXPECT_NE(t->halign, HAlign::Left);
}

TEST(ChartCategoryTest, ClusteredColumnsTouchInTheSlot) {
  // The kind stays at its default, which draws upright clustered columns.
  model::Chart chart;
  ResolvedChart r;
  r.series = {cat_series({1.0}, kA), cat_series({2.0}, kB), cat_series({3.0}, kC)};
  const ChartScene s = draw(chart, r);
  const Rect* a = rects_in(s, kA)[0];
  const Rect* b = rects_in(s, kB)[0];
  const Rect* c = rects_in(s, kC)[0];
  EXPECT_FLOAT_EQ(a->x + a->w, b->x);
  EXPECT_FLOAT_EQ(b->x + b->w, c->x);
  // The cluster is centred in its slot: 0.75 bar widths on each side.
  EXPECT_NEAR((a->x + c->x + c->w) / 2, b->x + b->w / 2, 1e-3);
}

TEST(ChartCategoryTest, LabelsOfNegativeColumnsHangBelow) {
  model::Chart chart;
  chart.data_labels = true;
  ResolvedChart r;
  // Two decimals keep the data labels apart from the axis labels, so a search by text finds the
  // right one.
  r.series = {cat_series({-3.25, 2.75}, kA)};
  const ChartScene s = draw(chart, r);
  const auto cols = rects_in(s, kA);
  ASSERT_EQ(cols.size(), 2u);
  for (const Text* t : prims_of<Text>(s)) {
    if (t->text == "-3.25") {
      EXPECT_EQ(t->valign, VAlign::Top);
      // The label hangs 2 units under the lower end of a negative column; for a positive one its
      // bottom edge stands 2 above the top.
      EXPECT_FLOAT_EQ(t->y, cols[0]->y + cols[0]->h + 2);
    }
    if (t->text == "2.75") {
      EXPECT_EQ(t->valign, VAlign::Bottom);
      EXPECT_FLOAT_EQ(t->y, cols[1]->y - 2);
    }
  }
  // Over 200 categories no labels at all.
  r.series[0].values.assign(201, 1.25);
  const auto texts = texts_of(draw(chart, r));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1.25"), 0);
  r.series[0].values.resize(200);
  const auto labelled = texts_of(draw(chart, r));
  EXPECT_EQ(std::count(labelled.begin(), labelled.end(), "1.25"), 200);
}

TEST(ChartCategoryTest, ThinBarsMergePerUnit) {
  model::Chart chart;
  ResolvedChart r;
  r.series = {cat_series(std::vector<std::optional<double>>(100'000, 1.0), kA)};
  const ChartScene s = draw(chart, r);
  // 20,000 categories in about 380 units: about one rectangle per unit.
  EXPECT_LT(rects_in(s, kA).size(), 420u);
  EXPECT_GT(rects_in(s, kA).size(), 300u);
}

TEST(ChartCategoryTest, UpDownBars) {
  model::Chart chart;
  chart.kind = ChartKind::Line;
  ResolvedChart r;
  // The bars run from the first series to the last: 1 to 3 rises and takes the first colour, 5 to
  // 2 falls and takes the second.
  r.series = {cat_series({1.0, 5.0}, kA), cat_series({3.0, 2.0}, kB)};
  r.up_down_bars = ResolvedUpDownBars{150, Rgba::hex(0x00FF00), Rgba::hex(0xFF0000)};
  const ChartScene s = draw(chart, r);
  ASSERT_EQ(rects_in(s, Rgba::hex(0x00FF00)).size(), 1u);
  ASSERT_EQ(rects_in(s, Rgba::hex(0xFF0000)).size(), 1u);
  const Rect* up = rects_in(s, Rgba::hex(0x00FF00))[0];
  // Width slot / (150 / 100 + 1).
  const auto lines = prims_of<Polyline>(s);
  const Polyline* a = nullptr;
  for (const Polyline* l : lines) {
    if (l->color == kA) a = l;
  }
  ASSERT_NE(a, nullptr);
  // Line points stand in the middle of their slots, so the distance between two neighbours is the
  // slot width. A gap of 150 percent then gives slot / 2.5.
  const float slot = (a->points[1].x - a->points[0].x);
  EXPECT_FLOAT_EQ(up->w, slot / 2.5f);
}

TEST(ChartCategoryTest, NothingWithoutCategories) {
  model::Chart chart;
  ResolvedChart r;
  r.series = {cat_series({}, kA)};
  // Without categories not even the axis frame is drawn.
  EXPECT_TRUE(draw(chart, r).empty());
}

}  // namespace
}  // namespace tabloom::chart

namespace tabloom::chart {
namespace {

TEST(ChartCategoryEdgeTest, StackedLineBreaksWhileTheSumGoesOn) {
  model::Chart chart;
  chart.kind = ChartKind::LineStacked;
  ResolvedChart r;
  // The blank adds nothing to the running sum, so the second line stands at 1 + 2 = 3, then at 2,
  // and isn't broken by the gap below it.
  r.series = {cat_series({1.0, std::nullopt, 1.0}, kA), cat_series({2.0, 2.0, 2.0}, kB)};
  const ChartScene s = draw(chart, r);
  std::vector<const Polyline*> a, b;
  for (const Polyline* l : prims_of<Polyline>(s)) {
    if (l->color == kA) a.push_back(l);
    if (l->color == kB) b.push_back(l);
  }
  EXPECT_TRUE(a.empty());  // two single points: no line
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(value_at(s, b[0]->points[0].y), 3.0, 1e-4);
  EXPECT_NEAR(value_at(s, b[0]->points[1].y), 2.0, 1e-4);
}

TEST(ChartCategoryEdgeTest, OneCategoryAreaIsABand) {
  model::Chart chart;
  chart.kind = ChartKind::Area;
  ResolvedChart r;
  r.series = {cat_series({4.0}, kA)};
  const ChartScene s = draw(chart, r);
  const auto polys = prims_of<Polygon>(s);
  ASSERT_EQ(polys.size(), 1u);
  // A single category has no width to fill between points, so the area becomes a four-cornered
  // band, 0.6 of the slot wide and centred in it.
  ASSERT_EQ(polys[0]->points.size(), 4u);
  // The one slot is the inner plot's width, which the gridlines span.
  const Polyline* grid = nullptr;
  for (const Polyline* l : prims_of<Polyline>(s)) {
    // The loop ends with the last gridline, but any of them would do, since they run across the
    // same width.
    if (l->color == kGridColour) grid = l;
  }
  ASSERT_NE(grid, nullptr);
  const float slot = grid->points[1].x - grid->points[0].x;
  EXPECT_FLOAT_EQ(polys[0]->points[1].x - polys[0]->points[0].x, 0.6f * slot);
  EXPECT_FLOAT_EQ((polys[0]->points[0].x + polys[0]->points[1].x) / 2, grid->points[0].x + slot / 2);
}

TEST(ChartCategoryEdgeTest, ErrorBarsStartAtTheStackedTotal) {
  model::Chart chart;
  chart.kind = ChartKind::ColumnStacked;
  ResolvedChart r;
  r.series = {cat_series({3.0}, kA), cat_series({2.0}, kB)};
  ResolvedErrorBars e;
  e.bars.amount = model::ErrorAmount::fixed(1);
  e.bars.no_end_cap = true;
  e.color = Rgba::hex(0x00FF00);
  r.series[1].error_bars.push_back(e);
  const ChartScene s = draw(chart, r);
  const Polyline* bar = nullptr;
  for (const Polyline* l : prims_of<Polyline>(s)) {
    if (l->color == Rgba::hex(0x00FF00)) bar = l;
  }
  ASSERT_NE(bar, nullptr);
  // The error bar belongs to the second series, whose top is the stacked total 3 + 2 = 5. An
  // amount of 1 makes it run from 4 to 6, lower end first, not from 1 to 3 around the series' own
  // value.
  EXPECT_NEAR(value_at(s, bar->points[0].y), 4.0, 1e-4);
  EXPECT_NEAR(value_at(s, bar->points[1].y), 6.0, 1e-4);
}

TEST(ChartCategoryEdgeTest, ComboStacksColumnsAndLinesApart) {
  model::Chart chart;
  chart.kind = ChartKind::Combo;
  ResolvedChart r;
  // Columns and lines keep separate sums: the second column goes from 3 to 5, while the line
  // starts at its own 1 and not at 6.
  r.series = {cat_series({3.0}, kA, ChartKind::ColumnStacked), cat_series({2.0}, kB, ChartKind::ColumnStacked),
              cat_series({1.0, 1.0}, kC, ChartKind::LineStacked)};
  const ChartScene s = draw(chart, r);
  const Rect* b = rects_in(s, kB)[0];
  EXPECT_NEAR(value_at(s, b->y + b->h), 3.0, 1e-4);
  EXPECT_NEAR(value_at(s, b->y), 5.0, 1e-4);
  const Polyline* line = nullptr;
  for (const Polyline* l : prims_of<Polyline>(s)) {
    if (l->color == kC) line = l;
  }
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(value_at(s, line->points[0].y), 1.0, 1e-4);
}

TEST(ChartCategoryEdgeTest, NoMarkersOnCrowdedLines) {
  model::Chart chart;
  chart.kind = ChartKind::LineMarkers;
  ResolvedChart r;
  // In a plot 400 wide, 2000 points lie closer than 0.2 units, so markers are left out; cut to 20
  // points, the same series gets one for each.
  r.series = {cat_series(std::vector<std::optional<double>>(2000, 1.0), kA)};
  EXPECT_TRUE(prims_of<Circle>(draw(chart, r)).empty());
  r.series[0].values.resize(20);
  EXPECT_EQ(prims_of<Circle>(draw(chart, r)).size(), 20u);
}

}  // namespace
}  // namespace tabloom::chart
