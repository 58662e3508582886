// formulas.autoSum where a case file cannot say it, as each case also
// checks what the host is asked: the run above or to the left of a single
// cell (with one bridged blank), totals to the right of one row and below
// several rows, the function name, the editor request when nothing is
// entered, and availability. Calculated totals, undo, the edges of the sheet
// and an empty selection are in formulas_autosum.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace formulas_autosum_test {
namespace {

using namespace test_util;

using core::json::JsonValue;

// The tests go through the executor for input and command, then read back the formulas, the result
// and the host requests. `engine` is replaced between cases, so the helpers look the document up
// afresh on each call.
class AutoSumTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  // Each (cell, typed input) through cell.set.
  void fill(const std::vector<std::pair<std::string, std::string>>& cells) {
    // Input goes through cell.set, so "1" is stored as a number and "x" as text, as if typed. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    for (const auto& [a1, input] : cells) {
      JsonValue params = JsonValue::object();
      params.set("cell", a1);
      params.set("input", input);
      ASSERT_TRUE(dispatch_command(engine, "cell.set", std::move(params)).ok()) << a1;
    }
  }
  // Sets the selection directly on the document, without a command.
  void select(std::string_view range) { doc().selection = Selection::from_range(rng(range)); }
  CommandResult<JsonValue> auto_sum(std::string_view params) {
    return dispatch_command(engine, "formulas.autoSum", js(params));
  }
  // Formula text is stored without its equals sign, which is put back so that it compares with the
  // command's JSON. A missing cell and a cell without a formula both give "".
  std::string formula_at(std::string_view a1) {
    std::optional<model::CellView> c = sheet().cell(at(a1));
    return c && c->has_formula() ? "=" + c->formula()->text() : "";
  }
};

// A single selected cell yields only the formula; a selected row also names the cell that took the
// total; a block of several rows yields null, so its totals are checked through `totals`.
struct AutoSumCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> cells;
  std::string selection;
  std::string params;
  std::string result;                                     // compact JSON
  std::vector<std::pair<std::string, std::string>> totals;  // cell, formula ("" none)
};

TEST_F(AutoSumTest, PlacesTotalsWhereTheRulesSay) {
  // A scan from a single cell starts at its neighbour. From A5 with A4 and A2 filled, the blank A3
  // is bridged and the range is A2:A4. From A6 with only A5 filled nearby, the blanks A4 and A3
  // end the run, which leaves A5. Leftwards no blank is bridged: from E3, the blank B3 stops the
  // run at C3.
  const std::vector<AutoSumCase> cases = {
      {"run above", {{"A2", "1"}, {"A3", "2"}, {"A4", "3"}}, "A5", "{}", R"j({"formula":"=SUM(A2:A4)"})j",
       {{"A5", "=SUM(A2:A4)"}}},
      {"one blank bridged", {{"A2", "1"}, {"A4", "3"}}, "A5", "{}", R"j({"formula":"=SUM(A2:A4)"})j",
       {{"A5", "=SUM(A2:A4)"}}},
      {"two blanks end the run", {{"A1", "1"}, {"A2", "1"}, {"A5", "3"}}, "A6", "{}",
       R"j({"formula":"=SUM(A5)"})j", {{"A6", "=SUM(A5)"}}},
      {"text ends the scan", {{"A1", "Sales"}, {"A2", "1"}, {"A3", "2"}, {"A4", "3"}}, "A5", "{}",
       R"j({"formula":"=SUM(A2:A4)"})j", {{"A5", "=SUM(A2:A4)"}}},
      {"run reaches row 1", {{"C1", "4"}, {"C2", "5"}}, "C3", "{}", R"j({"formula":"=SUM(C1:C2)"})j",
       {{"C3", "=SUM(C1:C2)"}}},
      {"left when above is text", {{"B4", "x"}, {"A5", "7"}}, "B5", "{}", R"j({"formula":"=SUM(A5)"})j",
       {{"B5", "=SUM(A5)"}}},
      {"above wins over left", {{"B4", "1"}, {"A5", "7"}}, "B5", "{}", R"j({"formula":"=SUM(B4)"})j",
       {{"B5", "=SUM(B4)"}}},
      {"left run stops at a blank", {{"A3", "1"}, {"C3", "2"}, {"D3", "3"}}, "E3", "{}",
       R"j({"formula":"=SUM(C3:D3)"})j", {{"E3", "=SUM(C3:D3)"}}},
      {"function upper-cased", {{"A1", "1"}, {"A2", "2"}}, "A3", R"j({"function":"average"})j",
       R"j({"formula":"=AVERAGE(A1:A2)"})j", {{"A3", "=AVERAGE(A1:A2)"}}},
      {"function not checked", {{"A1", "1"}}, "A2", R"j({"function":"median"})j", R"j({"formula":"=MEDIAN(A1)"})j",
       {{"A2", "=MEDIAN(A1)"}}},
      {"function of another type is SUM", {{"A1", "1"}}, "A2", R"j({"function":5})j", R"j({"formula":"=SUM(A1)"})j",
       {{"A2", "=SUM(A1)"}}},
      {"row with blank end", {{"B2", "1"}, {"C2", "2"}}, "B2:D2", "{}", R"j({"cell":"D2","formula":"=SUM(B2:C2)"})j",
       {{"D2", "=SUM(B2:C2)"}}},
      {"row all filled", {{"B2", "1"}, {"C2", "2"}, {"D2", "3"}}, "B2:D2", "{}",
       R"j({"cell":"E2","formula":"=SUM(B2:D2)"})j", {{"E2", "=SUM(B2:D2)"}}},
      {"range parameter wins", {{"B2", "1"}, {"C2", "2"}}, "A9", R"j({"range":"B2:C2"})j",
       R"j({"cell":"D2","formula":"=SUM(B2:C2)"})j", {{"D2", "=SUM(B2:C2)"}}},
      {"whole row cut to its shown cells", {{"A3", "1"}, {"B3", "2"}, {"C3", "3"}}, "3:3", "{}",
       R"j({"cell":"D3","formula":"=SUM(A3:C3)"})j", {{"D3", "=SUM(A3:C3)"}}},
      {"blank last row takes the totals",
       {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "4"}, {"B2", "5"}, {"B3", "6"}}, "A1:B4", "{}", "null",
       {{"A4", "=SUM(A1:A3)"}, {"B4", "=SUM(B1:B3)"}, {"A5", ""}}},
      {"filled last row: totals below", {{"A1", "1"}, {"A2", "2"}, {"B1", "4"}, {"B4", "7"}}, "A1:B4", "{}", "null",
       {{"A5", "=SUM(A1:A4)"}, {"B5", "=SUM(B1:B4)"}, {"A4", ""}}},
      {"columns past the stored cells get none", {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}}, "A1:C3", "{}", "null",
       {{"A3", "=SUM(A1:A2)"}, {"B3", "=SUM(B1:B2)"}, {"C3", ""}}},
      {"every column totals whatever it holds", {{"A1", "x"}, {"B1", "2"}}, "A1:B2", "{}", "null",
       {{"A2", "=SUM(A1)"}, {"B2", "=SUM(B1)"}}},
  };
  for (const AutoSumCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so that no cells, selection or waiting host requests carry over
    // from the one before.
    engine = Engine();
    engine.new_workbook();
    fill(c.cells);
    select(c.selection);
    CommandResult<JsonValue> r = auto_sum(c.params);
    ASSERT_TRUE(r.ok()) << r.error().text();
    // Compared as text, so the names, the order and the absence of further fields are all checked.
    EXPECT_EQ(core::json::to_string(r.value()), c.result);
    // An entry with "" checks that no formula landed there, such as A5 when the blank row 4 took
    // the totals, or C3 in a column past the stored cells.
    for (const auto& [a1, formula] : c.totals) EXPECT_EQ(formula_at(a1), formula) << a1;
    // Once a total is entered the host has nothing left to do; an editor request here would open
    // the cell for a formula it already holds.
    EXPECT_TRUE(engine.take_host_requests().empty());
  }
}

