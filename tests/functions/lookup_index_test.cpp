// The lookup indexes kept with an array against the walks they stand in
// for: on random lines (sorted and unsorted, mixed kinds, duplicates, -0,
// texts differing in case, lazy lines with a repeated fill, first columns and
// rows of tables) every search of an array asked again gives the hit of the
// same search on a fresh copy, which walks the values.
#include "functions/internal/lookup_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "functions/args.h"
#include "functions/internal/lookup_search.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace lookup_index_test {
namespace {

using core::Array;
using core::CellError;
using core::Value;

constexpr const char* kTexts[] = {"apple", "Apple", "b", "B", "banana", "cherry", "Ärger", "zebra"};

class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : rng_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // A number from a small set, so that duplicates and runs are common.
  Value number() {
    const int k = pick(12);
    if (k == 0) return Value::number_as_read(-0.0);
    return Value::number((k - 4) * 2.5);
  }
  Value text() { return Value::text(kTexts[pick(8)]); }

  // Mostly numbers, with texts, logicals, blanks and errors among them.
  Value any() {
    switch (pick(10)) {
      case 0: return text();
      case 1: return Value::boolean(pick(2) == 1);
      case 2: return Value();
      case 3: return pick(4) == 0 ? Value::error(CellError::NA) : text();
      default: return number();
    }
  }

  // A lookup value: from the line's kinds, or between and beyond them.
  Value lookup() {
    switch (pick(6)) {
      case 0: return text();
      case 1: return Value::boolean(pick(2) == 1);
      case 2: return Value::number((pick(15) - 6) * 1.25);
      default: return number();
    }
  }

  // `n` values: random, or ascending numbers then texts then logicals with a
  // few other values among them (descending when asked).
  std::vector<Value> values(std::size_t n, bool sorted, bool descending) {
    std::vector<Value> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(any());
    if (!sorted) return out;
    std::vector<double> numbers;
    std::vector<int> texts;
    std::vector<bool> bools;
    for (std::size_t i = 0; i < n; ++i) {
      const int k = pick(10);
      if (k < 6) numbers.push_back(number().number_value());
      else if (k < 8) texts.push_back(pick(3));
      else bools.push_back(pick(2) == 1);
    }
    std::sort(numbers.begin(), numbers.end());
    std::sort(texts.begin(), texts.end());
    std::sort(bools.begin(), bools.end());
    // Each text in two cases, which compare equal.
    constexpr const char* kSortedTexts[][2] = {{"apple", "APPLE"}, {"banana", "Banana"}, {"cherry", "cherrY"}};
    out.clear();
    for (double x : numbers) out.push_back(Value::number_as_read(x));
    for (int k : texts) out.push_back(Value::text(kSortedTexts[k][pick(2)]));
    for (bool b : bools) out.push_back(Value::boolean(b));
    if (descending) std::reverse(out.begin(), out.end());
    // A few blanks and errors where sorted data often has them.
    for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>(pick(static_cast<int>(n)))] = pick(2) == 0 ? Value() : Value::error(CellError::Div0);
    return out;
  }

 private:
  std::mt19937 rng_;
};

struct Line {
  std::string label;
  Array array;
  SearchLine line;
};

