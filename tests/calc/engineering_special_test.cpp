// The error functions against published values and between their forms, and
// the Bessel rows' symmetry and large arguments, through formulas with the
// real function registry; their argument cases are in
// cases/engineering_special.txt.
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace engineering_special_test {
namespace {

using namespace testing;

Value eval(const std::string& formula) {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return eval_at(wb, formula);
}

TEST(EngineeringSpecialTest, ErrorFunctionsAgainstPublishedValues) {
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
}

TEST(EngineeringSpecialTest, BesselSymmetryAndLargeArguments) {
  // BESSELJ(-3, 1) = -BESSELJ(3, 1) up to rounding.
  const Value a = eval("=BESSELJ(-3, 1)");
  const Value b = eval("=BESSELJ(3, 1)");
  ASSERT_TRUE(a.is_number() && b.is_number());
  EXPECT_NEAR(a.number_value(), -b.number_value(), 1e-16);
  // The asymptotic form for a large argument; the published values are cases
  // in cases/engineering_special.txt.
  struct Case {
    const char* formula;
    double expected;
    double tolerance;
  };
  const Case cases[] = {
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