TEST_F(AutoSumTest, AsksTheHostToEditWhenNothingIsEntered) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cells;
    std::string selection;
    std::string params;
    std::string result;
    std::string edit_text;
  };
  // "blank directly above" has the blank A4 between A5 and the number in A3: a blank is bridged
  // only inside a run that has begun, so nothing is found. With "enter" false the run is found,
  // but its formula goes to the editor instead of the cell.
  const std::vector<Case> cases = {
      {"nothing above or left", {}, "C3", "{}", "null", "=SUM()"},
      {"two blanks above", {{"A2", "1"}}, "A5", "{}", "null", "=SUM()"},
      {"blank directly above", {{"A3", "1"}}, "A5", R"j({"function":"max"})j", "null", "=MAX()"},
      {"enter false", {{"A2", "1"}, {"A3", "2"}, {"A4", "3"}}, "A5", R"j({"enter":false})j",
       R"j({"formula":"=SUM(A2:A4)"})j", "=SUM(A2:A4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine = Engine();
    engine.new_workbook();
    fill(c.cells);
    select(c.selection);
    // Held across the command to show that the document keeps the very same workbook when nothing
    // is entered.
    const WorkbookRef before = doc().workbook;
    CommandResult<JsonValue> r = auto_sum(c.params);
    ASSERT_TRUE(r.ok()) << r.error().text();
    // The result tells the two outcomes apart: null when no run was found, the formula when one
    // was found but not entered.
    EXPECT_EQ(core::json::to_string(r.value()), c.result);
    EXPECT_EQ(doc().workbook, before);
    const std::vector<HostRequest> requests = engine.take_host_requests();
    // Checked with ASSERT because the next line reads the first element. A count of one also shows
    // that the cell.set calls before it asked the host for nothing.
    ASSERT_EQ(requests.size(), 1u);
    // The editor opens with the whole text, equals sign included. Without a run the brackets are
    // empty, and the function name is still upper-cased: "max" gives "=MAX()".
    EXPECT_EQ(requests[0], HostRequest::begin_edit(c.edit_text));
  }
}

TEST_F(AutoSumTest, ErrorsOfArgumentsAndAvailability) {
  // A "range" that cannot be read is an error and does not fall back to the selection. The text
  // appears twice, once in the reason and once as the rejected value.
  EXPECT_EQ(auto_sum(R"j({"range":"not a range"})j").error().text(),
            "invalid parameters for `range`: not a range: `not a range`");
  // An engine on which new_workbook was never called, so the command is refused before its
  // arguments matter.
  Engine empty;
  EXPECT_EQ(dispatch_command(empty, "formulas.autoSum", JsonValue::object()).error().text(),
            "command `formulas.autoSum` is not available right now: no workbook open");
}

}  // namespace
}  // namespace formulas_autosum_test
}  // namespace tabloom::engine
