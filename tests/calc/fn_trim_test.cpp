// TRIMRANGE over arrays and over arrays spilled in the same recalculation,
// and the bounds of the non-blank values (the references each formula gives
// are cases in cases/fn_trim.txt).
#include "calc/internal/fn_trim.h"

#include <gtest/gtest.h>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace fn_trim_test {
namespace {

using namespace testing;

class TrimRangeTest : public CalcTest {};

TEST_F(TrimRangeTest, ArraysLoseTheirEmptyOuterRowsAndColumns) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  const Value e;
  const Value only = arr({{e, e, e}, {e, e, num(7)}});
  const Value spread = arr({{e, e, e, e}, {e, num(1), e, e}, {e, e, txt("z"), e}, {e, e, e, e}});
  struct ArrayCase {
    Value input;
    bool flags[4];  // rows leading, rows trailing, columns leading, columns trailing
    Value expected;
  };
  const ArrayCase cases[] = {
      {only, {true, true, true, true}, arr({{num(7)}})},
      {only, {false, false, false, false}, only},
      {only, {true, false, false, false}, arr({{e, e, num(7)}})},
      {only, {false, false, true, true}, arr({{e}, {num(7)}})},
      {spread, {true, true, true, true}, arr({{num(1), e}, {e, txt("z")}})},
      {spread, {false, true, false, true}, arr({{e, e, e}, {e, num(1), e}, {e, e, txt("z")}})},
      {spread, {true, false, true, false}, arr({{num(1), e, e}, {e, txt("z"), e}, {e, e, e}})},
      {arr({{e, e}, {e, e}}), {true, false, false, false}, err(CellError::Calc)},
      {arr({{e, e}, {e, e}}), {false, false, false, false}, arr({{e, e}, {e, e}})},
      {Value(), {false, true, false, false}, err(CellError::Calc)},
      {err(CellError::NA), {true, true, true, true}, err(CellError::NA)},
      {num(3), {true, true, true, true}, num(3)},
  };
  for (const ArrayCase& c : cases) {
    const EvalResult got = apply_trim(ev, c.input, c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
    ASSERT_TRUE(got.is_value()) << show(c.input);
    EXPECT_EQ(got.value(), c.expected) << show(c.input) << " gave " << show(got.value());
  }
  const LambdaRef lambda = make_lambda({"x"}, {}, formula::Expr::number(1));
  EXPECT_EQ(describe_result(apply_trim(ev, lambda, true, true, true, true)), "#VALUE!");
  EXPECT_EQ(describe_result(apply_trim(ev, lambda, false, false, false, false)), "#VALUE!");
}

TEST_F(TrimRangeTest, ArraysSpilledInThisRecalculationAreSeen) {
  // The stored used range ends at A1; an array of this run spills from B2 to C6
  // (the anchor cell itself is not part of the stored sheet here).
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  const CellKey anchor{0, 1, 1};
  context.run.spills[anchor] =
      arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}, {num(7), num(8)}, {num(9), num(10)}});
  context.run.new_spills.insert_array(anchor, 5, 2);
  Evaluator ev(context, 0, 99, 25);
  auto parsed = formula::parse_formula("=TRIMRANGE(B:C)");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(describe_result(ev.evaluate(parsed.value())), "B2:C6");
}

TEST(NonBlankBoundsTest, Bounds) {
  const Value e;
  const Value x = num(1);
  struct BoundsCase {
    std::vector<Value> values;
    std::uint64_t width;
    std::optional<NonBlankBounds> expected;
  };
  const BoundsCase cases[] = {
      {{}, 3, std::nullopt},
      {{e, e, e}, 3, std::nullopt},
      {{e, x, e, e, e, e}, 3, NonBlankBounds{0, 0, 1, 1}},
      {{e, e, x, x, e, e}, 3, NonBlankBounds{0, 1, 0, 2}},
      {{e, e, e, e, txt(""), e, e, e, e}, 3, NonBlankBounds{1, 1, 1, 1}},
      {{e, x, e, x}, 0, NonBlankBounds{1, 3, 0, 0}},  // width 0 is taken as 1
      {{num(0), e, boolean(false)}, 1, NonBlankBounds{0, 2, 0, 0}},
  };
  for (const BoundsCase& c : cases) {
    EXPECT_EQ(nonblank_bounds(c.values, c.width), c.expected) << c.values.size() << " by " << c.width;
  }
}

}  // namespace
}  // namespace fn_trim_test
}  // namespace tabloom::calc
