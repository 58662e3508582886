// Pie, radar, XY and bubble, histogram, box-and-whisker, waterfall, funnel,
// treemap and stock charts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/render/internal/render.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using model::ChartKind;
using testing::FixedMeasure;
using testing::prims_of;
using testing::texts_of;

// Checks what the chart family renderers put into a scene, calling each one directly instead of
// drawing a whole chart. A test builds its data with one_series, hands a renderer call to
// draw_with, then picks primitives out of the returned scene by type with prims_of or as strings
// with texts_of. one_series colours its series kInk, so that colour tells series shapes from axes
// and other lines. prims_of returns pointers into the scene, so the scene must sit in a named
// variable while they are in use; texts_of copies its strings and may take a temporary.
const PlotRect kArea{0, 0, 400, 300};
const Rgba kInk = Rgba::hex(0x156082);

// Fields not set here keep their defaults, so a test that needs x values, bubble sizes or error
// bars adds them to series[0] afterwards.
ResolvedChart one_series(std::vector<std::optional<double>> values, std::vector<std::string> categories = {}) {
  ResolvedChart r;
  ResolvedSeries s;
  s.name = "s";
  s.values = std::move(values);
  s.color = kInk;
  r.series.push_back(std::move(s));
  r.categories = std::move(categories);
  return r;
}

// Returns a copy of the primitives, so the scene outlives the measure and the builder, which both
// end with this call.
template <class F>
ChartScene draw_with(F&& f) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  f(b);
  return b.prims;
}

TEST(ChartFamiliesTest, PieAngles) {
  // Slices go by absolute value: 1, 1 and 2 out of 4 give turns of 0.25, 0.25 and 0.5. The blank
  // and the tiny 1e-12 get no wedge, which leaves three.
  const ResolvedChart r = one_series({1.0, -1.0, std::nullopt, 2.0, 1e-12});
  const ChartScene s = draw_with([&](SceneBuilder& b) { render_pie_chart(b, model::Chart{}, r, kArea, 0, false); });
  const auto w = prims_of<Wedge>(s);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_FLOAT_EQ(w[0]->start, 0);
  EXPECT_FLOAT_EQ(w[0]->end, 0.25f * 6.2831855f);
  EXPECT_FLOAT_EQ(w[1]->start, 0.25f * 6.2831855f);
  EXPECT_FLOAT_EQ(w[2]->start, 0.5f * 6.2831855f);
  EXPECT_LE(w[2]->end, 6.2831855f);
  // The radius comes from the shorter side of the area: 300 / 2 = 150, times 0.92.
  EXPECT_FLOAT_EQ(w[0]->outer, 150 * 0.92f);
  EXPECT_EQ(w[0]->fill, kInk);
  // With no value other than zero or blank there is no total to divide by, and nothing at all is
  // drawn.
  EXPECT_TRUE(draw_with([&](SceneBuilder& b) {
                render_pie_chart(b, model::Chart{}, one_series({0.0, std::nullopt}), kArea, 0, false);
              }).empty());
}

TEST(ChartFamiliesTest, PieLabelsAndColours) {
  model::Chart chart;
  chart.data_labels = true;
  ResolvedChart r = one_series({-3.0, 3.0}, {"a", "b"});
  // Point colours repeat: index 40 in a list of 36 wraps to 40 - 36 = 4, the one entry that is not
  // white.
  r.point_colors.assign(36, kWhite);
  r.point_colors[4] = Rgba::hex(0x123456);
  EXPECT_EQ(point_color(r, 40), Rgba::hex(0x123456));
  auto texts = texts_of(draw_with([&](SceneBuilder& b) { render_pie_chart(b, chart, r, kArea, 0.5f, false); }));
  // The angle uses the absolute value, but the label keeps the sign.
  EXPECT_EQ(texts, (std::vector<std::string>{"-3", "3"}));
  // The sunburst shows category texts without the data-labels flag.
  texts = texts_of(draw_with([&](SceneBuilder& b) { render_pie_chart(b, model::Chart{}, r, kArea, 0.2f, true); }));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
  // Over 200 slices: no labels.
  r.series[0].values.assign(201, 1.0);
  EXPECT_TRUE(texts_of(draw_with([&](SceneBuilder& b) { render_pie_chart(b, chart, r, kArea, 0, false); })).empty());
}

