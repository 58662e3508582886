// Rounding, integer parts and remainders through formulas with the real
// registry: decimal-text rounding, the 15-digit snap before floors and
// ceilings, signed significances, remainders within the divisor's interval,
// error order and lifting over arrays.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace {

using namespace testing;

// The expected side is a whole Value, so a row can ask for a number, an error or an array, and one
// equality test covers them all.
struct Case {
  const char* formula;
  Value expected;
};

// Evaluates each row as a one-off formula against a single const workbook. The rows hold only
// constants and no cell references, so a blank sheet is enough and their order does not matter.
void expect_cases(std::span<const Case> cases) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (const Case& c : cases) {
    const Value v = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The formula is
    // printed because every row fails at this same line.
    EXPECT_EQ(v, c.expected) << c.formula << " gave " << show(v) << ", expected " << show(c.expected);
  }
}

const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);

TEST(MathRoundingTest, DecimalPlaces) {
  // Halves go away from zero. The double nearest 1.005 lies slightly below it, so rounding the
  // binary value would give 1 instead of 1.01. Likewise 0.1+0.2 is 0.30000000000000004, which
  // ROUNDUP to one place must not turn into 0.4. At -309 digits the unit 1E309 exceeds the largest
  // double: rounding up has no result, rounding down gives 0.
  const Case cases[] = {
      {"=ROUND(2.5,0)", num(3)},
      {"=ROUND(-2.5,0)", num(-3)},
      {"=ROUND(1.005,2)", num(1.01)},
      {"=ROUND(2.675,2)", num(2.68)},
      {"=ROUND(1234,-2)", num(1200)},
      {"=ROUND(1250,-2)", num(1300)},
      {"=ROUND(5,-1)", num(10)},
      {"=ROUND(4.9,-1)", num(0)},
      {"=ROUND(0.1+0.2,15)", num(0.3)},
      {"=ROUND(1.5,500)", num(1.5)},
      {"=ROUND(123456,-500)", num(0)},
      {"=ROUND(-0.001,2)", num(0)},
      {"=ROUND(2.99,0.9)", num(3)},  // digits truncated to 0
      {"=ROUND(\"2.5\",0)", num(3)},
      {"=ROUND(TRUE,0)", num(1)},
      {"=ROUNDUP(3.2,0)", num(4)},
      {"=ROUNDUP(-3.2,0)", num(-4)},
      {"=ROUNDUP(1234,-2)", num(1300)},
      {"=ROUNDUP(0.1+0.2,1)", num(0.3)},
      {"=ROUNDUP(3,0)", num(3)},
      {"=ROUNDUP(123.456,15)", num(123.456)},
      {"=ROUNDUP(5,-309)", kNum},
      {"=ROUNDUP(1.21,1)", num(1.3)},
      {"=ROUNDDOWN(-3.7,0)", num(-3)},
      {"=ROUNDDOWN(5,-309)", num(0)},
      {"=ROUNDDOWN(1234,-2)", num(1200)},
      {"=ROUNDDOWN(0.3-0.1,1)", num(0.2)},  // 0.19999999999999998 snaps to 0.2
      {"=TRUNC(8.9)", num(8)},
      {"=TRUNC(-8.9)", num(-8)},
      {"=TRUNC(3.14159,3)", num(3.141)},
      {"=TRUNC(1E300,2)", num(1e300)},
  };
  expect_cases(cases);
}

TEST(MathRoundingTest, Multiples) {
  // For a negative number the sign of the significance picks the direction in CEILING and FLOOR:
  // -2.5 with -2 gives -4 and -2, with 2 it gives -2 and -4. The MATH and PRECISE forms ignore
  // that sign; a third argument of 1 reverses the MATH direction for negatives. In doubles 0.3/0.1
  // is 2.9999999999999996, so an unsnapped floor would return 0.2.
  const Case cases[] = {
      {"=MROUND(10,3)", num(9)},
      {"=MROUND(-10,-3)", num(-9)},
      {"=MROUND(5,-2)", kNum},
      {"=MROUND(0,-2)", num(0)},
      {"=MROUND(5,0)", num(0)},
      {"=MROUND(7.5,5)", num(10)},
      {"=MROUND(1.3,0.2)", num(1.4)},
      {"=CEILING(2.5,1)", num(3)},
      {"=CEILING(-2.5,-2)", num(-4)},
      {"=CEILING(-2.5,2)", num(-2)},
      {"=CEILING(2.5,-2)", kNum},
      {"=CEILING(0.3,0.1)", num(0.3)},
      {"=CEILING(0,-2)", num(0)},
      {"=CEILING(5,0)", num(0)},
      {"=ECMA.CEILING(-2.5,-2)", num(-4)},
      {"=ECMA.CEILING(2.5,-2)", kNum},
      {"=FLOOR(3.7,0)", kDiv0},
      {"=FLOOR(0,0)", num(0)},
      {"=FLOOR(3.7,2)", num(2)},
      {"=FLOOR(-2.5,2)", num(-4)},
      {"=FLOOR(-2.5,-2)", num(-2)},
      {"=FLOOR(2.5,-2)", kNum},
      {"=FLOOR(0.3,0.1)", num(0.3)},
      {"=CEILING.MATH(-2.5)", num(-2)},
      {"=CEILING.MATH(-2.5,1,1)", num(-3)},
      {"=CEILING.MATH(24.3,5)", num(25)},
      {"=CEILING.MATH(24.3,-5)", num(25)},
      {"=CEILING.MATH(5,0)", num(0)},
      {"=CEILING.MATH(4.2,)", num(5)},  // an omitted significance is 1
      {"=FLOOR.MATH(-2.5)", num(-3)},
      {"=FLOOR.MATH(-2.5,1,1)", num(-2)},
      {"=FLOOR.MATH(24.3,5)", num(20)},
      {"=FLOOR.MATH(0.3,0.1)", num(0.3)},
      {"=CEILING.PRECISE(-4.1,-2)", num(-4)},
      {"=CEILING.PRECISE(4.1,-2)", num(6)},
      {"=ISO.CEILING(-4.1,-2)", num(-4)},
      {"=ISO.CEILING(4.1)", num(5)},
      {"=FLOOR.PRECISE(4.1,-2)", num(4)},
      {"=FLOOR.PRECISE(-4.1)", num(-5)},
  };
  expect_cases(cases);
}

