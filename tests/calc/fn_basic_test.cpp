// The functions the evaluator computes in place, beyond the cases of
// cases/fn_basic.txt: short-circuit choices and what their untaken branches
// leave alone, TEXT beyond the array budget, and the external-provider
// functions with their stored results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/dispatch.h"
#include "calc_test_util.h"
#include "case_registries.h"
#include "case_workbooks.h"
#include "model/external.h"

namespace tabloom::calc {
namespace fn_basic_test {
namespace {

using namespace testing;

class BasicFnTest : public ::testing::Test {
 protected:
  // The count is shared by all the tests, so it goes back to zero before each one and no test sees
  // another's ticks.
  void SetUp() override { basic_tick_count() = 0; }
  // As a member, the override lasts as long as the fixture object, so the "basic" registry is in
  // force for the whole body of each test.
  functions::ScopedRegistryOverride registry_override_{*case_registry("basic")};
};

// Built once, on first use, and const. A test that stores results or fills cells makes a workbook
// of its own instead.
const model::Workbook& shared_workbook() {
  static const model::Workbook wb = *case_workbook("basic");
  return wb;
}

// The last two fields are for results that depend on where the formula stands; cases that leave
// them out run at Z100 on the first sheet.
struct Case {
  const char* formula;
  Value expected;
  const char* at = "Z100";
  std::uint64_t sheet = 0;
};

void expect_cases(const model::Workbook& wb, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const Value got = eval_at(wb, c.formula, c.at, c.sheet);
    EXPECT_EQ(got, c.expected) << c.formula << " at " << c.at << " on sheet " << c.sheet << " gave "
                               << show(got) << ", expected " << show(c.expected);
  }
}

const Value kValueErr = err(CellError::Value);
// What a provider function gives while no result is stored for its call.
const Value kGetting = err(CellError::GettingData);

// ---- IF, IFS, IFERROR, IFNA, CHOOSE, SWITCH (their tables are in cases/fn_basic.txt) ----

TEST_F(BasicFnTest, ChooseWithArrayIndexGoesToTheRegistryWithEveryChoice) {
  // The array index ends the short circuit: both TICK calls run, where CHOOSE(2,...) with a plain
  // index runs only the chosen one.
  EXPECT_EQ(eval_at(shared_workbook(), "=CHOOSE({1,2},TICK(1),TICK(2))"), num(103));
  EXPECT_EQ(basic_tick_count(), 2);
  // This override lies inside the fixture's and replaces it until the test ends. The #NAME? below
  // shows that the array form relies on a registered CHOOSE, while a plain index is handled in
  // place.
  functions::ScopedRegistryOverride without_choose(test_registry());
  EXPECT_EQ(eval_at(shared_workbook(), "=CHOOSE({1,2},\"a\",\"b\")"), err(CellError::Name));
}

struct LazyCase {
  const char* formula;
  Value expected;
  int ticks;
};

TEST_F(BasicFnTest, UntakenBranchesAreNotEvaluated) {
  // The tick count tells which arguments ran. SWITCH(1,TICK(2),...,TICK(1),...) compares 2, then
  // 1, and stops at the match, so the third TICK stays untouched: 2 ticks. IFERROR over two #N/A
  // elements evaluates its fallback once and uses it for both. The IF with four arguments fails on
  // its argument count before any of them runs.
  const LazyCase cases[] = {
      {"=IF(TRUE,TICK(1),TICK(2))", num(1), 1},
      {"=IF(FALSE,TICK(1),TICK(2))", num(2), 1},
      {"=IF(TICK(0),TICK(1),TICK(2))", num(2), 2},
      {"=IF(TICK(),TICK(),TICK(),TICK())", kValueErr, 0},
      {"=IFS(FALSE,TICK(1),TRUE,2,TRUE,TICK(3))", num(2), 0},
      {"=IFERROR(1,TICK())", num(1), 0},
      {"=IFERROR(A2:A3,TICK(9))", arr({{num(2)}, {num(0)}}), 0},
      {"=IFERROR({#N/A,#N/A},TICK(9))", arr({{num(9), num(9)}}), 1},
      {"=CHOOSE(2,TICK(1),TICK(2),TICK(3))", num(2), 1},
      {"=SWITCH(1,TICK(2),\"a\",TICK(1),\"b\",TICK(1),\"c\")", txt("b"), 2},
      {"=SWITCH(5,TICK(1),TICK(),TICK(7))", num(7), 2},
      {"=SPARKLINE(TICK(),TICK())", txt(""), 0},
      {"=WEBSERVICE(TICK())", kGetting, 0},
      {"=GOOGLETRANSLATE(TICK(),\"en\",\"fr\")", kGetting, 0},
  };
  for (const LazyCase& c : cases) {
    // SetUp runs once per test, not per case, so the count is cleared here as well.
    basic_tick_count() = 0;
    const Value got = eval_at(shared_workbook(), c.formula);
    EXPECT_EQ(got, c.expected) << c.formula << " gave " << show(got);
    EXPECT_EQ(basic_tick_count(), c.ticks) << c.formula;
  }
}

// ---- TEXT ----

TEST_F(BasicFnTest, TextOfARowAndAColumnTooLargeToBuildIsRefused) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t c = 0; c < 10000; ++c) sheet.set_cell(0, c, model::Cell::from_value(num(1)));
  // Starts at row index 1 because A1 belongs to both ranges and must keep the number from the loop
  // above.
  for (std::uint32_t r = 1; r < 20000; ++r) sheet.set_cell(r, 0, model::Cell::from_value(txt("0")));
  const std::string row = "A1:" + core::CellRef{0, 9999}.to_a1();
  // 20,000 x 10,000 elements lie beyond the evaluator's array budget.
  EXPECT_EQ(eval_at(wb, "=TEXT(" + row + ",A1:A20000)"), err(CellError::Calc));
  // The same format column against ten values makes 200,000 elements and fits, so the refusal
  // above comes from the size of the result, not from the length of the column.
  const Value fits = eval_at(wb, "=TEXT(A1:J1,A1:A20000)");
  ASSERT_TRUE(fits.is_array()) << show(fits);
  EXPECT_EQ(fits.array_value().rows(), 20000u);
  EXPECT_EQ(fits.array_value().cols(), 10u);
}