TEST(ChartFamiliesTest, RadarSpokesAndRings) {
  model::Chart chart;
  // 144 categories are enough to make the spokes thin out to 144 / 2 = 72, while the outline must
  // still visit every point.
  std::vector<std::optional<double>> values(144, 1.0);
  const ChartScene s = draw_with([&](SceneBuilder& b) { render_radar_chart(b, chart, one_series(values), kArea); });
  // Spokes every second category; the series outline keeps all 144 points (closed).
  std::size_t spokes = 0;
  const Polyline* outline = nullptr;
  for (const Polyline* l : prims_of<Polyline>(s)) {
    // The colour is tested first so that the series outline is not taken for a spoke; the
    // remaining two-point lines are the spokes.
    if (l->color == kInk) outline = l;
    else if (l->points.size() == 2) ++spokes;
  }
  EXPECT_EQ(spokes, 72u);
  ASSERT_NE(outline, nullptr);
  // 144 points plus the first one repeated to close the outline.
  EXPECT_EQ(outline->points.size(), 145u);
  // Two categories draw circular rings of 49 points.
  const ChartScene two = draw_with([&](SceneBuilder& b) { render_radar_chart(b, chart, one_series({1.0, 2.0}), kArea); });
  bool circle = false;
  for (const Polyline* l : prims_of<Polyline>(two)) circle = circle || l->points.size() == 49;
  EXPECT_TRUE(circle);
}

TEST(ChartFamiliesTest, BubblesShareOneScale) {
  model::Chart chart;
  chart.kind = ChartKind::Bubble;
  ResolvedChart r = one_series({1.0, 2.0});
  // Sizes 1 and 4 differ by a factor of two in radius, because the area of a bubble follows its
  // size: sqrt(4) = 2.
  r.series[0].bubble_sizes = std::vector<std::optional<double>>{1.0, 4.0};
  ResolvedSeries small = r.series[0];
  // This series holds only a size-1 bubble. Scaled by its own maximum it would come out as large
  // as the size-4 bubble; on the shared scale it stays small.
  small.values = {3.0};
  small.bubble_sizes = std::vector<std::optional<double>>{1.0};
  small.color = kWhite;
  r.series.push_back(small);
  const ChartScene s = draw_with([&](SceneBuilder& b) { render_xy_chart(b, chart, r, kArea); });
  const auto circles = prims_of<Circle>(s);
  ASSERT_EQ(circles.size(), 3u);
  // Largest first within a series; the size-1 bubble of the second series is as small as the first series' one.
  EXPECT_FLOAT_EQ(circles[0]->radius, 2 * circles[1]->radius);
  EXPECT_FLOAT_EQ(circles[2]->radius, circles[1]->radius);
  EXPECT_EQ(circles[0]->fill->a, 192);
}

TEST(ChartFamiliesTest, ScatterAxesAndLines) {
  model::Chart chart;
  chart.kind = ChartKind::Scatter;
  ResolvedChart r = one_series({5.0, 6.0, 7.0});
  // The x values lie far from zero and from the y values 5 to 7, so the labels 1000 and 1012 can
  // only come from an x axis that starts near its data.
  r.series[0].x_values = std::vector<std::optional<double>>{1001.0, std::nullopt, 1010.0};
  auto texts = texts_of(draw_with([&](SceneBuilder& b) { render_xy_chart(b, chart, r, kArea); }));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1000"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1012"), texts.end());
  // A series stored as ScatterLines in a Scatter chart gets a line; with 501 entries no markers.
  r.series[0].kind = ChartKind::ScatterLines;
  r.series[0].values.assign(501, 1.0);
  // Without x values the series must still be drawn as a line.
  r.series[0].x_values.reset();
  const ChartScene s = draw_with([&](SceneBuilder& b) { render_xy_chart(b, chart, r, kArea); });
  bool line = false;
  for (const Polyline* l : prims_of<Polyline>(s)) line = line || l->color == kInk;
  EXPECT_TRUE(line);
  EXPECT_TRUE(prims_of<Circle>(s).empty());
}

TEST(ChartFamiliesTest, ErrorBarsWidenTheScatterAxis) {
  model::Chart chart;
  chart.kind = ChartKind::Scatter;
  ResolvedChart r = one_series({1.0, 10.0});
  ResolvedErrorBars e;
  // The bar on the value 10 reaches 10 + 3 = 13, past the 12 where the axis ends without error
  // bars, so the axis grows to 15.
  e.bars.amount = model::ErrorAmount::fixed(3);
  e.color = kWhite;
  r.series[0].error_bars.push_back(e);
  const auto texts = texts_of(draw_with([&](SceneBuilder& b) { render_xy_chart(b, chart, r, kArea); }));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "15"), texts.end());
  r.series[0].error_bars.clear();
  const auto plain = texts_of(draw_with([&](SceneBuilder& b) { render_xy_chart(b, chart, r, kArea); }));
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "15"), plain.end());
  EXPECT_NE(std::find(plain.begin(), plain.end(), "12"), plain.end());
}