TEST(MathRoundingTest, IntegersAndRemainders) {
  // INT goes down but QUOTIENT goes toward zero, so -2.5 and -7/2 both give -3. MOD takes the
  // divisor's sign: -3 - 2*floor(-1.5) = 1. Its quotient is limited too: 1125899999999 passes and
  // 1125900000000 is a Num error, while 5/1E-308 overflows a double and gives Div0.
  const Case cases[] = {
      {"=INT(-2.5)", num(-3)},
      {"=INT(2.9)", num(2)},
      {"=EVEN(1.5)", num(2)},
      {"=EVEN(-1)", num(-2)},
      {"=EVEN(2)", num(2)},
      {"=EVEN(0)", num(0)},
      {"=ODD(2)", num(3)},
      {"=ODD(3)", num(3)},
      {"=ODD(-0.5)", num(-1)},
      {"=ODD(0)", num(1)},
      {"=MOD(-3,2)", num(1)},
      {"=MOD(3,-2)", num(-1)},
      {"=MOD(-3,-2)", num(-1)},
      {"=MOD(5.5,2)", num(1.5)},
      {"=MOD(6,3)", num(0)},
      {"=MOD(5,0)", kDiv0},
      {"=MOD(5,1E-308)", kDiv0},
      {"=MOD(1E13,3)", kNum},
      {"=MOD(1125899999999,1)", num(0)},
      {"=MOD(1125900000000,1)", kNum},
      // A remainder lies in the divisor's half-open interval, even when the
      // exact remainder 1 - 1E-20 rounds onto the divisor.
      {"=MOD(-1E-20,1)", num(0)},
      {"=MOD(1E-20,-1)", num(0)},
      {"=QUOTIENT(-7,2)", num(-3)},
      {"=QUOTIENT(7,2)", num(3)},
      {"=QUOTIENT(0.3,0.1)", num(3)},
      {"=QUOTIENT(5,0)", kDiv0},
  };
  expect_cases(cases);
}

TEST(MathRoundingTest, ErrorsInArgumentOrder) {
  // The leftmost bad argument decides the error, and arguments are checked before the zero divisor
  // or significance is: FLOOR of a text by 0 is Value, not Div0.
  const Case cases[] = {
      {"=ROUND(\"a\",1/0)", err(CellError::Value)},
      {"=ROUND(1/0,\"a\")", kDiv0},
      {"=MOD(#N/A,0)", err(CellError::NA)},
      {"=MOD(5,\"x\")", err(CellError::Value)},
      {"=FLOOR(\"x\",0)", err(CellError::Value)},
      {"=CEILING.MATH(1,1/0,\"x\")", kDiv0},
      {"=QUOTIENT(1,#N/A)", err(CellError::NA)},
      {"=ROUND(1)", err(CellError::Value)},
  };
  expect_cases(cases);
}

TEST(MathRoundingTest, LiftsOverArrays) {
  // A column against a row spreads to a 2 by 2 result: 5 gives 2 and 1 for divisors 3 and 4, and
  // -5 gives 1 and 3.
  const Case cases[] = {
      {"=ROUND({1.25,2.35},1)", arr({{num(1.3), num(2.4)}})},
      {"=MOD({5;-5},{3,4})", arr({{num(2), num(1)}, {num(1), num(3)}})},
      {"=INT({1.5,-1.5})", arr({{num(1), num(-2)}})},
  };
  expect_cases(cases);
}

}  // namespace
}  // namespace tabloom::calc
