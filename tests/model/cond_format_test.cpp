// Conditional formats: icon-set sizes, limits and default thresholds, the
// evaluation order, the JSON form of every rule variant with its reading
// errors, finite writing of every float position, and the in-memory value.
#include "model/cond_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.h"

#include "record_test_util.h"

namespace tabloom::model {
namespace cond_format_test {
namespace {

using core::RangeRef;
using core::json::Layout;

using record_testing::write_text;
using record_testing::read_as;
using record_testing::read_error;

// Comes from the real writer, so expected texts built on it check a rule's own form without
// pinning down which keys a Style has.
std::string style_text() { return write_text(Style()); }

// Differs from the default in one flag, so a rule that loses or resets its style on the way
// through JSON compares unequal.
Style bold() {
  Style s;
  s.font.bold = true;
  return s;
}

// One rule of every variant.
std::vector<CfRule> every_variant() {
  // The order is part of the contract: StyleAndNames pairs these entries with its names by
  // position, looks at entries 6 and 10 directly, and expects the three rules without a style to
  // stand last, from index 15. Several values are edge cases on purpose of coverage: rank 0, a
  // std_dev of 255 (the most a u8 holds), a newline as text, a single colour stop and an empty
  // threshold list.
  return {
      cf::CellIs{CfOperator::NotBetween, "1", "A1*2", bold()},
      cf::Expression{"ISODD(ROW())", Style()},
      cf::ContainsText{"x*y", bold()},
      cf::NotContainsText{"~?", Style()},
      cf::BeginsWith{"Ab", Style()},
      cf::EndsWith{"\n", Style()},
      cf::Blanks{Style()},
      cf::NoBlanks{bold()},
      cf::Errors{Style()},
      cf::NoErrors{Style()},
      cf::Duplicate{Style()},
      cf::Unique{bold()},
      cf::Top10{true, false, 0, Style()},
      cf::AboveAverage{false, true, 255, Style()},
      cf::TimePeriod{"fortnight", Style()},
      cf::ColorScale{{{CfValueKind::min(), Color::automatic()}}},
      cf::DataBar{CfValueKind::percent(5), CfValueKind::percentile(95), Color::theme(2, 100), true, false},
      cf::IconSet{"3Arrows", {}, false, true}};
}

// ---- icon sets ----

TEST(IconSets, Size) {
  // A leading ASCII digit gives the size, held to the range 3 to 5: "2Flags" rises to 3 and
  // "9Stars" falls to 5. A name without such a digit, the empty name included, counts as 3. The
  // last name starts with the byte 0xD9, so a digit from another script is not taken for a 4.
  const std::pair<std::string_view, std::uint32_t> cases[] = {
      {"3Arrows", 3}, {"4Rating", 4}, {"5Quarters", 5},     {"", 3}, {"Arrows", 3}, {"2Flags", 3},
      {"9Stars", 5},  {"0", 3},       {"\xD9\xA4Rating", 3}};  // Arabic-Indic digit four
  for (const auto& [name, size] : cases) EXPECT_EQ(icon_set_size(name), size) << name;
}

TEST(IconSets, DefaultThresholds) {
  // Reduces the thresholds to their numbers and checks the kind on the way, so a list with the
  // right numbers but the wrong kind fails as well.
  auto percents = [](const std::vector<CfValueKind>& list) {
    std::vector<double> out;
    for (const CfValueKind& k : list) {
      // EXPECT rather than ASSERT, because the lambda returns a value and a fatal assertion can
      // only be used where the function returns void.
      EXPECT_EQ(k.kind, CfValueKind::Kind::Percent);
      out.push_back(k.number);
    }
    return out;
  };
  // A set of n icons gets n thresholds starting at 0 and spaced by 100/n, rounded to whole
  // percents. For three icons 33.3 becomes 33 and 66.7 becomes 67. "Stars" has no digit and so
  // takes the three-icon list.
  EXPECT_EQ(percents(default_icon_thresholds("4Rating")), (std::vector<double>{0, 25, 50, 75}));
  EXPECT_EQ(percents(default_icon_thresholds("Stars")), (std::vector<double>{0, 33, 67}));
  EXPECT_EQ(percents(default_icon_thresholds("5Boxes")), (std::vector<double>{0, 20, 40, 60, 80}));
}

TEST(IconSets, UsableLimitsAndStoredThresholds) {
  // Four different numbers, so that a result shows which of the given thresholds were kept and
  // which were dropped.
  const CfValueKind n1 = CfValueKind::num(1), n2 = CfValueKind::num(2), n3 = CfValueKind::num(3),
                    n4 = CfValueKind::num(4);
  // Three icons need two dividing limits, which are the default thresholds without their leading 0
  // percent.
  const std::vector<CfValueKind> defaults = {CfValueKind::percent(33), CfValueKind::percent(67)};
  // `given` is what the rule holds, `limits` the n-1 values that separate n icons, and `stored`
  // the full list of n thresholds including the one for the lowest icon.
  struct Case {
    std::vector<CfValueKind> given;
    std::vector<CfValueKind> limits;
    std::vector<CfValueKind> stored;
  };
  // All cases use a three-icon set. Two thresholds are taken as the limits themselves, and the
  // stored list gains a 0 percent in front. With three, the first belongs to the lowest icon and
  // is left out of the limits. Any other count, here 1, 4 and 0, cannot be matched to the icons,
  // so both results fall back to the defaults instead of using part of the list.
  const Case cases[] = {
      {{n1, n2}, {n1, n2}, {CfValueKind::percent(0), n1, n2}},
      {{n1, n2, n3}, {n2, n3}, {n1, n2, n3}},
      {{n1}, defaults, default_icon_thresholds("3Arrows")},
      {{n1, n2, n3, n4}, defaults, default_icon_thresholds("3Arrows")},
      {{}, defaults, default_icon_thresholds("3Arrows")},
  };
  // The number of given thresholds differs in each case, which makes it enough to identify a
  // failing one.
  for (const Case& c : cases) {
    cf::IconSet rule{"3Arrows", c.given, false, true};
    EXPECT_EQ(icon_set_limits(rule), c.limits) << c.given.size();
    EXPECT_EQ(icon_set_stored_thresholds(rule), c.stored) << c.given.size();
  }
}

TEST(IconSets, IconIndex) {
  // The index is the number of limits the value reaches, and a limit counts as reached when equal:
  // 10 gives 0, 33 gives 1 and 90 gives 2. Reversing mirrors the result within the same set, 2
  // minus the index, so 90 gives 0 and 10 gives 2.
  const std::vector<double> limits = {33, 67};
  EXPECT_EQ(icon_index(limits, 10, false), 0u);
  EXPECT_EQ(icon_index(limits, 33, false), 1u);
  EXPECT_EQ(icon_index(limits, 90, false), 2u);
  EXPECT_EQ(icon_index(limits, 90, true), 0u);
  EXPECT_EQ(icon_index(limits, 10, true), 2u);
}

// ---- model ----

TEST(CondFormat, EvaluationOrderIsStableByPriority) {
  std::vector<CondFormat> list(3);
  list[0].priority = 2;
  list[1].priority = 1;
  list[2].priority = 1;
  // The result holds positions in the list, not formats. Lower priority numbers come first, and
  // the two formats with priority 1 keep their list order, so priorities 2, 1, 1 give positions 1,
  // 2, 0.
  EXPECT_EQ(cond_format_order(list), (std::vector<std::size_t>{1, 2, 0}));
}

TEST(CondFormat, StyleAndNames) {
  const std::vector<CfRule> rules = every_variant();
  // Must match every_variant() entry for entry. The loop below runs over the rules, so a variant
  // added there without a name here would read past the end of this array.
  const char* names[] = {"CellIs",     "Expression", "ContainsText", "NotContainsText", "BeginsWith",
                         "EndsWith",   "Blanks",     "NoBlanks",     "Errors",          "NoErrors",
                         "Duplicate",  "Unique",     "Top10",        "AboveAverage",    "TimePeriod",
                         "ColorScale", "DataBar",    "IconSet"};
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i].name(), names[i]);
    // ColorScale, DataBar and IconSet, at index 15 and later, carry no Style, and style() reports
    // that with a null pointer. A caller has to test the pointer before using it.
    EXPECT_EQ(rules[i].style() == nullptr, i >= 15) << names[i];
  }
  // The names used in OOXML files are separate from the variant names that the JSON form uses, so
  // neither can stand in for the other.
  EXPECT_EQ(rules[6].ooxml_type(), "containsBlanks");
  EXPECT_EQ(rules[10].ooxml_type(), "duplicateValues");
  EXPECT_EQ(ooxml_name(CfOperator::GreaterOrEqual), "greaterThanOrEqual");
  EXPECT_EQ(cf_operator_from_ooxml("lessThan"), CfOperator::Less);
  // The lookup takes the OOXML spelling alone; a near miss gives an empty optional and no default
  // operator.
  EXPECT_EQ(cf_operator_from_ooxml("less"), std::nullopt);
  EXPECT_EQ(ooxml_name(CfValueKind::Kind::Number), "num");
}

