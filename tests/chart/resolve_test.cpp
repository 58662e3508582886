// Chart resolution against small workbooks: values and gaps, hidden cells,
// unions, names, whole columns, budgets, formats and colours.
#include <gtest/gtest.h>

#include "chart/resolve.h"
#include "chart_test_util.h"
#include "model/workbook.h"

namespace tabloom::chart {
namespace {

using core::Value;
using model::Chart;
using model::ChartKind;
using model::Series;
using testing::put;
using testing::put_numbers;

// Sets the values text and, if given, the name. Categories stay unset, so the tests that use this
// also see the fallback labels 1, 2, 3 and the made-up names such as Series1.
Series values_series(std::string values, std::optional<std::string> name = std::nullopt) {
  Series s;
  s.values = std::move(values);
  s.name = std::move(name);
  return s;
}

Chart chart_of(std::vector<Series> series, ChartKind kind = ChartKind::ColumnClustered) {
  Chart c;
  c.kind = kind;
  c.series = std::move(series);
  return c;
}

// Takes a zero-based row of the first sheet and replaces whatever line info that row had, not just
// its hidden flag.
void hide_row(model::Workbook& wb, std::uint32_t row) {
  model::LineInfo info;
  info.hidden = true;
  wb.sheet_mut(0)->rows.insert_or_assign(row, info);
}

// A chart without series has to resolve to empty lists, with no placeholder series or category.
TEST(ChartResolveTest, EmptyChart) {
  model::Workbook wb;
  const ResolvedChart r = resolve_chart(wb, 0, Chart{});
  EXPECT_TRUE(r.series.empty());
  EXPECT_TRUE(r.categories.empty());
  EXPECT_TRUE(r.point_colors.empty());
}

// B2:B6 holds a number, an empty cell, a text, a boolean and an error. Only the number becomes a
// value: TRUE is not read as 1, nor the error as 0. The other four stay as gaps, so each point
// keeps its position.
TEST(ChartResolveTest, ValuesGiveNumbersAndGaps) {
  model::Workbook wb;
  put(wb, 1, 1, Value::number(5));
  put(wb, 3, 1, Value::text("x"));
  put(wb, 4, 1, Value::boolean(true));
  put(wb, 5, 1, Value::error(core::CellError::NA));
  const ResolvedChart r = resolve_chart(wb, 0, chart_of({values_series("Sheet1!$B$2:$B$6")}));
  ASSERT_EQ(r.series.size(), 1u);
  const std::vector<std::optional<double>> want = {5.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(r.series[0].values, want);
  EXPECT_EQ(r.series[0].name, "Series1");
  EXPECT_EQ(r.categories, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // The colours are given per point, and the gaps are counted too.
  EXPECT_EQ(r.point_colors.size(), 5u);
}

// Row index 1 is the sheet's second row. Hiding it takes the 2 out of A1:A3, without leaving a
// gap, and removes the B2:B2 series altogether since it has no visible cell. C1:C3 is empty but
// partly visible, so it stays as a series of gaps.
TEST(ChartResolveTest, HiddenRowsRemovePointsAndSeries) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1, 2, 3});
  put_numbers(wb, 0, 1, {7, 8});
  hide_row(wb, 1);
  Chart c = chart_of({values_series("A1:A3"), values_series("B2:B2"), values_series("C1:C3")});
  ResolvedChart r = resolve_chart(wb, 0, c);
  ASSERT_EQ(r.series.size(), 2u);
  EXPECT_EQ(r.series[0].values, (std::vector<std::optional<double>>{1.0, 3.0}));
  // The third series keeps its position-based name although the second left.
  EXPECT_EQ(r.series[1].name, "Series3");
  // With hidden data shown, the same chart gets back its second series and the point of the hidden
  // row.
  c.show_hidden_data = true;
  r = resolve_chart(wb, 0, c);
  ASSERT_EQ(r.series.size(), 3u);
  EXPECT_EQ(r.series[0].values.size(), 3u);
}

// Covers how a name text is read: a quoted literal with doubled quotes, a reference after an
// equals sign whose cells are joined by spaces, a defined name, and plain text with its outer
// blanks trimmed. A bare A1 stays the text "A1" although that cell holds "North", whereas the same
// form in the values text is a reference.
TEST(ChartResolveTest, SeriesNames) {
  model::Workbook wb;
  put(wb, 0, 0, Value::text("North"));
  put(wb, 0, 1, Value::number(2));
  put(wb, 0, 2, Value::boolean(true));
  put(wb, 5, 5, Value::text("Named total"));
  wb.names.push_back(model::DefinedName{"SalesName", std::nullopt, "=Sheet1!$F$6", {}, false});
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {{"\"He said \"\"hi\"\"\"", "He said \"hi\""},
                        {"=Sheet1!$A$1:$C$1", "North 2 TRUE"},
                        {"Q1", "Q1"},
                        {"A1", "A1"},
                        {"SalesName", "Named total"},
                        {"  Revenue  ", "Revenue"}};
  for (const Case& c : cases) {
    const ResolvedChart r = resolve_chart(wb, 0, chart_of({values_series("B1", std::string(c.text))}));
    ASSERT_EQ(r.series.size(), 1u);
    EXPECT_EQ(r.series[0].name, c.want) << c.text;
  }
}

TEST(ChartResolveTest, UnionsAndQuotedSheets) {
  // The second sheet's name contains a blank and an apostrophe, so a reference to it needs quotes
  // around the name and the apostrophe doubled inside them.
  model::Workbook wb;
  model::Sheet other;
  other.name = "Q1 '24";
  wb.push_sheet(std::move(other));
  put_numbers(wb, 1, 1, {1, 2, 3, 4, 5});
  // The last argument picks the sheet by index, so the 42 lies in the second sheet and a lookup in
  // the wrong one would not find it.
  put(wb, 0, 0, Value::number(42), 1);
  // The areas of a union are strung together in order. B4, which holds 3, lies between them and
  // leaves no gap behind: the four points are 1, 2, 4 and 5.
  ResolvedChart r = resolve_chart(wb, 0, chart_of({values_series("(Sheet1!$B$2:$B$3,Sheet1!$B$5:$B$6)")}));
  EXPECT_EQ(r.series[0].values, (std::vector<std::optional<double>>{1.0, 2.0, 4.0, 5.0}));
  r = resolve_chart(wb, 0, chart_of({values_series("'Q1 ''24'!$A$1")}));
  EXPECT_EQ(r.series[0].values, (std::vector<std::optional<double>>{42.0}));
  EXPECT_EQ(r.series[0].source_format, "General");
}

TEST(ChartResolveTest, WholeColumnsAreClippedAndCapped) {
  model::Workbook wb;
  // A value in row 200,000 stretches the used part of column A beyond the limit of 100,000 points,
  // so here it is the cap that decides and not the clipping to used rows.
  put(wb, 199'999, 0, Value::number(1));
  put_numbers(wb, 0, 0, {10, 20});
  ResolvedChart r = resolve_chart(wb, 0, chart_of({values_series("Sheet1!$A:$A")}));
  ASSERT_EQ(r.series[0].values.size(), 100'000u);
  EXPECT_EQ(r.series[0].values[1], 20.0);
  // Forty series share a total of 2,000,000 points: 2,000,000 / 40 = 50,000 each, which is below
  // the limit for a single series. Even the last one gets its full share.
  std::vector<Series> many(40, values_series("Sheet1!$A:$A"));
  r = resolve_chart(wb, 0, chart_of(many));
  EXPECT_EQ(r.series[39].values.size(), 50'000u);
  // A column with ten filled rows gives ten points, not a column of gaps.
  model::Workbook small;
  put_numbers(small, 0, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  r = resolve_chart(small, 0, chart_of({values_series("Sheet1!C:C")}));
  EXPECT_EQ(r.series[0].values.size(), 10u);
}

TEST(ChartResolveTest, PointCapTruncatesWideReferences) {
  // The expected caps fit a total of 2,000,000 divided by the number of series, rounded down and
  // held to 100,000. For 21 series that is 95,238. For 300 it is 7,843, which is 2,000,000 / 255:
  // the count stops growing at 255.
  EXPECT_EQ(series_point_cap(1), 100'000u);
  EXPECT_EQ(series_point_cap(21), 95'238u);
  EXPECT_EQ(series_point_cap(300), 7'843u);
  model::Workbook wb;
  for (std::uint32_t row = 0; row < 10'000; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) put(wb, row, col, Value::number(row));
  }
  std::vector<Series> many(255, values_series("B1"));
  // Three columns of 10,000 rows make 30,000 cells, well over the 7,843 points that a chart of 255
  // series allows each of them. The other 254 series are there just to push the cap down.
  many[0].values = "Sheet1!$A$1:$C$10000";
  const ResolvedChart r = resolve_chart(wb, 0, chart_of(many));
  EXPECT_EQ(r.series[0].values.size(), 7'843u);
}

// A values text that starts with an equals sign may be a whole formula. One that cannot be used,
// whether too large, outside the workbook or not parseable, gives a single gap; the series itself
// stays, so the series count is 1 in every case.
TEST(ChartResolveTest, FormulasUnderTheCellBudget) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1, 2, 3});
  struct Case {
    const char* text;
    std::vector<std::optional<double>> want;
  };
  // The range A:XFD spans all 16,384 columns. INDIRECT gives a gap even though A1 holds a number,
  // and the array {1,2} lies in a row and still becomes two points.
  const Case cases[] = {
      {"=Sheet1!A1:A3*2", {2.0, 4.0, 6.0}},
      {"={1,2}", {1.0, 2.0}},
      {"=Sheet1!A:XFD*1", {std::nullopt}},           // too many cells: one gap
      {"=[Other.xlsx]Sheet1!A1", {std::nullopt}},    // another workbook
      {"=WEBSERVICE(\"http://x\")", {std::nullopt}},  // outside the workbook
      {"=INDIRECT(\"A1\")", {std::nullopt}},
      {"=1+", {std::nullopt}},
  };
  for (const Case& c : cases) {
    const ResolvedChart r = resolve_chart(wb, 0, chart_of({values_series(c.text)}));
    ASSERT_EQ(r.series.size(), 1u) << c.text;
    EXPECT_EQ(r.series[0].values, c.want) << c.text;
  }
}

// Three series share the same y values and differ in their x cells. Numbers are taken as x values.
// A single text, here in C2, makes the series have none at all. Cells that are all empty still
// count as x values, each of them a gap.
TEST(ChartResolveTest, ScatterXValuesAndCategories) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1, 2, 3});
  put_numbers(wb, 0, 1, {10, 20, 30});
  put(wb, 1, 2, Value::text("t"));
  Series s = values_series("B1:B3");
  s.categories = "A1:A3";
  Series t = values_series("B1:B3");
  t.categories = "C1:C3";
  Series u = values_series("B1:B3");
  u.categories = "D1:D3";
  const ResolvedChart r = resolve_chart(wb, 0, chart_of({s, t, u}, ChartKind::Scatter));
  ASSERT_TRUE(r.series[0].x_values);
  EXPECT_EQ(*r.series[0].x_values, (std::vector<std::optional<double>>{1.0, 2.0, 3.0}));
  EXPECT_FALSE(r.series[1].x_values);
  EXPECT_EQ(*r.series[2].x_values, (std::vector<std::optional<double>>(3, std::nullopt)));
  // The chart's categories come from the first series, not from the two after it.
  EXPECT_EQ(r.categories, (std::vector<std::string>{"1", "2", "3"}));
}

// Labels are formatted as the cells themselves are: 0.125 under 0.0% reads 12.5%, and the unstyled
// 2.5 stays 2.5. Serial 40000 is a date that depends on the workbook's date system; the two
// systems lie 1,462 days apart, hence 2009-07-06 and 2013-07-07.
TEST(ChartResolveTest, CategoryLabelsUseCellFormatsAndDateSystem) {
  for (auto ds : {core::DateSystem::D1900, core::DateSystem::D1904}) {
    model::Workbook wb;
    wb.date_system = ds;
    model::Style pct;
    pct.num_fmt = model::NumFmt("0.0%");
    model::Style date;
    date.num_fmt = model::NumFmt("yyyy-mm-dd");
    // A cell stores the id of its style, so each style has to be interned in this workbook before
    // its id is put on a cell.
    const auto pct_id = wb.styles.intern(pct);
    const auto date_id = wb.styles.intern(date);
    model::Cell a = model::Cell::from_value(Value::number(0.125));
    a.style = pct_id;
    wb.sheet_mut(0)->set_cell(0, 0, a);
    model::Cell d = model::Cell::from_value(Value::number(40000));
    d.style = date_id;
    wb.sheet_mut(0)->set_cell(1, 0, d);
    put(wb, 2, 0, Value::number(2.5));
    Series s = values_series("B1:B3");
    s.categories = "A1:A3";
    const ResolvedChart r = resolve_chart(wb, 0, chart_of({s}));
    ASSERT_EQ(r.categories.size(), 3u);
    EXPECT_EQ(r.categories[0], "12.5%");
    EXPECT_EQ(r.categories[1], ds == core::DateSystem::D1904 ? "2013-07-07" : "2009-07-06");
    EXPECT_EQ(r.categories[2], "2.5");
    EXPECT_EQ(r.date_system, ds);
  }
}

// Trend lines share one budget of 16 for the chart: the first series keeps its 10 and the second
// gets the remaining 6. Error bars are cut per series, from 3 down to 2.
TEST(ChartResolveTest, BudgetsOfTrendLinesAndErrorBars) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1, 2});
  Series s = values_series("A1:A2");
  s.trendlines.resize(10);
  s.error_bars.resize(3);
  const ResolvedChart r = resolve_chart(wb, 0, chart_of({s, s}));
  EXPECT_EQ(r.series[0].trendlines.size(), 10u);
  EXPECT_EQ(r.series[1].trendlines.size(), 6u);
  EXPECT_EQ(r.series[0].error_bars.size(), 2u);
  EXPECT_EQ(r.series[0].error_bars[0].color, (Rgba{127, 127, 127, 255}));
}