std::vector<Line> lines(LineMaker& make, bool sorted, bool descending) {
  std::vector<Line> out;
  for (std::size_t n : {10u, 64u, 100u, 257u}) {
    std::vector<Value> v = make.values(n, sorted, descending);
    out.push_back({"column " + std::to_string(n), *Array::create(n, 1, v), SearchLine::Vector});
    out.push_back({"row " + std::to_string(n), *Array::create(1, n, v), SearchLine::Vector});
    // A table of three columns (rows) whose first column (row) is the line.
    std::vector<Value> table;
    for (std::size_t r = 0; r < n; ++r) {
      table.push_back(v[r]);
      table.push_back(make.any());
      table.push_back(v[(r * 7) % n]);
    }
    out.push_back({"table column " + std::to_string(n), *Array::create(n, 3, table), SearchLine::FirstColumn});
    out.push_back({"table row " + std::to_string(n), Array::create(n, 3, table)->transpose(), SearchLine::FirstRow});
    // Lazy lines: the stored values, then a repeated fill of each kind.
    for (const Value& fill : {Value(), Value::number(0.0), Value::number(7.5), Value::text("b"), Value::boolean(true)}) {
      out.push_back({"lazy column " + std::to_string(n) + " fill " + fill.to_text(),
                     *Array::create_lazy(n + 40, 1, n, 1, v, fill), SearchLine::Vector});
      std::vector<Value> wide = table;
      out.push_back({"lazy table " + std::to_string(n) + " fill " + fill.to_text(),
                     *Array::create_lazy(n + 40, 3, n, 3, wide, fill),
                     SearchLine::FirstColumn});
    }
  }
  return out;
}

