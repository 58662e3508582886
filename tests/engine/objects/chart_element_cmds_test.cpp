// The Add Chart Element command through the dispatcher: each element on and
// off, the data-table options, and the trend lines and error bars of a
// chart's series with their options, limits and refusals.
#include <gtest/gtest.h>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using model::ChartKind;
using model::ErrorAmount;
using model::LegendPos;
using model::TrendlineKind;

// Each test starts with a chart of two series, Q1 and Q2, and sends chart.addElement through
// add(). Bad parameters are checked against the text built by refusal(), and effects are read back
// through chart(). Chart kinds that a test needs are written straight into the model by
// set_kinds().
class ChartElements : public test_util::CommandTest {
 protected:
  // A1:C5 with a header row and a category column: a chart of two series.
  void SetUp() override {
    test_util::CommandTest::SetUp();
    set("A1", "Region");
    set("B1", "Q1");
    set("C1", "Q2");
    // Row 5 gets "R5", 5 and 15, so the second series is three times the first.
    for (int r = 2; r <= 5; ++r) {
      set("A" + std::to_string(r), "R" + std::to_string(r));
      set("B" + std::to_string(r), std::to_string(r));
      set("C" + std::to_string(r), std::to_string(r * 3));
    }
    ASSERT_EQ(run("insert.chart", R"({"range": "A1:C5"})"), R"({"chart":1})");
  }
  const model::Chart& chart() { return sheet().charts.at(0); }
  std::string add(std::string_view params) { return run("chart.addElement", params); }
  // This adds the prefix for invalid parameters only; the error of a protected sheet has another
  // form and is spelled out where it is checked.
  std::string refusal(std::string_view message) {
    return "error: invalid parameters for `chart.addElement`: " + std::string(message);
  }
  // The kinds are set in the model directly, without a command. A series given nullopt has no kind
  // of its own and is judged by the chart's kind, as the error bar tests show. The chart must have
  // both series.
  void set_kinds(ChartKind chart_kind, std::optional<ChartKind> first, std::optional<ChartKind> second) {
    prepare([&](model::Workbook&, model::Sheet& s) {
      s.charts[0].kind = chart_kind;
      s.charts[0].series[0].kind = first;
      s.charts[0].series[1].kind = second;
    });
  }
};

TEST_F(ChartElements, TitleLegendAxisTitlesAndSmooth) {
  prepare([](model::Workbook&, model::Sheet& s) { s.charts[0].title = ""; });
  // Without an element name the command adds a title.
  EXPECT_EQ(add("{}"), R"({"chart":1})");
  EXPECT_EQ(chart().title, "Chart Title");
  add(R"({"element": "title", "on": false})");
  EXPECT_FALSE(chart().title.has_value());

  struct Case {
    const char* params;
    LegendPos legend;
  };
  // Position names are case-sensitive, and one that is not known gives Bottom instead of keeping
  // the Left set just before. Switching the legend off wins over a position given in the same
  // call.
  const Case legends[] = {{R"({"element": "legend", "position": "left"})", LegendPos::Left},
                          {R"({"element": "legend", "position": "middle"})", LegendPos::Bottom},
                          {R"({"element": "legend", "position": "Top"})", LegendPos::Bottom},
                          {R"({"element": "legend", "position": "top"})", LegendPos::Top},
                          {R"({"element": "legend", "on": false, "position": "left"})", LegendPos::None}};
  for (const Case& c : legends) {
    add(c.params);
    EXPECT_EQ(chart().legend, c.legend) << c.params;
  }

  prepare([](model::Workbook&, model::Sheet& s) { s.charts[0].x_title = ""; });
  add(R"({"element": "axisTitles"})");
  EXPECT_EQ(chart().x_title, "");
  EXPECT_EQ(chart().y_title, "Axis Title");
  add(R"({"element": "smooth"})");
  // No series was named, so smoothing reaches all of them.
  for (const model::Series& s : chart().series) EXPECT_TRUE(s.smooth);

  const model::Chart before = chart();
  // Element names are case-sensitive as well, and an unknown one is refused where an unknown
  // legend position is not.
  EXPECT_EQ(add(R"({"element": "Legend"})"), refusal("unknown element `Legend`"));
  EXPECT_EQ(chart(), before);
}

