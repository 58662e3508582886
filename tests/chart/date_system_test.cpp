// Date labels follow the workbook's date system end to end: a chart over
// date cells of a 1904 workbook labels its value axis and its data labels as
// the cells display those dates.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/render.h"
#include "chart/resolve.h"
#include "chart_test_util.h"
#include "model/display.h"

namespace tabloom::chart {
namespace {

using testing::FixedMeasure;
using testing::prims_of;

TEST(ChartDateSystemTest, TickAndDataLabelsReadAsTheCells) {
  for (const auto ds : {core::DateSystem::D1900, core::DateSystem::D1904}) {
    model::Workbook wb;
    wb.date_system = ds;
    model::Style date;
    date.num_fmt = model::NumFmt("yyyy-mm-dd");
    const auto style = wb.styles.intern(date);
    const double serials[] = {40000, 40010, 40020, 40030};
    for (std::uint32_t i = 0; i < 4; ++i) {
      model::Cell cell = model::Cell::from_value(core::Value::number(serials[i]));
      cell.style = style;
      wb.sheet_mut(0)->set_cell(i, 0, cell);
    }
    model::Chart chart;
    chart.kind = model::ChartKind::Line;
    chart.data_labels = true;
    chart.legend = model::LegendPos::None;
    model::Series s;
    s.values = "Sheet1!$A$1:$A$4";
    chart.series.push_back(s);
    const ResolvedChart r = resolve_chart(wb, 0, chart);
    FixedMeasure m;
    const ChartScene scene = render_chart(chart, r, 800, 500, m);
    std::vector<std::string> texts;
    for (const Text* t : prims_of<Text>(scene)) texts.push_back(t->text);
    // Every cell's display text appears as a data label.
    for (std::uint32_t i = 0; i < 4; ++i) {
      const std::string shown = model::display_text(wb, *wb.sheet(0), i, 0);
      EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    }
    // The value-axis tick labels read as a cell holding the tick value would.
    std::size_t ticks = 0;
    for (const Text* t : prims_of<Text>(scene)) {
      if (t->halign != HAlign::Right) continue;
      ++ticks;
      bool matched = false;
      for (double v = 39990; v <= 40040 && !matched; v += 1) {
        matched = model::format_cell_value(wb, core::Value::number(v), "yyyy-mm-dd") == t->text;
      }
      EXPECT_TRUE(matched) << t->text;
    }
    EXPECT_GT(ticks, 2u);
  }
}

}  // namespace
}  // namespace tabloom::chart
