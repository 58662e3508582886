// The checks kept for the script runner, the VBA runner, the Solver and the
// print options: their limits, readings and messages.
#include "engine/extra/internal/service_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace service_checks_test {
namespace {

using core::json::JsonValue;
using test_util::js;

// The position is 5 and the last allowed index 99. An offset of -2 gives 3 and 94 gives 99, the
// last that fits; 95 would give 100 and -6 would give -1, and both are refused by the same bounds
// message.
TEST(TokenOffset, SignedIntegersWithinTheSheet) {
  EXPECT_EQ(
      token_offset_position(js(R"({"startOffset": -2})"), "automate.runScript", "$rows", "startOffset", 5, 99)
          .value(),
      3u);
  EXPECT_EQ(token_offset_position(js(R"({"endOffset": 94})"), "x", "$rows", "endOffset", 5, 99).value(), 99u);
  const std::string prefix = "invalid parameters for `automate.runScript`: ";
  EXPECT_EQ(
      token_offset_position(js(R"({"endOffset": 95})"), "automate.runScript", "$rows", "endOffset", 5, 99)
          .error()
          .text(),
      prefix + "a `$rows` offset leaves the worksheet bounds");
  EXPECT_EQ(token_offset_position(js(R"({"startOffset": -6})"), "automate.runScript", "$columns",
                                  "startOffset", 5, 99)
                .error()
                .text(),
            prefix + "a `$columns` offset leaves the worksheet bounds");
  // A fraction, a number written as text and an absent key share one message, so a missing offset
  // is an error here and not read as 0.
  for (std::string_view bad : {R"({"startOffset": 1.5})", R"({"startOffset": "1"})", R"({})"}) {
    EXPECT_EQ(
        token_offset_position(js(bad), "automate.runScript", "$rows", "startOffset", 5, 99).error().text(),
        prefix + "a `$rows` startOffset must be a signed integer")
        << bad;
  }
}

TEST(VbaChecks, NestingLimitAndCommentRemoval) {
  EXPECT_TRUE(check_numeric_nesting(32).ok());
  // 32 is the last depth accepted, 33 the first refused.
  EXPECT_EQ(check_numeric_nesting(33).error().text(),
            "numeric expression exceeds the 32-level nesting limit");
  struct Case {
    std::string line;
    std::string code;
  };
  // Rem starts a comment only as a whole word, in either case and after leading blanks: a colon
  // ends the word in `Rem:x = 1`, while `Remark` is an ordinary name. An apostrophe inside a
  // string literal is text, and a doubled quote does not close the literal. The blank before a
  // trailing comment stays in the code part.
  const std::vector<Case> cases = {
      {"Rem note", ""},
      {"  REM", ""},
      {"Rem:x = 1", ""},
      {"Remark = 1", "Remark = 1"},
      {R"(s = "it's ""quoted""" ' a comment)", R"(s = "it's ""quoted""" )"},
      {"x = 1 'c", "x = 1 "},
      {"x = 1", "x = 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(vba_code_part(c.line), c.code) << c.line;
}

TEST(SolverOptions, NumbersTextsPercentsAndEvolutionaryClamps) {
  // Blanks around a number given as text are ignored.
  EXPECT_EQ(solver_number_option(js(R"({"x": " 0.5 "})"), "x"), 0.5);
  // With the third argument true, percent signs are dropped and nothing is divided: "5%" gives
  // 5.0, not 0.05, and a doubled sign gives the same.
  EXPECT_EQ(solver_number_option(js(R"({"x": "5%"})"), "x", true), 5.0);
  EXPECT_EQ(solver_number_option(js(R"({"x": " 5%% "})"), "x", true), 5.0);
  // Text that is no number and a JSON boolean both read as absent; true does not become 1.
  EXPECT_EQ(solver_number_option(js(R"({"x": "abc"})"), "x"), std::nullopt);
  EXPECT_EQ(solver_number_option(js(R"({"x": true})"), "x"), std::nullopt);
  EXPECT_EQ(read_evolutionary_options(js("{}")), EvolutionaryOptions{});
  // Each value meets a different rule: 5 is raised to the minimum of 10, "0.5" is read from text,
  // -3 is raised to 0, 2 is lowered to 1.0 and 55.9 loses its fraction to give 55.
  EvolutionaryOptions o = read_evolutionary_options(
      js(R"({"populationSize": 5, "mutationRate": "0.5", "randomSeed": -3, "convergence": 2,
              "generationsWithoutImprovement": 55.9, "requireBounds": false})"));
  EXPECT_EQ(o.population_size, 10u);
  EXPECT_EQ(o.mutation_rate, 0.5);
  EXPECT_EQ(o.random_seed, 0u);
  EXPECT_EQ(o.convergence, 1.0);
  EXPECT_EQ(o.generations_without_improvement, 55u);
  EXPECT_FALSE(o.require_bounds);
  // The upper end of the same clamp: 2000 comes down to 1000.
  EXPECT_EQ(read_evolutionary_options(js(R"({"populationSize": 2000, "requireBounds": 1})")).population_size,
            1000u);
  EXPECT_TRUE(read_evolutionary_options(js(R"({"requireBounds": 1})")).require_bounds);
  // The text is beyond the range of a double. The result is 100, not the upper clamp of 1000, so
  // such a number is not treated as merely large.
  EXPECT_EQ(read_evolutionary_options(js(R"({"populationSize": "1e999"})")).population_size, 100u);
}

TEST(SolverOptions, SavedModelNamesReplaceOnlyTheirSheetsOwn) {
  model::Workbook wb;
  // Every name starts with the formula "old", so a replaced entry can be told from a kept one.
  auto name = [](std::string n, std::optional<std::uint64_t> scope) {
    model::DefinedName d;
    d.name = std::move(n);
    d.scope = scope;
    d.formula = "old";
    return d;
  };
  // The same name stands in three scopes: sheet 1, sheet 0 and the whole workbook. Saving for
  // sheet 1 may remove only the first, and must leave `keep`, which is scoped to that sheet but
  // not part of the model.
  wb.names = {name("solver_opt", 1), name("solver_opt", 0), name("solver_opt", std::nullopt),
              name("keep", 1)};
  const std::vector<SolverName> model = {{"solver_opt", "Sheet2!$A$1"}, {"solver_typ", "1"}};
  save_solver_model_names(wb, 1, model);
  // Four names less the one replaced, plus the two of the model. The kept ones hold their order
  // and the new ones follow them.
  ASSERT_EQ(wb.names.size(), 5u);
  EXPECT_EQ(wb.names[0].scope, std::optional<std::uint64_t>(0));
  EXPECT_EQ(wb.names[1].scope, std::nullopt);
  EXPECT_EQ(wb.names[2].name, "keep");
  EXPECT_EQ(wb.names[3].formula, "Sheet2!$A$1");
  EXPECT_TRUE(wb.names[3].hidden);
  EXPECT_EQ(wb.names[4].name, "solver_typ");
}

TEST(PrintRangeOption, BlanksAreAbsentAndOtherTextsMustBeRanges) {
  EXPECT_EQ(parse_print_range_option(js(R"({"range": "   "})"), "file.exportPdf").value(), std::nullopt);
  EXPECT_EQ(parse_print_range_option(js(R"({})"), "file.exportPdf").value(), std::nullopt);
  // The outer blanks are trimmed and the quotes around the sheet name removed, so the name comes
  // back as My Sheet.
  const auto ranged = parse_print_range_option(js(R"({"range": " 'My Sheet'!A1:B2 "})"), "file.exportPdf");
  ASSERT_TRUE(ranged.ok());
  ASSERT_TRUE(ranged.value().has_value());
  EXPECT_EQ(ranged.value()->sheet, "My Sheet");
  EXPECT_EQ(ranged.value()->range, test_util::rng("A1:B2"));
  // The message quotes the trimmed text, without the blanks that were passed in.
  EXPECT_EQ(parse_print_range_option(js(R"({"range": " nope "})"), "file.exportPdf").error().text(),
            "invalid parameters for `file.exportPdf`: not a range: `nope`");
}

}  // namespace
}  // namespace service_checks_test
}  // namespace tabloom::engine
