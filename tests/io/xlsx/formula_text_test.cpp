// Stored formula text read into program text: prefixes, placeholders and the
// file prefixes recorded for a cell; and the file units of sizes and paper.
#include "io/xlsx/formula_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/unicode.h"
#include "io/xlsx/internal/ooxml_units.h"

namespace tabloom::io::xlsx {
namespace formula_text_test {
namespace {

using model::FileFunctionPrefix;
using model::FileFunctions;

// Every function except the one an outside provider computes.
bool supported(std::string_view name) { return !core::equals_ascii_ci(name, "STOCKHISTORY"); }

TEST(CellFormulaFromOoxml, RemovesPrefixesAndRecordsOnlyDifferingOnes) {
  struct Case {
    const char* stored;
    const char* text;
    FileFunctions recorded;
  };
  const Case cases[] = {
      {"_xlfn.XLOOKUP(A1,B1:B9,C1:C9)", "XLOOKUP(A1,B1:B9,C1:C9)", {}},
      {"_xlfn._xlws.FILTER(A1:A9,B1:B9)", "FILTER(A1:A9,B1:B9)", {}},
      {"_xlfn.FILTER(A1:A9,B1:B9)", "FILTER(A1:A9,B1:B9)", {{"FILTER", {FileFunctionPrefix::Xlfn}}}},
      {"_xlfn.FOO(1)", "FOO(1)", {{"FOO", {FileFunctionPrefix::Xlfn}}}},
      {"FOO(1)+_xlfn.FOO(2)", "FOO(1)+FOO(2)", {{"FOO", {std::nullopt, FileFunctionPrefix::Xlfn}}}},
      {"_xlfn.NETWORKDAYS.INTL(A1,B1)", "NETWORKDAYS.INTL(A1,B1)", {}},
      {"_xlfn.SINGLE(A1:A10)", "@A1:A10", {}},
      {"_xlfn.ANCHORARRAY(A1)", "A1#", {}},
      {"_xlfn.ANCHORARRAY(A1:B2)", "ANCHORARRAY(A1:B2)", {}},
      {"_xlfn.LET(_xlpm.x,1,_xlpm.x+1)", "LET(x,1,x+1)", {}},
      {"_xlfn.LET(_xlpm.t1,1,_xlpm.T1+_xlpm.x1y)", "LET(_xlpm.t1,1,_xlpm.T1+x1y)", {}},
      {"_XLFN.XLOOKUP(A1,B1:B9,C1:C9)", "XLOOKUP(A1,B1:B9,C1:C9)", {}},
      {"_xlfn.LET(_XLPM.y,2,_XlPm.y*2)", "LET(y,2,y*2)", {}},
      {"=SUM(A1:A3)", "SUM(A1:A3)", {}},
      {"SUM(", "SUM(", {}},
      // Gnumeric's own prefix before standard functions.
      {"_xlfngnumeric.BITAND(1,3)", "BITAND(1,3)", {}},
      {"1+_XLFNGNUMERIC.GAMMA(A1)*_xlfngnumeric.ISOWEEKNUM(B1)", "1+GAMMA(A1)*ISOWEEKNUM(B1)", {}},
      {"CONCAT(\"_xlfngnumeric.GAMMA(\",A1)", "CONCAT(\"_xlfngnumeric.GAMMA(\",A1)", {}},
  };
  for (const Case& c : cases) {
    const model::SavedFormula formula = cell_formula_from_ooxml(c.stored, supported);
    EXPECT_EQ(formula.text(), c.text) << c.stored;
    EXPECT_EQ(formula.file_functions(), c.recorded) << c.stored;
    EXPECT_FALSE(formula.array().has_value());
  }
  EXPECT_EQ(cell_formula_from_ooxml("SUM(", nullptr).cached_expr(), nullptr);
  EXPECT_NE(cell_formula_from_ooxml("SUM(A1)", nullptr).cached_expr(), nullptr);
}

TEST(CellFormulaFromOoxml, LongTextsAreConvertedButNotExamined) {
  // 8,192 characters parse; with its "=" the stored text is one byte longer.
  std::string stored = "=_xlfn.FOO(1)";
  while (stored.size() < 8193) stored += "+1";
  ASSERT_EQ(stored.size(), 8193u);
  const model::SavedFormula formula = cell_formula_from_ooxml(stored, nullptr);
  EXPECT_TRUE(formula.file_functions().empty());
  EXPECT_TRUE(formula.text().starts_with("FOO(1)+1")) << formula.text().substr(0, 20);
}

TEST(FormulaFromOoxml, RestoresPlaceholdersOnlyWhenTheProgramCanEvaluateThem) {
  const std::string sum = R"x(IFERROR(__xludf.DUMMYFUNCTION("SUM(A1:A3)"),6))x";
  EXPECT_EQ(formula_from_ooxml_with(sum, supported), "SUM(A1:A3)");
  EXPECT_EQ(cell_formula_from_ooxml(sum, supported).text(), "SUM(A1:A3)");
  EXPECT_NE(formula_from_ooxml(sum).find("DUMMYFUNCTION"), std::string::npos);

  const std::string kept[] = {
      R"x(IFERROR(__xludf.DUMMYFUNCTION("COMPUTED_VALUE"),6))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("FILTER(A1:A9,B1:B9>0,C1:C9>0)"),1))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("SORT(A1:A9,1,1,FALSE,1)"),1))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("REGEXEXTRACT(A1,B1)"),1))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("REGEXEXTRACT(A1,""(a)"")"),1))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("REGEXREPLACE(A1,""a"",""$1"")"),1))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("STOCKHISTORY(A1)"),1))x",
      R"x(IFERROR(__xludf.DUMMYFUNCTION("SUM("),1))x",
  };
  for (const std::string& stored : kept) {
    const std::string got = formula_from_ooxml_with(stored, supported);
    EXPECT_EQ(got, formula_from_ooxml(stored)) << stored;
    EXPECT_NE(got.find("DUMMYFUNCTION"), std::string::npos) << got;
  }

  struct Case {
    const char* stored;
    const char* text;
  };
  const Case restored[] = {
      {R"x(IFERROR(__xludf.DUMMYFUNCTION("REGEXEXTRACT(A1,""a+"")"),1))x", R"x(REGEXEXTRACT(A1,"a+"))x"},
      {R"x(IFERROR(__xludf.DUMMYFUNCTION("FILTER(A1:A9,B1:B9>0)"),1))x", "FILTER(A1:A9,B1:B9>0)"},
      {R"x(iferror(__XLUDF.dummyfunction("=A1"),1))x", "A1"},
      // A hidden operation inside a larger formula keeps its grouping.
      {R"x(1+IFERROR(__xludf.DUMMYFUNCTION("A1*2"),4))x", "1+(A1*2)"},
      {R"x(1+IFERROR(__xludf.DUMMYFUNCTION("SUM(A1)"),4))x", "1+SUM(A1)"},
  };
  for (const Case& c : restored) EXPECT_EQ(formula_from_ooxml_with(c.stored, supported), c.text) << c.stored;
}

TEST(FileFunctionName, KnowsTheListAndTheWorksheetPrefix) {
  EXPECT_EQ(file_function_name("xlookup"), "_xlfn.XLOOKUP");
  EXPECT_EQ(file_function_name("ACOT"), "_xlfn.ACOT");
  EXPECT_EQ(file_function_name("Z.TEST"), "_xlfn.Z.TEST");
  EXPECT_EQ(file_function_name("filter"), "_xlfn._xlws.FILTER");
  EXPECT_EQ(file_function_name("SORT"), "_xlfn._xlws.SORT");
  EXPECT_EQ(file_function_name("SUM"), std::nullopt);
  EXPECT_EQ(file_function_name("ANCHORARRAY"), std::nullopt);
  EXPECT_EQ(file_function_name("NETWORKDAYS.INTL"), std::nullopt);
  EXPECT_EQ(normalize_function_token("_XLFN._xlws.filter"), "FILTER");
  EXPECT_EQ(normalize_function_token("_xlfn._xlpm.f"), "F");
  EXPECT_EQ(normalize_function_token("_XLPM.f"), "_XLPM.F");
}

TEST(OoxmlUnits, ColumnWidthsRoundTripThroughPixels) {
  struct Case {
    float pixels;
    double width;
    float back;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0.07421875, 1},
      {10, 1.359375, 10},
      {12, 1.7109375, 12},
      {13, 1.8515625, 13},
      {64, 9.140625, 64},
      {100, 14.28125, 100},
      {1790, 255.64453125, 1785},
      {5000, 255.64453125, 1785},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(column_width_from_pixels(c.pixels), c.width) << c.pixels;
    EXPECT_EQ(column_width_to_pixels(c.width), c.back) << c.pixels;
  }
  EXPECT_EQ(column_width_from_pixels(-3), 0);
  EXPECT_EQ(column_width_from_pixels(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(column_width_to_pixels(8.43), 59);
  EXPECT_EQ(column_width_to_pixels(255), 1785);
  EXPECT_EQ(column_width_to_pixels(1e9), 1785);
  for (double bad :
       {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(column_width_to_pixels(bad), 0) << bad;
    EXPECT_EQ(row_height_to_pixels(bad), 0) << bad;
  }
}

TEST(OoxmlUnits, RowHeightsAndPoints) {
  EXPECT_EQ(row_height_to_pixels(15), 20);
  EXPECT_EQ(row_height_to_pixels(409.5), 546);
  EXPECT_EQ(row_height_to_pixels(1000), 546);
  EXPECT_EQ(points_from_pixels(20), 15);
  EXPECT_EQ(points_from_pixels(21), 15.75);
  EXPECT_EQ(points_from_pixels(27), 20.25);
  EXPECT_EQ(points_from_pixels(-4), 0);
}

TEST(OoxmlUnits, PaperSizes) {
  EXPECT_EQ(paper_size_code(" a4 "), 9u);
  EXPECT_EQ(paper_size_code("envelope #10"), 20u);
  EXPECT_EQ(paper_size_code("A6"), std::nullopt);
  EXPECT_EQ(paper_size_name(9), "A4");
  EXPECT_EQ(paper_size_name(34), "Envelope B5");
  for (std::uint32_t code : {0u, 2u, 10u, 35u}) EXPECT_EQ(paper_size_name(code), std::nullopt) << code;
}

}  // namespace
}  // namespace formula_text_test
}  // namespace tabloom::io::xlsx
