// Large ranges are cut to the sheet's used range for speed; the answers
// must be the ones the whole range gives: blank cells still count and
// shapes stay equal. The expected values are computed from the sheet's
// contents, not from the clipped path.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace clipping_test {
namespace {

using namespace testing;

// A sheet that uses 100 rows: A1:A100 hold 1..100 except every tenth row,
// which holds "x"; B1:B100 hold 2 × row.
model::Workbook hundred_rows() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int r = 1; r <= 100; ++r) {
    const std::string row = std::to_string(r);
    put(wb, 0, "A" + row, r % 10 == 0 ? txt("x") : num(r));
    put(wb, 0, "B" + row, num(2 * r));
  }
  return wb;
}

TEST(UsedRangeClipping, AnswersEqualThoseOfTheWholeRange) {
  const model::Workbook wb = hundred_rows();
  const auto eval = [&](std::string_view f) { return evaluate_formula_text(wb, 0, 200, 5, f); };
  // Blank cells below the used range are counted.
  EXPECT_EQ(eval("=COUNTIF(A1:A20000,\"\")"), num(20000 - 100));
  EXPECT_EQ(eval("=COUNTIF(A:A,\"\")"), num(1048576 - 100));
  // "<>x" matches every cell that is not "x", blanks included.
  EXPECT_EQ(eval("=COUNTIF(A:A,\"<>x\")"), num(1048576 - 10));
  EXPECT_EQ(eval("=COUNTIF(A1:A20000,\"<>x\")"), num(20000 - 10));
  // Shapes stay equal: the two ranges are the same size whatever is stored.
  double expected = 0;
  for (int r = 1; r < 100; ++r) {
    if ((r % 10) != 0) expected += r * 2.0 * (r + 1);  // A(r) × B(r+1); "x" counts as 0
  }
  EXPECT_EQ(eval("=SUMPRODUCT(A1:A20000,B2:B20001)"), num(expected));
  EXPECT_EQ(eval("=SUMPRODUCT(A1:A20000,B2:B20000)"), err(CellError::Value));
  EXPECT_EQ(eval("=ROWS(A1:A20000)"), num(20000));
}

}  // namespace
}  // namespace clipping_test
}  // namespace tabloom::calc