// ---- writing ----

TEST(CondFormatJson, ShapesOfTheForm) {
  const std::string style = style_text();
  // A rule is written as an object with a single key, the variant's name, whose value holds the
  // fields.
  EXPECT_EQ(write_text(CfRule(cf::Blanks{Style()})), "{\"Blanks\":{\"style\":" + style + "}}");
  // An absent second formula is still written, as null, so the set of keys does not depend on the
  // operator.
  EXPECT_EQ(write_text(CfRule(cf::CellIs{CfOperator::Equal, "5", std::nullopt, Style()})),
            "{\"CellIs\":{\"op\":\"Equal\",\"a\":\"5\",\"b\":null,\"style\":" + style + "}}");
  // Each stop is a two-element array of value and colour. Kinds without a payload are bare strings
  // such as "Min", the others are one-key objects. An RGB colour is packed into one integer, here
  // 1*65536 + 2*256 + 3 = 66051, and a whole float keeps its decimal point, as in 50.0.
  EXPECT_EQ(write_text(CfRule(cf::ColorScale{{{CfValueKind::min(), Color::rgb(1, 2, 3)},
                                              {CfValueKind::percent(50), Color::automatic()},
                                              {CfValueKind::from_formula("$A$1"), Color::theme(1, -5)}}})),
            "{\"ColorScale\":{\"stops\":[[\"Min\",{\"Rgb\":66051}],[{\"Percent\":50.0},\"Auto\"],"
            "[{\"Formula\":\"$A$1\"},{\"Theme\":[1,-5]}]]}}");
  // The corners are passed in the wrong order, (2,1) before (0,0). The expected text shows that
  // make() has sorted them, with the smaller row and column in `start`.
  CondFormat f{{RangeRef::make(2, 1, 0, 0)}, cf::AboveAverage{true, true, 1, Style()}, 4, true};
  EXPECT_EQ(write_text(f),
            "{\"ranges\":[{\"start\":{\"row\":0,\"col\":0},\"end\":{\"row\":2,\"col\":1}}],"
            "\"rule\":{\"AboveAverage\":{\"below\":true,\"equal\":true,\"std_dev\":1,\"style\":" +
                style + "}},\"priority\":4,\"stop_if_true\":true}");
}

