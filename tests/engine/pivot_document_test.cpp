// PivotTables when a document is built: a workbook read with definitions
// but no report cells gets its reports placed and its GETPIVOTDATA formulas
// recalculated (also in Manual mode); an intact report gets its stored
// report back without a cell written; an edited report is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/show_value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "model/pivot_table.h"
#include "model/workbook.h"
#include "pivot/pivot_place.h"

namespace tabloom::engine {
namespace pivot_document_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;
using test_support::show;

struct Sale {
  std::string_view region;
  double sales;
};
const std::vector<Sale> kSales = {{"East", 10}, {"West", 20}, {"East", 30}, {"North", 4}};

double sales_of(std::string_view region) {
  double sum = 0;
  for (const Sale& s : kSales)
    if (s.region == region) sum += s.sales;
  return sum;
}

void put(model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, Value v) {
  wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(std::move(v)));
}

const CellRef kFormulaCell{0, 7};  // Data!H1

// Data!A1:B5 and a PivotTable on Report at A3 that was never placed; Data!H1
// asks GETPIVOTDATA for East. Passed through the JSON file form.
model::Workbook read_back(model::Workbook wb) {
  core::Result<model::Workbook> read = model::Workbook::from_json_bytes(wb.to_json_bytes());
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  return read.ok() ? std::move(read).value() : model::Workbook();
}

model::Workbook definition_only(model::CalcMode mode = model::CalcMode::Automatic) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("Report"));
  wb.calc.mode = mode;
  put(wb, 0, 0, 0, Value::text("Region"));
  put(wb, 0, 0, 1, Value::text("Sales"));
  for (std::uint32_t i = 0; i < kSales.size(); ++i) {
    put(wb, 0, i + 1, 0, Value::text(kSales[i].region));
    put(wb, 0, i + 1, 1, Value::number(kSales[i].sales));
  }
  wb.sheet_mut(0)->set_cell(kFormulaCell.row, kFormulaCell.col,
                            model::Cell::with_formula(model::SavedFormula::from_text(
                                "=GETPIVOTDATA(\"Sum of Sales\",Report!$A$3,\"Region\",\"East\")")));
  model::PivotTable p;
  p.source = "Data!A1:B5";
  p.anchor = CellRef{2, 0};
  p.rows = {model::PivotField{"Region", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  p.values = {
      model::PivotValue{"Sales", model::PivotFunc::Sum, "Sum of Sales", model::PivotShowAs::Normal, {}}};
  wb.sheet_mut(1)->pivots.push_back(p);
  return wb;
}

Value formula_value(const Document& doc) {
  return doc.workbook->sheet(0)->value_at(kFormulaCell.row, kFormulaCell.col);
}

TEST(PivotDocument, OpeningPlacesMissingReports) {
  for (const model::CalcMode mode : {model::CalcMode::Automatic, model::CalcMode::Manual}) {
    const Document doc = Document::open(read_back(definition_only(mode)), std::nullopt, "Book1");
    const model::Sheet& report = *doc.workbook->sheet(1);
    const model::PivotTable& p = report.pivots[0];
    ASSERT_EQ(p.last_range, (RangeRef::make(2, 0, 6, 1)));
    ASSERT_TRUE(p.report);
    EXPECT_TRUE(p.report->is_current(*doc.workbook, 1, p));
    EXPECT_EQ(report.value_at(3, 0), Value::text("East"));
    EXPECT_EQ(report.value_at(4, 1), Value::number(sales_of("North")));
    EXPECT_EQ(show(formula_value(doc)), show(Value::number(sales_of("East"))));
    EXPECT_EQ(doc.workbook->calc.mode, mode);
    EXPECT_FALSE(doc.is_dirty());
  }
}

TEST(PivotDocument, NewDocumentsPlaceMissingReportsToo) {
  const Document doc = Document::make_new(definition_only(), std::nullopt, "Book1");
  EXPECT_TRUE(doc.workbook->sheet(1)->pivots[0].report);
  EXPECT_EQ(show(formula_value(doc)), show(Value::number(sales_of("East"))));
}

TEST(PivotDocument, IntactReportsComeBackAndEditedOnesStayStale) {
  model::Workbook placed = definition_only();
  ASSERT_TRUE(pivot::place_pivot(placed, 1, 0, false).ok());
  placed.sheet_mut(1)->pivots[0].report = nullptr;

  // Intact: the report returns and not one cell of the sheet is rewritten.
  const model::Workbook intact = read_back(placed);
  const Document doc = Document::open(intact, std::nullopt, "Book1");
  ASSERT_TRUE(doc.workbook->sheet(1)->pivots[0].report);
  EXPECT_TRUE(model::CellStore::diff(doc.workbook->sheet(1)->cells, intact.sheet(1)->cells).empty());
  EXPECT_EQ(show(formula_value(doc)), show(Value::number(sales_of("East"))));

  // Edited elsewhere: no report from the synchronisation, and the area holds
  // cells, so it is not placed again either.
  model::Workbook edited = placed;
  put(edited, 1, 3, 1, Value::number(99));
  const Document stale = Document::open(read_back(edited), std::nullopt, "Book1");
  EXPECT_FALSE(stale.workbook->sheet(1)->pivots[0].report);
  EXPECT_EQ(stale.workbook->sheet(1)->value_at(3, 1), Value::number(99));
  EXPECT_EQ(show(formula_value(stale)), "#REF!");

  // Deleted entirely: placed again.
  model::Workbook deleted = placed;
  deleted.sheet_mut(1)->remove_range(*deleted.sheet(1)->pivots[0].last_range);
  const Document again = Document::open(read_back(deleted), std::nullopt, "Book1");
  EXPECT_TRUE(again.workbook->sheet(1)->pivots[0].report);
  EXPECT_EQ(again.workbook->sheet(1)->value_at(3, 1), Value::number(sales_of("East")));
}

TEST(PivotDocument, EngineWorkbooksStayUntouched) {
  Engine engine;
  const Document& doc = engine.documents()[engine.new_workbook()];
  EXPECT_FALSE(doc.is_dirty());
  EXPECT_TRUE(doc.workbook->sheet(0)->cells.is_empty());
}

}  // namespace
}  // namespace pivot_document_test
}  // namespace tabloom::engine
