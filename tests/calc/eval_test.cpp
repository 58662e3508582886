// The evaluator beyond the formula-to-value cases of cases/eval.txt: external
// sheets, whole columns, spill references, ragged array literals and name
// predicates.
#include <gtest/gtest.h>

#include "calc/dispatch.h"
#include "calc/state.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace eval_test {
namespace {

using namespace testing;

TEST_F(CalcTest, ExternalSheetRaisesTheFlag) {
  const model::Workbook wb = *case_workbook("eval_standard");
  auto parsed = formula::parse_formula("='[Book2]Sheet1'!A1+1");
  ASSERT_TRUE(parsed.ok());
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 0);
  Evaluator ev(context, 0, 0, 0);
  EXPECT_EQ(ev.evaluate_value(parsed.value()), err(CellError::Ref));
  EXPECT_TRUE(ev.external_seen());
}

TEST_F(CalcTest, WholeColumnReadsOnlyTheUsedRangeButKeepsItsShape) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int r = 1; r <= 120; ++r) put(wb, 0, "A" + std::to_string(r), num(r));
  // Only the 120 stored rows are read; the rest of the column comes back
  // blank, so the result has the shape of the range as written.
  const Value column = eval_at(wb, "=A:A", "B1");
  ASSERT_TRUE(column.is_array());
  EXPECT_EQ(column.array_value().rows(), 1048576u);
  EXPECT_EQ(column.array_value().cols(), 1u);
  EXPECT_EQ(*column.array_value().get(119, 0), num(120));
  EXPECT_TRUE(column.array_value().get(120, 0)->is_empty());
  const Value below = eval_at(wb, "=A200:A300000", "B1");
  ASSERT_TRUE(below.is_array());
  EXPECT_EQ(below.array_value().rows(), 299801u);
  EXPECT_TRUE(below.array_value().get(0, 0)->is_empty());
  EXPECT_EQ(eval_at(wb, "=SUM(A:A)", "B1"), num(7260));
}

TEST_F(CalcTest, SpillReferenceUsesTheStoredSpillRectangle) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put_formula(wb, 0, "A1", "=ECHO({1;2;3})", num(1));
  model::Sheet* s = wb.sheet_mut(0);
  s->spill_ranges[cell("A1")] = core::RangeRef::make(0, 0, 2, 0);
  s->spill_values[cell("A2")] = num(2);
  s->spill_values[cell("A3")] = num(3);
  EXPECT_EQ(eval_at(wb, "=A1#", "C1"), arr({{num(1)}, {num(2)}, {num(3)}}));
  EXPECT_EQ(eval_at(wb, "=SUM(A1#)", "C1"), num(6));
  EXPECT_EQ(eval_at(wb, "=A2#", "C1"), err(CellError::Ref));
  using formula::Expr;
  const auto spill_of = [&](Expr operand) {
    return evaluate_formula_once(wb, 0, 0, 2, Expr::unary(formula::UnaryOp::SpillRef, std::move(operand)));
  };
  EXPECT_EQ(spill_of(Expr::error(CellError::Div0)), err(CellError::Div0));
  EXPECT_EQ(spill_of(Expr::number(1)), err(CellError::Ref));
  auto range = formula::parse_formula("A1:A2");
  ASSERT_TRUE(range.ok());
  EXPECT_EQ(spill_of(std::move(range.value())), err(CellError::Ref));
}

TEST_F(CalcTest, RaggedArrayLiteralIsRefused) {
  using formula::Expr;
  std::vector<std::vector<Expr>> rows;
  rows.emplace_back();
  rows.back().push_back(Expr::number(1));
  rows.back().push_back(Expr::number(2));
  rows.emplace_back();
  rows.back().push_back(Expr::number(3));
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  EXPECT_EQ(evaluate_formula_once(wb, 0, 0, 0, Expr::array(std::move(rows))), err(CellError::Value));
  EXPECT_EQ(evaluate_formula_once(wb, 0, 0, 0, Expr::array({})), err(CellError::Value));
}