TEST(CondFormatJson, EveryVariantRoundTripsInBothLayouts) {
  for (const CfRule& rule : every_variant()) {
    // Two ranges, the second a single cell, so that the list and a range whose start equals its
    // end are both covered with each rule.
    CondFormat f{{RangeRef::make(0, 0, 3, 3), RangeRef::make(9, 9, 9, 9)}, rule, 7, false};
    for (Layout layout : {Layout::Compact, Layout::Pretty}) {
      const std::string text = write_text(f, layout);
      auto back = read_as<CondFormat>(text);
      // Fatal, because the lines after it dereference the result, which holds no value when
      // reading failed.
      ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
      EXPECT_EQ(*back, f) << text;
      // Equality of the values is not enough: writing the value read back must also give the same
      // bytes in the same layout.
      EXPECT_EQ(write_text(*back, layout), text);
    }
  }
}

TEST(CondFormatJson, EveryFloatPositionIsWrittenFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Together these put NaN and both infinities through num, percent and percentile values, in
  // stops, in bar ends and in icon thresholds. JSON has no number for any of them.
  const std::vector<CfRule> rules = {
      cf::ColorScale{{{CfValueKind::num(nan), Color()}, {CfValueKind::percent(inf), Color()}}},
      cf::DataBar{CfValueKind::percentile(-inf), CfValueKind::num(inf), Color(), true, true},
      cf::IconSet{"3Arrows", {CfValueKind::percent(nan), CfValueKind::percentile(-inf)}, false, false},
  };
  for (const CfRule& rule : rules) {
    CondFormat f{{}, rule, 1, false};
    const std::string text = write_text(f);
    // The search works because these three rules hold no optional field and no style, so a null in
    // the text could only come from a float.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    auto back = read_as<CondFormat>(text);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    // The texts are compared, not the values: what is read back holds the finite substitutes and
    // so cannot equal the NaN and infinities in `f`.
    EXPECT_EQ(write_text(*back), text);
  }
  // NaN is replaced by zero, and an infinity by the largest finite double of the same sign.
  EXPECT_EQ(write_text(CfValueKind::num(nan)), "{\"Number\":0.0}");
  EXPECT_EQ(write_text(CfValueKind::num(-inf)), "{\"Number\":-1.7976931348623157e+308}");
}

