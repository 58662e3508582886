// The functions the evaluator computes in place: short-circuit choices and
// what their untaken branches leave alone, reference facts, TEXT, and the
// external-provider functions with their stored results and IMAGE checks.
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
  void SetUp() override { basic_tick_count() = 0; }
  functions::ScopedRegistryOverride registry_override_{*case_registry("basic")};
};

const model::Workbook& shared_workbook() {
  static const model::Workbook wb = *case_workbook("basic");
  return wb;
}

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

// The full result of a formula: value, reference or lambda.
EvalResult eval_full(const model::Workbook& wb, std::string_view formula, std::string_view at = "Z100",
                     std::uint64_t sheet = 0) {
  auto parsed = formula::parse_formula(formula.substr(1));
  EXPECT_TRUE(parsed.ok()) << formula;
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  const core::CellRef c = cell(at);
  Evaluator ev(context, sheet, c.row, c.col);
  return ev.evaluate(parsed.value());
}

SheetRange area(std::string_view a1, std::uint64_t sheet = 0) {
  return SheetRange{*core::RangeRef::parse_a1(a1), sheet};
}

const Value kValueErr = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kGetting = err(CellError::GettingData);

// ---- IF, IFS, IFERROR, IFNA, CHOOSE, SWITCH ----

TEST_F(BasicFnTest, IfAndIfs) {
  expect_cases(shared_workbook(), {
      {"=IF(TRUE)", boolean(true)},
      {"=IF(FALSE,1)", boolean(false)},
      {"=IF(TRUE,,2)", num(0)},
      {"=IF(FALSE,1,)", num(0)},
      {"=IF(1,\"a\",\"b\")", txt("a")},
      {"=IF(0,\"a\",\"b\")", txt("b")},
      {"=IF(A1,\"a\",\"b\")", txt("b")},
      {"=IF(\"true\",\"a\",\"b\")", txt("a")},
      {"=IF(\"x\",1,2)", kValueErr},
      {"=IF(A5,1,2)", err(CellError::Div0)},
      {"=IF(TRUE,B1,2)", num(5)},
      {"=IF(1,2,3,4)", kValueErr},
      {"=IFS(FALSE,1)", kNA},
      {"=IFS(1)", kValueErr},
      {"=IFS(FALSE,1,TRUE)", kValueErr},
      {"=IFS(FALSE,1,TRUE,2)", num(2)},
      {"=IFS(1/0,1,TRUE,2)", err(CellError::Div0)},
      {"=IFS(\"x\",1)", kValueErr},
      {"=IFS({FALSE,TRUE},1,{TRUE,FALSE},2)", num(2)},
  });
}

TEST_F(BasicFnTest, IfErrorAndIfNa) {
  expect_cases(shared_workbook(), {
      {"=IFERROR(A1,\"x\")", num(0)},
      {"=IFERROR(B1,\"x\")", num(5)},
      {"=IFERROR(1/0,\"x\")", txt("x")},
      {"=IFERROR(A4,\"x\")", txt("x")},
      {"=IFERROR(A2:A5,\"x\")", arr({{num(2)}, {num(0)}, {txt("x")}, {txt("x")}})},
      {"=IFNA(A2:A5,\"x\")", arr({{num(2)}, {num(0)}, {txt("x")}, {err(CellError::Div0)}})},
      {"=IFERROR(A4:A5,{7,8})", arr({{num(7)}, {num(7)}})},
      {"=IFERROR({1,#N/A,#DIV/0!},9)", arr({{num(1), num(9), num(9)}})},
      {"=IFNA({1,#N/A,#DIV/0!},9)", arr({{num(1), num(9), err(CellError::Div0)}})},
      {"=IFNA(1/0,0)", err(CellError::Div0)},
      {"=IFNA(NA(),0)", num(0)},
      {"=IFNA(A5,0)", err(CellError::Div0)},
      // Several areas cannot be read as one value: #VALUE!, which IFERROR catches.
      {"=IFERROR((A2,B1),\"m\")", txt("m")},
      {"=IFNA((A2,B1),\"m\")", kValueErr},
      {"=IFERROR(1)", kValueErr},
      {"=IFERROR(1,2,3)", kValueErr},
  });
}

