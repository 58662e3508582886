// The General number text, exponent text, zero trimming and the tolerant number comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/general_number.h"

namespace tabloom::core {
namespace general_number_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct GeneralCase {
  double x;
  const char* text;
};

TEST(GeneralNumber, FormatsWithFifteenSignificantDigits) {
  const GeneralCase cases[] = {
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {-0.5, "-0.5"},
      {100, "100"},
      {123.456, "123.456"},
      {0.1, "0.1"},
      {1e-5, "0.00001"},
      {-1234567.891, "-1234567.891"},
      {12345678901234.56, "12345678901234.6"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {999999999999990.0, "999999999999990"},
      {99999999999999.99, "100000000000000"},
      {1e14, "100000000000000"},
      // Ties are broken on the exact binary value, to even.
      {100000000000000.5, "100000000000000"},
      {100000000000001.5, "100000000000002"},
      // 2.000000000000005 is stored just below the tie, so it rounds down;
      // 1.000000000000005 is stored just above it.
      {2.000000000000005, "2"},
      {1.000000000000005, "1.00000000000001"},
      {1e-9, "0.000000001"},
      {-1.5e-9, "-0.0000000015"},
      {1.23456789012345678e-9, "0.00000000123456789012346"},
      {9.99999999999999e-1, "0.999999999999999"},
      {0.9999999999999999, "1"},
      {9999.999999999999, "10000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_general_number(c.x), c.text) << "x = " << c.x;
}

TEST(GeneralNumber, SwitchesToExponentFormOutsideThePlainRange) {
  const GeneralCase cases[] = {
      {999999999999999.9, "1E+15"},
      {-999999999999999.9, "-1E+15"},
      {1e15, "1E+15"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {-1.5e20, "-1.5E+20"},
      {1e100, "1E+100"},
      {1e-10, "1E-10"},
      {1.5e-10, "1.5E-10"},
      {-2.5e-300, "-2.5E-300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      // Just below 1e-9 rounds up to it but keeps the exponent form.
      {9.999999999999999e-10, "1E-09"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_general_number(c.x), c.text) << "x = " << c.x;
}

TEST(GeneralNumber, ZeroAndNonFiniteGiveZero) {
  for (double x : {0.0, -0.0, kNaN, kInf, -kInf}) EXPECT_EQ(format_general_number(x), "0") << x;
}

TEST(GeneralNumber, FormatExponent) {
  struct Case {
    double x;
    int n;
    const char* text;
  };
  const Case cases[] = {
      {1.5e20, 15, "1.5E+20"},
      {12345, 3, "1.23E+04"},
      {12345, 1, "1E+04"},
      {15, 0, "2E+01"},    // no digit after the point, tie to even
      {25, 1, "2E+01"},    // tie to even
      {9.5, 1, "1E+01"},   // carries into the exponent
      {0.0, 15, "0E+00"},
      {-0.0, 15, "0E+00"},
      {1, 15, "1E+00"},
      {-0.000123, 15, "-1.23E-04"},
      {1e-300, 15, "1E-300"},
      {0.1, 25, "1.000000000000000055511151E-01"},
      {1, 100000, "1E+00"},  // huge digit counts only add zeros
      {1, -3, "1E+00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_exponent(c.x, c.n), c.text) << c.x << " n=" << c.n;
}

TEST(GeneralNumber, TrimDecimalZeros) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.500", "1.5"}, {"2.000", "2"},   {"-1.10", "-1.1"}, {"-0.000", "0"}, {"0.0", "0"},
      {"100", "100"},   {"120", "120"},   {"-0", "-0"},      {"", ""},       {".", ""},
      {"10.", "10"},    {"0.05", "0.05"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_decimal_zeros(in), out) << in;
}

TEST(GeneralNumber, RoundTo15Digits) {
  EXPECT_EQ(round_to_15_digits(0.1 + 0.2), 0.3);
  EXPECT_EQ(round_to_15_digits(1.0 / 3.0), 0.333333333333333);
  EXPECT_EQ(round_to_15_digits(-1.2345678901234567), -1.23456789012346);
  EXPECT_EQ(round_to_15_digits(123456789012345678.0), 1.23456789012346e17);
  EXPECT_EQ(round_to_15_digits(5e-324), 4.94065645841247e-324);
  // Rounding past the largest float cannot be read back: the number itself.
  EXPECT_EQ(round_to_15_digits(std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
  EXPECT_EQ(round_to_15_digits(kInf), kInf);
  EXPECT_TRUE(std::isnan(round_to_15_digits(kNaN)));
  EXPECT_TRUE(std::signbit(round_to_15_digits(-0.0)));
}

TEST(GeneralNumber, CompareNumbersWithTolerance) {
  struct Case {
    double x;
    double y;
    Ordering expected;
  };
  const Case cases[] = {
      {0.1 + 0.2, 0.3, Ordering::Equal},
      {1, 1 + 1e-12, Ordering::Less},
      {0, 1e-20, Ordering::Less},
      {1 + 1e-15, 1, Ordering::Equal},  // within tolerance, same 15 digits
      {1 + 1e-14, 1, Ordering::Greater},
      // Within tolerance but different in the 15th digit: order of the roundings.
      {1.00000000000004, 1.00000000000006, Ordering::Less},
      {5, 3, Ordering::Greater},
      {-1, 1, Ordering::Less},
      {-0.0, 0.0, Ordering::Equal},
      {1e308, -1e308, Ordering::Greater},  // the difference overflows
      {-1e-300, 1e-300, Ordering::Less},
      {kNaN, 1, Ordering::Equal},
      {1, kNaN, Ordering::Equal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_numbers(c.x, c.y), c.expected) << c.x << " vs " << c.y;
    EXPECT_EQ(compare_numbers(c.y, c.x), static_cast<Ordering>(-static_cast<int>(c.expected))) << c.y << " vs " << c.x;
  }
}

}  // namespace
}  // namespace general_number_test
}  // namespace tabloom::core
