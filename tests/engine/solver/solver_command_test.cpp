// data.solver end to end: solving linear, integer and nonlinear models on
// a workbook and what is written back, stopping, and the reports (atomic
// with the write-back). Outcomes that write nothing and a solve kept out of
// the workbook are in solver.cases; the reports' refused parameters in
// solver_parameters.cases; the host request of the dialog in
// solver_dialog.cases.
#include <gtest/gtest.h>

#include <thread>

#include "engine/document.h"
#include "engine/progress.h"
#include "engine/solver/reports.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

using core::json::JsonValue;

// The helpers are used as a pair: product_mix fills the cells that kMix names, so a change to one
// needs the same change in the other. B2 and B3 start at 0, a point that meets all three
// constraints but is not the optimum, so a solve has to move them. No goal is given in the
// request, and the tests using it expect the maximum.
class SolverCommandTest : public SolverFixture {
 protected:
  // Maximise 3x + 2y with x + y <= 4, x + 3y <= 6, x <= 3.
  void product_mix() {
    set("A2", "Chairs");
    set("A3", "Tables");
    set("B1", "Made");
    set("B2", "0");
    set("B3", "0");
    set("B5", "=B2+B3");
    set("B6", "=B2+3*B3");
    set("B10", "=3*B2+2*B3");
  }
  // The closing brace is left off on purpose, so this is not valid JSON until params adds it.
  static constexpr std::string_view kMix =
      R"({"objective":"B10","variables":"B2:B3","method":"simplex","constraints":["B5 <= 4","B6 <= 6","B2 <= 3"])";
  // Whatever is passed as extra lands inside the JSON object after the constraints, so it must
  // begin with a comma, as in ,"reports":["answer"]. With nothing passed, the plain model results.
  std::string params(std::string_view extra = "") { return std::string(kMix) + std::string(extra) + "}"; }
};

TEST_F(SolverCommandTest, SimplexSolvesWritesBackAndSavesTheModel) {
  product_mix();
  const std::size_t undo_before = doc().undo.size();
  CommandResult<JsonValue> r = run("data.solver", params());
  ASSERT_TRUE(r.ok()) << r.error().text();
  const JsonValue& v = r.value();
  EXPECT_EQ(text(v, "status"), "optimal");
  // At B2 = 3 and B3 = 1 the objective is 3*3 + 2*1 = 11. The constraints are all tight there: 3 +
  // 1 = 4, 3 + 3*1 = 6 and B2 = 3.
  EXPECT_EQ(field(v, "objective"), 11);
  EXPECT_EQ(field(v, "evaluations"), 4);  // two unit steps, the base and one check point
  EXPECT_EQ(v.find("changed")->as_bool(), true);
  EXPECT_EQ(num("B2"), 3);
  EXPECT_EQ(num("B3"), 1);
  EXPECT_EQ(num("B10"), 11);  // dependents recalculated
  EXPECT_EQ(field(*v.find("values"), "B2"), 3);
  // The starting value is still reported after the sheet has been overwritten with 3.
  EXPECT_EQ(field(*v.find("original"), "B2"), 0);
  EXPECT_TRUE(v.find("sensitivityAvailable")->as_bool());
  // Both variable cells and the saved model must go into one undo step, so a single undo takes
  // back the whole solve.
  EXPECT_EQ(doc().undo.size(), undo_before + 1);
  bool saved = false;
  // Name and scope must match on the same entry; a solver_opt with another scope does not count.
  for (const model::DefinedName& n : book().names) saved = saved || (n.name == "solver_opt" && n.scope == 0u);
  EXPECT_TRUE(saved);
  // The saved model solves again through `saved`.
  set("B2", "0");
  r = run("data.solver", R"({"saved":true})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value(), "status"), "optimal");
  // B2 was put back to 0, so the 3 can only come from this second solve, whose request names no
  // cells at all.
  EXPECT_EQ(num("B2"), 3);
}

TEST_F(SolverCommandTest, IntegerAndNonlinearModels) {
  set("B2", "0");
  set("B10", "=B2");
  set("B11", "=2*B2");
  CommandResult<JsonValue> r =
      run("data.solver", R"({"objective":"B10","variables":"B2","method":"simplex","constraints":["B11 <= 3","B2 int"]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value(), "status"), "optimal");
  // Without the integer constraint the maximum would be 1.5, from 2*B2 <= 3; the largest whole
  // number allowed is 1.
  EXPECT_EQ(num("B2"), 1);
  set("C2", "0");
  set("C10", "=(C2-3)^2+1");
  r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2","constraints":["C2 <= 10"]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value(), "status"), "converged");
  EXPECT_NEAR(num("C2"), 3, 1e-4);
  set("C2", "0");
  // The request states only the upper bound 10. The lower bound the method also needs comes from
  // variables being non-negative unless nonNegative is false, as the refused request at the end of
  // this test shows.
  r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2","method":"evolutionary",
                             "constraints":["C2 <= 10"],"randomSeed":3})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  const double first = num("C2");
  const double evaluations = field(r.value(), "evaluations");
  EXPECT_NEAR(first, 3, 1e-3);
  set("C2", "0");
  r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2","method":"evolutionary",
                             "constraints":["C2 <= 10"],"randomSeed":3})");
  ASSERT_TRUE(r.ok());
  // Exact equality is intended: the same seed from the same start must repeat the search to the
  // last bit. That is why C2 is reset to 0 before each run, since the start is part of the input.
  EXPECT_EQ(num("C2"), first);
  EXPECT_EQ(field(r.value(), "evaluations"), evaluations);
  EXPECT_EQ(run("data.solver", R"({"objective":"C10","variables":"C2","method":"evolutionary","nonNegative":false})")
                .error()
                .text(),
            "The Evolutionary method needs a lower and an upper bound on every variable cell (constraints such as "
            "\"A1:A3 <= 10\"), or requireBounds: false.");
}

