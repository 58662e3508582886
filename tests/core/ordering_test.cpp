// The spreadsheet order of values, the sort order and the case-insensitive text order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/general_number.h"
#include "core/value.h"
#include "support/values.h"

namespace tabloom::core {
namespace ordering_test {
namespace {

using test_support::err;
using test_support::num;
using test_support::txt;

Ordering reversed(Ordering o) { return static_cast<Ordering>(-static_cast<int>(o)); }

const char* name(Ordering o) {
  switch (o) {
    case Ordering::Less: return "less";
    case Ordering::Equal: return "equal";
    case Ordering::Greater: return "greater";
  }
  return "?";
}

Value arr(std::vector<Value> v) { return Value::from_array(Array::from_row(std::move(v))); }

struct ValueCase {
  Value a;
  Value b;
  Ordering expected;
};

constexpr Ordering L = Ordering::Less;
constexpr Ordering E = Ordering::Equal;
constexpr Ordering G = Ordering::Greater;

TEST(ValueCompare, FollowsTheKindTable) {
  const Value empty;
  const Value t = Value::boolean(true);
  const Value f = Value::boolean(false);
  const ValueCase cases[] = {
      // Empty against every kind: 0, the empty text and false.
      {empty, empty, E},
      {empty, num(0), E},
      {empty, num(-1), G},
      {empty, num(1e-20), L},
      {empty, txt(""), E},
      {empty, txt("a"), L},
      {empty, txt(" "), L},
      {empty, f, E},
      {empty, t, L},
      {empty, err(CellError::Null), G},
      {empty, arr({num(1)}), L},
      // Numbers come before every other kind.
      {num(0.1 + 0.2), num(0.3), E},
      {num(5), txt("5"), L},
      {num(1e300), txt(""), L},
      {num(1), t, L},
      {num(1e300), err(CellError::Null), L},
      {num(1e300), arr({}), L},
      // Texts.
      {txt("abc"), txt("ABC"), E},
      {txt("abc"), txt("abd"), L},
      {txt(""), f, L},
      {txt("zzz"), err(CellError::Null), L},
      {txt("zzz"), arr({txt("zzz")}), L},
      // Booleans: false before true.
      {f, t, L},
      {t, t, E},
      {t, err(CellError::Null), L},
      {t, arr({}), L},
      // Errors by their ERROR.TYPE code.
      {err(CellError::Div0), err(CellError::Null), G},
      {err(CellError::Calc), err(CellError::Spill), G},
      {err(CellError::Circ), err(CellError::Calc), G},
      {err(CellError::NA), err(CellError::NA), E},
      {err(CellError::Circ), arr({}), L},
      // Two arrays are equal whatever they hold.
      {arr({num(1), num(2)}), arr({txt("x")}), E},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value::compare(c.a, c.b), c.expected)
        << c.a.kind_rank() << "/" << c.b.kind_rank() << " expected " << name(c.expected);
    EXPECT_EQ(Value::compare(c.b, c.a), reversed(c.expected))
        << c.b.kind_rank() << "/" << c.a.kind_rank() << " reversed, expected " << name(reversed(c.expected));
  }
}

TEST(ValueCompare, SameStoredTextIsEqual) {
  Value a = txt("straße mit Ümlaut");
  Value copy = a;
  EXPECT_EQ(Value::compare(a, copy), E);
  EXPECT_EQ(Value::compare(a, txt("STRAßE MIT ümlaut")), E);
}

TEST(ValueCompare, KindRanks) {
  EXPECT_EQ(num(1).kind_rank(), 0);
  EXPECT_EQ(txt("").kind_rank(), 1);
  EXPECT_EQ(Value::boolean(false).kind_rank(), 2);
  EXPECT_EQ(err(CellError::NA).kind_rank(), 3);
  EXPECT_EQ(Value().kind_rank(), 4);
  EXPECT_EQ(arr({}).kind_rank(), 5);
}

TEST(ValueSortCompare, EmptyLastAndErrorsTied) {
  const ValueCase cases[] = {
      {Value(), err(CellError::Null), G},
      {Value(), arr({num(1)}), G},
      {Value(), num(5), G},  // compare would put Empty before 5
      {Value(), num(-1), G},
      {Value(), txt(""), G},
      {Value(), Value(), E},
      {err(CellError::Div0), err(CellError::Null), E},
      {err(CellError::Circ), err(CellError::Null), E},
      {num(5), txt("5"), L},
      {txt("b"), txt("A"), G},
      {err(CellError::NA), arr({}), L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value::sort_compare(c.a, c.b), c.expected) << c.a.kind_rank() << "/" << c.b.kind_rank();
    EXPECT_EQ(Value::sort_compare(c.b, c.a), reversed(c.expected)) << c.b.kind_rank() << "/" << c.a.kind_rank();
  }
}

TEST(ValueSortCompare, StableSortOfMixedValues) {
  std::vector<Value> values = {
      Value(),          err(CellError::NA),  txt("banana"), num(10), Value::boolean(true), arr({num(1)}),
      txt("Apple"),     err(CellError::Null), num(-2),      Value::boolean(false), txt("apple pie"), num(0.5),
  };
  std::stable_sort(values.begin(), values.end(),
                   [](const Value& a, const Value& b) { return Value::sort_compare(a, b) == Ordering::Less; });
  const std::vector<Value> expected = {
      num(-2), num(0.5), num(10), txt("Apple"), txt("apple pie"), txt("banana"), Value::boolean(false),
      Value::boolean(true), err(CellError::NA), err(CellError::Null),  // errors keep their order
      arr({num(1)}), Value(),
  };
  EXPECT_EQ(values, expected);
}

struct TextCase {
  const char* s;
  const char* t;
  Ordering expected;
};

TEST(CompareTextCi, Cases) {
  const TextCase cases[] = {
      // ASCII byte path.
      {"", "", E},
      {"", "a", L},
      {"abc", "ABC", E},
      {"abc", "abd", L},
      {"apple", "Apple pie", L},
      {"b", "A", G},
      {"A", "[", G},  // compared after lower-casing: 'a' > '['
      {"Z", "a", G},
      {"a1", "A10", L},
      // Ignorable characters vanish at every level.
      {"a\u00AD", "a", E},
      {"\uFEFFabc", "ABC", E},
      {"co\u200Dop", "coop", E},
      {"x\u034F\u061C\u200C\u200E\u200F\u202A\u202E\u2060\u2066\u2069y", "XY", E},
      {"\u0628\u0640\u062A", "\u0628\u062A", E},  // tatweel
      {"a\u200Bb", "ab", G},                      // U+200B is not ignorable
      {"a\u2065b", "ab", G},                      // U+2065 is not ignorable either
      // Case, with full per-character lower-casing and no context rules.
      {"é", "É", E},
      {"ÉCLAIR", "éclair", E},
      {"straße", "STRASSE", G},
      {"\u0130", "i\u0307", E},          // capital I with dot lowers to two characters
      {"\u0130", "i", G},
      {"ΣΑΣ", "σασ", E},
      {"ΣΑΣ", "σας", G},                 // no final-sigma rule: σ (U+03C3) > ς (U+03C2)
      {"Ǆ", "ǆ", E},
      // Level 1 decides before marks and digit classes.
      {"abcz", "abcé", L},
      {"\u0663a", "3b", L},
      {"a\u064Eb", "ac", L},
      // Level 2: native digits after ASCII digits, marks after base letters.
      {"\u0663", "3", G},
      {"\u06F3", "\u0663", G},
      {"\u0661\u0662", "12", G},
      {"\u0628\u064E", "\u0628", G},
      {"\u0628\u064E\u062A", "\u0628\u062A", G},
      {"\u0628\u064E", "\u0628\u064F", L},  // fatha before damma
      {"\u0628\u0652", "\u0628\u0651", L},  // sukun before shadda, against code point order
      {"\u0628\u06EC", "\u0628\u0611", L},  // U+06EC has the first rank
      {"\u0628\u061A", "\u0628\u0619", G},  // U+061A has the last rank
      {"\u0628\u064E", "\u0628\u064E", E},
      // An ASCII prefix followed by Unicode characters.
      {"abc\u00AD", "ABC", E},
      {"abcé", "ABCÉ", E},
      {"abc", "abcé", L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_text_ci(c.s, c.t), c.expected) << c.s << " vs " << c.t << ", expected " << name(c.expected);
    EXPECT_EQ(compare_text_ci(c.t, c.s), reversed(c.expected)) << c.t << " vs " << c.s;
  }
}

TEST(CompareTextCi, LongTextsDecidedLate) {
  std::string base(10000, 'x');
  std::string s = base + "é" + base + "a";
  std::string t = base + "É" + base + "B";
  EXPECT_EQ(compare_text_ci(s, t), L);
  EXPECT_EQ(compare_text_ci(s, s.substr()), E);
  std::string marked = base + "\u0628\u064E";
  EXPECT_EQ(compare_text_ci(marked, base + "\u0628"), G);
}

}  // namespace
}  // namespace ordering_test
}  // namespace tabloom::core
