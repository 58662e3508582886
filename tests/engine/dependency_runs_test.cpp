// Formulas filled down columns or across rows, whose dependency records are
// shared runs, through the commands that break runs (rows or columns
// inserted and deleted inside them, another formula typed in the middle,
// cells cleared, a fill over part of a column or row, a sort): after each
// command the values equal those of a full recalculation of the same
// workbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "model/workbook.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace {

class DependencyRunsTest : public test_util::CommandTest {
 protected:
  // Runs the command, then checks that the values equal those of a full
  // recalculation of the workbook and that the graph holds the formulas and
  // precedents of the graph that recalculation rebuilt, which is left in
  // `rebuilt`.
  void run_like_a_rebuild(const std::string& id, const std::string& params, calc::CalcState& rebuilt) {
    const std::string result = run(id, params);
    ASSERT_NE(result.rfind("error", 0), 0u) << result;
    const calc::DependencyGraph& graph = doc().calc->graph;
    model::Workbook full = doc().workbook->duplicate();
    rebuilt.recalc_all(full);
    EXPECT_EQ(doc().workbook->to_json_bytes(), full.to_json_bytes());
    ASSERT_EQ(graph.formula_keys(), rebuilt.graph.formula_keys());
    for (const calc::CellKey& k : rebuilt.graph.formula_keys()) {
      ASSERT_EQ(graph.precedents_of(k), rebuilt.graph.precedents_of(k)) << k.row << "/" << k.col;
    }
  }
};

TEST_F(DependencyRunsTest, CommandsThatBreakRunsRecalculateLikeAFullRecalculation) {
  constexpr std::uint32_t kRows = 150;
  // Read back from the JSON form, so that each column's formulas share one tree.
  model::Workbook built;
  model::Sheet& s = *built.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const std::string n = std::to_string(r + 1);
    s.set_cell(r, 0, model::Cell::from_value(core::Value::number((r * 37) % 101)));
    s.set_cell(r, 1, model::Cell::with_formula(model::SavedFormula::from_text("=A" + n + "*2")));
    s.set_cell(r, 2, model::Cell::with_formula(
                         model::SavedFormula::from_text(r == 0 ? "=B1" : "=C" + std::to_string(r) + "+B" + n)));
    s.set_cell(r, 3, model::Cell::with_formula(model::SavedFormula::from_text("=SUM($A$1:A" + n + ")")));
    s.set_cell(r, 4, model::Cell::with_formula(model::SavedFormula::from_text("=$A$7-C" + n)));
  }
  auto read = model::Workbook::from_json_bytes(built.to_json_bytes());
  ASSERT_TRUE(read.ok()) << read.error();
  model::Workbook calculated = std::move(read).value();
  calc::CalcState().recalc_all(calculated);
  prepare([&](model::Workbook& w, model::Sheet&) { w = std::move(calculated); });
  EXPECT_GE(doc().calc->graph.run_count(), 4u);

  const std::vector<std::pair<std::string, std::string>> commands = {
      {"cell.set", R"({"cell":"A3","input":"500"})"},
      {"home.insertRows", R"({"rows":"40:41"})"},
      {"cell.set", R"({"cell":"A45","input":"-3"})"},
      {"cell.set", R"({"cell":"C60","input":"=A60*10"})"},
      {"cell.set", R"({"cell":"A59","input":"8"})"},
      {"edit.clearContents", R"({"range":"B70:B71"})"},
      {"cell.set", R"({"cell":"A70","input":"9"})"},
      {"home.deleteRows", R"({"rows":"20"})"},
      {"cell.set", R"({"cell":"A7","input":"1000"})"},
      {"edit.fillDown", R"({"range":"C59:C65"})"},
      {"cell.set", R"({"cell":"A61","input":"2"})"},
      {"data.sort", R"({"range":"A100:A140","header":false,"keys":[{"column":"A","order":"desc"}]})"},
      {"cell.set", R"({"cell":"A120","input":"4"})"},
  };
  for (const auto& [id, params] : commands) {
    SCOPED_TRACE(id + " " + params);
    const std::string result = run(id, params);
    ASSERT_NE(result.rfind("error", 0), 0u) << result;
    model::Workbook full = doc().workbook->duplicate();
    calc::CalcState fresh;
    fresh.recalc_all(full);
    EXPECT_EQ(doc().workbook->to_json_bytes(), full.to_json_bytes());
  }
}

