// A series' own outline: its bars, areas and slices are stroked with its
// colour, width and dash, and a dashed stroke is painted dashed; a series
// without one keeps the chart's. (How a dashed stroke is painted:
// scene_paint_test.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/render.h"
#include "chart/resolve.h"
#include "chart_test_util.h"
#include "model/workbook.h"

namespace tabloom::chart {
namespace {

using model::ChartKind;
using testing::FixedMeasure;
using testing::prims_of;

// A1:A3 and B1:B3 of numbers, charted as two series; the second outlined
// in red, 3 points wide and dashed.
model::Workbook two_columns() {
  model::Workbook wb;
  testing::put_numbers(wb, 0, 0, {1, 2, 3});
  testing::put_numbers(wb, 0, 1, {3, 2, 1});
  return wb;
}

model::Chart outlined_chart(ChartKind kind) {
  model::Chart chart;
  chart.kind = kind;
  chart.legend = model::LegendPos::None;  // the plot's shapes only
  model::Series first;
  first.values = "Sheet1!$A$1:$A$3";
  first.color = model::Color::rgb(0x10, 0x20, 0x30);
  model::Series second;
  second.values = "Sheet1!$B$1:$B$3";
  second.color = model::Color::rgb(0x40, 0x50, 0x60);
  second.outline_color = model::Color::rgb(0xFF, 0, 0);
  second.outline_width = 3;
  second.outline_dash = model::LineDash::Dash;
  chart.series = {first, second};
  return chart;
}

ChartScene scene_of(const model::Chart& chart) {
  const model::Workbook wb = two_columns();
  FixedMeasure m;
  return render_chart(chart, resolve_chart(wb, 0, chart), 400, 300, m);
}

const Rgba kFirst = Rgba::hex(0x102030), kSecond = Rgba::hex(0x405060), kRed = Rgba::hex(0xFF0000);

TEST(SeriesOutline, ColumnsAndAreasOfTheSeriesAreStrokedWithIt) {
  for (ChartKind kind : {ChartKind::ColumnClustered, ChartKind::BarStacked}) {
    const ChartScene scene = scene_of(outlined_chart(kind));
    std::size_t first = 0, second = 0;
    for (const Rect* r : prims_of<Rect>(scene)) {
      if (r->fill == kFirst) {
        ++first;
        EXPECT_FALSE(r->stroke.has_value());
      }
      if (r->fill == kSecond) {
        ++second;
        EXPECT_EQ(r->stroke, (Stroke{kRed, 3, true}));
      }
    }
    EXPECT_EQ(first, 3u) << static_cast<int>(kind);
    EXPECT_EQ(second, 3u) << static_cast<int>(kind);
  }
  const ChartScene area = scene_of(outlined_chart(ChartKind::Area));
  std::size_t outlined = 0;
  for (const Polygon* p : prims_of<Polygon>(area)) {
    if (p->fill == kSecond) {
      EXPECT_EQ(p->stroke, (Stroke{kRed, 3, true}));
      ++outlined;
    }
    if (p->fill == kFirst) {
      EXPECT_FALSE(p->stroke.has_value());
    }
  }
  EXPECT_EQ(outlined, 1u);
}

TEST(SeriesOutline, SlicesTakeTheSeriesOutlineAndAWidthAloneUsesTheSeriesColour) {
  model::Chart pie = outlined_chart(ChartKind::Pie);
  pie.series = {pie.series[1]};
  const ChartScene scene = scene_of(pie);
  const std::vector<const Wedge*> wedges = prims_of<Wedge>(scene);
  ASSERT_EQ(wedges.size(), 3u);
  for (const Wedge* w : wedges) EXPECT_EQ(w->stroke, (Stroke{kRed, 3, true}));

  model::Chart columns = outlined_chart(ChartKind::ColumnClustered);
  columns.series[1].outline_color.reset();
  columns.series[1].outline_dash = model::LineDash::Solid;
  // The scene outlives the loop: the pointers point into it.
  const ChartScene column_scene = scene_of(columns);
  for (const Rect* r : prims_of<Rect>(column_scene))
    if (r->fill == kSecond) {
      EXPECT_EQ(r->stroke, (Stroke{kSecond, 3, false}));
    }
}

// The legend's key of an outlined series is stroked with the outline, as
// its shapes are (the screen and the PDF draw this one scene).
TEST(SeriesOutline, TheLegendKeyOfAnOutlinedSeriesIsStrokedWithIt) {
  model::Chart columns = outlined_chart(ChartKind::ColumnClustered);
  columns.legend = model::LegendPos::Right;
  std::size_t stroked = 0;
  const ChartScene column_scene = scene_of(columns);
  for (const Rect* r : prims_of<Rect>(column_scene)) {
    if (r->fill == kSecond) {
      EXPECT_EQ(r->stroke, (Stroke{kRed, 3, true}));
      ++stroked;
    }
    if (r->fill == kFirst) {
      EXPECT_FALSE(r->stroke.has_value());
    }
  }
  EXPECT_EQ(stroked, 4u);  // three columns and the key

  model::Chart dots = outlined_chart(ChartKind::Scatter);
  dots.legend = model::LegendPos::Right;
  std::size_t keys = 0;
  const ChartScene dot_scene = scene_of(dots);
  for (const Circle* c : prims_of<Circle>(dot_scene)) {
    if (c->fill == kSecond && c->stroke == (Stroke{kRed, 3, true})) ++keys;
    if (c->fill == kFirst && c->stroke) {
      EXPECT_NE(c->stroke->color, kRed);
    }
  }
  EXPECT_GE(keys, 1u);
}

}  // namespace
}  // namespace tabloom::chart