TEST(CondFormatJson, InMemoryValueKeepsKeysInByteOrder) {
  CfRule rule = cf::CellIs{CfOperator::Less, "3", std::nullopt, Style()};
  // The in-memory tree is built directly, not by parsing the written text, and its key order
  // differs: the text has op, a, b, style, while the tree is sorted by bytes.
  core::json::JsonValue v = rule.to_json_value();
  ASSERT_TRUE(v.is_object());
  const core::json::JsonValue* body = v.find("CellIs");
  ASSERT_NE(body, nullptr);
  std::vector<std::string> keys;
  for (const auto& m : body->members()) keys.push_back(m.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "op", "style"}));
  // Nested records are sorted too, which is why "bold" comes first in the font.
  const core::json::JsonValue* font = body->find("style")->find("font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->members().front().first, "bold");
  // The absent formula stays in the tree as a null member, just as it does in the text, so find()
  // returns a pointer here.
  EXPECT_TRUE(body->find("b")->is_null());
}

// ---- reading ----

TEST(CondFormatJson, ReaderAcceptsTheOtherForms) {
  const std::string style = style_text();
  // Inputs that the writer does not produce itself but the reader takes: `b` left out, a rule as
  // an array in field order, a kind without payload written as {"Less":null}, an unknown key with
  // a nested value, and an integer where a float belongs. A time period is kept as free text, so
  // "someday" is no error, and neither is an empty list of stops.
  const std::pair<std::string, CfRule> cases[] = {
      {"{\"CellIs\":{\"op\":\"Greater\",\"a\":\"5\",\"style\":" + style + "}}",
       cf::CellIs{CfOperator::Greater, "5", std::nullopt, Style()}},
      {"{\"CellIs\":[\"Greater\",\"5\",null," + style + "]}",
       cf::CellIs{CfOperator::Greater, "5", std::nullopt, Style()}},
      {"{\"CellIs\":{\"op\":{\"Less\":null},\"a\":\"5\",\"b\":null,\"note\":{\"x\":[1]},\"style\":" + style +
           "}}",
       cf::CellIs{CfOperator::Less, "5", std::nullopt, Style()}},
      {"{\"ColorScale\":{\"stops\":[]}}", cf::ColorScale{}},
      {"{\"ColorScale\":[[[\"Min\",\"Auto\"],[{\"Max\":null},\"Auto\"]]]}",
       cf::ColorScale{{{CfValueKind::min(), Color()}, {CfValueKind::max(), Color()}}}},
      {"{\"DataBar\":{\"min\":\"Min\",\"max\":{\"Percent\":100},\"color\":\"Auto\",\"gradient\":true,"
       "\"show_value\":true}}",
       cf::DataBar{CfValueKind::min(), CfValueKind::percent(100), Color(), true, true}},
      {"{\"Top10\":{\"bottom\":false,\"percent\":false,\"rank\":0,\"style\":" + style + "}}",
       cf::Top10{false, false, 0, Style()}},
      {"{\"TimePeriod\":{\"period\":\"someday\",\"style\":" + style + "}}",
       cf::TimePeriod{"someday", Style()}},
  };
  for (const auto& [text, rule] : cases) {
    auto r = read_as<CfRule>(text);
    ASSERT_TRUE(r.ok()) << r.error() << "\n" << text;
    EXPECT_EQ(*r, rule) << text;
  }
}

