// Walks over lazy and sparse arrays: the pairs and runs two arrays are
// walked as, in order, and the numbers of an array that must hold numbers.
#include "functions/internal/held_cells.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tabloom::functions {
namespace held_cells_test {
namespace {

using core::Array;
using core::CellError;
using core::Value;

std::string text_of(const Value& v) {
  if (v.is_empty()) return "_";
  core::CellResult<std::string> t = v.display_text();
  return t.ok() ? t.value() : std::string(core::as_str(t.error()));
}

// The walk written out: "a:b" for a pair, "a:bxN" for a run of N.
std::string walk(const Array& a, const Array& b, std::size_t stop_after = 1000) {
  std::vector<std::string> steps;
  const auto more = [&]() { return steps.size() < stop_after; };
  const bool finished = walk_pairs(
      a, b,
      [&](const Value& x, const Value& y) {
        steps.push_back(text_of(x) + ":" + text_of(y));
        return more();
      },
      [&](const Value& x, const Value& y, std::uint64_t count) {
        steps.push_back(text_of(x) + ":" + text_of(y) + "x" + std::to_string(count));
        return more();
      });
  std::string out;
  for (const std::string& s : steps) out += (out.empty() ? "" : " ") + s;
  return finished ? out : out + " stop";
}

Array sparse(std::size_t rows, std::size_t cols, std::vector<std::uint64_t> at, std::vector<Value> values,
             Value fill = Value()) {
  return *Array::create_sparse(rows, cols, std::move(at), std::move(values), std::move(fill));
}

Value n(double x) { return Value::number(x); }

TEST(WalkPairs, SparseArraysPairTheirHeldPositionsAndCountTheRest) {
  const Array a = sparse(1000, 20, {0, 19999}, {n(5), n(7)});
  const Array b = sparse(1000, 20, {1, 19999}, {n(2), n(3)}, Value::error(CellError::Div0));
  EXPECT_EQ(walk(a, b), "5:#DIV/0! _:2 _:#DIV/0!x19997 7:3");
}

TEST(WalkPairs, ArraysOfOneCountButOtherShapesPairByPosition) {
  // A 4 x 5 block and a 2 x 10 one: position 7 is (1, 2) in the first and
  // (0, 7) in the second.
  const Array a = sparse(4, 5, {7}, {n(1)});
  const Array b = sparse(2, 10, {7, 12}, {n(2), n(4)});
  EXPECT_EQ(walk(a, b), "_:_x7 1:2 _:_x4 _:4 _:_x7");
}

TEST(WalkPairs, LazyBlocksAreWalkedByTheBlockHoldingBoth) {
  const Array a = *Array::create_lazy(4, 3, 1, 2, {n(1), n(2)}, Value());
  const Array b = *Array::create_lazy(4, 3, 2, 1, {n(3), n(4)}, Value::number(0));
  EXPECT_EQ(walk(a, b), "1:3 2:0 _:0x1 _:4 _:0 _:0x1 _:0x6");
}

TEST(WalkPairs, OrdinaryArraysPairEveryCellAndAStopEndsTheWalk) {
  const Array a = *Array::create(1, 3, {n(1), n(2), n(3)});
  const Array b = *Array::create(3, 1, {n(4), n(5), n(6)});
  EXPECT_EQ(walk(a, b), "1:4 2:5 3:6");
  EXPECT_EQ(walk(a, b, 2), "1:4 2:5 stop");
  EXPECT_EQ(walk(sparse(1, 100, {50}, {n(1)}), sparse(1, 100, {50}, {n(2)}), 1), "_:_x50 stop");
}

TEST(EveryCellNumber, GivesTheNumbersInOrderOrTheFirstCellThatIsNone) {
  struct Case {
    Array array;
    std::vector<double> numbers;
    std::optional<CellError> error;
  };
  const std::vector<Case> cases = {
      {*Array::create(2, 2, {n(1), n(2), n(3), n(4)}), {1, 2, 3, 4}, std::nullopt},
      {*Array::create_lazy(2, 2, 1, 2, {n(1), n(2)}, Value::number(9)), {1, 2, 9, 9}, std::nullopt},
      // A blank implicit cell comes before the error held after it.
      {sparse(3, 3, {0, 8}, {n(1), Value::error(CellError::NA)}), {}, CellError::Value},
      {sparse(3, 3, {0, 1, 8}, {n(1), Value::error(CellError::Ref), n(2)}), {}, CellError::Ref},
      {sparse(3, 3, {0, 8}, {n(1), n(2)}, Value::error(CellError::Div0)), {}, CellError::Div0},
      {sparse(3, 3, {0}, {Value::text("1")}, Value::number(0)), {}, CellError::Value},
      // More implicit numbers than a list may hold.
      {sparse(5000, 4000, {0}, {n(1)}, Value::number(0)), {}, CellError::Num},
      {sparse(1, 4, {0, 3}, {n(1), n(2)}, Value::number(0)), {1, 0, 0, 2}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ArgResult<std::vector<double>> got = every_cell_number(cases[i].array);
    if (!cases[i].error) {
      ASSERT_TRUE(got.ok()) << "case " << i;
      EXPECT_EQ(got.value(), cases[i].numbers) << "case " << i;
    } else {
      ASSERT_FALSE(got.ok()) << "case " << i;
      EXPECT_EQ(got.error(), *cases[i].error) << "case " << i;
    }
  }
}

}  // namespace
}  // namespace held_cells_test
}  // namespace tabloom::functions
