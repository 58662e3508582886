// The searches of the lookups over arrays held by their cells against the
// same searches over the same cells held whole: on random lines (sorted
// and unsorted, mixed kinds, each kind of fill, vectors and the first
// column and row of tables) every search gives the same hit, and the
// lookup functions the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "functions/args.h"
#include "functions/internal/lookup_search.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace lookup_sparse_test {
namespace {

using core::Array;
using core::CellError;
using core::Value;

// Lines of 40 or 130 cells drawn from so few texts usually repeat keys, so a search from the front
// and one from the back can hit different cells. "apple" and "Apple" differ only in case.
constexpr const char* kTexts[] = {"apple", "Apple", "b", "banana", "pear", "zebra"};

// Every draw advances the one generator, so the data depends on the seed and on the order of
// calls: adding, removing or moving a draw changes everything made after it. The standard leaves
// the distribution's algorithm open, so another standard library may produce other cells from the
// same seed.
class Maker {
 public:
  explicit Maker(unsigned seed) : rng_(seed) {}
  // Both bounds of the distribution are inclusive, hence n - 1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Value any() {
    switch (pick(9)) {
      case 0: return Value::text(kTexts[pick(6)]);
      case 1: return Value::boolean(pick(2) == 1);
      case 2: return Value();
      case 3: return Value::error(CellError::NA);
      // Five of the nine picks land here and give -7.5 to 12.5 in steps of 2.5. Picks 3 and 4 give
      // 0 and 2.5, which are also fills, so a held cell can equal the fill around it.
      default: return Value::number((pick(9) - 3) * 2.5);
    }
  }

  Value lookup() {
    // As a wildcard pattern "b*" fits "b" and "banana", while "zz*" fits none of kTexts and so
    // exercises the miss.
    constexpr const char* kPatterns[] = {"b*", "?pple", "*e*", "pear", "APPLE", "zz*"};
    switch (pick(5)) {
      case 0: return Value::text(kPatterns[pick(6)]);
      case 1: return Value::boolean(pick(2) == 1);
      // The range is -5 to 10 in steps of 1.25. Even picks give multiples of 2.5 that any() can
      // also produce; odd ones fall between them, as pick 5 gives 1.25, so exact searches miss and
      // approximate ones must settle on a neighbour.
      default: return Value::number((pick(13) - 4) * 1.25);
    }
  }

  // Ascending numbers, then texts, then logicals, descending when asked.
  std::vector<Value> sorted(std::size_t n, bool descending) {
    std::vector<Value> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(any());
    // std::sort needs a strict order, so equal cells must compare as false. Their relative order
    // is unspecified, which does not matter here because both forms of a line are built from this
    // one result.
    std::sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
      return Value::sort_compare(a, b) == core::Ordering::Less;
    });
    if (descending) std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  std::mt19937 rng_;
};

// The same cells twice: held whole, and held by the cells not left to the fill.
struct Pair {
  std::string label;
  Array dense;
  Array sparse;
  SearchLine line;
};

// rows x cols cells of `cells`, where `implicit` marks those read as the fill.
Pair make_pair(std::string label, std::size_t rows, std::size_t cols, const std::vector<Value>& cells,
               const std::vector<bool>& implicit, const Value& fill, SearchLine line) {
  std::vector<Value> whole;
  std::vector<std::uint64_t> positions;
  std::vector<Value> held;
  // Walking upwards leaves `positions` ascending and free of duplicates. Cells 5, 7, 9 with the
  // middle one implicit and a fill of 0 give whole 5, 0, 9, positions 0, 2 and held 5, 9.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    whole.push_back(implicit[i] ? fill : cells[i]);
    if (implicit[i]) continue;
    positions.push_back(i);
    held.push_back(cells[i]);
  }
  // An array held by no cell is the fill everywhere: one cell keeps it sparse.
  if (positions.empty()) {
    // Every cell is implicit here, so whole[0] is the fill and holding it changes no content. With
    // six cells this happens about once in eight lines (0.7 to the sixth power).
    positions.push_back(0);
    held.push_back(whole[0]);
  }
  return Pair{std::move(label), *Array::create(rows, cols, whole),
              *Array::create_sparse(rows, cols, std::move(positions), std::move(held), fill), line};
}

