// Scales, ticks, tick labels and the axis frame's layout.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/axis/internal/axis.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using testing::FixedMeasure;
using testing::prims_of;

// Follows an axis from data range to drawn frame: nice_axis_scale picks minimum, maximum and step,
// the tick functions read that scale, and draw_axis_frame puts lines and labels into a
// SceneBuilder and returns the inner rectangle left for the data. Layout tests measure text with
// FixedMeasure, so label widths can be worked out by hand, and compare positions with the returned
// rectangle.
TEST(ChartAxisTest, NiceScales) {
  struct Case {
    double a, b;
    bool zero;
    double min, max, step;
    std::size_t ticks;
  };
  // The tick count follows from the other columns as (max - min) / step + 1, so 90 to 102 by 2
  // gives 7. A narrow range far from zero keeps its own start (90 to 100), while 1 to 3 starts at
  // 0. Equal ends and a NaN end must still give a usable scale.
  const Case cases[] = {
      {0, 0, false, 0, 1, 0.2, 6},          {5, 5, false, 0, 6, 1, 7},
      {1, 3, false, 0, 3.5, 0.5, 8},        {90, 100, false, 90, 102, 2, 7},
      {0, 100, false, 0, 120, 20, 7},       {-10, -2, false, -12, 0, 2, 7},
      {-3, 7, false, -4, 8, 2, 7},          {3, 7, true, 0, 8, 1, 9},
      {0.001, 0.004, false, 0, 0.005, 0.001, 6}, {0, 1e300, false, 0, 1.2e300, 2e299, 7},
      {NAN, 10, false, 0, 12, 2, 7},
  };
  for (const Case& c : cases) {
    const AxisScale s = nice_axis_scale(c.a, c.b, c.zero);
    EXPECT_DOUBLE_EQ(s.min, c.min) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(s.max, c.max) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(s.step, c.step) << c.a << " " << c.b;
    EXPECT_EQ(axis_tick_values(s).size(), c.ticks) << c.a << " " << c.b;
  }
  // Seven ticks need 0.000012 / 0.000002 to count as 6 steps; a quotient rounded just below 6 must
  // not lose the last tick.
  const AxisScale tight = nice_axis_scale(1, 1.00001, false);
  EXPECT_NEAR(tight.min, 1, 1e-12);
  EXPECT_NEAR(tight.max, 1.000012, 1e-12);
  EXPECT_NEAR(tight.step, 0.000002, 1e-15);
  EXPECT_EQ(axis_tick_values(tight).size(), 7u);
}

TEST(ChartAxisTest, TicksAndFractions) {
  // A step of 1 over 0 to 100 would need 101 ticks. The list stops after 51, at 50, instead of
  // taking a wider step.
  const auto ticks = axis_tick_values(AxisScale{0, 100, 1});
  ASSERT_EQ(ticks.size(), 51u);
  EXPECT_EQ(ticks.back(), 50);
  const AxisScale s{0, 10, 2};
  // On this scale 20 would lie at 2.0, but the fraction is held at 1.5; an infinite value gives a
  // finite 0.
  EXPECT_EQ(s.fraction(20), 1.5f);
  EXPECT_EQ(s.fraction(-INFINITY), 0.0f);
  EXPECT_EQ(s.fraction(5), 0.5f);
  const ValueAxis half{label_format(""), AxisScale{0, 1, 0.5}};
  const auto labels = axis_tick_labels(half);
  ASSERT_EQ(labels.size(), 3u);
  // The labels share the decimals that the step of 0.5 needs, so the top one reads 1.0 and not 1.
  EXPECT_EQ(labels[1].second, "0.5");
  EXPECT_EQ(labels[2].second, "1.0");
}

