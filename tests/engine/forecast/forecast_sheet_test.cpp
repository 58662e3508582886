// The Forecast Sheet command: its options and their messages, the history it
// reads (headers, gaps, order, budgets), the sheet it writes (formulas that
// the engine evaluates to its own FORECAST.ETS results, bounds, statistics,
// table, chart) and where that sheet goes.
#include <gtest/gtest.h>

#include <cmath>

#include "../whatif/whatif_fixture.h"
#include "engine/document.h"
#include "engine/forecast/forecast.h"
#include "engine/registry.h"
#include "model/chart.h"
#include "model/table.h"

namespace tabloom::engine::whatif_test {
namespace {

// The same id is spelled out again in the prefix inside invalid(); if the two differ, invalid() no
// longer recognises the parameter errors.
constexpr std::string_view kId = "data.forecastSheet";

// A trend of 2 per step plus a wave that repeats after about 12 steps (12 * 0.5236 = 6.2832) and a
// ripple of period 3. The tests recompute it, so a cell must hold exactly this value: row 14 holds
// t = 13.
double history_value(std::uint32_t t) { return 100 + 2.0 * t + 8 * std::sin(t * 0.5236) + (t % 3); }

// A successful run inserts its sheet at the index of the active sheet, so Sheet1 moves from index
// 0 to 1 and the new sheet becomes the active one. That is why put() finds Sheet1 by name, why
// tests that run the command repeatedly write `Sheet1!` in their ranges, and why sheet(0) is
// usually the result.
class Forecast : public WhatIfFixture {
 protected:
  // Writes cells straight into the history sheet Sheet1: (a1, value) pairs.
  void put(const std::vector<std::pair<std::string, core::Value>>& cells) {
    // Edits a copy and swaps it in whole, so no command runs and no undo step is added. Sheet1
    // must exist, because the looked-up index is dereferenced unchecked.
    model::Workbook wb = book();
    model::Sheet* s = wb.sheet_mut(*wb.sheet_index_by_name("Sheet1"));
    for (const auto& [a1, v] : cells) s->set_cell(at(a1).row, at(a1).col, model::Cell::from_value(v));
    doc().workbook = make_workbook_ref(std::move(wb));
  }
  // A header row and `n` points with timeline 1..n in A and values in B.
  void history(std::uint32_t n, std::string_view values_header = "Sales") {
    // Point t sits in row t + 1, so history(24) fills A1:B25. A later call overwrites the rows it
    // covers and leaves longer old data below them.
    std::vector<std::pair<std::string, core::Value>> cells = {{"A1", core::Value::text("Time")},
                                                               {"B1", core::Value::text(values_header)}};
    for (std::uint32_t t = 1; t <= n; ++t) {
      cells.emplace_back("A" + std::to_string(t + 1), core::Value::number(t));
      cells.emplace_back("B" + std::to_string(t + 1), core::Value::number(history_value(t)));
    }
    put(cells);
  }
  std::string input(std::string_view a1, std::uint64_t index = 0) {
    std::optional<model::CellView> c = sheet(index).cell(at(a1));
    return c ? c->input_text() : "<none>";
  }
  std::string invalid(std::string_view params) {
    const std::string e = error(kId, params);
    const std::string prefix = "invalid parameters for `data.forecastSheet`: ";
    // An error without the parameter prefix comes back in angle brackets, so a failure of another
    // kind cannot pass for the expected message and still shows its text.
    return e.starts_with(prefix) ? e.substr(prefix.size()) : "<" + e + ">";
  }
};

TEST_F(Forecast, MonthEndHistoryFromTheSelection) {
  set("A1", "Month");
  set("B1", "Sales");
  // Rows 2 to 25 get the month ends from January 2024 (k = 0) to December 2025 (k = 23). The
  // months differ in length, so the timeline has no constant step in days.
  for (int k = 0; k < 24; ++k) {
    const std::string row = std::to_string(k + 2);
    set("A" + row, "=EOMONTH(DATE(2024,1,1)," + std::to_string(k) + ")");
    set("B" + row, std::to_string(history_value(static_cast<std::uint32_t>(k))));
  }
  add_sheet("Other");
  doc().selection = Selection::from_range(rng("A1:B25"));
  const JsonValue r = ok(kId);
  // Without `periods` the forecast is a third of the history: 24 / 3 = 8. "Sheet2" is the name
  // given while Sheet1 and Other exist.
  EXPECT_EQ(core::json::to_string(r),
            R"({"chart":1,"fitted":24,"history":24,"periods":8,"sheet":"Sheet2","table":"Table1"})");
  ASSERT_EQ(book().sheet_count(), 3u);
  EXPECT_EQ(book().active_sheet, 0u);
  EXPECT_EQ(sheet(0).name, "Sheet2");
  EXPECT_EQ(sheet(1).name, "Sheet1");
  // The list of selections must grow with the sheets, one entry for each of the three.
  EXPECT_EQ(doc().sheet_selections.size(), 3u);
  const std::vector<std::string> headers = {"Month", "Sales", "Forecast(Sales)", "Lower Confidence Bound(Sales)",
                                            "Upper Confidence Bound(Sales)"};
  for (std::size_t c = 0; c < headers.size(); ++c) {
    EXPECT_EQ(shown(core::column_letters(static_cast<std::uint32_t>(c)) + "1"), headers[c]);
  }
  // The last history row repeats the actual value in the forecast and bound columns, so those
  // series start from the same point as the values. The formulas that really forecast begin one
  // row lower, at 26, and end at 25 + 8 = 33.
  EXPECT_EQ(input("C25"), "=B25");
  EXPECT_EQ(input("D25"), "=C25");
  EXPECT_EQ(input("C26"), "=FORECAST.ETS(A26,$B$2:$B$25,$A$2:$A$25,1,1)");
  EXPECT_EQ(input("D26"), "=C26-FORECAST.ETS.CONFINT(A26,$B$2:$B$25,$A$2:$A$25,0.95,1,1)");
  EXPECT_EQ(input("E33"), "=C33+FORECAST.ETS.CONFINT(A33,$B$2:$B$25,$A$2:$A$25,0.95,1,1)");
  EXPECT_EQ(input("C34"), "<none>");
  // The future timeline keeps to month ends, and the formulas give what the
  // functions give when typed over the original history.
  set("D1", "=EOMONTH(DATE(2024,1,1),24)", "Sheet1");
  // Index 1 is Sheet1 now. Stepping by a fixed number of days would miss the end of January 2026
  // that D1 computes.
  EXPECT_EQ(num("A26"), num("D1", 1));
  set("D2", "=FORECAST.ETS(Sheet2!A30,B2:B25,A2:A25)", "Sheet1");
  set("D3", "=FORECAST.ETS.CONFINT(Sheet2!A30,B2:B25,A2:A25)", "Sheet1");
  ASSERT_TRUE(std::isfinite(num("D2", 1)));
  // D2 and D3 leave out the optional arguments, so this also checks that the written 0.95 and 1,1
  // equal the function defaults. The distance from forecast to upper bound must be the CONFINT
  // result itself.
  EXPECT_DOUBLE_EQ(num("C30"), num("D2", 1));
  EXPECT_DOUBLE_EQ(num("E30") - num("C30"), num("D3", 1));
  EXPECT_EQ(num("C25"), num("B25"));

  const model::Table& table = sheet(0).tables.at(0);
  EXPECT_EQ(table.range.to_a1(), "A1:E33");
  EXPECT_EQ(table.style, "TableStyleMedium2");
  // The chart got id 1 and the table id 2, so the two share one run of ids within the workbook.
  EXPECT_EQ(table.id, 2u);
  const model::Chart& chart = sheet(0).charts.at(0);
  EXPECT_EQ(chart.kind, model::ChartKind::Line);
  // Row 1, column 6 counted from zero is G2, which leaves column F empty beside the table A1:E33.
  EXPECT_EQ(chart.anchor.cell, (core::CellRef{1, 6}));
  ASSERT_EQ(chart.series.size(), 4u);
  EXPECT_EQ(chart.series[1].name, "Sheet2!$C$1");
  EXPECT_EQ(chart.series[1].categories, "Sheet2!$A$2:$A$33");
  EXPECT_EQ(chart.series[1].values, "Sheet2!$C$2:$C$33");
  // An unset series kind means the series follows the kind of the chart; a line chart needs no
  // override for its bounds.
  EXPECT_FALSE(chart.series[3].kind.has_value());

}

// A start inside the history fits only the points before it, so forecasts can be compared with
// known values. Start 13 fits t = 1 to 12, rows 2 to 13; row 14 then holds both the actual value
// and a forecast.
TEST_F(Forecast, HindcastStatisticsAndArguments) {
  history(24);
  const JsonValue r = ok(kId, R"({"timeline": "A1:A25", "values": "B1:B25", "forecastStart": 13, "statistics": true,
      "seasonality": 12, "fillMissing": "zeros", "aggregate": "SUM", "confidenceInterval": false, "periods": 2,
      "chart": "column"})");
  EXPECT_EQ(field(r, "fitted"), 12);
  EXPECT_EQ(input("C13"), "=B13");
  // The tail 12,0,7 is the season length, zeros for missing points and SUM as the aggregation, in
  // the order the function takes them.
  EXPECT_EQ(input("C14"), "=FORECAST.ETS(A14,$B$2:$B$13,$A$2:$A$13,12,0,7)");
  EXPECT_EQ(num("B14"), history_value(13));
  // `periods` counts from the end of the history and not from forecastStart: 24 + 2 = 26, in row
  // 27.
  EXPECT_EQ(num("A27"), 26);
  EXPECT_EQ(input("A28"), "<none>");
  EXPECT_EQ(input("D14"), "<none>");
  EXPECT_EQ(shown("E1"), "Statistic");
  EXPECT_EQ(shown("E8"), "RMSE");
  // Row r of the statistics asks for statistic r - 1, so F2 holds number 1 and F8 number 7. F7 is
  // therefore compared with a formula asking for statistic 6.
  EXPECT_EQ(input("F2"), "=FORECAST.ETS.STAT($B$2:$B$13,$A$2:$A$13,1,12,0,7)");
  EXPECT_EQ(input("F8"), "=FORECAST.ETS.STAT($B$2:$B$13,$A$2:$A$13,7,12,0,7)");
  set("H1", "=FORECAST.ETS.STAT(B2:B13,A2:A13,6,12,0,7)", "Sheet1");
  EXPECT_DOUBLE_EQ(num("F7"), num("H1", 1));
  set("H2", "=FORECAST.ETS(20,B2:B13,A2:A13,12,0,7)", "Sheet1");
  EXPECT_DOUBLE_EQ(num("C21"), num("H2", 1));
  // Without bounds the table ends at C, the statistics take E and F, and the chart moves right to
  // column H.
  EXPECT_EQ(sheet(0).charts.at(0).anchor.cell.col, 7u);
  EXPECT_EQ(sheet(0).charts.at(0).kind, model::ChartKind::ColumnClustered);
}

TEST_F(Forecast, ColumnChartDrawsTheBoundsAsLines) {
  history(12);
  // The confidence interval is on unless turned off, which gives the two bound series after the
  // values and the forecast.
  ok(kId, R"({"chart": "column", "range": "A1:B13"})");
  const model::Chart& chart = sheet(0).charts.at(0);
  ASSERT_EQ(chart.series.size(), 4u);
  EXPECT_FALSE(chart.series[0].kind.has_value());
  EXPECT_FALSE(chart.series[1].kind.has_value());
  EXPECT_EQ(chart.series[2].kind, model::ChartKind::Line);
  EXPECT_EQ(chart.series[3].kind, model::ChartKind::Line);
  // One undo must take away the sheet together with its table and chart.
  ASSERT_TRUE(run("edit.undo").ok());
  EXPECT_EQ(book().sheet_count(), 1u);
  EXPECT_EQ(sheet(0).name, "Sheet1");
}

TEST_F(Forecast, OptionsAndTheirMessages) {
  history(24);
  struct Case {
    std::string_view params;
    std::string_view message;
  };
  // Text options are echoed trimmed and in lower case, as `linear` shows. The limits are tried
  // just outside: 8761 for the season, and an `end` of 10100, which lies 10076 steps after 24. A
  // confidence of 100 is read as 100%, and that end of the range is excluded.
  const Case cases[] = {
      {R"({"seasonality": 1.5})", "`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"},
      {R"({"seasonality": 8761})", "`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"},
      {R"({"seasonality": "x"})", "`seasonality` is not a number"},
      {R"({"seasonality": true})", "`seasonality` is not a number"},
      {R"({"fillMissing": " Linear "})", "`fillMissing` is interpolate or zeros, not `linear`"},
      {R"({"aggregate": "Mode"})", "unknown `aggregate`: `mode`"},
      {R"({"confidence": 100})", "`confidence` is between 0 and 1 (or 0 and 100%)"},
      {R"({"confidence": 0})", "`confidence` is between 0 and 1 (or 0 and 100%)"},
      {R"({"chart": "pie"})", "`chart` is line or column, not `pie`"},
      {R"({"timeline": "A1:A25"})", "give both `timeline` and `values`, or neither"},
      {R"({"timeline": "A1:A25", "values": "Nope!B1:B25"})", "no sheet named `Nope`"},
      {R"({"timeline": "A1:A25", "values": "B1:Q"})", "not a range: `B1:Q`"},
      {R"({"timeline": "A1:B25", "values": "B1:B25"})", "the timeline and the values are each one row or one column"},
      {R"({"timeline": "A1:A25", "values": "B1:B24"})", "the timeline and the values need the same number of cells"},
      {R"({"periods": 0.5})", "`periods` is from 1 to 10000 for 24 rows of history"},
      {R"({"end": "soon"})", "`end` is not a number or a date: `soon`"},
      {R"({"end": [1]})", "`end` is not a number or a date"},
      {R"({"end": 10100})", "at most 10000 forecast steps for this much history"},
      {R"({"forecastStart": 3.5})",
       "`forecastStart` is not on the timeline (it is a point of the history, before its last point)"},
  };
  // Cases that name no range take their history from this selection, so a case fails on its own
  // option and not on missing data.
  doc().selection = Selection::from_range(rng("A1:B25"));
  for (const Case& c : cases) EXPECT_EQ(invalid(c.params), c.message) << c.params;
  EXPECT_EQ(book().sheet_count(), 1u);
}

TEST_F(Forecast, OptionValues) {
  const auto options = [](std::string_view params) {
    CommandResult<ForecastOptions> r = read_forecast_options(js(params));
    // ASSERT_TRUE cannot be used in a lambda that returns a value, so a failure is recorded and
    // default options are returned.
    EXPECT_TRUE(r.ok()) << params;
    return r.ok() ? r.value() : ForecastOptions{};
  };
  EXPECT_EQ(options(R"({"confidence": 95})").confidence, 0.95);
  EXPECT_EQ(options(R"({"confidence": " 95% "})").confidence, 0.95);
  EXPECT_EQ(options(R"({"confidence": 0.95})").confidence, 0.95);
  // Numbers from 1 up are percentages, so 1 means 1% and not certainty, while 0.95 is taken as it
  // is.
  EXPECT_EQ(options(R"({"confidence": 1})").confidence, 0.01);
  // With the interval turned off, a bad confidence is not even an error.
  EXPECT_FALSE(options(R"({"confidenceInterval": false, "confidence": "bad"})").confidence.has_value());
  EXPECT_EQ(options(R"({"seasonality": " AUTO "})").seasonality, 1u);
  EXPECT_EQ(options(R"({"seasonality": 1})").seasonality, 1u);
  EXPECT_EQ(options(R"({"seasonality": "0"})").seasonality, 0u);
  // The aggregation is left out of the arguments when it is the average, the default of the
  // function; sum adds the 7.
  EXPECT_EQ(forecast_ets_args(options("{}")), "1,1");
  EXPECT_EQ(forecast_ets_args(options(R"({"seasonality": 12, "fillMissing": "zero", "aggregate": "sum"})")),
            "12,0,7");
  EXPECT_EQ(forecast_ets_args(options(R"({"aggregate": "Average"})")), "1,1");
}

TEST_F(Forecast, HistoryFaults) {
  history(6);
  // The timeline becomes 1, 3, 4, 5, 6: one skipped point still leaves a usable step.
  put({{"A3", core::Value()}, {"B3", core::Value()}});  // a blank pair is skipped
  EXPECT_EQ(field(ok(kId, R"({"range": "A1:B7"})"), "history"), 5);
  // Here B5 still has its value. Only a pair with both cells blank is skipped; a value without a
  // time is an error that names the cell.
  put({{"A5", core::Value()}});
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B7"})"), "The timeline must hold numbers or dates (A5 isn't one).");
  put({{"A5", core::Value::text("x")}});
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B7"})"), "The timeline must hold numbers or dates (A5 isn't one).");
  put({{"A5", core::Value::number(4.5)}});
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B7"})"), "The timeline needs at least two points a constant step apart.");
  // Puts the timeline right again and leaves just a text among the values, since B3 is already
  // blank. Text counts as no value.
  put({{"A5", core::Value::number(4)}, {"B2", core::Value::text("n/a")}, {"B4", core::Value()},
       {"B5", core::Value()}, {"B6", core::Value()}, {"B7", core::Value()}});
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B7"})"), "There are no values to forecast.");
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:A7"})"), "Select a timeline column and a values column for the forecast.");
}

