// The lookup functions beyond the cases of cases/fn_lookup.txt: XLOOKUP's
// reference result handed to a function of the registry, the hidden rows of
// the SUBTOTAL sample sheet, and SUBTOTAL and AGGREGATE over large areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/eval.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace fn_lookup_test {
namespace {

using namespace testing;
using core::RangeRef;

TEST(FnLookupTest, XlookupReferenceServesAFunctionTakingReferences) {
  const model::Workbook wb = *case_workbook("lookup");
  // A function taking references adds the three cells of the matched row.
  std::vector<functions::FunctionSpec> rows = functions::family_functions(functions::FunctionFamily::Lookup);
  rows.push_back(spec("SUM", fns::sum, 1));
  const functions::FunctionRegistry registry(std::move(rows));
  functions::ScopedRegistryOverride guard(registry);
  EXPECT_EQ(eval_at(wb, "=SUM(XLOOKUP(20,A1:A5,A1:C5))"), num(22));
}


// The sample sheet of the SUBTOTAL cases hides rows both ways.
TEST(FnSubtotalTest, SampleSheetHidesRowsByFilterAndByHand) {
  const model::Workbook wb = *case_workbook("fn_subtotal");
  EXPECT_TRUE(wb.sheet(0)->row_hidden_by_filter(4));
  EXPECT_FALSE(wb.sheet(0)->row_hidden_by_filter(2));
  EXPECT_TRUE(wb.sheet(0)->row_hidden(2));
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
