// collect_precedents: the ranges a formula records and its volatile flag,
// as a table of formula texts over a workbook with three sheets, a defined
// name, a named lambda and a table; plus unparsable text and trees too deep
// for any recursive walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/dep_graph.h"
#include "dep_test_util.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "model/cell.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::calc {
namespace precedents_test {
namespace {

using namespace testutil;

model::Workbook test_workbook() {
  model::Workbook wb;  // Sheet1
  wb.push_sheet(model::Sheet("Sheet2"));
  wb.push_sheet(model::Sheet("Sheet3"));
  wb.names.push_back(model::DefinedName{"Rate", std::nullopt, "Sheet1!$A$1", {}, false});
  wb.names.push_back(model::DefinedName{"MyInc", std::nullopt, "LAMBDA(x,x+1)", {}, false});
  wb.names.push_back(model::DefinedName{"Local", 2, "Sheet3!$B$2", {}, false});
  model::Table sales;
  sales.name = "Sales";
  sales.range = rng("A1:C5");  // header row, data A2:C5
  for (const char* name : {"Region", "Amount", "Qty"}) {
    model::TableColumn column;
    column.name = name;
    sales.columns.push_back(column);
  }
  model::Table empty = sales;
  empty.name = "Empty";
  empty.range = rng("E1:F1");  // header only: no data rows
  empty.columns.resize(2);
  wb.sheet_mut(1)->tables = {sales, empty};
  return wb;
}

struct Case {
  const char* formula;
  std::vector<std::string> ranges;  // in walk order
  bool is_volatile;
};

// Formulas placed at Sheet1!D10.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // references
      {"A1+A1", {"A1", "A1"}, false},
      {"SUM(A1:B2)", {"A1:B2"}, false},
      {"SUM(B2:A1)", {"A1:B2"}, false},
      {"SUM(A:A)", {"A:A"}, false},
      {"SUM(B:D)", {"B:D"}, false},
      {"SUM(1:1)", {"1:1"}, false},
      {"A1#", {"A1"}, false},
      // other sheets
      {"Sheet2!A1", {"1!A1"}, false},
      {"sheet3!B2:C3", {"2!B2:C3"}, false},
      {"Nowhere!A1", {}, false},
      {"'[Book2]Sheet1'!A1", {}, false},
      {"SUM(Sheet1:Sheet3!A1)", {"A1", "1!A1", "2!A1"}, false},
      {"SUM(Sheet3:Sheet2!A1:B2)", {"1!A1:B2", "2!A1:B2"}, false},
      {"SUM(Sheet1:Nowhere!A1)", {}, false},
      // arguments are walked from the last to the first
      {"SUM(A1,B1,C1)", {"C1", "B1", "A1"}, false},
      // names and tables
      {"Rate*2", {}, true},
      {"Local", {}, true},
      {"SUM(Sales)", {"1!A2:C5"}, true},
      {"SUM(sales)", {"1!A2:C5"}, true},
      {"SUM(Empty)", {}, true},
      {"SUM(Sales[Amount])", {"1!B2:B5"}, true},
      {"LET(x,A1,x+1)", {"A1"}, true},
      // volatile functions
      {"NOW()", {}, true},
      {"TODAY()+A1", {"A1"}, true},
      {"INDIRECT(\"A1\")", {}, true},
      {"OFFSET(A1,1,1)", {"A1"}, true},
      {"ISDATE(B1)", {"B1"}, true},
      {"SUM(A1)", {"A1"}, false},
      // SUMIF and AVERAGEIF: the sum range resized to the criteria range
      {"SUMIF(A1:A10,\">0\",B1)", {"B1:B10", "B1", "A1:A10"}, false},
      {"AVERAGEIF(A1:B3,\">0\",Sheet2!C5)", {"1!C5:D7", "1!C5", "A1:B3"}, false},
      {"SUMIF(A1:A10,\">0\",B1048570)", {"B1048570:B1048576", "B1048570", "A1:A10"}, false},
      {"SUMIF(A1:A10,\">0\",C1+1)", {"C1", "A1:A10"}, true},
      {"SUMIF(A1:A10,\">0\",5)", {"A1:A10"}, false},
      {"SUMIF(A1:A10,\">0\",)", {"A1:A10"}, false},
      {"SUMIF(A1:A10,\">0\")", {"A1:A10"}, false},
      {"SUMIF(Rate,\">0\",B1)", {"B1"}, true},
      // pictures of other cells
      {"IMAGE(\"yxo-cell:B2\")", {"B2"}, false},
      {"IMAGE(\"yxo-cell:nope\")", {}, false},
      // named lambdas and unknown functions
      {"MyInc(A1)", {"A1"}, true},
      {"NOSUCHFUNCTION(A1)", {"A1"}, false},
      // range operator over anything but two plain references: bounding
      // range per sheet first, then the operands' own records
      {"A1:B2", {"A1:B2"}, false},
      {"A1:INDEX(B1:B5,2)", {"A1:B5", "A1", "B1:B5"}, false},
      {"Sheet2!A1:INDEX(B1:B5,2)", {"1!A1", "B1:B5", "1!A1", "B1:B5"}, false},
      {"(A1:INDEX(B1:B5,2)):C7", {"A1:C7", "A1:B5", "A1", "B1:B5", "C7"}, false},
      {"A1:INDIRECT(\"B2\")", {"A1", "A1"}, true},
  };
  return table;
}