TEST_F(Forecast, SortsAndKeepsDuplicates) {
  // The first row holds numbers, so it is data and the default headers are used. Sorted, the times
  // are 1, 2, 2, 3, 4 in rows 2 to 6. Equal times keep their source order and their own rows, and
  // the text "gap" becomes an empty cell; merging them is left to the aggregation in the formulas.
  put({{"A1", core::Value::number(3)}, {"B1", core::Value::number(30)},
       {"A2", core::Value::number(1)}, {"B2", core::Value::number(10)},
       {"A3", core::Value::number(2)}, {"B3", core::Value::text("gap")},
       {"A4", core::Value::number(2)}, {"B4", core::Value::number(21)},
       {"A5", core::Value::number(4)}, {"B5", core::Value::number(41)}});
  doc().selection = Selection::at_cell(2, 1);  // B3: its current region
  const JsonValue r = ok(kId, R"({"aggregate": "max"})");
  EXPECT_EQ(field(r, "history"), 5);
  EXPECT_EQ(shown("A1"), "Timeline");
  EXPECT_EQ(shown("B1"), "Values");
  EXPECT_EQ(num("A2"), 1);
  EXPECT_EQ(num("A3"), 2);
  EXPECT_EQ(input("B3"), "<none>");
  EXPECT_EQ(num("A4"), 2);
  EXPECT_EQ(num("B4"), 21);
  EXPECT_EQ(num("A6"), 4);
}