// Formulas entered by commands (a fill of a column, a copied block of
// formulas pasted below it, a formula typed inside the filled column, and
// the same formula typed back) are recorded as the graph rebuilt from the
// workbook records them: the same run records and plain records, the same
// precedents, and the values of a full recalculation.
TEST_F(DependencyRunsTest, FormulasEnteredByCommandsShareRunsAsARebuildDoes) {
  prepare([](model::Workbook&, model::Sheet& s) {
    for (std::uint32_t r = 0; r < 3000; ++r) s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r % 17)));
  });
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"selection.set", R"({"range":"B1:B2000","active":"B1"})"},
      {"range.fill", R"({"range":"B1:B2000","input":"=A1*2+$A$1"})"},
      {"selection.set", R"({"range":"C2:C1000","active":"C2"})"},
      {"range.fill", R"({"range":"C2:C1000","input":"=C1+B2"})"},
      {"cell.set", R"({"cell":"C1","input":"=B1"})"},
      {"edit.copy", R"({"range":"B900:C1000"})"},
      {"edit.paste", R"({"at":"B1001"})"},
      {"cell.set", R"({"cell":"B1500","input":"=A3"})"},
      {"cell.set", R"({"cell":"B1500","input":"=A1500*2+$A$1"})"},
      {"edit.clearContents", R"({"range":"C700:C701"})"},
  };
  for (const auto& [id, params] : commands) {
    SCOPED_TRACE(id + " " + params);
    calc::CalcState rebuilt;
    run_like_a_rebuild(id, params, rebuilt);
    if (HasFatalFailure()) return;
    EXPECT_EQ(doc().calc->graph.run_count(), rebuilt.graph.run_count());
    EXPECT_EQ(doc().calc->graph.run_member_count(), rebuilt.graph.run_member_count());
  }
  // Column B is one run of 2,000 formulas again; column C a plain =B1 and
  // two runs around the cleared cells.
  EXPECT_EQ(doc().calc->graph.run_count(), 3u);
  EXPECT_EQ(doc().calc->graph.run_member_count(), 2000u + 1098u);
  EXPECT_EQ(doc().calc->graph.formula_count(), 2000u + 1099u);
}

// Rows filled across, each row its own shape, so that their records are
// runs across the rows: after each command the values equal a full
// recalculation's, and the graph answers as the one rebuilt from the
// workbook, with no more plain records.
TEST_F(DependencyRunsTest, CommandsOverRowsFilledAcrossRecalculateLikeAFullRecalculation) {
  prepare([](model::Workbook&, model::Sheet& s) {
    for (std::uint32_t r = 0; r < 4; ++r) s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r + 1)));
  });
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"range.fill", R"({"range":"B1:CV1","input":"=A1+1"})"},
      {"range.fill", R"({"range":"B2:CV2","input":"=A2*2-B$1"})"},
      {"range.fill", R"json({"range":"B3:CV3","input":"=SUM($A3:A3)"})json"},
      {"cell.set", R"({"cell":"A1","input":"5"})"},
      {"home.insertColumns", R"({"cols":"M:N"})"},
      {"cell.set", R"({"cell":"A2","input":"-3"})"},
      {"home.deleteColumns", R"({"cols":"X"})"},
      {"cell.set", R"({"cell":"Q1","input":"=A1*10"})"},
      {"cell.set", R"({"cell":"A1","input":"8"})"},
      {"edit.clearContents", R"({"range":"T2:U2"})"},
      {"cell.set", R"({"cell":"A2","input":"9"})"},
      {"edit.fillRight", R"({"range":"S2:W2"})"},
      {"cell.set", R"({"cell":"Q1","input":"=P1+1"})"},
      {"cell.set", R"({"cell":"A3","input":"4"})"},
  };
  const auto plain = [](const calc::DependencyGraph& g) { return g.formula_count() - g.run_member_count(); };
  for (const auto& [id, params] : commands) {
    SCOPED_TRACE(id + " " + params);
    calc::CalcState rebuilt;
    run_like_a_rebuild(id, params, rebuilt);
    if (HasFatalFailure()) return;
    EXPECT_LE(plain(doc().calc->graph), plain(rebuilt.graph));
  }
  // 98 formulas a row are left, in runs across on both sides of the
  // inserted columns (the first formula right of them reads across the gap,
  // a plain record) and of the typed Q1. Each fill is entered for the
  // range's first cell, so row 1 is a chain where each formula reads the one
  // on its left.
  const calc::DependencyGraph& graph = doc().calc->graph;
  EXPECT_GE(graph.across_run_count(), 6u);
  EXPECT_EQ(graph.formula_count(), 3u * 98u);
  EXPECT_LE(plain(graph), 5u);
}

}  // namespace
}  // namespace tabloom::engine