TEST(ChartAxisTest, ColumnLayoutInnerRectangle) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  // Labels of at most 20 points: "0" … "80" at size 9 are 4.5 or 9 wide; widest + 6 = 15.
  const ValueAxis y{label_format(""), AxisScale{0, 80, 10}};
  const PlotRect I = draw_axis_frame(b, PlotRect{0, 0, 300, 200}, CategoryAxis{{"a", "b"}}, y, std::nullopt, false, true);
  EXPECT_FLOAT_EQ(I.x, 15);
  EXPECT_FLOAT_EQ(I.y, 6.3f);
  // The width loses the 15 for labels on the left and 4 more: 300 - 15 - 4 = 281. The height loses
  // one and a half text lines of 12.6 and 4: 200 - 18.9 - 4 = 177.1.
  EXPECT_FLOAT_EQ(I.w, 281);
  EXPECT_FLOAT_EQ(I.h, 200 - 1.5f * 12.6f - 4);
  // Nine gridlines plus the zero line; the zero line is the last horizontal one.
  const auto lines = prims_of<Polyline>(b.prims);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.back()->color, kZeroLineColour);
  EXPECT_FLOAT_EQ(lines.back()->points[0].y, I.bottom());
}

TEST(ChartAxisTest, CategoryLabelsAreThinned) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  CategoryAxis cats;
  // 300 categories of ten characters (45 points at size 9) in a plot about 300 wide.
  for (int i = 0; i < 300; ++i) cats.texts.push_back("category_x");
  const ValueAxis y{label_format(""), AxisScale{0, 1, 0.2}};
  const PlotRect I = draw_axis_frame(b, PlotRect{0, 0, 320, 200}, cats, y, std::nullopt, false, false);
  const float slot = I.w / 300;
  // A label needs its 45 points plus a gap of 6. With a slot of exactly 1 that would show one
  // category in 51, and (300 + 50) / 51 rounds down to 6 labels.
  const auto every = static_cast<std::size_t>(std::ceil((45 + 6) / slot));
  std::size_t category_texts = 0;
  for (const Text* t : prims_of<Text>(b.prims)) category_texts += t->valign == VAlign::Top;
  EXPECT_EQ(category_texts, (300 + every - 1) / every);
}

TEST(ChartAxisTest, BarLayoutPutsTheFirstCategoryAtTheBottom) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  const ValueAxis y{label_format(""), AxisScale{-5, 5, 1}};
  const PlotRect I = draw_axis_frame(b, PlotRect{0, 0, 300, 200}, CategoryAxis{{"first", "last"}}, y, std::nullopt, true, false);
  const auto texts = prims_of<Text>(b.prims);
  const Text* first = nullptr;
  const Text* last = nullptr;
  for (const Text* t : texts) {
    if (t->text == "first") first = t;
    if (t->text == "last") last = t;
  }
  ASSERT_TRUE(first && last);
  // Screen y grows downwards, so the larger y is the lower label. With two slots the first centre
  // lies a quarter of the height above the bottom.
  EXPECT_GT(first->y, last->y);
  EXPECT_FLOAT_EQ(first->y, I.bottom() - 0.5f * I.h / 2);
  // The zero line runs through 0, in the middle of the scale.
  const auto lines = prims_of<Polyline>(b.prims);
  ASSERT_FALSE(lines.empty());
  EXPECT_FLOAT_EQ(lines.back()->points[0].x, I.x + 0.5f * I.w);
}

TEST(ChartAxisTest, HistogramBinLabels) {
  const LabelFormat g = label_format("");
  // The first bin includes its lower edge and later ones leave it out, so a value of 10 belongs to
  // one bin only. The last bin ends at the maximum 25, not at 30.
  EXPECT_EQ(histogram_bin_label(g, 0, 10, 3, 25, 0), "[0, 10]");
  EXPECT_EQ(histogram_bin_label(g, 0, 10, 3, 25, 1), "(10, 20]");
  EXPECT_EQ(histogram_bin_label(g, 0, 10, 3, 25, 2), "(20, 25]");
}

}  // namespace
}  // namespace tabloom::chart
