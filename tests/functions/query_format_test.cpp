// The QUERY format patterns: keep, logical words, date patterns and number
// patterns of up to three sections, with the values each takes and refuses.
#include "functions/internal/query_format.h"

#include "query_test_util.h"

namespace tabloom::functions {
namespace query_format_test {
namespace {

using namespace query_testing;

// One pattern applied to one value. The expectation is a formatted value, or an error cell when
// the pattern or the value is refused.
struct Case {
  const char* pattern;
  Value value;
  Value expected;
};

// What a null gives depends on the pattern: "@" returns it unchanged, date and number patterns
// give an empty text, and a pair of logical words refuses it with #VALUE!.
TEST(QueryFormatTest, Patterns) {
  // Halves round to the even digit: 2.5 gives "2", 3.5 gives "4" and 0.125 gives "0.12". A date
  // ignores the time of day, so 45322.99 is still 31 January. A percent pattern multiplies by 100
  // first, so 1e307 overflows to #NUM!. A negative number in the second section loses its minus
  // sign, as its parentheses show it. Each section must be valid even if the value does not use
  // it: "0;(1)" is refused for 1.
  const Case cases[] = {
      // Keep.
      {"@", txt("x"), txt("x")},
      {"@", Value(), Value()},
      {"@", err(CellError::NA), err(CellError::NA)},
      // Logical words.
      {"yes:no", boolean(true), txt("yes")},
      {"yes:no", boolean(false), txt("no")},
      {"yes:no", Value(), kValue},
      {"yes:no", num(1), kValue},
      {"yes:", boolean(true), kValue},
      {":no", boolean(true), kValue},
      {"a:b:c", boolean(true), kValue},
      {"a:b;c", boolean(true), kValue},
      {"yes", boolean(true), kValue},
      {"0", boolean(true), kValue},
      // Dates (serial 45322 is 2024-01-31 in the 1900 system).
      {"yyyy-MM-dd", num(45322), txt("2024-01-31")},
      {"yyyy-MM-dd", num(45322.99), txt("2024-01-31")},
      {"d MMMM yy", num(45322), txt("31 January 24")},
      {"MMM d, yyyy", num(45322), txt("Jan 31, 2024")},
      {"dd/M/yyyy", num(45328), txt("06/2/2024")},
      {"yy.MM.dd", num(36528), txt("00.01.03")},
      {"yyyy-MM-dd", Value(), txt("")},
      {"yyyy-MM-dd", txt("2024-01-31"), kValue},
      {"yyyy-MM-dd", num(-1), kNum},
      {"yyyy-MM-dd", num(2958466), kNum},
      {"yyy-MM-dd", num(45322), kValue},
      {"MM/dd", num(45322), kValue},
      {"yyyy-MM-dd-d", num(45322), kValue},
      {"yyyy-MMMMM-dd", num(45322), kValue},
      {"yyyy-MM-ddd", num(45322), kValue},
      {"yyyy:MM:dd", num(45322), kValue},
      // Numbers.
      {"#,##0.00", num(1234567.891), txt("1,234,567.89")},
      {"#,##0", num(123), txt("123")},
      {"#,##0", num(1234), txt("1,234")},
      {"#,##0", num(-123456), txt("-123,456")},
      {"$0", num(-5), txt("-$5")},
      {"$#,##0.00", num(1234.5), txt("$1,234.50")},
      {"0.0%", num(0.125), txt("12.5%")},
      {"0%", num(-0.5), txt("-50%")},
      {"0", num(2.5), txt("2")},
      {"0", num(3.5), txt("4")},
      {"0.00", num(0.125), txt("0.12")},
      {"0.00", num(-0.001), txt("-0.00")},
      {"0.000000", num(1.0 / 3.0), txt("0.333333")},
      {"0.0000000", num(1), kValue},
      {"0.", num(1), kValue},
      {"00", num(1), kValue},
      {"0.0x", num(1), kValue},
      {"%", num(1), kValue},
      {"0", Value(), txt("")},
      {"0", txt("1"), kValue},
      {"0", boolean(true), kValue},
      {"0%", num(1e307), kNum},
      // Sections: negatives in parentheses, zero.
      {"0.00;(0.00)", num(-3), txt("(3.00)")},
      {"0.00;(0.00)", num(3), txt("3.00")},
      {"#,##0;(#,##0)", num(-1234), txt("(1,234)")},
      {"0;(0);-", num(0), txt("-")},
      {"0;(0);\"-\"", num(0), txt("-")},
      {"0;(0);0.00", num(0), txt("0.00")},
      {"0;(0);0.00", num(-2), txt("(2)")},
      {"0;(0);x", num(0), kValue},
      {"0;(1)", num(1), kValue},
      {";()", num(1), kValue},
      {"0;(0);-;-", num(1), kValue},
  };
  for (const Case& c : cases) {
    FunctionResult got = format_query_value(c.pattern, c.value, false);
    // Turns a refusal into an error cell, so that one comparison covers both results and errors.
    const Value v = got.ok() ? got.value() : Value::error(got.error());
    EXPECT_EQ(v, c.expected) << c.pattern << " on " << show(c.value) << " gave " << show(v);
  }
}

TEST(QueryFormatTest, DatePatternsInThe1904System) {
  // Serial 0 of the 1904 system is 1904-01-01; serial 60 of the 1900 system
  // is the fictitious 29 February 1900.
  EXPECT_EQ(format_query_value("yyyy-MM-dd", num(0), true).value(), txt("1904-01-01"));
  // The formatter writes this day out, whereas the year and day functions give a null for the same
  // serial and a date literal of that day is refused.
  EXPECT_EQ(format_query_value("yyyy-MM-dd", num(60), false).value(), txt("1900-02-29"));
}

TEST(QueryFormatTest, DatePatternLength) {
  // Eight pattern letters and 56 spaces make 64 characters, the longest accepted pattern. The next
  // check adds one space and expects #VALUE!.
  const std::string fill(64 - 8, ' ');
  EXPECT_TRUE(parse_date_pattern("yyyyMMdd" + fill).ok());
  EXPECT_EQ(parse_date_pattern("yyyyMMdd" + fill + " ").error(), CellError::Value);
  EXPECT_EQ(parse_date_pattern("").error(), CellError::Value);
}

TEST(QueryFormatTest, NumberSections) {
  struct SectionCase {
    const char* text;
    // Left empty where the text is not a valid section and parsing must fail.
    std::optional<QueryNumberPattern> expected;
  };
  // The first field is the number of decimals, from 0 to 6. The symbols have fixed places, so "%0"
  // and "0$" are refused, and a point needs at least one digit after it.
  const SectionCase cases[] = {
      {"0", QueryNumberPattern{0, false, false, false}},
      {"$#,##0.000%", QueryNumberPattern{3, true, true, true}},
      {"0.000000", QueryNumberPattern{6, false, false, false}},
      {"%0", std::nullopt},
      {"0$", std::nullopt},
      {"#,##0.", std::nullopt},
      {"#0", std::nullopt},
      {"", std::nullopt},
  };
  for (const SectionCase& c : cases) {
    ArgResult<QueryNumberPattern> got = parse_number_pattern(c.text);
    if (c.expected) {
      // An assertion, not an expectation, because the next line reads the value, which exists only
      // on success.
      ASSERT_TRUE(got.ok()) << c.text;
      EXPECT_EQ(got.value(), *c.expected) << c.text;
    } else {
      EXPECT_FALSE(got.ok()) << c.text;
    }
  }
}

}  // namespace
}  // namespace query_format_test
}  // namespace tabloom::functions
