// Paired-sample statistics and least-squares regression through formulas
// with the real registry against closed forms worked out in long double here
// (means, centred sums, Cramer's rule for two predictors), not outputs of the
// code under test; the edge cases and shapes are in cases/stat_regression.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace stat_regression_test {
namespace {

using namespace testing;

// Expected values come from centred sums accumulated in long double and are narrowed to double
// only when compared. Samples reach the formulas either as array literals built by column() or as
// cells put into a workbook, and eval() returns the result for close() to judge. Decimal data is
// compared within a tolerance, while the integer lines are chosen so that results can be required
// to match exactly. The remaining tests cover dropped predictors and the orientation of new
// points.
const Value kNA = err(CellError::NA);
const Value kRef = err(CellError::Ref);

Value eval(const model::Workbook& wb, const std::string& formula) { return evaluate_formula_text(wb, 0, 0, 25, formula); }

// Numbers within a relative tolerance, everything else exactly, arrays cell by cell.
::testing::AssertionResult close(const Value& got, const Value& want, double rel = 1e-13) {
  // A scalar and an array never match, and settling that first lets the branches below use one
  // accessor for both sides.
  if (want.is_array() != got.is_array()) return ::testing::AssertionFailure() << show(got) << " vs " << show(want);
  if (want.is_array()) {
    const core::Array& g = got.array_value();
    const core::Array& w = want.array_value();
    if (g.rows() != w.rows() || g.cols() != w.cols()) {
      return ::testing::AssertionFailure() << "shape " << g.rows() << "x" << g.cols() << " vs " << w.rows() << "x"
                                           << w.cols();
    }
    // Equal shapes mean equal lengths, so an index into w is also valid in g.
    for (std::size_t i = 0; i < w.values().size(); ++i) {
      ::testing::AssertionResult r = close(g.values()[i], w.values()[i], rel);
      if (!r) return r << " at element " << i;
    }
    return ::testing::AssertionSuccess();
  }
  if (want.is_number() && got.is_number()) {
    const double a = got.number_value();
    const double b = want.number_value();
    // The scale has a floor of 1: at the default 1e-13 a wanted 200 allows a difference of 2e-11,
    // but a wanted 0.01 still allows 1e-13. This keeps a wanted 0 from demanding an exact match. A
    // NaN on either side fails the comparison.
    if (std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b))) return ::testing::AssertionSuccess();
  } else if (got == want) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << show(got) << " vs " << show(want);
}

// Means, then sums of squared deviations and of cross products. The sums are not divided by n, so
// each caller picks its own divisor.
struct Sums {
  long double mx, my, sxx, syy, sxy;
  std::size_t n;
};

// Takes two passes because the deviations need the finished means. For xs 1 to 5, mx is 3 and sxx
// is 4 + 1 + 0 + 1 + 4 = 10. The count comes from xs, so ys must be at least as long; empty input
// leaves the means NaN.
Sums sums(const std::vector<double>& xs, const std::vector<double>& ys) {
  Sums s{0, 0, 0, 0, 0, xs.size()};
  for (std::size_t i = 0; i < xs.size(); ++i) s.mx += xs[i], s.my += ys[i];
  s.mx /= s.n;
  s.my /= s.n;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    s.sxx += (xs[i] - s.mx) * (xs[i] - s.mx);
    s.syy += (ys[i] - s.my) * (ys[i] - s.my);
    s.sxy += (xs[i] - s.mx) * (ys[i] - s.my);
  }
  return s;
}

// Writes the values as a one-column array literal, so 0.5 and 2 become {0.5;2}. Seventeen
// significant digits identify a double uniquely, so the formula works on the same numbers as the
// closed forms.
std::string column(const std::vector<double>& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.17g", i ? ";" : "", v[i]);
    out += buf;
  }
  return out + "}";
}

