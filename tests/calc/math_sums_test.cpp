// SUMPRODUCT over a changed copy of the sums sheet: an error value ends the
// call even where another array holds text. The sums, products and series
// cases are in cases/math_sums.txt.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace math_sums_test {
namespace {

using namespace testing;

TEST(MathSumsTest, SumProductErrorWinsOverText) {
  model::Workbook wb = *case_workbook("math_sums");
  // An error value ends the call even where another array holds text.
  put(wb, 0, "B2", err(CellError::NA));
  put(wb, 0, "A2", txt("t"));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=SUMPRODUCT(A1:A3,B1:B3)"), err(CellError::NA));
}

}  // namespace
}  // namespace math_sums_test
}  // namespace tabloom::calc
