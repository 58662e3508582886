// Series detection and extension: number trends, dates by months, list
// entries and their case, numbered texts with widths, ordinals and
// quarters, and the calendar steps of month and working-day series.
#include "engine/fill/internal/fill_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../support/show_value.h"
#include "core/date.h"

namespace tabloom::engine {
namespace fill_pattern_test {
namespace {

using core::DateSystem;
using core::Value;
using test_support::show;

// Calls the pattern functions directly, with no engine or workbook. Short texts are turned into a
// line of source cells, a pattern is detected from that line, and the values beyond its edge are
// rendered back to text for comparison. The later tests take the building blocks one at a time:
// numbered texts, ordinal endings, rounding, and month and weekday steps. Dates travel as serial
// numbers in the 1900 system and are read back as year-month-day.
constexpr DateSystem kDs = DateSystem::D1900;

// The date must exist in the calendar, because the optional is dereferenced without a check.
double serial(int y, int m, int d) { return *core::date_to_serial(kDs, y, m, d); }

// Shows the day alone, so a time of day in the serial does not appear in the result.
std::string ymd(double s) {
  const std::optional<core::DateTimeParts> p = core::serial_to_datetime(kDs, s);
  if (!p) return "<no date>";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p->year, p->month, p->day);
  return buf;
}

// Tries blank, boolean, date, number and then text. Without the date branch "2024-01-31" would end
// up as text, since strtod stops at the first hyphen.
Value parse_cell(const std::string& text) {
  if (text.empty()) return Value();
  if (text == "TRUE") return Value::boolean(true);
  // Checks the shape alone; std::stoi throws if the year, month or day part does not start with a
  // number.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    return Value::number(
        serial(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))));
  }
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  if (end != text.c_str() && *end == '\0') return Value::number(x);
  return Value::text(text);
}

std::vector<FillSourceCell> line_of(const std::vector<std::string>& texts) {
  std::vector<FillSourceCell> out;
  for (std::uint32_t i = 0; i < texts.size(); ++i) {
    FillSourceCell c{i, 0, std::nullopt};
    // An empty string leaves the cell missing, which is how a gap in the source line is written.
    if (!texts[i].empty()) c.cell = model::Cell::from_value(parse_cell(texts[i]));
    out.push_back(std::move(c));
  }
  return out;
}

// The values 1..k steps on, as dates when the format is a date format.
std::vector<std::string> continue_line(const SeriesPattern& p, bool forward, int k, bool dates) {
  std::vector<std::string> out;
  // Steps are counted from 1, the first cell past the source, and each value is asked for by its
  // distance, not derived from the value before it.
  for (int n = 1; n <= k; ++n) {
    const std::optional<Value> v = series_value(p, kDs, static_cast<std::uint64_t>(n), forward);
    if (!v) {
      out.push_back("<none>");
    } else if (dates && v->is_number()) {
      out.push_back(ymd(v->number_value()));
    } else {
      out.push_back(show(*v));
    }
  }
  return out;
}

// The number format is an input to detection: a lone 7 gives no pattern under General but steps by
// one hour, 1/24, under h:mm.
struct SeriesCase {
  std::vector<std::string> source;
  std::string format;
  bool forward;
  std::vector<std::string> expected;  // empty: no pattern
};

