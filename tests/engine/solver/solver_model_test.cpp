// The Solver model read from data.solver parameters (references, goals,
// methods, options, constraint texts and their errors), the bound
// analysis, relation codes, and the model kept in hidden sheet names.
#include <gtest/gtest.h>

#include "engine/solver/evaluator.h"
#include "engine/solver/model.h"
#include "engine/solver/saved_names.h"
#include "solver_test_fixture.h"

namespace tabloom::engine::solver_test {
namespace {

using namespace solver;
using core::json::JsonValue;

// Works on one small sheet: B2, B3 and B4 hold the constants 1, 2 and 3, B5 sums the first two (3)
// and B10 sums all three (6). The formulas matter as much as the values: an objective must be a
// formula cell and a variable must be a constant, so B10 can serve as the objective and B5 is
// refused as a variable.
class SolverModelTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    set("B2", "1");
    set("B3", "2");
    set("B4", "3");
    set("B5", "=B2+B3");
    set("B10", "=B2+B3+B4");
  }
  // Stops at the model and never solves, so a test sees exactly what was read from the parameters.
  CommandResult<SolverModel> build(std::string_view params) { return build_solver_model(engine, js(params)); }
  // A successful build comes back as "<ok>", so a case that should fail but passes shows up as a
  // plain text mismatch instead of reading the error of a good result.
  std::string error(std::string_view params) {
    CommandResult<SolverModel> r = build(params);
    return r.ok() ? std::string("<ok>") : r.error().text();
  }
};

// The exact wording is compared, so changing a message means changing it here too. Some cases also
// pin which check comes first: the constraint with the relation `<` has no right side either, and
// the relation is what gets reported. The whole column A:A is refused for its size, not as a bad
// reference, and the goal ` max` fails because its leading blank is not trimmed.
TEST_F(SolverModelTest, ErrorsInTheirOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"objective":"B10"})", "The variable cells must be a reference like B2:B4."},
      {R"({"objective":"B10,C10","variables":"B2"})", "The objective must be a single cell."},
      {R"({"objective":"B2","variables":"B3"})", "The objective cell must contain a formula."},
      {R"({"objective":"B10","goal":" max","variables":"B2"})",
       "invalid parameters for `data.solver`: unknown goal ` max` (max, min or value)"},
      {R"({"objective":"B10","goal":"value","value":"abc","variables":"B2"})",
       "invalid parameters for `data.solver`: goal `value` needs a number in `value`"},
      {R"({"objective":"B10","variables":"A:A"})", "Too many variable cells (at most 200)."},
      {R"({"objective":"B10","variables":"B2,Sheet9!B3"})", "The variable cells must be a reference like B2:B4."},
      {R"({"objective":"B10","variables":"B5"})", "Variable cells must hold constants, not formulas."},
      {R"({"objective":"B10","variables":"B2","constraints":null})",
       "invalid parameters for `data.solver`: `constraints` must be an array"},
      {R"({"objective":"B10","variables":"B2","constraints":["B5 < 10"]})",
       "invalid parameters for `data.solver`: not a constraint: `B5 < 10`"},
      {R"({"objective":"B10","variables":"B2","constraints":[{"lhs":"B6","op":"<"}]})",
       "invalid parameters for `data.solver`: unknown constraint relation `<`"},
      {R"({"objective":"B10","variables":"B2","constraints":[{"lhs":"B6","op":"<=","rhs":null}]})",
       "invalid parameters for `data.solver`: missing the constraint's right side"},
      {R"({"objective":"B10","variables":"B2:B4","constraints":["B2:B4 <= C2:C3"]})",
       "The constraint's two sides must be the same size (or the right side one cell)."},
      {R"({"objective":"B10","variables":"B2","constraints":["B3 int"]})",
       "Integer, binary, and AllDifferent constraints must be on variable cells."},
      {R"({"objective":"B10","variables":"B2","constraints":[3]})",
       "invalid parameters for `data.solver`: a constraint is a string like \"B5 <= 10\" or {lhs, op, rhs}"},
      {R"({"objective":"B10","variables":"B2","method":"newton"})",
       "invalid parameters for `data.solver`: unknown method `newton` (grg, simplex or evolutionary)"},
  };
  for (const auto& [params, message] : cases) EXPECT_EQ(error(params), message) << params;
}

