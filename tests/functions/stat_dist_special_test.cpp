// The numeric special functions: error function, gamma function and its
// logarithm, incomplete gamma and beta, the standard normal and the generic
// inverse of a distribution function. Reference values are closed forms
// computed here or values computed to 40 digits in arbitrary precision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "functions/internal/stat_gamma.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {
namespace stat_dist_special_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;

::testing::AssertionResult near_rel(double got, double want, double tol) {
  // The error is measured against the size of want, so tiny tail values are held to as many digits
  // as large ones. A want of 0 leaves no margin and demands an exact 0. A NaN in got makes the
  // comparison false and fails; an infinite want fails as well, because infinity minus infinity is
  // NaN, so infinities are checked with EXPECT_EQ instead.
  const double err = std::fabs(got - want);
  if (err <= tol * std::fabs(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want << ", relative error "
                                       << err / std::fabs(want) << " above " << tol;
}

// The tolerance is relative and set for each case; 1e-15 is between four and five times the double
// epsilon of 2.2e-16.
struct Case1 {
  double x;
  double want;
  double tol;
};

// Two-argument form; x is simply the second argument, so in LogBeta it stands for b.
struct Case2 {
  double a;
  double x;
  double want;
  double tol;
};

TEST(StatDistSpecialTest, ErfAgainstReference) {
  // The values 0.49 and 0.5 lie on the two sides of the change of method. At 1e-10 the result is
  // close to 2x / sqrt(pi), and the relative check demands full digits there too.
  const Case1 cases[] = {
      {0.1, 0.11246291601828489, 1e-15},   {0.49, 0.5116682611885231, 1e-15},
      {0.5, 0.52049987781304654, 2e-15},   {1.0, 0.84270079294971487, 2e-15},
      {2.0, 0.99532226501895273, 1e-15},   {3.5, 0.99999925690162766, 1e-15},
      {-1.7, -0.98379045859077456, 1e-15}, {1e-10, 1.1283791670955126e-10, 1e-15},
  };
  for (const Case1& c : cases) EXPECT_TRUE(near_rel(special_erf(c.x), c.want, c.tol)) << "erf(" << c.x << ")";
}

TEST(StatDistSpecialTest, ErfcAgainstReference) {
  // The right tail has to be computed directly: 1 - erf(10) is 0 in double arithmetic, while the
  // true value is about 2.1e-45.
  const Case1 cases[] = {
      {0.3, 0.67137324054087257, 1e-15},    {0.5, 0.47950012218695346, 2e-15},
      {1.0, 0.15729920705028513, 5e-15},    {2.0, 0.0046777349810472658, 2e-15},
      {5.0, 1.5374597944280349e-12, 5e-15}, {10.0, 2.0884875837625448e-45, 3e-14},
      {-0.5, 1.5204998778130465, 1e-15},    {-2.0, 1.9953222650189527, 1e-15},
  };
  for (const Case1& c : cases)
    EXPECT_TRUE(near_rel(special_erfc(c.x), c.want, c.tol)) << "erfc(" << c.x << ")";
}

TEST(StatDistSpecialTest, ErrorFunctionEdges) {
  EXPECT_EQ(special_erf(0.0), 0.0);
  EXPECT_EQ(special_erf(-3.0), -special_erf(3.0));
  EXPECT_EQ(special_erf(kInf), 1.0);
  EXPECT_EQ(special_erf(-kInf), -1.0);
  EXPECT_TRUE(std::isnan(special_erf(kNaN)));
  EXPECT_TRUE(std::isnan(special_erfc(kNaN)));
  // Uses erfc(x) = Q(1/2, x^2), with 0.5 squared giving 0.25; for a negative x it is 1 + P(1/2,
  // x^2). Exact equality means that both sides must take the same computing path, not just agree
  // closely.
  EXPECT_EQ(special_erfc(0.5), gamma_q(0.5, 0.25));
  EXPECT_EQ(special_erfc(-0.5), 1.0 + gamma_p(0.5, 0.25));
  EXPECT_EQ(special_erfc(kInf), 0.0);
  EXPECT_EQ(special_erfc(-kInf), 2.0);
  // Both sides of the switch from the series to the incomplete gamma agree
  // with the library's error function.
  for (double x : {0.4999999999, 0.5, 0.5000000001})
    EXPECT_TRUE(near_rel(special_erf(x), std::erf(x), 2e-15));
}

TEST(StatDistSpecialTest, LogGammaAndGamma) {
  EXPECT_EQ(log_gamma(1.0), 0.0);
  EXPECT_EQ(log_gamma(2.0), 0.0);
  // Compared exactly, which is possible because 13! is a whole number that a double holds without
  // rounding.
  EXPECT_EQ(log_gamma(14.0), std::log(6227020800.0));  // 13!
  EXPECT_TRUE(std::isnan(log_gamma(0.0)));
  EXPECT_TRUE(std::isnan(log_gamma(-3.0)));
  EXPECT_TRUE(std::isnan(log_gamma(kInf)));
  // Gamma(-0.5) is -2 sqrt(pi), so for negative arguments log_gamma is the logarithm of the
  // absolute value. At 0 and the negative whole numbers gamma has poles, and the result is NaN.
  EXPECT_TRUE(near_rel(log_gamma(-0.5), std::log(2.0 * std::sqrt(kPi)), 1e-15));
  const Case1 log_cases[] = {
      {0.25, 1.2880225246980775, 1e-15},
      {2.5, 0.28468287047291916, 1e-14},
      {15.5, 26.536914491115614, 1e-15},
      {100.0, 359.1342053695754, 1e-15},
  };
  for (const Case1& c : log_cases)
    EXPECT_TRUE(near_rel(log_gamma(c.x), c.want, c.tol)) << "log_gamma(" << c.x << ")";

  double factorial = 1.0;
  // Rounds after each factor, from 2 upwards. The check below is exact, so special_gamma(171) has
  // to round to this same product; multiplying in another order could differ in the last bit.
  for (int i = 2; i <= 170; ++i) factorial *= i;
  EXPECT_EQ(special_gamma(171.0), factorial);
  // 171! is about 1.2e309, beyond the largest double, and has to come out as infinity rather than
  // NaN.
  EXPECT_EQ(special_gamma(172.0), kInf);
  EXPECT_EQ(special_gamma(1.0), 1.0);
  EXPECT_TRUE(std::isnan(special_gamma(-1.0)));
  EXPECT_TRUE(std::isnan(special_gamma(0.0)));
  EXPECT_TRUE(near_rel(special_gamma(0.5), std::sqrt(kPi), 1e-15));
  // At 171.5 the result still fits, but a plain factor x^(x - 0.5) would be about 1e382 and
  // overflow, so the power can't be formed in one piece.
  const Case1 gamma_cases[] = {
      {2.5, 1.329340388179137, 2e-15},         {15.5, 334838609873.55646, 2e-15},
      {20.5, 5.406242982335075e+17, 2e-15},    {100.5, 9.3209631040827166e+156, 2e-15},
      {170.5, 5.5620924145599996e+305, 2e-15}, {171.5, 9.4833675668247993e+307, 2e-15},
      {-2.5, -0.94530872048294188, 2e-15},
  };
  for (const Case1& c : gamma_cases)
    EXPECT_TRUE(near_rel(special_gamma(c.x), c.want, c.tol)) << "gamma(" << c.x << ")";
}

TEST(StatDistSpecialTest, StirlingErrorAndDevianceTerm) {
  // Table entries against the defining formula at exact factorials.
  double factorial = 1.0;
  for (int n = 1; n < 16; ++n) {
    factorial *= n;
    // Log n! minus Stirling's approximation to it. The terms nearly cancel: for n = 15 they reach
    // about 42 and leave about 0.0056, which would cost a double some four digits, hence long
    // double. The factorials up to 15! are exact in a double.
    const long double exact = std::log(static_cast<long double>(factorial)) -
                              (n + 0.5L) * std::log(static_cast<long double>(n)) + n -
                              0.5L * std::log(2.0L * 3.14159265358979323846264338327950288L);
    EXPECT_TRUE(near_rel(stirling_error(n), static_cast<double>(exact), 1e-15)) << n;
  }
  // From 16 on the values follow a series whose first term is 1 / (12n): for 16 that is 0.005208,
  // already close to the 0.0052077 expected.
  const Case1 series_cases[] = {
      {16, 0.0052076559196096404, 1e-15},   {20, 0.0041663196919969225, 1e-15},
      {35, 0.002380887608234112, 1e-15},    {100, 0.00083333055563491468, 1e-15},
      {1000, 8.3333330555556349e-5, 1e-15},
  };
  for (const Case1& c : series_cases) EXPECT_TRUE(near_rel(stirling_error(c.x), c.want, c.tol)) << c.x;
  for (double x : {3.0, 10.0, 10.5, 1000.0}) {
    for (double m : {0.5, 9.0, 10.0, 11.0, 1e4}) {
      // The term is x log(x / m) + m - x, which is 0 at x = m and positive elsewhere. For x = 10
      // and m = 9 it is 1.0536 - 1, about 0.0536, so close arguments cancel most of the digits.
      const long double exact = x * std::log(static_cast<long double>(x) / m) + m - x;
      // The margin is absolute for results below 1 and relative above, since a purely relative one
      // could not be met where the reference itself is close to 0.
      EXPECT_NEAR(deviance_term(x, m), static_cast<double>(exact), 1e-15 * std::max(1.0L, exact))
          << x << " " << m;
    }
  }
  EXPECT_EQ(deviance_term(7.0, 7.0), 0.0);
}

// Q(n, x) for whole n is e^-x times the first n terms of the series of e^x.
long double poisson_tail_sum(int n, long double x) {
  long double term = 1.0L;
  long double sum = 0.0L;
  // On entry to each pass term is x^k / k!. For n = 2 and x = 0.5 the passes add 1 and 0.5, giving
  // 1.5 e^-0.5, about 0.91.
  for (int k = 0; k < n; ++k) {
    sum += term;
    term *= x / (k + 1);
  }
  return std::exp(-x) * sum;
}

// P(n, x) = e^-x times the rest of that series, summed until it stops changing.
long double poisson_upper_sum(int n, long double x) {
  long double term = 1.0L;
  // Brings term to x^n / n!, the first one that the tail sum leaves out.
  for (int k = 1; k <= n; ++k) term *= x / k;
  long double sum = 0.0L;
  // Adds the rest of the series directly instead of taking 1 minus the other sum, which would lose
  // the digits of a small P: for n = 12 and x = 0.5 it is about 3e-13. The loop ends because the
  // terms shrink once k passes x.
  for (int k = n; sum + term != sum; ++k) {
    sum += term;
    term *= x / (k + 1);
  }
  return std::exp(-x) * sum;
}

TEST(StatDistSpecialTest, IncompleteGammaClosedForms) {
  // The points 1.99, 2 and 2.01 surround x = a + 1, the usual place to change from a series to a
  // continued fraction; n - 0.5 and n + 1.5 below do the same for each n. The reference uses expm1
  // so that it does not cancel at small x.
  for (double x : {0.1, 1.0, 1.99, 2.0, 2.01, 5.0, 30.0}) {
    EXPECT_TRUE(near_rel(gamma_p(1.0, x), -std::expm1(-x), 1e-15)) << x;
    EXPECT_TRUE(near_rel(gamma_q(1.0, x), std::exp(-x), 2e-15)) << x;
  }
  for (int n : {2, 3, 7, 12}) {
    for (double x : {0.5, n - 0.5, n + 1.5, 3.0 * n}) {
      const double q = static_cast<double>(poisson_tail_sum(n, x));
      EXPECT_TRUE(near_rel(gamma_q(n, x), q, 5e-15)) << n << " " << x;
      EXPECT_TRUE(near_rel(gamma_p(n, x), static_cast<double>(poisson_upper_sum(n, x)), 5e-15))
          << n << " " << x;
    }
  }
}

TEST(StatDistSpecialTest, IncompleteGammaAgainstReference) {
  struct PQ {
    double a;
    double x;
    double p;
    double q;
    double tol;
  };
  const PQ cases[] = {
      {0.5, 0.1, 0.34527915398142297, 0.65472084601857703, 2e-15},
      {0.5, 3.0, 0.98569412156457036, 0.01430587843542964, 2e-15},
      {2.5, 3.0, 0.6937810815867216, 0.3062189184132784, 5e-15},
      {10, 5, 0.031828057306204812, 0.96817194269379519, 2e-15},
      {10, 20, 0.99500458769169241, 0.0049954123083075872, 2e-15},
      {100, 90, 0.15822098918643017, 0.84177901081356983, 3e-15},
      {100, 110, 0.84172132993991291, 0.15827867006008709, 3e-15},
      {1000, 1000, 0.50420524418021551, 0.49579475581978449, 3e-15},
      {50000, 50300, 0.90995156420883114, 0.090048435791168864, 1e-14},
      {0.01, 3.0, 0.99986702864342984, 0.00013297135657015548, 5e-15},
      {5.0, 0.001, 8.3263918642115024e-18, 1.0, 2e-15},
  };
  // P and Q are each held to a relative tolerance, so neither may be had by subtracting the other
  // from 1 when it is small. For a = 5 and x = 0.001, Q rounds to 1 and 1 - Q would give 0 instead
  // of 8.3e-18.
  for (const PQ& c : cases) {
    EXPECT_TRUE(near_rel(gamma_p(c.a, c.x), c.p, c.tol)) << "P(" << c.a << ", " << c.x << ")";
    EXPECT_TRUE(near_rel(gamma_q(c.a, c.x), c.q, c.tol)) << "Q(" << c.a << ", " << c.x << ")";
  }
}

TEST(StatDistSpecialTest, IncompleteGammaDomain) {
  for (double a : {0.5, 3.0, 1e6}) {
    EXPECT_EQ(gamma_p(a, 0.0), 0.0);
    EXPECT_EQ(gamma_q(a, 0.0), 1.0);
    EXPECT_EQ(gamma_p(a, kInf), 1.0);
    EXPECT_EQ(gamma_q(a, kInf), 0.0);
  }
  // Only the first element names std::pair, and the type of the whole list is deduced from it. An
  // infinite a is outside the domain, although an infinite x has a proper limit.
  for (auto [a, x] : {std::pair{0.0, 1.0}, {-1.0, 1.0}, {2.0, -0.1}, {kInf, 1.0}, {kNaN, 1.0}, {1.0, kNaN}}) {
    EXPECT_TRUE(std::isnan(gamma_p(a, x))) << a << " " << x;
    EXPECT_TRUE(std::isnan(gamma_q(a, x))) << a << " " << x;
  }
  // A prefactor of 0, as underflow leaves it, must give a plain 0 and not NaN.
  EXPECT_EQ(gamma_q_with_prefactor(3.0, 10.0, 0.0), 0.0);
}

// I_x(a, b) for whole a and b is the upper tail of a binomial sum.
long double binomial_tail(int a, int b, long double x) {
  const int n = a + b - 1;
  long double sum = 0.0L;
  long double coefficient = 1.0L;
  // The coefficient is n over j, carried on by the factor (n - j) / (j + 1), and has to be updated
  // for the terms below a as well. For a = 2 and b = 1, n is 2 and only j = 2 counts, which gives
  // x^2.
  for (int j = 0; j <= n; ++j) {
    if (j >= a) sum += coefficient * std::pow(x, j) * std::pow(1.0L - x, n - j);
    coefficient = coefficient * (n - j) / (j + 1);
  }
  return sum;
}

TEST(StatDistSpecialTest, IncompleteBetaClosedForms) {
  for (double x : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
    EXPECT_TRUE(near_rel(beta_regularized(x, 1.0, 1.0), x, 1e-15)) << x;
  // With equal parameters the distribution is symmetric about 0.5, so the value there is one half
  // for any a.
  for (double a : {0.3, 2.0, 7.5, 400.0}) EXPECT_TRUE(near_rel(beta_regularized(0.5, a, a), 0.5, 1e-14)) << a;
  for (int a : {1, 2, 5, 12}) {
    for (int b : {1, 3, 8}) {
      for (double x : {0.05, 0.3, 0.5, 0.8, 0.97}) {
        const double want = static_cast<double>(binomial_tail(a, b, x));
        EXPECT_TRUE(near_rel(beta_regularized(x, a, b), want, 5e-15)) << x << " " << a << " " << b;
      }
    }
  }
}

TEST(StatDistSpecialTest, IncompleteBetaAgainstReference) {
  struct Beta {
    double x;
    double a;
    double b;
    double want;
    double tol;
  };
  // The row for 0.9, 10 and 2 can be checked by hand, as 11 * 0.9^10 * 0.1 + 0.9^11 = 0.6973568802
  // exactly.
  const Beta cases[] = {
      {0.3, 0.5, 0.5, 0.36901011956554538, 2e-15}, {0.9, 10, 2, 0.6973568802, 2e-15},
      {0.7, 3.5, 1.5, 0.44707961346848356, 5e-15}, {0.01, 0.2, 5, 0.58466985317540571, 5e-15},
      {0.45, 50, 60, 0.46423529143060354, 5e-15},  {0.99, 200, 3, 0.67123817103838938, 5e-15},
      {0.999, 5, 0.5, 0.9222819921009668, 1e-15},  {0.4, 1000, 1500, 0.50108584887421479, 1e-14},
  };
  for (const Beta& c : cases) {
    EXPECT_TRUE(near_rel(beta_regularized(c.x, c.a, c.b), c.want, c.tol)) << c.x << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(beta_regularized(0.0, 2.0, 3.0), 0.0);
  EXPECT_EQ(beta_regularized(1.0, 2.0, 3.0), 1.0);
  // The ends 0 and 1 belong to the domain and give exact results; beyond them, or with a parameter
  // that is not positive, the answer is NaN.
  EXPECT_TRUE(std::isnan(beta_regularized(1.5, 2.0, 3.0)));
  EXPECT_TRUE(std::isnan(beta_regularized(-0.1, 2.0, 3.0)));
  EXPECT_TRUE(std::isnan(beta_regularized(0.5, 0.0, 3.0)));
  EXPECT_TRUE(std::isnan(beta_regularized(0.5, 2.0, -1.0)));
  EXPECT_TRUE(std::isnan(beta_regularized(kNaN, 2.0, 3.0)));
  // Given 1 - x exactly, a value near 1 keeps the digits of its complement.
  EXPECT_TRUE(
      near_rel(beta_regularized_pair(1.0 - 1e-9, 1e-9, 2.0, 1.0), (1.0 - 1e-9) * (1.0 - 1e-9), 1e-15));
}

TEST(StatDistSpecialTest, LogBeta) {
  // Taking differences of log-gammas would not be enough: for 500 and 0.5 they are near 2605 while
  // the result is about -2.53, which loses some three digits.
  const Case2 cases[] = {
      {0.5, 0.5, 1.1447298858494002, 1e-15},  {2.5, 3.5, -3.3018352699620526, 2e-15},
      {20, 0.5, -0.91925184440660399, 1e-15}, {500, 0.5, -2.5346891063280624, 1e-15},
      {30, 40, -48.301749095916125, 1e-15},   {1e6, 2e6, -1909548.290968533, 1e-15},
      {3, 1e5, -33.845659214100743, 1e-15},
  };
  for (const Case2& c : cases) {
    EXPECT_TRUE(near_rel(log_beta(c.a, c.x), c.want, c.tol)) << c.a << " " << c.x;
    // Swapping the arguments must give the same bits, so the order in which they are given may not
    // influence the rounding.
    EXPECT_EQ(log_beta(c.a, c.x), log_beta(c.x, c.a));
  }
}

TEST(StatDistSpecialTest, StandardNormal) {
  // The tolerance widens in the far left tail because a rounding error in the exponent x^2 / 2
  // becomes a relative error of the result: at -20 the exponent is 200, and 200 times 2.2e-16 is
  // about 4.4e-14.
  const Case1 cdf_cases[] = {
      {-20, 2.7536241186062337e-89, 5e-14}, {-10, 7.6198530241605261e-24, 1e-14},
      {-5, 2.8665157187919391e-7, 3e-15},   {-1.96, 0.024997895148220434, 1e-15},
      {-1, 0.15865525393145705, 1e-15},     {0.3, 0.61791142218895264, 1e-15},
      {1, 0.84134474606854295, 1e-15},      {1.96, 0.97500210485177957, 1e-15},
      {3, 0.99865010196836991, 1e-15},      {8, 0.99999999999999938, 1e-15},
  };
  for (const Case1& c : cdf_cases) EXPECT_TRUE(near_rel(norm_s_cdf(c.x), c.want, c.tol)) << c.x;
  EXPECT_EQ(norm_s_cdf(0.0), 0.5);
  // Adjacent doubles near 0.3989 are about 5.6e-17 apart, more than this margin of 4e-17, so the
  // check amounts to exact equality.
  EXPECT_TRUE(near_rel(norm_s_pdf(0.0), 1.0 / std::sqrt(2.0 * kPi), 1e-16));
  EXPECT_TRUE(near_rel(norm_s_pdf(-1.5), std::exp(-1.125) / std::sqrt(2.0 * kPi), 1e-15));
}

TEST(StatDistSpecialTest, NormalQuantile) {
  // Quantiles computed to 40 digits.
  const Case1 cases[] = {
      {1e-300, -37.047096299361199, 1e-15},     {1e-20, -9.2623400897984076, 1e-15},
      {0.001, -3.0902323061678135, 1e-15},      {0.0242, -1.9738394633131993, 1e-15},
      {0.02425, -1.9729610513118848, 1e-15},    {0.1, -1.2815515655446004, 2e-15},
      {0.3, -0.52440051270804082, 1e-15},       {0.975, 1.9599639845400539, 1e-15},
      {0.97575, 1.972961051311885, 1e-15},      {0.999, 3.0902323061678133, 1e-15},
      {1.0 - 1e-10, 6.3613408896974219, 1e-15},
  };
  for (const Case1& c : cases) EXPECT_TRUE(near_rel(norm_s_inv(c.x), c.want, c.tol)) << c.x;
  EXPECT_EQ(norm_s_inv(0.5), 0.0);
  // The domain is open: 0 and 1 give NaN rather than an infinity.
  for (double p : {0.0, 1.0, -0.5, 1.5, kNaN}) EXPECT_TRUE(std::isnan(norm_s_inv(p))) << p;
}

TEST(StatDistSpecialTest, InvertCdf) {
  const auto rising = [](double x) { return x / 10.0; };
  // The arguments are the function, the target, the two ends of the bracket and the limit for the
  // upper end. The root 3.7 lies above the starting end 1, so the bracket has to grow before it
  // can be narrowed; the falling function below needs the same, its root being about 11.5.
  EXPECT_TRUE(near_rel(invert_cdf(rising, 0.37, 0.0, 1.0, 1e60), 3.7, 1e-15));
  const auto falling = [](double x) { return std::exp(-x); };
  EXPECT_TRUE(near_rel(invert_cdf(falling, 1e-5, 0.0, 1.0, 1e60), 5.0 * std::log(10.0), 1e-15));
  // F(lo) equal to the target returns lo without bisecting.
  int calls = 0;
  const auto counted = [&calls](double x) {
    ++calls;
    return x;
  };
  EXPECT_EQ(invert_cdf(counted, 0.25, 0.25, 1.0, 1.0), 0.25);
  // The exact count shows the early return, since each bisection step would add a call. A change
  // in how the bracket is evaluated changes this number too.
  EXPECT_EQ(calls, 3);
  // Never enclosed: the limit stops the doubling, or the target is out of range.
  EXPECT_TRUE(std::isnan(invert_cdf(rising, 50.0, 0.0, 1.0, 100.0)));
  // Values of x / (1 + x) stay below 1 for positive x, so no upper end can enclose 1.5.
  EXPECT_TRUE(std::isnan(invert_cdf([](double x) { return x / (1.0 + x); }, 1.5, 0.0, 1.0, 1e60)));
  // The root would be 5, but the limit keeps the upper end at 1.
  EXPECT_TRUE(std::isnan(invert_cdf(rising, 0.5, 0.0, 1.0, 1.0)));
  // Roots far from the bracket's scale are found to full precision: tiny
  // ones from a bracket starting at 0, huge ones by squaring the upper end.
  const auto identity = [](double x) { return x; };
  // Halving from a bracket of width 1 takes over 660 steps merely to come down to 1e-200, so a
  // small fixed number of steps or an absolute stopping width would fail here.
  EXPECT_TRUE(near_rel(invert_cdf(identity, 1e-200, 0.0, 1.0, 1.0), 1e-200, 1e-15));
  EXPECT_TRUE(near_rel(invert_cdf(identity, 3e-305, 0.0, 1.0, 1.0), 3e-305, 1e-15));
  EXPECT_TRUE(near_rel(invert_cdf(identity, 1e300, 0.0, 1.0, 1.7e308), 1e300, 1e-15));
  const auto reciprocal_tail = [](double x) { return 1.0 / (1.0 + x); };
  EXPECT_TRUE(near_rel(invert_cdf(reciprocal_tail, 1e-250, 0.0, 1.0, 1.7e308), 1e250, 1e-15));
  // A target below the function's least value at the limit is never enclosed.
  EXPECT_TRUE(std::isnan(invert_cdf(reciprocal_tail, 1e-310, 0.0, 1.0, 1.7e308)));
  // A root that underflows ends at 0, the nearest double.
  EXPECT_EQ(invert_cdf([](double x) { return std::sqrt(x); }, 1e-200, 0.0, 1.0, 1.0), 0.0);
}

}  // namespace
}  // namespace stat_dist_special_test
}  // namespace tabloom::functions