TEST(CondFormatJson, ReadingErrors) {
  const std::string style = style_text();
  // The names appear in the message in the same order as in every_variant(), so adding or moving a
  // variant changes this text.
  const std::string rule_names =
      "one of `CellIs`, `Expression`, `ContainsText`, `NotContainsText`, `BeginsWith`, `EndsWith`, `Blanks`, "
      "`NoBlanks`, `Errors`, `NoErrors`, `Duplicate`, `Unique`, `Top10`, `AboveAverage`, `TimePeriod`, "
      "`ColorScale`, `DataBar`, `IconSet`";
  const std::string ops =
      "one of `Between`, `NotBetween`, `Equal`, `NotEqual`, `Greater`, `Less`, `GreaterOrEqual`, "
      "`LessOrEqual`";
  const std::string blanks = "{\"Blanks\":{\"style\":" + style + "}}";
  // `rank` is spliced in as raw JSON, so a case can supply a fraction or a negative number that no
  // typed value could hold.
  auto top10 = [&](const std::string& rank) {
    return "{\"Top10\":{\"bottom\":false,\"percent\":false,\"rank\":" + rank + ",\"style\":" + style + "}}";
  };
  auto above = [&](const std::string& sd) {
    return "{\"AboveAverage\":{\"below\":false,\"equal\":false,\"std_dev\":" + sd + ",\"style\":" + style +
           "}}";
  };
  // The other fields are valid, which leaves `min` as the only possible source of an error.
  auto bar_min = [](const std::string& min) {
    return "{\"DataBar\":{\"min\":" + min +
           ",\"max\":\"Max\",\"color\":\"Auto\",\"gradient\":true,\"show_value\":true}}";
  };
  // Variant and operator names are matched by exact case. In the array form an optional field
  // cannot simply be skipped: with three elements for CellIs, the style lands in the place of `b`
  // and is refused as a map. A rule object must hold exactly one key, so a second variant, or none
  // at all, gives "expected value".
  const std::pair<std::string, std::string> rule_cases[] = {
      {"{\"cellIs\":{}}", "unknown variant `cellIs`, expected " + rule_names},
      {"\"Blanks\"", "invalid type: unit variant, expected struct variant"},
      {"{\"Blanks\":null}", "invalid type: null, expected struct variant CfRule::Blanks"},
      {"{\"Blanks\":[]}", "invalid length 0, expected struct variant CfRule::Blanks with 1 element"},
      {"{\"CellIs\":[\"Greater\",\"5\"," + style + "]}", "invalid type: map, expected a string"},
      {"{\"CellIs\":[\"Greater\",\"5\"]}",
       "invalid length 2, expected struct variant CfRule::CellIs with 4 elements"},
      {"{\"CellIs\":{\"op\":\"greater\",\"a\":\"5\",\"style\":" + style + "}}",
       "unknown variant `greater`, expected " + ops},
      {"{\"CellIs\":{\"a\":\"5\",\"style\":" + style + "}}", "missing field `op`"},
      {"{\"CellIs\":{\"op\":\"Less\",\"a\":null,\"style\":" + style + "}}",
       "invalid type: null, expected a string"},
      {"{\"Blanks\":{\"style\":" + style + ",\"style\":" + style + "}}", "duplicate field `style`"},
      {"{\"Blanks\":{\"style\":" + style + "},\"Errors\":{\"style\":" + style + "}}", "expected value"},
      {"{}", "expected value"},
      {top10("2.5"), "invalid type: floating point `2.5`, expected u32"},
      {top10("-1"), "invalid value: integer `-1`, expected u32"},
      {above("256"), "invalid value: integer `256`, expected u8"},
      {bar_min("\"Percent\""), "invalid type: unit variant, expected newtype variant"},
      {bar_min("{\"Min\":0}"), "invalid type: integer `0`, expected unit"},
      {bar_min("{\"Number\":\"1\"}"), "invalid type: string \"1\", expected f64"},
      {bar_min("\"Median\""),
       "unknown variant `Median`, expected one of `Min`, `Max`, `Number`, `Percent`, `Percentile`, "
       "`Formula`"},
      {"{\"ColorScale\":{\"stops\":[[\"Min\"]]}}", "invalid length 1, expected a tuple of size 2"},
      {"{\"ColorScale\":{\"stops\":[[\"Min\",\"Auto\",1]]}}", "trailing characters"},
      {"{\"ColorScale\":{\"stops\":null}}", "invalid type: null, expected a sequence"},
      {"{\"IconSet\":{\"set\":\"3Arrows\",\"thresholds\":[],\"reverse\":false}}",
       "missing field `show_value`"},
  };
  for (const auto& [text, message] : rule_cases) EXPECT_EQ(read_error<CfRule>(text), message) << text;

  // Errors inside a rule come out of the format unchanged. For the array form, too few elements
  // report the length found against the length expected, while one too many is reported as
  // trailing characters. An empty list of ranges is not itself an error.
  const std::pair<std::string, std::string> format_cases[] = {
      {"{}", "missing field `ranges`"},
      {"{\"ranges\":[],\"rule\":" + blanks + ",\"stop_if_true\":false}", "missing field `priority`"},
      {"{\"ranges\":[],\"rule\":\"Blanks\",\"priority\":1,\"stop_if_true\":false}",
       "invalid type: unit variant, expected struct variant"},
      {"[[]," + blanks + ",1]", "invalid length 3, expected struct CondFormat with 4 elements"},
      {"[[]," + blanks + ",1,false,0]", "trailing characters"},
      {"7", "invalid type: integer `7`, expected struct CondFormat"},
  };
  for (const auto& [text, message] : format_cases) EXPECT_EQ(read_error<CondFormat>(text), message) << text;
}

TEST(CondFormatJson, RangesAreNormalisedAndClamped) {
  // The two corners use different forms, an object and an array, and are out of order: rows 5 and
  // 1 are swapped. Column 20000 is past the last column and is brought back to it, not refused.
  auto f = read_as<CondFormat>(
      "{\"ranges\":[{\"start\":{\"row\":5,\"col\":3},\"end\":[1,20000]}],\"rule\":"
      "{\"ColorScale\":{\"stops\":[]}},\"priority\":0,\"stop_if_true\":false}");
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ(f->ranges, (std::vector<RangeRef>{RangeRef::make(1, 3, 5, core::kLastCol)}));
}

}  // namespace
}  // namespace cond_format_test
}  // namespace tabloom::model