TEST_F(Forecast, HeadersAreMadeUnique) {
  history(6, "Time");
  // One text cell is enough to make the first row a header, and the number beside it becomes the
  // header text "1990".
  put({{"A1", core::Value::number(1990)}, {"B1", core::Value::text("time")}});
  ok(kId, R"({"range": "A1:B7", "confidenceInterval": false})");
  EXPECT_EQ(shown("A1"), "1990");
  EXPECT_EQ(shown("B1"), "time");
  EXPECT_EQ(shown("C1"), "Forecast(time)");
  // Sheet1 is at index 1 after the first run. It must be made active again, or the unqualified
  // A1:B7 would read the first forecast sheet. The second result then lands at index 1.
  model::Workbook wb = book();
  wb.sheet_mut(1)->set_cell(0, 0, model::Cell::from_value(core::Value::text("Sales")));
  wb.sheet_mut(1)->set_cell(0, 1, model::Cell::from_value(core::Value::text("sales")));
  wb.active_sheet = 1;
  doc().workbook = make_workbook_ref(std::move(wb));
  ok(kId, R"({"range": "A1:B7", "confidenceInterval": false})");
  EXPECT_EQ(shown("A1", 1), "Sales");
  // Table headers are compared without letter case, so "sales" clashes with "Sales" and gets a
  // number.
  EXPECT_EQ(shown("B1", 1), "sales2");
  EXPECT_EQ(sheet(1).tables.at(0).name, "Table2");
}

