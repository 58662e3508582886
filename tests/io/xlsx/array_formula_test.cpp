// The dynamic-array analysis of cell formulas: which formulas can give more
// than one cell, rely on lifting an array, or use "@", and the cache of
// defined names.
#include "io/xlsx/write/array_formula.h"
#include "model/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabloom::io::xlsx {
namespace array_formula_test {
namespace {

model::Workbook sample_workbook() {
  model::Workbook workbook;
  workbook.names.push_back(model::DefinedName{"Data", std::nullopt, "=Sheet1!$A$1:$A$5", {}, false});
  workbook.names.push_back(model::DefinedName{"Broken", std::nullopt, "=SUM(", {}, false});
  workbook.names.push_back(model::DefinedName{"MYLAMBDA", std::nullopt, "=LAMBDA(x,x+1)", {}, false});
  model::Table table;
  table.name = "Table1";
  table.range = *core::RangeRef::parse_a1("D1:E5");
  table.header_row = true;
  table.columns.resize(2);
  table.columns[0].name = "Col";
  table.columns[1].name = "Other";
  workbook.sheet_mut(0)->tables.push_back(table);
  return workbook;
}

bool dynamic(const model::Workbook& workbook, std::string_view text, ArrayNameCache& cache,
             core::CellRef at = {0, 0}) {
  return is_dynamic_array_formula(workbook, 0, at.row, at.col, model::SavedFormula::from_text(text), cache);
}

TEST(DynamicArrayFormula, FunctionTablesAndOperators) {
  const model::Workbook workbook = sample_workbook();
  const std::vector<std::string> yes = {"A1:A3",
                                        "-A1:A3",
                                        "A1+B1:B3",
                                        "SUM(A1:A3*B1:B3)",
                                        "SEQUENCE(3)",
                                        "INDEX(A1:C3,2)",
                                        "INDEX(A1:C3,0,1)",
                                        "OFFSET(A1,1,1,2,1)",
                                        "OFFSET(A1:B2,1,1)",
                                        "ROW(A1:A3)",
                                        "XLOOKUP(1,A1:A5,B1:C5)",
                                        "XLOOKUP(1,A1:E1,A2:E3)",
                                        "SUMIF(A:A,{1,2},B:B)",
                                        "COUNTIFS(A:A,1,B:B,{1,2})",
                                        "IF(A1>0,B1:B3,0)",
                                        "@A1:A3",
                                        "Data",
                                        "Broken",
                                        "LET(x,A1:A3,x*2)",
                                        "LET(x,A1:A3,X*2)",
                                        "MYLAMBDA(1)",
                                        "Table1[Col]",
                                        "INDIRECT(\"A1:B2\")",
                                        "INDIRECT(B1)",
                                        "INDIRECT(\"R1C1\",FALSE)",
                                        "Sheet1!A1:A2"};
  const std::vector<std::string> no = {"SUM(A1:A10)",
                                       "SUMPRODUCT(A1:A3*B1:B3)",
                                       "INDEX(A1:C3,2,2)",
                                       "INDEX(A1:A5,2)",
                                       "OFFSET(A1,1,1)",
                                       "OFFSET(A1,1,1,1,1)",
                                       "ROW()",
                                       "ROW(A1)",
                                       "XLOOKUP(1,A1:A5,B1:B5)",
                                       "SUMIF(A:A,1,B:B)",
                                       "IF(A1>0,B1,0)",
                                       "SUM(Data)",
                                       "LET(x,A1,x*2)",
                                       "Table1[@Col]",
                                       "Table1[[#Headers],[Col]]",
                                       "INDIRECT(\"A1\")",
                                       "SUM(",
                                       "1+2"};
  ArrayNameCache cache;
  for (const std::string& text : yes) EXPECT_TRUE(dynamic(workbook, text, cache)) << text;
  for (const std::string& text : no) EXPECT_FALSE(dynamic(workbook, text, cache)) << text;
  EXPECT_FALSE(dynamic(workbook, "[@Col]", cache, core::CellRef{2, 3}));
}

// Ordinary formulas that give one value are never stored as array formulas:
// ranges that their functions take whole (as the function catalog says),
// INDEX at a computed row, and functions whose names are also defined names.
TEST(DynamicArrayFormula, OrdinaryFormulasStayOrdinary) {
  model::Workbook workbook = sample_workbook();
  workbook.names.push_back(model::DefinedName{"Rate", std::nullopt, "=Sheet1!$A$1:$A$3", {}, false});
  workbook.names.push_back(model::DefinedName{"NPer", std::nullopt, "=Sheet1!$B$1:$B$3", {}, false});
  const std::vector<std::string> no = {"WORKDAY(A1,5,B1:B3)",
                                       "WORKDAY.INTL(A1,5,1,B1:B3)",
                                       "NETWORKDAYS(A1,A2,B1:B3)",
                                       "NETWORKDAYS.INTL(A1,A2,11,B1:B3)",
                                       "DSUM(A1:C9,2,E1:E2)",
                                       "DCOUNT(A1:C9,\"x\",E1:E2)",
                                       "PERCENTRANK(A1:A9,3)",
                                       "T.TEST(A1:A9,B1:B9,2,1)",
                                       "TRIMMEAN(A1:A9,0.2)",
                                       "GCD(A1:A3)",
                                       "LCM(A1:A3,6)",
                                       "INDEX(A1:C9,MATCH(1,A1:A9,0),2)",
                                       "INDEX(A1:A9,MATCH(1,B1:B9,0))",
                                       "INDEX(A1:C9,MATCH(1,A1:A9,0),MATCH(2,A1:C1,0))",
                                       "RATE(A1,B1,C1)",
                                       "NPER(0.1,-100,1000)"};
  ArrayNameCache cache;
  for (const std::string& text : no) EXPECT_FALSE(dynamic(workbook, text, cache)) << text;
  EXPECT_TRUE(dynamic(workbook, "Rate*2", cache));
  EXPECT_TRUE(dynamic(workbook, "INDEX(A1:C9,MATCH(1,A1:A9,0),0)", cache));
  EXPECT_TRUE(dynamic(workbook, "GCD(A1:A3*2)", cache));
}

TEST(DynamicArrayFormula, LimitsMakeAFormulaDynamic) {
  const model::Workbook workbook;
  ArrayNameCache cache;
  std::string nested = "1";
  for (int i = 0; i < 70; ++i) nested = "ABS(" + nested + ")";
  EXPECT_TRUE(dynamic(workbook, nested, cache));
}

TEST(DynamicArrayFormula, NodeBudgetCountsDefinedNamesAgain) {
  // A name of about 3,000 nodes that gives one value: once is within the
  // budget of 4,096 nodes, twice is not.
  std::string inner = "SUM(1";
  for (int i = 0; i < 250; ++i) inner += ",1";
  inner += ")";
  std::string big = "SUM(" + inner;
  for (int i = 0; i < 11; ++i) big += "," + inner;
  big += ")";
  model::Workbook workbook;
  workbook.names.push_back(model::DefinedName{"Big", std::nullopt, "=" + big, {}, false});
  ArrayNameCache cache;
  EXPECT_FALSE(dynamic(workbook, "Big+1", cache));
  EXPECT_TRUE(dynamic(workbook, "Big+Big", cache));
}

TEST(DynamicArrayFormula, DefinedNamesAreCachedPerSheet) {
  model::Workbook workbook = sample_workbook();
  workbook.push_sheet(model::Sheet::new_named("Two"));
  ArrayNameCache cache;
  EXPECT_TRUE(dynamic(workbook, "Data", cache));
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_TRUE(dynamic(workbook, "Data+1", cache));
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_TRUE(is_dynamic_array_formula(workbook, 1, 0, 0, model::SavedFormula::from_text("Data"), cache));
  EXPECT_EQ(cache.entries.size(), 2u);
}

// The positions come from the function catalog; names it does not know lift.
// A formula filled from another is judged as the same formula standing alone.
// Ranges whose shape changes with the move (INDEX and XLOOKUP reading the
// shape, a range growing from a fixed corner) are judged with the cell's
// move; a name's own references stay as written. Each side keeps its own
// cache, so that neither answer is taken from the other's.
TEST(DynamicArrayFormula, FilledFormulasAreJudgedAsTheirOwnText) {
  model::Workbook workbook = sample_workbook();
  workbook.names.push_back(model::DefinedName{"Grow", std::nullopt, "=Sheet1!$A$1:A1", {}, false});
  ArrayNameCache filled_cache;
  ArrayNameCache alone_cache;
  // The first judgement of a body comes with a move, so that the name cache
  // cannot hide a name judged with moved references.
  const std::pair<std::int64_t, std::int64_t> moves[] = {{1, 0}, {0, 0}, {0, 1}, {40, 2}, {3, 3}};
  std::size_t differing_answers = 0;
  for (std::string_view text :
       {"A1*2", "SUM($A$1:A1)", "$A$1:A1", "A1:B2", "$A1:$A1", "A1:A$1", "INDEX(A1:B5,1,1)",
        "XLOOKUP(A1,B1:B9,C1:C9)", "3:3", "$3:3", "A:A", "B:$B", "@A1:A10", "INDIRECT(\"A1:B2\")", "A1+{1,2}",
        "INDEX($A$1:A1,2)", "INDEX(A$1:B1,1)+A1", "XLOOKUP(A1,$B$1:B1,$C$1:C1)", "XLOOKUP(A1,$B$1:B1,$C1:$D9)",
        "Grow+A1", "IF(A1>0,$A$1:A1,0)", "LET(r,$A$1:A1,INDEX(r,1))"}) {
    const model::SavedFormula anchor = model::SavedFormula::from_text(text);
    std::optional<bool> first_answer;
    for (const auto& [rows, cols] : moves) {
      const std::optional<model::SavedFormula> filled = anchor.moved_by(rows, cols);
      ASSERT_TRUE(filled.has_value()) << text;
      const core::CellRef at{static_cast<std::uint32_t>(rows + 60), static_cast<std::uint32_t>(cols + 8)};
      const bool answer = is_dynamic_array_formula(workbook, 0, at.row, at.col, *filled, filled_cache);
      EXPECT_EQ(answer, is_dynamic_array_formula(workbook, 0, at.row, at.col,
                                                 model::SavedFormula::from_text(filled->text()), alone_cache))
          << text << " moved " << rows << "," << cols;
      if (first_answer && *first_answer != answer) ++differing_answers;
      first_answer = answer;
    }
  }
  // The table holds bodies whose answer does change with the move.
  EXPECT_GE(differing_answers, 3u);
}

TEST(LiftsArrayArgument, Positions) {
  EXPECT_FALSE(lifts_array_argument("SUM", 0));
  EXPECT_TRUE(lifts_array_argument("SUMIF", 1));
  EXPECT_FALSE(lifts_array_argument("SUMIF", 0));
  EXPECT_TRUE(lifts_array_argument("SUMIFS", 4));
  EXPECT_FALSE(lifts_array_argument("SUMIFS", 3));
  EXPECT_TRUE(lifts_array_argument("COUNTIFS", 3));
  EXPECT_FALSE(lifts_array_argument("VLOOKUP", 1));
  EXPECT_TRUE(lifts_array_argument("VLOOKUP", 0));
  EXPECT_FALSE(lifts_array_argument("XLOOKUP", 2));
  EXPECT_FALSE(lifts_array_argument("FILTER", 2));  // the catalog: FILTER takes every argument whole
  EXPECT_TRUE(lifts_array_argument("TEXTJOIN", 1));
  EXPECT_FALSE(lifts_array_argument("TEXTJOIN", 2));
  EXPECT_TRUE(lifts_array_argument("ABS", 0));
}

}  // namespace
}  // namespace array_formula_test
}  // namespace tabloom::io::xlsx
