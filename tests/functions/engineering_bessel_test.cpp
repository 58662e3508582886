// Bessel functions of integer order against references computed here in
// long double: power series for J, I and small-argument Y, an integral for
// K, the Wronskian of J and Y for large arguments, and the symmetries.
#include "functions/internal/engineering_bessel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tabloom::functions {
namespace engineering_bessel_test {
namespace {

using LD = long double;

constexpr LD kPi = 3.141592653589793238462643383279503L;
constexpr LD kGamma = 0.5772156649015328606065120900824024L;

// sum_k s^k (x/2)^(2k+n) / (k! (n+k)!), with s = -1 for J and +1 for I.
LD power_series(int n, LD x, int sign) {
  LD term = 1;
  for (int k = 1; k <= n; ++k) term *= (x / 2) / k;
  LD sum = 0;
  const LD q = x * x / 4;
  for (int k = 0; k < 4000; ++k) {
    sum += term;
    term *= sign * q / ((k + 1) * static_cast<LD>(n + k + 1));
    if (std::fabs(term) < 1e-30L * std::fabs(sum)) break;
  }
  return sum;
}

LD series_j(int n, LD x) { return power_series(n, x, -1); }
LD series_i(int n, LD x) { return power_series(n, x, 1); }

// Y0 and Y1 from their ascending series with harmonic numbers, Yn by the
// forward recurrence (stable for Y).
LD series_y(int n, LD x) {
  const LD q = x * x / 4;
  const LD l = std::log(x / 2) + kGamma;
  // Y0 = (2/pi) [l J0 + sum_{k>=1} (-1)^(k+1) H_k q^k / (k!)^2]
  LD y0_sum = 0;
  LD h = 0;
  LD t = 1;
  for (int k = 1; k < 400; ++k) {
    h += 1.0L / k;
    t *= -q / (static_cast<LD>(k) * k);
    y0_sum += -t * h;
    if (std::fabs(t * h) < 1e-30L) break;
  }
  const LD y0 = 2 / kPi * (l * series_j(0, x) + y0_sum);
  // Y1 = -2/(pi x) + (2/pi) ln(x/2) J1 - (1/pi) sum_{k>=0} (-1)^k (psi(k+1) + psi(k+2)) (x/2)^(2k+1) / (k!
  // (k+1)!)
  LD y1_sum = 0;
  LD hk = 0;  // H_k
  t = x / 2;  // (x/2)^(2k+1) / (k! (k+1)!) at k = 0
  for (int k = 0; k < 400; ++k) {
    const LD psi_sum = (hk - kGamma) + (hk + 1.0L / (k + 1) - kGamma);
    y1_sum += (k % 2 == 0 ? 1 : -1) * psi_sum * t;
    t *= q / ((k + 1) * static_cast<LD>(k + 2));
    hk += 1.0L / (k + 1);
    if (std::fabs(t) * (hk + 1) < 1e-30L) break;
  }
  const LD y1 = -2 / (kPi * x) + 2 / kPi * std::log(x / 2) * series_j(1, x) - y1_sum / kPi;
  if (n == 0) return y0;
  LD previous = y0;
  LD current = y1;
  for (int k = 1; k < n; ++k) {
    const LD next = 2 * k / x * current - previous;
    previous = current;
    current = next;
  }
  return current;
}

// K_n(x) = integral over t >= 0 of exp(-x cosh t) cosh(n t): the integrand
// decays doubly exponentially, so the trapezoidal rule converges fast.
LD integral_k(int n, LD x) {
  const LD h = 1.0L / 128;
  LD sum = 0.5L * std::exp(-x);
  for (int k = 1; k < 128 * 40; ++k) {
    const LD t = k * h;
    const LD term = std::exp(-x * std::cosh(t)) * std::cosh(n * t);
    sum += term;
    if (term < 1e-40L * sum) break;
  }
  return sum * h;
}

double value_of(std::optional<double> x) {
  EXPECT_TRUE(x.has_value());
  return x.value_or(NAN);
}

TEST(EngineeringBesselTest, FirstKindAgainstSeries) {
  const double xs[] = {0.1, 0.5, 1.0, 2.7, 5.0, 7.5, 10.0};
  const int orders[] = {0, 1, 2, 3, 5, 10, 20};
  for (double x : xs) {
    for (int n : orders) {
      // The trapezoidal sum is accurate in absolute terms: its cosines'
      // arguments grow with n and x.
      const double tolerance = 1e-15 * (1 + n / 4 + x / 4);
      const double got = value_of(bessel_j(n, x));
      EXPECT_NEAR(got, static_cast<double>(series_j(n, x)), tolerance) << "J" << n << "(" << x << ")";
      // J_n(-x) = (-1)^n J_n(x): the sum runs with the signed x.
      EXPECT_NEAR(value_of(bessel_j(n, -x)), (n % 2 == 0 ? got : -got), tolerance) << n << " " << x;
    }
  }
  EXPECT_EQ(bessel_j(0, 0.0), 1.0);
  EXPECT_EQ(bessel_j(3, 0.0), 0.0);
}

// Above its argument J falls far below 1, and keeps its relative digits
// there (the long double series has little cancellation for x up to half
// the order, up to a quarter of it for high orders).
TEST(EngineeringBesselTest, FirstKindOfOrderAboveArgument) {
  for (int n : {2, 3, 7, 20, 60, 150}) {
    for (double x : {1e-140, 1e-20, 1e-3, 0.3, 1.0, 0.25 * n, 0.5 * n}) {
      const LD expected = series_j(n, x);
      if (!(std::fabs(expected) > 1e-300L) || (n > 60 && x > 0.25 * n)) continue;
      EXPECT_NEAR(value_of(bessel_j(n, x)) / static_cast<double>(expected), 1.0, 1e-14)
          << "J" << n << "(" << x << ")";
      const double got = value_of(bessel_j(n, x));
      EXPECT_NEAR(value_of(bessel_j(n, -x)), (n % 2 == 0 ? 1.0 : -1.0) * got, 1e-15 * std::fabs(got))
          << n << " " << x;
    }
  }
  EXPECT_EQ(bessel_j(1, 1e-200), 5e-201);
  EXPECT_EQ(bessel_j(5, 1e-200), 0.0);
}

TEST(EngineeringBesselTest, SecondKindAgainstSeries) {
  const double xs[] = {0.05, 0.5, 1.0, 2.0, 4.5, 8.0, 10.0};
  const int orders[] = {0, 1, 2, 3, 6};
  for (double x : xs) {
    for (int n : orders) {
      const LD expected = series_y(n, x);
      const double got = value_of(bessel_y(n, x));
      EXPECT_NEAR(got, static_cast<double>(expected), 2e-15 * std::max(1.0L, std::fabs(expected)))
          << "Y" << n << "(" << x << ")";
    }
  }
}

// J_(n+1) Y_n - J_n Y_(n+1) = 2 / (pi x), on both sides of the switch to the
// asymptotic form at 25.
TEST(EngineeringBesselTest, WronskianOfLargeArguments) {
  const double xs[] = {12.0, 24.9, 25.0, 25.1, 30.0, 60.0, 250.0, 1000.0};
  for (double x : xs) {
    for (int n : {0, 1, 4}) {
      const LD w = static_cast<LD>(value_of(bessel_j(n + 1, x))) * value_of(bessel_y(n, x)) -
                   static_cast<LD>(value_of(bessel_j(n, x))) * value_of(bessel_y(n + 1, x));
      const LD expected = 2 / (kPi * x);
      // J's absolute accuracy shrinks as its cosines' arguments grow with x.
      EXPECT_NEAR(static_cast<double>(w / expected), 1.0, 1e-13 * std::max(1.0, x / 100)) << n << " " << x;
    }
  }
}

TEST(EngineeringBesselTest, AsymptoticFirstKind) {
  // Beyond 4,000,000 points the Hankel form answers; its leading terms are
  // checked here, the angle rounding of x limiting the agreement.
  for (double x : {2e6, 5e6, 1e8}) {
    const LD chi0 = x - kPi / 4;
    const LD amplitude = std::sqrt(2 / (kPi * x));
    const LD j0 = amplitude * (std::cos(chi0) + std::sin(chi0) / (8 * x));
    EXPECT_NEAR(value_of(bessel_j(0, x)), static_cast<double>(j0), 1e-8 * static_cast<double>(amplitude))
        << x;
    EXPECT_NEAR(value_of(bessel_j(1, -x)), -value_of(bessel_j(1, x)), 1e-30) << x;
  }
  // Too many points while |x| <= 1,000,000: no value (only orders beyond
  // the rows' largest reach this).
  EXPECT_FALSE(bessel_j(2'000'000, 10.0).has_value());
  EXPECT_TRUE(bessel_j(100'000, 1'000'000.0).has_value());
  EXPECT_TRUE(bessel_j(100'000, -1'950'000.0).has_value());
}

// I keeps its digits across the range of arguments and orders, up to the
// argument where I_0 overflows.
TEST(EngineeringBesselTest, ModifiedFirstKind) {
  const double xs[] = {1e-140, 1e-5, 0.1, 1.0, 3.0, 3.7499, 3.75, 5.0, 10.0, 50.0, 200.0, 500.0, 700.0, 713.0};
  for (double x : xs) {
    for (int n : {0, 1, 2, 3, 7, 60, 250}) {
      const LD expected = series_i(n, x);
      if (!(std::fabs(expected) > 1e-300L && std::fabs(expected) < 1e300L)) continue;
      EXPECT_NEAR(value_of(bessel_i(n, x)) / static_cast<double>(expected), 1.0, 1e-14)
          << "I" << n << "(" << x << ")";
      const double odd_sign = n % 2 == 0 ? 1.0 : -1.0;
      EXPECT_EQ(value_of(bessel_i(n, -x)), odd_sign * value_of(bessel_i(n, x))) << n << " " << x;
    }
  }
  EXPECT_EQ(bessel_i(0, 0.0), 1.0);
  EXPECT_EQ(bessel_i(2, 0.0), 0.0);
  EXPECT_FALSE(bessel_i(2, 1e-200).has_value());
  EXPECT_EQ(bessel_i(1, 1e-200), 5e-201);
  EXPECT_FALSE(bessel_i(0, 714.0).has_value());  // overflows
  EXPECT_FALSE(bessel_i(0, 800.0).has_value());
  EXPECT_FALSE(bessel_i(3, 1e300).has_value());
}

TEST(EngineeringBesselTest, ModifiedSecondKind) {
  const double xs[] = {1e-5, 0.1, 1.0, 2.0, 2.0001, 5.0, 20.0, 100.0, 700.0};
  for (double x : xs) {
    for (int n : {0, 1, 2, 5, 30}) {
      const LD expected = integral_k(n, x);
      if (!(expected > 1e-300L && expected < 1e300L)) continue;
      EXPECT_NEAR(value_of(bessel_k(n, x)) / static_cast<double>(expected), 1.0, 1e-14)
          << "K" << n << "(" << x << ")";
    }
  }
  // One recurrence step with 2j/x = 1.
  EXPECT_DOUBLE_EQ(value_of(bessel_k(2, 2.0)), value_of(bessel_k(0, 2.0)) + value_of(bessel_k(1, 2.0)));
  EXPECT_FALSE(bessel_k(0, 0.0).has_value());
  EXPECT_FALSE(bessel_k(0, -1.0).has_value());
  EXPECT_FALSE(bessel_k(200, 0.01).has_value());  // overflows
  EXPECT_FALSE(bessel_k(1, 1e-309).has_value());
  EXPECT_EQ(bessel_k(3, 800.0), 0.0);  // underflows
  EXPECT_EQ(bessel_k(0, 1e300), 0.0);
  EXPECT_EQ(bessel_k(100'000, 2e5), 0.0);
}

TEST(EngineeringBesselTest, MillerTableIsNormalised) {
  for (double x : {0.01, 1.0, 7.3, 10.0}) {
    const std::vector<double> j = bessel_j_table(x);
    ASSERT_GE(j.size(), 32u);
    EXPECT_EQ(j.size() % 2, 0u);
    for (int k : {0, 1, 2, 5}) EXPECT_NEAR(j[k], static_cast<double>(series_j(k, x)), 1e-14) << k << " " << x;
  }
}

}  // namespace
}  // namespace engineering_bessel_test
}  // namespace tabloom::functions
