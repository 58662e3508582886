// The en-US reading of typed cell text and its number, date and time tokens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/date.h"
#include "core/typed_input.h"
#include "support/values.h"

namespace tabloom::core {
namespace typed_input_test {
namespace {

using test_support::num;

constexpr DateSystem D1900 = DateSystem::D1900;
constexpr DateSystem D1904 = DateSystem::D1904;
using Fmt = std::optional<std::string>;
const Fmt kNone = std::nullopt;

double serial(int y, int m, int d, DateSystem ds = D1900) { return *date_to_serial(ds, y, m, d); }
// The seconds are added up first and divided once. The tables compare times exactly, so the
// parser's fraction has to round to the same double.
double hms(double h, double m, double s) { return (h * 3600 + m * 60 + s) / 86400; }
Value text(std::string_view s) { return Value::text(s); }

// Rows use the 1900 system unless they name the other one at the end.
struct Case {
  std::string input;
  Value value;
  Fmt format;
  DateSystem ds = D1900;
};

// Checks the en-US reading directly, without a region. A missing expected format means that the
// reading must not give one.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("input: [" + c.input + "]");
    const ParsedInput got = parse_typed_input_basic(c.input, c.ds);
    EXPECT_EQ(got.value, c.value) << "kind " << static_cast<int>(got.value.kind()) << " number "
                                  << got.value.number_value();
    EXPECT_EQ(got.number_format, c.format);
  }
}

// Trimming serves recognition only: " TRUE " is a boolean, but input that ends as text keeps its
// spaces. An apostrophe counts only as the very first character, and exactly one is removed, so
// "''5" gives '5 and " '12" is left whole. An error must be spelled in full, in any case.
TEST(TypedInput, EmptyApostropheBoolsAndErrors) {
  check({
      {"", Value(), kNone},
      {"   ", text("   "), kNone},
      {"'00123", text("00123"), kNone},
      {"'", text(""), kNone},
      {"''5", text("'5"), kNone},
      {" '12", text(" '12"), kNone},
      {"true", Value::boolean(true), kNone},
      {"False", Value::boolean(false), kNone},
      {" TRUE ", Value::boolean(true), kNone},
      {"\xC2\xA0true\xE2\x80\x83", Value::boolean(true), kNone},  // no-break space, em space
      {"#n/a", Value::error(CellError::NA), kNone},
      {" #DIV/0! ", Value::error(CellError::Div0), kNone},
      {"#getting_data", Value::error(CellError::GettingData), kNone},
      {"#NA", text("#NA"), kNone},
      {"hello", text("hello"), kNone},
      {" hello world ", text(" hello world "), kNone},
  });
}

// A sign may stand apart from its digits, but only one is taken. A bare or trailing decimal point
// is fine. "inf" and "nan" are text here although parse_decimal_token reads them, so the typed
// reading has a check of its own.
TEST(TypedInput, PlainNumbers) {
  check({
      {"5", num(5), kNone},
      {" 42 ", num(42), kNone},
      {"+5", num(5), kNone},
      {"- 5", num(-5), kNone},
      {"-0", num(0), kNone},
      {".5", num(0.5), kNone},
      {"5.", num(5), kNone},
      {"0.1", num(0.1), kNone},
      {"12", num(12), kNone},
      {"5-", text("5-"), kNone},
      {"0x10", text("0x10"), kNone},
      {"1 000", text("1 000"), kNone},
      {"--5", text("--5"), kNone},
      {"inf", text("inf"), kNone},
      {"nan", text("nan"), kNone},
  });
}

// The first group has one to three digits and each later one exactly three. "12,34" and "1234,567"
// therefore stay text and don't lose their commas. A decimal point is enough to ask for two
// decimals, even with no digit after it, as in "12,345.". A grouped number can't have an exponent.
TEST(TypedInput, ThousandsSeparators) {
  check({
      {"1,234", num(1234), "#,##0"},
      {"1,234.5", num(1234.5), "#,##0.00"},
      {"1,234,567", num(1234567), "#,##0"},
      {"-1,234", num(-1234), "#,##0"},
      {"12,345.", num(12345), "#,##0.00"},
      {"12,34", text("12,34"), kNone},
      {"1,2345", text("1,2345"), kNone},
      {",123", text(",123"), kNone},
      {"1,,234", text("1,,234"), kNone},
      {"1234,567", text("1234,567"), kNone},
      // Groups hold digits only.
      {"1,2e3", text("1,2e3"), kNone},
      {"1,234e3", text("1,234e3"), kNone},
      {"1,+23", text("1,+23"), kNone},
      {"1,23.", text("1,23."), kNone},
  });
}

// One sign is allowed, before or after the dollar sign, so "-$-5" is text. When several marks
// meet, the dollar format wins over percent, and percent wins over grouping and exponent: "1,000%"
// is 10 shown as 0%, and "1.5e3%" is 1500 / 100 = 15 shown as 0.00% because a point was typed.
TEST(TypedInput, DollarPercentAndExponent) {
  check({
      {"$1,234.50", num(1234.5), "\"$\"#,##0.00"},
      {"$5", num(5), "\"$\"#,##0"},
      {"$ 5", num(5), "\"$\"#,##0"},
      {"-$5", num(-5), "\"$\"#,##0"},
      {"$-5", num(-5), "\"$\"#,##0"},
      {"- $5", num(-5), "\"$\"#,##0"},
      {"($5)", num(-5), "\"$\"#,##0"},
      {"-$-5", text("-$-5"), kNone},
      {"$", text("$"), kNone},
      {"5$", text("5$"), kNone},
      {"50%", num(0.5), "0%"},
      {"12.5 %", num(0.125), "0.00%"},
      {"-50%", num(-0.5), "0%"},
      {"1,000%", num(10), "0%"},
      {"$50%", num(0.5), "\"$\"#,##0"},
      {"%", text("%"), kNone},
      {"5%%", text("5%%"), kNone},
      {"1e5", num(100000), "0.00E+00"},
      {"1.5E+3", num(1500), "0.00E+00"},
      {"2e-3", num(0.002), "0.00E+00"},
      {"1.5e3%", num(15), "0.00%"},
      {"e5", text("e5"), kNone},
      {"5e", text("5e"), kNone},
      {"5e+", text("5e+"), kNone},
  });
}

// A number past the largest double stays text, so what was typed is not lost, while one too small
// becomes 0. The exponent may itself be too long for an integer, so it can't be read into one
// without a range check. The row with 1.7976931348623157e308 is the largest finite double and must
// still read.
TEST(TypedInput, NumbersTooLargeStayText) {
  check({
      {"1e400", text("1e400"), kNone},
      {"-1e400", text("-1e400"), kNone},
      {"1.8e308", text("1.8e308"), kNone},
      {"1e99999999999999999999", text("1e99999999999999999999"), kNone},
      {std::string(400, '9'), text(std::string(400, '9')), kNone},
      {"1.7976931348623157e308", num(1.7976931348623157e308), "0.00E+00"},
      {"1e-400", num(0), "0.00E+00"},
      {"-1e-400", num(0), "0.00E+00"},
  });
}

// A literal with more digits than a double holds reads as the double nearest
// to the whole literal (the compiler's reading of the same C++ literal), not
// as its first 15 digits.
TEST(TypedInput, LongNumbersRoundToTheNearestDouble) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and the tie goes to the even one,
  // ...992. With a 1 twenty places after the point the literal lies just above the middle and must
  // give ...994. Reading therefore can't drop digits beyond a fixed count. In the percent row the
  // number is rounded first and divided by 100 after.
  check({
      {"12345678901234567", num(12345678901234567.0), kNone},
      {"99999999999999999", num(99999999999999999.0), kNone},
      {"0.123456789012345678", num(0.123456789012345678), kNone},
      {"123456789.123456789", num(123456789.123456789), kNone},
      {"1.23456789012345678e10", num(1.23456789012345678e10), "0.00E+00"},
      {"12,345,678,901,234,567", num(12345678901234567.0), "#,##0"},
      {"-9999999999999999.5%", num(-9999999999999999.5 / 100), "0.00%"},
      {"5.44999999999999999983", num(5.45), kNone},
      {"0.699999999999999999989", num(0.7), kNone},
      {"9007199254740993", num(9007199254740992.0), kNone},
      {"9007199254740993.00000000000000000001", num(9007199254740994.0), kNone},
  });
}

