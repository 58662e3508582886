// MDETERM beyond the cases of cases/math2_matrix.txt: a tiny determinant
// left unrounded, below the smallest normal number.

#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace math2_matrix_test {
namespace {

using namespace testing;

TEST(Math2MatrixTest, TinyDeterminantsAreNotRounded) {
  const model::Workbook wb = *case_workbook("matrix_cells");
  const Value tiny = eval_at(wb, "=MDETERM({1E-160,0;0,1E-160})");
  ASSERT_TRUE(tiny.is_number());
  EXPECT_EQ(tiny.number_value(), 1e-160 * 1e-160);
}

}  // namespace
}  // namespace math2_matrix_test
}  // namespace tabloom::calc
