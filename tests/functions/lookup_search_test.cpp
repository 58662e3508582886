// The lookup search machinery: approximate search over mixed data, the
// binary searches (checked against a linear reference on random sorted
// data), exact search with wildcards and the text and number index, and the XLOOKUP
// search modes.
#include "functions/internal/lookup_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tabloom::functions {
namespace lookup_search_test {
namespace {

using core::CellError;
using core::Ordering;
using core::Value;

// The shorthands n, t and blank keep the tables below readable as cell contents. A
// default-constructed Value is the blank.
Value n(double x) { return Value::number(x); }
Value t(std::string_view s) { return Value::text(s); }
Value blank() { return Value(); }

// Searches the bare list of values, with no Array behind it, so every answer here comes from the
// sequence form of the search.
SearchHit approx(const Value& lookup, const std::vector<Value>& values, bool descending = false) {
  return approximate_search(lookup, ValueSeq(values), descending);
}

// Hits are zero-based positions in the whole list, and values the search steps over still count.
// In "steps over text and blank", 25 gives 3, because 20 is the last number not above it and sits
// after a text and a blank.
TEST(LookupSearchTest, ApproximateSearchOverMixedData) {
  struct Case {
    const char* label;
    Value lookup;
    std::vector<Value> values;
    bool descending;
    // An empty optional stands for no hit, so position 0 stays a real answer.
    SearchHit expected;
  };
  // The approximate search takes the last value not greater than the lookup, or not less than it
  // when descending. In "only other kinds at the probe" the middle of the five values is a text,
  // as are both its neighbours. The search for 3 must get past them, reject 5 and come back to 1
  // at position 0.
  const Case cases[] = {
      {"between", n(25), {n(10), n(20), n(30)}, false, 1},
      {"below all", n(5), {n(10), n(20), n(30)}, false, std::nullopt},
      {"above all", n(35), {n(10), n(20), n(30)}, false, 2},
      {"last of equal run", n(20), {n(10), n(20), n(20), n(20), n(30)}, false, 3},
      {"steps over text and blank", n(25), {n(10), t("a"), blank(), n(20), n(30)}, false, 3},
      {"descending", n(25), {n(30), n(20), n(10)}, true, 0},
      {"descending above all", n(35), {n(30), n(20), n(10)}, true, std::nullopt},
      {"text ignores case", t("C"), {t("a"), t("b"), t("d")}, false, 1},
      {"numbers never match text", n(5), {t("a"), t("b")}, false, std::nullopt},
      {"empty list", n(1), {}, false, std::nullopt},
      {"only other kinds at the probe", n(3), {n(1), t("x"), t("y"), t("z"), n(5)}, false, 0},
      {"bools", Value::boolean(true), {Value::boolean(false), Value::boolean(true)}, false, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(approx(c.lookup, c.values, c.descending), c.expected) << c.label;
}

TEST(LookupSearchTest, BinarySearchEdgeCases) {
  // The run of 20s at positions 1 and 2 tells the two searches apart: not_less must stop at the
  // first of equal values, not_greater at the last.
  const std::vector<Value> dup = {n(10), n(20), n(20), n(30)};
  EXPECT_EQ(binary_search_not_less(n(20), ValueSeq(dup), false), 1u);
  EXPECT_EQ(binary_search_not_greater(n(20), ValueSeq(dup), false), 2u);
  // 5 lies below every value, so nothing is not greater; 31 in the next check is the mirror case
  // above every value.
  EXPECT_EQ(binary_search_not_greater(n(5), ValueSeq(dup), false), std::nullopt);
  EXPECT_EQ(binary_search_not_less(n(31), ValueSeq(dup), false), std::nullopt);
  const std::vector<Value> two = {n(10), n(20)};
  // 15 falls between the two values. The exact search must report no hit instead of the neighbour
  // where the halving ends.
  EXPECT_EQ(binary_search_exact(n(15), ValueSeq(two), false), std::nullopt);
  // Here the middle of the list is already a blank. It has to send the search towards the front,
  // or the 10 at position 0 would be missed.
  const std::vector<Value> blanks = {n(10), blank(), blank()};
  EXPECT_EQ(binary_search_exact(n(10), ValueSeq(blanks), false), 0u);
  // Blanks sort last in either direction.
  const std::vector<Value> down = {n(30), n(20), n(10), blank()};
  EXPECT_EQ(binary_search_exact(n(10), ValueSeq(down), true), 2u);
  // "Not less" is meant in sort order, not by size. In descending data the first value that does
  // not come before 25 is 20 at position 1, although 20 is the smaller number.
  EXPECT_EQ(binary_search_not_less(n(25), ValueSeq(down), true), 1u);
  EXPECT_EQ(binary_search_exact(n(1), ValueSeq(std::vector<Value>{}), false), std::nullopt);
}

// Linear answers of the three binary searches over ascending data whose
// blanks trail: what the halving must reproduce.
struct Reference {
  // Last position whose value does not sort after the lookup; empty when every value does.
  SearchHit not_greater;
  // First position whose value does not sort before the lookup.
  SearchHit not_less;
  // First position of an equal value, so a run of duplicates answers with its start.
  SearchHit exact;
};

// Valid for ascending data only, as search_order is asked with descending set to false. One pass
// overwrites not_greater at each fitting value, which leaves the last, and sets not_less once,
// which keeps the first. For 20 in 10, 20, 20, 30 that gives not_greater 2, not_less 1 and exact
// 1.
Reference linear_reference(const Value& lookup, const std::vector<Value>& values) {
  Reference r;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Ordering o = search_order(values[i], lookup, false);
    if (o != Ordering::Greater) r.not_greater = i;
    if (o != Ordering::Less && !r.not_less) r.not_less = i;
  }
  // In sorted data an equal value, if there is one, is the first that is not less, so looking at
  // this one position is enough.
  if (r.not_less && search_order(values[*r.not_less], lookup, false) == Ordering::Equal) r.exact = r.not_less;
  return r;
}

TEST(LookupSearchTest, BinarySearchesAgreeWithLinearScan) {
  // The fixed seed makes each run draw the same data, so a failure can be repeated from the round
  // and key it prints.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 0 to 39, so empty lists can occur. With only 15 different numbers, any list
    // longer than 15 must hold duplicates.
    const std::size_t size = rng() % 40;
    std::vector<double> numbers;
    for (std::size_t i = 0; i < size; ++i) numbers.push_back(static_cast<double>(rng() % 15));
    std::sort(numbers.begin(), numbers.end());
    std::vector<Value> values;
    for (double x : numbers) values.push_back(n(x));
    // The random count is drawn once, in the loop's initialiser, and adds 0 to 3 blanks. They go
    // in after the sort because the searches expect blanks at the end.
    for (std::size_t i = rng() % 4; i > 0; --i) values.push_back(blank());
    // The keys reach past both ends of the data's range of 0 to 14, and the half steps fall
    // between the whole numbers. Steps of 0.5 are exact in a double, so 16 itself is tried.
    for (double x = -1; x <= 16; x += 0.5) {
      const Reference r = linear_reference(n(x), values);
      ASSERT_EQ(binary_search_not_greater(n(x), ValueSeq(values), false), r.not_greater) << round << " " << x;
      ASSERT_EQ(binary_search_not_less(n(x), ValueSeq(values), false), r.not_less) << round << " " << x;
      ASSERT_EQ(binary_search_exact(n(x), ValueSeq(values), false), r.exact) << round << " " << x;
      // Without blanks the approximate search finds the last value not greater.
      if (values.size() == numbers.size()) {
        ASSERT_EQ(approx(n(x), values), r.not_greater) << round << " " << x;
      }
    }
  }
}

TEST(LookupSearchTest, FindExactLinear) {
  const std::vector<Value> texts = {t("x"), t("ABC")};
  // The third argument turns wildcards on and the fourth asks for the last match instead of the
  // first. With wildcards off, as in the next check, the star is an ordinary character and "ab*"
  // finds nothing.
  EXPECT_EQ(find_exact_linear(t("ab*"), ValueSeq(texts), true, false), 1u);
  EXPECT_EQ(find_exact_linear(t("ab*"), ValueSeq(texts), false, false), std::nullopt);
  const std::vector<Value> stars = {t("a*"), t("ab"), t("*")};
  // The tilde makes the star literal, and the pattern must cover the whole text: "a*" at position
  // 0 contains a star but is no match, so the hit is 2.
  EXPECT_EQ(find_exact_linear(t("~*"), ValueSeq(stars), true, false), 2u);
  // Kinds are not converted in an exact search. The text "1" and the logical TRUE are passed over,
  // and the number at position 2 is the hit.
  const std::vector<Value> mixed = {t("1"), Value::boolean(true), n(1)};
  EXPECT_EQ(find_exact_linear(n(1), ValueSeq(mixed), false, false), 2u);
  // A stored blank does not equal 0, so the search goes on to the real zero.
  const std::vector<Value> zeros = {blank(), n(0)};
  EXPECT_EQ(find_exact_linear(n(0), ValueSeq(zeros), false, false), 1u);
  const std::vector<Value> repeated = {t("a"), t("b"), t("A")};
  EXPECT_EQ(find_exact_linear(t("a"), ValueSeq(repeated), false, false), 0u);
  EXPECT_EQ(find_exact_linear(t("a"), ValueSeq(repeated), false, true), 2u);
  const std::vector<Value> unicode = {t("x"), t("ÄBC")};
  EXPECT_EQ(find_exact_linear(t("äbc"), ValueSeq(unicode), false, false), 1u);
  // Errors compare by their code: the Div0 value in front does not stop a search for NA.
  const std::vector<Value> errors = {Value::error(CellError::Div0), Value::error(CellError::NA)};
  EXPECT_EQ(find_exact_linear(Value::error(CellError::NA), ValueSeq(errors), false, false), 1u);
}

TEST(LookupSearchTest, StridedColumnIsSearchedInPlace) {
  // A 3 x 2 array; its first column is 1, 2, 3.
  const core::Array a = *core::Array::create(3, 2, {n(1), t("a"), n(2), t("b"), n(3), t("c")});
  // The values lie row by row, so this column is made of stored positions 0, 2 and 4. Hits must
  // count rows: 3 is found at 2, not at 4.
  const ValueSeq column = first_column(a);
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(find_exact_linear(n(3), column, false, false), 2u);
  EXPECT_EQ(approximate_search(n(2.5), column, false), 1u);
  EXPECT_EQ(first_row(a).size(), 2u);
  // A block with several rows and several columns is not a vector, so there is no single line to
  // return.
  EXPECT_EQ(vector_values(a), std::nullopt);
}

TEST(LookupSearchTest, FindExactUsesTheTextIndexConsistently) {
  std::vector<Value> data;
  // "Key" lands at positions 7, 57, 107 and 157, so the first match is 7 and the last is 157. The
  // other texts are "k" followed by their position.
  for (int i = 0; i < 200; ++i) data.push_back(i % 50 == 7 ? t("Key") : t("k" + std::to_string(i)));
  data.push_back(n(7));
  const core::Array a = *core::Array::create(data.size(), 1, data);
  // The first query scans; later ones may be served by the index. Every
  // answer must be the same.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(find_exact(t("KEY"), a, false, false), 7u) << round;
    EXPECT_EQ(find_exact(t("key"), a, true, true), 157u) << round;
    EXPECT_EQ(find_exact(t("nothing"), a, false, false), std::nullopt) << round;
    // The question mark stands for exactly one character, which rules out "k1" at position 1 and
    // makes "k10" the first match.
    EXPECT_EQ(find_exact(t("k1?"), a, true, false), 10u) << round;
    // The number sits behind all 200 texts, so number and text lookups take turns on the same
    // array.
    EXPECT_EQ(find_exact(n(7), a, false, false), 200u) << round;
  }
}

// Case folding is per character on both paths: a final sigma and a medial
// sigma fold differently, a dotted capital I folds to "i" plus a combining
// dot, so these pairs must give the same answer scanned or indexed.
TEST(LookupSearchTest, TextIndexAndScanFoldCaseAlike) {
  struct Case {
    const char* label;
    std::string stored;
    std::string lookup;
  };
  // The cases name no expected position, because the test is about agreement: whichever way a pair
  // folds, scan and index must decide alike.
  const Case cases[] = {
      {"capital sigma vs final sigma", "ΟΔΟΣ", "οδος"},
      {"capital sigma vs medial sigma", "ΟΔΟΣ", "οδοσ"},
      {"final sigma stored", "οδος", "ΟΔΟΣ"},
      {"dotted capital I vs i + dot", "İstanbul", "i\u0307stanbul"},
      {"dotted capital I vs plain i", "İstanbul", "istanbul"},
      {"dotless i vs I", "ıi", "II"},
      {"sharp s vs SS", "straße", "STRASSE"},
  };
  for (const Case& c : cases) {
    std::vector<Value> data;
    for (int i = 0; i < 100; ++i) data.push_back(t("filler " + std::to_string(i)));
    // The stored text replaces one filler, so the answer for a pair is either 42 or no hit.
    data[42] = t(c.stored);
    const core::Array a = *core::Array::create(data.size(), 1, data);
    // The scan is given the values alone, not the array, and serves as the reference for both
    // queries below.
    const SearchHit scanned =
        find_exact_linear(t(c.lookup), ValueSeq(std::span<const Value>(a.values())), false, false);
    // The first query only counts; the second builds and uses the index.
    const SearchHit first = find_exact(t(c.lookup), a, false, false);
    const SearchHit indexed = find_exact(t(c.lookup), a, false, false);
    // Without this check the test could pass by comparing one scan with another; the array must
    // have positions to offer by now.
    ASSERT_NE(a.text_positions(c.lookup), nullptr) << c.label;
    EXPECT_EQ(first, scanned) << c.label;
    EXPECT_EQ(indexed, scanned) << c.label;
  }
}
TEST(LookupSearchTest, XlookupSearchModes) {
  const std::vector<Value> v = {n(10), n(30), n(20), n(20)};
  const core::Array a = *core::Array::create(4, 1, v);
  // The last two arguments are the match mode and the search mode. In match mode -1 the nearest
  // smaller value, 20, stands at positions 2 and 3; search mode 1 takes the first and -1 the last.
  // The data is unsorted, so the nearest value has to be chosen over the whole list.
  EXPECT_EQ(xlookup_search(n(25), a, ValueSeq(v), -1, 1).value(), SearchHit(2));
  EXPECT_EQ(xlookup_search(n(25), a, ValueSeq(v), -1, -1).value(), SearchHit(3));
  EXPECT_EQ(xlookup_search(n(25), a, ValueSeq(v), 1, 1).value(), SearchHit(1));
  EXPECT_EQ(xlookup_search(n(35), a, ValueSeq(v), 1, 1).value(), SearchHit());
  EXPECT_EQ(xlookup_search(n(20), a, ValueSeq(v), -1, 1).value(), SearchHit(2));  // exact first
  EXPECT_EQ(xlookup_search(n(20), a, ValueSeq(v), 0, -1).value(), SearchHit(3));
  EXPECT_EQ(xlookup_search(n(25), a, ValueSeq(v), 0, 1).value(), SearchHit());

  // Search mode 2 halves ascending data, and the trailing blank must not be taken as the next
  // larger value.
  const std::vector<Value> up = {n(10), n(20), n(30), blank()};
  const core::Array b = *core::Array::create(4, 1, up);
  EXPECT_EQ(xlookup_search(n(25), b, ValueSeq(up), -1, 2).value(), SearchHit(1));
  EXPECT_EQ(xlookup_search(n(25), b, ValueSeq(up), 1, 2).value(), SearchHit(2));
  EXPECT_EQ(xlookup_search(n(20), b, ValueSeq(up), 0, 2).value(), SearchHit(1));
  EXPECT_EQ(xlookup_search(n(25), b, ValueSeq(up), 0, 2).value(), SearchHit());
  const std::vector<Value> down = {n(30), n(20), n(10)};
  const core::Array c = *core::Array::create(3, 1, down);
  // The match mode goes by size even in descending data: -1 gives the smaller 20 at position 1 and
  // 1 gives the larger 30 at position 0.
  EXPECT_EQ(xlookup_search(n(25), c, ValueSeq(down), -1, -2).value(), SearchHit(1));
  EXPECT_EQ(xlookup_search(n(25), c, ValueSeq(down), 1, -2).value(), SearchHit(0));
  EXPECT_EQ(xlookup_search(n(10), c, ValueSeq(down), 0, -2).value(), SearchHit(2));

  const std::vector<Value> w = {t("apple"), t("banana"), t("blueberry")};
  const core::Array d = *core::Array::create(3, 1, w);
  EXPECT_EQ(xlookup_search(t("b*"), d, ValueSeq(w), 2, 1).value(), SearchHit(1));
  EXPECT_EQ(xlookup_search(t("b*"), d, ValueSeq(w), 2, -1).value(), SearchHit(2));
  // Only match mode 2 reads the star as a wildcard. In mode 0 the same lookup is plain text and
  // finds nothing.
  EXPECT_EQ(xlookup_search(t("b*"), d, ValueSeq(w), 0, 1).value(), SearchHit());

  // The pairs cover a match mode outside -1 to 2, a search mode of 0 or 3, and wildcards combined
  // with either binary search. Each must fail with an error, which callers can tell apart from a
  // search without a hit.
  const std::pair<int, int> invalid[] = {{3, 1}, {-2, 1}, {0, 0}, {0, 3}, {2, 2}, {2, -2}};
  for (auto [match, search] : invalid) {
    const ArgResult<SearchHit> r = xlookup_search(n(1), a, ValueSeq(v), match, search);
    ASSERT_FALSE(r.ok()) << match << " " << search;
    EXPECT_EQ(r.error(), CellError::Value);
  }
}

TEST(LookupSearchTest, LookupValueArgument) {
  const std::vector<FunctionArg> args = {FunctionArg{Value(), true},
                                         FunctionArg::from_value(Value::error(CellError::Ref)),
                                         FunctionArg::from_value(t("x"))};
  // A blank lookup value becomes the number 0. Since stored blanks do not equal 0 in an exact
  // search, such a lookup finds zeros and not empty cells.
  EXPECT_EQ(lookup_value_arg(args, 0).value(), n(0));
  // An error given as the lookup value comes back as the failure itself, while an index past the
  // end of the arguments yields Value.
  EXPECT_EQ(lookup_value_arg(args, 1).error(), CellError::Ref);
  EXPECT_EQ(lookup_value_arg(args, 2).value(), t("x"));
  EXPECT_EQ(lookup_value_arg(args, 3).error(), CellError::Value);
}

// The index of an array answers exactly as the scan does: random columns of
// numbers (with repeats, 0 and -0), texts differing in case, logical values,
// blanks and errors; random keys of every kind, first and last match. The
// first query of an array only counts, so each array is asked twice.
TEST(LookupSearchTest, IndexedExactSearchAgreesWithTheScan) {
  std::mt19937_64 random(20261218);
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  const auto value = [&]() -> Value {
    switch (pick(7)) {
      case 0:
        // Forty quarter steps from -5 to 4.75, few enough to repeat often within a column.
        return n(static_cast<double>(pick(40)) / 4 - 5);
      case 1:
        return n(pick(2) == 0 ? 0.0 : -0.0);
      case 2:
        // These spread up to about 1.8e10 and hardly ever repeat, so as keys they mostly test
        // misses.
        return n(static_cast<double>(random()) / 1e9);
      case 3:
        // Thirty numbers in two spellings that differ only in case, so a key often has to match
        // the other spelling.
        return t(std::string(pick(2) == 0 ? "Key-" : "kEY-") + std::to_string(pick(30)));
      case 4:
        return Value::boolean(pick(2) == 0);
      case 5:
        return blank();
      default:
        return Value::error(pick(2) == 0 ? CellError::NA : CellError::Div0);
    }
  };
  for (int round = 0; round < 200; ++round) {
    // At least 64 values, up to 363.
    std::vector<Value> column(64 + pick(300));
    for (Value& v : column) v = value();
    const core::Array array = core::Array::from_column(column);
    for (int query = 0; query < 40; ++query) {
      // A quarter of the keys are copied from the column, which supplies lookups of values known
      // to be there; the rest may hit or miss.
      const Value key = pick(4) == 0 ? column[pick(column.size())] : value();
      for (bool reverse : {false, true}) {
        const SearchHit scanned = find_exact_linear(key, ValueSeq(column), false, reverse);
        EXPECT_EQ(find_exact(key, array, false, reverse), scanned) << round << " " << query;
        EXPECT_EQ(find_exact(key, array, false, reverse), scanned) << round << " " << query;
      }
    }
  }
}

// The text index of a line answers as the scan does beyond ASCII too
// (letter case folded in full, texts whose folded forms differ kept apart),
// in a table's first column and first row as in a vector.
TEST(LookupSearchTest, IndexedTextSearchOfLinesAgreesWithTheScan) {
  std::mt19937_64 random(20261228);
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  // The stems form groups that differ by letter case or by special forms, such as the three forms
  // of one digraph letter and the Kelvin sign beside K. Some share a folded form and others only
  // look alike.
  static const char* const kStems[] = {"Öl", "ÖL", "öl", "Straße", "STRASSE", "strasse", "ключ", "КЛЮЧ",
                                       "Ǆ",  "ǆ",  "ǅ",  "İ",      "i̇",       "KELVIN", "\u212Aelvin", "kelvin"};
  const auto value = [&]() -> Value {
    switch (pick(5)) {
      case 0: return n(static_cast<double>(pick(10)));
      case 1: return blank();
      // Three draws in five are texts. A third of those keep the bare stem, and the others add a
      // digit from 0 to 4, which gives both duplicates and near misses.
      default: return t(std::string(kStems[pick(std::size(kStems))]) + (pick(3) == 0 ? "" : std::to_string(pick(5))));
    }
  };
  for (int round = 0; round < 60; ++round) {
    const std::size_t rows = 64 + pick(200);
    std::vector<Value> column(rows);
    std::vector<Value> table;  // rows x 2, the keys in the first column
    // Column and table are filled in the same pass, so row r of the table starts with column[r]
    // and one scan of the column is the reference for all three arrays.
    for (Value& v : column) {
      v = value();
      table.push_back(v);
      table.push_back(n(1));
    }
    const core::Array vector = core::Array::from_column(column);
    const core::Array by_rows = *core::Array::create(rows, 2, table);
    const core::Array by_cols = core::Array::from_row(column);
    for (int query = 0; query < 40; ++query) {
      const Value key = pick(3) == 0 ? column[pick(rows)] : value();
      // Only text keys matter here, so fewer than 40 queries may run in a round.
      if (!key.is_text()) continue;
      for (bool reverse : {false, true}) {
        const SearchHit scanned = find_exact_linear(key, ValueSeq(column), false, reverse);
        for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(find_exact(key, vector, false, reverse), scanned) << round;
      }
      // The line search is called without a direction, so it is held against the first match only.
      const SearchHit first = find_exact_linear(key, ValueSeq(column), false, false);
      for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(find_exact_in_line(key, by_rows, SearchLine::FirstColumn, false), first) << round;
        EXPECT_EQ(find_exact_in_line(key, by_cols, SearchLine::FirstRow, false), first) << round;
      }
    }
  }
}

}  // namespace
}  // namespace lookup_search_test
}  // namespace tabloom::functions
