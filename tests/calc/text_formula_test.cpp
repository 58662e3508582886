// The text family in formulas with the real registry: written-empty
// arguments, blank cells and ranges, lifting over array constants, spilled
// splits and extractions, and the workbook's date system.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace text_formula_test {
namespace {

using namespace testing;

// Evaluates text-function formulas against small workbooks and compares whole results, including
// the kind of error and the shape of an array. A test builds its own workbook, lists formulas with
// their expected values and passes both to expect_cases, which goes on after a mismatch. Several
// expectations read the same cells of sample_workbook, so a changed cell there moves results in
// more than one test.
struct Case {
  const char* formula;
  Value expected;
};

void expect_cases(const model::Workbook& wb, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value v = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    EXPECT_EQ(v, c.expected) << c.formula << " gave " << show(v) << ", expected " << show(c.expected);
  }
}

const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);
const Value kDiv0 = err(CellError::Div0);

model::Workbook sample_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("a"));
  // A2 is blank.
  put(wb, 0, "A3", txt("b"));
  put(wb, 0, "A4", num(1.5));
  put(wb, 0, "B1", txt("-"));
  put(wb, 0, "B2", txt("+"));
  put(wb, 0, "C1", txt("x"));
  put(wb, 0, "C2", err(CellError::Div0));
  return wb;
}

TEST(TextFormulaTest, ArgumentsAsWritten) {
  const model::Workbook wb = sample_workbook();
  // A trailing comma passes an argument that is written but empty, which differs from leaving it
  // out: LEFT("abc",) takes 0 characters, LEFT("abc") takes 1. LEN(0.1+0.2) is 3 because the sum
  // turns into the text 0.3, not the double's full digits.
  const Case cases[] = {
      {"=LEFT(\"abc\",)", txt("")},
      {"=LEFT(\"abc\")", txt("a")},
      {"=LEFT(A2&\"bc\")", txt("b")},
      {"=LEN(0.1+0.2)", num(3)},
      {"=LOWER(#N/A)", kNA},
      {"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",)", txt("a+b+c")},
      {"=TEXTBEFORE(\"a-b\",\"+\",,,,)", Value()},  // written-empty if_not_found: an empty value
      {"=TEXTBEFORE(\"a-b\",\"+\")", kNA},
      {"=NUMBERVALUE(\"1.5\",)", kValue},
      {"=LEN(A2)", num(0)},
      {"=T(A4)", txt("")},
      {"=EXACT(A4,\"1.5\")", boolean(true)},
  };
  expect_cases(wb, cases);
}

TEST(TextFormulaTest, RangesAndBlankCells) {
  const model::Workbook wb = sample_workbook();
  // The two delimiters in B1:B2 are used in turn. Skipping the blank A2 gives a - b + 1.5; keeping
  // it uses up one more delimiter, so "-" comes round again before 1.5.
  const Case cases[] = {
      {"=CONCAT(A1:A4)", txt("ab1.5")},
      {"=TEXTJOIN(B1:B2,TRUE,A1:A4)", txt("a-b+1.5")},
      {"=TEXTJOIN(B1:B2,FALSE,A1:A4)", txt("a-+b-1.5")},
      {"=TEXTJOIN(\",\",TRUE,C1:C2)", kDiv0},
      {"=CONCAT(C1:C2)", kDiv0},
      {"=TEXTSPLIT(\"a-b+c\",B1:B2)", arr({{txt("a"), txt("b"), txt("c")}})},
      {"=TEXTSPLIT(\"a;b\",A2,\";\")", arr({{txt("a")}, {txt("b")}})},  // a blank cell is an empty delimiter
      {"=ARRAYTOTEXT(A1:A4,1)", txt("{\"a\";;\"b\";1.5}")},
      {"=ARRAYTOTEXT(A1:A4)", txt("a, , b, 1.5")},
  };
  expect_cases(wb, cases);
}

TEST(TextFormulaTest, LiftingAndArrays) {
  const model::Workbook wb = sample_workbook();
  // A row lifted against a column fills a grid: the column of texts picks the text and the row of
  // counts the length, so the second row, first column is LEFT("abc",2), "ab".
  const Case cases[] = {
      {"=LEFT({\"abc\",\"de\"},{1;2})", arr({{txt("a"), txt("d")}, {txt("ab"), txt("de")}})},
      {"=UPPER(A1:A3)", arr({{txt("A")}, {txt("")}, {txt("B")}})},
      {"=LEN(A1:A4)", arr({{num(1)}, {num(0)}, {num(1)}, {num(3)}})},
      {"=CONCATENATE({\"a\",\"b\"},\"!\")", arr({{txt("a!"), txt("b!")}})},
      {"=TEXTSPLIT(\"1,2;3,4\",\",\",\";\")", arr({{txt("1"), txt("2")}, {txt("3"), txt("4")}})},
      {"=REGEXEXTRACT(\"a1b22c333\",\"[0-9]+\",1)", arr({{txt("1")}, {txt("22")}, {txt("333")}})},
      {"=TEXTAFTER(\"a-b-c\",{\"-\",\"+\"},-1)", txt("c")},
      {"=SEARCH(\"b*d\",\"abcde\")", num(2)},
  };
  expect_cases(wb, cases);
}

TEST(TextFormulaTest, DateSystemOfTheWorkbook) {
  model::Workbook wb = sample_workbook();
  // The text is read month first, as 2 January. The same day counts 1462 lower in the 1904 system:
  // 43832 - 1462 = 42370.
  const Case d1900[] = {{"=VALUE(\"1/2/2020\")", num(43832)}, {"=NUMBERVALUE(\"1/2/2020\")", num(43832)}};
  expect_cases(wb, d1900);
  wb.date_system = core::DateSystem::D1904;
  const Case d1904[] = {{"=VALUE(\"1/2/2020\")", num(42370)}, {"=NUMBERVALUE(\"1/2/2020\")", num(42370)}};
  expect_cases(wb, d1904);
}

TEST(TextFormulaTest, ConcatErrorAfterTheLimit) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt(std::string(20000, 'x')));
  put(wb, 0, "A2", txt(std::string(20000, 'y')));
  put(wb, 0, "A3", err(CellError::NA));
  // A1 and A2 join to 40,000 characters, too long for a cell text, yet the error in A3 wins over
  // the length error. CONCAT therefore has to look at the remaining arguments even after the text
  // has grown too long.
  const Case cases[] = {
      {"=CONCAT(A1:A3)", kNA},
      {"=CONCAT(A1:A2)", err(CellError::Calc)},
      {"=CONCATENATE(A1,A2)", err(CellError::Calc)},
      {"=LEN(CONCAT(A1,\"z\"))", num(20001)},
  };
  expect_cases(wb, cases);
}

}  // namespace
}  // namespace text_formula_test
}  // namespace tabloom::calc
