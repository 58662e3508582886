// Styles and the style table: defaults, interning, lookup of ids beyond the
// table, index rebuilding and the JSON forms.
#include "model/style.h"

#include <gtest/gtest.h>

#include <string>

#include "style_test_util.h"

namespace tabloom::model {
namespace style_test {
namespace {

using style_testing::expect_read_error;
using style_testing::read_ok;
using style_testing::to_json;

Style with_format(std::string_view code) {
  Style s;
  s.num_fmt = NumFmt(code);
  return s;
}

StyleTable read_table(std::string_view json) { return read_ok<StyleTable>(json, StyleTable::read_json); }

TEST(StyleTable, NewTableHoldsTheDefaultStyle) {
  StyleTable t;
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t.get(0), Style::shared_default());
  EXPECT_EQ(t.get(0), Style{});
  EXPECT_EQ(t.intern(Style{}), 0u);
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(Style{}.num_fmt.code(), "General");
  EXPECT_TRUE(Style{}.protection.locked);
}

TEST(StyleTable, InternAppendsOnlyNewStyles) {
  StyleTable t;
  // The default style already holds id 0, so the first new style gets 1. The second call finds
  // that entry again and adds nothing.
  EXPECT_EQ(t.intern(with_format("0.00")), 1u);
  EXPECT_EQ(t.intern(with_format("0.00")), 1u);
  EXPECT_EQ(t.intern(with_format("0.000")), 2u);
  // Number-format codes compare byte for byte.
  EXPECT_EQ(t.intern(with_format("general")), 3u);
  Style bold;
  bold.font.bold = true;
  EXPECT_EQ(t.intern(bold), 4u);
  EXPECT_EQ(t.intern(bold), 4u);
  EXPECT_EQ(t.size(), 5u);
  EXPECT_EQ(t.get(2).num_fmt.code(), "0.000");
}

TEST(StyleTable, EqualFontSizesInternOnce) {
  StyleTable t;
  Style zero;
  zero.font.size = 0.0f;
  Style negative_zero;
  negative_zero.font.size = -0.0f;
  EXPECT_EQ(t.intern(zero), 1u);
  // 0.0f and -0.0f compare equal but differ in their bits, so the lookup must not tell them apart
  // by raw bits.
  EXPECT_EQ(t.intern(negative_zero), 1u);
  Style nan;
  nan.font.size = std::numeric_limits<float>::quiet_NaN();
  StyleId id = t.intern(nan);
  // NaN is not equal to itself under ==, so a plain float comparison would append an entry on each
  // pass. The final size of 3 is the default, the zero and the NaN style.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.intern(nan), id);
  EXPECT_EQ(t.size(), 3u);
}

TEST(StyleTable, ComponentsThatDifferOnlyInUndrawnDetailAreDistinct) {
  StyleTable t;
  Style a;
  a.borders.diag_up.color = Color::from_rgb_value(1);
  Style b;
  b.fill = Fill::with_gradient(LinearGradient::default_gradient());
  Style c = b;
  // c differs from b only in the position of this one stop, and that must be enough to earn an id
  // of its own.
  c.fill.gradient->stops[7].position = 1;
  EXPECT_EQ(t.intern(a), 1u);
  EXPECT_EQ(t.intern(b), 2u);
  EXPECT_EQ(t.intern(c), 3u);
}

TEST(StyleTable, GetBeyondTheTable) {
  StyleTable t;
  t.intern(with_format("0.00"));
  // Addresses are compared, not values: with ids 0 and 1 in the table, id 2 must give back entry 0
  // itself.
  EXPECT_EQ(&t.get(2), &t.get(0));
  EXPECT_EQ(&t.get(4294967295u), &t.get(0));
  StyleTable empty = StyleTable::empty();
  // With no entry 0 to fall back on, the reference is to the shared default.
  EXPECT_EQ(&empty.get(0), &Style::shared_default());
  StyleTable custom = StyleTable::with_default_style(with_format("@"));
  // The fallback is the table's own entry 0, here the "@" style, and not the shared default.
  EXPECT_EQ(custom.get(9).num_fmt.code(), "@");
  EXPECT_EQ(custom.intern(with_format("@")), 0u);
}

TEST(StyleTable, EmptyTableReadFromJsonInternsAtZero) {
  StyleTable t = read_table(R"({"styles":[]})");
  EXPECT_EQ(t.size(), 0u);
  // Reading an empty list adds no default style, so id 0 goes to the first style interned.
  EXPECT_EQ(t.intern(with_format("0%")), 0u);
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(t.intern(with_format("0%")), 0u);
}

TEST(StyleTable, RebuiltIndexKeepsTheHighestOfEqualStyles) {
  StyleTable built;
  for (const char* code : {"a", "b", "c"}) built.intern(with_format(code));
  // Write it, then append a duplicate of id 3 by hand through the JSON text.
  std::string json = to_json(built);
  std::string style_c = to_json(built.get(3));
  // The text ends in "]}", so size() - 2 is the spot just before the closing bracket. The ids
  // become 0 default, 1 a, 2 b, 3 c, 4 c, 5 d, 6 c.
  json.insert(json.size() - 2, "," + style_c + "," + to_json(with_format("d")) + "," + style_c);
  StyleTable t = read_table(json);
  ASSERT_EQ(t.size(), 7u);
  // Reading leaves the index empty, yet the calls below must still find the styles that were read.
  // Of the equal entries 3, 4 and 6, the last one wins.
  EXPECT_TRUE(t.index_empty());
  EXPECT_EQ(t.intern(with_format("c")), 6u);
  EXPECT_EQ(t.intern(with_format("d")), 5u);
  EXPECT_EQ(t.intern(with_format("a")), 1u);
  EXPECT_EQ(t.size(), 7u);
}

TEST(StyleTable, JsonRoundTripReinternsToTheSameIds) {
  StyleTable t;
  Style s;
  s.font.name = "Arial";
  s.font.size = 9.5f;
  s.font.color = Color::theme(4, 400);
  s.fill = Fill::solid(Color::rgb(1, 2, 3));
  s.borders.bottom = BorderLine{BorderStyle::Thick, Color{}};
  s.align.wrap = true;
  s.protection.hidden = true;
  t.intern(s);
  t.intern(with_format("yyyy-mm-dd"));
  std::string json = to_json(t);
  EXPECT_EQ(json.find("index"), std::string::npos);
  // rfind with start position 0 can match only at the very beginning, so this checks the prefix.
  EXPECT_EQ(json.rfind(R"({"styles":[{"font":{"name":"Calibri")", 0), 0u);
  StyleTable back = read_table(json);
  ASSERT_EQ(back.size(), t.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back.get(static_cast<StyleId>(i)), t.get(static_cast<StyleId>(i)));
    // This holds only while the table has no equal styles, since a duplicate would return the
    // highest id.
    EXPECT_EQ(back.intern(t.get(static_cast<StyleId>(i))), i);
  }
  EXPECT_EQ(to_json(back), json);
}

TEST(StyleJson, KeysInOrderAndReadingRules) {
  std::string json = to_json(Style{});
  std::size_t last = 0;
  for (const char* key :
       {"\"font\"", "\"fill\"", "\"borders\"", "\"align\"", "\"num_fmt\":\"General\"", "\"protection\""}) {
    std::size_t at = json.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last);
    last = at;
  }
  // Cuts the text at the comma before the last key and closes the object again.
  std::string without_protection = json.substr(0, json.find(",\"protection\"")) + "}";
  expect_read_error<Style>(without_protection, Style::read_json, "missing field `protection`");
  std::string with_comment = json;
  // Position 1 is just inside the opening brace. An unknown key must be skipped together with its
  // whole nested value.
  with_comment.insert(1, R"("comment":{"x":[1,2,{"y":null}]},)");
  EXPECT_EQ(read_ok<Style>(with_comment, Style::read_json), Style{});
  std::string twice = json;
  twice.insert(json.size() - 1, R"(,"num_fmt":"General")");
  expect_read_error<Style>(twice, Style::read_json, "duplicate field `num_fmt`");
  // An array is an accepted form of a style, so an empty one fails on its length and not on its
  // type.
  expect_read_error<Style>("[]", Style::read_json, "invalid length 0, expected struct Style with 6 elements");
  expect_read_error<Style>("null", Style::read_json, "invalid type: null, expected struct Style");
}