TEST(ChartResolveTest, PaletteAndKinds) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1});
  // Style 1 gives three series shades of grey that grow lighter from first to last, 97 up to 129.
  // With twenty series the same style gives the first two a blue and an orange instead.
  Chart c = chart_of(std::vector<Series>(3, values_series("A1")));
  c.style = 1;
  ResolvedChart r = resolve_chart(wb, 0, c);
  EXPECT_EQ(r.series[0].color, (Rgba{97, 97, 97, 255}));
  EXPECT_EQ(r.series[2].color, (Rgba{129, 129, 129, 255}));
  c.series.resize(20, values_series("A1"));
  r = resolve_chart(wb, 0, c);
  EXPECT_EQ(r.series[0].color, Rgba::hex(0x156082));
  EXPECT_EQ(r.series[1].color, Rgba::hex(0xE97132));
  Chart combo = chart_of({values_series("A1"), values_series("A1")}, ChartKind::Combo);
  // Combo is no kind that a single series can be drawn as, so a series that claims it falls back
  // to clustered columns. The second series, with no kind set, becomes a line.
  combo.series[0].kind = ChartKind::Combo;
  EXPECT_EQ(series_kind(combo, 0), ChartKind::ColumnClustered);
  EXPECT_EQ(series_kind(combo, 1), ChartKind::Line);
  r = resolve_chart(wb, 0, combo);
  EXPECT_EQ(r.series[1].kind, ChartKind::Line);
}

}  // namespace
}  // namespace tabloom::chart

