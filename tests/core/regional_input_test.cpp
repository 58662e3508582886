// Regional typed input: regional words, currencies, dates, numbers and the
// canonical number text, with the fall-back to the en-US reading.
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/region.h"
#include "core/typed_input.h"
#include "core/unicode.h"

namespace tabloom::core {
namespace regional_input_test {
namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double. Two
// different finite doubles therefore never print alike, and comparing these texts is as strict as
// comparing the numbers. No terminator is written, so the end pointer bounds the string.
std::string number_text(double x) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
  return std::string(buf, end);
}

// A readable form of a result, so that a failing case shows what it got.
std::string describe(const ParsedInput& r) {
  std::string out;
  const Value& v = r.value;
  if (v.is_empty()) out = "Empty";
  if (v.is_number()) out = "Number " + number_text(v.number_value());
  if (v.is_text()) out = "Text \"" + std::string(v.text_value()) + "\"";
  if (v.is_bool()) out = v.bool_value() ? "Bool true" : "Bool false";
  if (v.is_error()) out = "Error " + std::string(as_str(v.error_value()));
  // The format becomes part of the text, so one string comparison covers kind, value and format,
  // and a format that should be absent shows up as a difference.
  if (r.number_format) out += " [" + *r.number_format + "]";
  return out;
}

ParsedInput num(double x, std::optional<std::string> format = std::nullopt) {
  return ParsedInput{Value::number(x), std::move(format)};
}
ParsedInput text(std::string_view s) { return ParsedInput{Value::text(s), std::nullopt}; }
ParsedInput boolean(bool b) { return ParsedInput{Value::boolean(b), std::nullopt}; }

// The result is dereferenced without a check, so pass only dates that exist in the given date
// system.
double serial(std::int64_t y, std::int64_t m, std::int64_t d, DateSystem ds = DateSystem::D1900) {
  return *date_to_serial(ds, y, m, d);
}

// An expected result without a format is a demand too: the reading must then carry none.
struct Case {
  Region region;
  std::string input;
  ParsedInput expected;
};

// One date system serves the whole table, so rows for the 1904 system need a call of their own.
// Both sides go through describe, which makes numbers match exactly and not within a tolerance.
void check(const std::vector<Case>& cases, DateSystem ds = DateSystem::D1900) {
  for (const Case& c : cases) {
    EXPECT_EQ(describe(parse_typed_input(c.input, ds, c.region)), describe(c.expected))
        << tag(c.region) << " \"" << c.input << '"';
  }
}

// The English words work in each region, while a local word works only in its own: "істина" is
// plain text in es-ES. The word must also be the whole text, so a time after "verdadero" leaves
// the input as text.
TEST(RegionalInput, TrueAndFalseWords) {
  std::vector<Case> cases;
  for (Region r : all_regions()) {
    cases.push_back({r, " TRUE ", boolean(true)});
    cases.push_back({r, "false", boolean(false)});
  }
  cases.push_back({Region::EsES, "verdadero", boolean(true)});
  cases.push_back({Region::EsES, " Falso ", boolean(false)});
  cases.push_back({Region::UkUA, "істина", boolean(true)});
  cases.push_back({Region::UkUA, "ХИБНІСТЬ", boolean(false)});
  cases.push_back({Region::DeDE, "verdadero", text("verdadero")});
  cases.push_back({Region::EsES, "істина", text("істина")});
  cases.push_back({Region::EsES, "verdadero 10:00", text("verdadero 10:00")});
  check(cases);
}

// The symbol must stand on the region's side of the amount, with or without a space. Decimals
// appear in the format only when they were typed: "5 €" gives #,##0 and "1,5 €" gives #,##0.00. A
// sign goes between a leading symbol and the digits, so "£-5" reads and "-£5" does not. A percent
// sign still divides by 100, but the currency format wins. In en-IN a symbol makes the 3-2
// grouping strict, because the en-US rules that would take 1,234,567 don't know the rupee sign.
TEST(RegionalInput, Currencies) {
  check({
      {Region::DeDE, "1,5 €", num(1.5, "#,##0.00 \"€\"")},
      {Region::DeDE, "5 €", num(5, "#,##0 \"€\"")},
      {Region::DeDE, "1.234,50€", num(1234.5, "#,##0.00 \"€\"")},
      {Region::DeDE, "-5 €", num(-5, "#,##0 \"€\"")},
      {Region::DeDE, "€ 5", text("€ 5")},  // wrong side
      {Region::NlNL, "€ 1.234,5", num(1234.5, "\"€\" #,##0.00")},
      {Region::DeCH, "CHF 1'234.50", num(1234.5, "\"CHF\" #,##0.00")},
      {Region::DeCH, "CHF 1’234.50", num(1234.5, "\"CHF\" #,##0.00")},
      {Region::DeCH, "CHF 1'234,50", text("CHF 1'234,50")},  // Swiss amounts take '.'
      {Region::FrCH, "12.5 CHF", num(12.5, "#,##0.00 \"CHF\"")},
      {Region::EnIN, "₹12,34,567", num(1234567, "\"₹\" #,##,##0")},
      {Region::EnIN, "₹ 1,234.5", num(1234.5, "\"₹\" #,##,##0.00")},
      {Region::EnIN, "₹1,234,567", text("₹1,234,567")},
      {Region::EnGB, "£-5", num(-5, "\"£\" #,##0")},
      {Region::EnGB, "-£5", text("-£5")},
      {Region::EnGB, "£", text("£")},
      {Region::EnGB, "£ 50%", num(0.5, "\"£\" #,##0")},
      {Region::PtBR, "R$ 1.234,56", num(1234.56, "\"R$\" #,##0.00")},
      {Region::RuRU, "1 234 ₽", num(1234, "#,##0 \"₽\"")},
      {Region::CsCZ, "99,90 Kč", num(99.9, "#,##0.00 \"Kč\"")},
      {Region::JaJP, "¥1,000", num(1000, "\"¥\" #,##0")},
      {Region::KoKR, "₩500", num(500, "\"₩\" #,##0")},
      {Region::ZhTW, "NT$ 30", num(30, "\"NT$\" #,##0")},
      {Region::UkUA, "100 грн.", num(100, "#,##0 \"грн\"")},
      {Region::UkUA, "100₴", num(100, "#,##0 \"грн\"")},
      {Region::UkUA, "1 234,5 грн", num(1234.5, "#,##0.00 \"грн\"")},
      {Region::EnUS, "$1,234.50", num(1234.5, "\"$\"#,##0.00")},  // the en-US rules
  });
}

// The region's reading comes first and the en-US one after it, so an input the region has no form
// for can still turn out month first. In en-GB "1/2/2024" is 1 February, but "5/3/2" is 3 May
// 2002. A two-digit year stays text, as does a day that the month lacks. fr-FR does not date with
// '.', so "1.2.2024" falls through to 2 January there, while de-DE reads 1 February.
TEST(RegionalInput, DayFirstDates) {
  const double feb1 = serial(2024, 2, 1);
  // Inputs without a year take the current one, so their expected serial has to be worked out at
  // run time.
  const std::int32_t year = current_year();
  // In de-DE the digit groups decide between number and date: "1.234.567" has groups of three and
  // is a number, "1.2.2024" has not and is a date. ko-KR shows that reading order and display are
  // separate, since "05-03-2024" is read day first and shown as yyyy-mm-dd. Serial 60 is 29
  // February 1900, a day that the 1900 date system counts although the calendar never had it.
  check({
      {Region::EnGB, "1/2/2024", num(feb1, "dd/mm/yyyy")},
      {Region::EnGB, " 01/02/2024 ", num(feb1, "dd/mm/yyyy")},
      {Region::EnGB, "29/2/1900", num(60, "dd/mm/yyyy")},
      {Region::EnGB, "5/3/24", text("5/3/24")},
      {Region::EnGB, "31/02/2024", text("31/02/2024")},
      {Region::EnGB, "5/3/2", num(serial(2002, 5, 3), "m/d/yyyy")},
      {Region::EnGB, "1/2", num(serial(year, 1, 2), "d-mmm")},
      {Region::EnGB, "2024-03-05", num(serial(2024, 3, 5), "yyyy-mm-dd")},
      // de-DE reads '.' as a date separator too, unless the text is a number
      // by its three-digit groups.
      {Region::DeDE, "1.2.2024", num(feb1, "dd/mm/yyyy")},
      {Region::DeDE, "31.12.2024", num(serial(2024, 12, 31), "dd/mm/yyyy")},
      {Region::DeDE, "31.02.2024", text("31.02.2024")},
      {Region::DeDE, "1.2.24", text("1.2.24")},
      {Region::DeDE, "1.234.567", num(1234567, "#,##0")},
      {Region::DeDE, "12.345.678", num(12345678, "#,##0")},
      {Region::DeDE, "1.234", num(1234, "#,##0")},
      {Region::DeDE, "1.2", num(1.2)},
      {Region::FrFR, "1.2.2024", num(serial(2024, 1, 2), "m/d/yyyy")},
      {Region::DeDE, "5/3/2024", num(serial(2024, 3, 5), "dd/mm/yyyy")},
      {Region::UkUA, "1.2.2024", num(feb1, "dd.mm.yyyy")},
      {Region::UkUA, "1/2/2024", num(feb1, "dd.mm.yyyy")},
      {Region::UkUA, "1.2/2024", num(feb1, "dd.mm.yyyy")},
      {Region::UkUA, "31.2.2024", text("31.2.2024")},
      {Region::KoKR, "05-03-2024", num(serial(2024, 3, 5), "yyyy-mm-dd")},
      {Region::KoKR, "2024-03-05", num(serial(2024, 3, 5), "yyyy-mm-dd")},
      {Region::KoKR, "2024-02-30", text("2024-02-30")},
      {Region::JaJP, "2024/3/5", num(serial(2024, 3, 5), "yyyy/m/d")},
      {Region::ZhCN, "3/5/2024", num(serial(2024, 3, 5), "m/d/yyyy")},  // month first
      {Region::ZhTW, "2024/2/30", text("2024/2/30")},
      {Region::EnUS, "1/2/2024", num(serial(2024, 1, 2), "m/d/yyyy")},
  });
}

// Serials in this system start at 1 January 1904, so a date in 1900 has none and the input stays
// text. A valid date needs its expected serial computed with the same system.
TEST(RegionalInput, DatesInThe1904System) {
  check({{Region::EnGB, "29/2/1900", text("29/2/1900")},
         {Region::EnGB, "1/2/2024", num(serial(2024, 2, 1, DateSystem::D1904), "dd/mm/yyyy")}},
        DateSystem::D1904);
}

// A serial counts days, so the time is added as a fraction of a day: 10:00:30 is 36030 seconds of
// 86400. Hours past 24 are not wrapped, and 25:00 lands on 01:00 of the next day while the format
// stays h:mm. A NaN hour still counts as a time, so the result is #NUM! with the date and time
// format kept.
TEST(RegionalInput, DatesWithTimes) {
  const double feb1 = serial(2024, 2, 1);
  const double mar5 = serial(2024, 3, 5);
  check({
      {Region::EnGB, "1/2/2024 10:00", num(feb1 + 10.0 / 24, "dd/mm/yyyy h:mm")},
      {Region::EnGB, "1/2/2024 10:00:30", num(feb1 + 36030.0 / 86400, "dd/mm/yyyy h:mm:ss")},
      {Region::EnGB, "1/2/2024 10:00pm", num(feb1 + 22.0 / 24, "dd/mm/yyyy h:mm AM/PM")},
      {Region::EnGB, "1/2/2024 25:00", num(feb1 + 25.0 / 24, "dd/mm/yyyy h:mm")},
      {Region::EnGB, "1/2/2024 nan:00", ParsedInput{Value::error(CellError::Num), "dd/mm/yyyy h:mm"}},
      {Region::EnGB, "13/13/2024 10:00", text("13/13/2024 10:00")},
      // A date part that is not a regional date is read by the en-US rules.
      {Region::EnGB, "2/13/2024 10:00", num(serial(2024, 2, 13) + 10.0 / 24, "m/d/yyyy h:mm")},
      {Region::EnGB, "'1/2/2024 10:00", text("1/2/2024 10:00")},
      {Region::EnGB, "x '1/2/2024 10:00", text("x '1/2/2024 10:00")},
      {Region::EnGB, "1,5 10:00", text("1,5 10:00")},
      {Region::UkUA, "1.2.2024 9:05:30 am", num(feb1 + 32730.0 / 86400, "dd.mm.yyyy h:mm:ss AM/PM")},
      {Region::JaJP, "2024/3/5 9:30", num(mar5 + 9.5 / 24, "yyyy/m/d h:mm")},
      {Region::ZhCN, "2024-3-5 9:30", num(mar5 + 9.5 / 24, "yyyy-mm-dd h:mm")},
      {Region::ZhCN, "3/5/2024 9:30", num(mar5 + 9.5 / 24, "m/d/yyyy h:mm")},
      {Region::KoKR, "2024-03-05 9:30", num(mar5 + 9.5 / 24, "dd/mm/yyyy h:mm")},
      {Region::DeDE, "5/3/2024  9:30", num(mar5 + 9.5 / 24, "dd/mm/yyyy h:mm")},
      {Region::DeDE, "5.3.2024 9:30", num(mar5 + 9.5 / 24, "dd/mm/yyyy h:mm")},
  });
}

// A mark typed as its own word stays with its time, so a day-first date with
// an AM/PM time is not read month first.
TEST(RegionalInput, SpacedAmPmMarkStaysWithItsTime) {
  const double feb1 = serial(2024, 2, 1);
  // In the second row 22:00:30 is 79230 seconds, with two spaces before the mark. A bare hour is
  // enough when a mark follows, so "1 p" adds 13 hours. A mark with no hour before it is no time,
  // and the whole input stays text.
  check({
      {Region::EnGB, "1/2/2024 10:00 PM", num(feb1 + 22.0 / 24, "dd/mm/yyyy h:mm AM/PM")},
      {Region::EnGB, "1/2/2024 10:00:30  pm", num(feb1 + 79230.0 / 86400, "dd/mm/yyyy h:mm:ss AM/PM")},
      {Region::EnGB, "1/2/2024 1 p", num(feb1 + 13.0 / 24, "dd/mm/yyyy h:mm AM/PM")},
      {Region::EnGB, "1/2/2024 pm", text("1/2/2024 pm")},
      {Region::EnGB, "10:00 PM", num(22.0 / 24, "h:mm AM/PM")},
  });
}

// The region's separators are tried before the en-US forms, which is why "1,5" is 1.5 in de-DE and
// text in en-US. A group of the wrong length spoils the number: "1.23,5" is text. Typed group
// separators bring a grouped format, so "1.234,5" gets #,##0.00 and "1234,5" gets none. Formats
// are written with en-US signs in each region, and plain en-IN numbers get #,##0, unlike en-IN
// amounts of money. An empty input gives an empty value, but spaces alone are text.
TEST(RegionalInput, RegionalNumbers) {
  check({
      {Region::DeDE, "1.234,5", num(1234.5, "#,##0.00")},
      {Region::DeDE, "1234,5", num(1234.5)},
      {Region::DeDE, "12,5%", num(0.125, "0.00%")},
      {Region::DeDE, "-1.234", num(-1234, "#,##0")},
      {Region::DeDE, "1.23,5", text("1.23,5")},
      {Region::DeDE, "1,2,3", text("1,2,3")},
      {Region::DeDE, "'1,5", text("1,5")},
      {Region::DeDE, "1e5", num(100000, "0.00E+00")},  // en-US forms still read
      {Region::DeDE, "12:30", num(12.5 / 24, "h:mm")},
      {Region::FrFR, "1 234,5", num(1234.5, "#,##0.00")},
      {Region::FrFR, "1\u00A0234,5", num(1234.5, "#,##0.00")},
      {Region::FrFR, "1\u2009234,5", num(1234.5, "#,##0.00")},
      {Region::FrFR, "1\u202F234,5", num(1234.5, "#,##0.00")},
      {Region::FrFR, "0 1/2", num(0.5, "# ?/?")},
      {Region::EnIN, "12,34,567", num(1234567, "#,##0")},
      {Region::EnIN, "1,234,567", num(1234567, "#,##0")},  // read by the en-US rules
      {Region::EnCH, "1'234.5", num(1234.5, "#,##0.00")},
      {Region::DeCH, "1’234,5", num(1234.5, "#,##0.00")},
      {Region::UkUA, "1 234", num(1234, "#,##0")},
      {Region::EnUS, "1,5", text("1,5")},
      {Region::EnGB, "#n/a", ParsedInput{Value::error(CellError::NA), std::nullopt}},
      {Region::EnGB, "", ParsedInput{}},
      {Region::EnGB, "   ", text("   ")},
  });
}

TEST(RegionalInput, OversizedTextIsNotExamined) {
  // "VERDADERO" has 9 letters, so the text is exactly 32767 long and is still read. The string
  // below adds one leading space. Trimming would remove it, so its text result shows that the
  // limit applies to the raw length.
  const std::string at_limit = std::string(32767 - 9, ' ') + "VERDADERO";
  EXPECT_EQ(describe(parse_typed_input(at_limit, DateSystem::D1900, Region::EsES)), describe(boolean(true)));
  const std::string over = " " + at_limit;
  EXPECT_EQ(describe(parse_typed_input(over, DateSystem::D1900, Region::EsES)), describe(text(over)));
}

// The texts are built to about 32000 characters, below the 32767 limit, so that they are really
// examined and not handed back at once. With thousands of words each, a reader that called itself
// once per word would need that many stack frames.
TEST(RegionalInput, DeepDateAndTimeTextsAreReadWithoutRecursion) {
  // Spaces and digits only.
  std::string digits;
  while (digits.size() < 32000) digits += "12 ";
  EXPECT_EQ(describe(parse_typed_input(digits, DateSystem::D1900, Region::EnGB)), describe(text(digits)));

  // Every word a time: each joins the date part before it.
  std::string chain = "1/2/2024";
  // The start takes 8 characters and each step adds 5, so the loop ends with 6398 hours, which is
  // more than 266 days past 1 February 2024.
  int hours = 0;
  while (chain.size() + 5 <= 32000) chain += " 1:00", ++hours;
  const ParsedInput dated = parse_typed_input(chain, DateSystem::D1900, Region::EnGB);
  // The test must stop here if the result is no number, since the next lines read it as one. The
  // message is cut because a text result would print the whole input.
  ASSERT_TRUE(dated.value.is_number()) << describe(dated).substr(0, 80);
  // Adding 1/24 thousands of times rounds differently from one division, so this comparison needs
  // a tolerance.
  EXPECT_NEAR(dated.value.number_value(), serial(2024, 2, 1) + hours / 24.0, 1e-6);
  EXPECT_EQ(dated.number_format, "dd/mm/yyyy h:mm");

  // Times after something that is no date: nothing joins.
  std::string undated = "x";
  while (undated.size() + 3 <= 32000) undated += " 1p";
  EXPECT_EQ(describe(parse_typed_input(undated, DateSystem::D1900, Region::EnGB)), describe(text(undated)));
  std::string spaced = "1/2/2024";
  while (spaced.size() + 9 <= 32000) spaced += " 10:00 pm";
  // Here each time is two words, so the mark has to be joined to its hour at each step along the
  // chain. Only the kind of the result is checked.
  EXPECT_TRUE(parse_typed_input(spaced, DateSystem::D1900, Region::EnGB).value.is_number());
}

// Gives the date code expected once a time is joined. For a day-first region it depends on the
// region alone, and the format of the date part is ignored: ko-KR reads "2024-03-05" as
// yyyy-mm-dd, but with a time the code is dd/mm/yyyy. The other regions keep a year-first format
// and turn the rest into m/d/yyyy.
std::string date_code_for(Region region, std::string_view date_format) {
  if (day_first(region)) return date_separator(region) == U'.' ? "dd.mm.yyyy" : "dd/mm/yyyy";
  if (date_format.starts_with("yyyy-")) return "yyyy-mm-dd";
  if (date_format.starts_with("yyyy/")) return "yyyy/m/d";
  return "m/d/yyyy";
}

// The reading of a text ending in a time equals the reading of its date part
// with the time joined, whenever that date part reads as a dated number.
TEST(RegionalInput, TimeJoinsTheReadingOfItsDatePart) {
  // Entries 10 to 13 must remain times of one word, because time_part below is drawn from those
  // indexes. "pm" at index 14 is a mark without an hour and lies just outside that range. The rest
  // mixes dates, numbers and words that read as neither.
  const std::vector<std::string> words = {"1/2/2024", "2/13/2024", "2024/3/5", "2024-03-05", "1.2.2024",
                                          "5-Mar-24", "x",         "5",        "1,5",        "'1/2/2024",
                                          "10:00",    "1p",        "25:00",    "9:30:15",    "pm",
                                          "10:00 am", "March",     "5,",       "2024",       "1/2"};
  // The seed is fixed and the standard defines this generator's output, so each run tries the same
  // inputs and a failure can be repeated.
  std::mt19937 rng(12345);
  int joined = 0;
  for (int n = 0; n < 4000; ++n) {
    const Region region = all_regions()[rng() % all_regions().size()];
    // The en-US rules give a joined date and time the single code m/d/yyyy h:mm, even with seconds
    // or a mark, so the code built below does not hold for them.
    if (region == Region::EnUS) continue;
    std::string date_part = words[rng() % words.size()];
    // Up to three more words follow the first, so the date part may itself end in a time, as in
    // "1/2/2024 10:00", and the joining is tested on top of itself.
    const int more = static_cast<int>(rng() % 4);
    for (int i = 0; i < more; ++i) date_part += " " + words[rng() % words.size()];
    const std::string time_part = words[10 + rng() % 4];  // always a time of one word
    const ParsedInput date = parse_typed_input(date_part, DateSystem::D1900, region);
    // Only readings that carry a format are compared. Text, errors and bare numbers such as "5"
    // are outside the rule.
    if (!date.value.is_number() || !date.number_format) continue;
    const std::optional<TimeOfDay> time = parse_time_of_day(time_part);
    ASSERT_TRUE(time);
    std::string code = date_code_for(region, *date.number_format) + (time->has_seconds ? " h:mm:ss" : " h:mm");
    if (time->has_ampm) code += " AM/PM";
    const std::string whole = date_part + " " + time_part;
    // The two sums must agree exactly, so the parser has to add the time to the finished value of
    // the date part, as the expected value does.
    EXPECT_EQ(describe(parse_typed_input(whole, DateSystem::D1900, region)),
              describe(num(date.value.number_value() + time->fraction, code)))
        << tag(region) << " \"" << whole << '"';
    ++joined;
  }
  // Random inputs can be skipped by the two continue lines. This count keeps the test from passing
  // with hardly any comparison made.
  EXPECT_GT(joined, 200);
}

// A regional number is rewritten with en-US signs, and inputs that break the region's rules give
// no result. Groups are rebuilt in threes, so en-IN "12,34,567" becomes "1,234,567", while
// "1,234,567" itself is refused there because its middle group has three digits. Spaces after the
// sign and before the percent sign are dropped. An empty text gives an empty text and not a
// missing one, so callers must tell the two apart.
TEST(RegionalInput, CanonicalNumberText) {
  const struct {
    Region region;
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {Region::DeDE, "1.234,5", "1,234.5"},
      {Region::DeDE, "1.234.567", "1,234,567"},
      {Region::DeDE, "-12,5%", "-12.5%"},
      {Region::DeDE, "+ 5 %", "+5%"},
      {Region::DeDE, ",5", ".5"},
      {Region::DeDE, "1234", "1234"},
      {Region::DeDE, "", ""},
      {Region::DeDE, "1,2,3", std::nullopt},
      {Region::DeDE, "1,", std::nullopt},
      {Region::DeDE, "1,5a", std::nullopt},
      {Region::DeDE, ".123", std::nullopt},
      {Region::DeDE, "1.23", std::nullopt},
      {Region::DeDE, "1.2345", std::nullopt},
      {Region::DeDE, "1234.567", std::nullopt},
      {Region::DeDE, "1 234", std::nullopt},
      {Region::DeDE, "--5", std::nullopt},
      {Region::DeDE, "1.234,5 €", std::nullopt},
      {Region::EnIN, "12,34,567", "1,234,567"},
      {Region::EnIN, "1,23,45,678.5", "12,345,678.5"},
      {Region::EnIN, "1,234", "1,234"},
      {Region::EnIN, "123,45,678", std::nullopt},
      {Region::EnIN, "1,234,567", std::nullopt},
      {Region::FrFR, "1 234 567,25", "1,234,567.25"},
      {Region::FrFR, "1\u2009234", "1,234"},
      {Region::EnCH, "1'234.5", "1,234.5"},
      {Region::UkUA, "1\u00A0234", "1,234"},
      {Region::EnGB, "1,234.5", "1,234.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalize_region_number(c.text, c.region), c.expected) << tag(c.region) << " \"" << c.text << '"';
  }
  // The third argument replaces the region's own decimal mark. With '.' given, the ',' that de-CH
  // uses in plain numbers is refused, which is the rule for Swiss amounts of money.
  EXPECT_EQ(canonicalize_number_text("1'234.50", Region::DeCH, U'.'), "1,234.50");
  EXPECT_EQ(canonicalize_number_text("1'234,50", Region::DeCH, U'.'), std::nullopt);
}

// The two separators must both be the one given. Spaces around the date are trimmed, but inside it
// they are refused. Two-digit years are completed here, 24 to 2024 and 30 to 1930, although
// regional typed input leaves "5/3/24" as text. A day too long for an integer gives no date
// instead of a wrapped number.
TEST(RegionalInput, DayFirstDateWithSeparator) {
  const struct {
    std::string text;
    char32_t separator;
    std::optional<double> expected;
  } cases[] = {
      {"05.03.2024", U'.', serial(2024, 3, 5)},
      {" 5-3-24 ", U'-', serial(2024, 3, 5)},
      {"5/3/30", U'/', serial(1930, 3, 5)},
      {"5/3/029", U'/', std::nullopt},  // a three-digit year is taken as typed
      {"29/2/1900", U'/', 60.0},
      {"31/2/2024", U'/', std::nullopt},
      {"5/3/2024", U',', std::nullopt},
      {"5/3/2024", U'.', std::nullopt},
      {"5/3", U'/', std::nullopt},
      {"5//2024", U'/', std::nullopt},
      {"5/3/2024/1", U'/', std::nullopt},
      {"+5/3/2024", U'/', std::nullopt},
      {"5/3/ 2024", U'/', std::nullopt},
      {"99999999999999999999/1/2024", U'/', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_day_first_date(c.text, DateSystem::D1900, c.separator), c.expected) << '"' << c.text << '"';
  }
  // Serial 0 is a real date in the 1904 system, so a caller must test whether there is a value and
  // not whether it is non-zero.
  EXPECT_EQ(parse_day_first_date("1.1.1904", DateSystem::D1904, U'.'), 0.0);
}

}  // namespace
}  // namespace regional_input_test
}  // namespace tabloom::core
