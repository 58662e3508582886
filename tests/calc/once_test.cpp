// One-off evaluation, the clock, the limit of the implied number format's
// search (its formula cases are in cases/implied_format.txt), the function
// context's computed criteria and its plain services.
#include <gtest/gtest.h>

#include "calc/dispatch.h"
#include "calc/internal/eval_context.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace once_test {
namespace {

using namespace testing;

TEST_F(CalcTest, OneOffEvaluation) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "B1", num(2));
  EXPECT_EQ(eval_at(wb, "=RAND()"), eval_at(wb, "=RAND()"));
  EXPECT_EQ(eval_at(wb, "=RAND()"), num(0.7186738571089615));
  EXPECT_EQ(eval_at(wb, "=NOW()-NOW()"), num(0));
  EXPECT_EQ(eval_at(wb, "=SUM("), err(CellError::Name));
  EXPECT_EQ(eval_at(wb, "==1+2"), num(3));
  EXPECT_EQ(eval_at(wb, "1+2"), num(3));
  EXPECT_EQ(eval_at(wb, "=A1"), num(0));
  EXPECT_EQ(eval_at(wb, "=(A1)"), Value());
  EXPECT_EQ(eval_at(wb, "=\"\"&A1"), txt(""));
  EXPECT_EQ(eval_at(wb, "=A1:A2"), arr({{Value()}, {Value()}}));
  EXPECT_EQ(eval_at(wb, "=B1:B2*2"), arr({{num(4)}, {num(0)}}));
  // Nothing is written back.
  EXPECT_EQ(wb.sheet(0)->cells.len(), 1u);
}

TEST(ClockTest, CurrentSerialIsAfter2020) {
  const double now = current_datetime_serial();
  EXPECT_GT(now, 43831.0);  // 2020-01-01
  EXPECT_LT(now, 80000.0);
  // A one-off NOW reads the clock, not a fixed value.
  functions::ScopedRegistryOverride guard(testing::test_registry());
  const Value v = eval_at(workbook_with_sheets({"Sheet1"}), "=NOW()");
  ASSERT_TRUE(v.is_number());
  EXPECT_NEAR(v.number_value(), current_datetime_serial(), 1.0 / 24);
}

TEST(ImpliedNumberFormatTest, ExaminesAtMost400Nodes) {
  const auto wrapped = [](std::size_t parens) {
    formula::Expr e = formula::Expr::function("NOW", {});
    for (std::size_t i = 0; i < parens; ++i) e = formula::Expr::paren(std::move(e));
    return e;
  };
  EXPECT_EQ(implied_number_format(wrapped(399)), "m/d/yyyy h:mm");
  EXPECT_EQ(implied_number_format(wrapped(400)), std::nullopt);
}

// A database in A6:C9 with the labels Name, Amount, Flag in row 6 and a
// criteria range E1:E2 whose computed criterion is written for row 7.
model::Workbook criteria_workbook(std::string_view criterion, bool legacy) {
  model::Workbook wb = workbook_with_sheets({"Data"});
  put(wb, 0, "A6", txt("Name"));
  put(wb, 0, "B6", txt(" Amount "));
  put(wb, 0, "C6", txt("Flag"));
  const double amounts[] = {50, 150, 200};
  for (int i = 0; i < 3; ++i) {
    const std::string row = std::to_string(7 + i);
    put(wb, 0, "A" + row, txt(std::string(1, static_cast<char>('a' + i))));
    put(wb, 0, "B" + row, num(amounts[i]));
    put(wb, 0, "C" + row, boolean(i != 1));
  }
  model::SavedFormula f = model::SavedFormula::from_text(criterion);
  f = f.with_legacy_implicit(legacy);
  model::Cell c = model::Cell::with_formula(std::move(f));
  wb.sheet_mut(0)->set_cell(1, 4, std::move(c));
  return wb;
}

TEST_F(CalcTest, ComputedCriteriaFollowTheRecord) {
  struct Row {
    const char* criterion;
    bool legacy;
    Value expected;
  };
  const Row rows[] = {
      {"=B7>100", false, num(2)},
      {"=Amount>100", false, num(2)},
      {"=AND_NOT_A_FUNCTION(B7)", false, num(0)},
      {"=C7", false, num(2)},
      {"=A7", false, num(0)},          // a text does not match
      {"=1/0", false, num(0)},         // an error does not match
      {"=B7:B10>100", false, num(2)},  // first element of the moved range
      {"=B7:B10>100", true, num(0)},   // legacy: implicit intersection finds no cell
      {"=B$7>100", false, num(0)},     // absolute rows do not move
  };
  for (const Row& r : rows) {
    const model::Workbook wb = criteria_workbook(r.criterion, r.legacy);
    EXPECT_EQ(eval_at(wb, "=DCRIT(A6:C9,1,E1:E2)"), r.expected)
        << r.criterion << (r.legacy ? " (legacy)" : "");
  }
  // No hint, or a criteria cell without formula: no answer.
  const model::Workbook wb = criteria_workbook("=B7>100", false);
  EXPECT_EQ(eval_at(wb, "=DCRIT(A6:C9,1,{1})"), err(CellError::NA));
  EXPECT_EQ(eval_at(wb, "=DCRIT(A6:C9,1,D1:D2)"), err(CellError::NA));
}

TEST(FunctionContextTest, PlainServices) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  wb.date_system = core::DateSystem::D1904;
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45123.25);
  Evaluator ev(context, 0, 0, 0);
  FunctionContext fc(ev, SheetRange{core::RangeRef::make(1, 3, 4, 5), 0});
  EXPECT_EQ(fc.hint_column(), 3u);
  EXPECT_TRUE(fc.date_1904());
  EXPECT_EQ(fc.now_serial(), 45123.25);
  EXPECT_DOUBLE_EQ(fc.next_random(), 0.7186738571089615);
  EXPECT_FALSE(fc.has_lambda());
  EXPECT_EQ(fc.call_lambda(num(1)), std::nullopt);
  FunctionContext none(ev);
  EXPECT_EQ(none.hint_column(), 0u);
}

}  // namespace
}  // namespace once_test
}  // namespace tabloom::calc
