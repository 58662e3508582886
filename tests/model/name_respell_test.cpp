// References to defined names spelt in another letter case take the
// defined name's spelling after a file read; everything else is untouched.
#include "model/name_respell.h"

#include <gtest/gtest.h>

#include "model/workbook.h"

namespace tabloom::model {
namespace name_respell_test {
namespace {

std::string formula_at(const Workbook& wb, std::uint32_t row, std::uint32_t col) {
  auto cell = wb.sheet(0)->cells.get(row, col);
  return cell && cell->has_formula() ? cell->formula()->text() : std::string("<none>");
}

TEST(RespellDefinedNames, CellAndNameFormulasTakeTheDefinedSpelling) {
  Workbook wb;
  wb.names.push_back(DefinedName{"TaxRate", std::nullopt, "Sheet1!$A$1", {}, false});
  // This name's own formula refers to TaxRate. It is respelled too and loses its leading equals
  // sign on the way.
  wb.names.push_back(DefinedName{"Net", std::nullopt, "=taxrate*2", {}, false});
  Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_cell(0, 1, Cell::with_formula(SavedFormula::from_text("=TAXRATE*B1+taxrate")));
  sheet.set_cell(1, 1, Cell::with_formula(SavedFormula::from_text("=Sheet1!taxRATE")));
  sheet.set_cell(2, 1, Cell::with_formula(SavedFormula::from_text("=TaxRate+1")));
  // A longer name that merely begins with the defined one must not be touched.
  sheet.set_cell(3, 1, Cell::with_formula(SavedFormula::from_text("=SUM(taxrates)")));
  // This text doesn't parse, and the name stands inside a string literal, so it has to come
  // through unchanged.
  sheet.set_cell(4, 1, Cell::with_formula(SavedFormula::from_text("=\"taxrate\"&(")));
  SavedFormula legacy = SavedFormula::from_text("=taxrate");
  // with_array returns a new formula, hence the assignment. The array range must survive when the
  // text is replaced.
  legacy = legacy.with_array(core::RangeRef::parse_a1("B6:B7"));
  sheet.set_cell(5, 1, Cell::with_formula(legacy));

  respell_defined_name_refs(wb);

  EXPECT_EQ(formula_at(wb, 0, 1), "TaxRate*B1+TaxRate");
  EXPECT_EQ(formula_at(wb, 1, 1), "Sheet1!TaxRate");
  EXPECT_EQ(formula_at(wb, 2, 1), "TaxRate+1");
  EXPECT_EQ(formula_at(wb, 3, 1), "SUM(taxrates)");
  EXPECT_EQ(formula_at(wb, 4, 1), "\"taxrate\"&(");
  EXPECT_EQ(formula_at(wb, 5, 1), "TaxRate");
  EXPECT_EQ(wb.sheet(0)->cells.get(5, 1)->formula()->array(), core::RangeRef::parse_a1("B6:B7"));
  EXPECT_EQ(wb.names[1].formula, "TaxRate*2");
}

TEST(RespellDefinedNames, AWorkbookWithoutNamesKeepsItsSheetsShared) {
  Workbook wb;
  wb.sheet_mut(0)->set_cell(0, 0, Cell::with_formula(SavedFormula::from_text("=abc+1")));
  // The copy has to be taken before the call: it shares the sheet with the original, and the
  // comparison below fails if the call replaces that sheet.
  const Workbook copy = wb.duplicate();
  respell_defined_name_refs(wb);
  EXPECT_EQ(wb.sheets[0], copy.sheets[0]);
  EXPECT_EQ(formula_at(wb, 0, 0), "abc+1");
}

}  // namespace
}  // namespace name_respell_test
}  // namespace tabloom::model
