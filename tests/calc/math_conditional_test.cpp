// Conditional aggregation beyond the cases of cases/math_conditional.txt: a
// value range smaller than the tested range, criteria texts at the length
// limit, and dates in criteria read in both date systems.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace math_conditional_test {
namespace {

using namespace testing;
using functions::BasicEvalContext;
using functions::lookup_function;

TEST(MathConditionalTest, ValueRangeSmallerThanTheRange) {
  // Called directly: the value array B1:B2 is smaller than the range, so
  // matches in rows 3 and 4 add nothing.
  const FunctionArg args[] = {
      FunctionArg{arr({{num(1)}, {num(2)}, {num(3)}, {num(4)}}), true},
      FunctionArg::from_value(txt(">1")),
      FunctionArg{arr({{num(10)}, {num(20)}}), true},
  };
  BasicEvalContext context;
  EXPECT_EQ(lookup_function("SUMIF")->invoke(args, context), num(20));
  EXPECT_EQ(lookup_function("AVERAGEIF")->invoke(args, context), num(20));
}

TEST(MathConditionalTest, LongCriteriaTextIsRefused) {
  model::Workbook wb = *case_workbook("math_conditional");
  const std::string ok = "=COUNTIF(C1:C4,\"" + std::string(255, 'a') + "\")";
  const std::string too_long = "=COUNTIF(C1:C4,\"" + std::string(256, 'a') + "\")";
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, ok), num(0));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, too_long), err(CellError::Value));
  const std::string ifs = "=SUMIFS(A1:A4,A1:A4,\">0\",E1:E4,\"" + std::string(256, 'a') + "\")";
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, ifs), err(CellError::Value));
}

TEST(MathConditionalTest, DatesInCriteriaFollowTheWorkbooksDateSystem) {
  // 1 January 2024 is serial 45292 in the 1900 system and 43830 in the 1904 one.
  for (const bool d1904 : {false, true}) {
    model::Workbook wb = workbook_with_sheets({"Sheet1"});
    wb.date_system = d1904 ? core::DateSystem::D1904 : core::DateSystem::D1900;
    const double jan1 = d1904 ? 43830 : 45292;
    put(wb, 0, "A1", num(jan1 - 1));
    put(wb, 0, "A2", num(jan1));
    put(wb, 0, "A3", num(jan1 + 1));
    put(wb, 0, "A4", txt("1/1/2024"));
    put(wb, 0, "B1", num(1));
    put(wb, 0, "B2", num(2));
    put(wb, 0, "B3", num(4));
    put(wb, 0, "B4", num(8));
    SCOPED_TRACE(d1904 ? "1904" : "1900");
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=COUNTIF(A1:A3,\">=1/1/2024\")"), num(2));
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=SUMIFS(B1:B4,A1:A4,\"1/1/2024\")"), num(2 + 8));
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=SUMIF(A1:A4,\"<1/1/2024\",B1:B4)"), num(1));
  }
}

}  // namespace
}  // namespace math_conditional_test
}  // namespace tabloom::calc
