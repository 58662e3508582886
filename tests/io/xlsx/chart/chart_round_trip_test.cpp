// Charts written as classic chart parts and read back: settings, series
// with their sources, labels, trend lines and error bars come back the same,
// combo charts keep their groups, axes and series order whatever comes first.
#include <gtest/gtest.h>

#include <string>

#include "chart_test_util.h"
#include "core/json.h"
#include "io/xlsx/chart/internal/chart_reader.h"
#include "io/xlsx/chart/internal/chart_writer.h"

namespace tabloom::io::xlsx {
namespace chart_round_trip_test {
namespace {

using model::ChartKind;

// Builds model charts, writes each as a chart part for a small "Data" workbook, parses the text
// back and compares the chart that was read with the original. Both sides are compared as
// pretty-printed JSON, so a failure shows as a text diff, and a field that write_json leaves out
// is not compared. The tests fill in settings, series and their formatting, then hand the chart to
// one shared check; the outline test also looks at the written text itself.
std::string json_of(const model::Chart& chart) {
  core::json::Writer writer(core::json::Layout::Pretty);
  chart.write_json(writer);
  return writer.take();
}

// Sheet "Data": months in A2:A5, numbers in B2:D5.
model::Workbook data_workbook() {
  // The cells are filled by row and column counted from zero, so row + 1 leaves row 1 free above
  // the data. The numbers are row * 10 + col: B2 is 1, C2 is 2, B5 is 31 and D5 is 33, so no two
  // number cells are equal.
  model::Workbook book;
  model::Sheet* sheet = book.sheet_mut(0);
  sheet->name = "Data";
  const char* months[] = {"Jan", "Feb", "Mar", "Apr"};
  for (std::uint32_t row = 0; row < 4; ++row) {
    sheet->set_cell(row + 1, 0, model::Cell::from_value(core::Value::text(months[row])));
    for (std::uint32_t col = 1; col <= 3; ++col) {
      sheet->set_cell(row + 1, col, model::Cell::from_value(core::Value::number(row * 10.0 + col)));
    }
  }
  return book;
}

// Writes the chart for sheet index 0 of a fresh workbook, parses the text into an element tree and
// reads it. The result is empty when the reader yields no chart from that tree.
std::optional<model::Chart> round_trip(const model::Chart& chart) {
  const model::Workbook book = data_workbook();
  return read_chart_part(chart_testing::xml(write_chart_part(book, 0, chart)));
}

void expect_round_trip(const model::Chart& chart) {
  const auto read = round_trip(chart);
  // Stops this helper before the empty optional is dereferenced. It returns only from the helper,
  // so a test that loops over cases still runs the rest of them.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(json_of(*read), json_of(chart));
}

// The column letter picks the values: "C" gives Data!$C$2:$C$5, next to the months in column A
// over the same four rows. Without a kind the series names none of its own, which suits charts of
// a single kind; the combo tests pass one for each series.
model::Series data_series(std::string name, std::string column, std::optional<ChartKind> kind = std::nullopt,
                          bool secondary = false) {
  model::Series series;
  series.name = std::move(name);
  series.categories = "Data!$A$2:$A$5";
  series.values = "Data!$" + column + "$2:$" + column + "$5";
  series.kind = kind;
  series.secondary = secondary;
  return series;
}

TEST(ChartRoundTrip, LineChartKeepsItsSettingsAndSeries) {
  model::Chart chart;
  chart.kind = ChartKind::Line;
  // The line break inside the title has to survive the writing and the parsing.
  chart.title = "Sales\n2024";
  chart.text.title.size = 14.0f;
  chart.text.title.bold = true;
  chart.text.category_axis.size = 8.0f;
  chart.text.value_axis.italic = true;
  chart.text.legend.caps = true;
  chart.legend = model::LegendPos::Bottom;
  // Neighbouring flags differ, so swapping two adjacent ones on the way would change the JSON.
  chart.data_table = model::ChartDataTable{true, false, true, false};
  chart.style = 7;
  chart.x_title = "Month";
  chart.y_title = "Amount";
  chart.show_hidden_data = true;
  chart.empty_cells = model::ChartEmptyCells::Span;
  // The quotes belong to the format and make the percent sign literal text, so they must be
  // escaped in the XML and come back unescaped.
  chart.axis_number_formats.y = "0.0\"%\"";
  model::ChartUpDownBars bars;
  bars.gap_width = 200;
  bars.up = model::Color::rgb(0, 0x80, 0);
  // Only the up bars get an opacity; the down bars keep the default, so one side's value spilling
  // over to the other would show.
  bars.up_opacity = 40;
  bars.down = model::Color::rgb(0x80, 0, 0);
  chart.up_down_bars = bars;

  model::Series north = data_series("North", "B");
  north.color = model::Color::rgb(0x12, 0x34, 0x56);
  north.smooth = true;
  model::Trendline trend;
  trend.kind = model::TrendlineKind::polynomial(3);
  trend.name = "Trend";
  trend.forward = 1;
  trend.display_equation = true;
  trend.color = model::Color::rgb(0xAA, 0xBB, 0xCC);
  trend.width = 1.5f;
  trend.dash = model::LineDash::SysDash;
  north.trendlines = {trend};
  model::ErrorBars bar;
  bar.amount = model::ErrorAmount::fixed(2);
  bar.no_end_cap = true;
  north.error_bars = {bar};
  model::SeriesLabels labels;
  labels.value = true;
  labels.position = model::LabelPosition::Top;
  labels.rotation = 30.0f;
  north.labels = labels;
  north.label_number_format = "0.0";
  model::Series south = data_series("South", "C");
  // The second series has no categories and takes its values from a literal list, so one chart
  // covers both a sheet reference and inline numbers.
  south.categories.reset();
  south.values = "{1,2,3,4}";
  chart.series = {north, south};
  expect_round_trip(chart);
}

TEST(ChartRoundTrip, CombosKeepTheirAxisGroupsAndSeriesOrder) {
  struct Case {
    std::string label;
    std::vector<model::Series> series;
  };
  // Series of one kind on the same axes can share a group element, which pulls them away from
  // their place in the list. In the first case a and c are secondary columns with b, a primary
  // line, between them; the read chart must still list a, b, c, d. The last two cases have nothing
  // on the primary axes, and the very last has a single kind, yet the chart must come back as a
  // combo.
  const Case cases[] = {
      {"first series secondary",
       {data_series("a", "B", ChartKind::ColumnClustered, true), data_series("b", "C", ChartKind::Line),
        data_series("c", "D", ChartKind::ColumnClustered, true), data_series("d", "B", ChartKind::Area)}},
      {"groups interleaved",
       {data_series("a", "B", ChartKind::Line), data_series("b", "C", ChartKind::ColumnStacked),
        data_series("c", "D", ChartKind::Line, true), data_series("d", "B", ChartKind::ColumnStacked)}},
      {"every series secondary",
       {data_series("a", "B", ChartKind::Line, true),
        data_series("b", "C", ChartKind::ColumnClustered, true)}},
      {"one secondary group",
       {data_series("a", "B", ChartKind::LineMarkers, true),
        data_series("b", "C", ChartKind::LineMarkers, true)}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    model::Chart chart;
    chart.kind = ChartKind::Combo;
    chart.series = test.series;
    // The two value axes get different formats, so reading one axis's format as the other's would
    // fail.
    chart.axis_number_formats.y = "0.0";
    chart.axis_number_formats.y2 = "0%";
    expect_round_trip(chart);
  }
}

TEST(ChartRoundTrip, HiddenLabelsKeepTheirFormatRotationAndPosition) {
  model::Chart chart;
  chart.kind = ChartKind::Pie;
  chart.gridlines = false;  // a pie has no axes to carry gridlines
  model::Series series = data_series("Share", "B");
  model::SeriesLabels labels;
  // No label content is switched on here, unlike in the line chart test; position, rotation and
  // number format must come back even so.
  labels.position = model::LabelPosition::OutEnd;
  labels.rotation = -45.0f;
  series.labels = labels;
  series.label_number_format = "0%";
  chart.series = {series};
  expect_round_trip(chart);
}

TEST(ChartRoundTrip, ScatterKeepsColoursErrorBarsAndAxisFormats) {
  for (const ChartKind kind : {ChartKind::Scatter, ChartKind::ScatterLines}) {
    model::Chart chart;
    chart.kind = kind;
    chart.axis_number_formats.x = "0.00";
    chart.axis_number_formats.y = "#,##0";
    chart.x_title = "X";
    model::Series series = data_series("Points", "C");
    // Replaces the month names with numbers for the X values: B2:B5 holds 1, 11, 21, 31 against 2,
    // 12, 22, 32 in column C.
    series.categories = "Data!$B$2:$B$5";
    series.color = model::Color::rgb(0xC8, 0x1E, 0x1E);
    model::ErrorBars x_bar;
    x_bar.direction = model::ErrorBarDirection::X;
    // The first bar sets direction, sides and width, while the second keeps their defaults and
    // takes its custom amounts from a range and a literal list. Their order in the list must be
    // kept too.
    x_bar.amount = model::ErrorAmount::std_dev(1.5);
    x_bar.sides = model::ErrorBarSides::Plus;
    x_bar.width = 0.75f;
    model::ErrorBars y_bar;
    y_bar.amount = model::ErrorAmount::custom("Data!$D$2:$D$5", "{1,2,3,4}");
    series.error_bars = {x_bar, y_bar};
    chart.series = {series};
    SCOPED_TRACE(std::string(model::variant_name(kind)));
    expect_round_trip(chart);
  }
}

// A series' outline (c:spPr/a:ln) comes back: colour, width and dash of
// the bars, areas and slices, beside or without a fill of their own; on a
// line, which is the series itself, its width and dash.
TEST(ChartRoundTrip, SeriesOutlinesComeBack) {
  // An empty optional means the series leaves that property unset, and it must come back unset
  // rather than filled with a default.
  struct Case {
    ChartKind kind;
    std::optional<model::Color> fill;
    std::optional<model::Color> outline;
    std::optional<float> width;
    std::optional<model::LineDash> dash;
  };
  const model::Color red = model::Color::rgb(0xFF, 0, 0);
  const model::Color blue = model::Color::rgb(0, 0, 0xFF);
  const Case cases[] = {
      {ChartKind::ColumnClustered, blue, red, 2.5f, model::LineDash::Dash},
      {ChartKind::ColumnClustered, std::nullopt, red, std::nullopt, std::nullopt},
      {ChartKind::BarStacked, std::nullopt, std::nullopt, 1.0f, model::LineDash::SysDot},
      {ChartKind::Area, blue, red, 0.75f, std::nullopt},
      {ChartKind::Pie, std::nullopt, model::Color::rgb(0, 0x80, 0), 3.0f, model::LineDash::LgDashDot},
      {ChartKind::Line, blue, std::nullopt, 4.0f, model::LineDash::Dot},
      {ChartKind::Line, std::nullopt, std::nullopt, std::nullopt, model::LineDash::Dash},
      {ChartKind::ScatterLines, blue, std::nullopt, 1.5f, std::nullopt},
      // Markers alone: the outline is the markers'.
      {ChartKind::Scatter, blue, red, 2.0f, model::LineDash::Dash},
      {ChartKind::Scatter, std::nullopt, red, std::nullopt, std::nullopt},
      {ChartKind::Stock, std::nullopt, red, 1.25f, model::LineDash::Dot},
      {ChartKind::Stock, blue, red, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    model::Chart chart;
    chart.kind = c.kind;
    chart.gridlines = c.kind != ChartKind::Pie;  // a pie has none to keep
    model::Series series = data_series("One", "B");
    series.color = c.fill;
    series.outline_color = c.outline;
    series.outline_width = c.width;
    series.outline_dash = c.dash;
    // The second series has no formatting, so an outline read onto the wrong series would show in
    // the JSON.
    chart.series = {series, data_series("Two", "C")};
    if (c.kind == ChartKind::Stock) chart.series.push_back(data_series("Three", "D"));  // high, low, close
    SCOPED_TRACE(std::string(model::variant_name(c.kind)));
    expect_round_trip(chart);
    // A round trip alone would pass if writer and reader shared the same wrong unit, so the width
    // is also looked up in the text.
    const std::string part = write_chart_part(data_workbook(), 0, chart);
    if (c.width) {
      // Widths are in points and the file uses EMU, 12700 to the point: 2.5 becomes 31750 and 0.75
      // becomes 9525. The cast cuts off any fraction; the widths in the table are multiples of a
      // quarter point and convert exactly. The closing quote keeps 9525 from matching 95250.
      const std::string w = "<a:ln w=\"" + std::to_string(static_cast<long>(*c.width * 12700)) + "\"";
      EXPECT_NE(part.find(w), std::string::npos) << part;
    }
  }
}

}  // namespace
}  // namespace chart_round_trip_test
}  // namespace tabloom::io::xlsx
