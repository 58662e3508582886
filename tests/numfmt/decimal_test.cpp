// The 15-significant-digit form, fixed-point cutting and the General text within a width.
#include "numfmt/internal/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tabloom::numfmt {
namespace decimal_test {
namespace {

// The digits are stored as the numbers 0 to 9. As text they can be compared with the literals in
// the tables and are readable when a check fails.
std::string digits_of(const DecimalDigits& d) {
  std::string s;
  for (auto v : d.digits) s += static_cast<char>('0' + v);
  return s;
}

TEST(DecimalDigitsTest, FifteenDigitsWithHalfTowardZero) {
  struct Case {
    double x;
    const char* digits;
    int exponent;
  };
  // The exponent belongs to the first digit: 1234.5 has 3 and 0.05 has -2. The digits are padded
  // with zeros to fifteen, and a sum such as 0.1 + 0.2 loses the small error it carries in the
  // 17th digit.
  const Case cases[] = {
      {0.1 + 0.2, "300000000000000", -1},
      {2.675, "267500000000000", 0},
      {1.005, "100500000000000", 0},
      {1234.5, "123450000000000", 3},
      {0.05, "500000000000000", -2},
      // 10^15 + 5 is an exact half at the 16th digit: kept, not rounded up.
      {1e15 + 5, "100000000000000", 15},
      {1e15 + 6, "100000000000001", 15},
      {9999999999999999.0, "100000000000000", 16},
      {1.0 / 3.0, "333333333333333", -1},
      {2.0 / 3.0, "666666666666667", -1},
      {std::numeric_limits<double>::max(), "179769313486232", 308},
      {5e-324, "494065645841247", -324},
  };
  for (const Case& c : cases) {
    const DecimalDigits d = to_decimal_digits(c.x);
    EXPECT_EQ(digits_of(d), c.digits) << c.x;
    EXPECT_EQ(d.exponent, c.exponent) << c.x;
  }
  // Zero, negative numbers and NaN all give the default value, so a caller has to take off the
  // sign first.
  EXPECT_EQ(to_decimal_digits(0.0), DecimalDigits{});
  EXPECT_EQ(to_decimal_digits(-1.0), DecimalDigits{});
  EXPECT_EQ(to_decimal_digits(std::nan("")), DecimalDigits{});
}

// The 15-digit form taken from the exact decimal expansion, as printf writes
// it: the first 15 digits, one up when the rest is more than half.
DecimalDigits digits_from_expansion(double x) {
  // The format writes 801 significant digits, more than the 767 that the longest double needs, so
  // nothing is rounded here. With point, exponent and terminator the text still fits into 900
  // characters.
  char text[900];
  std::snprintf(text, sizeof text, "%.800e", x);
  std::string digits;
  const char* p = text;
  // This drops the decimal point and stops at the e, so that p + 1 is the start of the exponent
  // for atoi.
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int exponent = std::atoi(p + 1);
  const std::string rest = digits.substr(15);
  // A rest that starts with 5 counts as more than half only if some later digit is not zero. An
  // exact half is therefore cut off.
  const bool above_half =
      rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
  std::string kept = digits.substr(0, 15);
  if (above_half) {
    // The carry runs from the last digit to the left. Digits ending in 1999 become 2000: each 9
    // turns into 0, and the digit before them goes up by one.
    int i = 14;
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    if (i < 0) {
      // All fifteen digits were 9 and are now 0. The carry becomes a new leading 1, one zero is
      // dropped to stay at fifteen, and the exponent grows by one.
      kept = "1" + kept.substr(0, 14);
      ++exponent;
    } else {
      ++kept[i];
    }
  }
  DecimalDigits d;
  for (int i = 0; i < 15; ++i) d.digits[i] = static_cast<std::uint8_t>(kept[i] - '0');
  d.exponent = exponent;
  return d;
}

// Numbers of few digits (as typed or read from files), their neighbours one
// unit in the last place away, and arbitrary bit patterns all take the
// digits their exact expansion gives.
TEST(DecimalDigitsTest, EveryKindOfNumberTakesTheDigitsOfItsExactExpansion) {
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 rng(20261230);
  std::vector<double> values = {0.3, 1e-5, 9.5, 0.1, 123456789012345.6, 99999999999999.9, 0.000123456789012345,
                                1e300, 1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324};
  for (int i = 0; i < 6000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 15);
    std::uint64_t mantissa = rng() % 1'000'000'000'000'000ull;
    // The mantissa starts with up to 15 digits and loses one per division. For digits = 3 it is
    // divided twelve times and ends below 1000.
    for (int d = digits; d < 15; ++d) mantissa /= 10;
    if (mantissa == 0) mantissa = 1;
    const int scale = static_cast<int>(rng() % 40) - 20;
    const double x = std::stod(std::to_string(mantissa) + "e" + std::to_string(scale));
    values.push_back(x);
    values.push_back(std::nextafter(x, 0.0));
    values.push_back(std::nextafter(x, 1e308));
    // The mask clears the sign bit and the lowest exponent bit. The exponent can then never be all
    // ones, which rules out infinity and NaN, while very small subnormal numbers remain possible.
    std::uint64_t bits = rng() & 0x7FEF'FFFF'FFFF'FFFFull;
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    if (any > 0 && std::isfinite(any)) values.push_back(any);
  }
  for (const double x : values) {
    const DecimalDigits d = to_decimal_digits(x);
    const DecimalDigits want = digits_from_expansion(x);
    ASSERT_EQ(digits_of(d), digits_of(want)) << std::hexfloat << x;
    ASSERT_EQ(d.exponent, want.exponent) << std::hexfloat << x;
  }
}

TEST(DecimalDigitsTest, ExactHalfNeedsTheFullExpansion) {
  // The number is 1000000000000005, whose 16th digit is 5 with nothing after it.
  EXPECT_TRUE(is_exact_half(1e15 + 5));
  EXPECT_TRUE(is_exact_half(1234567890123455.0));
  EXPECT_EQ(digits_of(to_decimal_digits(1234567890123455.0)), "123456789012345");
  // One ulp above the half rounds up.
  const double above = std::nextafter(1e15 + 5, 1e16);
  // The next double is 1000000000000005.125, so the part to be cut is more than half.
  EXPECT_FALSE(is_exact_half(above));
  EXPECT_EQ(digits_of(to_decimal_digits(above)), "100000000000001");
  EXPECT_FALSE(is_exact_half(2.675));
}

TEST(FixedPointTest, RoundsHalfUpOnTheDecimalDigits) {
  struct Case {
    double x;
    int decimals;
    const char* integer;
    const char* fraction;
  };
  // Rounding works on the 15-digit form. The double nearest to 2.675 lies slightly below it, but
  // its digits are 267500000000000, so two decimals give 2.68. An integer part of zero is an empty
  // string, and a carry can lengthen it, as 999.996 becomes 1000.00.
  const Case cases[] = {
      {2.675, 2, "2", "68"},
      {1.005, 2, "1", "01"},
      {0.005, 2, "", "01"},
      {0.0049999, 2, "", "00"},
      {0.5, 0, "1", ""},
      {0.4, 0, "", ""},
      {999.996, 2, "1000", "00"},
      {1e20, 0, "100000000000000000000", ""},
      {123456789012345678.0, 0, "123456789012346000", ""},
      {0.1, 3, "", "100"},
      {0.0, 3, "", "000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_point_of(c.x, c.decimals), (FixedDigits{c.integer, c.fraction}))
        << c.x << " " << c.decimals;
  }
  // Beyond 400 decimals only zeros are added.
  const FixedDigits many = fixed_point_of(0.5, 450);
  EXPECT_EQ(many.fraction.size(), 450u);
  EXPECT_EQ(many.fraction[0], '5');
  EXPECT_EQ(many.fraction.find_first_not_of('0', 1), std::string::npos);
}

TEST(GeneralWidthTest, PlainAndExponentForms) {
  struct Case {
    double x;
    int width;
    std::optional<std::string> text;
  };
  // The width includes sign and point, so -1/3 gets one digit fewer than 1/3. Decimals are rounded
  // away first; if the integer part does not fit, the exponent form is tried, and if that is too
  // long as well there is no text. Thus 123456.7 in 5 gives 1E+05, but 12 in 1 gives nothing. More
  // width never shows more than fifteen digits.
  const Case cases[] = {
      {1234.5678, 11, "1234.5678"},
      {12345678901.0, 11, "12345678901"},
      {123456789012.0, 11, "1.23457E+11"},
      {1.0 / 3.0, 11, "0.333333333"},
      {2.0 / 3.0, 11, "0.666666667"},
      {1.0 / 3.0, 10, "0.33333333"},
      {-1.0 / 3.0, 11, "-0.33333333"},
      {0.0001, 11, "0.0001"},
      {0.000123456789, 11, "0.000123457"},
      {0.00001, 11, "1E-05"},
      {0.00005, 11, "5E-05"},
      {1e15, 11, "1E+15"},
      {1e-300, 11, "1E-300"},
      {99999999999.5, 11, "1E+11"},
      {9007199254740992.0, 1024, "9007199254740990"},
      {1e21, 1024, "1000000000000000000000"},
      {0.5, 1, "1"},
      {-1.5, 3, "-2"},
      {123456.7, 5, "1E+05"},
      {12, 1, std::nullopt},
      {123, 2, std::nullopt},
      {9.9999999999999, 3, "10"},
      {9.9999999999999, 2, "10"},
      {0.00001, 5, "1E-05"},
      {0.00001, 4, std::nullopt},
      {0.0, 1, "0"},
      {-0.0, 11, "0"},
      {0.0, 0, std::nullopt},
      {5.0, 0, std::nullopt},
      {1.0 / 3.0, 5000, "0.333333333333333"},
      {std::numeric_limits<double>::infinity(), 11, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(format_general_width(c.x, c.width), c.text) << c.x << " w" << c.width;
}

TEST(GeneralWidthTest, NeverExceedsTheWidth) {
  const double values[] = {1.0 / 7.0, -123456.789, 9.87654321e-7, 4.5e18, -2.5e-250, 99999.99999};
  for (double x : values) {
    // Starting at 0 includes widths in which nothing fits. No text is a valid answer there, so
    // only a returned text is measured.
    for (int w = 0; w <= 16; ++w) {
      const auto text = format_general_width(x, w);
      if (text) {
        EXPECT_LE(static_cast<int>(text->size()), w) << x << " w" << w;
      }
    }
  }
}

}  // namespace
}  // namespace decimal_test
}  // namespace tabloom::numfmt
