// Sparklines in their cell box.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/render.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using model::SparklineKind;
using testing::prims_of;

const Rgba kSpark = Rgba::hex(0x156082);

TEST(ChartSparklineTest, LineRunsAndMarkers) {
  // One value: a marker in the middle even with markers off.
  ChartScene s = render_sparkline(SparklineKind::Line, {5.0}, kSpark, false, 100, 20);
  ASSERT_EQ(prims_of<Circle>(s).size(), 1u);
  EXPECT_FLOAT_EQ(prims_of<Circle>(s)[0]->cx, 50);
  EXPECT_FLOAT_EQ(prims_of<Circle>(s)[0]->cy, 10);
  // Equal values: a horizontal line at mid-height.
  s = render_sparkline(SparklineKind::Line, {2.0, 2.0, 2.0}, kSpark, false, 100, 20);
  ASSERT_EQ(prims_of<Polyline>(s).size(), 1u);
  EXPECT_FLOAT_EQ(prims_of<Polyline>(s)[0]->points[1].y, 10);
  // A gap splits the line; an isolated value draws nothing without markers.
  s = render_sparkline(SparklineKind::Line, {1.0, 2.0, std::nullopt, 3.0, std::nullopt, 4.0, 5.0}, kSpark, false, 100, 20);
  EXPECT_EQ(prims_of<Polyline>(s).size(), 2u);
  EXPECT_TRUE(prims_of<Circle>(s).empty());
  // 120,000 values: 100,000 used, markers every 200th point.
  std::vector<std::optional<double>> many(120'000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = std::sin(static_cast<double>(i));
  s = render_sparkline(SparklineKind::Line, many, kSpark, true, 400, 20);
  EXPECT_EQ(prims_of<Circle>(s).size(), 500u);
  EXPECT_LE(prims_of<Polyline>(s)[0]->points.size(), 2001u);
}

TEST(ChartSparklineTest, ColumnsAndWinLoss) {
  struct Case {
    SparklineKind kind;
    std::vector<std::optional<double>> values;
    std::size_t rects;
    std::size_t red;
  };
  const Case cases[] = {
      {SparklineKind::Column, {1.0, 2.0, 3.0}, 3, 0},
      {SparklineKind::Column, {-1.0, 2.0, std::nullopt}, 2, 1},
      {SparklineKind::WinLoss, {3.0, 0.0, -7.0, std::nullopt}, 2, 1},
      {SparklineKind::Column, {0.0, 0.0}, 2, 0},
  };
  for (const Case& c : cases) {
    const ChartScene s = render_sparkline(c.kind, c.values, kSpark, false, 100, 20);
    const auto rects = prims_of<Rect>(s);
    EXPECT_EQ(rects.size(), c.rects);
    std::size_t red = 0;
    for (const Rect* r : rects) red += r->fill == Rgba::hex(0xD64F45);
    EXPECT_EQ(red, c.red);
  }
  // All positive: columns stand on the bottom; zeros are 0.5 high at the bottom.
  ChartScene s = render_sparkline(SparklineKind::Column, {1.0, 2.0}, kSpark, false, 100, 20);
  EXPECT_FLOAT_EQ(prims_of<Rect>(s)[0]->y + prims_of<Rect>(s)[0]->h, 18);
  s = render_sparkline(SparklineKind::Column, {0.0}, kSpark, false, 100, 20);
  EXPECT_FLOAT_EQ(prims_of<Rect>(s)[0]->h, 0.5f);
  // Win/loss bars are half the box high, up or down from the middle.
  s = render_sparkline(SparklineKind::WinLoss, {5.0, -5.0}, kSpark, false, 100, 20);
  EXPECT_FLOAT_EQ(prims_of<Rect>(s)[0]->h, 8);
  EXPECT_FLOAT_EQ(prims_of<Rect>(s)[1]->y, 10);
}

TEST(ChartSparklineTest, UnusableBoxes) {
  EXPECT_TRUE(render_sparkline(SparklineKind::Line, {1.0}, kSpark, false, 0.5f, 20).empty());
  EXPECT_TRUE(render_sparkline(SparklineKind::Line, {1.0}, kSpark, false, 100, INFINITY).empty());
  EXPECT_TRUE(render_sparkline(SparklineKind::Line, {std::nullopt}, kSpark, false, 100, 20).empty());
  EXPECT_TRUE(render_sparkline(SparklineKind::Line, {1.0}, kSpark, false, 1'000'001.0f, 20).empty());
}

}  // namespace
}  // namespace tabloom::chart
