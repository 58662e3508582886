// The information family in formulas with the real registry: the
// IS-functions on cells, ranges and literals, TYPE, ERROR.TYPE, N, INFO,
// HYPERLINK, ENCODEURL, AND/OR/XOR/NOT, and the rows the evaluator answers
// as external providers.
#include <gtest/gtest.h>

#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace info_formula_test {
namespace {

using namespace testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);
const Value kTrue = boolean(true);
const Value kFalse = boolean(false);

TEST(InfoFormulaTest, ErrorTypeNumbers) {
  // The numbers of the error values, including the two that skip 10 to 13.
  const std::pair<CellError, double> table[] = {
      {CellError::Null, 1}, {CellError::Div0, 2},        {CellError::Value, 3}, {CellError::Ref, 4},
      {CellError::Name, 5}, {CellError::Num, 6},         {CellError::NA, 7},    {CellError::GettingData, 8},
      {CellError::Spill, 9}, {CellError::Calc, 14},      {CellError::Circ, 15},
  };
  for (const auto& [error, number] : table) {
    model::Workbook wb = workbook_with_sheets({"Sheet1"});
    put(wb, 0, "A1", err(error));
    EXPECT_EQ(eval_at(wb, "=ERROR.TYPE(A1)"), num(number)) << core::as_str(error);
  }
  expect_formula_cases(*case_workbook("info_formula"), {
      {"=ERROR.TYPE(5)", kNA},
      {"=ERROR.TYPE(A2)", kNA},
      {"=ERROR.TYPE(\"#N/A\")", kNA},
      {"=NA()", kNA},
  });
}

TEST(InfoFormulaTest, LinksAndEncoding) {
  expect_formula_cases(*case_workbook("info_formula"), {
      {"=HYPERLINK(\"x\",A2)", num(0)},
      {"=HYPERLINK(1/0,\"go\")", txt("go")},
      {"=HYPERLINK(12)", txt("12")},
      {"=HYPERLINK(\"http://a.example\",)", txt("http://a.example")},
      {"=HYPERLINK(#N/A)", kNA},
      {"=HYPERLINK(\"x\",#REF!)", err(CellError::Ref)},
      {"=HYPERLINK(\"x\",A4)", num(5)},
      {"=ENCODEURL(\"\")", txt("")},
      {"=ENCODEURL(\"A-Z_0.9~\")", txt("A-Z_0.9~")},
      {"=ENCODEURL(\"100%\")", txt("100%25")},
      {"=ENCODEURL(\"a b/\u00e9?x=1&y\")", txt("a%20b%2F%C3%A9%3Fx%3D1%26y")},
      {"=ENCODEURL(1.5)", txt("1.5")},
      {"=ENCODEURL(1/0)", kDiv0},
  });
}

TEST(InfoFormulaTest, ProvidersAndRealTimeData) {
  const Value getting = err(CellError::GettingData);
  expect_formula_cases(*case_workbook("info_formula"), {
      {"=RTD(\"prog\",\"\",\"topic\")", kNA},
      {"=WEBSERVICE(\"http://example.com\")", getting},
      {"=CUBEVALUE(\"conn\")", getting},
      {"=CUBEMEMBER(\"conn\",\"m\")", getting},
  });
}

TEST(InfoFormulaTest, AndOrXorNot) {
  model::Workbook wb = *case_workbook("info_formula");
  expect_formula_cases(wb, {
      {"=AND(A2,D1:D3)", kValue},
      {"=AND(TRUE,B2)", kTrue},
      {"=AND(B1:B2)", kTrue},
      {"=AND(\"TRUE\")", kTrue},
      {"=AND(\"false\",TRUE)", kFalse},
      {"=AND(\"yes\")", kValue},
      {"=AND(TRUE,)", kFalse},
      {"=AND(1,2,-0.5)", kTrue},
      {"=OR({0,\"x\"})", kFalse},
      {"=OR({TRUE,#N/A})", kNA},
      {"=OR(TRUE,1/0)", kDiv0},
      {"=OR(A3)", kValue},
      {"=XOR(TRUE,TRUE,TRUE)", kTrue},
      {"=XOR(1,2)", kFalse},
      {"=XOR({TRUE,FALSE},0)", kTrue},
      {"=NOT(TRUE)", kFalse},
      {"=NOT(A2)", kTrue},
      {"=NOT(\"false\")", kTrue},
      {"=NOT(\"x\")", kValue},
      {"=NOT(A6)", kNA},
      {"=NOT({TRUE,0})", arr({{kFalse, kTrue}})},
      {"=TRUE()", kTrue},
      {"=FALSE()", kFalse},
  });
}

}  // namespace
}  // namespace info_formula_test
}  // namespace tabloom::calc
