// GETPIVOTDATA over the sample PivotTable of the case workbooks: locating
// the table, a report that is not current, error cells, the argument count
// and size limits (the formula -> value tables are cases in
// cases/fn_pivot.txt).
#include "calc/internal/fn_pivot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc_test_util.h"
#include "case_workbooks.h"
#include "model/pivot_table.h"

namespace tabloom::calc {
namespace fn_pivot_test {
namespace {

using namespace testing;
using core::RangeRef;

class GetPivotDataTest : public ::testing::Test {
 protected:
  void place_pivot(std::size_t sheet, std::size_t extra_axes = 0) { place_sample_pivot(wb, sheet, extra_axes); }

  Value eval(std::string_view formula) { return eval_at(wb, formula, "H1"); }

  model::Workbook wb = *case_workbook("pivot_report");
};

TEST_F(GetPivotDataTest, ArgumentCountLimit) {
  // 254 arguments are accepted, 256 are not (the call is built as a tree:
  // formula text stops at 255 arguments).
  std::vector<formula::Expr> args;
  args.push_back(formula::Expr::text("Sum of Amount"));
  args.push_back(formula::parse_formula("=A3").value());
  for (int i = 0; i < 126; ++i) {
    args.push_back(formula::Expr::text("Region"));
    args.push_back(formula::Expr::text("East"));
  }
  const core::CellRef at = cell("H1");
  EXPECT_EQ(evaluate_formula_once(wb, 0, at.row, at.col, formula::Expr::function("GETPIVOTDATA", args)),
            num(30));
  args.push_back(formula::Expr::text("Region"));
  args.push_back(formula::Expr::text("East"));
  EXPECT_EQ(evaluate_formula_once(wb, 0, at.row, at.col, formula::Expr::function("GETPIVOTDATA", args)),
            err(CellError::Value));
}

TEST_F(GetPivotDataTest, ReportNotCurrentUntilRefreshed) {
  wb.sheet_mut(0)->set_cell(3, 1, model::Cell::from_value(num(11)));  // B4 changed by hand
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3)"), err(CellError::Ref));
  place_pivot(0);
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\",\"Year\",2023)"), num(11));

  wb.sheet_mut(0)->pivots[1].report.reset();
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3)"), err(CellError::Ref));
}

TEST_F(GetPivotDataTest, ErrorValuesOfReportCellsPassThrough) {
  wb.sheet_mut(0)->set_cell(3, 3, model::Cell::from_value(err(CellError::Div0)));  // D4
  place_pivot(0);
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\")"), err(CellError::Div0));
}

TEST_F(GetPivotDataTest, FindPivotAt) {
  const auto at = [](std::uint64_t sheet, std::string_view a1) {
    return Reference{SheetRange{*RangeRef::parse_a1(a1), sheet}};
  };
  using Found = std::optional<std::pair<std::uint64_t, std::size_t>>;
  EXPECT_EQ(find_pivot_at(wb, at(0, "D6")), (Found{{0, 1}}));
  EXPECT_EQ(find_pivot_at(wb, at(0, "E7:F9")), Found{});
  EXPECT_EQ(find_pivot_at(wb, at(1, "A3")), Found{});
  EXPECT_EQ(find_pivot_at(wb, at(9, "A3")), Found{});  // no such sheet
  place_pivot(1);
  Reference both = at(0, "Z1");
  both.push_back(SheetRange{*RangeRef::parse_a1("B4"), 1});
  both.push_back(SheetRange{*RangeRef::parse_a1("B4"), 0});
  EXPECT_EQ(find_pivot_at(wb, both), (Found{{1, 1}}));  // areas in order
}

TEST_F(GetPivotDataTest, SizeLimits) {
  put(wb, 0, "K1000001", txt("East"));
  // 1,000,001 elements.
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",K1:K1000001)"), err(CellError::Num));
  // 14 more row items: 20 items in all, so 500,000 elements are 10,000,000
  // units of work and 500,001 are over the limit.
  place_pivot(0, 14);
  put(wb, 0, "L500001", txt("East"));
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",L1:L500001)"), err(CellError::Num));
  const Value ok = eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",L2:L500001)");
  ASSERT_TRUE(ok.is_array());
  EXPECT_EQ(*ok.array_value().get(499'999, 0), num(30));
}

}  // namespace
}  // namespace fn_pivot_test
}  // namespace tabloom::calc
