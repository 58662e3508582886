// Factorials, binomial coefficients, permutations, GCD, LCM and MULTINOMIAL
// through formulas with the real function registry.
#include <cmath>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace math2_combinatorics_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kVal = err(CellError::Value);
const Value kNA = err(CellError::NA);

TEST(Math2CombinatoricsTest, Factorials) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb, {
                       {"=FACT(5.9)", num(120)},       {"=FACT(0)", num(1)},
                       {"=FACT(1)", num(1)},           {"=FACT(20)", num(2432902008176640000.0)},
                       {"=FACT(171)", kNum},           {"=FACT(-0.5)", kNum},
                       {"=FACT(TRUE)", num(1)},        {"=FACT(\"4\")", num(24)},
                       {"=FACT(\"x\")", kVal},         {"=FACT(1/0)", err(CellError::Div0)},
                       {"=FACTDOUBLE(6)", num(48)},    {"=FACTDOUBLE(7)", num(105)},
                       {"=FACTDOUBLE(7.9)", num(105)}, {"=FACTDOUBLE(-1)", num(1)},
                       {"=FACTDOUBLE(-1.5)", kNum},    {"=FACTDOUBLE(0)", num(1)},
                       {"=FACTDOUBLE(TRUE)", kVal},    {"=FACTDOUBLE(\"6\")", num(48)},
                       {"=FACTDOUBLE(301)", kNum},     {"=FACTDOUBLE(1/0)", err(CellError::Div0)},
                   });
  // The largest factorials are finite and within rounding of the true values.
  const Value fact170 = eval_at(wb, "=FACT(170)");
  ASSERT_TRUE(fact170.is_number());
  EXPECT_NEAR(fact170.number_value() / 7.257415615307998967e306, 1.0, 1e-14);
  const Value fd300 = eval_at(wb, "=FACTDOUBLE(300)");
  ASSERT_TRUE(fd300.is_number());
  EXPECT_NEAR(fd300.number_value() / 8.154414069380598e307, 1.0, 1e-14);
}

TEST(Math2CombinatoricsTest, CombinationsAndPermutations) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb, {
                       {"=COMBIN(5,2)", num(10)},
                       {"=COMBIN(5.9,2.9)", num(10)},
                       {"=COMBIN(2,5)", kNum},
                       {"=COMBIN(-1,0)", kNum},
                       {"=COMBIN(5,-0.5)", kNum},  // negative before truncation
                       {"=COMBIN(0,0)", num(1)},
                       {"=COMBIN(1E9,2)", num(499999999500000000.0)},
                       // The running quotient drifts; the rounding below 9e15 restores the integer.
                       {"=COMBIN(50,25)", num(126410606437752.0)},
                       // A running quotient would land on ...200.5 and ...079 here.
                       {"=COMBIN(56,23)", num(3167295784216200.0)},
                       {"=COMBIN(56,27)", num(7384942649010080.0)},
                       {"=MULTINOMIAL(27,29)", num(7384942649010080.0)},
                       {"=COMBIN(1E300,1)", num(1e300)},
                       {"=COMBIN(2000,1000)", kNum},
                       {"=COMBIN(1E15,5E14)", kNum},  // the log-gamma path, without a long loop
                       {"=COMBIN(\"a\",1/0)", kVal},
                       {"=COMBINA(4,3)", num(20)},
                       {"=COMBINA(10,3)", num(220)},
                       {"=COMBINA(0,0)", num(1)},
                       {"=COMBINA(5,0)", num(1)},
                       {"=COMBINA(0,1)", kNum},
                       {"=COMBINA(-1,2)", kNum},
                       {"=COMBINA(-0.5,2)", kNum},  // truncates to 0, then 0 with k > 0
                       {"=PERMUT(5,2)", num(20)},
                       {"=PERMUT(5,0)", num(1)},
                       {"=PERMUT(5.9,2.9)", num(20)},
                       {"=PERMUT(2,5)", kNum},
                       {"=PERMUT(-1,0)", kNum},
                       {"=PERMUT(1000,200)", kNum},
                       {"=PERMUT(1E300,1E300)", kNum},
                       {"=PERMUTATIONA(3,2)", num(9)},
                       {"=PERMUTATIONA(3.7,2.9)", num(9)},
                       {"=PERMUTATIONA(0,0)", num(1)},
                       {"=PERMUTATIONA(-1,2)", kNum},
                       {"=PERMUTATIONA(2,-0.5)", num(1)},
                       {"=PERMUTATIONA(10,400)", kNum},
                   });
  // Beyond 9e15 the product is not rounded; it stays within a few ulps.
  const Value big = eval_at(wb, "=COMBIN(60,30)");
  ASSERT_TRUE(big.is_number());
  EXPECT_NEAR(big.number_value() / 118264581564861424.0, 1.0, 1e-15);
}

