// The evaluator's LOOKUP, VLOOKUP, HLOOKUP, XLOOKUP, SUBTOTAL and AGGREGATE,
// evaluated with the lookup family's own registry rows: single-area tables
// read by their key line, fallbacks to the registry, broadcasting, XLOOKUP's
// reference result, and the hidden-row, nested-formula and error rules of
// SUBTOTAL and AGGREGATE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/eval.h"
#include "calc_test_util.h"
#include "model/autofilter.h"

namespace tabloom::calc {
namespace fn_lookup_test {
namespace {

using namespace testing;
using core::RangeRef;

struct FormulaCase {
  const char* formula;
  Value expected;
};

void expect_cases(const model::Workbook& wb, const std::vector<FormulaCase>& cases) {
  for (const FormulaCase& c : cases) {
    const Value got = eval_at(wb, c.formula, "Z1000");
    EXPECT_EQ(got, c.expected) << c.formula << ": got " << show(got) << ", expected " << show(c.expected);
  }
}

// Sheet1: A1:A5 10..50, B1:B5 a..e, C1:C5 1..5, E1:G1 x y z, E2:G2 7 8 9,
// F10:F13 1 2 1 2 with G10:G13 p q r s; Sheet2: A1:A3 3 1 2.
model::Workbook lookup_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  const char* letters[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    const std::string r = std::to_string(i + 1);
    put(wb, 0, "A" + r, num(10.0 * (i + 1)));
    put(wb, 0, "B" + r, txt(letters[i]));
    put(wb, 0, "C" + r, num(i + 1));
  }
  put(wb, 0, "E1", txt("x"));
  put(wb, 0, "F1", txt("y"));
  put(wb, 0, "G1", txt("z"));
  put(wb, 0, "E2", num(7));
  put(wb, 0, "F2", num(8));
  put(wb, 0, "G2", num(9));
  const double dup[] = {1, 2, 1, 2};
  const char* tags[] = {"p", "q", "r", "s"};
  for (int i = 0; i < 4; ++i) {
    put(wb, 0, "F" + std::to_string(10 + i), num(dup[i]));
    put(wb, 0, "G" + std::to_string(10 + i), txt(tags[i]));
  }
  put(wb, 0, "D20", err(CellError::Div0));
  put(wb, 0, "E20", txt("beside"));
  put(wb, 1, "A1", num(3));
  put(wb, 1, "A2", num(1));
  put(wb, 1, "A3", num(2));
  return wb;
}

TEST(FnLookupTest, Lookup) {
  const model::Workbook wb = lookup_book();
  expect_cases(wb, {
      {"=LOOKUP(25,A1:C3)", num(2)},            // square: column A searched, column C returned
      {"=LOOKUP(8.5,E2:G2)", num(8)},           // one row: searched and returned across it
      {"=LOOKUP(\"y\",E1:G2)", num(8)},         // wider than tall: first row searched, last row returned
      {"=LOOKUP(25,A1:A3,E1:G1)", txt("y")},    // result vector one row high
      {"=LOOKUP(45,A1:A5,C1:C5)", num(4)},
      {"=LOOKUP(45,A1:A5,B1:C2)", err(CellError::NA)},  // two columns, fewer rows than keys
      {"=LOOKUP(45,A1:A5,C1:C3)", err(CellError::NA)},  // position beyond the result column
      {"=LOOKUP(45,A1:A5,E1:F1)", err(CellError::NA)},  // position beyond the result row
      {"=LOOKUP(5,A1:A5,C1:C5)", err(CellError::NA)},
      {"=LOOKUP(1/0,A1:A5,C1:C5)", err(CellError::Div0)},
      {"=LOOKUP(25,A1:B5,C1:C5)", num(2)},      // a block as search vector: its first column
      {"=LOOKUP({15,35},A1:A5,C1:C5)", arr({{num(1), num(3)}})},  // array lookup value: registry
      {"=LOOKUP(25,{10,20,30},{\"x\",\"y\",\"z\"})", txt("y")},   // array vector: registry
      {"=LOOKUP(25,(A1:A2,A3:A4),C1:C5)", num(2)},  // a union: the registry searches the joined row
      {"=LOOKUP(2)", err(CellError::Value)},
  });
}

TEST(FnLookupTest, VlookupAndHlookup) {
  model::Workbook wb = lookup_book();
  expect_cases(wb, {
      {"=VLOOKUP(30,A1:C5,2,FALSE)", txt("c")},
      {"=VLOOKUP(30,A1:C5,0)", err(CellError::Value)},
      {"=VLOOKUP(30,A1:C5,4)", err(CellError::Ref)},
      {"=VLOOKUP(30,A1:C5,2.9,FALSE)", txt("c")},
      {"=VLOOKUP(35,A1:C5,3)", num(3)},          // omitted range lookup: approximate
      {"=VLOOKUP(35,A1:C5,3,TRUE)", num(3)},
      {"=VLOOKUP(35,A1:C5,3,FALSE)", err(CellError::NA)},
      {"=VLOOKUP(35,A1:C5,3,)", err(CellError::NA)},  // written empty: exact
      {"=VLOOKUP(5,A1:C5,3)", err(CellError::NA)},
      {"=VLOOKUP(\"C\",B1:C5,2,FALSE)", num(3)},
      {"=VLOOKUP(\"?\",B1:C5,2,FALSE)", num(1)},  // wildcard
      {"=VLOOKUP(30,A:C,2,FALSE)", txt("c")},     // whole columns
      {"=VLOOKUP(1/0,A1:C5,2)", err(CellError::Div0)},
      {"=VLOOKUP(30,A1:C5,1/0)", err(CellError::Div0)},
      {"=VLOOKUP(30,A1:C5,2,\"x\")", err(CellError::Value)},
      {"=VLOOKUP(30,A1:C5)", err(CellError::Value)},
      {"=VLOOKUP(30,,2)", err(CellError::Value)},
      {"=VLOOKUP({10;30;99},A1:C5,3,FALSE)", arr({{num(1)}, {num(3)}, {err(CellError::NA)}})},
      {"=VLOOKUP(30,A1:C5,{1,2,3},FALSE)", arr({{num(30), txt("c"), num(3)}})},
      {"=VLOOKUP({10;20},A1:C5,{1,3},FALSE)", arr({{num(10), num(1)}, {num(20), num(2)}})},
      {"=HLOOKUP(\"y\",E1:G2,2,FALSE)", num(8)},
      {"=HLOOKUP(\"y\",E1:G2,3,FALSE)", err(CellError::Ref)},
      {"=HLOOKUP(\"yy\",E1:G2,2)", num(8)},  // approximate: y <= yy < z
      // A one-cell key line holding an error is searched when the table is wider...
      {"=VLOOKUP(5,D20:E20,2,FALSE)", err(CellError::NA)},
      // ... and is the result when the table is that one cell.
      {"=VLOOKUP(5,D20,1,FALSE)", err(CellError::Div0)},
      // Several areas are joined into one row for the registry VLOOKUP.
      {"=VLOOKUP(10,(A1:A2,B1:B2),3,FALSE)", txt("a")},
      // A table that is a value goes to the registry: an array constant, a direct number.
      {"=VLOOKUP(2,{1,\"p\";2,\"q\"},2,FALSE)", txt("q")},
      {"=VLOOKUP(5,5,1)", err(CellError::NA)},
      {"=VLOOKUP(3,Sheet2!A1:A3,1,FALSE)", num(3)},
  });
}

TEST(FnLookupTest, VlookupBroadcastLimit) {
  model::Workbook wb = lookup_book();
  // 4,000 lookup values by 4,001 indexes: 16,004,000 results.
  const std::string last = core::column_letters(4001);  // B to this column: 4,001 columns
  EXPECT_EQ(eval_at(wb, "=VLOOKUP(Sheet2!A1:A4000,A1:C5,Sheet2!B1:" + last + "1)"), err(CellError::Num));
  EXPECT_EQ(eval_at(wb, "=VLOOKUP(Sheet2!A1:A4000,A1:C5,Sheet2!B1:" + last + "1,{TRUE;FALSE})"),
            err(CellError::Num));
  // Within the limit every element is looked up (an Empty index reads 0).
  EXPECT_EQ(eval_at(wb, "=VLOOKUP(Sheet2!A1:A2,A1:C5,Sheet2!B1:C1)"),
            arr({{err(CellError::Value), err(CellError::Value)}, {err(CellError::Value), err(CellError::Value)}}));
}

TEST(FnLookupTest, Xlookup) {
  model::Workbook wb = lookup_book();
  put(wb, 0, "H1", num(99));
  expect_cases(wb, {
      {"=XLOOKUP(30,A1:A5,B1:B5)", txt("c")},
      {"=XLOOKUP(30,A1:A5,B1:C5)", arr({{txt("c"), num(3)}})},
      {"=XLOOKUP(\"y\",E1:G1,E2:G2)", num(8)},
      {"=XLOOKUP(99,A1:A5,B1:B5,\"none\")", txt("none")},
      {"=XLOOKUP(99,A1:A5,B1:B5)", err(CellError::NA)},
      {"=XLOOKUP(99,A1:A5,B1:B5,)", err(CellError::NA)},
      {"=XLOOKUP(99,A1:A5,B1:B5,H1)", num(99)},
      {"=XLOOKUP(30,A1:A5,B1:B5,\"none\",7)", err(CellError::Value)},  // not replaced
      {"=XLOOKUP(1,F10:F13,G10:G13)", txt("p")},
      {"=XLOOKUP(1,F10:F13,G10:G13,,,-1)", txt("r")},
      {"=XLOOKUP(25,A1:A5,B1:B5,,-1)", txt("b")},
      {"=XLOOKUP(25,A1:A5,B1:B5,,1,2)", txt("c")},
      {"=XLOOKUP(25,A1:A5,B1:B5,,,2)", err(CellError::NA)},
      {"=XLOOKUP(\"?\",B1:B5,A1:A5,,2)", num(10)},
      {"=XLOOKUP(1/0,A1:A5,B1:B5,\"none\")", err(CellError::Div0)},
      // Shapes the evaluator does not handle: the registry XLOOKUP decides.
      {"=XLOOKUP(20,A1:A5,B1:B4)", err(CellError::Value)},
      {"=XLOOKUP(10,A1,B1:D1)", arr({{txt("a"), num(1), Value()}})},
      {"=XLOOKUP({10,30},A1:A5,B1:B5)", arr({{txt("a"), txt("c")}})},
      {"=XLOOKUP(20,{10,20},{\"p\",\"q\"})", txt("q")},
      {"=XLOOKUP(20,A1:A5)", err(CellError::Value)},
  });
}

TEST(FnLookupTest, XlookupGivesAReferenceToTheMatchingLine) {
  const model::Workbook wb = lookup_book();
  const auto evaluate = [&](std::string_view text) {
    auto parsed = formula::parse_formula(text);
    EXPECT_TRUE(parsed.ok()) << text;
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 45000.0);
    Evaluator ev(context, 0, 999, 25);
    return ev.evaluate(parsed.value());
  };
  EvalResult row = evaluate("XLOOKUP(20,A1:A5,B1:C5)");
  ASSERT_TRUE(row.is_reference());
  ASSERT_EQ(row.reference().size(), 1u);
  EXPECT_EQ(row.reference().front().range, RangeRef::make(1, 1, 1, 2));
  EvalResult col = evaluate("XLOOKUP(\"z\",E1:G1,Sheet2!A1:C3)");
  ASSERT_TRUE(col.is_reference());
  EXPECT_EQ(col.reference().front().range, RangeRef::make(0, 2, 2, 2));
  EXPECT_EQ(col.reference().front().sheet, 1u);
  // The if-not-found argument keeps its own kind.
  EvalResult fallback = evaluate("XLOOKUP(0,A1:A5,B1:B5,C1:C2)");
  ASSERT_TRUE(fallback.is_reference());
  EXPECT_EQ(fallback.reference().front().range, RangeRef::make(0, 2, 1, 2));