TEST(ChartFamiliesTest, HistogramBins) {
  struct Case {
    std::vector<std::optional<double>> values;
    std::vector<std::string> labels;
  };
  // The first bin is closed at both ends and later ones are open on the left, so the value 10 in
  // the first case falls in [0, 10]. The edge 10 reads "10" with bins 10 wide but "10.0" with bins
  // 5 wide. Equal values share a single bin of zero width, and a blank is ignored.
  const Case cases[] = {
      {{0.0, 10.0, 20.0}, {"[0, 10]", "(10, 20]"}},
      {{0.0, 5.0, 10.0}, {"[0, 5.0]", "(5.0, 10.0]"}},
      {{4.0, 4.0, std::nullopt}, {"[4.0, 4.0]"}},
  };
  for (const Case& c : cases) {
    const ChartScene s = draw_with([&](SceneBuilder& b) { render_histogram_chart(b, model::Chart{}, one_series(c.values), kArea); });
    const auto texts = texts_of(s);
    for (const std::string& l : c.labels) EXPECT_NE(std::find(texts.begin(), texts.end(), l), texts.end()) << l;
    std::size_t bars = 0;
    // Only rectangles in the series colour count as bars.
    for (const Rect* rc : prims_of<Rect>(s)) bars += rc->fill == kInk;
    EXPECT_EQ(bars, c.labels.size());
  }
  std::vector<std::optional<double>> many;
  for (int i = 0; i < 10'001; ++i) many.push_back(i);
  // The scene outlives the loop over pointers into it.
  const ChartScene wide = draw_with([&](SceneBuilder& b) {
    render_histogram_chart(b, model::Chart{}, one_series(many), PlotRect{0, 0, 2000, 300});
  });
  std::size_t bars = 0;
  for (const Rect* rc : prims_of<Rect>(wide)) bars += rc->fill == kInk;
  // The number of bins stays at 100 even for 10,001 distinct values.
  EXPECT_EQ(bars, 100u);
}

TEST(ChartFamiliesTest, Quartiles) {
  const std::vector<double> v = {1, 2, 3, 4};
  // The position is p x (n - 1), interpolated between neighbours: 0.25 x 3 = 0.75 lies three
  // quarters of the way from 1 to 2, hence 1.75. A single value is its own percentile, and an
  // empty list gives 0.
  EXPECT_DOUBLE_EQ(percentile_inclusive(v, 0.25), 1.75);
  EXPECT_DOUBLE_EQ(percentile_inclusive(v, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(percentile_inclusive(v, 0.75), 3.25);
  EXPECT_DOUBLE_EQ(percentile_inclusive({7}, 0.25), 7);
  EXPECT_DOUBLE_EQ(percentile_inclusive({}, 0.5), 0);
  // An outlier outside the fences gets a circle.
  const ChartScene s = draw_with([&](SceneBuilder& b) {
    render_box_whisker_chart(b, model::Chart{}, one_series({1.0, 2.0, 3.0, 4.0, 100.0}), kArea);
  });
  // By the inclusive rule the quartiles are 2 and 4, so fences at 1.5 times their distance stand
  // at -1 and 7, and only 100 lies outside.
  EXPECT_EQ(prims_of<Circle>(s).size(), 1u);
}

TEST(ChartFamiliesTest, WaterfallTotals) {
  // The bar count includes the total, and last_label is the text drawn last, which has to be the
  // total's data label.
  struct Case {
    std::vector<std::string> categories;
    std::vector<std::optional<double>> values;
    std::size_t bars;
    std::string last_label;
  };
  // Without a total category one is appended: four bars become five, and 10 - 4 + 6 + 3 = 15. A
  // blank total category shows the running sum, 10 - 4 = 6. A total with a value of its own shows
  // that value, 20, instead of the sum.
  const Case cases[] = {
      {{"Q1", "Q2", "Q3", "Q4"}, {10.0, -4.0, 6.0, 3.0}, 5, "15"},
      {{"Q1", "Q2", "Grand TOTAL"}, {10.0, -4.0, std::nullopt}, 3, "6"},
      {{"Q1", "Q2", "Grand TOTAL"}, {10.0, -4.0, 20.0}, 3, "20"},
  };
  model::Chart chart;
  chart.data_labels = true;
  for (const Case& c : cases) {
    const ChartScene s = draw_with([&](SceneBuilder& b) {
      render_waterfall_chart(b, chart, one_series(c.values, c.categories), kArea);
    });
    std::vector<const Rect*> bars;
    for (const Rect* rc : prims_of<Rect>(s)) bars.push_back(rc);
    EXPECT_EQ(bars.size(), c.bars);
    EXPECT_EQ(bars.back()->fill, kInk);
    EXPECT_EQ(texts_of(s).back(), c.last_label);
  }
  // The word may be part of a longer label and in any case, as "Grand TOTAL" above shows.
  EXPECT_TRUE(is_total_label("Subtotal"));
  EXPECT_FALSE(is_total_label("Q4"));
}

TEST(ChartFamiliesTest, TreemapFillsTheRectangle) {
  std::vector<TreemapItem> items;
  // The values add up to 24, the area of the 6 x 4 rectangle, so each tile's area must equal its
  // own value.
  const double values[] = {6, 6, 4, 3, 2, 2, 1};
  for (std::size_t i = 0; i < 7; ++i) items.push_back({i, values[i]});
  const PlotRect rect{0, 0, 6, 4};
  const auto tiles = squarify(items, rect);
  ASSERT_EQ(tiles.size(), 7u);
  double area = 0;
  for (const TreemapTile& t : tiles) {
    area += static_cast<double>(t.rect.w) * t.rect.h;
    // A tile is matched to its value through index, not through its place in the result.
    EXPECT_NEAR(static_cast<double>(t.rect.w) * t.rect.h, values[t.index], 1e-4);
    EXPECT_GE(t.rect.x, -1e-4);
    EXPECT_LE(t.rect.x + t.rect.w, 6 + 1e-4);
  }
  EXPECT_NEAR(area, 24, 1e-4);
  // The two largest stand in the left column.
  EXPECT_FLOAT_EQ(tiles[0].rect.x, 0);
  EXPECT_FLOAT_EQ(tiles[1].rect.x, 0);
  // The column holds 6 + 6 = 12 of the area at height 4, so it is 3 wide.
  EXPECT_FLOAT_EQ(tiles[0].rect.w, 3);
  // Only positive values become tiles, coloured by point index.
  const ResolvedChart r = one_series({std::nullopt, -1.0, 5.0, 5.0});
  const ChartScene s = draw_with([&](SceneBuilder& b) { render_treemap_chart(b, model::Chart{}, r, kArea); });
  EXPECT_EQ(prims_of<Rect>(s).size(), 2u);
}

TEST(ChartFamiliesTest, FunnelAndStock) {
  const ResolvedChart f = one_series({-10.0, 5.0}, {"a", "b"});
  const ChartScene s = draw_with([&](SceneBuilder& b) { render_funnel_chart(b, model::Chart{}, f, kArea); });
  const auto bars = prims_of<Rect>(s);
  ASSERT_EQ(bars.size(), 2u);
  // Widths follow absolute values, so -10 gets the full bar and 5 half of it, both centred on one
  // vertical line.
  EXPECT_FLOAT_EQ(bars[1]->w * 2, bars[0]->w);
  EXPECT_FLOAT_EQ(bars[0]->x + bars[0]->w / 2, bars[1]->x + bars[1]->w / 2);

  ResolvedChart ohlc;
  // Series order carries the meaning: open, high, low, close. The first point rises from 10 to 11
  // and gets a white body; the second opens and closes at 10.
  for (auto v : {std::vector<std::optional<double>>{10.0, 10.0}, {12.0, 12.0}, {8.0, 8.0}, {11.0, 10.0}}) {
    ResolvedSeries s2;
    s2.values = v;
    ohlc.series.push_back(s2);
  }
  const ChartScene st = draw_with([&](SceneBuilder& b) { render_stock_chart(b, model::Chart{}, ohlc, kArea); });
  const auto bodies = prims_of<Rect>(st);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]->fill, kWhite);
  // Equal open and close would give a body of no height, so 0.75 is the minimum that keeps it
  // visible.
  EXPECT_FLOAT_EQ(bodies[1]->h, 0.75f);
  // A single series has no range to draw, and each of its two points becomes a circle.
  ohlc.series.resize(1);
  const ChartScene close = draw_with([&](SceneBuilder& b) { render_stock_chart(b, model::Chart{}, ohlc, kArea); });
  EXPECT_EQ(prims_of<Circle>(close).size(), 2u);
}

}  // namespace
}  // namespace tabloom::chart
