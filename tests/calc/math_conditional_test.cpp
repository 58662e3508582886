// Conditional aggregation called directly with a value range smaller than
// the tested range (the formula cases are in cases/math_conditional.txt).
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace math_conditional_test {
namespace {

using namespace testing;
using functions::BasicEvalContext;
using functions::lookup_function;

TEST(MathConditionalTest, ValueRangeSmallerThanTheRange) {
  // Called directly: the value array B1:B2 is smaller than the range, so
  // matches in rows 3 and 4 add nothing.
  const FunctionArg args[] = {
      FunctionArg{arr({{num(1)}, {num(2)}, {num(3)}, {num(4)}}), true},
      FunctionArg::from_value(txt(">1")),
      FunctionArg{arr({{num(10)}, {num(20)}}), true},
  };
  BasicEvalContext context;
  EXPECT_EQ(lookup_function("SUMIF")->invoke(args, context), num(20));
  EXPECT_EQ(lookup_function("AVERAGEIF")->invoke(args, context), num(20));
}

}  // namespace
}  // namespace math_conditional_test
}  // namespace tabloom::calc
