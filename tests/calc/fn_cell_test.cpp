// CELL: every info type, the short format codes, the section splitting and
// normalising behind them, file names, the defaults for a missing sheet and
// the failures.
#include "calc/fn_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_test_util.h"
#include "model/style.h"

namespace tabloom::calc {
namespace fn_cell_test {
namespace {

using namespace testing;

struct Case {
  const char* formula;
  Value expected;
};

model::StyleId intern_style(model::Workbook& wb, std::string_view code,
                            model::HAlign align = model::HAlign::General, bool locked = true) {
  model::Style s;
  s.num_fmt = model::NumFmt(code);
  s.align.h = align;
  s.protection.locked = locked;
  return wb.styles.intern(std::move(s));
}

void set_style(model::Workbook& wb, std::string_view a1, model::StyleId id) {
  const core::CellRef c = cell(a1);
  wb.sheet_mut(0)->set_style_at(c.row, c.col, id);
}

// The CELL("format") code of a cell formatted with `code`.
std::string format_of(std::string_view code) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  set_style(wb, "A1", intern_style(wb, code));
  const Value v = eval_at(wb, "=CELL(\"format\",A1)");
  return v.is_text() ? std::string(v.text_value()) : show(v);
}

TEST(CellFormatTest, CodesOfNumberFormats) {
  const std::pair<const char*, const char*> cases[] = {
      {"General", "G"},
      {"@", "G"},
      {"", "G"},
      {"  ", "G"},
      {"[Red]General", "G"},
      {"0", "F0"},
      {"0.00", "F2"},
      {"0.0#", "F1"},
      {"0.##", "F0"},
      {"#,##0", ",0"},
      {"#,##0.00", ",2"},
      {"#,##0.00_);(#,##0.00)", ",2"},
      {"$#,##0.00", "C2"},
      {"\"$\"#,##0", ",0"},  // the dollar sign is a quoted literal
      {"[$$-409]#,##0.00", ",2"},
      {"\\$0.0", "C1"},
      {"0%", "P0"},
      {"0.00%", "P2"},
      {"0.00%;(0.00%)", "P2-"},
      {"0%;\"(\"0%", "P0"},  // the parenthesis of the second section is quoted
      {"0.00E+00", "S2"},
      {"##0.0E+0", "S1"},
      {"[Red]0.00", "F2"},
      {"0.00;[Red]-0.00", "F2"},
      {"m/d/yyyy", "D4"},
      {"d-mmm-yy", "D1"},
      {"dd mmm yyyy", "D4"},  // month name but no "-"
      {"d-mmm", "D2"},
      {"mmm-yy", "D3"},
      {"mm/yyyy", "D4"},
      {"mm/dd", "D5"},
      {"h:mm AM/PM", "D7"},
      {"h:mm:ss AM/PM", "D8"},
      {"h:mm a/p", "D7"},
      {"h:mm", "D9"},
      {"h:mm:ss", "D10"},
      {"m/d/yyyy h:mm", "D11"},
      {"yyyy h", "D11"},
      {"[h]:mm:ss", "G"},
      {"[m]:ss", "G"},
      {"[S]", "G"},
      {"mm:ss", "F0"},  // minutes and seconds without hours fall through
      {"\"day\" 0", "F0"},
      {"0 \"kg\";;\"zero\"", "F0"},
      {"0\\;0%", "P0"},  // an escaped ";" does not start a section
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(format_of(code), expected) << code;
}

TEST(CellFormatTest, SplittingAndNormalising) {
  using Sections = std::vector<std::string>;
  EXPECT_EQ(split_format_sections(""), Sections{""});
  EXPECT_EQ(split_format_sections("0;(0);\"a;b\";[<0;1]@"), (Sections{"0", "(0)", "\"a;b\"", "[<0;1]@"}));
  EXPECT_EQ(split_format_sections("0\\;0;_;x*;"), (Sections{"0\\;0", "_;x*;"}));
  EXPECT_EQ(split_format_sections("0;;"), (Sections{"0", "", ""}));

  EXPECT_EQ(normalize_format_section("#,##0_)"), "#,##0)");
  EXPECT_EQ(normalize_format_section("[Red][<=100]0.0\"kg\""), "0.0");
  EXPECT_EQ(normalize_format_section("\\$* 0"), "$ 0");
  EXPECT_EQ(normalize_format_section("\"a\\\"0"), "");  // the escape inside quotes hides the quote
  EXPECT_EQ(normalize_format_section("[\\]]0"), "0");   // ... and inside brackets keeps nothing

  EXPECT_EQ(format_decimals("0.00"), 2u);
  EXPECT_EQ(format_decimals("0.0#"), 1u);
  EXPECT_EQ(format_decimals("0.##"), 0u);
  EXPECT_EQ(format_decimals("000"), 0u);
  EXPECT_EQ(format_decimals("0.000.0"), 3u);
}

class CellInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    put(wb, 0, "A1", num(5));
    put(wb, 0, "A2", txt("hello"));
    put_formula(wb, 0, "A3", "=\"\"", txt(""));
    put(wb, 0, "A4", boolean(true));
    put(wb, 0, "A5", err(CellError::Div0));
    put(wb, 0, "B1", txt("right"));
    set_style(wb, "B1", intern_style(wb, "General", model::HAlign::Right, false));
    put(wb, 0, "B2", txt("center"));
    set_style(wb, "B2", intern_style(wb, "(0)", model::HAlign::Center));
    put(wb, 0, "B3", txt("fill"));
    set_style(wb, "B3", intern_style(wb, "0;[Red]0", model::HAlign::Fill));
    put(wb, 0, "B4", txt("justify"));
    set_style(wb, "B4", intern_style(wb, "0;(0)", model::HAlign::Justify));
    put(wb, 0, "B5", num(1));
    set_style(wb, "B5", intern_style(wb, "#,##0_)", model::HAlign::Right));
    put(wb, 0, "B6", txt("left"));
    set_style(wb, "B6", intern_style(wb, "[Blue]0.00", model::HAlign::Left));
    model::Sheet& s = *wb.sheet_mut(0);
    s.cols[2].size = 100.0f;  // column C: 13.57 characters
    s.cols[3].size = 8.0f;    // column D: 0.67 characters
    s.cols[4].size = 64.5f;   // column E: 8.5 characters
    s.view_active = cell("C7");
  }
  Value eval(std::string_view formula, std::uint64_t sheet = 0) {
    return eval_at(wb, formula, "Z100", sheet);
  }