TEST_F(BasicFnTest, ChooseAndSwitch) {
  expect_cases(shared_workbook(), {
      {"=CHOOSE(2,1/0,\"b\")", txt("b")},
      {"=CHOOSE(0,\"a\")", kValueErr},
      {"=CHOOSE(3,\"a\",\"b\")", kValueErr},
      {"=CHOOSE(1.9,\"a\",\"b\")", txt("a")},
      {"=CHOOSE(-0.5,\"a\")", kValueErr},
      {"=CHOOSE(1E300,\"a\")", kValueErr},
      {"=CHOOSE(-1E300,\"a\")", kValueErr},
      {"=CHOOSE(\"2\",\"a\",\"b\")", txt("b")},
      {"=CHOOSE(TRUE,\"a\",\"b\")", txt("a")},
      {"=CHOOSE(A5,\"a\")", err(CellError::Div0)},
      {"=CHOOSE(\"x\",\"a\")", kValueErr},
      {"=CHOOSE(1)", kValueErr},
      {"=SWITCH(1,\"1\",\"text\",1,\"number\")", txt("number")},
      {"=SWITCH(2,1,\"a\")", kNA},
      {"=SWITCH(2,1,\"a\",\"other\")", txt("other")},
      {"=SWITCH(A1,0,\"zero\")", txt("zero")},
      {"=SWITCH(0,A1,\"empty case\")", txt("empty case")},
      {"=SWITCH(\"B\",\"a\",1,\"b\",2)", num(2)},
      {"=SWITCH(1/0,1,\"a\",\"d\")", err(CellError::Div0)},
      {"=SWITCH(1,1/0,\"e\",1,\"one\")", txt("one")},
      {"=SWITCH(FALSE,0,\"zero\",\"d\")", txt("d")},
      {"=SWITCH({2,1},2,\"first\")", txt("first")},
      {"=SWITCH(1,2)", kValueErr},
  });
}

TEST_F(BasicFnTest, ChooseWithArrayIndexGoesToTheRegistryWithEveryChoice) {
  EXPECT_EQ(eval_at(shared_workbook(), "=CHOOSE({1,2},TICK(1),TICK(2))"), num(103));
  EXPECT_EQ(basic_tick_count(), 2);
  functions::ScopedRegistryOverride without_choose(test_registry());
  EXPECT_EQ(eval_at(shared_workbook(), "=CHOOSE({1,2},\"a\",\"b\")"), err(CellError::Name));
}

struct LazyCase {
  const char* formula;
  Value expected;
  int ticks;
};

TEST_F(BasicFnTest, UntakenBranchesAreNotEvaluated) {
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
    basic_tick_count() = 0;
    const Value got = eval_at(shared_workbook(), c.formula);
    EXPECT_EQ(got, c.expected) << c.formula << " gave " << show(got);
    EXPECT_EQ(basic_tick_count(), c.ticks) << c.formula;
  }
}

TEST_F(BasicFnTest, SelectedBranchKeepsItsReference) {
  const model::Workbook& wb = shared_workbook();
  struct RefCase {
    const char* formula;
    SheetRange expected;
  };
  const RefCase cases[] = {
      {"=IF(TRUE,A1:A2,C1:C3)", area("A1:A2")},
      {"=IF(FALSE,A1:A2,C1:C3)", area("C1:C3")},
      {"=IFS(FALSE,A1,TRUE,Sheet2!B1)", area("B1", 1)},
      {"=IFERROR(B1,0)", area("B1")},
      {"=IFERROR(1/0,B1:B2)", area("B1:B2")},
      {"=IFNA(A5,0)", area("A5")},
      {"=CHOOSE(2,A1,B1:B2)", area("B1:B2")},
      {"=SWITCH(1,1,C1)", area("C1")},
      {"=ARRAYFORMULA(A1:B2)", area("A1:B2")},
  };
  for (const RefCase& c : cases) {
    const EvalResult r = eval_full(wb, c.formula);
    ASSERT_TRUE(r.is_reference()) << c.formula;
    ASSERT_EQ(r.reference().size(), 1u) << c.formula;
    EXPECT_EQ(r.reference().front(), c.expected) << c.formula;
  }
  // An empty cell, or a range with an empty cell, is not passed on as a reference.
  EXPECT_EQ(eval_full(wb, "=IFERROR(A1,0)").value(), num(0));
  EXPECT_TRUE(eval_full(wb, "=IFERROR(A2:A3,0)").is_value());
}

