// The drawing budgets where they bite: thinning of line runs, markers,
// error bars, legend entries and data-table columns.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/render/internal/render.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using testing::FixedMeasure;
using testing::prims_of;

// Gives the drawing code more data than it may draw and counts what comes out. thin_points and
// smooth_points return point lists that are checked directly, while the drawing functions append
// to a SceneBuilder whose primitives are counted, by colour or position where other things are
// drawn too. A count is the result of a fixed limit, so changing a limit in the renderer means
// working out these numbers again.
TEST(ChartBudgetTest, ThinningKeepsExtremesPerColumn) {
  // 10,000 points in 500 whole-number columns: at most four per column, no stride.
  std::vector<Point> pts;
  for (int i = 0; i < 10'000; ++i) pts.push_back({static_cast<float>(i) / 20.0f, static_cast<float>(std::sin(i))});
  // Point 4321 falls in column 216 (4321 / 20 = 216.05) among 20 points. The sine stays within 1,
  // so 99 is that column's maximum and has to survive.
  pts[4321].y = 99;
  const auto thin = thin_points(pts, 2000);
  EXPECT_LE(thin.size(), 2000u);
  EXPECT_GE(thin.size(), 1500u);
  EXPECT_NE(std::find(thin.begin(), thin.end(), pts[4321]), thin.end());
  // 100,000 points in 100,000 columns: stride down to about 2 x 2,000.
  std::vector<Point> wide;
  for (int i = 0; i < 100'000; ++i) wide.push_back({static_cast<float>(i), 0});
  const auto strided = thin_points(wide, 2000);
  // With one point per column the limit of four per column removes nothing. Taking one point in 25
  // leaves 4,000, and the last point may come on top so that the line still reaches its end.
  EXPECT_LE(strided.size(), 4001u);
  EXPECT_EQ(strided.back(), wide.back());
}

TEST(ChartBudgetTest, SmoothingCounts) {
  const PlotRect clip{0, 0, 1000, 1000};
  std::vector<Point> three = {{10, 10}, {20, 30}, {30, 10}};
  // Two segments of 100 pieces plus the end point make 201. With 50 points the pieces get coarser:
  // 49 segments of 80, plus 1, make 3921.
  EXPECT_EQ(smooth_points(three, clip).size(), 201u);
  std::vector<Point> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back({static_cast<float>(i * 10), 500});
  EXPECT_EQ(smooth_points(fifty, clip).size(), 3921u);
  // A bulge above the top edge runs along it.
  const auto bulge = smooth_points({{10, 5}, {20, 0}, {30, 5}}, PlotRect{0, 2, 100, 100});
  for (const Point& p : bulge) EXPECT_GE(p.y, 2);
}

TEST(ChartBudgetTest, MarkersStopAtFiveThousandCells) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  std::vector<Point> pts;
  // The points lie 2 apart so that merging can't bring the count below the limit. Points that
  // share a place are drawn once, as the ten equal ones below show.
  for (int i = 0; i < 8000; ++i) pts.push_back({static_cast<float>(i * 2), 10});
  for (int i = 0; i < 10; ++i) pts.push_back({1, 1});
  draw_markers(b, pts, 3.5f, kWhite);
  EXPECT_EQ(b.prims.size(), 5000u);
  SceneBuilder same(m, {});
  draw_markers(same, std::vector<Point>(10, Point{4, 4}), 3.5f, kWhite);
  EXPECT_EQ(same.prims.size(), 1u);
}

TEST(ChartBudgetTest, ErrorBarsStopAtTwentyThousand) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  model::Chart chart;
  chart.kind = model::ChartKind::Scatter;
  ResolvedChart r;
  for (int k = 0; k < 2; ++k) {
    ResolvedSeries s;
    s.name = "s";
    s.color = Rgba::hex(0x156082);
    for (int i = 0; i < 15'000; ++i) s.values.push_back(i % 100);
    ResolvedErrorBars e;
    e.bars.amount = model::ErrorAmount::fixed(1);
    // Without caps a bar is a single polyline, so counting lines counts bars. The two series ask
    // for 30,000 and share one budget of 20,000.
    e.bars.no_end_cap = true;
    e.color = Rgba::hex(0x00FF00);
    s.error_bars.push_back(e);
    r.series.push_back(s);
  }
  render_xy_chart(b, chart, r, PlotRect{0, 0, 2000, 1000});
  std::size_t bars = 0;
  for (const Polyline* l : prims_of<Polyline>(b.prims)) bars += l->color == Rgba::hex(0x00FF00);
  EXPECT_EQ(bars, 20'000u);
}

TEST(ChartBudgetTest, LegendAndDataTableLimits) {
  model::Chart chart;
  chart.kind = model::ChartKind::Pie;
  ResolvedChart r;
  ResolvedSeries s;
  // A pie has a legend entry for a point, not for a series, so one series is enough to pass the
  // limit.
  s.values.assign(30'000, 1.0);
  r.series.push_back(s);
  EXPECT_EQ(legend_entries(chart, r).size(), 20'000u);
  FixedMeasure m;
  SceneBuilder b(m, {});
  r.series[0].values.assign(100, 1.0);
  draw_data_table(b, model::ChartDataTable{false, false, false, false}, r, PlotRect{0, 0, 5000, 24},
                  DataTableLayout{1, 24, false});
  // 64 header cells (the last one "…") and 63 value cells.
  std::size_t header = 0;
  // The header row and the one value row share a height of 24, which puts the middle of the header
  // texts at 6.
  for (const Text* t : prims_of<Text>(b.prims)) header += t->y < 6.1f;
  EXPECT_EQ(header, 64u);
}

TEST(ChartBudgetTest, ErrorBarDrawing) {
  FixedMeasure m;
  ResolvedErrorBars style;
  style.color = kWhite;
  const PlotRect P{0, 0, 100, 100};
  struct Case {
    Point a, b;
    std::size_t polylines;
  };
  const Case cases[] = {
      {{50, 20}, {50, 80}, 3},     // a bar and two caps
      {{50, -20}, {50, -10}, 0},   // both ends above: nothing
      {{50, -20}, {50, 50}, 2},    // cut at the border: one cap, at the inner end
      {{NAN, 20}, {50, 80}, 0},
  };
  for (const Case& c : cases) {
    SceneBuilder b(m, {});
    draw_error_bar(b, P, c.a, c.b, true, true, style);
    EXPECT_EQ(prims_of<Polyline>(b.prims).size(), c.polylines);
  }
  SceneBuilder b(m, {});
  // With one cap flag off, the bar and a single cap remain.
  draw_error_bar(b, P, Point{50, 20}, Point{50, 80}, false, true, style);
  EXPECT_EQ(prims_of<Polyline>(b.prims).size(), 2u);
}

}  // namespace
}  // namespace tabloom::chart
