// The stored-formula conversion used by the sheet-feature readers.
#include "io/xlsx/feature_formula_text.h"

#include <gtest/gtest.h>

namespace tabloom::io::xlsx {
namespace feature_formula_text_test {
namespace {

TEST(OoxmlFormulaText, DropsTheEqualsSignAndFutureNamePrefixes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"=A1+1", "A1+1"},
      {"==A1", "=A1"},
      {"_xlfn.XLOOKUP(A1,B:B,C:C)", "XLOOKUP(A1,B:B,C:C)"},
      {"_xlfn.LET(_xlpm.x,1,_xlpm.x+_xlws.FILTER(A:A,B:B))", "LET(x,1,x+FILTER(A:A,B:B))"},
      {"_XLFN.CONCAT(1)", "CONCAT(1)"},
      {"CONCAT(\"_xlfn.kept\",'_xlfn. sheet'!A1)", "CONCAT(\"_xlfn.kept\",'_xlfn. sheet'!A1)"},
      {"MY_xlfn.NAME", "MY_xlfn.NAME"},
      {"", ""},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(ooxml_formula_text(stored), expected) << stored;
}

}  // namespace
}  // namespace feature_formula_text_test
}  // namespace tabloom::io::xlsx
