// Complex logarithm, sine, cosine and division, and the logarithm of the
// gamma function.
#include "functions/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "functions/internal/stat_gamma.h"

namespace tabloom::functions {
namespace complex_test {
namespace {

using core::CellError;

constexpr double kPi = 3.141592653589793;

TEST(ComplexTest, Logarithm) {
  EXPECT_EQ(complex_ln({0.0, 0.0}).error(), CellError::Num);
  EXPECT_EQ(complex_ln({-0.0, -0.0}).error(), CellError::Num);
  EXPECT_EQ(complex_ln({1.0, 0.0}).value(), (Complex{0.0, 0.0}));
  EXPECT_EQ(complex_ln({-1.0, 0.0}).value(), (Complex{0.0, kPi}));
  EXPECT_EQ(complex_ln({0.0, -1.0}).value(), (Complex{0.0, -kPi / 2}));
  const Complex z = complex_ln({3.0, 4.0}).value();
  EXPECT_DOUBLE_EQ(z.re, std::log(5.0));
  EXPECT_DOUBLE_EQ(z.im, std::atan2(4.0, 3.0));
  // hypot keeps the modulus of huge parts finite.
  EXPECT_NEAR(complex_ln({1e300, 1e300}).value().re, std::log(1e300) + 0.5 * std::log(2.0), 1e-12);
}

TEST(ComplexTest, SineAndCosine) {
  EXPECT_EQ(complex_sin({0.0, 0.0}), (Complex{0.0, 0.0}));
  EXPECT_EQ(complex_cos({0.0, 0.0}), (Complex{1.0, -0.0}));
  const Complex s = complex_sin({1.0, 2.0});
  // Within an ulp or two: the compiler may fold the expected values with a
  // differently rounded library.
  EXPECT_DOUBLE_EQ(s.re, std::sin(1.0) * std::cosh(2.0));
  EXPECT_DOUBLE_EQ(s.im, std::cos(1.0) * std::sinh(2.0));
  const Complex c = complex_cos({1.0, 2.0});
  EXPECT_DOUBLE_EQ(c.re, std::cos(1.0) * std::cosh(2.0));
  EXPECT_DOUBLE_EQ(c.im, -std::sin(1.0) * std::sinh(2.0));
  // cos(i y) = cosh y: a purely imaginary argument stays real.
  EXPECT_DOUBLE_EQ(complex_cos({0.0, 1.0}).re, std::cosh(1.0));
}

TEST(ComplexTest, Division) {
  EXPECT_EQ(complex_div({1.0, 2.0}, {3.0, 4.0}).value(), (Complex{11.0 / 25.0, 2.0 / 25.0}));
  EXPECT_EQ(complex_div({1.0, 0.0}, {0.0, 1.0}).value(), (Complex{0.0, -1.0}));
  EXPECT_EQ(complex_div({1.0, 1.0}, {0.0, 0.0}).error(), CellError::Num);
  // A divisor whose squared modulus underflows to 0 is refused too.
  EXPECT_EQ(complex_div({1.0, 0.0}, {1e-200, 1e-200}).error(), CellError::Num);
}

TEST(LogGammaTest, IntegerPathReflectionAndLanczos) {
  const double nan_inputs[] = {0.0, -3.0, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
  for (double x : nan_inputs) EXPECT_TRUE(std::isnan(log_gamma(x))) << x;
  EXPECT_EQ(log_gamma(1.0), 0.0);
  EXPECT_EQ(log_gamma(2.0), 0.0);
  volatile double factorial_13 = 6227020800.0;  // computed at run time, as the exact path does
  EXPECT_EQ(log_gamma(14.0), std::log(factorial_13));
  EXPECT_NEAR(log_gamma(15.0), std::log(87178291200.0), 1e-13);
  EXPECT_NEAR(log_gamma(-0.5), std::log(2.0 * std::sqrt(kPi)), 1e-14);
  EXPECT_NEAR(log_gamma(0.5), 0.5 * std::log(kPi), 1e-14);
  EXPECT_NEAR(log_gamma(101.0), 363.73937555556347, 1e-11);  // ln 100!
  EXPECT_NEAR(log_gamma(-2.5), std::log(0.9453087204829417), 1e-13);
}

}  // namespace
}  // namespace complex_test
}  // namespace tabloom::functions
