// The sort order of the dynamic-array family: the text collation, the row
// comparison with directions, and the stable sort on precomputed keys.
#include "functions/internal/dynamic_order.h"

#include <gtest/gtest.h>

#include <random>

#include "core/general_number.h"
#include "dynamic_test_util.h"

namespace tabloom::functions {
namespace dynamic_order_test {
namespace {

using namespace dyntest;
using namespace dynamic;
using core::Ordering;

const char* name_of(Ordering o) {
  return o == Ordering::Less ? "Less" : o == Ordering::Greater ? "Greater" : "Equal";
}

TEST(DynamicCollationTest, PairsOfTexts) {
  struct Case {
    const char* a;
    const char* b;
    Ordering expected;
  };
  const Case cases[] = {
      {"co-op", "coop", Ordering::Less},                   // level 1 ties, level 2: '-' below 'o'
      {"coop", "co'op", Ordering::Greater},                // apostrophe as well
      {"resume", "r\xC3\xA9sum\xC3\xA9", Ordering::Less},  // accents fold at level 1
      {"r\xC3\xA9sum\xC3\xA9", "resumf", Ordering::Less},  // ... and do not decide it
      {"Apple", "apple", Ordering::Equal},
      {"strasse",
       "Stra\xC3\x9F"
       "e",
       Ordering::Less},  // sharp s is "ss" at level 1
      {"Stra\xC3\x9F"
       "e",
       "strasso", Ordering::Less},
      {" x", "!x", Ordering::Less},
      {"!x", "+x", Ordering::Less},
      {"+x", "1x", Ordering::Less},
      {"9x", "ax", Ordering::Less},
      {"10", "9", Ordering::Less},
      {"", "a", Ordering::Less},
      {"ab", "a", Ordering::Greater},
      {"~", "+", Ordering::Less},  // table order, not code points
      {"_", "a", Ordering::Less},
      {"\t", ">", Ordering::Greater},         // characters outside the table follow it
      {"e\xCC\x81", "e", Ordering::Greater},  // a mark after a Latin letter goes at level 1 ...
      {"e\xCC\x81", "f", Ordering::Less},
      {"\xCC\x81", "a", Ordering::Less},      // ... but stays at the start of a text
      {"\xC3\xA6", "ae", Ordering::Greater},  // ae ligature: "ae" at level 1, code point above
      {"\xC3\xA6", "af", Ordering::Less},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_text_collated(c.a, c.b), c.expected)
        << c.a << " vs " << c.b << ": got " << name_of(compare_text_collated(c.a, c.b));
    const Ordering reverse = c.expected == Ordering::Less      ? Ordering::Greater
                             : c.expected == Ordering::Greater ? Ordering::Less
                                                               : Ordering::Equal;
    EXPECT_EQ(compare_text_collated(c.b, c.a), reverse) << c.b << " vs " << c.a;
  }
}

TEST(DynamicCollationTest, Elements) {
  using E = CollationElement;
  EXPECT_EQ(collation_elements("A-b'1 "), (std::vector<E>{{2, 'a'}, {2, 'b'}, {1, '1'}, {0, 0}}));
  EXPECT_EQ(collation_elements("\xC3\x9F\xC3\xA9"), (std::vector<E>{{2, 's'}, {2, 's'}, {2, 'e'}}));
  // U+0130 lowers to i and a combining dot, which follows a Latin letter.
  EXPECT_EQ(collation_elements("\xC4\xB0"), (std::vector<E>{{2, 'i'}}));
  EXPECT_EQ(collation_elements("\x7F"), (std::vector<E>{{0, 0x7F + 31}}));
  EXPECT_EQ(collation_elements("="), (std::vector<E>{{0, 29}}));
}

TEST(DynamicCollationTest, TwoArabicTextsCompareCaseInsensitively) {
  // kaf + fatha + alef against kaf + beh: the collation would order the
  // fatha against the beh; the case-insensitive order passes over the mark.
  const std::string a = "\xD9\x83\xD9\x8E\xD8\xA7";
  const std::string b = "\xD9\x83\xD8\xA8";
  EXPECT_EQ(compare_text_collated(a, b), core::compare_text_ci(a, b));
  EXPECT_EQ(compare_text_collated(a, b), Ordering::Less);
  // With only one Arabic text, the collation decides: letters before Arabic.
  EXPECT_EQ(compare_text_collated("z", b), Ordering::Less);
}

TEST(DynamicRowOrderTest, KindsAndDirections) {
  const std::int64_t up[] = {1};
  const std::int64_t down[] = {-1};
  struct Case {
    Value a;
    Value b;
    Ordering ascending;
    Ordering descending;
  };
  const Case cases[] = {
      {n(5), t("a"), Ordering::Less, Ordering::Greater},
      {t("z"), b(false), Ordering::Less, Ordering::Greater},
      {b(false), b(true), Ordering::Less, Ordering::Greater},
      {b(true), e(CellError::Div0), Ordering::Less, Ordering::Greater},
      {e(CellError::NA), e(CellError::Div0), Ordering::Equal, Ordering::Equal},
      {e(CellError::NA), Value(), Ordering::Less, Ordering::Less},  // empty last both ways
      {Value(), n(-1), Ordering::Greater, Ordering::Greater},
      {Value(), Value(), Ordering::Equal, Ordering::Equal},
      {n(0.3), n(0.1 + 0.2), Ordering::Equal, Ordering::Equal},  // the number tolerance
      {n(1), n(1.0000000000001), Ordering::Less, Ordering::Greater},
      {n(-2), n(1), Ordering::Less, Ordering::Greater},
      {t(""), Value(), Ordering::Less, Ordering::Less},
  };
  for (const Case& c : cases) {
    const Value a[] = {c.a};
    const Value b_[] = {c.b};
    EXPECT_EQ(compare_rows(a, b_, up), c.ascending) << show(c.a) << " vs " << show(c.b);
    EXPECT_EQ(compare_rows(a, b_, down), c.descending) << show(c.a) << " vs " << show(c.b);
  }
  // Later positions break ties; positions missing from a row are skipped.
  const Value r1[] = {n(1), n(2)};
  const Value r2[] = {n(1), n(3)};
  const Value short_row[] = {n(1)};
  const std::int64_t both[] = {1, -1};
  EXPECT_EQ(compare_rows(r1, r2, both), Ordering::Greater);
  EXPECT_EQ(compare_rows(r1, short_row, both), Ordering::Equal);
}

TEST(DynamicRowOrderTest, StableSortAgreesWithTheRowComparison) {
  // Keys from a small pool, so that many rows tie: the result must be
  // ordered by compare_rows and keep input order among equals, across the
  // sort's internal run boundaries.
  const Value pool[] = {n(1),       n(2),      n(0.1 + 0.2), n(0.3),           t("a"),
                        t("A"),     t("b"),    b(true),      e(CellError::NA), Value(),
                        t("co-op"), t("coop"), n(-1)};
  std::mt19937 gen(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  const std::size_t count = 1000;
  std::vector<Value> keys;
  for (std::size_t i = 0; i < count * 2; ++i) keys.push_back(pool[pick(gen)]);
  for (const std::vector<std::int64_t>& directions : {std::vector<std::int64_t>{1, 1}, {-1, 1}, {1, -1}}) {
    const std::vector<std::size_t> order = stable_sorted_order(keys, count, directions);
    ASSERT_EQ(order.size(), count);
    std::vector<bool> seen(count);
    for (std::size_t i : order) {
      ASSERT_LT(i, count);
      ASSERT_FALSE(seen[i]);
      seen[i] = true;
    }
    for (std::size_t p = 1; p < count; ++p) {
      const std::span<const Value> prev(&keys[order[p - 1] * 2], 2);
      const std::span<const Value> next(&keys[order[p] * 2], 2);
      const Ordering o = compare_rows(prev, next, directions);
      ASSERT_NE(o, Ordering::Greater) << "at " << p;
      if (o == Ordering::Equal) {
        ASSERT_LT(order[p - 1], order[p]) << "at " << p;
      }
    }
  }
}

}  // namespace
}  // namespace dynamic_order_test
}  // namespace tabloom::functions
