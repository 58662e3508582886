// Upkeep after an edit: row heights fitted to their text, AutoFilter ranges
// growing over rows filled below them and re-applied to the rows' hidden
// flags, and tables keeping column names and structured references in step
// with their header cells; each also once through the edit transaction.
#include "calc/state.h"
#include "engine/edit/edit_upkeep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/autofilter.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/tables_upkeep.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "functions/criteria.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/text_width.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace edit_upkeep_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

model::StyleId style_with(model::Workbook& wb, float size, bool wrap = false, bool bold = false,
                          std::string_view format = "General") {
  // Starts from style 0, the workbook's default, so that only the given properties differ.
  // Interning returns the id under which the workbook knows this style, and that id is valid for
  // this workbook only.
  model::Style st = wb.styles.get(0);
  st.font.size = size;
  st.font.bold = bold;
  st.align.wrap = wrap;
  st.num_fmt = model::NumFmt(format);
  return wb.styles.intern(st);
}

// Writes a value with exactly the given style. Leaving the style out puts the cell back to style
// 0, so a test that needs formatting on an existing cell applies it after this call.
void put(model::Workbook& wb, std::string_view a1, Value v, model::StyleId style = 0, std::size_t sheet = 0) {
  const CellRef c = at(a1);
  model::Cell cell = model::Cell::from_value(std::move(v));
  cell.style = style;
  wb.sheet_mut(sheet)->set_cell(c.row, c.col, std::move(cell));
}

void put_formula(model::Workbook& wb, std::string_view a1, std::string_view text, std::size_t sheet = 0) {
  const CellRef c = at(a1);
  wb.sheet_mut(sheet)->set_cell(c.row, c.col,
                                model::Cell::with_formula(model::SavedFormula::from_text(text)));
}

std::string formula_at(const model::Workbook& wb, std::string_view a1, std::size_t sheet = 0) {
  const std::optional<model::CellView> c = wb.sheet(sheet)->cell(at(a1));
  return c && c->has_formula() ? c->formula()->text() : "<none>";
}

model::TableColumn column_named(std::string name) {
  model::TableColumn c;
  c.name = std::move(name);
  return c;
}

JsonValue cell_input(std::string_view cell, std::string_view input) {
  JsonValue p = JsonValue::object();
  p.set("cell", std::string(cell));
  p.set("input", std::string(input));
  return p;
}

// ---------------------------------------------------------------- text width