  // A function taking references adds the three cells of the matched row.
  std::vector<functions::FunctionSpec> rows = functions::family_functions(functions::FunctionFamily::Lookup);
  rows.push_back(spec("SUM", fns::sum, 1));
  const functions::FunctionRegistry registry(std::move(rows));
  functions::ScopedRegistryOverride guard(registry);
  EXPECT_EQ(eval_at(wb, "=SUM(XLOOKUP(20,A1:A5,A1:C5))"), num(22));
}

// Sheet1 H1:H10 hold 1..10; row 3 is hidden by hand, rows 5 and 6 by the
// autofilter over H4:H10. I1:I4 hold 1..4, I5 a lower-case subtotal formula
// (cached 10), I6 a formula with the text SUBTOTAL( in a string, I7 =1+1
// (cached 2). J1:J5 hold 1, 2, #DIV/0!, 4, 5.
model::Workbook subtotal_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  for (int i = 1; i <= 10; ++i) put(wb, 0, "H" + std::to_string(i), num(i));
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.rows[2].hidden = true;
  sheet.rows[4].hidden = true;
  sheet.rows[5].hidden = true;
  model::AutoFilter filter;
  filter.range = RangeRef::make(3, 7, 9, 7);  // H4:H10: row 3 lies outside
  filter.criteria.push_back(model::FilterPair{0, model::FilterCriterion(model::ValuesFilter{{"1"}, false, {}})});
  sheet.autofilter = filter;
  for (int i = 1; i <= 4; ++i) put(wb, 0, "I" + std::to_string(i), num(i));
  model::Cell nested = model::Cell::with_formula(model::SavedFormula("subtotal(9,I1:I4)", {}, std::nullopt, false));
  nested.value = num(10);
  sheet.set_cell(4, 8, nested);
  put_formula(wb, 0, "I6", "=\"x SUBTOTAL(\"&1", txt("x SUBTOTAL(1"));
  put_formula(wb, 0, "I7", "=1+1", num(2));
  const Value j[] = {num(1), num(2), err(CellError::Div0), num(4), num(5)};
  for (int i = 0; i < 5; ++i) put(wb, 0, "J" + std::to_string(i + 1), j[i]);
  put(wb, 1, "A1", num(100));
  put(wb, 1, "A2", num(200));
  wb.sheet_mut(1)->rows[1].hidden = true;
  return wb;
}

