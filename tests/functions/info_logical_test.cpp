// The logical and choice rows called through the registry with evaluated
// arguments (formulas reach the evaluator's own IF ... SWITCH instead): the
// element-wise application over the selected arguments, SWITCH's matching,
// CHOOSE's index, and the pieces they share.
#include "functions/internal/info_parts.h"
#include "text_test_util.h"

namespace tabloom::functions {
namespace info_logical_test {
namespace {

using namespace text_testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);
const Value kTrue = boolean(true);
const Value kFalse = boolean(false);

TEST(InfoLogicalTest, IfAndIfs) {
  // A false condition without a third argument gives FALSE, while an omitted but present argument
  // gives the empty value. In IFS a condition left without a value makes the call #N/A even when
  // an earlier condition holds, as in 1, "a", 2. Conditions are taken from left to right, so an
  // error reached before the first true one is the result.
  const Case cases[] = {
      {"IF", {kFalse, num(1)}, kFalse},
      {"IF", {kTrue, omitted(), num(2)}, Value()},
      {"IF", {kTrue, num(1), num(2)}, num(1)},
      {"IF", {num(0), num(1), num(2)}, num(2)},
      {"IF", {txt("true"), num(1), num(2)}, num(1)},
      {"IF", {txt("yes"), num(1), num(2)}, kValue},
      {"IF", {kDiv0, num(1), num(2)}, kDiv0},
      {"IF", {kTrue, arr({{num(1), num(2)}})}, arr({{num(1), num(2)}})},  // no lifting: the array whole
      {"IF",
       {arr({{kTrue}, {kFalse}}), arr({{num(1), num(2), num(3)}}), num(0)},
       arr({{num(1), num(2), num(3)}, {num(0), num(0), num(0)}})},
      // A 2 x 2 condition against a 3 x 1 value: the third row has no condition.
      {"IF",
       {arr({{kTrue, kFalse}, {kFalse, kTrue}}), arr({{num(1)}, {num(2)}, {num(3)}}), num(0)},
       arr({{num(1), num(0)}, {num(0), num(2)}, {kNA, kNA}})},
      {"IF", {arr({{kTrue, txt("x")}}), num(1), num(2)}, arr({{num(1), kValue}})},
      {"IFS", {kFalse, num(1)}, kNA},
      {"IFS", {num(1), txt("a"), num(2)}, kNA},
      {"IFS", {kFalse, num(1), kTrue, num(2), kTrue, num(3)}, num(2)},
      {"IFS", {kFalse, num(1), kDiv0, num(2), kTrue, num(3)}, kDiv0},
      {"IFS", {txt("x"), num(1)}, kValue},
      {"IFS", {arr({{kTrue, kFalse}}), num(1), kTrue, num(2)}, arr({{num(1), num(2)}})},
      // Only conditions lift: an array value at an even position stays whole.
      {"IFS", {kTrue, arr({{num(5), num(6)}})}, arr({{num(5), num(6)}})},
  };
  expect_cases(cases);
}

TEST(InfoLogicalTest, IfErrorAndIfNa) {
  // IFERROR replaces each kind of error tried here, IFNA only #N/A. In the last case a 2 x 1 value
  // meets a 1 x 2 replacement and gives 2 x 2: the #N/A row becomes 7, 8 and the #DIV/0! row keeps
  // its error in both columns.
  const Case cases[] = {
      {"IFERROR", {kNA, num(0)}, num(0)},
      {"IFERROR", {num(3), num(0)}, num(3)},
      {"IFERROR", {kDiv0, omitted()}, Value()},
      {"IFNA", {kDiv0, num(0)}, kDiv0},
      {"IFNA", {kNA, txt("none")}, txt("none")},
      {"IFERROR", {arr({{num(1), kDiv0}}), num(0)}, arr({{num(1), num(0)}})},
      {"IFNA", {arr({{kNA}, {kDiv0}}), arr({{num(7), num(8)}})}, arr({{num(7), num(8)}, {kDiv0, kDiv0}})},
  };
  expect_cases(cases);
}

TEST(InfoLogicalTest, Switch) {
  // After the expression come pairs, and an argument left over at the end is the default: 3, 1,
  // "a", "none" has one pair and gives "none". Without a default the answer is #N/A. An error
  // among the case values counts only if it is reached before a match. 0.1 + 0.2 and 0.3 differ as
  // doubles, so that case passes only with a tolerant comparison.
  const Case cases[] = {
      {"SWITCH", {num(2), num(1), txt("a"), num(2), txt("b")}, txt("b")},
      {"SWITCH", {txt("A"), txt("a"), txt("x")}, txt("x")},
      {"SWITCH", {num(3), num(1), txt("a"), txt("none")}, txt("none")},
      {"SWITCH", {num(3), num(1), txt("a")}, kNA},
      {"SWITCH", {num(3), kNA, txt("a"), num(3), txt("b")}, kNA},
      {"SWITCH", {num(3), num(3), txt("b"), kNA, txt("a")}, txt("b")},  // the match comes first
      {"SWITCH", {kDiv0, num(1), txt("a")}, kDiv0},
      {"SWITCH", {num(0.1 + 0.2), num(0.3), txt("tolerant")}, txt("tolerant")},
      {"SWITCH", {num(1), txt("1"), txt("text"), kTrue, txt("bool"), txt("none")}, txt("none")},
      {"SWITCH",
       {arr({{num(1), num(2), num(9)}}), num(1), txt("a"), num(2), txt("b"), txt("-")},
       arr({{txt("a"), txt("b"), txt("-")}})},
  };
  expect_cases(cases);
  // An empty cell given by reference matches 0 and the empty text.
  const std::vector<FunctionArg> blank_against_zero = {
      FunctionArg{Value(), true}, FunctionArg::from_number(0), FunctionArg::from_value(txt("zero"))};
  // The arguments are built by hand so that the blank carries its reference flag.
  EXPECT_EQ(call_args("SWITCH", blank_against_zero), txt("zero"));
}

TEST(InfoLogicalTest, SwitchMatchTable) {
  struct MatchCase {
    Value expression;
    Value case_value;
    bool matches;
  };
  // Values of different kinds don't match, except that empty equals 0 and the empty text from
  // either side; empty against FALSE is no match. Text ignores case, accented letters included,
  // but ß is not expanded to SS. An error does not match even itself, and an array matches nothing
  // here, so SWITCH has to deal with errors and split arrays itself.
  const MatchCase cases[] = {
      {Value(), Value(), true},
      {Value(), num(0), true},
      {Value(), num(1), false},
      {Value(), txt(""), true},
      {Value(), txt("a"), false},
      {Value(), kFalse, false},
      {num(0), Value(), true},
      {num(2), Value(), false},
      {num(2), num(2), true},
      {num(1), num(1 + 1e-15), true},
      {num(1), num(1.001), false},
      {num(1), txt("1"), false},
      {txt(""), Value(), true},
      {txt("x"), Value(), false},
      {txt("Straße"), txt("STRASSE"), false},
      {txt("ÉTÉ"), txt("été"), true},
      {kTrue, kTrue, true},
      {kTrue, num(1), false},
      {kNA, kNA, false},
      {arr({{num(1)}}), num(1), false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(switch_value_matches(c.expression, c.case_value), c.matches)
        << show(c.expression) << " vs " << show(c.case_value);
  }
}

TEST(InfoLogicalTest, Choose) {
  // The index is cut to a whole number, so 2.9 picks the second value, and it must then lie
  // between 1 and the number of values: 0, -1 and 4 out of three give #VALUE!. Numeric text and
  // TRUE are accepted as indexes. A plain index returns a picked array whole, but an array index
  // takes one element for each result cell.
  const Case cases[] = {
      {"CHOOSE", {num(2.9), txt("a"), txt("b"), txt("c")}, txt("b")},
      {"CHOOSE", {num(0), txt("a")}, kValue},
      {"CHOOSE", {num(4), txt("a"), txt("b"), txt("c")}, kValue},
      {"CHOOSE", {num(-1), txt("a")}, kValue},
      {"CHOOSE", {txt("2"), txt("a"), txt("b")}, txt("b")},
      {"CHOOSE", {kTrue, txt("a"), txt("b")}, txt("a")},
      {"CHOOSE", {txt("x"), txt("a")}, kValue},
      {"CHOOSE", {kNA, txt("a")}, kNA},
      {"CHOOSE", {num(1), arr({{num(1), num(2)}})}, arr({{num(1), num(2)}})},
      {"CHOOSE", {arr({{num(1)}, {num(2)}}), txt("a"), txt("b")}, arr({{txt("a")}, {txt("b")}})},
      // Each element picks its own value; a picked array gives its broadcast element.
      {"CHOOSE", {arr({{num(1), num(2)}}), arr({{num(10), num(20)}}), txt("b")}, arr({{num(10), txt("b")}})},
  };
  expect_cases(cases);
}

TEST(InfoLogicalTest, LiftingLimit) {
  // 4,000 x 3,000 cells pass the 10,000,000-cell limit of element-wise results.
  std::vector<Value> column(4000, kTrue);
  std::vector<Value> row(3000, num(1));
  const Value tall = Value::from_array(*core::Array::create(4000, 1, std::move(column)));
  const Value wide = Value::from_array(*core::Array::create(1, 3000, std::move(row)));
  // The arguments hold only 7,000 cells and a single number between them, so the limit has to be
  // tested on the broadcast shape, 4000 x 3000 = 12,000,000 cells, and not on the size of any one
  // argument. The whole call then gives one #NUM! and no array.
  EXPECT_EQ(call("IF", {tall, wide, num(0)}), err(CellError::Num));
}

}  // namespace
}  // namespace info_logical_test
}  // namespace tabloom::functions