TEST(FillPatternTest, DetectsAndContinuesSeries) {
  // Numbers follow a least-squares line: 2, 4, 7 has mean 4.3333 and slope 2.5, so the next value
  // is 4.3333 + 2 * 2.5 = 9.3333. Dates sharing a day of the month step by months; January 31 to
  // February 29 does not, so it steps by 29 days. Wed to Mon is five days forward, giving Sat.
  // "Qtr 7" is no quarter and counts on as a numbered text, and "Item 2" going back passes 0 and
  // climbs again without a minus sign.
  const std::vector<SeriesCase> cases = {
      {{"1", "2"}, "General", true, {"3", "4", "5"}},
      {{"1", "2"}, "General", false, {"0", "-1", "-2"}},
      {{"2", "4", "7"}, "General", true, {"9.33333333333333", "11.8333333333333"}},
      {{"1", "3", "4"}, "General", true, {"5.66666666666667"}},
      {{"0.1", "0.2"}, "General", true, {"0.3", "0.4"}},
      {{"7"}, "General", true, {}},
      {{"7"}, "h:mm", true, {"7.04166666666667", "7.08333333333333"}},
      {{"2024-01-31"}, "yyyy-mm-dd", true, {"2024-02-01", "2024-02-02"}},
      {{"2024-01-31", "2024-02-29"}, "yyyy-mm-dd", true, {"2024-03-29", "2024-04-27"}},
      {{"2024-01-15", "2024-03-15"}, "yyyy-mm-dd", true, {"2024-05-15", "2024-07-15"}},
      {{"2024-01-15", "2024-03-15"}, "yyyy-mm-dd", false, {"2023-11-15", "2023-09-15"}},
      {{"2024-01-31", "2024-03-31"}, "d/m/yyyy", true, {"2024-05-31", "2024-07-31"}},
      {{"jan", "feb"}, "General", true, {"\"Mar\"", "\"Apr\""}},
      {{"JAN", "FEB"}, "General", true, {"\"MAR\"", "\"APR\""}},
      {{"Wed", "Mon"}, "General", true, {"\"Sat\"", "\"Thu\""}},
      {{"Sat"}, "General", true, {"\"Sun\"", "\"Mon\""}},
      {{"Sunday"}, "General", false, {"\"Saturday\"", "\"Friday\""}},
      {{"november"}, "General", true, {"\"December\"", "\"January\""}},
      {{"Q3", "Q4"}, "General", true, {"\"Q1\"", "\"Q2\""}},
      {{"Qtr 3", "Qtr 4"}, "General", true, {"\"Qtr 1\"", "\"Qtr 2\""}},
      {{"Quarter 1"}, "General", false, {"\"Quarter 4\"", "\"Quarter 3\""}},
      {{"Qtr 7"}, "General", true, {"\"Qtr 8\""}},
      {{"Item 009", "Item 010"}, "General", true, {"\"Item 011\"", "\"Item 012\""}},
      {{"Item 9", "Item 10"}, "General", true, {"\"Item 11\""}},
      {{"Item 2"}, "General", false, {"\"Item 1\"", "\"Item 0\"", "\"Item 1\""}},
      {{"1st"}, "General", true, {"\"2nd\"", "\"3rd\"", "\"4th\""}},
      {{"Room 12b"}, "General", true, {"\"Room 13b\""}},
      {{"Item 1", "Thing 2"}, "General", true, {}},
      {{"a1", "b"}, "General", true, {}},
      {{"1", "", "3"}, "General", true, {}},
      {{"1", "x"}, "General", true, {}},
      {{"TRUE"}, "General", true, {}},
  };
  for (const SeriesCase& c : cases) {
    const std::vector<FillSourceCell> line = line_of(c.source);
    const SeriesPattern p = detect_series_pattern(line, {}, kDs, c.format);
    const std::string label = ::testing::PrintToString(c.source) + " " + c.format;
    // An empty expectation means that detection itself must find nothing, so no value is asked
    // for.
    if (c.expected.empty()) {
      EXPECT_TRUE(is_none(p)) << label;
      continue;
    }
    // The format decides how results are read: h:mm is not a date format, so its values are
    // compared as plain numbers.
    const bool dates = is_date_format_code(c.format);
    EXPECT_EQ(continue_line(p, c.forward, static_cast<int>(c.expected.size()), dates), c.expected) << label;
  }
}

TEST(FillPatternTest, CustomListsComeFirstAndAFormulaStopsDetection) {
  // "jan" is also a built-in month name; the custom list is used first, so "mid" follows and not
  // "Feb", and the list wraps from "end" to "jan".
  const FillLists custom = {{"jan", "mid", "end"}};
  const SeriesPattern p = detect_series_pattern(line_of({"jan"}), custom, kDs, "General");
  EXPECT_EQ(continue_line(p, true, 3, false), (std::vector<std::string>{"\"mid\"", "\"end\"", "\"jan\""}));

  std::vector<FillSourceCell> line = line_of({"1", "2"});
  // The values 1 and 2 would form a series; a formula in one of the cells is enough to prevent it.
  line[1].cell = model::Cell::with_formula(model::SavedFormula::from_text("=1+1"));
  EXPECT_TRUE(is_none(detect_series_pattern(line, {}, kDs, "General")));
}

