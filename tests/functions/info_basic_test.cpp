// The information rows called with evaluated arguments: where a value came
// from (a reference or the formula itself) decides TYPE and N; the
// IS-functions read an array's first element.
#include "functions/internal/info_parts.h"
#include "text_test_util.h"

namespace tabloom::functions {
namespace info_basic_test {
namespace {

using namespace text_testing;

// The flag is set directly in the FunctionArg, so that one value can be passed both as a reference
// and as a constant.
Value call_one(std::string_view name, Value v, bool from_reference) {
  return call_args(name, {FunctionArg{std::move(v), from_reference}});
}

TEST(InfoBasicTest, TypeByOrigin) {
  struct OriginCase {
    Value value;
    bool from_reference;
    double code;
  };
  // A 1 x 1 array is unwrapped only when it comes from a reference: holding "a" it gives 2 as a
  // range but 64 as a constant. With two elements even a reference gives 64.
  const OriginCase cases[] = {
      {arr({{txt("a")}}), true, 2},  // a one-cell range: its cell's kind
      {arr({{Value()}}), true, 1},         {arr({{err(CellError::Ref)}}), true, 16},
      {arr({{txt("a")}}), false, 64},  // a one-element constant
      {arr({{num(1), num(2)}}), true, 64}, {Value(), true, 1},
      {boolean(true), false, 4},           {err(CellError::NA), false, 16},
  };
  for (const OriginCase& c : cases) {
    EXPECT_EQ(call_one("TYPE", c.value, c.from_reference), num(c.code)) << show(c.value) << c.from_reference;
  }
}

TEST(InfoBasicTest, NByOrigin) {
  const Value block = arr({{boolean(true), num(2)}, {err(CellError::Div0), txt("x")}});
  // Without a reference N works on each element: TRUE becomes 1, text becomes 0, and numbers and
  // errors stay as they are.
  EXPECT_EQ(call_one("N", block, false), arr({{num(1), num(2)}, {err(CellError::Div0), num(0)}}));
  // As a reference the same block is cut to its top left cell, TRUE, so the error below it has no
  // effect.
  EXPECT_EQ(call_one("N", block, true), num(1));
  EXPECT_EQ(call_one("N", arr({{err(CellError::Div0), num(2)}}), true), err(CellError::Div0));
}

TEST(InfoBasicTest, HelpersOnFirstElements) {
  const std::vector<FunctionArg> block = {FunctionArg{arr({{Value(), txt("a")}}), true}};
  EXPECT_EQ(first_arg_scalar(block), Value());
  // An empty argument list gives the empty value as well, so callers can't tell it from a blank
  // first cell.
  EXPECT_EQ(first_arg_scalar({}), Value());
  EXPECT_EQ(empty_as_zero(Value()), num(0));
  EXPECT_EQ(empty_as_zero(txt("")), txt(""));
  // The helper gets no origin, so a 1 x 1 array is 64 here, and unwrapping a one-cell range is
  // left to TYPE.
  const std::pair<Value, double> codes[] = {
      {num(1), 1},          {Value(), 1}, {txt(""), 2}, {boolean(false), 4}, {err(CellError::Calc), 16},
      {arr({{num(1)}}), 64}};
  for (const auto& [v, code] : codes) EXPECT_EQ(value_type_code(v), code) << show(v);
  // The fraction is cut toward zero before the parity is taken: -7.9 becomes -7, which is odd,
  // where rounding down would give the even -8. Numeric text is accepted, a logical is not, and an
  // error passes through unchanged.
  const std::pair<Value, ArgResult<double>> parities[] = {
      {num(7), 1.0},
      {num(-7.9), 1.0},
      {num(0.5), 0.0},
      {txt(" 12 "), 0.0},
      {boolean(true), CellError::Value},
      {num(-1e308), CellError::Value},
      {err(CellError::Ref), CellError::Ref},
  };
  for (const auto& [v, expected] : parities) {
    const std::vector<FunctionArg> args = {FunctionArg::from_value(v)};
    EXPECT_EQ(integer_parity(args), expected) << show(v);
  }
}

}  // namespace
}  // namespace info_basic_test
}  // namespace tabloom::functions