TEST(CollectPrecedents, RecordsRangesAndVolatileFlag) {
  const model::Workbook wb = test_workbook();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.formula);
    auto parsed = formula::parse_formula(c.formula);
    if (!parsed.ok()) {
      ADD_FAILURE() << parsed.error().message;
      continue;
    }
    const FormulaPrecedents p = collect_precedents(*parsed, wb, 0, 9, 3);
    EXPECT_EQ(range_texts(p.ranges), c.ranges);
    EXPECT_EQ(p.is_volatile, c.is_volatile);
  }
}

TEST(CollectPrecedents, SheetLocalNameHidesTable) {
  model::Workbook wb = test_workbook();
  wb.names.push_back(model::DefinedName{"Sales", 0, "Sheet1!$A$1", {}, false});
  auto parsed = formula::parse_formula("SUM(Sales)");
  ASSERT_TRUE(parsed.ok());
  // On Sheet1 the name wins: no table range; on Sheet3 the table is found.
  EXPECT_TRUE(collect_precedents(*parsed, wb, 0, 0, 0).ranges.empty());
  EXPECT_EQ(range_texts(collect_precedents(*parsed, wb, 2, 0, 0).ranges), std::vector<std::string>{"1!A2:C5"});
}

TEST(CollectPrecedents, SavedFormulaUsesTreeAndRefusesUnparsableText) {
  const model::Workbook wb = test_workbook();
  const auto ok = collect_precedents(model::SavedFormula::from_text("=SUM(A1:B2)"), wb, 0, 0, 5);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(range_texts(ok->ranges), std::vector<std::string>{"A1:B2"});
  const model::SavedFormula text_only("SUM(C1)", {}, std::nullopt, false);  // no cached tree
  const auto parsed = collect_precedents(text_only, wb, 0, 0, 5);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(range_texts(parsed->ranges), std::vector<std::string>{"C1"});
  EXPECT_FALSE(collect_precedents(model::SavedFormula::from_text("=SUM("), wb, 0, 0, 5).has_value());
}

formula::Expr cell_ref(std::uint32_t row, std::uint32_t col) {
  return formula::Expr::ref(formula::RefExpr{formula::RefSheet::none(), formula::RefCoord{row, col, false, false}});
}

TEST(CollectPrecedents, DeepTreesNeedNoRecursion) {
  const model::Workbook wb = test_workbook();
  constexpr std::uint32_t kDepth = 100'000;
  // ((((A1):A2):A3)...): every level is a range operator over a parenthesis.
  formula::Expr tree = cell_ref(0, 0);
  for (std::uint32_t i = 1; i < kDepth; ++i) {
    tree = formula::Expr::binary(formula::BinaryOp::Range, formula::Expr::paren(std::move(tree)), cell_ref(i, 0));
  }
  const FormulaPrecedents p = collect_precedents(tree, wb, 0, 0, 5);
  // One bound per level (the outermost first) and one record per reference.
  ASSERT_EQ(p.ranges.size(), 2u * kDepth - 1);
  EXPECT_EQ(p.ranges.front().range, core::RangeRef::make(0, 0, kDepth - 1, 0));
  EXPECT_EQ(p.ranges[1].range, core::RangeRef::make(0, 0, kDepth - 2, 0));

  // A sum chain A1+A2+... as deep.
  formula::Expr sum = cell_ref(0, 1);
  for (std::uint32_t i = 1; i < kDepth; ++i) {
    sum = formula::Expr::binary(formula::BinaryOp::Add, std::move(sum), cell_ref(i, 1));
  }
  EXPECT_EQ(collect_precedents(sum, wb, 0, 0, 5).ranges.size(), kDepth);
}

}  // namespace
}  // namespace precedents_test
}  // namespace tabloom::calc