// ---- reference facts ----

TEST_F(BasicFnTest, RowColumnRowsColumnsAreas) {
  expect_cases(shared_workbook(), {
      {"=ROW()", num(7), "C7"},
      {"=COLUMN()", num(3), "C7"},
      {"=ROW(,)", num(7), "C7"},
      {"=ROW(D5)", num(5)},
      {"=COLUMN(D5)", num(4)},
      {"=ROW(Sheet2!E9)", num(9)},
      {"=ROW(B2:B4)", arr({{num(2)}, {num(3)}, {num(4)}})},
      {"=ROW(B2:D4)", arr({{num(2)}, {num(3)}, {num(4)}})},
      {"=COLUMN(B2:D2)", arr({{num(2), num(3), num(4)}})},
      {"=COLUMN(B2:D4)", arr({{num(2), num(3), num(4)}})},
      {"=ROW((B7:C8,A1))", arr({{num(7)}, {num(8)}})},
      {"=ROW(1/0)", err(CellError::Div0)},
      {"=ROW(5)", kValueErr},
      {"=COLUMN(\"A1\")", kValueErr},
      {"=ROWS(A:A)", num(1048576)},
      {"=COLUMNS(1:1)", num(16384)},
      {"=ROWS(B2:D5)", num(4)},
      {"=COLUMNS(B2:D5)", num(3)},
      {"=ROWS((A1:A2,C1:C3))", err(CellError::Ref)},
      {"=ROWS(Sheet1:Sheet3!A1:A2)", err(CellError::Ref)},
      {"=ROWS(5)", num(1)},
      {"=COLUMNS({1,2,3})", num(3)},
      {"=ROWS({1;2})", num(2)},
      {"=ROWS(1/0)", err(CellError::Div0)},
      {"=ROWS(A1,A2)", kValueErr},
      {"=AREAS((A1,B2:C3))", num(2)},
      {"=AREAS(A1)", num(1)},
      {"=AREAS(Sheet1:Sheet3!A1)", num(3)},
      {"=AREAS(5)", kValueErr},
      {"=AREAS(1/0)", err(CellError::Div0)},
  });
}

TEST_F(BasicFnTest, IsrefIsformulaFormulatext) {
  expect_cases(shared_workbook(), {
      {"=ISREF(1/0)", boolean(false)},
      {"=ISREF(A1)", boolean(true)},
      {"=ISREF((A1,B2))", boolean(true)},
      {"=ISREF(\"A1\")", boolean(false)},
      {"=ISREF()", boolean(false)},
      {"=ISFORMULA(C1)", boolean(true)},
      {"=ISFORMULA(B1)", boolean(false)},
      {"=ISFORMULA(Z99)", boolean(false)},
      {"=ISFORMULA(\"A1\")", kNA},
      {"=ISFORMULA()", kNA},
      {"=FORMULATEXT(C1)", txt("=1+1")},
      {"=FORMULATEXT(C1:D5)", txt("=1+1")},
      {"=FORMULATEXT(Sheet2!A1)", txt("=SUM(1,2)")},
      {"=FORMULATEXT(B1)", kNA},
      {"=FORMULATEXT(Z99)", kNA},
      {"=FORMULATEXT(1/0)", kNA},
  });
}

TEST_F(BasicFnTest, SheetAndSheets) {
  expect_cases(shared_workbook(), {
      {"=SHEET()", num(1)},
      {"=SHEET()", num(2), "A1", 1},
      {"=SHEET(\"sheet2\")", num(2)},
      {"=SHEET(\"nope\")", kNA},
      {"=SHEET(Sheet3!A1)", num(3)},
      {"=SHEET(B1)", num(2), "A1", 1},
      {"=SHEET(1)", kNA},
      {"=SHEET(1/0)", kNA},
      {"=SHEETS()", num(3)},
      {"=SHEETS(\"Sheet2\")", kNA},
      {"=SHEETS(Sheet1:Sheet3!A1)", num(3)},
      {"=SHEETS((Sheet1!A1,Sheet2!A1,Sheet1!B1))", num(3)},
      {"=SHEETS((A1,B1:C2))", num(1)},
  });
}