TEST_F(Forecast, ForecastStartAndEnd) {
  history(24);
  const auto fitted = [&](std::string_view params) { return field(ok(kId, params), "fitted"); };
  // A start at the last point (24) or one step after it (25) is the plain forecast over all 24
  // points. An earlier start s fits s - 1 points, so 3 is the smallest allowed.
  EXPECT_EQ(fitted(R"({"range": "Sheet1!A1:B25", "forecastStart": 24})"), 24);
  EXPECT_EQ(fitted(R"({"range": "Sheet1!A1:B25", "forecastStart": "25"})"), 24);
  EXPECT_EQ(fitted(R"({"range": "Sheet1!A1:B25", "forecastStart": 3})"), 2);
  const std::string too_early = "The forecast start needs at least two values before it to fit the forecast.";
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B25", "forecastStart": 2})"), too_early);
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B25", "forecastStart": 1})"), too_early);
  EXPECT_EQ(error(kId, R"({"range": "Sheet1!A1:B25", "end": 24})"),
            "The forecast end must be after the last point of the timeline.");
  // `end` wins over `periods`, and a part of a step counts as a whole one: 26.5 - 24 = 2.5 gives 3
  // periods, ending at 27.
  EXPECT_EQ(field(ok(kId, R"({"range": "Sheet1!A1:B25", "end": 26.5, "periods": 40})"), "periods"), 3);
  EXPECT_EQ(field(ok(kId, R"({"range": "Sheet1!A1:B25", "periods": "2.2"})"), "periods"), 3);
}

