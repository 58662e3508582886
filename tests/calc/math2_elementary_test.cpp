// Elementary, circular and hyperbolic functions, logarithms, powers and the
// random numbers, through formulas with the real function registry.
#include <cmath>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace math2_elementary_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);
constexpr double kPi = 3.141592653589793;

TEST(Math2ElementaryTest, OneArgumentFunctions) {
  expect_formula_cases({
      {"=ABS(-2)", num(2)},
      {"=ABS(\"x\")", err(CellError::Value)},
      {"=SIGN(-0)", num(0)},
      {"=SIGN(-3.5)", num(-1)},
      {"=SIGN(1E-300)", num(1)},
      {"=SQRT(16)", num(4)},
      {"=SQRT(-1)", kNum},
      {"=SQRTPI(1)", num(1.7724538509055159)},
      {"=SQRTPI(-1)", kNum},
      {"=EXP(0)", num(1)},
      {"=EXP(1)", num(2.718281828459045)},
      {"=EXP(710)", kNum},
      {"=LN(1)", num(0)},
      {"=LN(0)", kNum},
      {"=LOG10(1000)", num(3)},
      {"=LOG10(-1)", kNum},
      {"=SIN(0)", num(0)},
      {"=SIN(134217728)", kNum},
      {"=COS(-134217728)", kNum},
      {"=TAN(134217728)", kNum},
      {"=COT(0)", kDiv0},
      {"=COT(1)", num(0.6420926159343306)},
      {"=CSC(0)", kDiv0},
      {"=SEC(0)", num(1)},
      {"=SEC(134217728)", kNum},
      {"=COTH(0)", kDiv0},
      {"=COTH(134217728)", kNum},
      {"=CSCH(0)", kDiv0},
      {"=SECH(0)", num(1)},
      {"=SECH(134217728)", kNum},
      {"=SINH(1000)", kNum},
      {"=COSH(0)", num(1)},
      {"=TANH(1000)", num(1)},
      {"=ASIN(1)", num(kPi / 2)},
      {"=ASIN(1.0000001)", kNum},
      {"=ACOS(-1)", num(kPi)},
      {"=ACOS(-2)", kNum},
      {"=ATAN(1)", num(kPi / 4)},
      {"=ACOT(0)", num(kPi / 2)},
      {"=ACOT(-1)", num(2.356194490192345)},
      {"=ASINH(0)", num(0)},
      {"=ACOSH(1)", num(0)},
      {"=ACOSH(0.5)", kNum},
      {"=ATANH(0.5)", num(0.5493061443340548)},
      {"=ATANH(1)", kNum},
      {"=ATANH(-1)", kNum},
      {"=ACOTH(2)", num(0.5493061443340549)},
      {"=ACOTH(1)", kNum},
      {"=ACOTH(-0.5)", kNum},
      {"=DEGREES(PI())", num(180)},
      {"=DEGREES(1)", num(57.29577951308232)},
      {"=RADIANS(180)", num(kPi)},
      {"=PI()", num(kPi)},
  });
  // Just below the guard the argument is still computed.
  const Value near_limit = eval_at(workbook_with_sheets({"Sheet1"}), "=SIN(134217727)");
  ASSERT_TRUE(near_limit.is_number());
  EXPECT_DOUBLE_EQ(near_limit.number_value(), std::sin(134217727.0));
}

TEST(Math2ElementaryTest, PowersLogarithmsAndAngles) {
  expect_formula_cases({
      {"=POWER(2,10)", num(1024)},
      {"=POWER(-8,3)", num(-512)},
      {"=POWER(2,0.5)", num(1.4142135623730951)},
      {"=POWER(-8,1/3)", kNum},
      {"=POWER(0,0)", kNum},
      {"=POWER(0,-1)", kDiv0},
      {"=POWER(0,2)", num(0)},
      {"=POWER(10,400)", kNum},
      {"=POWER(\"x\",1/0)", err(CellError::Value)},
      {"=LOG(8,2)", num(3)},
      {"=LOG(2^-1000,2)", num(-1000)},
      {"=LOG(100)", num(2)},
      {"=LOG(1E-300)", num(-300)},
      {"=LOG(27,3)", num(3)},
      {"=LOG(8,1)", kDiv0},
      {"=LOG(8,0)", kNum},
      {"=LOG(8,)", kNum},  // an omitted base reads as 0
      {"=LOG(0,2)", kNum},
      {"=LOG(-1,1)", kNum},
      {"=LOG(1/0,0)", kDiv0},
      {"=ATAN2(1,1)", num(kPi / 4)},
      {"=ATAN2(-1,0)", num(kPi)},
      {"=ATAN2(0,1)", num(kPi / 2)},
      {"=ATAN2(0,-1)", num(-kPi / 2)},
      {"=ATAN2(0,0)", kDiv0},
  });
}

TEST(Math2ElementaryTest, ScalarArgumentsLiftOverArrays) {
  const Value got = eval_at(workbook_with_sheets({"Sheet1"}), "=SQRT({4,-1;9,0})");
  EXPECT_EQ(got, arr({{num(2), kNum}, {num(3), num(0)}})) << show(got);
}

TEST(Math2ElementaryTest, RandomNumbersOfAOneOffEvaluation) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // The first draw from the one-off state 0x123456789ABCDEF0.
  EXPECT_EQ(eval_at(wb, "=RAND()"), num(0.7186738571089615));
  EXPECT_EQ(eval_at(wb, "=RANDBETWEEN(1,100)"), num(72));
  // Two calls in one formula take consecutive draws.
  const Value two = eval_at(wb, "=RAND()-RAND()");
  ASSERT_TRUE(two.is_number());
  EXPECT_NE(two.number_value(), 0.0);
  expect_formula_cases({
      {"=RANDBETWEEN(3,3)", num(3)},
      {"=RANDBETWEEN(3.5,3.6)", kNum},
      {"=RANDBETWEEN(5,1)", kNum},
      {"=RANDBETWEEN(\"x\",1)", err(CellError::Value)},
  });
}

}  // namespace
}  // namespace math2_elementary_test
}  // namespace tabloom::calc
