// Column filters: date items (normalizing, building, matching), the JSON
// form of the seven filter kinds, filter pairs and AutoFilters, and the
// reader's errors.
#include "model/autofilter.h"

#include <gtest/gtest.h>

#include "core/date.h"
#include "core/json.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace autofilter_test {
namespace {

using core::DateTimeParts;
using core::RangeRef;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// The fields are signed here, which lets a test pass a month of -1. Milliseconds and weekday keep
// their defaults, and FromPartsIsNormalized sets them by hand.
DateTimeParts parts(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h = 0, std::int32_t mi = 0,
                    std::int32_t s = 0) {
  DateTimeParts p;
  p.year = y;
  p.month = mo;
  p.day = d;
  p.hour = h;
  p.minute = mi;
  p.second = s;
  return p;
}

// Builds the item exactly as given, without normalizing, so tests can leave stray values in fields
// finer than the grouping. The year is signed and the other fields are unsigned.
DateGroupItem item(DateGrouping g, std::int32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h,
                   std::uint32_t mi, std::uint32_t s) {
  return DateGroupItem{g, y, mo, d, h, mi, s};
}

// The input has 7 in each field after the year, so a field wrongly kept or wrongly cleared shows
// up. Going down the list one more field survives each time: Hour keeps month, day and hour, and
// sets minute and second to 0.
TEST(DateGroupItemTest, NormalizedClearsFinerFields) {
  const std::pair<DateGrouping, DateGroupItem> cases[] = {
      {DateGrouping::Year, item(DateGrouping::Year, 2024, 0, 0, 0, 0, 0)},
      {DateGrouping::Month, item(DateGrouping::Month, 2024, 7, 0, 0, 0, 0)},
      {DateGrouping::Day, item(DateGrouping::Day, 2024, 7, 7, 0, 0, 0)},
      {DateGrouping::Hour, item(DateGrouping::Hour, 2024, 7, 7, 7, 0, 0)},
      {DateGrouping::Minute, item(DateGrouping::Minute, 2024, 7, 7, 7, 7, 0)},
      {DateGrouping::Second, item(DateGrouping::Second, 2024, 7, 7, 7, 7, 7)},
  };
  for (const auto& [grouping, want] : cases) {
    EXPECT_EQ(item(grouping, 2024, 7, 7, 7, 7, 7).normalized(), want) << variant_name(grouping);
  }
}

TEST(DateGroupItemTest, FromPartsIsNormalized) {
  DateTimeParts p = parts(2024, 3, 15, 10, 20, 30);
  // The item has no place for milliseconds or a weekday, and the time is cut and not rounded:
  // 30.999 seconds must give second 30.
  p.millisecond = 999;
  p.weekday = 5;
  EXPECT_EQ(DateGroupItem::from_parts(p, DateGrouping::Day), item(DateGrouping::Day, 2024, 3, 15, 0, 0, 0));
  EXPECT_EQ(DateGroupItem::from_parts(p, DateGrouping::Second),
            item(DateGrouping::Second, 2024, 3, 15, 10, 20, 30));
  // The item's month is unsigned, so a plain conversion of -1 would wrap to 4294967295. A negative
  // part has to become 0 instead.
  EXPECT_EQ(DateGroupItem::from_parts(parts(1900, -1, 1), DateGrouping::Month).month, 0u);
}

// An item matches when all fields down to its grouping are equal; finer fields on either side do
// not count.
TEST(DateGroupItemTest, Matches) {
  struct Case {
    DateGroupItem item;
    DateTimeParts when;
    bool match;
  };
  // The second month item carries 9 in its finer fields and still matches 31 March 23:59:59. At
  // the other end, the hour item for 18 matches 18:59:59, while the minute item for 18:30 rejects
  // 18:31.
  const Case cases[] = {
      // A month item matches any day and time of that month.
      {item(DateGrouping::Month, 2024, 3, 0, 0, 0, 0), parts(2024, 3, 1), true},
      {item(DateGrouping::Month, 2024, 3, 9, 9, 9, 9), parts(2024, 3, 31, 23, 59, 59), true},
      {item(DateGrouping::Month, 2024, 3, 0, 0, 0, 0), parts(2024, 4, 1), false},
      {item(DateGrouping::Month, 2024, 3, 0, 0, 0, 0), parts(2023, 3, 1), false},
      // The month of a year item is cleared before matching.
      {item(DateGrouping::Year, 2024, 7, 0, 0, 0, 0), parts(2024, 1, 1), true},
      {item(DateGrouping::Year, -5, 0, 0, 0, 0, 0), parts(-5, 1, 1), true},
      {item(DateGrouping::Day, 2024, 3, 15, 0, 0, 0), parts(2024, 3, 15, 18, 30, 1), true},
      {item(DateGrouping::Day, 2024, 3, 15, 0, 0, 0), parts(2024, 3, 16), false},
      {item(DateGrouping::Hour, 2024, 3, 15, 18, 0, 0), parts(2024, 3, 15, 18, 59, 59), true},
      {item(DateGrouping::Minute, 2024, 3, 15, 18, 30, 0), parts(2024, 3, 15, 18, 31, 0), false},
      {item(DateGrouping::Second, 2024, 3, 15, 18, 30, 1), parts(2024, 3, 15, 18, 30, 1), true},
      {item(DateGrouping::Second, 2024, 3, 15, 18, 30, 1), parts(2024, 3, 15, 18, 30, 2), false},
      // An out-of-range calendar field read from a file never matches.
      {item(DateGrouping::Month, 2024, 13, 0, 0, 0, 0), parts(2024, 1, 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item.matches(c.when), c.match) << to_json(c.item);
  }
}

TEST(DateGroupItemTest, MatchesSerialDates) {
  // 45366.75 is 2024-03-15 18:00 in the 1900 date system.
  auto when = core::serial_to_datetime(core::DateSystem::D1900, 45366.75);
  // The conversion can give no result, so it is checked before use. The fraction 0.75 of a day is
  // 18 hours, which is why the item for 18 matches and the one for 17 does not.
  ASSERT_TRUE(when);
  EXPECT_TRUE(item(DateGrouping::Hour, 2024, 3, 15, 18, 0, 0).matches(*when));
  EXPECT_FALSE(item(DateGrouping::Hour, 2024, 3, 15, 17, 0, 0).matches(*when));
}

// A criterion is written as an object with one key, the name of its kind. Kinds with several
// fields hold an object, while AboveAverage and the two colours hold their value directly. Fields
// keep a fixed order that is not byte order: `values` comes before `blanks`.
TEST(FilterCriterionJsonTest, WritesEveryKind) {
  ValuesFilter values{{"East", "We\"st"}, true, {item(DateGrouping::Month, 2024, 3, 0, 0, 0, 0)}};
  // Absent optional parts are written as null and not left out, as in `b` and `id`. The colour
  // 0xFF0000 is written in decimal, 255 * 65536 = 16711680.
  const std::pair<FilterCriterion, const char*> cases[] = {
      {values,
       R"({"Values":{"values":["East","We\"st"],"blanks":true,"dates":[{"grouping":"Month","year":2024,)"
       R"("month":3,"day":0,"hour":0,"minute":0,"second":0}]}})"},
      {ValuesFilter{}, R"({"Values":{"values":[],"blanks":false,"dates":[]}})"},
      {CustomFilter{{">=", "10"}, std::nullopt, true}, R"({"Custom":{"a":[">=","10"],"b":null,"and":true}})"},
      {CustomFilter{{"beginsWith", "a"}, FilterCondition{"<>", ""}, false},
       R"({"Custom":{"a":["beginsWith","a"],"b":["<>",""],"and":false}})"},
      {Top10Filter{true, true, 10}, R"({"Top10":{"bottom":true,"percent":true,"count":10}})"},
      {AboveAverageFilter{false}, R"({"AboveAverage":false})"},
      {FillColorFilter{Color::automatic()}, R"({"FillColor":"Auto"})"},
      {FontColorFilter{Color::from_rgb_value(0xFF0000)}, R"({"FontColor":{"Rgb":16711680}})"},
      {FillColorFilter{Color::theme(4, -250)}, R"({"FillColor":{"Theme":[4,-250]}})"},
      {IconFilter{"3Arrows", 2}, R"({"Icon":{"set":"3Arrows","id":2}})"},
      {IconFilter{"3Arrows", std::nullopt}, R"({"Icon":{"set":"3Arrows","id":null}})"},
  };
  for (const auto& [criterion, text] : cases) {
    EXPECT_EQ(to_json(criterion), text);
    // The same text is read back, so writer and reader are held to one form and the table needs no
    // second copy.
    EXPECT_EQ(read_ok<FilterCriterion>(text, FilterCriterion::read_json), criterion) << text;
  }
}

// The reader accepts more than the writer produces: arrays with the fields by position, objects
// without their optional fields, and unknown keys such as `note`, which are skipped whatever they
// hold.
TEST(FilterCriterionJsonTest, ReadsShortAndNullForms) {
  using F = FilterCriterion;
  // By position, Values takes values, blanks and dates, and may stop before `dates`; Custom needs
  // its null in the place of `b` because `and` follows it. 4294967295 is the largest count a u32
  // holds. An automatic colour may also be given as an object with a null value.
  const std::pair<const char*, FilterCriterion> cases[] = {
      {R"({"Values": {"values": ["East", "West"], "blanks": false}})",
       ValuesFilter{{"East", "West"}, false, {}}},
      {R"({"Values": [["East"], true]})", ValuesFilter{{"East"}, true, {}}},
      {R"({"Values": {"values": [], "blanks": false, "note": {"x": [1, [2]]}}})", ValuesFilter{}},
      {R"({"Values": [[], false, [["Day", 2024, 3, 15, 0, 0, 0]]]})",
       ValuesFilter{{}, false, {item(DateGrouping::Day, 2024, 3, 15, 0, 0, 0)}}},
      {R"({"Custom": {"a": [">=", "10"], "and": true}})", CustomFilter{{">=", "10"}, std::nullopt, true}},
      {R"({"Custom": {"a": [">=", "10"], "b": null, "and": true}})",
       CustomFilter{{">=", "10"}, std::nullopt, true}},
      {R"({"Custom": [["=", "x"], null, false]})", CustomFilter{{"=", "x"}, std::nullopt, false}},
      {R"({"Top10": {"bottom": false, "percent": true, "count": 10}})", Top10Filter{false, true, 10}},
      {R"({"Top10": [true, false, 4294967295]})", Top10Filter{true, false, 4294967295u}},
      {R"({"Icon": {"set": "3Arrows"}})", IconFilter{"3Arrows", std::nullopt}},
      {R"({"Icon": ["3Arrows", null]})", IconFilter{"3Arrows", std::nullopt}},
      {R"({"AboveAverage": false})", AboveAverageFilter{false}},
      {R"({"FillColor": {"Auto": null}})", FillColorFilter{Color::automatic()}},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(read_ok<F>(text, F::read_json), want) << text;
  }
}

// Messages are compared as whole strings, so a change of wording in the reader has to be made here
// too.
TEST(FilterCriterionJsonTest, ReaderErrors) {
  // A bare string counts as a kind without content, and the message tells whether one value or a
  // set of fields was expected. Too few array elements give "invalid length", too many give
  // "trailing characters", and a second kind in the object is refused. A repeated known key is an
  // error, although unknown ones are skipped. 4294967296 is 2^32, one more than a u32 holds.
  const std::pair<const char*, const char*> cases[] = {
      {R"("AboveAverage")", "invalid type: unit variant, expected newtype variant"},
      {R"("Values")", "invalid type: unit variant, expected struct variant"},
      {R"({"AboveAverage": null})", "invalid type: null, expected a boolean"},
      {R"({"Between": null})",
       "unknown variant `Between`, expected one of `Values`, `Custom`, `Top10`, `AboveAverage`, `FillColor`, "
       "`FontColor`, `Icon`"},
      {R"({"AboveAverage": true, "Top10": [true, true, 1]})", "expected value"},
      {R"({})", "expected value"},
      {R"(5)", "expected value"},
      {R"({"Values": {"blanks": true}})", "missing field `values`"},
      {R"({"Values": {"values": [], "values": [], "blanks": true}})", "duplicate field `values`"},
      {R"({"Values": [["a"]]})",
       "invalid length 1, expected struct variant FilterCriterion::Values with 3 elements"},
      {R"({"Values": [[], true, [], 1]})", "trailing characters"},
      {R"({"Values": {"values": null, "blanks": true}})", "invalid type: null, expected a sequence"},
      {R"({"Values": {"values": [1], "blanks": true}})", "invalid type: integer `1`, expected a string"},
      {R"({"Values": "x"})", "invalid type: string \"x\", expected struct variant FilterCriterion::Values"},
      {R"({"Values": {"values": [], "blanks": true, "dates": [{"grouping": "Year"}]}})",
       "missing field `year`"},
      {R"({"Custom": {"a": [">="], "and": true}})", "invalid length 1, expected a tuple of size 2"},
      {R"({"Custom": {"a": [">=", "1", "2"], "and": true}})", "trailing characters"},
      {R"({"Custom": {"a": [">=", 1], "and": true}})", "invalid type: integer `1`, expected a string"},
      {R"({"Custom": {"a": {"op": "="}, "and": true}})", "invalid type: map, expected a tuple of size 2"},
      {R"({"Custom": [[">", "1"], ["<", "9"]]})",
       "invalid length 2, expected struct variant FilterCriterion::Custom with 3 elements"},
      {R"({"Custom": {"a": ["=", "1"]}})", "missing field `and`"},
      {R"({"Top10": {"bottom": false, "percent": true, "count": -1}})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"Top10": {"bottom": false, "percent": true, "count": 10.5}})",
       "invalid type: floating point `10.5`, expected u32"},
      {R"({"Top10": {"bottom": false, "count": 1}})", "missing field `percent`"},
      {R"({"Icon": ["3Arrows"]})",
       "invalid length 1, expected struct variant FilterCriterion::Icon with 2 elements"},
      {R"({"Icon": {"set": "3Arrows", "id": 4294967296}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"Icon": {"id": 1}})", "missing field `set`"},
      {R"({"FontColor": "Red"})", "unknown variant `Red`, expected one of `Auto`, `Rgb`, `Theme`"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<FilterCriterion>(text, FilterCriterion::read_json), message) << text;
  }
}

// All seven fields must be present, even those the grouping ignores: a Year item without `second`
// is refused. Grouping names are case-sensitive, so `year` is unknown.
TEST(DateGroupItemJsonTest, ReaderErrors) {
  // The year is an i32, and 2147483648 is 2^31, one past its largest value. In the array form six
  // elements are too short and eight leave one unread, with a different message for each.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"grouping": "Year", "year": 2024, "month": 0, "day": 0, "hour": 0, "minute": 0})",
       "missing field `second`"},
      {R"({"year": 2024})", "missing field `grouping`"},
      {R"({"grouping": "year", "year": 2024, "month": 0, "day": 0, "hour": 0, "minute": 0, "second": 0})",
       "unknown variant `year`, expected one of `Year`, `Month`, `Day`, `Hour`, `Minute`, `Second`"},
      {R"({"grouping": "Year", "year": 2024, "month": -1, "day": 0, "hour": 0, "minute": 0, "second": 0})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"grouping": "Year", "year": 2147483648, "month": 0, "day": 0, "hour": 0, "minute": 0, "second": 0})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"(["Year", 2024, 1, 1, 0, 0])", "invalid length 6, expected struct DateGroupItem with 7 elements"},
      {R"(["Year", 2024, 1, 1, 0, 0, 0, 0])", "trailing characters"},
      {R"(null)", "invalid type: null, expected struct DateGroupItem"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<DateGroupItem>(text, DateGroupItem::read_json), message) << text;
  }
  // Calendar fields are taken as they are, not normalized.
  EXPECT_EQ(read_ok<DateGroupItem>(R"(["Year", -5, 13, 0, 25, 61, 99])", DateGroupItem::read_json),
            item(DateGrouping::Year, -5, 13, 0, 25, 61, 99));
}

TEST(AutoFilterJsonTest, RoundTripAndRange) {
  // `RangeRef::make` takes row, column, row, column, so this is rows 1 to 30 and columns 2 to 5.
  // The criteria are written as two-element arrays of number and filter, not as an object keyed by
  // the number.
  AutoFilter f{RangeRef::make(1, 2, 30, 5),
               {{0, ValuesFilter{{"a"}, false, {}}}, {3, Top10Filter{false, false, 5}}}};
  const std::string text = to_json(f);
  EXPECT_EQ(
      text,
      R"({"range":{"start":{"row":1,"col":2},"end":{"row":30,"col":5}},"criteria":[[0,{"Values":)"
      R"({"values":["a"],"blanks":false,"dates":[]}}],[3,{"Top10":{"bottom":false,"percent":false,"count":5}}]]})");
  EXPECT_EQ(read_ok<AutoFilter>(text, AutoFilter::read_json), f);
  // Corners given in reverse order are put in order.
  AutoFilter swapped = read_ok<AutoFilter>(
      R"({"range": {"start": {"row": 9, "col": 4}, "end": {"row": 2, "col": 1}}, "criteria": []})",
      AutoFilter::read_json);
  // Rows and columns are ordered separately: 9 and 2 become 2 to 9, and 4 and 1 become 1 to 4.
  EXPECT_EQ(swapped.range, RangeRef::make(2, 1, 9, 4));
  EXPECT_TRUE(swapped.criteria.empty());
  // The data range leaves out the first row, so rows 2 to 9 give 3 to 9. A range of one row, such
  // as 4 to 4 below, has nothing left and gives no range at all.
  EXPECT_EQ(swapped.data_range(), RangeRef::make(3, 1, 9, 4));
  EXPECT_EQ((AutoFilter{RangeRef::make(4, 0, 4, 3), {}}.data_range()), std::nullopt);
  // The in-memory value orders its keys by bytes.
  const core::json::JsonValue v = f.to_json_value();
  ASSERT_TRUE(v.is_object());
  // The in-memory value thus differs from the text written above, which starts with `range`. The
  // nested corners differ as well, with `end` before `start` and `col` before `row`.
  EXPECT_EQ(v.members().front().first, "criteria");
  EXPECT_EQ(core::json::to_string(v.members().back().second),
            R"({"end":{"col":5,"row":30},"start":{"col":2,"row":1}})");
}

TEST(AutoFilterJsonTest, ReaderErrors) {
  const char* range = R"({"start": [0, 0], "end": [5, 2]})";
  // Wraps a piece of criteria text in an otherwise valid AutoFilter, so that the error can come
  // from the criteria alone. The range uses the short array form for its corners.
  auto with_criteria = [&](const std::string& criteria) {
    return std::string(R"({"range": )") + range + R"(, "criteria": )" + criteria + "}";
  };
  // Errors from nested readers come through unchanged: a date item with three elements is reported
  // in the words of DateGroupItem. When both fields are missing, `range` is the one named.
  const std::pair<std::string, const char*> cases[] = {
      {with_criteria("[[0]]"), "invalid length 1, expected a tuple of size 2"},
      {with_criteria("[[0, {\"AboveAverage\": true}, 1]]"), "trailing characters"},
      {with_criteria("[{\"0\": {\"AboveAverage\": true}}]"), "invalid type: map, expected a tuple of size 2"},
      {with_criteria("[[-1, {\"AboveAverage\": true}]]"), "invalid value: integer `-1`, expected u32"},
      {with_criteria("null"), "invalid type: null, expected a sequence"},
      {with_criteria(R"([[0, {"Values": {"values": [], "blanks": false, "dates": [["Month", 2024, 1]]}}]])"),
       "invalid length 3, expected struct DateGroupItem with 7 elements"},
      {R"({"criteria": []})", "missing field `range`"},
      {R"({})", "missing field `range`"},
      {std::string(R"({"range": )") + range + "}", "missing field `criteria`"},
      {std::string("[") + range + "]", "invalid length 1, expected struct AutoFilter with 2 elements"},
      {R"("A1:B2")", "invalid type: string \"A1:B2\", expected struct AutoFilter"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<AutoFilter>(text, AutoFilter::read_json), message) << text;
  }
}

// Skipping an unknown value has to cope with 100000 nested arrays; a skipper that called itself
// for each level could run out of stack.
TEST(AutoFilterJsonTest, UnknownKeysWithDeepValuesAreSkipped) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The deep value stands before the known keys, so reading `range` correctly also shows that the
  // skip stopped at the right closing bracket.
  const std::string text = R"({"note": )" + deep + R"(, "range": [[0, 0], [1, 1]], "criteria": []})";
  auto r = core::json::read_document(text, AutoFilter::read_json);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->range, RangeRef::make(0, 0, 1, 1));
}

}  // namespace
}  // namespace autofilter_test
}  // namespace tabloom::model