TEST_F(ChartElements, DataTableOptionsAndKinds) {
  // An option given while switching the table off is a contradiction and is refused, even though
  // the option itself is valid.
  EXPECT_EQ(add(R"({"element": "dataTable", "on": false, "dataTableOutline": false})"),
            refusal("data table options cannot be set while disabling the data table"));
  // The number 1 is not read as true.
  EXPECT_EQ(add(R"({"element": "dataTable", "dataTableKeys": 1})"), refusal("`dataTableKeys` must be a boolean"));
  ASSERT_EQ(add(R"({"element": "dataTable", "dataTableKeys": false})"), R"({"chart":1})");
  // The optional is asserted before it is dereferenced below.
  ASSERT_TRUE(chart().data_table.has_value());
  EXPECT_FALSE(chart().data_table->show_keys);
  // Options that are left out start switched on.
  EXPECT_TRUE(chart().data_table->horizontal_border && chart().data_table->vertical_border && chart().data_table->outline);
  add(R"({"element": "dataTable", "on": false})");
  EXPECT_FALSE(chart().data_table.has_value());
  run("chart.changeType", R"({"type": "pie"})");
  EXPECT_EQ(add(R"({"element": "dataTable"})"), refusal("data tables require a column, bar, line, or area chart"));
}

// Numeric options out of range are corrected and not refused, and every case adds one more line to
// series 0.
TEST_F(ChartElements, TrendlineOptions) {
  struct Case {
    const char* params;
    TrendlineKind kind;
    double forward;
  };
  // The order is held between 2 and 6, so 9 becomes 6 and 1 becomes 2, and the period stops at
  // 255. A linear forecast is stored as a plain linear line that reaches forward 2 periods when
  // the value is missing or negative.
  const Case cases[] = {
      {R"({"type": "polynomial", "order": 9})", TrendlineKind::polynomial(6), 0},
      {R"({"type": "polynomial", "order": 1})", TrendlineKind::polynomial(2), 0},
      {R"({"type": "polynomial"})", TrendlineKind::polynomial(2), 0},
      {R"({"type": "movingAverage", "period": 1000})", TrendlineKind::moving_average(255), 0},
      {R"({"type": "linearForecast"})", TrendlineKind::plain(TrendlineKind::Type::Linear), 2},
      {R"({"type": "linearForecast", "forward": 3})", TrendlineKind::plain(TrendlineKind::Type::Linear), 3},
      {R"({"type": "linearForecast", "forward": -1})", TrendlineKind::plain(TrendlineKind::Type::Linear), 2},
      {R"({"type": "power"})", TrendlineKind::plain(TrendlineKind::Type::Power), 0},
  };
  for (const Case& c : cases) {
    std::string params = c.params;
    // Position 1 is just behind the opening brace, so the case's own options follow the inserted
    // text. The inserted text ends in a comma, so a case must hold at least one option.
    params.insert(1, R"("element": "trendline", "series": 0, )");
    ASSERT_EQ(add(params), R"({"chart":1})") << c.params;
    // New lines are appended, which makes the last one the line just added.
    const model::Trendline& line = chart().series[0].trendlines.back();
    EXPECT_EQ(line.kind, c.kind) << c.params;
    EXPECT_EQ(line.forward, c.forward) << c.params;
  }
  // They accumulate on the named series only, and go all at once.
  EXPECT_EQ(chart().series[0].trendlines.size(), std::size(cases));
  EXPECT_TRUE(chart().series[1].trendlines.empty());
  add(R"({"element": "trendline", "on": false})");
  EXPECT_TRUE(chart().series[0].trendlines.empty());
  EXPECT_EQ(add(R"({"element": "trendline", "type": "cubic"})"), refusal("unknown trendline type `cubic`"));
  // Two series count as 0 and 1, so 2 is the first index that is refused.
  EXPECT_EQ(add(R"({"element": "trendline", "series": 2})"), refusal("no such series"));
  // A series given as text or a negative number is read as absent: every series.
  add(R"({"element": "trendline", "series": -1})");
  EXPECT_EQ(chart().series[1].trendlines.size(), 1u);
}

// Without a named series, unsuitable ones are passed over and the call succeeds; naming an
// unsuitable one is an error. The combo chart mixes a stacked area, which takes no trend line,
// with a line, which does.
TEST_F(ChartElements, TrendlinesSkipSeriesOfOtherKinds) {
  set_kinds(ChartKind::Combo, ChartKind::AreaStacked, ChartKind::Line);
  ASSERT_EQ(add(R"({"element": "trendline"})"), R"({"chart":1})");
  EXPECT_TRUE(chart().series[0].trendlines.empty());
  EXPECT_EQ(chart().series[1].trendlines.size(), 1u);
  EXPECT_EQ(add(R"({"element": "trendline", "series": 0})"),
            refusal("trendlines need a 2-D column, bar, line, area, scatter or bubble series"));
}

