// ERROR.TYPE's number for every error value held in a cell; the information
// family's formula cases are in cases/info_formula.txt.
#include <gtest/gtest.h>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace info_formula_test {
namespace {

using namespace testing;

TEST(InfoFormulaTest, ErrorTypeNumbers) {
  // The numbers of the error values, including the two that skip 10 to 13.
  const std::pair<CellError, double> table[] = {
      {CellError::Null, 1}, {CellError::Div0, 2},        {CellError::Value, 3}, {CellError::Ref, 4},
      {CellError::Name, 5}, {CellError::Num, 6},         {CellError::NA, 7},    {CellError::GettingData, 8},
      {CellError::Spill, 9}, {CellError::Calc, 14},      {CellError::Circ, 15},
  };
  for (const auto& [error, number] : table) {
    model::Workbook wb = workbook_with_sheets({"Sheet1"});
    put(wb, 0, "A1", err(error));
    EXPECT_EQ(eval_at(wb, "=ERROR.TYPE(A1)"), num(number)) << core::as_str(error);
  }
}

}  // namespace
}  // namespace info_formula_test
}  // namespace tabloom::calc