TEST(TextWidth, EstimatesFromCharacterClasses) {
  // At 11 points one em is 11 * 96 / 72 = 14.67 pixels. "Ab" takes 0.65 + 0.52 = 1.17 em, which
  // gives 17.16; bold text is 7 percent wider.
  EXPECT_NEAR(model::estimate_text_width("Ab", 11, false), 17.16f, 1e-4);
  EXPECT_NEAR(model::estimate_text_width("Ab", 11, true), 17.16f * 1.07f, 1e-4);
  EXPECT_EQ(model::estimate_text_width("", 11, false), 0.0f);
  struct Case {
    char32_t cp;
    float ems;
  };
  // The table samples each width class, including characters that take no room, such as the
  // zero-width space U+200B, the Arabic mark U+0651 and the soft hyphen U+00AD, and the very wide
  // ligature U+FDFD at 11 em.
  const Case cases[] = {
      {U' ', 0.38f},  {U'I', 0.38f},  {U't', 0.38f},  {U'l', 0.28f},   {U'|', 0.28f},   {U'M', 0.85f},
      {U'w', 0.85f},  {U'Q', 0.65f},  {U'7', 0.56f},  {U'a', 0.52f},   {U'~', 0.52f},   {0x00E9, 1.0f},
      {0x4E2D, 1.0f}, {0x200B, 0.0f}, {0x0651, 0.0f}, {0x0663, 0.56f}, {0x0628, 0.48f}, {0xFDFD, 11.0f},
      {0xFD45, 1.6f}, {0xFDFA, 1.2f}, {0xFEFF, 0.0f}, {0x00AD, 0.0f},  {0xFE71, 0.48f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model::glyph_em_width(c.cp), c.ems) << std::hex << std::uint32_t(c.cp);
  // Multi-byte characters count once each.
  EXPECT_NEAR(model::estimate_text_width("\xE4\xB8\xAD\xE6\x96\x87", 12, false), 2 * 12 * 96.0f / 72.0f,
              1e-4);
}

// ---------------------------------------------------------------- row heights

struct RowCase {
  const char* name;
  Value value;
  float size;
  bool wrap;
  bool bold;
  const char* format;
  float col_width;
  float default_height;
  // Empty when the row should end up without a fitted size, so that the sheet's default height
  // applies.
  std::optional<float> expected;
};

TEST(FitRowHeight, HeightsFromTextLinesFontsAndWrapping) {
  const std::string twenty_a(20, 'a');
  std::string hundred_lines;
  for (int i = 0; i < 100; ++i) hundred_lines += "x\n";
  // The line-break cases follow one sum: at 11 points a line adds 18 and the row 5 more, so two
  // lines give 41, three 59 and four 77. A single line of a larger font scales the default height
  // instead, as 20 * 14 / 11 = 25.45. Results above 546 are cut to 546, since 20 * 409 / 11 would
  // be about 744.
  const RowCase cases[] = {
      {"three lines", Value::text("a\nb\nc"), 11, false, false, "General", 64, 20, 59.0f},
      {"two lines with CR LF", Value::text("a\r\nb"), 11, false, false, "General", 64, 20, 41.0f},
      {"plain text", Value::text("abc"), 11, false, false, "General", 64, 20, std::nullopt},
      {"font 12", Value::text("abc"), 12, false, false, "General", 64, 20, 22.0f},
      {"font 14", Value::text("abc"), 14, false, false, "General", 64, 20, 20.0f * 14 / 11},
      {"huge font capped", Value::text("abc"), 409, false, false, "General", 64, 20, 546.0f},
      {"many lines capped", Value::text(hundred_lines), 11, false, false, "General", 64, 20, 546.0f},
      {"wrapped in a narrow column", Value::text(twenty_a), 11, true, false, "General", 64, 20, 59.0f},
      {"wrapped in a wide column", Value::text(twenty_a), 11, true, false, "General", 200, 20, std::nullopt},
      {"wrapped, regular", Value::text(twenty_a), 11, true, false, "General", 86, 20, 41.0f},
      {"wrapped, bold is wider", Value::text(twenty_a), 11, true, true, "General", 86, 20, 59.0f},
      {"formatted number wraps by its shown text", Value::number(1234567.891), 11, true, false, "0.000000",
       40, 20, 77.0f},
      {"General number wraps less", Value::number(1234567.891), 11, true, false, "General", 40, 20, 59.0f},
      {"taller default, font 14", Value::text("abc"), 14, false, false, "General", 64, 30, 30.0f * 14 / 11},
      {"taller default, plain", Value::text("abc"), 11, false, false, "General", 64, 30, std::nullopt},
      {"styled blank cell, font 14", Value(), 14, false, false, "General", 64, 20, 20.0f * 14 / 11},
      {"styled blank cell that wraps", Value(), 11, true, false, "General", 64, 20, std::nullopt},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb;
    const model::StyleId style = style_with(wb, c.size, c.wrap, c.bold, c.format);
    model::Sheet& sheet = *wb.sheet_mut(0);
    sheet.default_row_height = c.default_height;
    // Twenty letters "a" are 20 * 0.52 * 14.67 = 152.5 pixels wide. They fit on one line in a
    // column of 200, need two in one of 86 and three in one of 64. Bold makes them 163.2, which
    // would still be two lines of a full 86, so the three lines expected there show that text gets
    // less than the whole column width.
    sheet.cols[0].size = c.col_width;
    put(wb, "A1", c.value, style);
    // An old fitted size is replaced or cleared.
    wb.sheet_mut(0)->rows[0].size = 99.0f;
    fit_row_height(wb, 0, 0);
    const model::LineMap& rows = wb.sheet(0)->rows;
    // The stale size 99 was the record's only content, so the whole record has to disappear and
    // not just its size.
    if (!c.expected) {
      EXPECT_EQ(rows.count(0), 0u);
      continue;
    }
    ASSERT_EQ(rows.count(0), 1u);
    ASSERT_TRUE(rows.at(0).size.has_value());
    EXPECT_NEAR(*rows.at(0).size, *c.expected, 1e-3);
  }
}

TEST(FitRowHeight, TallestCellWinsAndRecordsKeepTheirOtherFields) {
  // Row 3 holds texts of two, three and one lines, and the three-line cell in the middle decides
  // the height: 3 * 18 + 5 = 59. The order of the columns does not matter.
  model::Workbook wb;
  put(wb, "A3", Value::text("a\nb"));
  put(wb, "C3", Value::text("a\nb\nc"));
  put(wb, "E3", Value::text("plain"));
  wb.sheet_mut(0)->rows[2].hidden = true;
  fit_row_height(wb, 0, 2);
  EXPECT_EQ(wb.sheet(0)->rows.at(2).size, 59.0f);
  EXPECT_TRUE(wb.sheet(0)->rows.at(2).hidden);

  // Back to plain content: the size goes, the hidden record stays.
  put(wb, "A3", Value::text("x"));
  put(wb, "C3", Value::text("y"));
  fit_row_height(wb, 0, 2);
  ASSERT_EQ(wb.sheet(0)->rows.count(2), 1u);
  // Clearing the size must not erase the record here, because it still says that the row is
  // hidden. Compare the cases above, where a record left with nothing in it is removed.
  EXPECT_FALSE(wb.sheet(0)->rows.at(2).size.has_value());
  EXPECT_TRUE(wb.sheet(0)->rows.at(2).hidden);
}

TEST(FitRowHeight, CustomRowsAndMissingSheetsAreLeftAlone) {
  model::Workbook wb;
  put(wb, "A1", Value::text("a\nb\nc"));
  model::LineInfo custom;
  custom.size = 30.0f;
  // A custom height was set on purpose, so three lines of text, which would need 59, leave the 30
  // alone and the whole record is unchanged.
  custom.custom = true;
  wb.sheet_mut(0)->rows[0] = custom;
  fit_row_height(wb, 0, 0);
  EXPECT_EQ(wb.sheet(0)->rows.at(0), custom);
  // Sheet 7 does not exist, and kMaxRows is one past the last valid row index. Both calls have to
  // return without doing anything.
  fit_row_height(wb, 7, 0);
  fit_row_height(wb, 0, core::kMaxRows);
}

TEST(FitRowHeight, AnUnchangedRowLeavesTheSheetShared) {
  model::Workbook wb;
  put(wb, "A1", Value::text("plain"));
  put(wb, "A2", Value::text("a\nb\nc"));
  // Row 2 gets its height before the duplicate is taken. The two fits after it therefore find one
  // row that needs no size and one that already has the right size.
  fit_row_height(wb, 0, 1);
  const model::Workbook copy = wb.duplicate();
  fit_row_height(wb, 0, 0);
  fit_row_height(wb, 0, 1);
  // Compares the sheet's block with the one in the duplicate, which shows that a fit with nothing
  // to change does not write to the sheet.
  EXPECT_EQ(wb.sheets[0], copy.sheets[0]);
}

TEST(FitRowHeight, ASheetShowingFormulasFitsTheFormulaText) {
  model::Workbook wb;
  const model::StyleId wrap = style_with(wb, 11, true);
  wb.sheet_mut(0)->cols[0].size = 40.0f;
  // The value has ten digits and the formula text about three times as many characters. In a
  // column of 40 the value already wraps, at about 10 * 0.56 * 14.67 = 82 pixels, so the row has a
  // size to read before formulas are shown.
  model::Cell cell =
      model::Cell::with_formula(model::SavedFormula::from_text("SUM(1111111111,2222222222,3333)"));
  cell.value = Value::number(3333336666);
  cell.style = wrap;
  wb.sheet_mut(0)->set_cell(0, 0, cell);
  fit_row_height(wb, 0, 0);
  const float value_height = *wb.sheet(0)->rows.at(0).size;
  wb.sheet_mut(0)->show_formulas = true;
  fit_row_height(wb, 0, 0);
  EXPECT_GT(*wb.sheet(0)->rows.at(0).size, value_height);
}

// ---------------------------------------------------------------- custom conditions

TEST(CustomFilter, Conditions) {
  struct Case {
    Value value;
    const char* shown;
    const char* op;
    const char* operand;
    bool expected;
  };
  // With a numeric operand, text fails the order comparisons in both directions and passes only
  // "<>". An operand that is not a number, such as "b", is compared as text, so 5 is less than
  // "b". The number 10 shown as "10.00" still equals "10". An operator that is not recognised lets
  // the row pass, and operators are case-sensitive: "BeginsWith" is not "beginsWith".
  const Case cases[] = {
      {Value::number(11), "11", ">", "10", true},
      {Value::number(9), "9", ">", "10", false},
      {Value::text("abc"), "abc", ">", "10", false},
      {Value::text("abc"), "abc", "<=", "10", false},
      {Value::text("abc"), "abc", "<>", "10", true},
      {Value::text("Apple"), "Apple", "=", "a*", true},
      {Value::text("a"), "a", "=", "a*", true},
      {Value::text("banana"), "banana", "=", "a*", false},
      {Value::text("banana"), "banana", "<>", "a*", true},
      {Value::text("bat"), "bat", "=", "B?T", true},
      {Value::text("a*b"), "a*b", "=", "a~*b", true},
      {Value::text("axb"), "axb", "=", "a~*b", false},
      {Value::text("10"), "10", "=", "10", true},
      {Value::number(10), "10.00", "=", "10", true},
      {Value::number(5), "5.00", "<=", "5", true},
      {Value::number(5), "5.00", ">=", "6", false},
      {Value::number(5), "5", "<", "b", true},
      {Value(), "", "<>", "", false},
      {Value::text("x"), "x", "<>", "", true},
      {Value::text("apple"), "apple", "beginsWith", "AP", true},
      {Value::text("apple"), "apple", "endsWith", "LE", true},
      {Value::text("apple"), "apple", "contains", "PP", true},
      {Value::text("apple"), "apple", "notContains", "pp", false},
      {Value::text("\xC3\x84pfel"), "\xC3\x84pfel", "beginsWith", "\xC3\xA4p", true},
      {Value::number(3), "3", "between", "x", true},
      {Value::number(3), "3", "BeginsWith", "4", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(custom_filter_matches(c.value, c.shown, c.op, c.operand), c.expected)
        << c.shown << " " << c.op << " " << c.operand;
  }
}

// A filter's "=" with wildcards and the criteria functions read "~", "*" and
// "?" by one rule: "~" makes a following "*", "?" or "~" literal and is
// itself before anything else, and letters match by their first lower-case
// character. The filter used to drop every "~" and lower-case whole texts.
TEST(CustomFilter, WildcardsFollowTheCriteriaRule) {
  struct Case {
    const char* pattern;
    const char* text;
    bool expected;
  };
  // "~~?" reads as a literal "~" and then exactly one character, so it takes "~?" but not "~~x",
  // which has two characters after the first "~". In the case with the dotted capital I, U+0130,
  // lower-casing gives "i" and a combining dot; only the "i" is compared, so "istanbul" matches.
  const Case cases[] = {
      {"a~*b", "a*b", true},
      {"a~*b", "axb", false},
      {"~?*", "?x", true},
      {"a~x*", "a~xyz", true},
      {"a~x*", "axyz", false},
      {"~~*", "~*", true},
      {"~~*", "~a", true},
      {"~~*", "a~", false},
      {"~~?", "~~x", false},
      {"~~?", "~?", true},
      {"*~", "ab~", true},
      {"*~", "ab", false},
      {"B?T", "bat", true},
      {"\xC4\xB0*", "istanbul", true},
      {"*\xC3\x84*", "b\xC3\xA4r", true},
  };
  for (const Case& c : cases) {
    // Each pattern goes through the matcher of the criteria functions and through the filter, so a
    // difference between the two shows as a failure in one of them. For these texts "<>" has to be
    // the exact opposite of "=".
    EXPECT_EQ(functions::wildcard_text_match(c.pattern, c.text), c.expected) << c.pattern << " " << c.text;
    EXPECT_EQ(custom_filter_matches(Value::text(c.text), c.text, "=", c.pattern), c.expected)
        << c.pattern << " " << c.text;
    EXPECT_EQ(custom_filter_matches(Value::text(c.text), c.text, "<>", c.pattern), !c.expected)
        << c.pattern << " " << c.text;
  }
}

// ---------------------------------------------------------------- re-filtering

class RefilterTest : public ::testing::Test {
 protected:
  model::Workbook wb;

  // Column A from A2 down, under an AutoFilter on A1 to the last value (and
  // column B when given).
  void column(std::vector<Value> a, std::vector<Value> b = {}) {
    put(wb, "A1", Value::text("head"));
    for (std::size_t i = 0; i < a.size(); ++i) put(wb, "A" + std::to_string(i + 2), a[i]);
    for (std::size_t i = 0; i < b.size(); ++i) put(wb, "B" + std::to_string(i + 2), b[i]);
    model::AutoFilter f;
    // Row 0 is the header, so the last data row has the index a.size(). The range is sized by the
    // first list alone; a longer second list would put values below the filter.
    f.range = RangeRef::make(0, 0, static_cast<std::uint32_t>(a.size()), b.empty() ? 0 : 1);
    wb.sheet_mut(0)->autofilter = f;
  }
  void filter(std::uint32_t offset, model::FilterCriterion c) {
    // The offset counts columns from the left edge of the filter's range, not from column A of the
    // sheet. column() has to run first, because it creates the AutoFilter that this call adds to.
    wb.sheet_mut(0)->autofilter->criteria.emplace_back(offset, std::move(c));
  }
  // 'v' visible, 'h' hidden, for the data rows.
  std::string after_refresh() {
    // Applies the filter first and then reads the flags, so each call also tests a refresh on top
    // of the state left by the previous one. The header row is left out of the answer.
    refresh_autofilter(wb, 0);
    std::string out;
    const RangeRef r = wb.sheet(0)->autofilter->range;
    for (std::uint32_t row = r.start.row + 1; row <= r.end.row; ++row)
      out += wb.sheet(0)->row_hidden(row) ? 'h' : 'v';
    return out;
  }
};

model::ValuesFilter values(std::vector<std::string> texts, bool blanks = false) {
  model::ValuesFilter f;
  f.values = std::move(texts);
  f.blanks = blanks;
  return f;
}

TEST_F(RefilterTest, ValuesIgnoreAsciiCaseOnly) {
  column({Value::text("Apple"), Value::text("APPLE"), Value::text("\xC3\x84pple"), Value::text("pear"),
          Value()});
  // Both spellings of Apple match the lower-case value. The blank last row is hidden because
  // values() leaves blanks off unless it is asked for them.
  filter(0, values({"apple"}));
  EXPECT_EQ(after_refresh(), "vvhhh");
}

TEST_F(RefilterTest, ValuesMatchTheShownOrTheOwnText) {
  column({Value::number(1), Value::number(2), Value::number(1000)});
  const model::StyleId one_decimal = style_with(wb, 11, false, false, "0.0");
  const model::StyleId grouped = style_with(wb, 11, false, false, "#,##0.00");
  wb.sheet_mut(0)->set_style_at(1, 0, one_decimal);
  wb.sheet_mut(0)->set_style_at(2, 0, one_decimal);
  wb.sheet_mut(0)->set_style_at(3, 0, grouped);
  // The first cell shows "1.0" but its own text is "1", which is in the list. The third has the
  // own text "1000" and matches through its shown text "1,000.00". The 2 matches neither way.
  filter(0, values({"1", "1,000.00"}));
  EXPECT_EQ(after_refresh(), "vhv");
}

TEST_F(RefilterTest, BlanksAreKeptOnlyWhenAsked) {
  column({Value::text("x"), Value(), Value::text("y")});
  // The value list is empty, so the blank cell is the only one that can pass.
  filter(0, values({}, true));
  EXPECT_EQ(after_refresh(), "hvh");
}

TEST_F(RefilterTest, DateGroupsMatchDateCellsOnly) {
  // 45292 is 2024-01-01; shown as a date, in General and as a time.
  column({Value::number(45292), Value::number(45292), Value::number(45292), Value::number(45323)});
  // The first and last cells are dates, the second keeps the General format and the third shows a
  // time. The fourth value, 45323, is 2024-02-01, a date in the wrong month.
  wb.sheet_mut(0)->set_style_at(1, 0, style_with(wb, 11, false, false, "yyyy-mm-dd"));
  wb.sheet_mut(0)->set_style_at(3, 0, style_with(wb, 11, false, false, "h:mm"));
  wb.sheet_mut(0)->set_style_at(4, 0, style_with(wb, 11, false, false, "yyyy-mm-dd"));
  model::ValuesFilter by_month;
  // The group covers January 2024. The second and third cells hold the same number as the first,
  // yet they are hidden because their formats do not show a date.
  by_month.dates.push_back(model::DateGroupItem{model::DateGrouping::Month, 2024, 1});
  filter(0, by_month);
  EXPECT_EQ(after_refresh(), "vhhh");

  // Criteria add up, so the month group has to go before the next one is tried on its own.
  wb.sheet_mut(0)->autofilter->criteria.clear();
  filter(0, values({"2024-01-01"}));
  EXPECT_EQ(after_refresh(), "vhhh");
  wb.sheet_mut(0)->autofilter->criteria.clear();
  // The number's own text is the same under each of the three formats, so all three cells holding
  // 45292 pass here and only the February date is hidden.
  filter(0, values({"45292"}));
  EXPECT_EQ(after_refresh(), "vvvh");
}

TEST_F(RefilterTest, TopAndBottomItems) {
  struct Case {
    model::Top10Filter top;
    const char* expected;
  };
  // The values are 5, 9, 9, 7, 1. Twenty percent of five is one item, but both nines are kept
  // because ties at the limit pass. A count of 0 acts as 1 and gives the same rows. The bottom two
  // are 1 and 5, and a count larger than the list keeps all five.
  const Case cases[] = {
      {{false, false, 3}, "hvvvh"}, {{false, true, 20}, "hvvhh"},  {{false, false, 0}, "hvvhh"},
      {{true, false, 2}, "vhhhv"},  {{false, false, 99}, "vvvvv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Starts from an empty workbook in each round, so that neither hidden flags nor criteria carry
    // over from the previous case.
    wb = model::Workbook();
    column({Value::number(5), Value::number(9), Value::number(9), Value::number(7), Value::number(1)});
    filter(0, c.top);
    EXPECT_EQ(after_refresh(), c.expected);
  }
  wb = model::Workbook();
  column({Value::text("a"), Value::text("b")});
  // A column without numbers has no top items, so both text rows are hidden even though ten were
  // asked for.
  filter(0, model::Top10Filter{false, false, 10});
  EXPECT_EQ(after_refresh(), "hh");
}

TEST_F(RefilterTest, AboveAndBelowAverage) {
  // The average of 1, 2 and 3 is 2; the text does not count towards it. The row equal to the
  // average is hidden in both directions, as is the text row.
  column({Value::number(1), Value::number(2), Value::number(3), Value::text("x")});
  filter(0, model::AboveAverageFilter{true});
  EXPECT_EQ(after_refresh(), "hhvh");
  wb.sheet_mut(0)->autofilter->criteria[0].second = model::AboveAverageFilter{false};
  EXPECT_EQ(after_refresh(), "vhhh");
}

TEST_F(RefilterTest, EveryColumnMustPassAndColoursCompareExactly) {
  column({Value::text("x"), Value::text("x"), Value::text("y")},
         {Value::number(1), Value::number(2), Value::number(3)});
  model::Style red = wb.styles.get(0);
  red.fill.fg = model::Color::rgb(255, 0, 0);
  const model::StyleId red_id = wb.styles.intern(red);
  // Rows and columns count from zero, so the fill goes on B3 and B4. Column A passes rows 2 and 3,
  // the fill passes rows 3 and 4, and only row 3 satisfies both.
  wb.sheet_mut(0)->set_style_at(2, 1, red_id);
  wb.sheet_mut(0)->set_style_at(3, 1, red_id);
  filter(0, values({"x"}));
  filter(1, model::FillColorFilter{model::Color::rgb(255, 0, 0)});
  EXPECT_EQ(after_refresh(), "hvh");
}

TEST_F(RefilterTest, OutlineAndIconRowsKeepTheirState) {
  column({Value::text("x"), Value::text("x"), Value::text("x"), Value::text("y")});
  model::LineMap& rows = wb.sheet_mut(0)->rows;
  rows[1].hidden = true;  // by hand: shown again when it passes
  rows[2].hidden = true;  // by a collapsed outline group: stays hidden
  rows[2].outline_hidden = true;
  rows[3].hidden = true;
  // This flag also keeps a row hidden when its value passes the filter, although the row is not
  // marked as hidden by the outline.
  rows[3].outline_hidden_was_manual = true;
  filter(0, values({"x"}));
  EXPECT_EQ(after_refresh(), "vhhh");

  // An icon criterion never hides a row and leaves passing rows as they are.
  wb.sheet_mut(0)->autofilter->criteria.clear();
  filter(0, model::IconFilter{"3Arrows", 1});
  // The last row, hidden by the previous criterion, stays hidden: an icon criterion does not bring
  // rows back either.
  EXPECT_EQ(after_refresh(), "vhhh");
  wb.sheet_mut(0)->rows[1].hidden = true;
  EXPECT_EQ(after_refresh(), "hhhh");

  // Without criteria every row passes.
  wb.sheet_mut(0)->autofilter->criteria.clear();
  // The first and last rows were hidden only by hand or by a filter, so they come back. The two
  // rows tied to the outline stay hidden even with no criteria left.
  EXPECT_EQ(after_refresh(), "vhhv");
}

TEST_F(RefilterTest, NothingToChangeLeavesTheSheetShared) {
  column({Value::text("x"), Value::text("y")});
  filter(0, values({"x"}));
  // The first refresh hides the row with "y". The second one, after the duplicate is taken, finds
  // both flags already right and must leave the sheet block as it is.
  refresh_autofilter(wb, 0);
  const model::Workbook copy = wb.duplicate();
  refresh_autofilter(wb, 0);
  EXPECT_EQ(wb.sheets[0], copy.sheets[0]);
  refresh_autofilter(wb, 3);  // no such sheet
}

// ---------------------------------------------------------------- growth

TEST(ExtendAutofilter, GrowsOverFilledRowsRightBelow) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Value>> edits;
    const char* expected;
  };
  // Growth goes row by row. A11 extends the range to row 11, which makes B12 the next row below
  // it. In the gap case row 11 is empty, so the value in A12 is not reached.
  const Case cases[] = {
      {"two rows", {{"A11", Value::text("a")}, {"B12", Value::number(1)}}, "A1:C12"},
      {"column outside the filter", {{"D11", Value::text("a")}}, "A1:C10"},
      {"a cleared cell", {{"A11", Value()}}, "A1:C10"},
      {"a gap", {{"A12", Value::text("a")}}, "A1:C10"},
      {"inside the range", {{"A5", Value::text("a")}}, "A1:C10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb;
    wb.sheet_mut(0)->autofilter = model::AutoFilter{rng("A1:C10"), {}};
    std::vector<calc::CellKey> changed;
    for (const auto& [a1, v] : c.edits) {
      put(wb, a1, v);
      // The cell is reported as changed even when its new value is blank, so the cleared-cell case
      // shows that a change alone does not make the range grow.
      changed.push_back(calc::CellKey{0, at(a1).row, at(a1).col});
    }
    const std::vector<std::uint64_t> grown = extend_autofilter_ranges(wb, changed);
    EXPECT_EQ(wb.sheet(0)->autofilter->range.to_a1(), c.expected);
    EXPECT_EQ(grown.size(), std::string(c.expected) == "A1:C10" ? 0u : 1u);
  }
}

TEST(ExtendAutofilter, TableFiltersAndTheLastRowNeverGrowAndSheetsComeInOrder) {
  model::Workbook wb;
  for (const char* name : {"Two", "Three", "Four"}) wb.push_sheet(model::Sheet(name));
  model::Table table;
  table.name = "T";
  table.range = rng("A1:B5");
  // With a totals row the table covers A1:B5 while its filter ends at row 4. The filled A5 lies
  // right below the filter, but as the table's own row it must not be taken in.
  table.totals_row = true;
  table.columns = {column_named("a"), column_named("b")};
  wb.sheet_mut(0)->tables.push_back(table);
  wb.sheet_mut(0)->autofilter = model::AutoFilter{rng("A1:B4"), {}};  // the table's filter range
  wb.sheet_mut(1)->autofilter = model::AutoFilter{rng("A1:A2"), {}};
  // The corners are given in reverse order, and the range still has to come out as A1:A3 after it
  // grows.
  wb.sheet_mut(2)->autofilter = model::AutoFilter{rng("A2:A1"), {}};
  // This range already ends at the last row of the sheet, so there is no row below it to look at,
  // and going one further would leave the grid.
  wb.sheet_mut(3)->autofilter = model::AutoFilter{RangeRef::make(0, 0, core::kMaxRows - 1, 0), {}};
  std::vector<calc::CellKey> changed;
  // The sheets are listed backwards, and A5 before A3 within each, so the result must not depend
  // on the order of the changes. On sheets 1 and 2 the range takes row 3 and stops at the empty
  // row 4, so the filled A5 stays outside.
  for (std::size_t s : {2u, 1u, 0u}) {
    put(wb, "A5", Value::text("x"), 0, s);
    put(wb, "A3", Value::text("x"), 0, s);
    changed.push_back(calc::CellKey{s, 4, 0});
    changed.push_back(calc::CellKey{s, 2, 0});
  }
  wb.sheet_mut(3)->set_cell(core::kMaxRows - 1, 0, model::Cell::from_value(Value::number(1)));
  changed.push_back(calc::CellKey{3, core::kMaxRows - 1, 0});
  // The answer lists only the sheets whose range grew, in ascending order although the changes
  // arrived in descending order.
  EXPECT_EQ(extend_autofilter_ranges(wb, changed), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(wb.sheet(0)->autofilter->range.to_a1(), "A1:B4");
  EXPECT_EQ(wb.sheet(1)->autofilter->range.to_a1(), "A1:A3");
  EXPECT_EQ(wb.sheet(2)->autofilter->range.to_a1(), "A1:A3");
  EXPECT_EQ(wb.sheet(3)->autofilter->range, RangeRef::make(0, 0, core::kMaxRows - 1, 0));
}

// ---------------------------------------------------------------- tables

class TableUpkeepTest : public ::testing::Test {
 protected:
  model::Workbook wb;
  // Passed to sync_tables by reference and used both ways: set to true beforehand it makes the
  // call visit every header, and a rename that rewrites references sets it. It keeps its value
  // between calls within a test.
  bool structure = false;

  void SetUp() override {
    wb.push_sheet(model::Sheet("Other"));
    model::Table t;
    t.name = "Table1";
    t.range = rng("A1:C4");
    t.columns = {column_named("Sales"), column_named("Cost"), column_named("Tax")};
    // Besides the cells, the table itself holds two formulas that name a column: the column
    // formula of Cost and the custom total of Tax. Both have to follow a rename as well.
    t.columns[1].formula = "[@Sales]*2";
    t.columns[2].totals = model::TotalsFn::Custom;
    t.columns[2].totals_label = "=SUM(Table1[Sales])";
    wb.sheet_mut(0)->tables.push_back(t);
    put(wb, "A1", Value::text("Sales"));
    put(wb, "B1", Value::text("Cost"));
    put(wb, "C1", Value::text("Tax"));
    put(wb, "A2", Value::number(5));
    // This reference names no table. It belongs to Table1 only because B2 lies inside it, so a
    // rename has to take the cell's position into account.
    put_formula(wb, "B2", "[@Sales]*2");
    put_formula(wb, "E1", "SUM(Table1[Sales])");
    put_formula(wb, "E2", "SUM(Table1[[#Headers],[Sales]:[Cost]])");
    // Other is not the table being renamed, so this formula must keep its [Sales] although the
    // column name is the same.
    put_formula(wb, "E3", "SUM(Other[Sales])");
    put_formula(wb, "E4", "SUM(table1[SALES])");
    put_formula(wb, "A1", "SUM(Table1[Sales])", 1);
  }
  const model::Table& table() { return wb.sheet(0)->tables[0]; }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const model::TableColumn& c : table().columns) out.push_back(c.name);
    return out;
  }
  void edit(std::vector<std::pair<const char*, Value>> cells) {
    std::vector<calc::CellKey> changed;
    for (const auto& [a1, v] : cells) {
      put(wb, a1, v);
      changed.push_back(calc::CellKey{0, at(a1).row, at(a1).col});
    }
    // Only the cells passed in are reported as changed, so a header altered in some other way is
    // not part of this call's list.
    sync_tables(wb, changed, structure);
  }
};

TEST_F(TableUpkeepTest, RenamingAHeaderRenamesTheColumnInEveryFormula) {
  edit({{"A1", Value::text("Revenue")}});
  EXPECT_EQ(names(), (std::vector<std::string>{"Revenue", "Cost", "Tax"}));
  EXPECT_EQ(formula_at(wb, "E1"), "SUM(Table1[Revenue])");
  // Only the first end of the column span is renamed; the item specifier and the other end stay as
  // they were.
  EXPECT_EQ(formula_at(wb, "E2"), "SUM(Table1[[#Headers],[Revenue]:[Cost]])");
  EXPECT_EQ(formula_at(wb, "E3"), "SUM(Other[Sales])");
  // Table and column names are found without regard to letter case. The column takes its new
  // spelling, while the table name stays as it was typed.
  EXPECT_EQ(formula_at(wb, "E4"), "SUM(table1[Revenue])");
  EXPECT_EQ(formula_at(wb, "B2"), "[@Revenue]*2");
  EXPECT_EQ(formula_at(wb, "A1", 1), "SUM(Table1[Revenue])");
  EXPECT_EQ(table().columns[1].formula, "[@Revenue]*2");
  EXPECT_EQ(table().columns[2].totals_label, "=SUM(Table1[Revenue])");
  EXPECT_TRUE(structure);
}

TEST_F(TableUpkeepTest, ALetterCaseChangeRewritesNothing) {
  // Kept to compare after the edit. The other sheet has a formula that names the column, so an
  // unneeded rewrite would replace its block.
  const model::SheetBlock other = wb.sheets[1];
  edit({{"A1", Value::text("SALES")}});
  EXPECT_EQ(names()[0], "SALES");
  EXPECT_EQ(formula_at(wb, "E1"), "SUM(Table1[Sales])");
  EXPECT_EQ(wb.sheets[1], other);
  EXPECT_FALSE(structure);
}

TEST_F(TableUpkeepTest, BlankAndDuplicateHeadersGetUniqueNames) {
  edit({{"B1", Value()}});
  // An empty header takes the name "Column" with the column's position in the table, counted from
  // one, and the name is also written into the cell.
  EXPECT_EQ(names()[1], "Column2");
  EXPECT_EQ(wb.sheet(0)->value_at(0, 1), Value::text("Column2"));

  // Names are compared without regard to case. "sales" clashes with the untouched Sales in A1 and
  // becomes sales2; "Sales" in C1 then clashes with both Sales and sales2, so the first free
  // number is 3.
  edit({{"B1", Value::text("sales")}, {"C1", Value::text("Sales")}});
  EXPECT_EQ(names(), (std::vector<std::string>{"Sales", "sales2", "Sales3"}));
  EXPECT_EQ(wb.sheet(0)->value_at(0, 1), Value::text("sales2"));
  EXPECT_EQ(wb.sheet(0)->value_at(0, 2), Value::text("Sales3"));
  // The custom total of the renamed Tax column still names Sales.
  EXPECT_EQ(table().columns[2].totals_label, "=SUM(Table1[Sales])");
}

TEST_F(TableUpkeepTest, FormulasAndNumbersInHeadersBecomePlainText) {
  const model::StyleId bold = style_with(wb, 11, false, true);
  wb.sheet_mut(0)->set_style_at(0, 0, bold);
  // Puts a formula into the header without touching its bold style, which the conversion to text
  // has to keep too. The edit of B1 below does not list A1, so A1 is reported in a call of its
  // own.
  wb.sheet_mut(0)->set_cell_keep_style(0, 0,
                                       model::Cell::with_formula(model::SavedFormula::from_text("1+1")));
  edit({{"B1", Value::number(2023)}});
  std::vector<calc::CellKey> a1{calc::CellKey{0, 0, 0}};
  sync_tables(wb, a1, structure);
  // The header is named by the result of =1+1, and the number 2023 becomes the text "2023". Tax
  // was not touched and keeps its name.
  EXPECT_EQ(names(), (std::vector<std::string>{"2", "2023", "Tax"}));
  const std::optional<model::CellView> header = wb.sheet(0)->cell(0, 0);
  ASSERT_TRUE(header.has_value());
  EXPECT_FALSE(header->has_formula());
  EXPECT_EQ(header->value(), Value::text("2"));
  EXPECT_EQ(header->style(), bold);
  EXPECT_EQ(wb.sheet(0)->value_at(0, 1), Value::text("2023"));

  // A sheet that shows formulas names the column by the formula text.
  wb.sheet_mut(0)->show_formulas = true;
  wb.sheet_mut(0)->set_cell(0, 2, model::Cell::with_formula(model::SavedFormula::from_text("1+2")));
  std::vector<calc::CellKey> c1{calc::CellKey{0, 0, 2}};
  sync_tables(wb, c1, structure);
  // Now the name is what the cell shows, the formula with its equals sign, and not the result 3.
  EXPECT_EQ(names()[2], "=1+2");
}

TEST_F(TableUpkeepTest, EditsAwayFromHeadersChangeNothing) {
  // A header cell left inconsistent is only noticed when it is edited.
  wb.sheet_mut(0)->set_cell(0, 1, model::Cell::from_value(Value::number(7)));
  put(wb, "A2", Value::number(8));
  put(wb, "E1", Value::text("x"));
  const model::SheetBlock sheet = wb.sheets[0];
  // The keys are sheet, row and column: A2 is a data cell, E1 lies in the header's row but right
  // of the table, and the last key is B1 on the other sheet, the position of a header but on a
  // sheet without tables.
  const std::vector<calc::CellKey> changed{calc::CellKey{0, 1, 0}, calc::CellKey{0, 0, 4},
                                           calc::CellKey{1, 0, 1}};
  sync_tables(wb, changed, structure);
  EXPECT_EQ(wb.sheets[0], sheet);
  EXPECT_EQ(names()[1], "Cost");
  EXPECT_FALSE(structure);

  // A structure change revisits every header.
  structure = true;
  // The list of changes is empty, so the flag alone makes the call look at B1, rename the column
  // to "7" and turn the number into text.
  sync_tables(wb, {}, structure);
  EXPECT_EQ(names()[1], "7");
  EXPECT_EQ(wb.sheet(0)->value_at(0, 1), Value::text("7"));
  EXPECT_EQ(formula_at(wb, "E2"), "SUM(Table1[[#Headers],[Sales]:[7]])");

  // Without tables nothing is visited.
  model::Workbook plain;
  const model::SheetBlock only = plain.sheets[0];
  // Called without a change list or flag, which the defaults allow. The block of a workbook
  // without tables must come out unchanged.
  sync_tables(plain);
  EXPECT_EQ(plain.sheets[0], only);
}

TEST_F(TableUpkeepTest, ArrayFormulasKeepTheirExtent) {
  model::SavedFormula array = model::SavedFormula::from_text("Table1[Sales]*1");
  // The array's extent is stored beside the formula's text, so a rewrite that only built a new
  // formula from the changed text would lose G1:G3.
  array = array.with_array(rng("G1:G3"));
  wb.sheet_mut(0)->set_cell(0, 6, model::Cell::with_formula(array));
  edit({{"A1", Value::text("Revenue")}});
  const std::optional<model::CellView> g1 = wb.sheet(0)->cell(at("G1"));
  ASSERT_TRUE(g1 && g1->has_formula());
  EXPECT_EQ(g1->formula()->text(), "Table1[Revenue]*1");
  EXPECT_EQ(g1->formula()->array(), rng("G1:G3"));
}

// ---------------------------------------------------------------- through the edit transaction

class UpkeepThroughEditTest : public ::testing::Test {
 protected:
  Engine engine;
  // These tests need an open document, because cell.set runs the whole edit transaction and the
  // upkeep has to happen inside it, not through direct calls as in the tests above.
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Workbook& wb() { return *doc().workbook; }

  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    // Installs the changed workbook without an edit, so no upkeep runs on it: a filter set up here
    // has not hidden any rows until a command is run.
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  void set(std::string_view cell, std::string_view input) {
    CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", cell_input(cell, input));
    // A fatal assertion here only leaves this helper. The calling test goes on, so its later
    // checks may fail as well.
    ASSERT_TRUE(r.ok()) << r.error().text();
  }
};

TEST_F(UpkeepThroughEditTest, TypedLineBreaksFitTheRow) {
  set("B2", "a\nb\nc");
  ASSERT_EQ(wb().sheet(0)->rows.count(1), 1u);
  EXPECT_EQ(wb().sheet(0)->rows.at(1).size, 59.0f);
  set("B2", "plain");
  // One line of text needs no fitted height, and the record created for the three lines is
  // removed, not kept with an empty size.
  EXPECT_EQ(wb().sheet(0)->rows.count(1), 0u);
}

TEST_F(UpkeepThroughEditTest, AFilterGrowsAndIsReappliedAfterTyping) {
  prepare([](model::Workbook& w) {
    put(w, "A1", Value::text("name"));
    put(w, "A2", Value::text("x"));
    put(w, "A3", Value::text("y"));
    model::AutoFilter f{rng("A1:B3"), {}};
    // Only rows with "x" pass. Row 3 holds "y" but is not hidden yet, since the criterion is
    // stored without being applied.
    f.criteria.emplace_back(0, values({"x"}));
    w.sheet_mut(0)->autofilter = f;
  });
  set("A4", "y");
  EXPECT_EQ(wb().sheet(0)->autofilter->range.to_a1(), "A1:B4");
  EXPECT_FALSE(wb().sheet(0)->row_hidden(1));
  // Row 3 was inside the range all along. It is hidden now because growing the filter re-applies
  // it to all of its rows and not just to the new one.
  EXPECT_TRUE(wb().sheet(0)->row_hidden(2));
  EXPECT_TRUE(wb().sheet(0)->row_hidden(3));
  // Typing inside the range does not re-filter.
  set("A2", "y");
  EXPECT_FALSE(wb().sheet(0)->row_hidden(1));
}

TEST_F(UpkeepThroughEditTest, TypingOverAHeaderRenamesTheColumn) {
  prepare([](model::Workbook& w) {
    model::Table t;
    t.name = "Sales";
    t.range = rng("A1:A3");
    t.columns = {column_named("Amount")};
    w.sheet_mut(0)->tables.push_back(t);
    put(w, "A1", Value::text("Amount"));
    put(w, "A2", Value::number(2));
    put(w, "A3", Value::number(3));
    model::Cell sum = model::Cell::with_formula(model::SavedFormula::from_text("SUM(Sales[Amount])"));
    // The stored result, 2 + 3 = 5, is given by hand because prepare() only synchronises the
    // dependencies and does not calculate.
    sum.value = Value::number(5);
    w.sheet_mut(0)->set_cell(0, 3, sum);
  });
  set("A1", "Total");
  EXPECT_EQ(wb().sheet(0)->tables[0].columns[0].name, "Total");
  EXPECT_EQ(formula_at(wb(), "D1"), "SUM(Sales[Total])");
  set("A3", "10");
  // 2 + 10 = 12 shows that the renamed formula is still recalculated when a cell of its column
  // changes, so its dependencies survived the rewrite.
  EXPECT_EQ(wb().sheet(0)->value_at(0, 3), Value::number(12));
}

}  // namespace
}  // namespace edit_upkeep_test
}  // namespace tabloom::engine