TEST(StatRegressionTest, PairedStatisticsMatchClosedForms) {
  const std::vector<double> xs = {1.5, 2.25, 3, 4.75, 5.5, 7, 8.125};
  const std::vector<double> ys = {2.1, 3.9, 6.2, 7.7, 11.3, 12.8, 16.4};
  const Sums s = sums(xs, ys);
  const double r = static_cast<double>(s.sxy / std::sqrt(s.sxx * s.syy));
  const double slope = static_cast<double>(s.sxy / s.sxx);
  // The fitted line passes through the point of means, which fixes the intercept once the slope is
  // known.
  const double intercept = static_cast<double>(s.my - s.sxy / s.sxx * s.mx);
  // The residual sum of squares is what remains of syy after the part explained by x. It is
  // divided by n - 2, here 5, because slope and intercept are both estimated.
  const double steyx = static_cast<double>(std::sqrt((s.syy - s.sxy * s.sxy / s.sxx) / (s.n - 2)));
  const std::string x = column(xs);
  const std::string y = column(ys);
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  EXPECT_TRUE(close(eval(wb, "=CORREL(" + x + "," + y + ")"), num(r)));
  EXPECT_TRUE(close(eval(wb, "=PEARSON(" + x + "," + y + ")"), num(r)));
  // From here the argument order matters: the regression functions take the ys first, then the xs.
  EXPECT_TRUE(close(eval(wb, "=RSQ(" + y + "," + x + ")"), num(r * r)));
  EXPECT_TRUE(close(eval(wb, "=SLOPE(" + y + "," + x + ")"), num(slope)));
  EXPECT_TRUE(close(eval(wb, "=INTERCEPT(" + y + "," + x + ")"), num(intercept)));
  EXPECT_TRUE(close(eval(wb, "=STEYX(" + y + "," + x + ")"), num(steyx)));
  EXPECT_TRUE(close(eval(wb, "=FORECAST(10," + y + "," + x + ")"), num(intercept + slope * 10)));
  EXPECT_TRUE(close(eval(wb, "=FORECAST.LINEAR(10," + y + "," + x + ")"), num(intercept + slope * 10)));
  EXPECT_TRUE(close(eval(wb, "=COVARIANCE.P(" + x + "," + y + ")"), num(static_cast<double>(s.sxy / s.n))));
  EXPECT_TRUE(close(eval(wb, "=COVAR(" + x + "," + y + ")"), num(static_cast<double>(s.sxy / s.n))));
  // The sample covariance divides by n - 1, here 6, where the population forms above divide by 7.
  EXPECT_TRUE(close(eval(wb, "=COVARIANCE.S(" + x + "," + y + ")"), num(static_cast<double>(s.sxy / (s.n - 1)))));
}