// Three lengths, five fills and four layouts give 60 pairs a call.
std::vector<Pair> pairs(Maker& make, bool sorted, bool descending) {
  std::vector<Pair> out;
  for (std::size_t n : {6u, 40u, 130u}) {
    for (const Value& fill : {Value(), Value::number(0.0), Value::number(2.5), Value::text("b"), Value::boolean(false)}) {
      // Sorting comes before the fill is laid over the line, so even a sorted line has fill cells
      // standing between its ordered ones. The expected hit is whatever the whole form gives, not
      // a position known beforehand.
      const std::vector<Value> v = sorted ? make.sorted(n, descending) : [&] {
        std::vector<Value> r;
        for (std::size_t i = 0; i < n; ++i) r.push_back(make.any());
        return r;
      }();
      std::vector<bool> implicit(n);
      // About seven cells in ten are left to the fill.
      for (std::size_t i = 0; i < n; ++i) implicit[i] = make.pick(10) < 7;
      const std::string tag = std::to_string(n) + " fill " + fill.to_text();
      out.push_back(make_pair("column " + tag, n, 1, v, implicit, fill, SearchLine::Vector));
      out.push_back(make_pair("row " + tag, 1, n, v, implicit, fill, SearchLine::Vector));
      // Tables of three columns whose first column is the line, and their rows.
      std::vector<Value> table;
      std::vector<bool> table_implicit;
      for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
          // Only the first column carries the line; the others stay random even when the line is
          // sorted.
          table.push_back(c == 0 ? v[r] : make.any());
          table_implicit.push_back(c == 0 ? implicit[r] : make.pick(10) < 7);
        }
      }
      Pair column = make_pair("table column " + tag, n, 3, table, table_implicit, fill, SearchLine::FirstColumn);
      // Transposing makes the first column the first row, so both tables search the same cells.
      // `column` is still read here and may be moved from only afterwards.
      out.push_back(Pair{"table row " + tag, column.dense.transpose(), column.sparse.transpose(), SearchLine::FirstRow});
      out.push_back(std::move(column));
    }
  }
  return out;
}

TEST(LookupSparseTest, SearchesOfCellsHeldByPositionGiveTheHitsOfTheWholeLine) {
  Maker make(20270101);
  int checked = 0;
  for (int round = 0; round < 6; ++round) {
    // Rounds 0 and 3 are unsorted, 1 and 4 ascending, 2 and 5 descending.
    const bool sorted = round % 3 != 0;
    const bool descending = round % 3 == 2;
    for (const Pair& p : pairs(make, sorted, descending)) {
      // If this array were held whole, the comparisons below would set two dense arrays side by
      // side and prove nothing about positions.
      ASSERT_TRUE(p.sparse.is_sparse()) << p.label;
      const ValueSeq dense = *line_values(p.dense, p.line);
      const ValueSeq sparse = *line_values(p.sparse, p.line);
      ASSERT_EQ(dense.size(), sparse.size()) << p.label;
      // Comparing the cells first means that a later difference in hits comes from the search and
      // not from the data.
      for (std::size_t i = 0; i < dense.size(); ++i) ASSERT_EQ(sparse[i], dense[i]) << p.label << " at " << i;
      for (int q = 0; q < 30; ++q) {
        const Value lookup = make.lookup();
        const std::string where = p.label + (sorted ? " sorted" : "") + (descending ? " descending" : "") +
                                  ", lookup " + lookup.to_text();
        // Both directions run whatever the order of the line, so the two forms must also agree on
        // lines that do not suit the search.
        for (bool desc : {false, true}) {
          EXPECT_EQ(approximate_search(lookup, p.sparse, p.line, desc), approximate_search(lookup, dense, desc))
              << where << " approximate " << desc;
          EXPECT_EQ(binary_search_not_greater(lookup, sparse, desc), binary_search_not_greater(lookup, dense, desc))
              << where;
          EXPECT_EQ(binary_search_not_less(lookup, sparse, desc), binary_search_not_less(lookup, dense, desc)) << where;
        }
        for (bool wildcards : {false, true}) {
          for (bool reverse : {false, true}) {
            EXPECT_EQ(find_exact_linear(lookup, sparse, wildcards, reverse),
                      find_exact_linear(lookup, dense, wildcards, reverse))
                << where << " exact " << wildcards << reverse;
          }
          // This search takes no direction, so its reference is the forward scan.
          EXPECT_EQ(find_exact_in_line(lookup, p.sparse, p.line, wildcards),
                    find_exact_linear(lookup, dense, wildcards, false))
              << where << " exact in line " << wildcards;
        }
        if (p.line == SearchLine::Vector) {
          for (std::int64_t match : {-1, 0, 1, 2}) {
            for (std::int64_t search : {1, -1, 2, -2}) {
              const ArgResult<SearchHit> whole = xlookup_search(lookup, p.dense, dense, match, search);
              const ArgResult<SearchHit> held = xlookup_search(lookup, p.sparse, sparse, match, search);
              // Some mode pairs are refused, such as wildcards (2) with a binary search (2). Both
              // forms must then refuse, and value() is read only after ok() holds.
              ASSERT_EQ(held.ok(), whole.ok()) << where;
              if (whole.ok()) {
                EXPECT_EQ(held.value(), whole.value()) << where << " match " << match << " search " << search;
              }
            }
          }
        }
        ++checked;
      }
    }
  }
  // Six rounds of 60 pairs with 30 lookups make 10800; the bound catches loops that stop producing
  // work.
  EXPECT_GT(checked, 5000);
}

