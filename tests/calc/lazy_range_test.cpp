// Large ranges read as values keep their written shape while holding only
// the stored cells: the whole sheet evaluated once, the fuzzers' formulas,
// the cells held for a function charged to the budget, and spills of such
// arrays, written cell by cell when they fit and refused, never shortened,
// when they would write more cells than a range read may hold. The formula
// cases in cases/whole_ranges.txt cover the answers of operators,
// aggregations, lookups, criteria and functions that walk every cell.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc/state.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace lazy_range_test {
namespace {

using namespace testing;

// A1:A5 = 1 .. 5, C1:C5 = 10 .. 50, on the first of two sheets.
model::Workbook five_rows() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  for (int r = 1; r <= 5; ++r) {
    put(wb, 0, "A" + std::to_string(r), num(r));
    put(wb, 0, "C" + std::to_string(r), num(10 * r));
  }
  return wb;
}

Value once(const model::Workbook& wb, std::string_view text, std::uint64_t sheet = 0) {
  return evaluate_formula_text(wb, sheet, 0, 25, text);
}

// True when every cell of the array equals `v` (the implicit ones checked
// through the fill).
bool every_cell_is(const core::Array& a, const Value& v) {
  return a.for_each_run(
      [&](const Value* cells, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) {
          if (!(cells[i] == v)) return false;
        }
        return true;
      },
      [&](const Value& fill, std::uint64_t) { return fill == v; });
}

