// Formulas that share one tree, evaluated in place at their own cells, against
// the same formulas each with a tree of its own: every value the same,
// including names, lambdas, LET bindings named like cells, reference
// functions and criteria the aggregate caches judge by their ranges.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "calc/state.h"
#include "model/workbook.h"

namespace tabloom::calc {
namespace {

constexpr std::uint32_t kTreeRows = 40;

// The formula of a filled column of the given kind at row r (1-based): the
// texts of one kind at two rows are the same in relative form.
std::string in_place_formula(std::size_t kind, std::uint32_t r) {
  const std::string n = std::to_string(r);
  const std::string next = std::to_string(r + 1);
  switch (kind) {
    case 0: return "=LET(X" + n + ",A" + n + "*2,X" + n + "+B" + n + ")";
    case 1: return "=LAMBDA(v,v+A" + n + "*C" + next + ")(B" + n + ")";
    case 2: return "=SUM(MAP(A" + n + ":B" + n + ",LAMBDA(v,v*C" + n + ")))";
    case 3: return "=SUM(OFFSET(A" + n + ",1,0,2,2))";
    case 4: return "=INDIRECT(\"A\"&ROW())+COLUMN()*1000";
    case 5: return "=INDIRECT(\"R[1]C[-3]\",FALSE)+ROW(B" + n + ")";
    case 6: return "=Across*2+A" + n;
    case 7: return "=Bump(A" + n + ")+Here";
    case 8: return "=SUMIFS(A$1:A$" + std::to_string(kTreeRows) + ",B$1:B$" + std::to_string(kTreeRows) +
                   ",\">\"&C" + n + ")";
    case 9: return "=SUM(COUNTIF(B$1:B$" + std::to_string(kTreeRows) + ",A$1:A" + n + "))";
    case 10: return "=IF(ISREF(X" + n + "),COLUMN(C" + n + ")+ROW(),0)";
    case 11: return "=REDUCE(0,A" + n + ":C" + next + ",LAMBDA(acc,v,acc+v*B" + n + "))";
    default: return "=LET(f,LAMBDA(q,q+A" + next + "),f(B" + n + ")+C" + n + ")";
  }
}
constexpr std::size_t kInPlaceKinds = 13;

// Numbers in A:C, filled formula columns from D on, every formula with a
// tree of its own; names whose references are relative to the cell that
// uses them, or their own, or a lambda's.
model::Workbook own_tree_workbook(std::uint32_t seed) {
  std::mt19937 rng(seed);
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kTreeRows + 3; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      s.set_cell(row, col, model::Cell::from_value(core::Value::number(static_cast<double>(rng() % 50) + 1)));
    }
  }
  const std::string sheet = wb.sheet(0)->name;
  wb.names.push_back(model::DefinedName{"Across", std::nullopt, sheet + "!B1", {}, false});
  wb.names.push_back(model::DefinedName{"Here", std::nullopt, sheet + "!$A$2+ROW()", {}, false});
  wb.names.push_back(model::DefinedName{"Bump", std::nullopt, "LAMBDA(x,x*10+" + sheet + "!$C$1)", {}, false});
  for (std::uint32_t col = 3; col < 3 + kInPlaceKinds; ++col) {
    const std::size_t kind = (col - 3 + seed) % kInPlaceKinds;
    for (std::uint32_t r = 1; r <= kTreeRows; ++r) {
      const std::size_t k = rng() % 10 == 0 ? rng() % kInPlaceKinds : kind;
      s.set_cell(r - 1, col, model::Cell::with_formula(model::SavedFormula::from_text(in_place_formula(k, r))));
    }
  }
  return wb;
}

TEST(SharedTreeEvalTest, InPlaceEvaluationGivesTheValuesOfOwnTrees) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    model::Workbook own = own_tree_workbook(seed);
    auto read = model::Workbook::from_json_bytes(own.to_json_bytes());
    ASSERT_TRUE(read.ok()) << read.error();
    model::Workbook shared = std::move(read).value();

    std::set<const void*> bodies;
    std::size_t moved = 0;
    for (const model::CellEntry& e : shared.sheet(0)->cells.iter()) {
      if (!e.cell.has_formula()) continue;
      bodies.insert(e.cell.formula()->body_id());
      if (e.cell.formula()->row_offset() != 0 || e.cell.formula()->col_offset() != 0) ++moved;
    }
    // The read shares trees, so the run below evaluates moved formulas in place.
    ASSERT_LT(bodies.size(), std::size_t{kInPlaceKinds} * kTreeRows / 4);
    ASSERT_GT(moved, std::size_t{kInPlaceKinds} * kTreeRows / 2);

    CalcState own_state;
    own_state.recalc_all(own);
    CalcState shared_state;
    shared_state.recalc_all(shared);
    std::size_t numbers = 0;
    for (const model::CellEntry& e : own.sheet(0)->cells.iter()) {
      const core::Value mine = shared.sheet(0)->value_at(e.pos.row, e.pos.col);
      EXPECT_EQ(mine, e.cell.value()) << e.pos.to_a1() << (e.cell.has_formula() ? " =" + e.cell.formula()->text() : "");
      if (e.cell.has_formula() && e.cell.value().is_number()) ++numbers;
    }
    // Most formulas give numbers: the comparison is not one of errors.
    EXPECT_GT(numbers, std::size_t{kInPlaceKinds} * kTreeRows * 3 / 4);
  }
}

}  // namespace
}  // namespace tabloom::calc