TEST(FnSubtotalTest, HiddenRowsNestedFormulasAndErrors) {
  const model::Workbook wb = subtotal_book();
  ASSERT_TRUE(wb.sheet(0)->row_hidden_by_filter(4));
  ASSERT_FALSE(wb.sheet(0)->row_hidden_by_filter(2));
  expect_cases(wb, {
      {"=SUBTOTAL(9,H1:H10)", num(44)},    // filter-hidden rows 5, 6 left out
      {"=SUBTOTAL(109,H1:H10)", num(41)},  // every hidden row left out
      {"=SUBTOTAL(109.9,H1:H10)", num(41)},
      {"=SUBTOTAL(9,H:H)", num(44)},
      {"=SUBTOTAL(2,H1:H10)", num(8)},
      {"=SUBTOTAL(102,H1:H10)", num(7)},
      {"=SUBTOTAL(9,H1:H2,H9:H10)", num(22)},
      {"=SUBTOTAL(9,(H1:H2,H9:H10))", num(22)},
      {"=SUBTOTAL(9,I1:I7)", num(12)},     // both SUBTOTAL( formulas left out
      {"=SUBTOTAL(3,I1:I7)", num(5)},
      {"=SUBTOTAL(9,J1:J5)", err(CellError::Div0)},
      {"=SUBTOTAL(109,Sheet2!A1:A2)", num(100)},
      {"=SUBTOTAL(9,Sheet2!A1:A2)", num(300)},  // hidden by hand, no filter there
      {"=AGGREGATE(9,0,H1:H10)", num(55)},
      {"=AGGREGATE(9,1,H1:H10)", num(41)},
      {"=AGGREGATE(9,5,H1:H10)", num(41)},
      {"=AGGREGATE(9,4,H1:H10)", num(55)},
      {"=AGGREGATE(9,9,H1:H10)", num(55)},
      {"=AGGREGATE(9,0,I1:I7)", num(12)},
      {"=AGGREGATE(9,4,I1:I7)", num(22)},
      {"=AGGREGATE(3,4,I1:I7)", num(7)},
      {"=AGGREGATE(9,6,J1:J5)", num(12)},
      {"=AGGREGATE(9,2,J1:J5)", num(12)},
      {"=AGGREGATE(9,4,J1:J5)", err(CellError::Div0)},
      {"=AGGREGATE(9,9,J1:J5)", err(CellError::Div0)},
      {"=AGGREGATE(14,5,H1:H10,2)", num(9)},
      {"=AGGREGATE(14,6,{3,#N/A,5},1)", num(5)},
      {"=AGGREGATE(14,4,{3,#N/A,5},1)", err(CellError::NA)},
      {"=AGGREGATE(14,6,{3,5})", err(CellError::Value)},
      {"=AGGREGATE(15,6,J1:J5,2,\"ignored\")", num(2)},
      {"=AGGREGATE(16,6,J1:J5,0.5)", num(3)},
      {"=AGGREGATE(12,6,J1:J5)", num(3)},
      {"=AGGREGATE(1,0,{3,5})", err(CellError::Value)},
      {"=AGGREGATE(1,0,1/0)", err(CellError::Div0)},
      {"=AGGREGATE(19,0,H1:H10,4)", err(CellError::Num)},
  });
}

