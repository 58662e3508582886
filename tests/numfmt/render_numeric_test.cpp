// Numbers through numeric, General and text sections: (code, value, region) -> text.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "numfmt/internal/section_render.h"
#include "numfmt/number_format.h"

namespace tabloom::numfmt {
namespace render_numeric_test {
namespace {

using core::DateSystem;
using core::Region;

// Takes number formats end to end: a code is compiled, one double is rendered for a region, and
// the whole text is compared. A table row carries the code, the value, the expected text and a
// region that falls back to EnUS, and `check` sends each row through `render`. Tests that also
// look at the fill character call `render_number` themselves, and two tests call the rational and
// grouping helpers directly.
struct Case {
  const char* code;
  double x;
  const char* text;
  Region region = Region::EnUS;
};

// The date system is fixed at 1900, as no code in these tables is a date format.
std::string render(std::string_view code, double x, Region region = Region::EnUS) {
  return render_number(NumberFormat::compile(code), x, DateSystem::D1900, region).formatted.text;
}

// EXPECT lets the remaining rows run after a mismatch, so the streamed code, value and region are
// needed to tell which row failed.
void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(render(c->code, c->x, c->region), c->text)
        << "code " << c->code << " value " << c->x << " region " << core::tag(c->region);
  }
}

// Deduces the row count from the array, so rows can be added without touching a length.
template <std::size_t N>
void check(const Case (&cases)[N]) {
  check(cases, cases + N);
}

TEST(RenderNumeric, RoundingOnFifteenDigits) {
  // Rounding starts from 15 significant decimal digits, not from the binary value. 1.005 is stored
  // slightly below 1.005, but reads 1.00500000000000 at 15 digits, and that half then goes up to
  // 1.01. In 1e15 + 5 the sixteenth digit is an exact half and drops to 0, while 1e15 + 6 goes up
  // to end in 10.
  const Case cases[] = {
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 0.1 + 0.2, "0.30"},
      {"0", 1e15 + 5, "1000000000000000"},
      {"0", 1e15 + 6, "1000000000000010"},
      {"0", 1e20, "100000000000000000000"},
      {"0", 123456789012345678.0, "123456789012346000"},
      {"0.000", 2.0005, "2.001"},
      {"0", 2.5, "3"},
      {"00", 123456, "123456"},
      {"#", 0, ""},
      {"0", 0, "0"},
      {"#.##", 0.5, ".5"},
      {"#.##", 5, "5."},
      {"0.0?", 1.5, "1.5 "},
      {".00", 12.5, "12.50"},
      {"#,###.00", 1234567.5, "1,234,567.50"},
  };
  check(cases);
}

TEST(RenderNumeric, SignsAndZeroResults) {
  // The sign depends on the rounded digits: -0.001 loses its minus under 0.00, where only zeros
  // remain, and keeps it under 0.000. A second section receives the magnitude, so the minus in
  // "0;-0" is the code's own literal.
  const Case cases[] = {
      {"0.00", -2, "-2.00"}, {"0.00", -0.001, "0.00"},      {"0.000", -0.001, "-0.001"},  {"0", -0.4, "0"},
      {"0.0", -0.04, "0.0"}, {"0.00;(0.00)", -2, "(2.00)"}, {"0;-0;\"zero\"", 0, "zero"}, {"0;-0", 0, "0"},
      {"0;-0", -5, "-5"},    {"# ?/?", -1.5, "-1 1/2"},
  };
  check(cases);
}

TEST(RenderNumeric, Conditions) {
  const char* code = "[>100]\"big\";[<0]\"neg\";0";
  // -5 fails [>100] and meets [<0], while 50 fails both and takes the last section. A lone section
  // is used even when its condition fails, as with 5 under [>100]0. A section chosen by [<0] shows
  // the magnitude, so -5 gives 5.
  const Case cases[] = {
      {code, 150, "big"},
      {code, -5, "neg"},
      {code, 50, "50"},
      {"[>100]0", 5, "5"},
      {"[<0]0;0", -5, "5"},
      {"[>=10]0.0;0", 3, "3"},
      {"[=1]\"one\";[=2]\"two\";0", 2, "two"},
  };
  check(cases);
}