// Each search run on the kept array (asked twice, so the second is served
// by the indexes) and on a fresh copy (which walks): the same hit.
TEST(LookupIndexTest, SearchesOfAnArrayAskedAgainGiveTheWalksHits) {
  LineMaker make(20261218);
  int checked = 0;
  for (int round = 0; round < 6; ++round) {
    const bool sorted = round % 3 != 0;
    const bool descending = round % 3 == 2;
    for (const Line& l : lines(make, sorted, descending)) {
      for (int q = 0; q < 40; ++q) {
        const Value lookup = make.lookup();
        const std::string where = l.label + (sorted ? " sorted" : " unsorted") + (descending ? " descending" : "") +
                                  ", lookup " + lookup.to_text();
        for (bool desc : {false, true}) {
          const Array fresh(l.array);
          const SearchHit walked = approximate_search(lookup, fresh, l.line, desc);
          EXPECT_EQ(walked, approximate_search(lookup, *line_values(l.array, l.line), desc)) << where;
          for (int again = 0; again < 2; ++again)
            EXPECT_EQ(approximate_search(lookup, l.array, l.line, desc), walked) << where << " approximate " << desc;
        }
        {
          const Array fresh(l.array);
          const SearchHit walked = find_exact_linear(lookup, *line_values(l.array, l.line), true, false);
          EXPECT_EQ(find_exact_in_line(lookup, fresh, l.line, true), walked) << where;
          for (int again = 0; again < 2; ++again)
            EXPECT_EQ(find_exact_in_line(lookup, l.array, l.line, true), walked) << where << " exact";
        }
        if (l.line != SearchLine::Vector) continue;
        const ValueSeq values = *line_values(l.array, l.line);
        for (std::int64_t match : {-1, 0, 1}) {
          for (std::int64_t search : {1, -1, 2, -2}) {
            const Array fresh(l.array);
            const ArgResult<SearchHit> walked = xlookup_search(lookup, fresh, *line_values(fresh, l.line), match, search);
            ASSERT_TRUE(walked.ok());
            for (int again = 0; again < 2; ++again) {
              const ArgResult<SearchHit> kept = xlookup_search(lookup, l.array, values, match, search);
              ASSERT_TRUE(kept.ok());
              EXPECT_EQ(kept.value(), walked.value()) << where << " match " << match << " search " << search;
            }
          }
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// The functions over one array value asked again (as the lookups of a
// recalculation share one cached range) answer as over fresh copies.
TEST(LookupIndexTest, LookupFunctionsOverAKeptArrayAnswerAsOverFreshCopies) {
  LineMaker make(43);
  BasicEvalContext context;
  const auto call = [&](const char* name, std::vector<FunctionArg> args) {
    return lookup_function(name)->invoke(args, context);
  };
  for (bool sorted : {false, true}) {
    const std::vector<Value> v = make.values(300, sorted, false);
    std::vector<Value> table;
    for (std::size_t r = 0; r < v.size(); ++r) {
      table.push_back(v[r]);
      table.push_back(Value::number(static_cast<double>(r)));
    }
    const Value kept_table = Value::from_array(*Array::create(v.size(), 2, table));
    const Value kept_row = Value::from_array(kept_table.array_value().transpose());
    const Value kept_column = Value::from_array(*Array::create(v.size(), 1, v));
    const auto fresh = [](const Value& kept) { return Value::from_array(Array(kept.array_value())); };
    for (int q = 0; q < 200; ++q) {
      const Value key = make.lookup();
      for (const char* range_lookup : {"TRUE", "FALSE"}) {
        const Value exact = Value::boolean(std::string_view(range_lookup) == "TRUE");
        const auto vlookup = [&](const Value& t) {
          return call("VLOOKUP", {FunctionArg::from_value(key), FunctionArg{t, true}, FunctionArg::from_number(2),
                                  FunctionArg::from_value(exact)});
        };
        const auto hlookup = [&](const Value& t) {
          return call("HLOOKUP", {FunctionArg::from_value(key), FunctionArg{t, true}, FunctionArg::from_number(2),
                                  FunctionArg::from_value(exact)});
        };
        EXPECT_EQ(vlookup(kept_table), vlookup(fresh(kept_table))) << key.to_text() << " " << range_lookup;
        EXPECT_EQ(hlookup(kept_row), hlookup(fresh(kept_row))) << key.to_text() << " " << range_lookup;
      }
      for (double type : {1.0, 0.0, -1.0}) {
        const auto match = [&](const Value& c) {
          return call("MATCH", {FunctionArg::from_value(key), FunctionArg{c, true}, FunctionArg::from_number(type)});
        };
        EXPECT_EQ(match(kept_column), match(fresh(kept_column))) << key.to_text() << " " << type;
      }
      for (double mode : {-1.0, 0.0, 1.0}) {
        const auto xmatch = [&](const Value& c) {
          return call("XMATCH", {FunctionArg::from_value(key), FunctionArg{c, true}, FunctionArg::from_number(mode)});
        };
        EXPECT_EQ(xmatch(kept_column), xmatch(fresh(kept_column))) << key.to_text() << " " << mode;
      }
      const auto lookup = [&](const Value& c) { return call("LOOKUP", {FunctionArg::from_value(key), FunctionArg{c, true}}); };
      EXPECT_EQ(lookup(kept_table), lookup(fresh(kept_table))) << key.to_text();
    }
  }
}

// The indexes are there to be used: a line asked twice has them, a short line
// and a first request never do.
TEST(LookupIndexTest, IndexesAreBuiltAtTheSecondRequestOfALongEnoughLine) {
  std::vector<Value> v;
  for (int i = 0; i < 100; ++i) v.push_back(i % 10 == 0 ? Value::text("x") : Value::number(i / 3));
  const Array column = *Array::create(100, 1, v);
  EXPECT_EQ(line_jumps(column, SearchLine::Vector, core::ValueKind::Number), nullptr);
  const LineJumps* jumps = line_jumps(column, SearchLine::Vector, core::ValueKind::Number);
  ASSERT_NE(jumps, nullptr);
  EXPECT_EQ(jumps->last_of_kind[10], 9);  // position 10 holds a text
  EXPECT_EQ(jumps->run_end[3], 5);        // 1, 1, 1 at positions 3..5
  EXPECT_EQ(line_order(column, SearchLine::Vector), nullptr);
  const LineOrder* order = line_order(column, SearchLine::Vector);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->sorted.size(), 90u);
  EXPECT_TRUE(std::is_sorted(order->sorted.begin(), order->sorted.end()));

  const Array short_column = *Array::create(10, 1, std::vector<Value>(v.begin(), v.begin() + 10));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(line_jumps(short_column, SearchLine::Vector, core::ValueKind::Number), nullptr);
  EXPECT_EQ(line_jumps(column, SearchLine::Vector, core::ValueKind::Error), nullptr);
}

}  // namespace
}  // namespace lookup_index_test
}  // namespace tabloom::functions