TEST(FnSubtotalTest, ArgumentErrors) {
  const model::Workbook wb = subtotal_book();
  expect_cases(wb, {
      {"=SUBTOTAL(9,{1,2})", err(CellError::Value)},
      {"=SUBTOTAL(9,#N/A)", err(CellError::Value)},
      {"=SUBTOTAL(0,H1)", err(CellError::Value)},
      {"=SUBTOTAL(12,H1)", err(CellError::Value)},
      {"=SUBTOTAL(112,H1)", err(CellError::Value)},
      {"=SUBTOTAL(100,H1)", err(CellError::Value)},
      {"=SUBTOTAL(-1,H1)", err(CellError::Value)},
      {"=SUBTOTAL(1/0,H1)", err(CellError::Div0)},
      {"=SUBTOTAL(,H1)", err(CellError::Value)},
      {"=SUBTOTAL(9)", err(CellError::Value)},
      {"=AGGREGATE(9,4)", err(CellError::Value)},
      {"=AGGREGATE(20,4,H1)", err(CellError::Value)},
      {"=AGGREGATE(9,\"x\",H1)", err(CellError::Value)},
      {"=AGGREGATE(9,1/0,H1)", err(CellError::Div0)},
      {"=AGGREGATE(9,,H1:H2)", num(3)},
  });
}