TEST(FillPatternTest, AlternateCountsOnlyALoneStoredNumber) {
  // The monostate stands for no detected pattern. A lone 5 then counts up by 1.
  EXPECT_EQ(continue_line(alternate_pattern(std::monostate{}, line_of({"5"})), true, 2, false),
            (std::vector<std::string>{"6", "7"}));
  // A run that is a series is repeated instead.
  const std::vector<FillSourceCell> two = line_of({"1", "2"});
  EXPECT_TRUE(is_none(alternate_pattern(detect_series_pattern(two, {}, kDs, "General"), two)));
  const std::vector<FillSourceCell> date = line_of({"2024-01-31"});
  // A lone date already counts by days, so the alternate is to repeat it.
  EXPECT_TRUE(is_none(alternate_pattern(detect_series_pattern(date, {}, kDs, "yyyy-mm-dd"), date)));
  EXPECT_TRUE(is_none(alternate_pattern(std::monostate{}, line_of({"x"}))));
}

TEST(FillPatternTest, NumberedStepsThatOverflowGiveNoValue) {
  // Both large numbers are one below the top of the signed 64-bit range. The first step lands on
  // the maximum, and the second would overflow and must give no value instead of wrapping.
  const SeriesPattern p = NumberedPattern{"n", "", 9223372036854775806, 9223372036854775806, 1, 1};
  EXPECT_EQ(continue_line(p, true, 2, false),
            (std::vector<std::string>{"\"n9223372036854775807\"", "<none>"}));
}

