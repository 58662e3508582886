// Trend-line fits over the NIST linear regression reference datasets with
// one predictor: the straight lines of Norris and NoInt1 (through the
// origin, as a fixed intercept of 0) and the fifth-degree polynomials of
// Wampler1-3, each coefficient and R² against the certified values.
#include <gtest/gtest.h>

#include <string>

#include "chart/trend/internal/trend.h"
#include "support/nist_linear.h"

namespace tabloom::chart {
namespace {

struct NistTrendRow {
  const char* name;
  model::TrendlineKind kind;
  double min_digits;
};

class TrendNistTest : public ::testing::TestWithParam<NistTrendRow> {};

TEST_P(TrendNistTest, FitReachesTheCertifiedValues) {
  const NistTrendRow row = GetParam();
  const test_support::NistLinearDataset d =
      test_support::read_nist_linear(std::string(YXO_NIST_DIR) + "/linear", row.name);
  ASSERT_TRUE(d.error.empty()) << d.error;
  std::vector<XY> points;
  for (std::size_t i = 0; i < d.ys.size(); ++i) points.emplace_back(d.xs[i][0], d.ys[i]);
  model::Trendline t;
  t.kind = row.kind;
  if (!d.intercept) t.intercept = 0.0;
  const std::optional<TrendFit> fit = fit_trendline(t, points);
  ASSERT_TRUE(fit.has_value()) << row.name;
  ASSERT_EQ(fit->coefficients.size(), d.predictors() + 1);
  ASSERT_TRUE(fit->r_squared.has_value());
  test_support::NistFitValues values;
  values.estimate = [&](std::size_t j) { return fit->coefficients[j]; };
  values.r_squared = *fit->r_squared;
  test_support::expect_certified_digits(d, row.name, row.min_digits, values);
  if (!d.intercept) {
    EXPECT_EQ(fit->coefficients[0], 0.0);
  }
}

using Type = model::TrendlineKind::Type;

INSTANTIATE_TEST_SUITE_P(
    Datasets, TrendNistTest,
    ::testing::Values(NistTrendRow{"Norris", model::TrendlineKind::plain(Type::Linear), 12},
                      NistTrendRow{"NoInt1", model::TrendlineKind::plain(Type::Linear), 12},
                      NistTrendRow{"Wampler1", model::TrendlineKind::polynomial(5), 12},
                      NistTrendRow{"Wampler2", model::TrendlineKind::polynomial(5), 12},
                      NistTrendRow{"Wampler3", model::TrendlineKind::polynomial(5), 10}),
    [](const ::testing::TestParamInfo<NistTrendRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabloom::chart