TEST(FnSubtotalTest, LargeAreasGiveTheSameAnswersAsSmallOnes) {
  // The used range reaches row 200,000, so K:K is walked over its stored
  // cells; the answers must match the cell-by-cell walk of K1:K12.
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const Value k[] = {num(4), num(2), txt("t"), num(2), err(CellError::Ref), num(4), num(7), Value::boolean(true)};
  for (int i = 0; i < 8; ++i) put(wb, 0, "K" + std::to_string(i + 1), k[i]);
  model::Cell nested = model::Cell::with_formula(model::SavedFormula("AGGREGATE(9,4,K1:K8)", {}, std::nullopt, false));
  nested.value = num(1000);
  wb.sheet_mut(0)->set_cell(9, 10, nested);  // K10
  put_formula(wb, 0, "K12", "=3", num(3));
  put(wb, 0, "Z200000", num(1));
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.rows[1].hidden = true;  // K2

  const char* formulas[] = {"SUBTOTAL(109,{})", "SUBTOTAL(9,{})",       "AGGREGATE(9,7,{})",    "AGGREGATE(9,3,{})",
                            "AGGREGATE(3,6,{})", "AGGREGATE(13,6,{})",  "AGGREGATE(13,7,{})",   "AGGREGATE(9,4,{})",
                            "AGGREGATE(3,2,{})", "AGGREGATE(14,3,{},1)", "AGGREGATE(14,6,{},1)"};
  for (const char* f : formulas) {
    std::string small = "=" + std::string(f);
    std::string large = small;
    small.replace(small.find("{}"), 2, "K1:K12");
    large.replace(large.find("{}"), 2, "K:K");
    const Value expected = eval_at(wb, small);
    EXPECT_EQ(eval_at(wb, large), expected) << f << ": " << show(expected);
  }
  EXPECT_EQ(eval_at(wb, "=AGGREGATE(9,3,K:K)"), num(20));
  EXPECT_EQ(eval_at(wb, "=AGGREGATE(9,6,K:K)"), num(1022));
  EXPECT_EQ(eval_at(wb, "=AGGREGATE(13,3,K:K)"), num(4));

  // Spilled values are not stored cells: with a spill on the sheet the
  // cell-by-cell walk is taken and they count.
  sheet.spill_ranges[*core::CellRef::parse_a1("K20")] = RangeRef::make(19, 10, 20, 10);
  sheet.spill_values[*core::CellRef::parse_a1("K21")] = num(500);
  put_formula(wb, 0, "K20", "=SEQUENCE(2)", num(100));
  EXPECT_EQ(eval_at(wb, "=AGGREGATE(9,3,K:K)"), num(620));
  EXPECT_EQ(eval_at(wb, "=AGGREGATE(9,3,K1:K30)"), num(620));
}

}  // namespace
}  // namespace fn_lookup_test
}  // namespace tabloom::calc