// Two predictors against an independent solution of the normal equations
// (Cramer's rule on centred sums, in long double).
TEST(StatRegressionTest, LinestTwoPredictorsAgreesWithNormalEquations) {
  const std::vector<double> x1 = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<double> x2 = {3, 1, 4, 1, 5, 9, 2, 6};
  const std::vector<double> y = {10.2, 11.1, 15.3, 15.9, 20.4, 26.8, 21.1, 28.7};
  const std::size_t n = y.size();
  long double m1 = 0, m2 = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) m1 += x1[i], m2 += x2[i], my += y[i];
  m1 /= n, m2 /= n, my /= n;
  long double s11 = 0, s12 = 0, s22 = 0, s1y = 0, s2y = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Centring removes the intercept from the unknowns and leaves a 2 by 2 system for the two
    // slopes.
    const long double a = x1[i] - m1, b = x2[i] - m2, c = y[i] - my;
    s11 += a * a, s12 += a * b, s22 += b * b, s1y += a * c, s2y += b * c, syy += c * c;
  }
  // This would be zero if one predictor were a linear function of the other, so x1 and x2 must
  // stay non-collinear.
  const long double det = s11 * s22 - s12 * s12;
  const long double b1 = (s1y * s22 - s2y * s12) / det;
  const long double b2 = (s2y * s11 - s1y * s12) / det;
  const long double b0 = my - b1 * m1 - b2 * m2;
  long double sse = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long double e = y[i] - (b0 + b1 * x1[i] + b2 * x2[i]);
    sse += e * e;
  }
  // Eight observations less two slopes and an intercept leave 5 degrees of freedom.
  const long double df = n - 3;
  const long double s2 = sse / df;
  // The inverse of the 2 by 2 matrix has s22 / det as its first diagonal entry, so the error of b1
  // uses the sum of squares of x2, and se2 uses that of x1.
  const long double se1 = std::sqrt(s2 * s22 / det);
  const long double se2 = std::sqrt(s2 * s11 / det);
  const long double r2 = (syy - sse) / syy;
  // The intercept's variance adds the uncertainty of the mean, 1 / n, to that of the slopes
  // carried back from the means to the origin.
  const long double se0 = std::sqrt(s2 * (1.0L / n + (m1 * m1 * s22 - 2 * m1 * m2 * s12 + m2 * m2 * s11) / det));
  const long double f = ((syy - sse) / 2) / s2;

  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (std::size_t i = 0; i < n; ++i) {
    put(wb, 0, "A" + std::to_string(i + 1), num(y[i]));
    put(wb, 0, "B" + std::to_string(i + 1), num(x1[i]));
    put(wb, 0, "C" + std::to_string(i + 1), num(x2[i]));
  }
  const Value got = eval(wb, "=LINEST(A1:A8,B1:C8,TRUE,TRUE)");
  const Value na = kNA;
  // Coefficients and their errors run from the last predictor to the first, then the intercept.
  // The lower rows hold two statistics each: R^2 and residual deviation, F and degrees of freedom,
  // regression and residual sums of squares. #N/A fills their third cell.
  const Value want = arr({{num(static_cast<double>(b2)), num(static_cast<double>(b1)), num(static_cast<double>(b0))},
                          {num(static_cast<double>(se2)), num(static_cast<double>(se1)), num(static_cast<double>(se0))},
                          {num(static_cast<double>(r2)), num(static_cast<double>(std::sqrt(s2))), na},
                          {num(static_cast<double>(f)), num(static_cast<double>(df)), na},
                          {num(static_cast<double>(syy - sse)), num(static_cast<double>(sse)), na}});
  EXPECT_TRUE(close(got, want, 1e-11));
  // TREND at new points from the same fit, one row per observation.
  EXPECT_TRUE(close(eval(wb, "=TREND(A1:A8,B1:C8,{10,0;0,10;1,1})"),
                    arr({{num(static_cast<double>(b0 + 10 * b1))},
                         {num(static_cast<double>(b0 + 10 * b2))},
                         {num(static_cast<double>(b0 + b1 + b2))}}),
                    1e-11));
  // Three columns of new points cannot be matched to the two predictors of the fit.
  EXPECT_EQ(eval(wb, "=TREND(A1:A8,B1:C8,{1,2,3;4,5,6;7,8,9})"), kRef);
}

// C repeats B and D does not vary, so neither adds anything to B and the intercept. The fit must
// therefore equal the simple regression on B, with slope 19.9 / 10 = 1.99 and intercept 7.02 -
// 1.99 * 3 = 1.05.
TEST(StatRegressionTest, CollinearPredictorsAreDropped) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double xs[] = {1, 2, 3, 4, 5};
  const double ys[] = {3.1, 4.9, 7.2, 8.8, 11.1};
  for (int i = 0; i < 5; ++i) {
    put(wb, 0, "A" + std::to_string(i + 1), num(ys[i]));
    put(wb, 0, "B" + std::to_string(i + 1), num(xs[i]));
    put(wb, 0, "C" + std::to_string(i + 1), num(xs[i]));  // identical column
    put(wb, 0, "D" + std::to_string(i + 1), num(7));      // constant column
  }
  const Sums s = sums({1, 2, 3, 4, 5}, {3.1, 4.9, 7.2, 8.8, 11.1});
  const double slope = static_cast<double>(s.sxy / s.sxx);
  const double intercept = static_cast<double>(s.my - s.sxy / s.sxx * s.mx);
  const Value got = eval(wb, "=LINEST(A1:A5,B1:D5,TRUE,TRUE)");
  ASSERT_TRUE(got.is_array()) << show(got);
  const core::Array& a = got.array_value();
  ASSERT_EQ(a.rows(), 5u);
  // Three predictors and the intercept make four columns, so element i below is row i / 4, column
  // i % 4.
  ASSERT_EQ(a.cols(), 4u);
  // First row reversed: D (dropped), C (dropped), B, intercept.
  EXPECT_TRUE(close(a.values()[0], num(0)));
  EXPECT_TRUE(close(a.values()[1], num(0)));
  EXPECT_TRUE(close(a.values()[2], num(slope)));
  EXPECT_TRUE(close(a.values()[3], num(intercept)));
  EXPECT_EQ(a.values()[4], num(0));  // dropped predictors show standard error 0
  EXPECT_EQ(a.values()[5], num(0));
  EXPECT_EQ(a.values()[13], num(3));  // df = 5 - (1 retained + 1)
  // Dropped columns must not leave a 0 / 0 in any of the statistics.
  for (const Value& v : a.values()) EXPECT_FALSE(v.is_number() && std::isnan(v.number_value()));
  // LOGEST shows a dropped predictor as 1.
  const Value lg = eval(wb, "=LOGEST(A1:A5,B1:C5)");
  ASSERT_TRUE(lg.is_array());
  // LOGEST coefficients are multipliers raised to the power x, so a predictor without effect has 1
  // where LINEST has 0. Element 0 belongs to C, the last predictor.
  EXPECT_EQ(lg.array_value().values()[0], num(1));
}