// One request covers the alternative spellings and the lenient reading of values: `set`, `to` and
// `byChanging` stand in for the objective, goal and variables, and numbers may arrive as text,
// with a thousands comma (1,000) or as a percentage (5% is 0.05).
TEST_F(SolverModelTest, ReadsGoalsMethodsOptionsAndConstraints) {
  CommandResult<SolverModel> r = build(
      R"({"set":"$B$10","to":"value of","value":"12.5","byChanging":"B2:B4,B3","method":"Simplex_LP",
          "maxEvaluations":999999,"integerOptimality":"5%","populationSize":5,"randomSeed":-3,
          "mutationRate":"7.5%","requireBounds":"false",
          "constraints":["B5 <= 1,000","B5 >= 50%","B2:B4 All-Different","B2bin",{"cell":"B5","relation":"eq","value":"=B4"}]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Refers into r, so r has to stay alive for the rest of the test.
  const SolverModel& m = r.value();
  EXPECT_EQ(m.goal, (SolverGoal{GoalKind::Value, 12.5}));
  // B3 is listed twice, inside B2:B4 and on its own, yet becomes one variable; the order of first
  // appearance is kept.
  EXPECT_EQ(m.variables, (std::vector<core::CellRef>{at("B2"), at("B3"), at("B4")}));
  EXPECT_EQ(m.method, SolverMethod::SimplexLp);
  // Out-of-range options are clamped, not refused: 999999 evaluations become 200000, a population
  // of 5 becomes 10 and a seed of -3 becomes 0.
  EXPECT_EQ(m.max_evaluations, 200000u);
  EXPECT_DOUBLE_EQ(m.integer_optimality, 0.05);
  EXPECT_EQ(m.options.population_size, 10u);
  EXPECT_EQ(m.options.random_seed, 0u);
  EXPECT_DOUBLE_EQ(m.options.mutation_rate, 0.075);
  // The text "false" is not the JSON value false, and the option stays on.
  EXPECT_TRUE(m.options.require_bounds);
  ASSERT_EQ(m.constraints.size(), 5u);
  EXPECT_EQ(m.constraints[0].rhs.number, 1000);
  EXPECT_EQ(m.constraints[1].rhs.number, 0.5);
  EXPECT_EQ(m.constraints[2].relation, SolverRelation::Dif);
  EXPECT_EQ(m.constraints[2].lhs_text, "B2:B4");
  EXPECT_EQ(m.constraints[3].relation, SolverRelation::Bin);
  EXPECT_EQ(m.constraints[3].lhs_text, "B2");
  // The leading = of "=B4" is dropped and the rest is read as a cell reference, not as a number.
  EXPECT_EQ(m.constraints[4].rhs.kind, ConstraintRhs::Kind::Cells);
  EXPECT_EQ(m.constraints[4].rhs_text, "B4");
}

// Covers the split of a constraint string alone, before any reference is resolved: both sides keep
// their spelling, so b2:b4 stays in lower case. The word `eq` is refused here, although the object
// form of a constraint accepts it as a relation.
TEST_F(SolverModelTest, ConstraintTextGrammar) {
  struct Case {
    std::string text;
    // Empty when the text must not parse at all; lhs and rhs are then not compared.
    std::optional<SolverRelation> relation;
    std::string lhs, rhs;
  };
  const std::vector<Case> cases = {
      {"B5 = 3", SolverRelation::Eq, "B5", "3"},          {"B5 == 3", SolverRelation::Eq, "B5", "3"},
      {"B5 =< 3", SolverRelation::Le, "B5", "3"},         {"B5 \xE2\x89\xA5 3", SolverRelation::Ge, "B5", "3"},
      {"B2 integer", SolverRelation::Int, "B2", ""},      {"b2:b4 dif", SolverRelation::Dif, "b2:b4", ""},
      {"B5 eq 3", std::nullopt, "", ""},                  {"B5 < 10", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<ConstraintText> t = parse_constraint_text(c.text);
    ASSERT_EQ(t.has_value(), c.relation.has_value()) << c.text;
    if (!t) continue;
    EXPECT_EQ(t->relation, *c.relation) << c.text;
    EXPECT_EQ(t->lhs, c.lhs) << c.text;
    EXPECT_EQ(t->rhs, c.rhs) << c.text;
  }
}

TEST_F(SolverModelTest, LimitsAtTheirEdges) {
  // 200 variable cells pass, 201 do not; 1,000 constraint cells pass, 1,001 do not.
  EXPECT_EQ(error(R"({"objective":"B10","variables":"D1:D200"})"), "<ok>");
  EXPECT_EQ(error(R"({"objective":"B10","variables":"D1:D201"})"), "Too many variable cells (at most 200).");
  // The cell limit is a total over all constraints: 600 + 400 = 1000 just passes, and one cell
  // more fails.
  EXPECT_EQ(error(R"({"objective":"B10","variables":"B2","constraints":["E1:E600 <= 1","F1:F400 <= 1"]})"), "<ok>");
  EXPECT_EQ(error(R"({"objective":"B10","variables":"B2","constraints":["E1:E600 <= 1","F1:F401 <= 1"]})"),
            "Too many constraints (at most 1000 cells).");
  std::string many = R"({"objective":"B10","variables":"B2","constraints":[)";
  // 1001 constraints of one cell each exceed both limits; the expected message shows that the
  // number of constraints is checked before the cells are.
  for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + "\"B5 <= 1\"";
  EXPECT_EQ(error(many + "]}"), "Too many constraints (at most 1000).");
}

// Constraints on variable cells turn into bounds, and the rest stay as rows. B2 has no lower bound
// of its own and gets 0 from the non-negative default, while the explicit -5 replaces that default
// for B3. B4 = 7 fixes both ends at 7, inside the 10 set for the whole range. The dif constraint
// makes all three cells integer, and B5 <= B4 remains the only row because B5 is a formula.
TEST_F(SolverModelTest, BoundAnalysis) {
  CommandResult<SolverModel> r = build(
      R"({"objective":"B10","variables":"B2:B4","constraints":["B2:B4 <= 10","B3 >= -5","B4 = 7","B2:B4 dif","B5 <= B4"]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  const BoundAnalysis b = analyse_bounds(r.value());
  EXPECT_EQ(b.lower, (std::vector<double>{0, -5, 7}));
  EXPECT_EQ(b.upper, (std::vector<double>{10, 10, 7}));
  EXPECT_EQ(b.integer, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(b.all_different.size(), 1u);
  ASSERT_EQ(b.rows.size(), 1u);
  EXPECT_EQ(b.rows[0].rhs_cell, at("B4"));
  EXPECT_EQ(b.rows[0].sense, RowSense::Le);
}

// The codes are what a saved model stores for its relations, so they must map back to the same
// relation; renumbering them would make saved workbooks read differently.
TEST_F(SolverModelTest, RelationCodes) {
  const std::vector<std::pair<SolverRelation, int>> codes = {{SolverRelation::Le, 1},  {SolverRelation::Eq, 2},
                                                             {SolverRelation::Ge, 3},  {SolverRelation::Int, 4},
                                                             {SolverRelation::Bin, 5}, {SolverRelation::Dif, 6}};
  for (const auto& [relation, code] : codes) {
    EXPECT_EQ(solver_relation_code(relation), code);
    EXPECT_EQ(relation_from_saved_code(std::to_string(code)), relation);
  }
  EXPECT_FALSE(relation_from_saved_code("7").has_value());
}

TEST_F(SolverModelTest, SavedNamesRoundTripWithQuotedSheetNames) {
  // The blank in the new name forces quotes around the sheet in every saved reference.
  ASSERT_TRUE(run("sheet.rename", R"({"name":"My Data"})").ok());
  CommandResult<SolverModel> r = build(
      R"({"objective":"B10","goal":"value","value":12.5,"variables":"b2:b4, B3","method":"evolutionary",
          "constraints":["B5 <= 10","B2:B4 >= C2:C4","B2 int"]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Names are written to a copy, leaving the engine's own workbook as it was.
  model::Workbook wb = book().duplicate();
  // An older solver name in capitals must be removed by the save, whatever its case, while the
  // unrelated keep_me has to survive. With SOLVER_EST gone, keep_me moves to the front of the
  // list.
  wb.names.push_back(model::DefinedName{"SOLVER_EST", 0, "1", {}, true});
  wb.names.push_back(model::DefinedName{"keep_me", 0, "1", {}, false});
  save_solver_model_names(wb, r.value());
  std::vector<std::pair<std::string, std::string>> written;
  for (const model::DefinedName& n : wb.names) written.push_back({n.name, n.formula});
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"keep_me", "1"}));
  EXPECT_EQ(written[1].second, "'My Data'!$B$10");
  EXPECT_EQ(written[4].second, "'My Data'!$B$2:$B$4,'My Data'!$B$3");
  const std::optional<JsonValue> back = saved_solver_params(wb, 0);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(text(*back, "objective"), "B10");
  EXPECT_EQ(text(*back, "goal"), "value");
  EXPECT_EQ(field(*back, "value"), 12.5);
  // The areas come back as they were entered, in capitals and without the sheet name; the
  // overlapping B3 is kept in the text although it adds no variable.
  EXPECT_EQ(text(*back, "variables"), "B2:B4,B3");
  EXPECT_EQ(text(*back, "method"), "evolutionary");
  const JsonValue* constraints = back->find("constraints");
  ASSERT_NE(constraints, nullptr);
  ASSERT_EQ(constraints->items().size(), 3u);
  EXPECT_EQ(constraints->items()[0].as_string(), "B5 <= 10");
  EXPECT_EQ(constraints->items()[1].as_string(), "B2:B4 >= C2:C4");
  EXPECT_EQ(constraints->items()[2].as_string(), "B2 int");
  // Saving again with one constraint leaves no stale triples.
  SolverModel shorter = r.value();
  shorter.constraints.resize(1);
  // Saves over the names of the three-constraint model, so those of the second and third have to
  // be cleared first.
  save_solver_model_names(wb, shorter);
  for (const model::DefinedName& n : wb.names) EXPECT_NE(n.name, "solver_lhs2");
}

// A name without a sheet serves every sheet, so both sheets find a model at first, and the
// objective name alone is enough for that. Once sheet 1 has its own solver_opt, that one hides the
// workbook-level name there, while sheet 0 still sees it.
TEST_F(SolverModelTest, WorkbookLevelModelAndMasks) {
  ASSERT_TRUE(run("home.insertSheet").ok());
  model::Workbook wb = book().duplicate();
  wb.names.push_back(model::DefinedName{"solver_opt", std::nullopt, "=Sheet1!$A$1", {}, true});
  EXPECT_TRUE(saved_solver_params(wb, 0).has_value());
  EXPECT_TRUE(saved_solver_params(wb, 1).has_value());
  wb.names.push_back(model::DefinedName{"solver_opt", 1, "\"\"", {}, true});
  EXPECT_TRUE(saved_solver_params(wb, 0).has_value());
  EXPECT_FALSE(saved_solver_params(wb, 1).has_value());
  // Matching ignores case and wants a known name: a constraint name needs its number, so
  // solver_lhs alone is not one, and the solver_ prefix by itself does not claim a user's name
  // such as solver_foo.
  EXPECT_TRUE(is_solver_name("SOLVER_LHS12"));
  EXPECT_TRUE(is_solver_name("tabloom_solver_evals"));
  EXPECT_FALSE(is_solver_name("solver_lhs"));
  EXPECT_FALSE(is_solver_name("solver_foo"));
}

}  // namespace
}  // namespace tabloom::engine::solver_test
