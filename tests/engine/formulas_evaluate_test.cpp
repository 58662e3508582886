// formulas.evaluateFormula and formulas.evaluate: the steps innermost first,
// the 200-step cap, leading equals signs, the evaluation site, error values
// as results, the failures, and that nothing in the workbook changes. The
// other steps, values at the site and the need for a workbook are in
// formulas_evaluate.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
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

// The other steps of Evaluate Formula are in formulas_evaluate.cases.
TEST_F(EvaluateTest, EvaluateFormulaRefusesAFormulaThatDoesNotParse) {
  EXPECT_EQ(run("formulas.evaluateFormula", R"j({"formula":"=1+"})j"),
            "error: " + formula::parse_formula("1+").error().message);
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

// The values formulas.evaluate gives at the site are in formulas_evaluate.cases.
TEST_F(EvaluateTest, RandomNumbersStartFromTheSameStateEachTime) {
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

}  // namespace
}  // namespace formulas_evaluate_test
}  // namespace tabloom::engine