TEST_F(Forecast, BudgetsAtTheirEdges) {
  // History rows times periods may reach 500,000, with at most 10000 periods: 51 * 9803 = 499,953
  // fits and 51 * 9804 = 500,004 does not. Zero rows must not divide by zero.
  EXPECT_EQ(max_forecast_periods(0), 10000u);
  EXPECT_EQ(max_forecast_periods(50), 10000u);
  EXPECT_EQ(max_forecast_periods(51), 9803u);
  EXPECT_EQ(max_forecast_periods(10000), 50u);
  // The default is a third rounded up, so 25 gives 9, then cut to the maximum: 10000 rows would
  // give 3334 but get 50.
  EXPECT_EQ(default_forecast_periods(24), 8u);
  EXPECT_EQ(default_forecast_periods(25), 9u);
  EXPECT_EQ(default_forecast_periods(1), 1u);
  EXPECT_EQ(default_forecast_periods(10000), 50u);

  history(51);
  EXPECT_EQ(field(ok(kId, R"({"range": "Sheet1!A1:B52", "periods": 9803, "confidenceInterval": false})"), "periods"),
            9803);
  EXPECT_EQ(invalid(R"({"range": "Sheet1!A1:B52", "periods": 9804})"),
            "`periods` is from 1 to 9803 for 51 rows of history");

  history(10000);
  EXPECT_EQ(field(ok(kId, R"({"range": "Sheet1!A1:B10001", "periods": 50, "confidenceInterval": false})"), "history"),
            10000);
  EXPECT_EQ(invalid(R"({"range": "Sheet1!A1:B10001", "periods": 51})"),
            "`periods` is from 1 to 50 for 10000 rows of history");
  // Row 10002 is blank, yet it counts: the limit applies to the size of the range and not to the
  // points found in it.
  EXPECT_EQ(invalid(R"({"range": "Sheet1!A1:B10002"})"), "at most 10000 rows of history");
  EXPECT_EQ(invalid(R"({"timeline": "Sheet1!A1:A10002", "values": "Sheet1!B1:B10002"})"),
            "at most 10000 rows of history");
}