namespace tabloom::chart {
namespace {

// Both series ask for 60,000 custom amounts on each side. The first gets them all; the second gets
// what is left of 100,000, so 40,000 for plus and as many for minus. Both sides must be cut to the
// same length.
TEST(ChartResolveBudgetTest, CustomErrorValuesShareOneBudget) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1});
  for (std::uint32_t r = 0; r < 60'000; ++r) put(wb, r, 1, core::Value::number(1));
  model::Series s;
  s.values = "A1";
  model::ErrorBars e;
  e.amount = model::ErrorAmount::custom("Sheet1!$B$1:$B$60000", "Sheet1!$B$1:$B$60000");
  s.error_bars = {e};
  model::Chart c;
  c.series = {s, s};
  const ResolvedChart r = resolve_chart(wb, 0, c);
  EXPECT_EQ(r.series[0].error_bars[0].plus.size(), 60'000u);
  EXPECT_EQ(r.series[1].error_bars[0].plus.size(), 40'000u);
  EXPECT_EQ(r.series[1].error_bars[0].minus.size(), 40'000u);
}

// Opacity comes in as a percentage and goes out as an alpha byte: 100 becomes 255, and 50 becomes
// 127.5, rounded to 128. A gap width of 900 is held to 500.
TEST(ChartResolveBudgetTest, UpDownBarOpacityIsAPercentage) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {1});
  model::Chart c;
  model::Series s;
  s.values = "A1";
  c.series = {s};
  c.up_down_bars = model::ChartUpDownBars{};
  c.up_down_bars->up_opacity = 100;
  c.up_down_bars->down_opacity = 50;
  c.up_down_bars->gap_width = 900;
  const ResolvedChart r = resolve_chart(wb, 0, c);
  EXPECT_EQ(r.up_down_bars->up, (Rgba{249, 249, 249, 255}));
  EXPECT_EQ(r.up_down_bars->down, (Rgba{63, 63, 63, 128}));
  EXPECT_EQ(r.up_down_bars->gap_width, 500);
}

}  // namespace
}  // namespace tabloom::chart