TEST_F(CalcTest, NamePredicates) {
  EXPECT_TRUE(is_evaluator_special("LET"));
  EXPECT_TRUE(is_evaluator_special("WEBSERVICE"));
  EXPECT_FALSE(is_evaluator_special("let"));
  EXPECT_FALSE(is_evaluator_special("SUM"));
  EXPECT_TRUE(is_external_function("webservice"));
  EXPECT_TRUE(is_external_function("REGISTER.ID"));
  EXPECT_FALSE(is_external_function("SUM"));
  EXPECT_TRUE(is_known_function("len"));
  EXPECT_TRUE(is_known_function("lambda"));
  EXPECT_FALSE(is_known_function("NOSUCH"));
}

// A reference to one cell of the formula's own sheet is read as a value
// without building the reference. For every kind of cell, "$" form, tree
// offset (shared trees read in place) and nesting depth up to the limit,
// that read gives what evaluating the reference and reading it gives.
TEST_F(CalcTest, PlainCellReadsGiveWhatTheReferencePathGives) {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  put(wb, 0, "A1", num(4));
  put(wb, 0, "A2", txt("ab"));
  put(wb, 0, "A3", err(CellError::Div0));
  put(wb, 0, "A5", Value::boolean(true));
  put(wb, 0, "A6", arr({{num(7), num(8)}}));
  put(wb, 0, "C2", num(-1));
  put(wb, 1, "A1", num(100));
  std::uint64_t random = kOneOffRandomState;
  RecalcContext context(wb, random, 45000.0);
  int compared = 0;
  for (const char* text : {"A1", "A2", "A3", "A4", "A5", "A6", "$A$1", "A$2", "$A3", "B1", "C2", "$C$2"}) {
    auto parsed = formula::parse_formula(text);
    ASSERT_TRUE(parsed.ok()) << text;
    const formula::Expr& tree = parsed.value();
    for (const auto& [rows, cols] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 2}, std::pair{3, 1}}) {
      for (const std::uint64_t depth : {0u, 1u, 398u, 399u, 400u}) {
        Evaluator fast(context, 0, 5, 5);
        Evaluator plain(context, 0, 5, 5);
        for (Evaluator* ev : {&fast, &plain}) {
          ev->tree_row_offset = rows;
          ev->tree_col_offset = cols;
          ev->eval_depth = depth;
        }
        const Value expected = plain.to_value(plain.evaluate(tree));
        EXPECT_EQ(fast.evaluate_value(tree), expected) << text << " moved " << rows << "," << cols << " at depth " << depth;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 12 * 4 * 5);
}

// Formulas sharing one tree read their single-cell references moved to
// their own place, with "$" parts kept, as formulas with trees of their own.
TEST_F(CalcTest, SharedTreeCellReadsMoveAsOwnTreesDo) {
  model::Workbook wb = workbook_with_sheets({"Shared", "Own"});
  for (std::uint32_t r = 0; r < 12; ++r) {
    for (std::uint32_t c = 0; c < 4; ++c) {
      const Value v = num(static_cast<double>(r * 10 + c));
      wb.sheet_mut(0)->set_cell(r, c, model::Cell::from_value(v));
      wb.sheet_mut(1)->set_cell(r, c, model::Cell::from_value(v));
    }
  }
  const model::SavedFormula base = model::SavedFormula::from_text("=$A1+B$1*10+C2-$D$3");
  for (std::uint32_t r = 0; r < 8; ++r) {
    for (std::uint32_t c = 5; c < 8; ++c) {
      const std::optional<model::SavedFormula> moved = base.moved_by(r, c - 5);
      ASSERT_TRUE(moved);
      wb.sheet_mut(0)->set_cell(r, c, model::Cell::with_formula(*moved));
      wb.sheet_mut(1)->set_cell(r, c, model::Cell::with_formula(model::SavedFormula::from_text("=" + moved->text())));
    }
  }
  CalcState state;
  state.evaluation_thread = EvaluationThread::Caller;
  state.recalc_all(wb);
  for (std::uint32_t r = 0; r < 8; ++r) {
    for (std::uint32_t c = 5; c < 8; ++c) {
      EXPECT_EQ(wb.sheet(0)->value_at(r, c), wb.sheet(1)->value_at(r, c)) << r << "," << c;
      EXPECT_TRUE(wb.sheet(0)->value_at(r, c).is_number());
    }
  }
}

}  // namespace
}  // namespace eval_test
}  // namespace tabloom::calc
