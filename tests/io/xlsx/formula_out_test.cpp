// Formula text written to workbook files: prefixes of newer functions and
// parameters, operators as reserved calls, table names, legacy implicit
// intersections and the prefixes a read file used.
#include "io/xlsx/write/internal/formula_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/ast.h"
#include "io/xlsx/formula_text.h"
#include "model/table.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
namespace formula_out_test {
namespace {

struct Case {
  std::string program;
  std::string stored;
};

TEST(FormulaToOoxml, StoredSpellings) {
  const std::vector<Case> cases = {
      {"=SUM(A1:A3)", "SUM(A1:A3)"},
      {"XLOOKUP(A1,B1:B9,C1:C9)", "_xlfn.XLOOKUP(A1,B1:B9,C1:C9)"},
      {"filter(A1:A9,B1:B9>0)", "_xlfn._xlws.FILTER(A1:A9,B1:B9>0)"},
      {"SORTBY(A1:A9,B1:B9)", "_xlfn.SORTBY(A1:A9,B1:B9)"},
      {"NETWORKDAYS.INTL(A1,B1)", "NETWORKDAYS.INTL(A1,B1)"},
      {"@A1:A10", "_xlfn.SINGLE(A1:A10)"},
      {"A1#", "_xlfn.ANCHORARRAY(A1)"},
      {"A1:.A10", "_xlfn.TRIMRANGE(A1:A10,2,2)"},
      {"A1.:.A10", "_xlfn.TRIMRANGE(A1:A10,3,3)"},
      {"LET(x,1,y,x+1,x*y)", "_xlfn.LET(_xlpm.x,1,_xlpm.y,_xlpm.x+1,_xlpm.x*_xlpm.y)"},
      {"LET(f,LAMBDA(v,v*2),f(3))", "_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.v,_xlpm.v*2),_xlpm.F(3))"},
      {"LET(x,x+1,x)", "_xlfn.LET(_xlpm.x,x+1,_xlpm.x)"},
      {"LET(_xlpm.t1,1,_xlpm.t1+1)", "_xlfn.LET(_xlpm.t1,1,_xlpm.t1+1)"},
      {"\"_xlws._xlfn.X(\"&SEQUENCE(2)", "\"_xlws._xlfn.X(\"&_xlfn.SEQUENCE(2)"},
      {"SUM(", "SUM("},
      {"SUM(Sales)", "SUM(Sales)"},
  };
  for (const Case& c : cases) EXPECT_EQ(formula_to_ooxml(c.program), c.stored) << c.program;
}

TEST(FormulaToOoxml, StoredTextReadsBackAsTheProgramText) {
  for (std::string_view text :
       {"XLOOKUP(A1,B1:B9,C1:C9)", "LET(x,1,y,x+1,x*y)", "@A1:A10", "A1#", "FILTER(A1:A9,B1:B9>0)"}) {
    EXPECT_EQ(formula_from_ooxml(formula_to_ooxml(text)), text);
  }
}

model::Workbook workbook_with_table(bool data_rows) {
  model::Workbook workbook;
  model::Table table;
  table.name = "Sales";
  table.range = *core::RangeRef::parse_a1(data_rows ? "A1:B5" : "A1:B1");
  table.header_row = true;
  table.columns.resize(2);
  table.columns[0].name = "Region";
  table.columns[1].name = "Total";
  workbook.sheet_mut(0)->tables.push_back(table);
  return workbook;
}

std::string cell_text(const model::SavedFormula& formula, const model::Workbook& workbook) {
  std::string out;
  cell_formula_to_ooxml(formula, workbook, 0, out);
  return out;
}

TEST(CellFormulaToOoxml, BareTableNames) {
  const model::Workbook with_rows = workbook_with_table(true);
  EXPECT_EQ(cell_text(model::SavedFormula::from_text("SUM(Sales)"), with_rows), "SUM(Sales[])");
  EXPECT_EQ(cell_text(model::SavedFormula::from_text("SUM(Sheet1!Sales)"), with_rows), "SUM(Sheet1!Sales)");
  EXPECT_EQ(cell_text(model::SavedFormula::from_text("SUM(Sales)"), workbook_with_table(false)),
            "SUM(Sales)");
  model::Workbook named = with_rows;
  named.names.push_back(model::DefinedName{"sales", std::nullopt, "=Sheet1!$A$1", {}, false});
  EXPECT_EQ(cell_text(model::SavedFormula::from_text("SUM(Sales)"), named), "SUM(Sales)");
  EXPECT_EQ(cell_text(model::SavedFormula::from_text("Sales[@Total]*2"), with_rows),
            "Sales[[#This Row],[Total]]*2");
}

// A legacy formula is stored as it stands: stored without dynamic-array
// metadata, it reads back with implicit intersection, here and elsewhere.
// A formula filled from another shares its body's tree: it is written as
// the same formula standing alone would be, whatever it holds.
TEST(CellFormulaToOoxml, FilledFormulasAreWrittenAsTheirOwnText) {
  const model::Workbook with_rows = workbook_with_table(true);
  const std::pair<std::int64_t, std::int64_t> moves[] = {{0, 0}, {1, 0}, {0, 1}, {9999, 3}, {5, 0}};
  for (std::string_view text : {"A1*2", "$A1+B$2-$C$3", "SUM(B1:E1)/A1", "IF(A1>50,C1-B1,A1)", "XLOOKUP(A1,B1:B9,C1:C9)",
                                "SUM(Sales)+A1", "LET(x,A1,x*2)", "@A1:A10", "Sheet1!A1+'My Sheet'!B2", "A1:.A10",
                                "SUM(A:A,1:1)", "\"A1\"&B1"}) {
    const model::SavedFormula anchor = model::SavedFormula::from_text(text);
    for (const auto& [rows, cols] : moves) {
      const std::optional<model::SavedFormula> filled = anchor.moved_by(rows, cols);
      ASSERT_TRUE(filled.has_value()) << text;
      const model::SavedFormula alone = model::SavedFormula::from_text(filled->text());
      EXPECT_EQ(cell_text(*filled, with_rows), cell_text(alone, with_rows)) << text << " moved " << rows << "," << cols;
    }
  }
}

// The writer's escaped text of a formula: from the sheet's filled texts
// when they take it, else printed and escaped alone.
std::string written_text(FilledFormulaTexts& texts, const model::SavedFormula& formula,
                         const model::Workbook& workbook, bool& spliced) {
  std::string out = "<f>";
  spliced = texts.append_escaped(formula, out);
  if (!spliced) {
    std::string text;
    cell_formula_to_ooxml(formula, workbook, 0, text);
    package::push_xml_text_keeping_cr(out, text);
  }
  return out;
}

// Nine bodies filled together, interleaved as the formulas of a sheet's
// rows are met, each cell written from its body's escaped text: every cell
// is what its formula standing alone gives, escaped; the bodies that change
// in more than coordinates are left to the full path.
TEST(FilledFormulaTexts, EachCellIsEscapedAsItsOwnText) {
  const model::Workbook workbook = workbook_with_table(true);
  FilledFormulaTexts texts(workbook, 0);
  struct Body {
    std::string_view text;
    bool spliced;  // whether its moved cells are written from the body's text
  };
  const Body bodies[] = {
      {"A1*2", true},
      {"$A1+B$2-$C$3", true},
      {"IF(A1<>\"<&>\",C1-B1,\"a&b\"&A1)", true},
      {"SUM($A$1:D1)/'R&D <1>'!B2:C3", true},
      {"\"one\r\ntwo\"&A1&\"\r\"", true},
      {"SUM(A:A,1:1)+B1", false},
      {"SUM(Sales)+A1", false},
      {"XLOOKUP(A1,B1:B9,C1:C9)", false},
      {"LET(x,A1,x*2)", false},
  };
  const std::pair<std::int64_t, std::int64_t> moves[] = {{1, 0}, {0, 1}, {9999, 3}, {4, 7}, {2, 0}, {1048575, 16383}};
  std::size_t spliced_cells = 0;
  for (const auto& [rows, cols] : moves) {
    for (const Body& body : bodies) {
      const std::optional<model::SavedFormula> filled = model::SavedFormula::from_text(body.text).moved_by(rows, cols);
      if (!filled) continue;
      bool spliced = false;
      const std::string written = written_text(texts, *filled, workbook, spliced);
      std::string alone;
      cell_formula_to_ooxml(model::SavedFormula::from_text(filled->text()), workbook, 0, alone);
      std::string expected = "<f>";
      package::push_xml_text_keeping_cr(expected, alone);
      EXPECT_EQ(written, expected) << body.text << " moved " << rows << "," << cols;
      EXPECT_EQ(spliced, body.spliced) << body.text;
      if (spliced) ++spliced_cells;
    }
  }
  EXPECT_GE(spliced_cells, 20u);
  // The far corner, reached only by the first body.
  bool spliced = false;
  EXPECT_EQ(written_text(texts, *model::SavedFormula::from_text("A1*2").moved_by(1048575, 16383), workbook, spliced),
            "<f>XFD1048576*2");
  EXPECT_TRUE(spliced);
  // Formulas at their body's own place, and ones with recorded prefixes, are
  // never taken.
  EXPECT_FALSE(written_text(texts, model::SavedFormula::from_text("A1*2"), workbook, spliced).empty());
  EXPECT_FALSE(spliced);
  const model::SavedFormula prefixed = model::SavedFormula::from_text("FOO(A1)").with_file_functions(
      model::FileFunctions{{"FOO", {model::FileFunctionPrefix::Xlfn}}});
  EXPECT_EQ(written_text(texts, *prefixed.moved_by(1, 0), workbook, spliced), "<f>_xlfn.FOO(A2)");
  EXPECT_FALSE(spliced);
}

TEST(CellFormulaToOoxml, LegacyFormulasAreStoredAsTheyStand) {
  const std::vector<std::string> cases = {"A1:A10*2", "SUM(A1:A10*2)", "A1:A10", "INDEX(A1:B5,2,0)",
                                          "SUM(A1:A10)", "A1+B1", "MyName+1", "-(A1:A3)"};
  const model::Workbook workbook;
  for (const std::string& text : cases) {
    const model::SavedFormula formula = model::SavedFormula::from_text(text).with_legacy_implicit(true);
    EXPECT_EQ(cell_text(formula, workbook), text) << text;
  }
}

TEST(CellFormulaToOoxml, RecordedFilePrefixesComeBack) {
  const model::Workbook workbook;
  model::SavedFormula foo = model::SavedFormula::from_text("FOO(1)+FOO(2)");
  foo = foo.with_file_functions(model::FileFunctions{{"FOO", {model::FileFunctionPrefix::Xlfn}}});
  EXPECT_EQ(cell_text(foo, workbook), "_xlfn.FOO(1)+FOO(2)");
  model::SavedFormula filter = model::SavedFormula::from_text("FILTER(A1:A3,B1:B3)");
  filter = filter.with_file_functions(model::FileFunctions{{"FILTER", {std::nullopt}}});
  EXPECT_EQ(cell_text(filter, workbook), "FILTER(A1:A3,B1:B3)");
  const model::SavedFormula spilled_error = model::SavedFormula::from_expr(
      formula::Expr::unary(formula::UnaryOp::SpillRef, formula::Expr::error(core::CellError::Ref)));
  EXPECT_EQ(cell_text(spilled_error, workbook), "#REF!");
  model::SavedFormula unparsed = model::SavedFormula::from_text("SUM(");
  EXPECT_EQ(cell_text(unparsed, workbook), "SUM(");
}

}  // namespace
}  // namespace formula_out_test
}  // namespace tabloom::io::xlsx