TEST(FillPatternTest, ParsesNumberedTexts) {
  struct Case {
    std::string text;
    std::optional<NumberedText> expected;
  };
  // The last run of digits is the number, so "a1b22c" splits into "a1b", 22 and "c". The width is
  // the digit count when there is a leading zero, 3 for "007", and otherwise 1. Twenty nines do
  // not fit in 64 bits, so that text counts as having no number.
  const std::vector<Case> cases = {
      {"Item 007", NumberedText{"Item ", "", 7, 3}},
      {"Room 12b", NumberedText{"Room ", "b", 12, 1}},
      {"0", NumberedText{"", "", 0, 1}},
      {"a1b22c", NumberedText{"a1b", "c", 22, 1}},
      {"\xC3\xA9t\xC3\xA9 05", NumberedText{"\xC3\xA9t\xC3\xA9 ", "", 5, 2}},
      {"no digits", std::nullopt},
      {"x99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_numbered_text(c.text), c.expected) << c.text;
}

TEST(FillPatternTest, FixesOrdinalSuffixes) {
  struct Case {
    std::uint64_t k;
    std::string suffix;
    std::string expected;
  };
  // Numbers ending in 11, 12 or 13 take "th", so 112 does too, while 21 takes "st". An ending
  // changes when no letter follows it: "st place" is corrected and "stx" is left as it is.
  // Capitals are kept when both letters have them; the mixed "St" becomes "nd".
  const std::vector<Case> cases = {
      {2, "st", "nd"},  {3, "th", "rd"},  {4, "st", "th"},    {11, "st", "th"},
      {12, "nd", "th"}, {13, "rd", "th"}, {21, "th", "st"},   {112, "nd", "th"},
      {2, "ST", "ND"},  {2, "St", "nd"},  {2, "stx", "stx"},  {2, "st place", "nd place"},
      {2, "s", "s"},    {2, "ab", "ab"},  {22, "th!", "nd!"},
  };
  for (const Case& c : cases) EXPECT_EQ(fix_ordinal_suffix(c.k, c.suffix), c.expected) << c.k << c.suffix;
}

TEST(FillPatternTest, RoundsTo15SignificantDigits) {
  // Exact equality is intended: the sum in binary is slightly above 0.3, and rounding must land on
  // the same double as the literal.
  EXPECT_EQ(to_15_significant_digits(0.1 + 0.2), 0.3);
  EXPECT_EQ(to_15_significant_digits(-(0.1 + 0.2)), -0.3);
  EXPECT_DOUBLE_EQ(to_15_significant_digits(1234567890123456789.0), 1234567890123460000.0);
  EXPECT_EQ(to_15_significant_digits(0.0), 0.0);
  // Infinity passes through unchanged, as zero does.
  EXPECT_TRUE(std::isinf(to_15_significant_digits(INFINITY)));
  // The smallest positive double must survive and not collapse to 0.
  EXPECT_EQ(to_15_significant_digits(5e-324), 5e-324);
}

TEST(FillPatternTest, AddsMonthsFromTheAnchor) {
  struct Case {
    std::string from;
    std::int64_t k;
    std::string expected;
  };
  // A day missing from the target month moves to that month's last day. Counting from the anchor
  // keeps the 31st: January 31 plus two months is March 31, although one month gave February 29.
  // Steps outside the supported calendar give no date.
  const std::vector<Case> cases = {
      {"2024-01-31", 1, "2024-02-29"}, {"2024-01-31", 2, "2024-03-31"},   {"2024-01-31", 3, "2024-04-30"},
      {"2023-01-31", 1, "2023-02-28"}, {"2024-03-15", -14, "2023-01-15"}, {"2024-02-29", 12, "2025-02-28"},
      {"1900-01-15", -1, "<none>"},    {"9999-12-01", 1, "<none>"},
  };
  for (const Case& c : cases) {
    const std::optional<double> s = add_months(kDs, parse_cell(c.from).number_value(), c.k);
    EXPECT_EQ(s ? ymd(*s) : "<none>", c.expected) << c.from << " " << c.k;
  }
  // A negative serial has no date to start from.
  EXPECT_FALSE(add_months(kDs, -1, 1));
  // A whole day: the time of day is dropped.
  EXPECT_EQ(*add_months(kDs, serial(2024, 1, 10) + 0.5, 1), serial(2024, 2, 10));
}

TEST(FillPatternTest, StepsWorkingDays) {
  struct Case {
    std::string from;
    double step;
    std::string expected;
  };
  // 2024-03-01 is a Friday.
  const std::vector<Case> cases = {
      {"2024-03-01", 1, "2024-03-04"},     {"2024-03-04", -1, "2024-03-01"},
      {"2024-03-02", 1, "2024-03-04"},     {"2024-03-03", -1, "2024-03-01"},
      {"2024-03-02", -1, "2024-03-01"},    {"2024-03-06", 5, "2024-03-13"},
      {"2024-03-06", 7, "2024-03-15"},     {"2024-03-06", 0.7, "2024-03-06"},
      {"2024-03-06", -12.9, "2024-02-19"},
  };
  // Weekends are not counted: from Wednesday March 6, five steps reach Wednesday March 13 and
  // seven reach Friday March 15. From a Saturday, one step forward lands on Monday and one back on
  // Friday. The step is cut toward zero, so 0.7 stays put and -12.9 moves 12 working days back to
  // February 19.
  for (const Case& c : cases) {
    const std::optional<double> s = add_weekdays(kDs, parse_cell(c.from).number_value(), c.step);
    EXPECT_EQ(s ? ymd(*s) : "<none>", c.expected) << c.from << " " << c.step;
  }
  // Unlike add_months, the time of day is kept here.
  EXPECT_EQ(*add_weekdays(kDs, serial(2024, 3, 1) + 0.25, 1), serial(2024, 3, 4) + 0.25);
  EXPECT_FALSE(add_weekdays(kDs, serial(9999, 12, 31), 1));
  // A step far too large for the calendar must also come back without a value.
  EXPECT_FALSE(add_weekdays(kDs, serial(2024, 3, 1), 1e300));
}

TEST(FillPatternTest, DateFormatTest) {
  struct Case {
    std::string code;
    bool date;
  };
  // Lowercase d, m and y mark a date, so "DD/MM" does not count. "mm:ss" counts through its m,
  // while a format with h, bracketed or not, does not. The d in "[Red]" must not be taken for a
  // day.
  const std::vector<Case> cases = {{"yyyy-mm-dd", true},
                                   {"d", true},
                                   {"mm:ss", true},
                                   {"h:mm", false},
                                   {"0.00", false},
                                   {"General", false},
                                   {"DD/MM", false},
                                   {"[h]:mm:ss", false},
                                   // Colours, conditions, locale tags, literal text and
                                   // escaped characters are not date letters.
                                   {"[Red]0.00", false},
                                   {"[Red][<=100]0;[Blue]0", false},
                                   {"0.0 \"days\"", false},
                                   {"0\\d", false},
                                   {"[$-F800]dddd", true},
                                   {"[Green]yyyy", true}};
  for (const Case& c : cases) EXPECT_EQ(is_date_format_code(c.code), c.date) << c.code;
}

}  // namespace
}  // namespace fill_pattern_test
}  // namespace tabloom::engine