// ---- ARRAYFORMULA, SPARKLINE, TEXT, GROUPBY, PIVOTBY ----

TEST_F(BasicFnTest, ArrayformulaSparklineText) {
  expect_cases(shared_workbook(), {
      {"=ARRAYFORMULA(1+1)", num(2)},
      {"=ARRAYFORMULA()", kValueErr},
      {"=ARRAYFORMULA(1,2)", kValueErr},
      {"=SPARKLINE(A1:A10)", txt("")},
      {"=SPARKLINE()", kValueErr},
      {"=SPARKLINE(1,2,3)", kValueErr},
      {"=TEXT({1,2},\"0.0\")", arr({{txt("1.0"), txt("2.0")}})},
      {"=TEXT(1234.5,\"#,##0.00\")", txt("1,234.50")},
      {"=TEXT(5,0)", txt("5")},
      {"=TEXT(1/0,\"0\")", err(CellError::Div0)},
      {"=TEXT(1,1/0)", err(CellError::Div0)},
      {"=TEXT(NA(),1/0)", kNA},
      {"=TEXT(0.5,{\"0%\",\"0.00\"})", arr({{txt("50%"), txt("0.50")}})},
      {"=TEXT({1,2},{\"0\",\"0.0\",\"0.00\"})", arr({{txt("1"), txt("2.0"), kNA}})},
      {"=TEXT({1;2},{\"0\",\"0.0\"})", arr({{txt("1"), txt("1.0")}, {txt("2"), txt("2.0")}})},
      {"=TEXT({1,#N/A},\"0\")", arr({{txt("1"), kNA}})},
      {"=TEXT(1)", kValueErr},
  });
}

TEST_F(BasicFnTest, TextOfARowAndAColumnTooLargeToBuildIsRefused) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t c = 0; c < 10000; ++c) sheet.set_cell(0, c, model::Cell::from_value(num(1)));
  for (std::uint32_t r = 1; r < 20000; ++r) sheet.set_cell(r, 0, model::Cell::from_value(txt("0")));
  const std::string row = "A1:" + core::CellRef{0, 9999}.to_a1();
  // 20,000 x 10,000 elements lie beyond the evaluator's array budget.
  EXPECT_EQ(eval_at(wb, "=TEXT(" + row + ",A1:A20000)"), err(CellError::Calc));
  const Value fits = eval_at(wb, "=TEXT(A1:J1,A1:A20000)");
  ASSERT_TRUE(fits.is_array()) << show(fits);
  EXPECT_EQ(fits.array_value().rows(), 20000u);
  EXPECT_EQ(fits.array_value().cols(), 10u);
}

TEST_F(BasicFnTest, GroupbyAndPivotbyReachTheRegistry) {
  expect_cases(shared_workbook(), {
      {"=GROUPBY(1,2,\"SUM\")", txt("SUM")},
      {"=PIVOTBY(1,2,3,\"x\")", txt("x")},
      {"=PIVOTBY(1,2,3)", kValueErr},
  });
}

// ---- external-provider functions ----

void store(model::Workbook& wb, std::string call, std::optional<std::string> sheet, std::optional<std::string> at,
           Value value) {
  model::ExternalFormulaResult r;
  r.call = std::move(call);
  r.sheet = std::move(sheet);
  r.cell = std::move(at);
  r.value = std::move(value);
  ASSERT_TRUE(wb.store_external_result(std::move(r)).ok());
}

