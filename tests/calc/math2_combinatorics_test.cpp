// Factorials and binomial coefficients near the number range, within
// rounding of the true values; the other combinatorics cases are in
// cases/math2_combinatorics.txt.
#include <cmath>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace math2_combinatorics_test {
namespace {

using namespace testing;

TEST(Math2CombinatoricsTest, FactorialsNearTheNumberRange) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // The largest factorials are finite and within rounding of the true values.
  const Value fact170 = eval_at(wb, "=FACT(170)");
  ASSERT_TRUE(fact170.is_number());
  EXPECT_NEAR(fact170.number_value() / 7.257415615307998967e306, 1.0, 1e-14);
  const Value fd300 = eval_at(wb, "=FACTDOUBLE(300)");
  ASSERT_TRUE(fd300.is_number());
  EXPECT_NEAR(fd300.number_value() / 8.154414069380598e307, 1.0, 1e-14);
}

TEST(Math2CombinatoricsTest, CombinationsBeyondExactIntegers) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // Beyond 9e15 the product is not rounded; it stays within a few ulps.
  const Value big = eval_at(wb, "=COMBIN(60,30)");
  ASSERT_TRUE(big.is_number());
  EXPECT_NEAR(big.number_value() / 118264581564861424.0, 1.0, 1e-15);
}

}  // namespace
}  // namespace math2_combinatorics_test
}  // namespace tabloom::calc