TEST(RenderNumeric, ScalingPercentAndGrouping) {
  const Case cases[] = {
      {"0%", 0.125, "13%"},
      {"0.00%", -0.5, "-50.00%"},
      {"0.0,", 1234567, "1234.6"},
      {"#,##0,", 1234567, "1,235"},
      {"0,,\"M\"", 2.5e6, "3M"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 1234567, "12,34,567", Region::EnIN},
      {"#,##0", 1234567, "1.234.567", Region::DeDE},
      {"#,##0", 1234567, "1\u202F234\u202F567", Region::FrFR},
      {"#,##0", 1234567, "1'234'567", Region::DeCH},
      {"#,##0.00", 1234.5, "1.234,50", Region::DeDE},
      {"0.00", 1.5, "1,50", Region::DeDE},
      {"000,000", 5, "000,005"},
      {"?,??0", 5, "    5"},
      {"#,##0", 999.5, "1,000"},
      {"#,##0", 0, "0"},
      {",.00", 1234.5, ",1234.50"},
      {"$#,##0.00_);($#,##0.00)", -1234.5, "($1,234.50)"},
      {"$#,##0.00_);($#,##0.00)", 1234.5, "$1,234.50 "},
  };
  check(cases);
}

TEST(RenderNumeric, PercentOverflowShowsTheLargestFloat) {
  // 1e307 times 100 is beyond the range of a double, and the result is held at the largest finite
  // value instead of becoming infinity.
  const std::string text = render("0%", 1e307);
  EXPECT_EQ(text.size(), 310u);  // 309 digits and "%"
  EXPECT_EQ(text.substr(0, 15), "179769313486232");
  // Index 309 is the percent sign, so the digits from 15 to 308 are zeros.
  EXPECT_EQ(text.find_first_not_of('0', 15), 309u);
}