TEST_F(BasicFnTest, ExternalResultsAreKeyedByCallTextSheetAndCell) {
  model::Workbook wb = *case_workbook("basic");
  EXPECT_EQ(eval_at(wb, "=WEBSERVICE(A1)", "C3"), kGetting);
  store(wb, "WEBSERVICE(A1)", "Sheet1", "C3", num(42));
  store(wb, "IMAGE(\"https://x.test/a.png\",,3,100)", "Sheet1", "C3", txt("img"));
  store(wb, "GOOGLETRANSLATE(C2,\"en\",\"fr\")", "Sheet1", "C3", txt("abc-fr"));
  store(wb, "AI(\"q\",,1)", std::nullopt, std::nullopt, txt("anywhere"));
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
      {"=CALL()", kGetting},
  });

  // Any letter case of the name reaches the same stored result.
  auto parsed = formula::parse_formula("WEBSERVICE(A1)");
  ASSERT_TRUE(parsed.ok());
  const auto& node = *parsed.value().get_if<formula::FunctionNode>();
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 2, 2);
  const EvalResult r = evaluate_call(ev, "webService", node.args);
  ASSERT_TRUE(r.is_value());
  EXPECT_EQ(r.value(), num(42));
  // Only references into other workbooks mark the evaluation as external.
  EXPECT_FALSE(ev.external_seen());
}

TEST_F(BasicFnTest, GoogletranslateArguments) {
  expect_cases(shared_workbook(), {
      {"=GOOGLETRANSLATE(A1,,\"fr\")", kValueErr},
      {"=GOOGLETRANSLATE(A1,\"en\",\"fr\")", kGetting},
      {"=GOOGLETRANSLATE(A1,,)", kGetting},
      {"=GOOGLETRANSLATE(A1)", kGetting},
      {"=GOOGLETRANSLATE()", kValueErr},
      {"=GOOGLETRANSLATE(A1,\"en\",\"fr\",1)", kValueErr},
  });
}

TEST_F(BasicFnTest, ImageValidation) {
  expect_cases(shared_workbook(), {
      {"=IMAGE(\"https://x.test/a.png\")", kGetting},
      {"=IMAGE(\"HTTPS://x.test/a.png\")", kGetting},
      {"=IMAGE(\"http://x.test/a.png\")", kValueErr},
      {"=IMAGE(\"https:/\")", kValueErr},
      {"=IMAGE(5)", kValueErr},
      {"=IMAGE(A1)", kValueErr},
      {"=IMAGE()", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,,,,1)", kValueErr},
      {"=IMAGE(D2)", kValueErr},
      {"=IMAGE(D4)", kGetting},
      {"=IMAGE(D5)", kValueErr},
      // alt text
      {"=IMAGE(\"https://x.test/a.png\",\"alt\")", kGetting},
      {"=IMAGE(\"https://x.test/a.png\",A1)", kGetting},
      {"=IMAGE(\"https://x.test/a.png\",5)", kValueErr},
      // sizing, height and width
      {"=IMAGE(\"https://x.test/a.png\",,3)", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,3,100)", kGetting},
      {"=IMAGE(\"https://x.test/a.png\",,3,,100)", kGetting},
      {"=IMAGE(\"https://x.test/a.png\",,3,0.5)", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,3,100,\"w\")", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,1,100)", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,2)", kGetting},
      {"=IMAGE(\"https://x.test/a.png\",,4)", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,1.5)", kValueErr},
      {"=IMAGE(\"https://x.test/a.png\",,\"1\")", kValueErr},
      // in-cell pictures
      {"=IMAGE(\"yxo-cell:B2\")", txt("")},
      {"=IMAGE(\"yxo-cell:$B$2\")", txt("")},
      {"=IMAGE(\"yxo-cell:B3\")", kNA},
      {"=IMAGE(\"yxo-cell:B2\")", kNA, "Z100", 1},
      {"=IMAGE(\"yxo-cell:\"&\"B2\")", kValueErr},
      {"=IMAGE(D3)", kValueErr},
      {"=IMAGE(\"yxo-cell:nowhere\")", kValueErr},
      {"=IMAGE(\"yxo-cell:B2\",\"alt\",1)", txt("")},
      {"=IMAGE(\"yxo-cell:B2\",,0)", txt("")},
      {"=IMAGE(\"yxo-cell:B2\",,2)", kValueErr},
      {"=IMAGE(\"yxo-cell:B2\",,1+0)", kValueErr},
      {"=IMAGE(\"yxo-cell:B2\",,,10)", kValueErr},
  });
}

}  // namespace
}  // namespace fn_basic_test
}  // namespace tabloom::calc
