// The steps of the complex-number, base-conversion, Bessel and year-fraction
// functions.
#include "functions/internal/engineering_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace tabloom::functions {
namespace engineering_steps_test {
namespace {

using core::CellError;

constexpr double kPi = 3.141592653589793;

TEST(EngineeringStepsTest, LogarithmScalings) {
  const Complex log2_of_8 = imlog2_step({8.0, 0.0}).value();
  // The exact comparison holds because ln 8 divided by ln 2 comes out as 3.0 in doubles.
  EXPECT_EQ(log2_of_8.re, 3.0);
  EXPECT_EQ(log2_of_8.im, 0.0);
  // The natural logarithm divided, not a base-10 logarithm.
  EXPECT_EQ(imlog10_step({1000.0, 0.0}).value().re, 2.9999999999999996);
  // The principal logarithm of -1 is 0 + πi, so the imaginary part is π divided by the double
  // nearest to ln 10.
  EXPECT_EQ(imlog10_step({-1.0, 0.0}).value().im, kPi / 2.302585092994046);
  // Zero has no logarithm, so both functions must refuse it before the division could pass on an
  // infinity.
  EXPECT_EQ(imlog2_step({0.0, 0.0}).error(), CellError::Num);
  EXPECT_EQ(imlog10_step({0.0, 0.0}).error(), CellError::Num);
  // The scaling takes a natural logarithm that is already computed and divides both parts by ln 2,
  // keeping their signs.
  EXPECT_EQ(imlog2_scaling({0.6931471805599453, -0.6931471805599453}), (Complex{1.0, -1.0}));
}

TEST(EngineeringStepsTest, ArgumentAndConjugate) {
  EXPECT_EQ(imargument_step({0.0, 0.0}).error(), CellError::Div0);
  // -0.0 compares equal to 0.0, so it must be refused too. atan2(0.0, -0.0) would otherwise return
  // π.
  EXPECT_EQ(imargument_step({-0.0, 0.0}).error(), CellError::Div0);
  EXPECT_EQ(imargument_step({-1.0, 0.0}).value(), 3.141592653589793);
  EXPECT_EQ(imargument_step({0.0, 1.0}).value(), 1.5707963267948966);
  EXPECT_EQ(imargument_step({0.0, -1.0}).value(), -1.5707963267948966);
  EXPECT_TRUE(std::isnan(imargument_step({std::nan(""), 0.0}).value()));  // NaN goes to atan2
  EXPECT_EQ(imconjugate_step({3.0, 4.0}), (Complex{3.0, -4.0}));
  // Negating an imaginary part of 0.0 gives -0.0, which EXPECT_EQ cannot tell from 0.0, so the
  // sign bit is read directly.
  EXPECT_TRUE(std::signbit(imconjugate_step({5.0, 0.0}).im));
}

TEST(EngineeringStepsTest, QuotientSteps) {
  // cot and csc divide by sin z, which is zero at the origin, while sec divides by cos 0 = 1 and
  // has a value there.
  EXPECT_EQ(imcot_step({0.0, 0.0}).error(), CellError::Num);
  EXPECT_EQ(imcsc_step({0.0, 0.0}).error(), CellError::Num);
  EXPECT_EQ(imsec_step({0.0, 0.0}).value(), (Complex{1.0, 0.0}));
  const Complex tan0 = imtan_step({0.0, 0.0}).value();
  EXPECT_EQ(tan0.re, 0.0);
  EXPECT_EQ(tan0.im, 0.0);
  // tan(1 + i) and cot(1 + i) against their closed forms.
  const Complex t = imtan_step({1.0, 1.0}).value();
  // tan(x + iy) = (sin 2x + i sinh 2y) / (cos 2x + cosh 2y), here with x = y = 1.
  const double denominator = std::cos(2.0) + std::cosh(2.0);
  EXPECT_NEAR(t.re, std::sin(2.0) / denominator, 1e-15);
  EXPECT_NEAR(t.im, std::sinh(2.0) / denominator, 1e-15);
  const Complex c = imcot_step({1.0, 1.0}).value();
  // cot(x + iy) = (sin 2x - i sinh 2y) / (cosh 2y - cos 2x), hence the minus sign on the imaginary
  // part below.
  const double cot_denominator = std::cosh(2.0) - std::cos(2.0);
  EXPECT_NEAR(c.re, std::sin(2.0) / cot_denominator, 1e-15);
  EXPECT_NEAR(c.im, -std::sinh(2.0) / cot_denominator, 1e-15);
  // csc z * sin z = 1 and sec z * cos z = 1.
  const Complex csc = imcsc_step({0.5, -2.0}).value();
  const Complex sin = complex_sin({0.5, -2.0});
  // The complex product is written out: this is its real part, and the next line is its imaginary
  // part.
  EXPECT_NEAR(csc.re * sin.re - csc.im * sin.im, 1.0, 1e-15);
  EXPECT_NEAR(csc.re * sin.im + csc.im * sin.re, 0.0, 1e-15);
  const Complex sec = imsec_step({0.5, -2.0}).value();
  const Complex cos = complex_cos({0.5, -2.0});
  EXPECT_NEAR(sec.re * cos.re - sec.im * cos.im, 1.0, 1e-15);
}

TEST(EngineeringStepsTest, NumeralCharactersAndFiniteness) {
  for (char32_t c : std::u32string_view(U"0123456789+-.Ee")) EXPECT_TRUE(is_numeral_character(c)) << char(c);
  // The imaginary suffixes, the no-break space, the Unicode minus sign U+2212 and the exponent
  // letters d and D must all stay outside the numeral alphabet.
  for (char32_t c : std::u32string_view(U" ,ijxIJ\u00A0\u2212dD"))
    EXPECT_FALSE(is_numeral_character(c)) << unsigned(c);
  EXPECT_TRUE(is_finite_number(1e308));
  // strtod returns infinity for a literal beyond the double range, so overflowing text is caught
  // by this check.
  EXPECT_FALSE(is_finite_number(std::strtod("1E400", nullptr)));
  EXPECT_FALSE(is_finite_number(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(is_finite_number(std::numeric_limits<double>::quiet_NaN()));
}

TEST(EngineeringStepsTest, PlacesAndDigitText) {
  struct Case {
    double x;
    // Zero can serve as the error marker because no accepted input yields a count of 0.
    std::uint64_t places;  // 0: #NUM!
  };
  // The fraction is cut before the range 1 to 10 is checked: 10.99 becomes 10 and passes, while
  // 0.9 becomes 0 and fails.
  const Case cases[] = {{0.9, 0}, {1.0, 1}, {10.99, 10}, {11.0, 0}, {-1.0, 0}, {5.5, 5}, {-0.5, 0}};
  for (const Case& c : cases) {
    const ArgResult<std::uint64_t> r = places_step(c.x);
    if (c.places == 0) {
      EXPECT_EQ(r.error(), CellError::Num) << c.x;
    } else {
      EXPECT_EQ(r.value(), c.places) << c.x;
    }
  }
  // NaN is neither below 1 nor above 10, so two plain out-of-range comparisons would let it
  // through to an undefined integer conversion.
  EXPECT_EQ(places_step(std::nan("")).error(), CellError::Num);
  EXPECT_EQ(digit_text_error(std::errc::invalid_argument), CellError::Num);
  EXPECT_EQ(digit_text_error(std::errc::result_out_of_range), CellError::Num);
}

TEST(EngineeringStepsTest, BesselTermAndLeapDay) {
  const std::vector<double> values = {0.5, -0.25, 0.125};
  EXPECT_EQ(bessel_term(values, 0), 0.5);
  EXPECT_EQ(bessel_term(values, 2), 0.125);
  EXPECT_EQ(bessel_term(values, 3), 0.0);
  // The largest index guards against arithmetic such as index + 1, which would wrap to 0 and look
  // like a position inside the vector.
  EXPECT_EQ(bessel_term(values, std::numeric_limits<std::uint64_t>::max()), 0.0);
  EXPECT_EQ(bessel_term({}, 0), 0.0);

  // The serial 60.9 is cut to 60, and both ends of the period are inclusive.
  EXPECT_TRUE(leap_day_in_period(60.9, 60, 60));
  EXPECT_FALSE(leap_day_in_period(60.9, 61, 70));
  EXPECT_TRUE(leap_day_in_period(-0.5, 0, 0));  // truncated toward zero
  // NaN is treated as serial 0, so it lies in 0 to 10 but not in 1 to 10.
  EXPECT_TRUE(leap_day_in_period(std::nan(""), 0, 10));
  EXPECT_FALSE(leap_day_in_period(std::nan(""), 1, 10));
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Serials beyond the 64-bit range saturate at its ends, as converting such a double directly is
  // undefined behaviour. Infinity is handled the same way below.
  EXPECT_TRUE(leap_day_in_period(1e300, kMax, kMax));
  EXPECT_TRUE(leap_day_in_period(-1e300, kMin, kMin));
  EXPECT_TRUE(leap_day_in_period(std::numeric_limits<double>::infinity(), 0, kMax));
}

}  // namespace
}  // namespace engineering_steps_test
}  // namespace tabloom::functions
