// formulas.evaluateFormula and formulas.evaluate: the steps innermost first,
// the 200-step cap, leading equals signs, the evaluation site, error values
// as results, the failures, and that nothing in the workbook changes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "formula/parser.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace formulas_evaluate_test {
namespace {

using namespace test_util;

using core::json::JsonValue;

class EvaluateTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    for (auto [cell, input] : std::vector<std::pair<std::string, std::string>>{
             {"A1", "1"}, {"A2", "2"}, {"A3", "=A1+A2"}, {"B1", "10"}, {"C1", "x"}}) {
      JsonValue params = JsonValue::object();
      params.set("cell", cell);
      params.set("input", input);
      EXPECT_TRUE(dispatch_command(engine, "cell.set", std::move(params)).ok());
    }
    engine.active_document_mut()->selection = Selection::at_cell(4, 4);  // E5
  }
  std::string run(std::string_view id, std::string_view params) {
    CommandResult<JsonValue> r = dispatch_command(engine, id, js(params));
    return r.ok() ? core::json::to_string(r.value()) : "error: " + r.error().text();
  }
};

TEST_F(EvaluateTest, EvaluateFormulaListsStepsInnermostFirst) {
  struct Case {
    std::string params;
    std::string result;
  };
  const std::vector<Case> cases = {
      {R"j({"cell":"A3"})j",
       R"j({"formula":"=A1+A2","result":3.0,"steps":[{"expression":"A2","value":2.0},{"expression":"A1","value":1.0},{"expression":"A1+A2","value":3.0}]})j"},
      {R"j({"formula":"==1+2"})j", R"j({"formula":"=1+2","result":3.0,"steps":[{"expression":"1+2","value":3.0}]})j"},
      {R"j({"formula":"=5"})j", R"j({"formula":"=5","result":5.0,"steps":[]})j"},
      {R"j({"formula":"=SUM(A1:A2)+2"})j",
       R"j({"formula":"=SUM(A1:A2)+2","result":5.0,"steps":[{"expression":"A1:A2","value":[[1.0],[2.0]]},{"expression":"SUM(A1:A2)","value":3.0},{"expression":"SUM(A1:A2)+2","value":5.0}]})j"},
      {R"j({"formula":"=-(B1/0)"})j",
       R"j({"formula":"=-(B1/0)","result":{"error":"#DIV/0!"},"steps":[{"expression":"B1","value":10.0},{"expression":"B1/0","value":{"error":"#DIV/0!"}}]})j"},
      {R"j({"formula":"=ROW()+COLUMN(C1)","cell":"D7"})j",
       R"j({"formula":"=ROW()+COLUMN(C1)","result":10.0,"steps":[{"expression":"C1","value":"x"},{"expression":"COLUMN(C1)","value":3.0},{"expression":"ROW()","value":7.0},{"expression":"ROW()+COLUMN(C1)","value":10.0}]})j"},
      {R"j({"cell":"A1"})j", "error: The cell has no formula."},
      {"{}", "error: The cell has no formula."},
      {R"j({"formula":"=1+"})j", "error: " + formula::parse_formula("1+").error().message},
      {R"j({"cell":"nope"})j", "error: invalid parameters for `cell`: invalid cell reference `nope` for `cell`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(run("formulas.evaluateFormula", c.params), c.result);
  }
}

TEST_F(EvaluateTest, EvaluateFormulaKeepsTheInnermostTwoHundredSteps) {
  std::string formula = "=A1";
  for (int i = 0; i < 150; ++i) formula += "+A1";  // 151 references and 150 additions
  JsonValue params = JsonValue::object();
  params.set("formula", formula);
  CommandResult<JsonValue> r = dispatch_command(engine, "formulas.evaluateFormula", std::move(params));
  ASSERT_TRUE(r.ok());
  const std::vector<JsonValue>& steps = r.value().find("steps")->items();
  ASSERT_EQ(steps.size(), 200u);
  // Reversed pre-order: the last reference comes first, the outermost sums are left out.
  EXPECT_EQ(steps.front().find("expression")->as_string(), "A1");
  for (const JsonValue& step : steps) EXPECT_NE(step.find("expression")->as_string(), formula.substr(1));
  EXPECT_EQ(core::json::to_string(*r.value().find("result")), "151.0");
}

TEST_F(EvaluateTest, EvaluateGivesTheValueAtTheSite) {
  struct Case {
    std::string params;
    std::string result;
  };
  const std::vector<Case> cases = {
      {R"j({"formula":"=A1+A2"})j", "3.0"},
      {R"j({"formula":"A1*B1"})j", "10.0"},
      {R"j({"formula":"=1/0"})j", R"j({"error":"#DIV/0!"})j"},
      {R"j({"formula":"=SUM("})j", R"j({"error":"#NAME?"})j"},
      {R"j({"formula":"=ROW()"})j", "5.0"},
      {R"j({"formula":"=ROW()","cell":"C9"})j", "9.0"},
      {R"j({"formula":"=C1&\"y\""})j", R"j("xy")j"},
      {R"j({"formula":"=Z99"})j", "0.0"},
      {R"j({"formula":"={1,2;3,4}*2"})j", "[[2.0,4.0],[6.0,8.0]]"},
      // A result larger than a spill may write is the spill's error, never a smaller array.
      {R"j({"formula":"=A1:XFD1048576"})j", R"j({"error":"#NUM!"})j"},
      {R"j({"formula":"=ROWS(A1:XFD1048576*1)"})j", "1048576.0"},
      {R"j({"formula":"=RAND()=RAND()"})j", "false"},
      {"{}", "error: invalid parameters for `formulas.evaluate`: missing `formula`"},
      {R"j({"formula":1})j", "error: invalid parameters for `formulas.evaluate`: missing `formula`"},
      {R"j({"formula":"=1","cell":"Sheet9!A1"})j",
       "error: invalid parameters for `cell`: `Sheet9!A1` for `cell` names a sheet other than the one this command "
       "works on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(run("formulas.evaluate", c.params), c.result);
  }
  // Random numbers start from the same state each time.
  EXPECT_EQ(run("formulas.evaluate", R"j({"formula":"=RAND()"})j"), run("formulas.evaluate", R"j({"formula":"=RAND()"})j"));
}

TEST_F(EvaluateTest, NeitherCommandChangesTheWorkbookOrItsHistory) {
  const Document& doc = *engine.active_document();
  const WorkbookRef before = doc.workbook;
  const std::uint64_t revision = doc.revision;
  const std::size_t undo = doc.undo.size();
  const std::size_t journal = engine.journal.size();
  run("formulas.evaluate", R"j({"formula":"=A1+1","cell":"A1"})j");
  run("formulas.evaluateFormula", R"j({"cell":"A3"})j");
  EXPECT_EQ(doc.workbook, before);
  EXPECT_EQ(doc.revision, revision);
  EXPECT_EQ(doc.undo.size(), undo);
  EXPECT_EQ(engine.journal.size(), journal);
}

TEST(EvaluateWithoutWorkbook, IsUnavailable) {
  Engine engine;
  for (std::string_view id : {"formulas.evaluate", "formulas.evaluateFormula"}) {
    EXPECT_EQ(dispatch_command(engine, id, js(R"j({"formula":"=1"})j")).error().text(),
              "command `" + std::string(id) + "` is not available right now: no workbook open");
  }
}

}  // namespace
}  // namespace formulas_evaluate_test
}  // namespace tabloom::engine