// The lookup functions given the cells held by position answer as given
// them whole.
TEST(LookupSparseTest, LookupFunctionsAnswerAsOverTheWholeArray) {
  Maker make(7);
  BasicEvalContext context;
  // Only the searched array is marked as read through a reference; the key and the further
  // arguments are passed as direct values. `more` is taken by value so that its elements can be
  // moved out.
  const auto call = [&](const char* name, const Value& key, const Value& array, std::vector<Value> more) {
    std::vector<FunctionArg> args{FunctionArg{key, false}, FunctionArg{array, true}};
    for (Value& v : more) args.push_back(FunctionArg{std::move(v), false});
    return lookup_function(name)->invoke(args, context);
  };
  int checked = 0;
  for (const Pair& p : pairs(make, true, false)) {
    const Value dense = Value::from_array(p.dense);
    const Value sparse = Value::from_array(p.sparse);
    for (int q = 0; q < 20; ++q) {
      const Value key = make.lookup();
      const std::string where = p.label + ", lookup " + key.to_text();
      if (p.line == SearchLine::Vector) {
        for (double type : {-1.0, 0.0, 1.0}) {
          EXPECT_EQ(call("MATCH", key, sparse, {Value::number(type)}), call("MATCH", key, dense, {Value::number(type)}))
              << where << " MATCH " << type;
        }
        EXPECT_EQ(call("XMATCH", key, sparse, {Value::number(2), Value::number(-1)}),
                  call("XMATCH", key, dense, {Value::number(2), Value::number(-1)}))
            << where;
        // The return array is sparse as well, so the answer itself is read from cells held by
        // position.
        EXPECT_EQ(call("XLOOKUP", key, sparse, {sparse}), call("XLOOKUP", key, dense, {dense})) << where;
        EXPECT_EQ(call("LOOKUP", key, sparse, {}), call("LOOKUP", key, dense, {})) << where;
      } else {
        const char* name = p.line == SearchLine::FirstColumn ? "VLOOKUP" : "HLOOKUP";
        for (bool approximate : {false, true}) {
          // The tables have three columns, or three rows once transposed, so index 3 is the last
          // valid one and the answer comes from outside the searched line.
          EXPECT_EQ(call(name, key, sparse, {Value::number(3), Value::boolean(approximate)}),
                    call(name, key, dense, {Value::number(3), Value::boolean(approximate)}))
              << where << " " << name << " " << approximate;
        }
        EXPECT_EQ(call("LOOKUP", key, sparse, {}), call("LOOKUP", key, dense, {})) << where;
        // A table is no vector: XMATCH and MATCH answer it with an error, and both forms must give
        // the same one.
        EXPECT_EQ(call("XMATCH", key, sparse, {}), call("XMATCH", key, dense, {})) << where;
        EXPECT_EQ(call("MATCH", key, sparse, {}), call("MATCH", key, dense, {})) << where;
      }
      ++checked;
    }
  }
  // One call of pairs() with 20 lookups per pair makes 1200.
  EXPECT_GT(checked, 500);
}

}  // namespace
}  // namespace lookup_sparse_test
}  // namespace tabloom::functions
