// FORECAST.ETS and its sister functions beyond the cases of
// cases/ets_formula.txt: a seasonality of a year of hours, and the confidence
// half-width at the last point against the error statistic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace ets_formula_test {
namespace {

using namespace testing;

::testing::AssertionResult near(const Value& got, double want, double tol = 1e-9) {
  if (got.is_number() && std::fabs(got.number_value() - want) <= tol * std::max(1.0, std::fabs(want))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << show(got) << " vs " << want;
}

TEST(EtsFormulaTest, SeasonalityOfAYearOfHoursIsAccepted) {
  const model::Workbook wb = *case_workbook("ets_series");
  EXPECT_TRUE(evaluate_formula_text(wb, 0, 0, 25, "=FORECAST.ETS(15,A1:A12,B1:B12,8760)").is_number());
}

TEST(EtsFormulaTest, ConfidenceHalfWidthAtTheLastPoint) {
  const model::Workbook wb = *case_workbook("ets_series");
  const auto eval = [&](const std::string& f) { return evaluate_formula_text(wb, 0, 0, 25, f); };
  // At the last point the half-width is z * sqrt(sse / n); RMSE is sqrt(sse / n).
  const Value rmse = eval("=FORECAST.ETS.STAT(D1:D12,B1:B12,7,0)");
  ASSERT_TRUE(rmse.is_number()) << show(rmse);
  const double z = 1.9599639845400543;  // the 97.5 % point of the standard normal
  EXPECT_TRUE(near(eval("=FORECAST.ETS.CONFINT(12,D1:D12,B1:B12,,0)"), z * rmse.number_value(), 1e-12));
  EXPECT_TRUE(near(eval("=FORECAST.ETS.CONFINT(12,D1:D12,B1:B12,0.95,0)"), z * rmse.number_value(), 1e-12));
}

}  // namespace
}  // namespace ets_formula_test
}  // namespace tabloom::calc