// y = k x + 3 over x = 1..n: every paired statistic exact, against the
// closed forms (the variance of 1..n is n(n + 1) / 12).
TEST(StatRegressionTest, ExactLinesGiveExactStatistics) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // Counts the sets whose CORREL is not exactly 1, over nine values of n times five of k.
  int off = 0;
  for (int n = 2; n <= 10; ++n) {
    for (int k = 1; k <= 5; ++k) {
      std::vector<double> xs;
      std::vector<double> ys;
      for (int x = 1; x <= n; ++x) xs.push_back(x), ys.push_back(k * x + 3);
      const std::string x = column(xs);
      const std::string y = column(ys);
      const std::string at = " for n = " + std::to_string(n) + ", k = " + std::to_string(k);
      const Value r = eval(wb, "=CORREL(" + x + "," + y + ")");
      off += r == num(1) ? 0 : 1;
      EXPECT_EQ(r, num(1)) << show(r) << at;
      // Reversing the xs pairs rising ys with falling xs, which turns the correlation into exactly
      // -1.
      EXPECT_EQ(eval(wb, "=PEARSON(" + y + "," + column(std::vector<double>(xs.rbegin(), xs.rend())) + ")"), num(-1))
          << at;
      EXPECT_EQ(eval(wb, "=RSQ(" + y + "," + x + ")"), num(1)) << at;
      EXPECT_EQ(eval(wb, "=SLOPE(" + y + "," + x + ")"), num(k)) << at;
      EXPECT_EQ(eval(wb, "=INTERCEPT(" + y + "," + x + ")"), num(3)) << at;
      EXPECT_EQ(eval(wb, "=FORECAST(0.5," + y + "," + x + ")"), num(k * 0.5 + 3)) << at;
      // STEYX divides by n - 2, which is zero for two points.
      if (n >= 3) {
        EXPECT_EQ(eval(wb, "=STEYX(" + y + "," + x + ")"), num(0)) << at;
      }
      // For n = 4 and k = 3 this is 3 * 4 * 5 / 12 = 5, and the population form below gives 3 * 15
      // / 12 = 3.75. The 12.0 keeps the division from truncating.
      EXPECT_EQ(eval(wb, "=COVARIANCE.S(" + x + "," + y + ")"), num(k * n * (n + 1) / 12.0)) << at;
      EXPECT_EQ(eval(wb, "=COVARIANCE.P(" + x + "," + y + ")"), num(k * (n * n - 1) / 12.0)) << at;
      // FISHER is undefined at 1, so the error appears only if the correlation is exactly 1; a
      // value one rounding step below would give a finite number.
      EXPECT_EQ(eval(wb, "=FISHER(CORREL(" + x + "," + y + "))"), err(CellError::Num)) << at;
      EXPECT_EQ(eval(wb, "=INDEX(LINEST(" + y + "," + x + "),1)"), num(k)) << at;
    }
  }
  EXPECT_EQ(off, 0) << "of 45 sets";
}

TEST(StatRegressionTest, TrendOfRowsTakesNewPointsByColumns) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // ys as a row with two predictor rows: new points by columns.
  const Value row = eval(wb, "=TREND({3,5,8,9,12},{1,2,3,4,5;2,1,2,1,2},{6,7;0,0})");
  ASSERT_TRUE(row.is_array());
  // The new points are the columns (6, 0) and (7, 0), so the result is one row of two values, laid
  // out like the known ys.
  EXPECT_EQ(row.array_value().rows(), 1u);
  EXPECT_EQ(row.array_value().cols(), 2u);
}

}  // namespace
}  // namespace stat_regression_test
}  // namespace tabloom::calc
