// The stored-formula conversion shared by the cell, name and sheet-feature
// readers: prefixes of newer names made plain, quoted texts left alone.
#include "io/xlsx/formula_text.h"

#include <gtest/gtest.h>

namespace tabloom::io::xlsx {
namespace stored_formula_text_test {
namespace {

TEST(StoredFormulaText, DropsTheEqualsSignAndFutureNamePrefixes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"=A1+1", "A1+1"},
      {"==A1", "A1"},
      {"_xlfn.XLOOKUP(A1,B:B,C:C)", "XLOOKUP(A1,B:B,C:C)"},
      {"_xlfn.LET(_xlpm.x,1,_xlpm.x+_xlws.FILTER(A:A,B:B))", "LET(x,1,x+FILTER(A:A,B:B))"},
      {"_XLFN.CONCAT(1)", "CONCAT(1)"},
      {"CONCAT(\"_xlfn.kept\",'_xlfn. sheet'!A1)", "CONCAT(\"_xlfn.kept\",'_xlfn. sheet'!A1)"},
      {"MY_xlfn.NAME", "MY_xlfn.NAME"},
      {"", ""},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(formula_from_ooxml(stored), expected) << stored;
}

}  // namespace
}  // namespace stored_formula_text_test
}  // namespace tabloom::io::xlsx
