// Elementary functions beyond the cases of cases/math2_elementary.txt: the
// sine just below its argument guard against the C library, and two random
// draws in one formula.
#include <cmath>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace math2_elementary_test {
namespace {

using namespace testing;

TEST(Math2ElementaryTest, SineJustBelowTheGuard) {
  // Just below the guard the argument is still computed.
  const Value near_limit = eval_at(workbook_with_sheets({"Sheet1"}), "=SIN(134217727)");
  ASSERT_TRUE(near_limit.is_number());
  EXPECT_DOUBLE_EQ(near_limit.number_value(), std::sin(134217727.0));
}

TEST(Math2ElementaryTest, TwoRandomCallsTakeConsecutiveDraws) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // Two calls in one formula take consecutive draws.
  const Value two = eval_at(wb, "=RAND()-RAND()");
  ASSERT_TRUE(two.is_number());
  EXPECT_NE(two.number_value(), 0.0);
}

}  // namespace
}  // namespace math2_elementary_test
}  // namespace tabloom::calc