TEST(LazyRangeOnce, TheWholeSheetHasItsShapeAndHoldsTheUsedRange) {
  const model::Workbook wb = five_rows();
  const Value sheet = once(wb, "=A1:XFD1048576");
  ASSERT_TRUE(sheet.is_array());
  const core::Array& a = sheet.array_value();
  EXPECT_EQ(a.rows(), 1'048'576u);
  EXPECT_EQ(a.cols(), 16'384u);
  EXPECT_EQ(a.stored().size(), 15u);  // A1:C5
  EXPECT_EQ(*a.get(4, 2), num(50));
  EXPECT_TRUE(a.get(4, 1)->is_empty());
  EXPECT_TRUE(a.get(1'048'575, 16'383)->is_empty());
  EXPECT_EQ(once(wb, "=ROWS(A1:XFD1048576)"), num(1'048'576));
  // The same shape on the sheet's other side of an operator.
  const Value doubled = once(wb, "=A1:XFD1048576*2");
  ASSERT_TRUE(doubled.is_array());
  EXPECT_EQ(doubled.array_value().cell_count(), 1'048'576ull * 16'384);
  EXPECT_EQ(*doubled.array_value().get(4, 0), num(10));
  EXPECT_EQ(*doubled.array_value().get(1'048'575, 0), num(0));
}

// The evaluator fuzzer's formula, on an empty second sheet: A1:SUA391
// doubled, every cell blank.
TEST(LazyRangeOnce, FuzzedWideRangeOnTheSecondSheet) {
  const Value v = once(five_rows(), "=SUA1:A391:A39*2", 1);
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.array_value().rows(), 391u);
  EXPECT_EQ(v.array_value().cols(), 13'391u);
  EXPECT_TRUE(every_cell_is(v.array_value(), num(0)));
}

// TAKE and DROP of a whole column read as a value (not a reference) keep the
// window lazy: the shape asked for over the stored cells it covers.
TEST(LazyRangeOnce, TakeAndDropOfALazyArrayStayLazy) {
  const model::Workbook wb = five_rows();
  struct Case {
    const char* formula;
    std::size_t rows;
    std::size_t cols;
    std::size_t stored;
    Value first;
    Value last;
  };
  const Case cases[] = {
      {"=TAKE(A:A*2,1000000)", 1'000'000, 1, 5, num(2), num(0)},
      {"=DROP(A:A*2,2)", 1'048'574, 1, 3, num(6), num(0)},
      {"=TAKE(A:C+1,-3)", 3, 3, 0, num(1), num(1)},
      {"=DROP(A:C*1,1,1)", 1'048'575, 2, 8, num(0), num(0)},
      {"=TAKE(A:C*1,4,-1)", 4, 1, 4, num(10), num(40)},
  };
  for (const Case& c : cases) {
    const Value v = once(wb, c.formula);
    ASSERT_TRUE(v.is_array()) << c.formula;
    const core::Array& a = v.array_value();
    EXPECT_EQ(a.rows(), c.rows) << c.formula;
    EXPECT_EQ(a.cols(), c.cols) << c.formula;
    EXPECT_EQ(a.stored().size(), c.stored) << c.formula;
    EXPECT_EQ(*a.get(0, 0), c.first) << c.formula;
    EXPECT_EQ(*a.get(c.rows - 1, c.cols - 1), c.last) << c.formula;
  }
  EXPECT_EQ(once(wb, "=SUM(TAKE(A:A*2,3))"), num(12));
  EXPECT_EQ(once(wb, "=ROWS(DROP(A:A*1,-1048570))"), num(6));
}

TEST(LazyRangeOnce, CellsHeldForAFunctionAreChargedToTheBudget) {
  const model::Workbook wb = five_rows();
  const auto with_budget = [&](std::uint64_t budget) {
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 0);
    Evaluator ev(context, 0, 0, 25);
    ev.cell_budget = budget;
    return ev.evaluate_value(formula::parse_formula("CONCAT(A1:A20000)").value());
  };
  // The read holds the five used rows; CONCAT needs all 20,000.
  EXPECT_EQ(with_budget(20'000), txt("12345"));
  EXPECT_EQ(with_budget(19'999), err(CellError::Calc));
}

class LazySpillTest : public ::testing::Test {
 protected:
  Value at(std::string_view a1) const {
    const core::CellRef c = cell(a1);
    return wb.sheet(0)->value_at(c.row, c.col);
  }
  std::optional<core::RangeRef> spill_of(std::string_view a1) const {
    const auto& ranges = wb.sheet(0)->spill_ranges;
    auto it = ranges.find(cell(a1));
    if (it == ranges.end()) return std::nullopt;
    return it->second;
  }

  model::Workbook wb = five_rows();
  CalcState state;
};

TEST_F(LazySpillTest, ALargeRangeSpillsEveryCell) {
  put_formula(wb, 0, "E1", "=C1:C20000+1");
  state.recalc_all(wb);
  EXPECT_EQ(spill_of("E1"), core::RangeRef::parse_a1("E1:E20000"));
  EXPECT_EQ(at("E1"), num(11));
  EXPECT_EQ(at("E5"), num(51));
  EXPECT_EQ(at("E6"), num(1));
  EXPECT_EQ(at("E20000"), num(1));
  EXPECT_TRUE(at("E20001").is_empty());
  // Blank cells spill as 0.
  put_formula(wb, 0, "G1", "=C1:C20000");
  state.recalc_all(wb);
  EXPECT_EQ(at("G5"), num(50));
  EXPECT_EQ(at("G20000"), num(0));
}

TEST_F(LazySpillTest, MoreCellsThanARangeReadMayHoldShowNumError) {
  model::Workbook empty = workbook_with_sheets({"Sheet1"});
  put_formula(empty, 0, "A1", "=A2:XFD1048576");
  state.recalc_all(empty);
  EXPECT_EQ(empty.sheet(0)->value_at(0, 0), err(CellError::Num));
  EXPECT_TRUE(empty.sheet(0)->spill_ranges.empty());
  EXPECT_TRUE(empty.sheet(0)->spill_values.empty());
}

// The clipboard fuzzer's paste put =s:y in B4: seven whole columns cannot
// spill below row 1.
TEST_F(LazySpillTest, WholeColumnsBelowTheFirstRowAreBlocked) {
  put_formula(wb, 0, "B4", "=s:y");
  put_formula(wb, 0, "C4", "=F+M:A");
  state.recalc_all(wb);
  EXPECT_EQ(at("B4"), err(CellError::Spill));
  EXPECT_EQ(at("C4"), err(CellError::Spill));
  EXPECT_TRUE(wb.sheet(0)->spill_values.empty());
}

}  // namespace
}  // namespace lazy_range_test
}  // namespace tabloom::calc
