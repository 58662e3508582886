// Data validations: the governing rule of a cell, the default alert text,
// the OOXML names, and the JSON form with its reading errors.
#include "model/validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"

#include "record_test_util.h"

namespace tabloom::model {
namespace validation_test {
namespace {

using core::RangeRef;
using core::json::JsonValue;
using core::json::Layout;

// Runs the record's own write_json and takes the finished text out of the writer. The members come
// out in the writer's field order, which the array-form test below relies on.
std::string write_text(const Validation& v, Layout layout = Layout::Compact) {
  core::json::Writer w(layout);
  v.write_json(w);
  return w.take();
}

// read_document wraps Validation::read_json, so the whole text has to be one record: whatever is
// left behind it makes the read fail.
core::Result<Validation> read_text(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& s) { return Validation::read_json(s); });
}

// Gives "ok" when the text is read after all, so a case that should fail shows up as a plain
// mismatch of strings. The position is cut off, which keeps the expected messages independent of
// where in the text the error sits.
std::string read_error(std::string_view text) {
  auto r = read_text(text);
  if (r.ok()) return "ok";
  return record_testing::without_position(r.error());
}

// A rule on A1:B5 whose fields mostly differ from the defaults, so a value lost on the way through
// JSON breaks the equality checks. Left at their defaults are op, in_cell_dropdown and show_input.
// The quotes in error_message also put string escaping to work.
Validation whole_between() {
  Validation v;
  v.ranges = {RangeRef::make(0, 0, 4, 1)};
  v.kind = ValidationKind::Whole;
  v.op = CfOperator::Between;
  v.f1 = "1";
  v.f2 = "$C$1";
  v.allow_blank = false;
  v.input_title = "Age";
  v.input_message = "Whole years";
  v.error_title = "Bad age";
  v.error_message = "1 to \"C1\"";
  v.error_style = ErrorStyle::Information;
  v.show_error = false;
  return v;
}

// Dereferences the parse result unchecked, which holds because the text comes straight from the
// writer.
JsonValue object_of(const Validation& v) { return *core::json::parse(write_text(v)); }

// The object is taken by value, so the caller's copy stays intact for the next case. `value` is
// JSON text, not a plain string: a string value needs its own quotes, as in "\"whole\"".
std::string with(JsonValue obj, std::string_view key, std::string_view value) {
  obj.set(std::string(key), *core::json::parse(value));
  return core::json::to_string(obj);
}

// Works on a copy and keeps the order of the remaining members; calls can be nested to drop
// several keys.
JsonValue drop(JsonValue obj, std::string_view key) {
  std::erase_if(obj.members(), [&](const JsonValue::Member& m) { return m.first == key; });
  return obj;
}

std::string without(const JsonValue& obj, std::string_view key) {
  return core::json::to_string(drop(obj, key));
}

TEST(Validation, GoverningRuleAndMessages) {
  Validation first = whole_between();
  Validation second;
  second.ranges = {RangeRef::make(3, 0, 9, 0), RangeRef::make(20, 5, 20, 5)};
  const std::vector<Validation> rules = {first, second};
  // Row 3, column 0 lies in both rules, rows 0 to 4 of the first and rows 3 to 9 of the second,
  // and the earlier rule in the list wins. Row 5 is past the first rule, so the second one
  // governs. The result points into `rules`, hence the comparison of addresses.
  EXPECT_EQ(validation_at(rules, 3, 0), &rules[0]);
  EXPECT_EQ(validation_at(rules, 5, 0), &rules[1]);
  EXPECT_EQ(validation_at(rules, 20, 5), &rules[1]);
  // One column to the right of the single-cell range at row 20, column 5: no rule covers it, which
  // gives a null pointer.
  EXPECT_EQ(validation_at(rules, 20, 6), nullptr);
  // `second` has an empty error_message, so the standard text stands in for it; a message that was
  // set is shown unchanged.
  EXPECT_EQ(second.shown_error_message(),
            "This value doesn't match the data validation restrictions defined for this cell.");
  EXPECT_EQ(first.shown_error_message(), "1 to \"C1\"");
}

TEST(Validation, OoxmlNames) {
  // Any and Stop are the values a default Validation holds, and they give no name at all instead
  // of an empty one.
  EXPECT_EQ(ooxml_name(ValidationKind::Any), std::nullopt);
  EXPECT_EQ(ooxml_name(ValidationKind::TextLength), std::optional<std::string_view>("textLength"));
  EXPECT_EQ(ooxml_name(ValidationKind::Custom), std::optional<std::string_view>("custom"));
  EXPECT_EQ(ooxml_name(ErrorStyle::Stop), std::nullopt);
  EXPECT_EQ(ooxml_name(ErrorStyle::Warning), std::optional<std::string_view>("warning"));
}

TEST(ValidationJson, AnyWritesAllFourteenKeys) {
  // An absent f2 is written as null and an empty range list as [], so the set of keys does not
  // depend on the content.
  EXPECT_EQ(write_text(Validation()),
            "{\"ranges\":[],\"kind\":\"Any\",\"op\":\"Between\",\"f1\":\"\",\"f2\":null,\"allow_blank\":true,"
            "\"in_cell_dropdown\":true,\"input_title\":\"\",\"input_message\":\"\",\"show_input\":true,"
            "\"error_title\":\"\",\"error_message\":\"\",\"error_style\":\"Stop\",\"show_error\":true}");
}

TEST(ValidationJson, RoundTripsInBothLayoutsAndArrayForm) {
  const Validation v = whole_between();
  for (Layout layout : {Layout::Compact, Layout::Pretty}) {
    const std::string text = write_text(v, layout);
    auto back = read_text(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, v);
    EXPECT_EQ(write_text(*back, layout), text);
  }
  const JsonValue obj = object_of(v);
  JsonValue arr = JsonValue::array();
  // The array form has no keys, so a value is known by its position alone; copying the members in
  // written order puts them where the reader expects them.
  for (const auto& m : obj.members()) arr.push_back(m.second);
  auto from_array = read_text(core::json::to_string(arr));
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  EXPECT_EQ(*from_array, v);

  // Index 4 is f2, after ranges, kind, op and f1. A null there reads as no second operand.
  arr.items()[4] = JsonValue();
  auto no_f2 = read_text(core::json::to_string(arr));
  ASSERT_TRUE(no_f2.ok()) << no_f2.error();
  EXPECT_EQ(no_f2->f2, std::nullopt);

  // A fifteenth element is reported as trailing characters, while a missing one is reported as a
  // wrong length with the number of elements found.
  JsonValue longer = arr;
  longer.push_back(JsonValue(true));
  EXPECT_EQ(read_error(core::json::to_string(longer)), "trailing characters");
  arr.items().pop_back();
  EXPECT_EQ(read_error(core::json::to_string(arr)),
            "invalid length 13, expected struct Validation with 14 elements");
  // Cut right before f2. The object form may leave that key out, but the array form needs its
  // place filled, so four elements are refused.
  arr.items().resize(4);
  EXPECT_EQ(read_error(core::json::to_string(arr)),
            "invalid length 4, expected struct Validation with 14 elements");
}

TEST(ValidationJson, SecondOperandMayBeLeftOut) {
  const JsonValue obj = object_of(whole_between());
  // A missing key and an explicit null have to give the same record; f1 is checked as well to show
  // that the neighbouring field is untouched.
  for (const std::string& text : {without(obj, "f2"), with(obj, "f2", "null")}) {
    auto v = read_text(text);
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_EQ(v->f2, std::nullopt);
    EXPECT_EQ(v->f1, "1");
  }
}

TEST(ValidationJson, ReadingErrors) {
  const JsonValue obj = object_of(whole_between());
  // With several fields missing, the first in field order is named: without op and f1 the message
  // is about op. Variant names are matched with their case, so `whole` is not Whole. In "[1]" the
  // 1 stands in the place of ranges, which is why a sequence is expected.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "missing field `ranges`"},
      {"{\"ranges\":[]}", "missing field `kind`"},
      {without(obj, "show_error"), "missing field `show_error`"},
      {without(drop(obj, "op"), "f1"), "missing field `op`"},
      {with(obj, "kind", "\"whole\""),
       "unknown variant `whole`, expected one of `Any`, `Whole`, `Decimal`, `List`, `Date`, `Time`, "
       "`TextLength`, "
       "`Custom`"},
      {with(obj, "error_style", "\"Warn\""),
       "unknown variant `Warn`, expected one of `Stop`, `Warning`, `Information`"},
      {with(obj, "op", "\"between\""),
       "unknown variant `between`, expected one of `Between`, `NotBetween`, `Equal`, `NotEqual`, `Greater`, "
       "`Less`, `GreaterOrEqual`, `LessOrEqual`"},
      {with(obj, "allow_blank", "null"), "invalid type: null, expected a boolean"},
      {with(obj, "input_title", "null"), "invalid type: null, expected a string"},
      {with(obj, "ranges", "null"), "invalid type: null, expected a sequence"},
      {with(obj, "ranges", "[\"A1:B2\"]"), "invalid type: string \"A1:B2\", expected struct SavedRange"},
      {"[1]", "invalid type: integer `1`, expected a sequence"},
      {"\"Any\"", "invalid type: string \"Any\", expected struct Validation"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(read_error(text), message) << text;

  std::string twice = write_text(whole_between());
  // Position 1 is just behind the opening brace, so the inserted kind is read first and the
  // writer's own kind becomes the duplicate.
  twice.insert(1, "\"kind\":\"List\",");
  EXPECT_EQ(read_error(twice), "duplicate field `kind`");
}

TEST(ValidationJson, AcceptedValues) {
  const JsonValue obj = object_of(whole_between());
  auto empty_title = read_text(with(obj, "input_title", "\"\""));
  ASSERT_TRUE(empty_title.ok());
  EXPECT_EQ(empty_title->input_title, "");
  auto no_ranges = read_text(with(obj, "ranges", "[]"));
  ASSERT_TRUE(no_ranges.ok());
  EXPECT_TRUE(no_ranges->ranges.empty());
  // The first range has its corners swapped and comes back ordered, rows 2 to 9 and columns 1 to
  // 4. The second uses the array form, and its row 2000000 is cut down to the last row of a sheet.
  auto ranges = read_text(with(obj, "ranges", "[{\"start\":[9,4],\"end\":[2,1]},[[0,0],[2000000,3]]]"));
  ASSERT_TRUE(ranges.ok()) << ranges.error();
  EXPECT_EQ(ranges->ranges,
            (std::vector<RangeRef>{RangeRef::make(2, 1, 9, 4), RangeRef::make(0, 0, core::kLastRow, 3)}));
  // An unknown key is skipped with its whole nested value, and the known fields still read as
  // before.
  auto extra = read_text(with(obj, "note", "{\"deep\":[[[{}]]]}"));
  ASSERT_TRUE(extra.ok());
  EXPECT_EQ(*extra, whole_between());
  // A variant may also be given as an object with its name as the key and null as the value.
  auto tagged = read_text(with(obj, "error_style", "{\"Warning\":null}"));
  ASSERT_TRUE(tagged.ok());
  EXPECT_EQ(tagged->error_style, ErrorStyle::Warning);
}

}  // namespace
}  // namespace validation_test
}  // namespace tabloom::model
