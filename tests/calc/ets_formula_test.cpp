// FORECAST.ETS and its sister functions through formulas with the real
// registry: option parsing and its error order, horizons, confidence
// intervals, statistics, monthly timelines and lifting over target dates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace ets_formula_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kNA = err(CellError::NA);
const Value kValue = err(CellError::Value);

// A1:A12 values of an exact line 5 + 3t, B1:B12 time stamps 1..12;
// D1:D12 values on the first day of each month of 2023, E1:E12 those dates.
model::Workbook series_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int t = 0; t < 12; ++t) {
    put(wb, 0, "A" + std::to_string(t + 1), num(5 + 3 * t));
    put(wb, 0, "B" + std::to_string(t + 1), num(t + 1));
    put(wb, 0, "D" + std::to_string(t + 1), num(100 + t * t));
  }
  const int month_starts[12] = {44927, 44958, 44986, 45017, 45047, 45078, 45108, 45139, 45170, 45200, 45231, 45261};
  for (int t = 0; t < 12; ++t) put(wb, 0, "E" + std::to_string(t + 1), num(month_starts[t]));
  return wb;
}

::testing::AssertionResult near(const Value& got, double want, double tol = 1e-9) {
  if (got.is_number() && std::fabs(got.number_value() - want) <= tol * std::max(1.0, std::fabs(want))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << show(got) << " vs " << want;
}

TEST(EtsFormulaTest, ExactLineForecasts) {
  const model::Workbook wb = series_book();
  const auto eval = [&](const std::string& f) { return evaluate_formula_text(wb, 0, 0, 25, f); };
  EXPECT_TRUE(near(eval("=FORECAST.ETS(15,A1:A12,B1:B12)"), 5 + 3 * 14));
  EXPECT_TRUE(near(eval("=FORECAST.ETS(12,A1:A12,B1:B12)"), 38));
  EXPECT_TRUE(near(eval("=FORECAST.ETS(12-1E-10,A1:A12,B1:B12)"), 38));
  EXPECT_EQ(eval("=FORECAST.ETS(11,A1:A12,B1:B12)"), kNum);
  EXPECT_TRUE(near(eval("=FORECAST.ETS(13.5,A1:A12,B1:B12,0)"), 5 + 3 * 12.5));
  const Value lifted = eval("=FORECAST.ETS({13;14;15},A1:A12,B1:B12)");
  ASSERT_TRUE(lifted.is_array()) << show(lifted);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(lifted.array_value().values()[i], 5 + 3 * (12 + i)));
  EXPECT_TRUE(near(eval("=FORECAST.ETS.CONFINT(15,A1:A12,B1:B12)"), 0, 1e-9));
  EXPECT_TRUE(near(eval("=FORECAST.ETS.STAT(A1:A12,B1:B12,6)"), 0, 1e-9));
  EXPECT_TRUE(near(eval("=FORECAST.ETS.STAT(A1:A12,B1:B12,4)"), 0, 1e-9));
  EXPECT_EQ(eval("=FORECAST.ETS.SEASONALITY(A1:A12,B1:B12)"), num(0));
  EXPECT_EQ(eval("=FORECAST.ETS.STAT(A1:A12,B1:B12,8)"), num(1));
  EXPECT_EQ(eval("=FORECAST.ETS.STAT(A1:A12,B1:B12,8.9)"), num(1));
  EXPECT_EQ(eval("=FORECAST.ETS.STAT(A1:A12,B1:B12,3,0)"), num(0));
}

TEST(EtsFormulaTest, OptionsAndTheirErrors) {
  const model::Workbook wb = series_book();
  const struct {
    const char* formula;
    Value expected;
  } cases[] = {
      {"=FORECAST.ETS(15,A1:A12,B1:B12,8761)", kNum},
      {"=FORECAST.ETS(15,A1:A12,B1:B12,-1)", kNum},
      {"=FORECAST.ETS(15,A1:A12,B1:B12,1,2)", kNum},
      {"=FORECAST.ETS(15,A1:A12,B1:B12,1,1,8)", kNum},
      {"=FORECAST.ETS(\"x\",A1:A12,B1:B12,8761)", kValue},
      {"=FORECAST.ETS(15,A1:A11,B1:B12)", kNA},
      {"=FORECAST.ETS.CONFINT(15,A1:A12,B1:B12,1)", kNum},
      {"=FORECAST.ETS.CONFINT(15,A1:A12,B1:B12,0)", kNum},
      {"=FORECAST.ETS.STAT(A1:A12,B1:B12,9)", kNum},
      {"=FORECAST.ETS.STAT(A1:A12,B1:B12,0.5)", kNum},
      {"=FORECAST.ETS.SEASONALITY({1;2;3},{1;2;3})", num(0)},
      {"=FORECAST.ETS.SEASONALITY(A1:A12,B1:B12,2)", kNum},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, c.formula), c.expected) << c.formula;
  }
  // seasonality 8760 is accepted; aggregation 0 and 1 both average; "2" reads as 2.
  const auto eval = [&](const std::string& f) { return evaluate_formula_text(wb, 0, 0, 25, f); };
  EXPECT_TRUE(eval("=FORECAST.ETS(15,A1:A12,B1:B12,8760)").is_number());
  EXPECT_EQ(eval("=FORECAST.ETS(15,A1:A12,B1:B12,,,0)"), eval("=FORECAST.ETS(15,A1:A12,B1:B12,,,1)"));
  EXPECT_EQ(eval("=FORECAST.ETS.STAT(D1:D12,B1:B12,\"2\")"), eval("=FORECAST.ETS.STAT(D1:D12,B1:B12,2)"));
  EXPECT_EQ(eval("=FORECAST.ETS(15,A1:A12,B1:B12,1)"), eval("=FORECAST.ETS(15,A1:A12,B1:B12)"));
}

TEST(EtsFormulaTest, ConfidenceHalfWidthAtTheLastPoint) {
  const model::Workbook wb = series_book();
  const auto eval = [&](const std::string& f) { return evaluate_formula_text(wb, 0, 0, 25, f); };
  // At the last point the half-width is z * sqrt(sse / n); RMSE is sqrt(sse / n).
  const Value rmse = eval("=FORECAST.ETS.STAT(D1:D12,B1:B12,7,0)");
  ASSERT_TRUE(rmse.is_number()) << show(rmse);
  const double z = 1.9599639845400543;  // the 97.5 % point of the standard normal
  EXPECT_TRUE(near(eval("=FORECAST.ETS.CONFINT(12,D1:D12,B1:B12,,0)"), z * rmse.number_value(), 1e-12));
  EXPECT_TRUE(near(eval("=FORECAST.ETS.CONFINT(12,D1:D12,B1:B12,0.95,0)"), z * rmse.number_value(), 1e-12));
}

TEST(EtsFormulaTest, MonthlyTimeline) {
  const model::Workbook wb = series_book();
  const auto eval = [&](const std::string& f) { return evaluate_formula_text(wb, 0, 0, 25, f); };
  // Month starts: the step is the mean month length, 334 / 11 days.
  EXPECT_TRUE(near(eval("=FORECAST.ETS.STAT(D1:D12,E1:E12,8)"), 334.0 / 11.0, 1e-15));
  // A forecast for 1 February 2024 (two steps on) equals the numeric-timeline one.
  EXPECT_TRUE(near(eval("=FORECAST.ETS(45323,D1:D12,E1:E12,0)"), eval("=FORECAST.ETS(14,D1:D12,B1:B12,0)").number_value(),
                   1e-12));
}

}  // namespace
}  // namespace ets_formula_test
}  // namespace tabloom::calc