TEST_F(Forecast, ProtectedStructureIsRefused) {
  history(12);
  model::Workbook wb = book();
  wb.protected_structure = true;
  doc().workbook = make_workbook_ref(std::move(wb));
  EXPECT_EQ(error(kId, R"({"range": "A1:B13"})"), "The workbook is protected and cannot be changed.");
  EXPECT_EQ(book().sheet_count(), 1u);
}

TEST_F(Forecast, NamesAndScopesStayRight) {
  history(12);
  add_sheet("Second");
  model::Workbook wb = book();
  model::DefinedName taken;
  taken.name = "Table1";
  taken.formula = "=Sheet1!$A$1";
  wb.names.push_back(taken);
  model::DefinedName local;
  local.name = "Local";
  // The scope is a sheet index, here that of Second. The new sheet goes in at index 1 and pushes
  // Second to 2, so the scope must move to 2 or the name would belong to the new sheet.
  local.scope = 1;
  local.formula = "=Second!$A$1";
  wb.names.push_back(local);
  model::Table other;
  other.id = 7;
  other.name = "table2";
  other.range = core::RangeRef::make(5, 5, 6, 5);
  wb.sheet_mut(1)->tables.push_back(other);
  wb.active_sheet = 1;
  doc().workbook = make_workbook_ref(std::move(wb));
  const JsonValue r = ok(kId, R"({"range": "Sheet1!A1:B13"})");
  // A defined name and an existing table both block a table name, whatever the letter case:
  // "Table1" and "table2" are taken, so Table3 is next. The chart id 8 follows the table id 7.
  EXPECT_EQ(core::json::to_string(*r.find("table")), R"("Table3")");
  EXPECT_EQ(field(r, "chart"), 8);
  EXPECT_EQ(book().active_sheet, 1u);
  EXPECT_EQ(sheet(1).name, "Sheet2");
  EXPECT_EQ(sheet(2).name, "Second");
  EXPECT_EQ(book().names[1].scope, 2u);
}

TEST_F(Forecast, RegistryRow) {
  const std::vector<CommandDescriptor> all = all_command_specs();
  std::size_t whatif_last = all.size(), forecast = all.size(), toolpak = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Keeps the later of the two positions, so their order between themselves does not matter. The
    // forecast row must come straight after it.
    if (all[i].id == "data.advancedFilter" || all[i].id == "data.consolidate") whatif_last = i;
    if (all[i].id == kId) forecast = i;
    if (all[i].id == "data.analysisToolPak") toolpak = i;
  }
  // Must stop the test here, because `forecast` is used as an index below and equals the size when
  // the command is not registered.
  ASSERT_LT(forecast, all.size());
  EXPECT_EQ(forecast, whatif_last + 1);
  EXPECT_LT(forecast, toolpak);
  const CommandDescriptor& row = all[forecast];
  EXPECT_EQ(row.label, "Forecast Sheet");
  EXPECT_TRUE(row.recordable());
  EXPECT_TRUE(row.undoable());
  const ParamSpec* seasonality = find_param_spec(row, "seasonality");
  ASSERT_NE(seasonality, nullptr);
  EXPECT_EQ(seasonality->description, "auto, 0 or 2 to 8,760");
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
