// Trend-line fits and their texts, moving averages, and error amounts.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/trend/internal/trend.h"

namespace tabloom::chart {
namespace {

using Type = model::TrendlineKind::Type;

// Checks the numbers behind trend lines and error bars, and the texts shown for them.
// fit_trendline turns a trend line and points into an optional fit, from which the equation, the
// R² text and values at a given x are derived. Moving averages take a separate path that yields
// points instead of a fit. Error amounts are worked out per value, with an empty entry where the
// value is absent.
model::Trendline trend(model::TrendlineKind kind, std::optional<double> intercept = std::nullopt) {
  model::Trendline t;
  t.kind = kind;
  t.intercept = intercept;
  return t;
}

TEST(ChartTrendTest, FitsAndTexts) {
  struct Case {
    model::Trendline t;
    std::vector<XY> points;
    const char* equation;  // nullptr: no fit
    // nullptr here means only that the R² text is not compared.
    const char* r2;
  };
  // Through the origin, the slope is Σxy/Σx² = (1 + 6)/(1 + 4) = 1.4. Equal y values leave no
  // variance to explain, so R² is #N/A. Points whose logarithm does not exist are skipped: the
  // exponential row ignores y = -5 and the logarithmic row x = 0. There is no fit when too few
  // points remain, when all x are equal, or for a moving average.
  const Case cases[] = {
      {trend(model::TrendlineKind::plain(Type::Linear)), {{1, 2}, {2, 4}, {3, 6}}, "y = 2x", "R² = 1"},
      {trend(model::TrendlineKind::plain(Type::Linear), 0.0), {{1, 1}, {2, 3}}, "y = 1.4x", nullptr},
      {trend(model::TrendlineKind::plain(Type::Linear)), {{1, 3}, {2, 3}, {3, 3}}, "y = 3", "R² = #N/A"},
      {trend(model::TrendlineKind::plain(Type::Linear)), {{1, -1}, {2, -3}}, "y = -2x + 1", nullptr},
      {trend(model::TrendlineKind::polynomial(2)), {{-2, 12.5}, {-1, 3.5}, {1, 3.5}, {2, 12.5}}, "y = 3x² + 0.5", "R² = 1"},
      {trend(model::TrendlineKind::polynomial(2)), {{1, 1}, {2, 2}}, nullptr, nullptr},
      {trend(model::TrendlineKind::plain(Type::Exponential)), {{0, 1}, {1, std::exp(1.0)}, {2, -5}}, "y = 1e^(1x)", "R² = 1"},
      {trend(model::TrendlineKind::plain(Type::Exponential)), {{0, 1}, {1, 0}}, nullptr, nullptr},
      {trend(model::TrendlineKind::plain(Type::Power)), {{1, 2}, {2, 8}, {4, 32}}, "y = 2x^2", "R² = 1"},
      {trend(model::TrendlineKind::plain(Type::Logarithmic)), {{0, 5}, {1, 1}, {std::exp(1.0), 3}}, "y = 2ln(x) + 1", "R² = 1"},
      {trend(model::TrendlineKind::plain(Type::Linear)), {{2, 1}, {2, 3}}, nullptr, nullptr},
      {trend(model::TrendlineKind::moving_average(3)), {{1, 1}, {2, 2}, {3, 3}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto fit = fit_trendline(c.t, c.points);
    ASSERT_EQ(fit.has_value(), c.equation != nullptr) << (c.equation ? c.equation : "none");
    if (!fit) continue;
    EXPECT_EQ(trend_equation_text(*fit), c.equation);
    if (c.r2) {
      EXPECT_EQ(trend_r_squared_text(*fit), c.r2);
    }
  }
  const auto slope = fit_trendline(trend(model::TrendlineKind::plain(Type::Linear), 0.0), {{1, 1}, {2, 3}});
  // Coefficients are stored from the constant upwards, so index 1 is the slope.
  EXPECT_DOUBLE_EQ(slope->coefficients[1], 1.4);
  // The degree is held within 2 to 6 whatever the model carries.
  EXPECT_EQ(trendline_degree(model::TrendlineKind::polynomial(9)), 6);
  EXPECT_EQ(trendline_degree(model::TrendlineKind::polynomial(1)), 2);
  const auto log_fit = fit_trendline(trend(model::TrendlineKind::plain(Type::Logarithmic)), {{1, 1}, {2, 2}, {3, 2.5}});
  EXPECT_FALSE(trend_value_at(*log_fit, -1));
}

// Around 45000 the sixth power is about 8e27, far beyond the 16 or so digits of a double, so sums
// over raw powers of x would lose the differences between neighbouring days.
TEST(ChartTrendTest, SixthDegreeOverDateSerialsFollowsThePolynomial) {
  // y = p(x - 45000) exactly at twelve days; the fit is the polynomial itself.
  const auto p = [](double t) {
    return 3 - 2 * t + t * t - std::pow(t, 3) / 4 + std::pow(t, 4) / 8 - std::pow(t, 5) / 16 + std::pow(t, 6) / 64;
  };
  std::vector<XY> points;
  for (int i = 0; i < 12; ++i) points.emplace_back(45000.0 + i, p(i));
  const auto fit = fit_trendline(trend(model::TrendlineKind::polynomial(6)), points);
  ASSERT_TRUE(fit.has_value());
  ASSERT_TRUE(fit->r_squared.has_value());
  EXPECT_NEAR(*fit->r_squared, 1.0, 1e-15);
  // -2 and 14 lie outside the fitted days 0 to 11, so extrapolation is checked as well.
  for (double t : {-2.0, 0.0, 5.0, 11.0, 14.0}) {
    const auto v = trend_value_at(*fit, 45000.0 + t);
    ASSERT_TRUE(v.has_value()) << t;
    EXPECT_NEAR(*v, p(t), 1e-11 * std::fabs(p(t))) << t;
  }
}

TEST(ChartTrendTest, NumberTexts) {
  struct Case {
    double x;
    const char* want;
  };
  // Plain numbers keep at most four decimals. Small magnitudes such as 0.00005 switch to
  // scientific form instead of being rounded away, and so does 1e11, while 99999999999.99 stays
  // plain. The exponent has a sign and at least two digits.
  const Case cases[] = {{NAN, "#NUM!"}, {0, "0"}, {2.5, "2.5"}, {123456.78912, "123456.7891"}, {0.00012, "0.0001"},
                        {-3.0, "-3"}, {0.00005, "5E-05"}, {1e11, "1E+11"}, {2.5e12, "2.5E+12"},
                        {-0.0000123, "-1.23E-05"}, {-0.00004, "-4E-05"}, {99'999'999'999.99, "99999999999.99"},
                        {-0.00001, "-1E-05"}};
  for (const Case& c : cases) EXPECT_EQ(trend_number_text(c.x), c.want) << c.x;
}

TEST(ChartTrendTest, MovingAverageAndLegendTexts) {
  const std::vector<XY> pts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  // Each mean sits at the x of the last point in its window: (1 + 2 + 3)/3 = 2 at x = 3.
  EXPECT_EQ(moving_average_points(pts, 3), (std::vector<XY>{{3, 2}, {4, 3}}));
  EXPECT_TRUE(moving_average_points(pts, 5).empty());
  // A period of 0 is raised to 2, which gives 4 - 2 + 1 = 3 points. The legend text below raises a
  // period of 1 in the same way.
  EXPECT_EQ(moving_average_points(pts, 0).size(), 3u);
  std::vector<XY> many;
  for (int i = 0; i < 10; ++i) many.emplace_back(i, i * i);
  const auto avg = moving_average_points(many, 4);
  for (std::size_t k = 0; k < avg.size(); ++k) {
    // Sums each window afresh. The squares grow unevenly, so a shifted window would give another
    // mean; the first is (0 + 1 + 4 + 9)/4 = 3.5.
    double sum = 0;
    for (std::size_t j = k; j < k + 4; ++j) sum += many[j].second;
    EXPECT_DOUBLE_EQ(avg[k].second, sum / 4) << k;
  }
  model::Trendline t = trend(model::TrendlineKind::moving_average(1));
  EXPECT_EQ(trendline_legend_text(t, "Series1"), "2 per. Mov. Avg. (Series1)");
  EXPECT_EQ(trendline_legend_text(trend(model::TrendlineKind::plain(Type::Linear)), "Sales"), "Linear (Sales)");
  t.name = "Mine";
  EXPECT_EQ(trendline_legend_text(t, "Sales"), "Mine");
}

TEST(ChartTrendTest, ErrorAmounts) {
  auto bars = [](model::ErrorAmount amount, model::ErrorBarSides sides = model::ErrorBarSides::Both) {
    ResolvedErrorBars e;
    e.bars.amount = std::move(amount);
    e.bars.sides = sides;
    return e;
  };
  // The mean is 5 and the squared deviations add up to 32. Dividing by 7 gives a deviation of
  // 2.1381, so two deviations are 4.2762 and the standard error is 2.1381/√8 = 0.7559.
  const std::vector<std::optional<double>> eight = {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0};
  // A negative amount counts by its size, and the side that is switched off gets 0.
  auto a = error_amounts(bars(model::ErrorAmount::fixed(-2), model::ErrorBarSides::Plus), {1.0});
  EXPECT_EQ(a[0]->plus, 2);
  EXPECT_EQ(a[0]->minus, 0);
  a = error_amounts(bars(model::ErrorAmount::percentage(10)), {50.0, -20.0, std::nullopt});
  EXPECT_DOUBLE_EQ(a[0]->plus, 5);
  // The percentage is taken of the absolute value, so -20 gives 2.
  EXPECT_DOUBLE_EQ(a[1]->minus, 2);
  EXPECT_FALSE(a[2]);
  a = error_amounts(bars(model::ErrorAmount::std_err()), eight);
  EXPECT_NEAR(a[3]->plus, 0.7559, 1e-4);
  a = error_amounts(bars(model::ErrorAmount::std_dev(2)), eight);
  // Standard deviation bars are centred on the mean of the series, not on the point itself.
  EXPECT_DOUBLE_EQ(*a[0]->centre, 5);
  EXPECT_NEAR(a[0]->minus, 4.2762, 1e-4);
  ResolvedErrorBars custom = bars(model::ErrorAmount::custom("x", "y"));
  // A single custom amount applies to all points. A longer list does not repeat, so the third
  // point gets a minus of 0.
  custom.plus = {3.0};
  custom.minus = {1.0, 2.0};
  a = error_amounts(custom, {1.0, 1.0, 1.0});
  EXPECT_EQ(a[0]->plus, 3);
  EXPECT_EQ(a[2]->plus, 3);
  EXPECT_EQ(a[1]->minus, 2);
  EXPECT_EQ(a[2]->minus, 0);
  // Squaring 1e300 directly would overflow a double. The expected deviation of 1e300 divides by
  // the count of 2; dividing by one less would give about 1.41e300.
  const auto stats = value_stats({1e300, -1e300});
  EXPECT_EQ(stats->mean, 0);
  EXPECT_EQ(stats->std_dev, 1e300);
  EXPECT_FALSE(supports_error_bars(model::ChartKind::ColumnStacked100));
  EXPECT_TRUE(supports_error_bars(model::ChartKind::ColumnStacked));
}

}  // namespace
}  // namespace tabloom::chart