TEST_F(SolverCommandTest, ProbeCostsTwoMoreThanTheVariables) {
  set("B2", "0");
  set("B3", "0");
  set("B4", "0");
  set("B10", "=B2+2*B3+3*B4");
  CommandResult<JsonValue> r =
      run("data.solver", R"({"objective":"B10","variables":"B2:B4","method":"simplex","constraints":["B2:B4 <= 1"]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value(), "status"), "optimal");
  // Three variables cost one base point, three unit steps and one check point: 1 + 3 + 1 = 5.
  EXPECT_EQ(field(r.value(), "evaluations"), 5);
  // The range constraint caps each of the three cells at 1, so the maximum is 1 + 2 + 3 = 6.
  EXPECT_EQ(field(r.value(), "objective"), 6);
}

TEST_F(SolverCommandTest, EvolutionaryWithoutBoundsSearchesAroundTheStart) {
  set("C2", "3");
  set("C10", "=(C2-50)^2");
  CommandResult<JsonValue> r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2","method":"evolutionary",
                                                     "nonNegative":false,"requireBounds":false,"randomSeed":1})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // The start is 3, so the box runs from -97 to 103 and the target 50 lies inside it.
  EXPECT_NEAR(num("C2"), 50, 1e-3);
  // The box is 100 either side of the start: a target beyond it is not reached.
  set("C2", "3");
  set("C10", "=(C2-500)^2");
  r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2","method":"evolutionary",
                             "nonNegative":false,"requireBounds":false,"randomSeed":1})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // The nearest the box comes to 500 is its upper edge, 3 + 100 = 103. The tight tolerance
  // requires the search to land on that edge, not just near it.
  EXPECT_NEAR(num("C2"), 103, 1e-9);
}

// A sink bound to the command's thread hears every report there, and the
// solve still finds its answer.
TEST_F(SolverCommandTest, ReportsReachASinkOnTheCommandsThread) {
  set("C2", "0");
  set("C10", "=(C2-3)^2+1");
  const std::thread::id command_thread = std::this_thread::get_id();
  bool elsewhere = false;
  std::uint64_t reports = 0;
  engine.progress = std::make_shared<StopFlagSink>([&](std::uint64_t, std::uint64_t, std::string_view text) {
    // The flag stays set once a report arrives from another thread, so a single stray report fails
    // the check after the run.
    elsewhere = elsewhere || std::this_thread::get_id() != command_thread;
    EXPECT_EQ(text, "Solver");
    ++reports;
  });
  CommandResult<JsonValue> r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2","maxEvaluations":300})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_NEAR(num("C2"), 3, 1e-3);
  // One report at the start and one at the end would not be enough; the solve has to report while
  // it works.
  EXPECT_GT(reports, 2u);
  EXPECT_FALSE(elsewhere);
}

TEST_F(SolverCommandTest, AStoppedSolveWritesNothing) {
  set("C2", "0");
  set("C10", "=(C2-3)^2+1");
  auto sink = std::make_shared<StopFlagSink>();
  // The stop is requested before the command runs, so the outcome does not depend on timing.
  sink->request_stop();
  engine.progress = sink;
  const WorkbookRef before = doc().workbook;
  const std::size_t undo_before = doc().undo.size();
  CommandResult<JsonValue> r = run("data.solver", R"({"objective":"C10","goal":"min","variables":"C2"})");
  // A stop comes back as an error, not as a result holding the best point so far.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Solver was stopped; nothing was changed.");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().undo.size(), undo_before);
}

TEST_F(SolverCommandTest, FailedReportsRollTheWriteBackBack) {
  product_mix();
  // A protected workbook structure refuses the report sheets after the
  // solution has been written: the whole command must change nothing.
  model::Workbook wb = book().duplicate();
  wb.protected_structure = true;
  // The copy is put straight into the document without a command, and before the baselines below
  // are taken, so the comparisons at the end are against the protected workbook.
  doc().workbook = make_workbook_ref(std::move(wb));
  const WorkbookRef before = doc().workbook;
  const std::size_t undo_before = doc().undo.size();
  const std::size_t journal_before = engine.journal.size();
  CommandResult<JsonValue> r = run("data.solver", params(R"(,"reports":["answer"])"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The workbook is protected and cannot be changed.");
  EXPECT_EQ(doc().workbook, before);
  // A solution left behind would show 3 here; 0 is the value product_mix set.
  EXPECT_EQ(num("B2"), 0);
  EXPECT_EQ(doc().undo.size(), undo_before);
  EXPECT_EQ(engine.journal.size(), journal_before);
}

}  // namespace
}  // namespace tabloom::engine::solver_test