// ---- external-provider functions ----

void store(model::Workbook& wb, std::string call, std::optional<std::string> sheet, std::optional<std::string> at,
           Value value) {
  // A sheet and cell left as nullopt make the result valid wherever the call stands, as the AI
  // case at B7 on sheet index 2 shows.
  model::ExternalFormulaResult r;
  r.call = std::move(call);
  r.sheet = std::move(sheet);
  r.cell = std::move(at);
  r.value = std::move(value);
  ASSERT_TRUE(wb.store_external_result(std::move(r)).ok());
}

TEST_F(BasicFnTest, ExternalResultsAreKeyedByCallTextSheetAndCell) {
  // A private copy, since the stored results would otherwise reach the other tests.
  model::Workbook wb = *case_workbook("basic");
  EXPECT_EQ(eval_at(wb, "=WEBSERVICE(A1)", "C3"), kGetting);
  store(wb, "WEBSERVICE(A1)", "Sheet1", "C3", num(42));
  store(wb, "IMAGE(\"https://x.test/a.png\",,3,100)", "Sheet1", "C3", txt("img"));
  store(wb, "GOOGLETRANSLATE(C2,\"en\",\"fr\")", "Sheet1", "C3", txt("abc-fr"));
  store(wb, "AI(\"q\",,1)", std::nullopt, std::nullopt, txt("anywhere"));
  // A result kept from the file still shows.
  store(wb, "CALL(\"kernel32\",\"Beep\")", "Sheet1", "C3", num(7));
  // Spacing inside the call does not matter, but the reference must be written the same way: $A$1
  // misses what was stored for A1. Another cell or another sheet misses too. CALL gives #VALUE!
  // unless a result is stored for that very call.
  expect_cases(wb, {
      {"=WEBSERVICE(A1)", num(42), "C3"},
      {"=WEBSERVICE( A1 )", num(42), "C3"},
      {"=WEBSERVICE(A1)", kGetting, "C4"},
      {"=WEBSERVICE(A1)", kGetting, "C3", 1},
      {"=WEBSERVICE(A2)", kGetting, "C3"},
      {"=WEBSERVICE($A$1)", kGetting, "C3"},
      {"=IMAGE(\"https://x.test/a.png\",,3,100)", txt("img"), "C3"},
      {"=GOOGLETRANSLATE(C2,\"en\",\"fr\")", txt("abc-fr"), "C3"},
      {"=AI(\"q\",,1)", txt("anywhere"), "B7", 2},
      {"=CALL()", err(CellError::Value)},
      {"=REGISTER.ID(\"x\",\"y\")", err(CellError::Value)},
      {"=CALL(\"kernel32\",\"Beep\")", num(7), "C3"},
  });

  // Any letter case of the name reaches the same stored result.
  auto parsed = formula::parse_formula("WEBSERVICE(A1)");
  ASSERT_TRUE(parsed.ok());
  const auto& node = *parsed.value().get_if<formula::FunctionNode>();
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  // Row and column count from zero, so 2, 2 is C3, the cell the 42 was stored for.
  Evaluator ev(context, 0, 2, 2);
  const EvalResult r = evaluate_call(ev, "webService", node.args);
  ASSERT_TRUE(r.is_value());
  EXPECT_EQ(r.value(), num(42));
  // Only references into other workbooks mark the evaluation as external.
  EXPECT_FALSE(ev.external_seen());
}

}  // namespace
}  // namespace fn_basic_test
}  // namespace tabloom::calc