// Each pair of parentheses flips the sign, so one gives -5, two give 5 and "(-5)" gives 5. The
// rule covers times and dates as well as plain numbers, and the inner format is kept. A boolean or
// a word in parentheses is text, and so is an unequal number of brackets.
TEST(TypedInput, Parentheses) {
  check({
      {"(5)", num(-5), kNone},
      {"( 5 )", num(-5), kNone},
      {"((5))", num(5), kNone},
      {"(((5)))", num(-5), kNone},
      {"(5%)", num(-0.05), "0%"},
      {"(1,234.5)", num(-1234.5), "#,##0.00"},
      {"(-5)", num(5), kNone},
      {"(0)", num(0), kNone},
      {"(12:00)", num(-0.5), "h:mm"},
      {"(1/2/2024)", num(-serial(2024, 1, 2)), "m/d/yyyy"},
      {"(5", text("(5"), kNone},
      {"5)", text("5)"), kNone},
      {"()", text("()"), kNone},
      {"(()) ", text("(()) "), kNone},
      {"(TRUE)", text("(TRUE)"), kNone},
      {"(hello)", text("(hello)"), kNone},
  });
}

TEST(TypedInput, DeeplyNestedParenthesesUseNoStack) {
  // An even and an odd number of pairs show that each pair is counted: 100,000 flips leave 5 and
  // 100,001 leave -5. A call per pair could exhaust the stack at this depth.
  for (std::size_t pairs : {100'000u, 100'001u}) {
    const std::string typed = std::string(pairs, '(') + "5" + std::string(pairs, ')');
    const ParsedInput got = parse_typed_input_basic(typed, D1900);
    EXPECT_EQ(got.value, num(pairs % 2 == 0 ? 5 : -5));
    EXPECT_EQ(got.number_format, kNone);
  }
  // One closing bracket is missing, which can only be found after the other pairs are matched, and
  // the input must come back whole as text.
  const std::string unbalanced = std::string(100'000, '(') + "5" + std::string(99'999, ')');
  EXPECT_EQ(parse_typed_input_basic(unbalanced, D1900).value, text(unbalanced));
}

// The whole part is required, even as 0, because "1/2" alone reads as a date. Its sign covers the
// fraction too, so "-1 1/2" is -1.5 and not -0.5. A fraction above one is added as it is: 2 + 5/4
// = 3.25. A zero denominator leaves text.
TEST(TypedInput, Fractions) {
  check({
      {"0 1/2", num(0.5), "# ?/?"},
      {"1 3/4", num(1.75), "# ?/?"},
      {"1   3/4", num(1.75), "# ?/?"},
      {"-1 1/2", num(-1.5), "# ?/?"},
      {"--1 1/2", num(-1.5), "# ?/?"},
      {"2 5/4", num(3.25), "# ?/?"},
      {"1 1/0", text("1 1/0"), kNone},
      {"1 1/", text("1 1/"), kNone},
      {"1 1 /2", text("1 1 /2"), kNone},
      {"x 1/2", text("x 1/2"), kNone},
      {"inf 1/2", text("inf 1/2"), kNone},
      // Non-finite parts read, and the value becomes #NUM!.
      {"0 inf/1", Value::error(CellError::Num), "# ?/?"},
      {"0 1/nan", Value::error(CellError::Num), "# ?/?"},
  });
}

// With a mark the hour must be whole and from 1 to 12, where 12 am is 0 and 12 pm is 0.5. Without
// one it may have decimals, so 1.5:00 is an hour and a half. Minutes and seconds stay below 60.
// Hours may run to 9999, and from 24 on the format is [h]:mm:ss, since h would show only the
// remainder within a day.
TEST(TypedInput, Times) {
  check({
      {"12:30", num(hms(12, 30, 0)), "h:mm"},
      {"9:05:30 pm", num(hms(21, 5, 30)), "h:mm:ss AM/PM"},
      {"9:05:30", num(hms(9, 5, 30)), "h:mm:ss"},
      {"3p", num(0.625), "h:mm AM/PM"},
      {"3 P", num(0.625), "h:mm AM/PM"},
      {"10:15AM", num(hms(10, 15, 0)), "h:mm AM/PM"},
      {"12 am", num(0), "h:mm AM/PM"},
      {"12 pm", num(0.5), "h:mm AM/PM"},
      {"12:30 a", num(hms(0, 30, 0)), "h:mm AM/PM"},
      {"0:0:0.5", num(hms(0, 0, 0.5)), "h:mm:ss"},
      {"1.5:00", num(hms(1.5, 0, 0)), "h:mm"},
      {"25:00", num(hms(25, 0, 0)), "[h]:mm:ss"},
      {"24:00", num(1), "[h]:mm:ss"},
      {"9999:59:59", num(hms(9999, 59, 59)), "[h]:mm:ss"},
      {"nan:00", Value::error(CellError::Num), "h:mm"},
      {"13 pm", text("13 pm"), kNone},
      {"12.5 pm", text("12.5 pm"), kNone},
      {"12:60", text("12:60"), kNone},
      {"12:00:60", text("12:00:60"), kNone},
      {"-1:00", text("-1:00"), kNone},
      {"10000:00", text("10000:00"), kNone},
      {"1:2:3:4", text("1:2:3:4"), kNone},
      {"10:", text("10:"), kNone},
      {":30", text(":30"), kNone},
      {"inf:00", text("inf:00"), kNone},
      {"inf pm", text("inf pm"), kNone},
      {"am", text("am"), kNone},
      {"banana", text("banana"), kNone},
  });
}

// Numeric dates are month first unless they start with a four-digit year. With two parts, "1/2" is
// a day in the current year, while "5/2024" and "Mar-24" mean the first of that month. Two-digit
// years turn at 30: 29 is 2029 and 30 is 1930. Separators may be mixed and spaced. Serial 2958465,
// the last day of 9999, is the upper end, and input outside the range or the calendar stays text.
TEST(TypedInput, Dates) {
  const int year = current_year();
  check({
      {"1/2", num(serial(year, 1, 2)), "d-mmm"},
      {"1-2", num(serial(year, 1, 2)), "d-mmm"},
      {"12/31", num(serial(year, 12, 31)), "d-mmm"},
      {"3.4.5", num(serial(2005, 3, 4)), "m/d/yyyy"},
      {"5/2024", num(serial(2024, 5, 1)), "mmm-yy"},
      {"1/2/29", num(serial(2029, 1, 2)), "m/d/yyyy"},
      {"1/2/30", num(serial(1930, 1, 2)), "m/d/yyyy"},
      {"1/2/2024", num(serial(2024, 1, 2)), "m/d/yyyy"},
      {"01/02/2024", num(serial(2024, 1, 2)), "m/d/yyyy"},
      {"1.2.3", num(serial(2003, 1, 2)), "m/d/yyyy"},
      {"1/2/024", text("1/2/024"), kNone},  // a three-digit year is taken as typed
      {"1 / 2 / 2024", num(serial(2024, 1, 2)), "m/d/yyyy"},
      {"1/2-2024", num(serial(2024, 1, 2)), "m/d/yyyy"},
      {"2024-03-05", num(serial(2024, 3, 5)), "yyyy-mm-dd"},
      {"2024/3/5", num(serial(2024, 3, 5)), "yyyy-mm-dd"},
      {"5-Mar-24", num(serial(2024, 3, 5)), "d-mmm-yy"},
      {"5-march-2024", num(serial(2024, 3, 5)), "d-mmm-yy"},
      {"March 5, 2024", num(serial(2024, 3, 5)), "d-mmm-yy"},
      {"March 5, 2024,", num(serial(2024, 3, 5)), "d-mmm-yy"},
      {"5 March 2024", num(serial(2024, 3, 5)), "d-mmm-yy"},
      {"sept 5 2024", num(serial(2024, 9, 5)), "d-mmm-yy"},
      {"Sep 5 99", num(serial(1999, 9, 5)), "d-mmm-yy"},
      {"5-Mar", num(serial(year, 3, 5)), "d-mmm"},
      {"Mar-24", num(serial(2024, 3, 1)), "mmm-yy"},
      {"dec-2024", num(serial(2024, 12, 1)), "mmm-yy"},
      {"2/29/1900", num(60), "m/d/yyyy"},
      {"2/29/1900", text("2/29/1900"), kNone, D1904},
      {"1/1/1904", num(0), "m/d/yyyy", D1904},
      {"12/31/1903", text("12/31/1903"), kNone, D1904},
      {"12/31/9999", num(2958465), "m/d/yyyy"},
      {"1/1/10000", text("1/1/10000"), kNone},
      {"2/30", text("2/30"), kNone},
      {"13/5", text("13/5"), kNone},
      {"13/13/2024", text("13/13/2024"), kNone},
      {"31.02.2024", text("31.02.2024"), kNone},
      {"2024-02-30", text("2024-02-30"), kNone},
      {"1/2/3/4", text("1/2/3/4"), kNone},
      {"ma 5 2024", text("ma 5 2024"), kNone},
      {"Marc 5 2024 x", text("Marc 5 2024 x"), kNone},
      {"1/2/99999999999999999999", text("1/2/99999999999999999999"), kNone},
  });
}

// The joined format is m/d/yyyy h:mm whatever the date looked like and whether or not seconds or a
// mark were typed; the value still includes the seconds. Spaces separate date and time, in any
// number, but a tab does not. An hour of 25 runs into the next day.
TEST(TypedInput, DatesWithTimes) {
  check({
      {"1/2/2024 10:00 PM", num(serial(2024, 1, 2) + hms(22, 0, 0)), "m/d/yyyy h:mm"},
      {"1/2/2024   10:00  PM", num(serial(2024, 1, 2) + hms(22, 0, 0)), "m/d/yyyy h:mm"},
      {"2024-03-05 9:30", num(serial(2024, 3, 5) + hms(9, 30, 0)), "m/d/yyyy h:mm"},
      {"2024-03-05 9:30:15", num(serial(2024, 3, 5) + hms(9, 30, 15)), "m/d/yyyy h:mm"},
      {"March 5, 2024 9:30", num(serial(2024, 3, 5) + hms(9, 30, 0)), "m/d/yyyy h:mm"},
      {"5 March 2024 12 am", num(serial(2024, 3, 5)), "m/d/yyyy h:mm"},
      {"1/2/2024\t10:00", text("1/2/2024\t10:00"), kNone},
      {"1/2/2024 25:00", num(serial(2024, 1, 2) + hms(25, 0, 0)), "m/d/yyyy h:mm"},
      {"1/2/2024 10:00 PM x", text("1/2/2024 10:00 PM x"), kNone},
      {"2/30/2024 10:00", text("2/30/2024 10:00"), kNone},
  });
}

// The input has 20,000 places where a date could end and a time begin. A reader that tried the
// whole rest at each of them would do work that grows with the square of the length.
TEST(TypedInput, ManySpacesStayText) {
  std::string typed;
  for (int i = 0; i < 20'000; ++i) typed += "1/2 ";
  typed += "10:00";
  EXPECT_EQ(parse_typed_input_basic(typed, D1900).value, text(typed));
  // A long run of spaces is one gap, so this is still a date with a time.
  const std::string spaced = "1/2/2024" + std::string(50'000, ' ') + "10:00";
  EXPECT_EQ(parse_typed_input_basic(spaced, D1900).value, num(serial(2024, 1, 2) + hms(10, 0, 0)));
}

// This reading returns a number or nothing, and it hands out infinity and NaN where typed input
// turns them into #NUM!. Callers have to check for finite values themselves. Booleans, error names
// and a leading apostrophe give nothing, even if digits follow. The default variant reads dates in
// the 1900 system.
TEST(TypedInput, NumericText) {
  EXPECT_EQ(parse_numeric_text(" 50% ", D1900), 0.5);
  EXPECT_EQ(parse_numeric_text("(3)", D1900), -3);
  EXPECT_EQ(parse_numeric_text("1/1/1904", D1904), 0);
  EXPECT_EQ(parse_numeric_text_default("1/2/2024"), serial(2024, 1, 2));
  EXPECT_EQ(parse_numeric_text_default("0 inf/1"), std::numeric_limits<double>::infinity());
  // NaN is unequal to itself, so it needs isnan and not a comparison.
  EXPECT_TRUE(std::isnan(*parse_numeric_text_default("nan:00")));
  for (const char* none : {"", "TRUE", "#N/A", "abc", "1e400", "'5", "£5"}) {
    EXPECT_FALSE(parse_numeric_text_default(none).has_value()) << none;
  }
  const auto with_format = parse_number_with_format("1,234.5", D1900);
  ASSERT_TRUE(with_format);
  EXPECT_EQ(with_format->first, 1234.5);
  EXPECT_EQ(with_format->second, "#,##0.00");
}

// The token must match in full, with no spaces, commas or second sign. Unlike typed input, it
// accepts inf and nan, and 1e400 gives infinity instead of no result, so a caller that needs a
// finite number must test for one. A huge exponent does not decide alone: with a zero in front the
// result is 0. 3e-324 rounds to 5e-324, the smallest positive double.
TEST(TypedInput, DecimalToken) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"5", 5},          {"+5", 5},         {"-5", -5},          {".5", 0.5},      {"5.", 5},
      {"1.e5", 1e5},     {"1E-2", 0.01},    {"1e+2", 100},       {"Infinity", inf}, {"-INF", -inf},
      {"inf", inf},      {"1e400", inf},    {"-1e400", -inf},    {"1e-400", 0},    {"3e-324", 5e-324},
      {"0e99999999999999999999", 0},        {"1000e-99999999999999999999", 0},
      {"", std::nullopt}, {"+", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
      {"1e+", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"1,000", std::nullopt},
      {"0x10", std::nullopt}, {"nan(1)", std::nullopt}, {"infin", std::nullopt}, {"--5", std::nullopt},
      {"1.2.3", std::nullopt}, {"+-5", std::nullopt}, {".e5", std::nullopt}, {"e5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal_token(c.text), c.expected) << c.text;
  EXPECT_TRUE(std::isnan(*parse_decimal_token("NaN")));
  EXPECT_TRUE(std::isnan(*parse_decimal_token("-nan")));
}

// The full 64-bit range is read, and one step beyond it gives no result instead of wrapping. The
// lowest value has no positive counterpart, so it can't be read as a positive number and negated
// afterwards.
TEST(TypedInput, IntegerToken) {
  const struct {
    const char* text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"5", 5},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"5a", std::nullopt},
      {" 5", std::nullopt},
      {"5.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_integer_token(c.text), c.expected) << c.text;
}

// A month is any start of its English name from three letters up, in any case. Three letters tell
// the twelve names apart, whereas "ju" could be June or July. Letters after the full name or a
// trailing dot are refused.
TEST(TypedInput, MonthNames) {
  const struct {
    const char* word;
    std::optional<int> month;
  } cases[] = {{"Sep", 9},  {"sept", 9},  {"SEPTEMBER", 9}, {"mar", 3},          {"ma", std::nullopt},
               {"may", 5},  {"jun", 6},   {"jul", 7},       {"ju", std::nullopt}, {"janu", 1},
               {"dec", 12}, {"decembers", std::nullopt},    {"mar.", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_month_name(c.word), c.month) << c.word;
}

// The year is taken literally, so year 5 is invalid and is not completed to 2005; completing short
// years is the caller's task. Month and day are checked against the calendar, with 29 February
// 1900 let through as serial 60 in the 1900 system only.
TEST(TypedInput, ValidDateSerial) {
  EXPECT_EQ(valid_date_serial(D1900, 1900, 2, 29), 60);
  EXPECT_EQ(valid_date_serial(D1900, 2024, 3, 5), 45356);
  EXPECT_EQ(valid_date_serial(D1904, 1904, 1, 1), 0);
  const struct {
    DateSystem ds;
    std::int64_t y, m, d;
  } invalid[] = {{D1904, 1900, 2, 29}, {D1900, 1899, 12, 31}, {D1900, 2024, 2, 30}, {D1900, 2024, 0, 1},
                 {D1900, 2024, 13, 1}, {D1900, 2024, 1, 0},   {D1904, 1903, 12, 31}, {D1900, 10000, 1, 1},
                 {D1900, 2023, 2, 29}, {D1900, 5, 1, 1}};
  for (const auto& c : invalid) EXPECT_FALSE(valid_date_serial(c.ds, c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
}

TEST(TypedInput, CurrentYearFollowsTheClock) {
  // The clock is read here before current_year() reads it, so the year below can be equal or one
  // later, but not earlier.
  const double millis = *now_unix_millis();
  // A day has 86,400,000 milliseconds, and rounding down gives the count of whole days since 1
  // January 1970 that civil_from_days turns into a year.
  const auto expected = civil_from_days(static_cast<std::int64_t>(std::floor(millis / 86'400'000.0))).year;
  const int year = current_year();
  EXPECT_TRUE(year == expected || year == expected + 1);  // a new year may start between the two reads
  EXPECT_GE(year, 2024);
}

// The two flags tell the caller which parts were typed, which the fraction can't show: 9:05 and
// 9:05:00 have the same value but need different formats. A bare "12" is no time, because it has
// neither a colon nor a mark.
TEST(TypedInput, TimeOfDayFlags) {
  const auto t = parse_time_of_day(" 9:05:30 PM ");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->fraction, hms(21, 5, 30));
  EXPECT_TRUE(t->has_seconds);
  EXPECT_TRUE(t->has_ampm);
  EXPECT_FALSE(parse_time_of_day("12"));
  EXPECT_FALSE(parse_time_of_day(""));
}

}  // namespace
}  // namespace typed_input_test
}  // namespace tabloom::core
