// OpenDocument cell values: typed values, dates, date-times, durations,
// errors and the text fallback.
#include "io/ods/ods_values.h"

#include <gtest/gtest.h>

#include "core/date.h"

namespace tabloom::io::ods {
namespace {

// The result of the conversion is dereferenced without a check, so pass only dates that the 1900
// date system can represent.
double serial(int y, int m, int d) { return *core::date_to_serial(core::DateSystem::D1900, y, m, d); }

// A successful parse returns the serial together with the number format that fits the text: the
// date format for a plain date, the date-time format once a time part follows.
TEST(OdsValues, Dates) {
  EXPECT_EQ(parse_ods_date("2024-02-29"), (std::pair{serial(2024, 2, 29), kDateFormat}));
  // 1900 was not a leap year, so this day is refused, although spreadsheets with the 1900 date
  // system traditionally give it a serial.
  EXPECT_FALSE(parse_ods_date("1900-02-29"));
  EXPECT_FALSE(parse_ods_date("1899-12-31"));
  EXPECT_FALSE(parse_ods_date("2024-2-29"));
  EXPECT_FALSE(parse_ods_date("2024-13-01"));
  // 24:00:00 means midnight at the end of the day, so the serial moves on to 1 February while the
  // format stays that of a date-time.
  EXPECT_EQ(parse_ods_date("2024-01-31T24:00:00"), (std::pair{serial(2024, 2, 1), kDateTimeFormat}));
  // The same roll-over would land in year 10000, so the result is refused, not just the text.
  EXPECT_FALSE(parse_ods_date("9999-12-31T24:00:00"));
  EXPECT_FALSE(parse_ods_date("2024-01-31T24:00:01"));
  EXPECT_FALSE(parse_ods_date("2024-01-31T12:00:00Z"));
  EXPECT_FALSE(parse_ods_date("2024-01-31T12:00:00:00"));
  EXPECT_FALSE(parse_ods_date("2024-01-31T12:00:00."));
  EXPECT_FALSE(parse_ods_date("2024-01-31T12:60:00"));
  // A fraction of a second is kept: 12:00:30.5 is 43230.5 seconds, about 0.500353 of a day, added
  // to the serial of the date.
  const auto noon = parse_ods_date("2024-01-31T12:00:30.5");
  ASSERT_TRUE(noon);
  EXPECT_DOUBLE_EQ(noon->first, serial(2024, 1, 31) + (12 * 3600 + 30.5) / 86400);
}

// Durations come back as days, so 36 hours give 1.5 and 30 minutes give 1/48. Year and month
// fields pass when they are zero, but P1M is refused, since a month has no fixed number of days.
TEST(OdsValues, Durations) {
  EXPECT_DOUBLE_EQ(*parse_ods_duration("PT36H"), 1.5);
  EXPECT_DOUBLE_EQ(*parse_ods_duration("-PT30M"), -1.0 / 48);
  EXPECT_DOUBLE_EQ(*parse_ods_duration("P0Y0M1DT2H"), 1 + 2.0 / 24);
  EXPECT_DOUBLE_EQ(*parse_ods_duration("PT10H10M10.5S"), (36610.5) / 86400);
  EXPECT_FALSE(parse_ods_duration("P1M"));
  EXPECT_FALSE(parse_ods_duration("PT"));
  EXPECT_FALSE(parse_ods_duration("P"));
  EXPECT_FALSE(parse_ods_duration("T1H"));
  EXPECT_FALSE(parse_ods_duration("PT1H "));
  // The upper limit is inclusive: 2958465 days pass and one day more fails.
  EXPECT_FALSE(parse_ods_duration("P2958466D"));
  EXPECT_DOUBLE_EQ(*parse_ods_duration("P2958465D"), 2958465);
}

// One input with everything expected of the resulting cell. A case with warns set expects exactly
// one warning, and the others expect none.
struct ValueCase {
  OdsCellInput input;
  core::Value value;
  std::string_view format;  // empty: style 0
  bool warns = false;
};

// The defaults describe a cell without a formula or text. The paragraph count is separate from the
// text, because an empty paragraph differs from none at all.
OdsCellInput in(std::optional<std::string> type, std::optional<std::string> value, bool formula = false,
                std::string text = "", std::uint32_t paragraphs = 0) {
  return OdsCellInput{std::move(type), std::move(value), formula, std::move(text), paragraphs};
}

TEST(OdsValues, CellValuesByType) {
  // When the typed value cannot be used, the cell falls back to its shown text, then to the raw
  // attribute, then to a bracketed placeholder, each time with a warning. So float " 1" becomes
  // "shown", float "NaN" without text becomes "NaN", and a float formula with neither becomes the
  // unavailable-result text. Error names match despite case and outer spaces, as " #n/a " shows,
  // but booleans are case-sensitive.
  const std::vector<ValueCase> cases = {
      {in("percentage", "0.125"), core::Value::number(0.125), kPercentFormat},
      {in("currency", "12.5"), core::Value::number(12.5), ""},
      {in("float", "1e3"), core::Value::number(1000), ""},
      {in("float", " 1", false, "shown", 1), core::Value::text("shown"), "", true},
      {in("float", "NaN", false, "", 0), core::Value::text("NaN"), "", true},
      {in("float", "3", true), core::Value::number(3), ""},
      {in("float", std::nullopt, true), core::Value::text("[Unavailable ODS formula result]"), "", true},
      {in("boolean", "true"), core::Value::boolean(true), ""},
      {in("boolean", "0"), core::Value::boolean(false), ""},
      {in("boolean", "TRUE"), core::Value::text("TRUE"), "", true},
      {in("string", std::nullopt, false, "", 1), core::Value::text(""), ""},
      {in("string", "attr", false, "para", 1), core::Value::text("attr"), ""},
      {in("string", std::nullopt, true, "", 0), core::Value::text("[Unavailable ODS formula result]"), "",
       true},
      {in("void", std::nullopt), core::Value(), ""},
      {in("date", "2024-02-29"), core::Value::number(serial(2024, 2, 29)), kDateFormat},
      {in("time", "PT36H"), core::Value::number(1.5), kDurationFormat},
      {in("error", std::nullopt, true, "#DIV/0!", 1), core::Value::error(core::CellError::Div0), ""},
      {in("error", " #n/a ", true, "", 0), core::Value::error(core::CellError::NA), ""},
      {in("error", std::nullopt, true, "Err:502", 1), core::Value::text("Err:502"), "", true},
      {in("fraction", "1"), core::Value::text("1"), "", true},
      {in("fraction", std::nullopt), core::Value::text("[Unsupported ODS value]"), "", true},
      {in(std::nullopt, std::nullopt, false, "plain", 1), core::Value::text("plain"), ""},
      {in(std::nullopt, std::nullopt, false, "", 1), core::Value(), ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ValueCase& c = cases[i];
    // Each case gets its own style table, cache and warnings, so the checks on style and warning
    // count cannot be affected by earlier cases.
    model::StyleTable styles;
    OdsFormatStyles cache;
    ImportWarnings warnings;
    const model::Cell cell = ods_cell_value(c.input, styles, cache, warnings);
    EXPECT_EQ(cell.value, c.value) << "case " << i;
    // The formula flag of the input affects the choice of value, but the returned cell carries no
    // formula.
    EXPECT_FALSE(cell.formula) << "case " << i;
    if (c.format.empty()) {
      EXPECT_EQ(cell.style, 0u) << "case " << i;
    } else {
      EXPECT_EQ(styles.get(cell.style).num_fmt.code(), c.format) << "case " << i;
    }
    EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u) << "case " << i;
  }
}

// Here the three collaborators are kept across calls, unlike in the table above, to show what the
// cache and the warning list merge.
TEST(OdsValues, FormatStylesAreSharedAndTheWarningIsListedOnce) {
  model::StyleTable styles;
  OdsFormatStyles cache;
  ImportWarnings warnings;
  const auto a = ods_cell_value(in("percentage", "0.1"), styles, cache, warnings);
  const auto b = ods_cell_value(in("percentage", "0.2"), styles, cache, warnings);
  const auto d = ods_cell_value(in("date", "2024-01-01"), styles, cache, warnings);
  EXPECT_EQ(a.style, b.style);
  EXPECT_NE(a.style, d.style);
  EXPECT_NE(a.style, 0u);
  // The three styles are the default style 0, the percentage style used by both a and b, and the
  // date style.
  EXPECT_EQ(styles.size(), 3u);
  (void)ods_cell_value(in("boolean", "x"), styles, cache, warnings);
  (void)ods_cell_value(in("boolean", "y"), styles, cache, warnings);
  // The two bad booleans have different values, yet they add up to one warning.
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace tabloom::io::ods
