// CELL beyond the cases of cases/fn_cell.txt: the section splitting and
// normalising behind its short format codes, the active cell of the active
// sheet, file names and the defaults for a missing sheet.
#include "calc/internal/fn_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_test_util.h"
#include "case_workbooks.h"
#include "model/style.h"

namespace tabloom::calc {
namespace fn_cell_test {
namespace {

using namespace testing;

TEST(CellFormatTest, SplittingAndNormalising) {
  using Sections = std::vector<std::string>;
  // An empty code is one empty section, not an empty list.
  EXPECT_EQ(split_format_sections(""), Sections{""});
  // Semicolons inside quotes or brackets do not split.
  EXPECT_EQ(split_format_sections("0;(0);\"a;b\";[<0;1]@"), (Sections{"0", "(0)", "\"a;b\"", "[<0;1]@"}));
  // A backslash, an underscore and an asterisk each claim the character after them, so a semicolon
  // there is not a separator. Only the one after the second 0 splits.
  EXPECT_EQ(split_format_sections("0\\;0;_;x*;"), (Sections{"0\\;0", "_;x*;"}));
  // Trailing separators keep their empty sections: two semicolons, three sections.
  EXPECT_EQ(split_format_sections("0;;"), (Sections{"0", "", ""}));

  // The underscore goes but the character after it stays, and the same holds for the backslash and
  // the asterisk below.
  EXPECT_EQ(normalize_format_section("#,##0_)"), "#,##0)");
  // Bracketed parts and quoted text are dropped whole.
  EXPECT_EQ(normalize_format_section("[Red][<=100]0.0\"kg\""), "0.0");
  EXPECT_EQ(normalize_format_section("\\$* 0"), "$ 0");
  EXPECT_EQ(normalize_format_section("\"a\\\"0"), "");  // the escape inside quotes hides the quote
  EXPECT_EQ(normalize_format_section("[\\]]0"), "0");   // ... and inside brackets keeps nothing

  // Counts the zeros directly after the first point. A # is not counted, and a second point ends
  // the count, so 0.000.0 gives 3.
  EXPECT_EQ(format_decimals("0.00"), 2u);
  EXPECT_EQ(format_decimals("0.0#"), 1u);
  EXPECT_EQ(format_decimals("0.##"), 0u);
  EXPECT_EQ(format_decimals("000"), 0u);
  EXPECT_EQ(format_decimals("0.000.0"), 3u);
}

class CellInfoTest : public ::testing::Test {
 protected:
  // Reads the fixture's workbook at call time, so a test can change it between calls. The formula
  // stands at Z100, so an address of $C$7 can't be its own cell.
  Value eval(std::string_view formula, std::uint64_t sheet = 0) {
    return eval_at(wb, formula, "Z100", sheet);
  }

  model::Workbook wb = *case_workbook("cell_info");
};

TEST_F(CellInfoTest, WithoutReferenceTheActiveCellOfTheActiveSheet) {
  EXPECT_EQ(eval("=CELL(\"address\")"), txt("$C$7"));
  EXPECT_EQ(eval("=CELL(\"row\")", 1), num(7));  // evaluated on another sheet
  EXPECT_EQ(eval("=CELL(\"sheetname\")", 1), txt("Sheet1"));
  wb.active_sheet = 1;
  // Each sheet keeps its own active cell; active_sheet only picks which one CELL reads.
  wb.sheet_mut(1)->view_active = cell("B2");
  EXPECT_EQ(eval("=CELL(\"address\")"), txt("$B$2"));
  EXPECT_EQ(eval("=CELL(\"sheetname\")"), txt("Other"));
  wb.active_sheet = 7;  // no such sheet
  EXPECT_EQ(eval("=CELL(\"address\")"), err(CellError::Ref));
  // With no active sheet to read, even an unknown info type gives #REF!.
  EXPECT_EQ(eval("=CELL(\"bogus\")"), err(CellError::Ref));
}

TEST_F(CellInfoTest, FileNames) {
  // The brackets go around whatever follows the last separator, slash or backslash. A path that
  // ends in a separator has no file name and gives empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Data\\Book.xlsx", "C:\\Data\\[Book.xlsx]Sheet1"},
      {"Book.xlsx", "[Book.xlsx]Sheet1"},
      {"C:\\Book.xlsx", "C:\\[Book.xlsx]Sheet1"},
      {"/home/ann/Book.xlsx", "/home/ann/[Book.xlsx]Sheet1"},
      {"/Book.xlsx", "/[Book.xlsx]Sheet1"},
      {"C:\\Data\\", ""},
  };
  for (const auto& [path, expected] : cases) {
    wb.file_path = std::filesystem::path(path);
    EXPECT_EQ(eval("=CELL(\"filename\",A1)"), txt(expected)) << path;
  }
  wb.file_path = std::filesystem::path("C:\\Data\\Book.xlsx");
  // The sheet name comes from the reference, not from the sheet the formula is on.
  EXPECT_EQ(eval("=CELL(\"filename\",Other!A1)"), txt("C:\\Data\\[Book.xlsx]Other"));
  // Without a sheet the bracketed file name ends the text; without a path the result is empty,
  // even when a sheet is given.
  EXPECT_EQ(cell_info_filename("C:\\Data\\Book.xlsx", std::nullopt), "C:\\Data\\[Book.xlsx]");
  EXPECT_EQ(cell_info_filename(std::nullopt, "Sheet1"), "");
}

TEST_F(CellInfoTest, MissingSheetDefaults) {
  const core::CellRef at = cell("B1");
  // A null sheet is a valid argument for these readers: each one answers with a default instead of
  // reading a style.
  EXPECT_FALSE(cell_is_locked(nullptr, wb, at));
  EXPECT_EQ(cell_halign(nullptr, wb, at), model::HAlign::General);
  EXPECT_EQ(cell_number_format(nullptr, wb, at), "");
  // The empty format code of a missing sheet counts as General and gives "G".
  EXPECT_EQ(cell_format_code(cell_number_format(nullptr, wb, at)), "G");
  EXPECT_FALSE(cell_format_has_parentheses(nullptr, wb, at));
  EXPECT_EQ(cell_column_width(nullptr, wb, at), 8);
  // The same readers on the sheet see B1's style.
  const model::Sheet* sheet = wb.sheet(0);
  EXPECT_FALSE(cell_is_locked(sheet, wb, at));
  EXPECT_EQ(cell_halign(sheet, wb, at), model::HAlign::Right);
  EXPECT_TRUE(cell_format_has_parentheses(sheet, wb, cell("B2")));
  EXPECT_EQ(cell_column_width(sheet, wb, cell("C1")), 14);
}

}  // namespace
}  // namespace fn_cell_test
}  // namespace tabloom::calc