  model::Workbook wb = workbook_with_sheets({"Sheet1", "Other"});
};

TEST_F(CellInfoTest, InfoTypes) {
  const Case cases[] = {
      {"=CELL(\"address\",B3)", txt("$B$3")},
      {"=CELL(\"ADDRESS\",B3)", txt("$B$3")},
      {"=CELL(\"address\",B3:D9)", txt("$B$3")},
      {"=CELL(\"address\",XFD1048576)", txt("$XFD$1048576")},
      {"=CELL(\"address\",Other!AA10)", txt("$AA$10")},
      {"=CELL(\"row\",C7)", num(7)},
      {"=CELL(\"col\",C7)", num(3)},
      {"=CELL(\"Col\",(D2:E3,A1))", num(4)},
      {"=CELL(\"contents\",A1)", num(5)},
      {"=CELL(\"contents\",A2:A5)", txt("hello")},
      {"=CELL(\"contents\",A5)", err(CellError::Div0)},
      {"=CELL(\"contents\",Z1)", Value()},
      {"=CELL(\"type\",Z1)", txt("b")},
      {"=CELL(\"type\",A1)", txt("v")},
      {"=CELL(\"type\",A2)", txt("l")},
      {"=CELL(\"type\",A3)", txt("l")},
      {"=CELL(\"type\",A4)", txt("v")},
      {"=CELL(\"type\",A5)", txt("v")},
      {"=CELL(\"width\",A1)", num(8)},
      {"=CELL(\"width\",C1)", num(14)},
      {"=CELL(\"width\",D1)", num(1)},
      {"=CELL(\"width\",E1)", num(9)},  // half away from zero
      {"=CELL(\"sheetname\",A1)", txt("Sheet1")},
      {"=CELL(\"sheetname\",Other!A1)", txt("Other")},
      {"=CELL(\"filename\",A1)", txt("")},
      {"=CELL(\"protect\",A1)", num(1)},
      {"=CELL(\"protect\",B1)", num(0)},
      {"=CELL(\"format\",A1)", txt("G")},
      {"=CELL(\"format\",B5)", txt(",0")},
      {"=CELL(\"parentheses\",B2)", num(1)},
      {"=CELL(\"parentheses\",B4)", num(0)},  // only the first section counts
      {"=CELL(\"parentheses\",B5)", num(0)},  // only ")" remains of #,##0_)
      {"=CELL(\"color\",B3)", num(1)},
      {"=CELL(\"color\",B6)", num(1)},  // a colour on the only section
      {"=CELL(\"color\",B5)", num(0)},
      {"=CELL(\"color\",A1)", num(0)},
      {"=CELL(\"prefix\",B1)", txt("\"")},
      {"=CELL(\"prefix\",B2)", txt("^")},
      {"=CELL(\"prefix\",B3)", txt("\\")},
      {"=CELL(\"prefix\",B4)", txt("")},
      {"=CELL(\"prefix\",B6)", txt("'")},
      {"=CELL(\"prefix\",A2)", txt("'")},
      {"=CELL(\"prefix\",B5)", txt("")},  // not a text
      {"=CELL(\"prefix\",Z1)", txt("")},
  };
  for (const Case& c : cases) EXPECT_EQ(show(eval(c.formula)), show(c.expected)) << c.formula;
}

TEST_F(CellInfoTest, Failures) {
  const Case cases[] = {
      {"=CELL()", err(CellError::Value)},
      {"=CELL(\"bogus\",A1)", err(CellError::Value)},
      {"=CELL(\"row\",5)", err(CellError::Value)},
      {"=CELL(\"row\",1/0)", err(CellError::Value)},
      {"=CELL(\"row\",\"A1\")", err(CellError::Value)},
      {"=CELL(1/0,A1)", err(CellError::Div0)},
      {"=CELL({\"row\",\"bogus\"},B4)", num(4)},  // the first element decides
      {"=CELL(\"row\",A1,A2)", err(CellError::Value)},
      {"=CELL(,A1)", err(CellError::Value)},
  };
  for (const Case& c : cases) EXPECT_EQ(show(eval(c.formula)), show(c.expected)) << c.formula;
}

TEST_F(CellInfoTest, WithoutReferenceTheActiveCellOfTheActiveSheet) {
  EXPECT_EQ(eval("=CELL(\"address\")"), txt("$C$7"));
  EXPECT_EQ(eval("=CELL(\"row\")", 1), num(7));  // evaluated on another sheet
  EXPECT_EQ(eval("=CELL(\"sheetname\")", 1), txt("Sheet1"));
  wb.active_sheet = 1;
  wb.sheet_mut(1)->view_active = cell("B2");
  EXPECT_EQ(eval("=CELL(\"address\")"), txt("$B$2"));
  EXPECT_EQ(eval("=CELL(\"sheetname\")"), txt("Other"));
  wb.active_sheet = 7;  // no such sheet
  EXPECT_EQ(eval("=CELL(\"address\")"), err(CellError::Ref));
  EXPECT_EQ(eval("=CELL(\"bogus\")"), err(CellError::Ref));
}

TEST_F(CellInfoTest, FileNames) {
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
  EXPECT_EQ(eval("=CELL(\"filename\",Other!A1)"), txt("C:\\Data\\[Book.xlsx]Other"));
  EXPECT_EQ(cell_info_filename("C:\\Data\\Book.xlsx", std::nullopt), "C:\\Data\\[Book.xlsx]");
  EXPECT_EQ(cell_info_filename(std::nullopt, "Sheet1"), "");
}

TEST_F(CellInfoTest, MissingSheetDefaults) {
  const core::CellRef at = cell("B1");
  EXPECT_FALSE(cell_is_locked(nullptr, wb, at));
  EXPECT_EQ(cell_halign(nullptr, wb, at), model::HAlign::General);
  EXPECT_EQ(cell_number_format(nullptr, wb, at), "");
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