TEST_F(ChartElements, ErrorBarOptions) {
  // A null series is read as absent, so series 1 gets bars too, and a percentage without a value
  // is 5.
  ASSERT_EQ(add(R"({"element": "errorBars", "type": "percentage", "series": null})"), R"({"chart":1})");
  EXPECT_EQ(chart().series[1].error_bars.at(0).amount, ErrorAmount::percentage(5));
  // A fixed amount of 0 is allowed and a width of 250 is cut to 100. "AUTO" in any case of letters
  // stands for no colour of its own.
  add(R"({"element": "errorBars", "type": "fixed", "value": 0, "width": 250, "color": "AUTO", "dash": "longDash"})");
  // The reference is read only before the next call, which replaces the entry.
  const model::ErrorBars& bars = chart().series[0].error_bars.at(0);
  EXPECT_EQ(chart().series[0].error_bars.size(), 1u);  // the Y entry is replaced
  EXPECT_EQ(bars.amount, ErrorAmount::fixed(0));
  EXPECT_EQ(bars.width, 100.0f);
  EXPECT_FALSE(bars.color.has_value());
  EXPECT_EQ(bars.dash, model::LineDash::LgDash);

  // The reference is trimmed and loses its equals sign, and the minus side stays unset when only
  // plus is given.
  add(R"({"element": "errorBars", "type": "custom", "plus": " =Sheet1!B2:B9 "})");
  EXPECT_EQ(chart().series[0].error_bars.at(0).amount, ErrorAmount::custom("Sheet1!B2:B9", std::nullopt));

  const model::Chart before = chart();
  struct Case {
    const char* params;
    const char* message;
  };
  // Error bars are stricter than trend lines: a series of -1 or "0" is refused here, whereas a
  // trend line reads -1 as every series.
  const Case cases[] = {
      {R"({"series": "0"})", "`series` must be a nonnegative integer"},
      {R"({"series": -1})", "`series` must be a nonnegative integer"},
      {R"({"type": "custom", "plus": "=1+2"})", "`plus` must be a reference, name, or one-row array constant"},
      {R"({"type": "custom", "plus": " "})", "custom error bars need `plus` or `minus`"},
      {R"({"type": "fixed", "value": -1})", "`value` must be finite and nonnegative"},
      {R"({"width": 0})", "`width` must be a positive finite number"},
      {R"({"color": "#12345"})", "`color` is invalid"},
      {R"({"display": 3})", "`display` must be text"},
      {R"({"endStyle": "round"})", "unknown error-bar end style `round`"},
      {R"({"direction": "x"})", "X error bars require a scatter or bubble chart series"},
  };
  for (const Case& c : cases) {
    std::string params = c.params;
    params.insert(1, R"("element": "errorBars", )");
    EXPECT_EQ(add(params), refusal(c.message)) << c.params;
    // The copy taken before the loop shows that no case was applied in part.
    EXPECT_EQ(chart(), before) << c.params;
  }
}

// A series keeps at most one entry per direction in these calls: the X entry stays while the
// second Y call replaces the first.
TEST_F(ChartElements, ErrorBarKindsAndDirections) {
  set_kinds(ChartKind::Scatter, std::nullopt, std::nullopt);
  ASSERT_EQ(add(R"({"element": "errorBars", "direction": "x"})"), R"({"chart":1})");
  add(R"({"element": "errorBars"})");
  add(R"({"element": "errorBars", "type": "fixed"})");
  // One X and one Y entry, the Y entry the newest.
  ASSERT_EQ(chart().series[0].error_bars.size(), 2u);
  // A fixed amount without a value is 1.
  EXPECT_EQ(chart().series[0].error_bars[1].amount, ErrorAmount::fixed(1));
  // Naming series 1 clears that series alone, in both directions.
  add(R"({"element": "errorBars", "on": false, "series": 1})");
  EXPECT_TRUE(chart().series[1].error_bars.empty());
  EXPECT_EQ(chart().series[0].error_bars.size(), 2u);

  for (const ChartKind kind : {ChartKind::ColumnStacked100, ChartKind::Pie}) {
    // The series kinds are reset to none so that the chart's kind decides the refusal.
    set_kinds(kind, std::nullopt, std::nullopt);
    EXPECT_EQ(add(R"({"element": "errorBars", "series": 1})"),
              refusal("error bars require a 2-D column, bar, line, area, scatter or bubble series"));
  }
}

// An element added to every series is one undo step, and on a protected sheet the chart stays as
// it was, gridlines included.
TEST_F(ChartElements, OneUndoStepAndProtectedSheetsRefuse) {
  add(R"({"element": "trendline"})");
  EXPECT_EQ(engine.journal.back().id, "chart.addElement");
  run("edit.undo", "{}");
  EXPECT_TRUE(chart().series[0].trendlines.empty());
  run("review.protectSheet", "{}");
  EXPECT_EQ(add(R"({"element": "gridlines", "on": false})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_TRUE(chart().gridlines);
}

}  // namespace
}  // namespace tabloom::engine
