// The information family in formulas with the real registry: the
// IS-functions on cells, ranges and literals, TYPE, ERROR.TYPE, N, INFO,
// HYPERLINK, ENCODEURL, AND/OR/XOR/NOT, and the rows the evaluator answers
// as external providers.
#include <gtest/gtest.h>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace {

using namespace testing;

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);
const Value kTrue = boolean(true);
const Value kFalse = boolean(false);

model::Workbook sample_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt(""));  // the empty text, as a formula may leave it
  // A2 is blank.
  put(wb, 0, "A3", txt("hello"));
  put(wb, 0, "A4", num(5));
  put(wb, 0, "A5", kTrue);
  put(wb, 0, "A6", kNA);
  put(wb, 0, "A7", err(CellError::GettingData));
  put(wb, 0, "B1", kTrue);
  put(wb, 0, "B2", txt("TRUE"));
  put(wb, 0, "C1", kTrue);
  put(wb, 0, "C2", num(5));
  return wb;
}

TEST(InfoFormulaTest, IsFunctions) {
  expect_formula_cases(sample_workbook(), {
      {"=ISBLANK(A1)", kFalse},
      {"=ISBLANK(A2)", kTrue},
      {"=ISBLANK(A1:A3)", arr({{kFalse}, {kTrue}, {kFalse}})},
      {"=ISNONTEXT(A2)", kTrue},
      {"=ISNONTEXT(A3)", kFalse},
      {"=ISTEXT(A1)", kTrue},
      {"=ISTEXT(\"\")", kTrue},
      {"=ISTEXT(A4)", kFalse},
      {"=ISERR(A6)", kFalse},
      {"=ISERR(A7)", kTrue},
      {"=ISERR(1/0)", kTrue},
      {"=ISERROR(A6)", kTrue},
      {"=ISERROR(A4)", kFalse},
      {"=ISNA(A6)", kTrue},
      {"=ISNA(1/0)", kFalse},
      {"=ISNUMBER(A4)", kTrue},
      {"=ISNUMBER(\"5\")", kFalse},
      {"=ISNUMBER(A2)", kFalse},
      {"=ISLOGICAL(A5)", kTrue},
      {"=ISLOGICAL(1)", kFalse},
      {"=ISNUMBER({1,\"a\"})", arr({{kTrue, kFalse}})},
  });
}

TEST(InfoFormulaTest, Parity) {
  expect_formula_cases(sample_workbook(), {
      {"=ISEVEN(TRUE)", kValue},
      {"=ISEVEN(A5)", kValue},
      {"=ISEVEN(\"4\")", kTrue},
      {"=ISODD(-3.7)", kTrue},
      {"=ISEVEN(-2.5)", kTrue},
      {"=ISEVEN(A2)", kTrue},
      {"=ISEVEN(1E308)", kValue},
      {"=ISEVEN(-1E308)", kValue},
      {"=ISEVEN(9E307)", kTrue},
      {"=ISODD(2^53-1)", kTrue},
      {"=ISODD(2^60+1)", kFalse},
      {"=ISODD(\"x\")", kValue},
      {"=ISODD(1/0)", kDiv0},
      {"=ISODD(A6)", kNA},
      {"=ISODD({1,2,3})", arr({{kTrue, kFalse, kTrue}})},
  });
}

TEST(InfoFormulaTest, TypeCodes) {
  expect_formula_cases(sample_workbook(), {
      {"=TYPE(A3)", num(2)},
      {"=TYPE(A2)", num(1)},
      {"=TYPE(A4)", num(1)},
      {"=TYPE(A5)", num(4)},
      {"=TYPE(A6)", num(16)},
      {"=TYPE({1})", num(64)},
      {"=TYPE(1/0)", num(16)},
      {"=TYPE(A1:A2)", num(64)},
      {"=TYPE(\"a\")", num(2)},
      {"=TYPE(FALSE)", num(4)},
  });
}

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
  expect_formula_cases(sample_workbook(), {
      {"=ERROR.TYPE(5)", kNA},
      {"=ERROR.TYPE(A2)", kNA},
      {"=ERROR.TYPE(\"#N/A\")", kNA},
      {"=NA()", kNA},
  });
}

TEST(InfoFormulaTest, NConversions) {
  expect_formula_cases(sample_workbook(), {
      {"=N({1,TRUE,\"a\"})", arr({{num(1), num(1), num(0)}})},
      {"=N({1,TRUE,\"a\";#DIV/0!,FALSE,2})", arr({{num(1), num(1), num(0)}, {kDiv0, num(0), num(2)}})},
      {"=N(C1:C2)", num(1)},
      {"=N(A3:A4)", num(0)},
      {"=N(\"5\")", num(0)},
      {"=N(1/0)", kDiv0},
      {"=N(A6)", kNA},
      {"=N(A2)", num(0)},
      {"=N(A4)", num(5)},
      {"=N(TRUE)", num(1)},
  });
}

TEST(InfoFormulaTest, InfoKeys) {
  expect_formula_cases(sample_workbook(), {
      {"=INFO(\"SYSTEM\")", txt("pcdos")},
      {"=INFO(\" system\")", kValue},
      {"=INFO(\"numfile\")", num(1)},
      {"=INFO(\"Directory\")", txt("/")},
      {"=INFO(\"origin\")", txt("$A:$A$1")},
      {"=INFO(\"osversion\")", txt("Tabloom")},
      {"=INFO(\"recalc\")", txt("Automatic")},
      {"=INFO(\"release\")", txt("16.0")},
      {"=INFO(\"memavail\")", kValue},
      {"=INFO(#N/A)", kNA},
  });
}

TEST(InfoFormulaTest, LinksAndEncoding) {
  expect_formula_cases(sample_workbook(), {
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
  expect_formula_cases(sample_workbook(), {
      {"=RTD(\"prog\",\"\",\"topic\")", kNA},
      {"=WEBSERVICE(\"http://example.com\")", getting},
      {"=CUBEVALUE(\"conn\")", getting},
      {"=CUBEMEMBER(\"conn\",\"m\")", getting},
  });
}

TEST(InfoFormulaTest, AndOrXorNot) {
  model::Workbook wb = sample_workbook();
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
}  // namespace tabloom::calc