TEST(RenderNumeric, Scientific) {
  // Three integer places, as in ##0.0, move the exponent in steps of three: 12345 gives 12.3E+3.
  // Rounding can carry into the exponent, so 999.96 becomes 1000.0 and prints as 1.0E+3. A percent
  // sign in a scientific code does not scale the value.
  const Case cases[] = {
      {"0.00E-00", 0.00012345, "1.23E-04"},
      {"0.00E-00", 12345, "1.23E04"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E+0", 9.96, "1.0E+1"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"##0.0E+0", 999.96, "1.0E+3"},
      {"##0.0E+0", 0, "000.0E+0"},
      {"##0.0E+0", 0.00012345, "123.5E-6"},
      {"0.0E+", 12345, "1.2E+4"},
      {"0E+00", 5, "5E+00"},
      {"0E+00", 1e123, "1E+123"},
      {"0.00e+00", 0.5, "5.00e-01"},
      {"0.00E+00%", 0.5, "5.00E-01%"},
      {"0.00E+00", -12345, "-1.23E+04"},
      {"0.00E+00", 1.5, "1,50E+00", Region::DeDE},
  };
  check(cases);
}

TEST(RenderNumeric, Fractions) {
  // The backslashes in ?\? keep the compiler from seeing a trigraph; the code itself has plain
  // question marks. 0.999 is nearest to 1/1, which carries into the whole part and leaves four
  // blanks where the fraction stood. Fixed denominators are not reduced, and the DeDE row keeps
  // the comma as its group separator.
  const Case cases[] = {
      {"# ?/?", 1.5, "1 1/2"},
      {"# ?/?", 0.999, "1    "},
      {"# ?/?", 3, "3    "},
      {"# ?/?", 0, "0    "},
      {"# ?/?", 0.5, " 1/2"},
      {"# #/#", 3, "3"},
      {"# #/#", 0.5, "1/2"},
      {"? ?/?", 0.5, "  1/2"},
      {"# 0/0", 0, "0/1"},
      {"0 0/0", 0, "0 0/1"},
      {"# ?\?/?\?", 3.14159265, "3 14/99"},
      {"# ?\?/?\?", 0.5, "  1/2 "},
      {"# ?/4", 1.25, "1 1/4"},
      {"# ?/4", 1.1, "1    "},
      {"?/?", 2.5, "5/2"},
      {"0/1234567890123", 0.3, "300000000/1000000000"},
      {"# ??\?/??\?", 3.14159265, "3  16/113"},
      {"#,### ?/?", 1234.5, "1,234 1/2"},
      {"#,### ?/?", 1234.5, "1,234 1/2", Region::DeDE},
      {"# ?/? \"in\"", 2.25, "2 1/4 in"},
  };
  check(cases);
}

TEST(RenderNumeric, BestRational) {
  using R = std::pair<std::uint64_t, std::uint64_t>;
  // The second argument is the largest denominator allowed: 0.3333 with a limit of 9 gives 1/3.
  EXPECT_EQ(best_rational(0.3333, 9), (R{1, 3}));
  EXPECT_EQ(best_rational(0.3125, 99), (R{5, 16}));
  EXPECT_EQ(best_rational(3.14159265, 999), (R{355, 113}));
  EXPECT_EQ(best_rational(0.14159265, 99), (R{14, 99}));
  EXPECT_EQ(best_rational(0.0, 9), (R{0, 1}));
  EXPECT_EQ(best_rational(-1.0, 9), (R{0, 1}));
  EXPECT_EQ(best_rational(std::numeric_limits<double>::quiet_NaN(), 9), (R{0, 1}));
  // The limit of 9 would allow a half, but a value this large is rounded to a whole number over 1.
  EXPECT_EQ(best_rational(2e15 + 0.5, 9), (R{2000000000000001, 1}));
  // Magnitudes beyond 64 bits saturate instead of overflowing.
  EXPECT_EQ(best_rational(1e300, 9), (R{std::numeric_limits<std::uint64_t>::max(), 1}));
}

TEST(RenderNumeric, HugeValueInFractionWithoutWholePart) {
  EXPECT_EQ(render("?/?", 1e300), "18446744073709551615/1");
}

TEST(RenderNumeric, FillIsRecordedOnceAndMovedBySign) {
  const NumberFormat f = NumberFormat::compile("*-0*=");
  const RenderedNumber pos = render_number(f, 5, DateSystem::D1900, Region::EnUS);
  EXPECT_EQ(pos.formatted.text, "5");
  EXPECT_EQ(pos.formatted.fill, U'-');
  EXPECT_EQ(pos.formatted.fill_position, 0u);
  // The minus goes in front of the text, so the recorded fill position has to move from 0 to 1.
  const RenderedNumber neg = render_number(f, -5, DateSystem::D1900, Region::EnUS);
  EXPECT_EQ(neg.formatted.text, "-5");
  EXPECT_EQ(neg.formatted.fill_position, 1u);

  // "_(" yields one space and "$" follows it, so the fill belongs at index 2, before the digits.
  const RenderedNumber accounting =
      render_number(NumberFormat::compile("_($* #,##0.00_)"), 1234.5, DateSystem::D1900, Region::EnUS);
  EXPECT_EQ(accounting.formatted.text, " $1,234.50 ");
  EXPECT_EQ(accounting.formatted.fill, U' ');
  EXPECT_EQ(accounting.formatted.fill_position, 2u);
}

TEST(RenderNumeric, LiteralsOnlyAndTextPlaceholderInNumericSection) {
  // A negative value in a single section gets its minus even when the section has no digits, and
  // "@" adds nothing for a number.
  const Case cases[] = {
      {"\"none\"", 5, "none"},
      {"\"none\"", -5, "-none"},
      {"0@", 5, "5"},
      {"0 \"kg\"", 12, "12 kg"},
  };
  check(cases);
}

TEST(RenderGeneralSection, KeywordWithLiteralsAndRegion) {
  // The positive third has nine decimals and the negative one eight, since the sign takes up one
  // place of the width.
  const Case cases[] = {
      {"General\" kg\"", 12.5, "12.5 kg"},
      {"General\" kg\"", 12.5, "12,5 kg", Region::DeDE},
      {"General", 1234.5, "1234,5", Region::DeDE},
      {"General\" kg\"", -12.5, "-12.5 kg"},
      // Width 10 before the caller's "-".
      {"General\" u\"", -1.0 / 3.0, "-0.33333333 u"},
      {"General\" u\"", 1.0 / 3.0, "0.333333333 u"},
      {"0;General", -1234.5, "1234.5"},
  };
  check(cases);
}

TEST(RenderTextKindSection, NumberArrivesAsSignedGeneralText) {
  // The second section holds "@", so the number reaches it as text with its sign, unlike a numeric
  // second section.
  EXPECT_EQ(render("0;\"n\"@;0;@", -5), "n-5");
  EXPECT_EQ(render("0;\"n\"@;0;@", -1.0 / 3.0), "n-0.33333333");
}

TEST(GroupingHelpers, Boundaries) {
  // The arguments are the digits to the right, the size of the first group and the size of the
  // later ones. With 3 and 2 the boundaries fall at 3, 5 and 7; a later size of 0 means no
  // boundary at 6.
  EXPECT_FALSE(is_group_boundary(0, 3, 3));
  EXPECT_TRUE(is_group_boundary(3, 3, 3));
  EXPECT_FALSE(is_group_boundary(4, 3, 3));
  EXPECT_TRUE(is_group_boundary(6, 3, 3));
  EXPECT_TRUE(is_group_boundary(5, 3, 2));
  EXPECT_TRUE(is_group_boundary(7, 3, 2));
  EXPECT_FALSE(is_group_boundary(6, 3, 0));
  EXPECT_EQ(group_digits("1234567", ",", {3, 2}), "12,34,567");
  EXPECT_EQ(group_digits("123", ",", {3, 3}), "123");
}

}  // namespace
}  // namespace render_numeric_test
}  // namespace tabloom::numfmt