TEST(StyleTableJson, ReadingRules) {
  expect_read_error<StyleTable>("{}", StyleTable::read_json, "missing field `styles`");
  expect_read_error<StyleTable>(R"({"styles":[],"styles":[]})", StyleTable::read_json,
                                "duplicate field `styles`");
  expect_read_error<StyleTable>("[]", StyleTable::read_json,
                                "invalid length 0, expected struct StyleTable with 1 element");
  // The outer array is the table in positional form and the inner one its empty list of styles.
  EXPECT_EQ(read_table("[[]]").size(), 0u);
  EXPECT_EQ(read_table(R"({"other":1,"styles":[]})").size(), 0u);
}

TEST(StyleIdJson, Range) {
  EXPECT_EQ(read_ok<StyleId>("4294967295", read_style_id_json), 4294967295u);
  // One past the largest u32 must be refused, not wrapped to 0.
  expect_read_error<StyleId>("4294967296", read_style_id_json,
                             "invalid value: integer `4294967296`, expected u32");
  expect_read_error<StyleId>("-1", read_style_id_json, "invalid value: integer `-1`, expected u32");
  expect_read_error<StyleId>("1.5", read_style_id_json, "invalid type: floating point `1.5`, expected u32");
}

}  // namespace
}  // namespace style_test
}  // namespace tabloom::model