TEST(Math2CombinatoricsTest, GcdAndLcm) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(12));
  put(wb, 0, "A3", num(18));  // A2 stays blank
  put(wb, 0, "B1", err(CellError::Ref));
  expect_formula_cases(wb, {
                       {"=GCD(12,18)", num(6)},
                       {"=GCD(12.7,18.2)", num(6)},
                       {"=GCD(0,0)", num(0)},
                       {"=GCD(7)", num(7)},
                       {"=GCD(-4,2)", kNum},
                       {"=GCD(2^53,2)", kNum},
                       {"=GCD(2^53-1,19083)", num(6361)},
                       {"=GCD(TRUE,2)", kVal},
                       {"=GCD(,4)", kNA},
                       {"=GCD(\"12\",\"8\")", num(4)},
                       {"=GCD(\"x\",8)", kVal},
                       {"=GCD(-4,TRUE)", kVal},  // collection errors come before the range test
                       {"=GCD({12,18;24,30})", num(6)},
                       {"=GCD(A1:A3)", num(6)},  // the blank member counts as 0
                       {"=GCD(A2)", kVal},       // a single blank cell
                       {"=GCD(A2:A2)", kVal},
                       {"=GCD(A2,A2)", kVal},  // no number at all
                       {"=GCD(A1,B1)", err(CellError::Ref)},
                       {"=LCM(4,6)", num(12)},
                       {"=LCM(4,0)", num(0)},
                       {"=LCM(1,2,3,4,5,6,7,8,9,10)", num(2520)},
                       {"=LCM(2^30,3^20)", kNum},
                       {"=LCM(2^26,3^16)", num(2888816545234944.0)},  // below 2^53
                       {"=LCM(0,TRUE)", kVal},
                       {"=LCM(,2)", kNA},
                   });
}

TEST(Math2CombinatoricsTest, Multinomial) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(2));
  put(wb, 0, "A3", num(3));
  expect_formula_cases(wb, {
                       {"=MULTINOMIAL(2,3,4)", num(1260)},
                       {"=MULTINOMIAL(2.9,1)", num(3)},
                       {"=MULTINOMIAL(5)", num(1)},
                       {"=MULTINOMIAL({1,2;3,4})", num(12600)},
                       {"=MULTINOMIAL(\"2\",2)", num(6)},
                       {"=MULTINOMIAL(A1:A3)", num(10)},  // the blank counts 0
                       {"=MULTINOMIAL(A2)", num(1)},
                       {"=MULTINOMIAL(-1)", kNum},
                       {"=MULTINOMIAL(2,)", kNA},
                       {"=MULTINOMIAL(TRUE)", kVal},
                       {"=MULTINOMIAL(-1,TRUE)", kVal},  // collected before any count is checked
                       {"=MULTINOMIAL(300,300,300)", kNum},
                   });
}

}  // namespace
}  // namespace math2_combinatorics_test
}  // namespace tabloom::calc
