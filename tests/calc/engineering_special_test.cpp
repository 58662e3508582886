// DELTA, GESTEP, the error functions and the Bessel rows through formulas
// with the real function registry: argument reading, order truncation and
// the failures; the numerical accuracy of the Bessel functions is tested
// on the functions themselves.
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace engineering_special_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

Value eval(const std::string& formula) {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return eval_at(wb, formula);
}

TEST(EngineeringSpecialTest, Steps) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb, {
      {"=DELTA(5)", num(0)},
      {"=DELTA(0)", num(1)},
      {"=DELTA(5, 5)", num(1)},
      {"=DELTA(1, 1.0000000001)", num(0)},
      {"=DELTA(0.1+0.2, 0.3)", num(0)},  // exact equality, no tolerance
      {"=DELTA(\"2\", 2)", num(1)},
      {"=DELTA(TRUE, 1)", num(1)},
      {"=DELTA(\"x\", #N/A)", kValue},
      {"=DELTA(1, \"x\")", kValue},
      {"=DELTA(0, )", num(1)},
      {"=DELTA(A1)", num(1)},
      {"=GESTEP(-1)", num(0)},
      {"=GESTEP(0)", num(1)},
      {"=GESTEP(5, 5)", num(1)},
      {"=GESTEP(4.999, 5)", num(0)},
      {"=GESTEP(-2, -3)", num(1)},
      {"=GESTEP(#DIV/0!, \"x\")", err(CellError::Div0)},
      {"=GESTEP({-1,0,1})", arr({{num(0), num(1), num(1)}})},
  });
}

TEST(EngineeringSpecialTest, ErrorFunctions) {
  // Published values of the error function.
  const double erf_half = 0.5204998778130465377;
  const double erf_one = 0.8427007929497148693;
  const double erf_two = 0.9953222650189527342;
  const double erfc_one = 0.1572992070502851307;
  const double erfc_three = 2.209049699858544137e-5;
  struct Case {
    const char* formula;
    double expected;
  };
  const Case cases[] = {
      {"=ERF(1)", erf_one},
      {"=ERF(-1)", -erf_one},
      {"=ERF(0.5)", erf_half},
      {"=ERF.PRECISE(1)", erf_one},
      {"=ERF.PRECISE(2)", erf_two},
      {"=ERF(0, 1)", erf_one},
      {"=ERF(1, 0)", -erf_one},
      {"=ERF(0.5, 2)", erf_two - erf_half},
      {"=ERFC(1)", erfc_one},
      {"=ERFC.PRECISE(1)", erfc_one},
      {"=ERFC(3)", erfc_three},
      {"=ERFC(-1)", 1 + erf_one},
  };
  for (const Case& c : cases) {
    const Value got = eval(c.formula);
    ASSERT_TRUE(got.is_number()) << c.formula << " gave " << show(got);
    EXPECT_NEAR(got.number_value() / c.expected, 1.0, 4e-15) << c.formula;
  }
  EXPECT_EQ(eval("=ERF(1)"), eval("=ERF.PRECISE(1)"));
  EXPECT_EQ(eval("=ERF(0, 1)"), eval("=ERF(1)"));
  EXPECT_EQ(eval("=ERFC(0.7)"), eval("=ERFC.PRECISE(0.7)"));
  // A left-out upper limit is no limit; an empty cell is the limit 0.
  EXPECT_EQ(eval("=ERF(1, )"), eval("=ERF(1)"));
  EXPECT_EQ(eval("=ERF(1, Z1)"), eval("=-ERF(1)"));
  expect_formula_cases({
      {"=ERF(0)", num(0)},
      {"=ERFC(0)", num(1)},
      {"=ERF(\"x\")", kValue},
      {"=ERF(1, \"x\")", kValue},
      {"=ERF(#N/A, \"x\")", err(CellError::NA)},
      {"=ERFC.PRECISE(TRUE)", eval("=ERFC.PRECISE(1)")},
  });
}

TEST(EngineeringSpecialTest, BesselArguments) {
  expect_formula_cases({
      {"=BESSELJ(0, 0)", num(1)},
      {"=BESSELJ(0, 3)", num(0)},
      {"=BESSELJ(1.9, 2.7)", eval("=BESSELJ(1.9, 2)")},  // the order is truncated
      {"=BESSELJ(1.9, -0.5)", eval("=BESSELJ(1.9, 0)")},
      {"=BESSELJ(2, -1)", kNum},
      {"=BESSELJ(2, 100001)", kNum},
      {"=BESSELJ(\"x\", -1)", kValue},
      {"=BESSELJ(2, \"x\")", kValue},
      {"=BESSELY(0, 0)", kNum},
      {"=BESSELY(-1, 1)", kNum},
      {"=BESSELY(-1, -1)", kNum},
      {"=BESSELY(1E-10, 50)", kNum},  // overflows
      {"=BESSELY(\"x\", 0)", kValue},
      {"=BESSELI(0, 0)", num(1)},
      {"=BESSELI(0, 2)", num(0)},
      {"=BESSELI(1E-200, 2)", kNum},
      {"=BESSELI(800, 0)", kNum},
      {"=BESSELI(-2, 3)", eval("=-BESSELI(2, 3)")},
      {"=BESSELI(-2, 2)", eval("=BESSELI(2, 2)")},
      {"=BESSELK(0, 0)", kNum},
      {"=BESSELK(-1, 0)", kNum},
      {"=BESSELK(2, 2)", eval("=BESSELK(2, 0) + BESSELK(2, 1)")},
      {"=BESSELK(2, 100001)", kNum},
  });
  // BESSELJ(-3, 1) = -BESSELJ(3, 1) up to rounding.
  const Value a = eval("=BESSELJ(-3, 1)");
  const Value b = eval("=BESSELJ(3, 1)");
  ASSERT_TRUE(a.is_number() && b.is_number());
  EXPECT_NEAR(a.number_value(), -b.number_value(), 1e-16);
  // Published values: J0(1), Y0(1), J1(2.5) within the accuracy of the methods.
  struct Case {
    const char* formula;
    double expected;
    double tolerance;
  };
  const Case cases[] = {
      {"=BESSELJ(1, 0)", 0.7651976865579665514, 1e-15},
      {"=BESSELJ(2.5, 1)", 0.4970941024642741, 1e-15},
      {"=BESSELY(1, 0)", 0.08825696421567695798, 1e-15},
      {"=BESSELY(1, 1)", -0.7812128213002887165, 1e-15},
      {"=BESSELI(1, 0)", 1.266065877752008335, 3e-7},
      {"=BESSELK(1, 0)", 0.4210244382407083333, 3e-7},
      {"=BESSELJ(2000000, 0)", std::sqrt(2 / (M_PI * 2e6)) * (std::cos(2e6 - M_PI / 4) + std::sin(2e6 - M_PI / 4) / 16e6), 1e-9},
  };
  for (const Case& c : cases) {
    const Value got = eval(c.formula);
    ASSERT_TRUE(got.is_number()) << c.formula << " gave " << show(got);
    EXPECT_NEAR(got.number_value(), c.expected, c.tolerance * std::max(1.0, std::fabs(c.expected))) << c.formula;
  }
}

}  // namespace
}  // namespace engineering_special_test
}  // namespace tabloom::calc
