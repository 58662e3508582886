// Formula auditing and error checking: the error chain's cycle stop and its
// link bound on a graph built directly, and the error list whose cap is
// reported. Precedents in the graph's order, dependents sorted and unique,
// removing the arrows, and the error chain to its source, also through a
// spilled array, are in trace.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "calc/dep_graph.h"
#include "core/json.h"
#include "engine/audit/trace.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "../engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace trace_cmds_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class TraceTest : public CommandTest {
 protected:
  void set(std::string_view cell, std::string_view input) { ASSERT_EQ(CommandTest::set(cell, input), "ok") << cell; }
};

TEST_F(TraceTest, TraceErrorStopsAtACycleAndAtItsLinkBound) {
  // A chain built directly: each cell reads the next, the last shows the error.
  model::Workbook wb = doc().workbook->duplicate();
  model::Sheet* sheet = wb.sheet_mut(0);
  constexpr std::uint32_t kCells = 40;
  for (std::uint32_t r = 0; r < kCells; ++r) {
    model::Cell cell;
    cell.value = core::Value::error(core::CellError::NA);
    if (r + 1 < kCells) cell.formula = std::make_shared<const model::SavedFormula>(
                            model::SavedFormula::from_text("A" + std::to_string(r + 2)));
    sheet->set_cell(r, 0, cell);
  }
  calc::DependencyGraph graph;
  for (std::uint32_t r = 0; r + 1 < kCells; ++r) {
    graph.add_formula(calc::CellKey{0, r, 0},
                      calc::FormulaPrecedents{{calc::SheetRange{core::RangeRef::make(r + 1, 0, r + 1, 0), 0}}, false});
  }
  const JsonValue whole = trace_error_json(wb, graph, calc::CellKey{0, 0, 0});
  EXPECT_EQ(core::json::to_string(*whole.find("source")), R"({"cell":"A40","sheet":"Sheet1"})");
  EXPECT_EQ(whole.find("arrows")->items().size(), kCells - 1);
  const JsonValue cut = trace_error_json(wb, graph, calc::CellKey{0, 0, 0}, 10);
  EXPECT_TRUE(cut.find("truncated")->as_bool());
  EXPECT_TRUE(cut.find("source")->is_null());
  EXPECT_EQ(cut.find("arrows")->items().size(), 10u);

  // A cycle: the last cell reads the first again.
  graph.add_formula(calc::CellKey{0, kCells - 1, 0},
                    calc::FormulaPrecedents{{calc::SheetRange{core::RangeRef::make(0, 0, 0, 0), 0}}, false});
  const JsonValue cycle = trace_error_json(wb, graph, calc::CellKey{0, 0, 0});
  EXPECT_FALSE(cycle.find("truncated")->as_bool());
  EXPECT_EQ(core::json::to_string(*cycle.find("source")), R"({"cell":"A40","sheet":"Sheet1"})");
}

TEST_F(TraceTest, ErrorCheckingListsErrorsInOrderAndReportsItsCap) {
  set("B2", "#N/A");
  set("A1", "=1/0");
  set("A3", "=A4");
  set("A4", "=A3");
  const std::string r = run("formulas.errorChecking", "{}");
  EXPECT_EQ(r.find(R"({"circular":[)"), 0u) << r;
  EXPECT_NE(r.find(R"("errors":[{"cell":"A1","error":"#DIV/0!","formula":"=1/0","sheet":"Sheet1"},)"
                   R"({"cell":"B2","error":"#N/A","formula":null,"sheet":"Sheet1"})"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("Sheet1!A"), std::string::npos) << r;
  EXPECT_EQ(r.find("truncated"), std::string::npos);

  model::Workbook wb;
  for (std::uint32_t r2 = 0; r2 < 30; ++r2) {
    wb.sheet_mut(0)->set_cell(r2, 0, model::Cell::from_value(core::Value::error(core::CellError::NA)));
  }
  const JsonValue capped = error_checking_json(wb, {}, 25);
  EXPECT_EQ(capped.find("errors")->items().size(), 25u);
  EXPECT_TRUE(capped.find("truncated")->as_bool());
  EXPECT_EQ(error_checking_json(wb, {}, 30).find("truncated"), nullptr);
}

}  // namespace
}  // namespace trace_cmds_test
}  // namespace tabloom::engine
