// Chart series texts written as chart data sources: literals, references
// with their value caches, names, multi-level categories, and the checks
// on error-bar texts.
#include "io/xlsx/chart/internal/series_sources.h"

#include <gtest/gtest.h>

#include "io/xlsx/drawing/internal/drawing_color.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace {

using core::Value;

model::Sheet sheet_named(std::string name) {
  model::Sheet sheet;
  sheet.name = std::move(name);
  return sheet;
}

// Failing on a bad address ends only this helper, so the workbook is still returned, without that
// cell.
void put(model::Sheet& sheet, std::string_view a1, Value value) {
  const auto cell = core::CellRef::parse_a1(a1);
  ASSERT_TRUE(cell.has_value()) << a1;
  sheet.set_cell(cell->row, cell->col, model::Cell::from_value(std::move(value)));
}

// Sheet1: B2 1, B3 "x", B4 empty; A2:B4 two category columns; C2:C4 values.
// "My Data": a sheet whose name needs quotes.
model::Workbook chart_workbook() {
  model::Workbook workbook = model::Workbook::without_sheets();
  model::Sheet one = sheet_named("Sheet1");
  put(one, "B2", Value::number(1));
  put(one, "B3", Value::text("x"));
  // A3 is left empty on purpose for the tests: the outer category level then has points at 0 and 2
  // but none at 1.
  put(one, "A2", Value::text("North"));
  put(one, "A4", Value::text("South"));
  put(one, "C2", Value::number(10));
  put(one, "C3", Value::number(20));
  put(one, "C4", Value::number(30));
  // The last used row of the sheet, which decides where a whole-column reference is cut.
  put(one, "A10", Value::boolean(true));
  workbook.push_sheet(std::move(one));
  // Stays without cells at index 1. The sheet-level name "Local" further down refers to it by that
  // index.
  workbook.push_sheet(sheet_named("My Data"));
  model::Sheet rows = sheet_named("Rows");
  // Only the first of the three columns has an upper label, and column A is unused. The sheet's
  // index is 2.
  put(rows, "B1", Value::text("2024"));
  put(rows, "B2", Value::text("Q1"));
  put(rows, "C2", Value::text("Q2"));
  put(rows, "D2", Value::text("Q3"));
  workbook.push_sheet(std::move(rows));
  return workbook;
}

TEST(SeriesSources, NumberReferenceCachesOnlyNumbersAtTheirIndex) {
  const model::Workbook workbook = chart_workbook();
  // The range holds 1, "x" and an empty cell. The count covers all three, but only the number at
  // index 0 becomes a point.
  EXPECT_EQ(write_number_source("val", "Sheet1!$B$2:$B$4", workbook, 0),
            "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f><c:numCache><c:formatCode>General</c:formatCode>"
            "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numCache></c:numRef></c:val>");
}

TEST(SeriesSources, NumberLiteralsKeepTheIndexOfSkippedItems) {
  const model::Workbook workbook = chart_workbook();
  // The item that is not a number gets no point yet still takes up its index, so 2.5 is written at
  // 2 and not at 1. Spaces around the braces are ignored.
  EXPECT_EQ(write_number_source("val", " {1,abc,2.5} ", workbook, 0),
            "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
            "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>2.5</c:v></c:pt></c:numLit></c:val>");
  // Doubled braces and semicolons are read the same way as a plain list.
  EXPECT_EQ(write_number_source("yVal", "{{1;2}}", workbook, 0),
            "<c:yVal><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/>"
            "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit></c:yVal>");
  // Values that are absent still produce the element, with a count of 0 and no format code.
  EXPECT_EQ(write_number_source("val", std::nullopt, workbook, 0),
            "<c:val><c:numLit><c:ptCount val=\"0\"/></c:numLit></c:val>");
}

// A reference without a cache is no failure: its formula is still written, and just the cached
// points are left out.
TEST(SeriesSources, ReferencesThatCannotBeReadHaveNoCache) {
  model::Workbook workbook = chart_workbook();
  // A sheet that does not exist.
  EXPECT_EQ(write_number_source("val", "Nowhere!A1:A3", workbook, 0),
            "<c:val><c:numRef><c:f>Nowhere!A1:A3</c:f></c:numRef></c:val>");
  // Whole columns on an empty sheet are a million cells: above the cache limit.
  EXPECT_EQ(write_text_source("cat", "'My Data'!A:A", workbook, 0),
            "<c:cat><c:strRef><c:f>'My Data'!A:A</c:f></c:strRef></c:cat>");
}

TEST(SeriesSources, WholeColumnsAreCutAtTheUsedRange) {
  const model::Workbook workbook = chart_workbook();
  const auto values = series_ref_values(workbook, 0, "Sheet1!A:A");
  ASSERT_TRUE(values.has_value());
  // Rows 1 to 10, because A10 is the last used cell. The index is the row less one, so A2 is at 1
  // and A10 at 9.
  ASSERT_EQ(values->size(), 10u);
  EXPECT_EQ((*values)[1].text_value(), "North");
  EXPECT_TRUE((*values)[9].is_bool());
  // With no sheet in the text, the reference is read on the sheet whose index is passed, here
  // "Rows".
  const auto rows = series_ref_values(workbook, 2, "1:2");
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 8u);  // columns A to D of the third sheet, two rows
}

TEST(SeriesSources, TextCacheSkipsOnlyEmptyCells) {
  const model::Workbook workbook = chart_workbook();
  // The leading equals sign is dropped from the formula. Unlike the number cache, this one keeps
  // both 1 and "x" as text, and the empty B4 is counted without a point.
  EXPECT_EQ(write_text_source("tx", "=Sheet1!$B$2:$B$4", workbook, 0),
            "<c:tx><c:strRef><c:f>Sheet1!$B$2:$B$4</c:f><c:strCache><c:ptCount val=\"3\"/>"
            "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt "
            "idx=\"1\"><c:v>x</c:v></c:pt></c:strCache></c:strRef></c:tx>");
}

TEST(SeriesSources, TextLiteralsSplitOnQuotesAndSeparators) {
  struct Case {
    std::string_view inside;
    std::vector<std::string> items;
  };
  // Commas and semicolons both separate, except inside quotes. A doubled quote within quotes
  // stands for one, spaces around an item are trimmed, and empty input gives one empty item
  // instead of none.
  const Case cases[] = {
      {R"("a, b";c)", {"a, b", "c"}},
      {R"("say ""hi""", x)", {"say \"hi\"", "x"}},
      {"alpha , beta", {"alpha", "beta"}},
      {R"(  "q"  ,z)", {"q", "z"}},
      {"", {""}},
  };
  // The splitter takes the text between the braces, whereas write_text_source below takes it with
  // them.
  for (const Case& c : cases) EXPECT_EQ(split_text_literal(c.inside), c.items) << c.inside;

  const model::Workbook workbook = chart_workbook();
  EXPECT_EQ(write_text_source("cat", R"({"a, b";c})", workbook, 0),
            "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>a, b</c:v></c:pt>"
            "<c:pt idx=\"1\"><c:v>c</c:v></c:pt></c:strLit></c:cat>");
}

TEST(SeriesSources, CategoriesOfTwoColumnsBecomeTwoLevels) {
  const model::Workbook workbook = chart_workbook();
  // The level nearest the values is written first: column B, then column A. The empty A3 leaves a
  // gap, so South keeps index 2.
  EXPECT_EQ(write_category_source("Sheet1!$A$2:$B$4", "Sheet1!$C$2:$C$4", workbook, 0),
            "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$4</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
            "<c:lvl><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>x</c:v></c:pt></c:lvl>"
            "<c:lvl><c:pt idx=\"0\"><c:v>North</c:v></c:pt><c:pt idx=\"2\"><c:v>South</c:v></c:pt></c:lvl>"
            "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>");
  // One column of categories: plain text categories.
  const std::string single = write_category_source("Sheet1!$A$2:$A$4", "Sheet1!$C$2:$C$4", workbook, 0);
  EXPECT_TRUE(single.starts_with("<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$4</c:f><c:strCache>")) << single;
}

TEST(SeriesSources, CategoriesInRowsRunAlongColumns) {
  const model::Workbook workbook = chart_workbook();
  // The values run along a row, so columns B to D become the points and rows the levels, with row
  // 2 first as the nearer one. The cells of B3:D3 are empty; the range matters for its shape.
  const auto written = write_multilevel_categories("Rows!B1:D2", "Rows!B3:D3", workbook, 2);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written,
            "<c:cat><c:multiLvlStrRef><c:f>Rows!B1:D2</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
            "<c:lvl><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt><c:pt idx=\"1\"><c:v>Q2</c:v></c:pt>"
            "<c:pt idx=\"2\"><c:v>Q3</c:v></c:pt></c:lvl>"
            "<c:lvl><c:pt "
            "idx=\"0\"><c:v>2024</c:v></c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>");
  // A single row gives just one level, so there is nothing to nest and no result is returned.
  EXPECT_FALSE(write_multilevel_categories("Rows!B1:D1", "Rows!B3:D3", workbook, 2).has_value());
}

TEST(SeriesSources, NamesAreQualifiedByTheirSheet) {
  model::Workbook workbook = chart_workbook();
  // No sheet index makes this name valid for the whole workbook, while "Local" below belongs to
  // sheet 1.
  workbook.names.push_back(model::DefinedName{"Sales", std::nullopt, "Sheet1!$C$2:$C$4", {}, false});
  workbook.names.push_back(model::DefinedName{"Local", 1, "'My Data'!$A$1", {}, false});
  // Workbook names get the prefix [0]!, and so does an unknown name further down. A sheet-level
  // name gets its quoted sheet name, which is not added twice if the text already has it. Any
  // other formula loses only its equals sign.
  EXPECT_EQ(series_ref_formula(workbook, 0, "Sales"), "[0]!Sales");
  EXPECT_EQ(series_ref_formula(workbook, 1, "Local"), "'My Data'!Local");
  EXPECT_EQ(series_ref_formula(workbook, 0, "'My Data'!Local"), "'My Data'!Local");
  EXPECT_EQ(series_ref_formula(workbook, 0, "Unknown"), "[0]!Unknown");
  EXPECT_EQ(series_ref_formula(workbook, 0, "=SUM(Sheet1!A1:A2)"), "SUM(Sheet1!A1:A2)");
  EXPECT_TRUE(names_defined_name(workbook, 0, "Sales"));
  // A cell reference with a sheet is not taken for a name.
  EXPECT_FALSE(names_defined_name(workbook, 0, "Sheet1!A1"));
  // A series name that is a defined name: a reference element without cache.
  EXPECT_EQ(write_text_source("tx", "Sales", workbook, 0),
            "<c:tx><c:strRef><c:f>[0]!Sales</c:f></c:strRef></c:tx>");
}

TEST(SeriesSources, ErrorBarSourcesAreNumberListsOrReferences) {
  struct Case {
    std::string_view text;
    bool accepted;
  };
  // Percentages, exponents and quoted numbers count as numbers. One item that is not a number
  // rejects the entire list, as do an empty list and a function call.
  const Case cases[] = {
      {"{1, 2.5%, -3E2}", true},  {"{1,x}", false},      {"{}", false},
      {"Sheet1!$D$2:$D$9", true}, {"SUM(A1:A2)", false}, {" {\"1\";2} ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_error_bar_source(c.text), c.accepted) << c.text;
  // The two braces take the text two bytes past the limit.
  EXPECT_FALSE(is_error_bar_source("{" + std::string(kMaxErrorBarSourceBytes, '1') + "}"));
}

TEST(DrawingColors, ReadFirstColourElementAndWriteResolvedRgb) {
  auto color_of = [](std::string_view xml) {
    auto element = package::XmlElement::parse(xml);
    EXPECT_TRUE(element.ok()) << xml;
    return read_drawing_color(*element);
  };
  // The a: prefix makes no difference to the lookup, and the lumMod child leaves the colour as it
  // is: FF8000 comes back unchanged.
  EXPECT_EQ(
      color_of(
          R"(<a:solidFill xmlns:a="x"><a:srgbClr val="FF8000"><a:lumMod val="50000"/></a:srgbClr></a:solidFill>)"),
      model::Color::from_rgb_value(0xFF8000));
  // For a system colour the stored lastClr is what counts, not the name in val.
  EXPECT_EQ(color_of(R"(<solidFill><sysClr val="windowText" lastClr="112233"/></solidFill>)"),
            model::Color::from_rgb_value(0x112233));
  EXPECT_EQ(color_of(R"(<solidFill><schemeClr val="accent2"/></solidFill>)"), model::Color::theme(5, 0));
  EXPECT_EQ(color_of(R"(<solidFill><schemeClr val="tx1"/></solidFill>)"), model::Color::theme(1, 0));
  // The placeholder colour names no theme slot, so there is no colour to return; digits that are
  // not hexadecimal give none either.
  EXPECT_FALSE(color_of(R"(<solidFill><schemeClr val="phClr"/></solidFill>)").has_value());
  EXPECT_FALSE(color_of(R"(<solidFill><srgbClr val="zz"/></solidFill>)").has_value());

  const model::Theme theme = model::Theme::default_theme();
  // The digits are written in upper case and padded to two per channel, so 0a becomes 0A.
  EXPECT_EQ(rgb_hex_of_color(model::Color::from_rgb_value(0x0a0b0c), theme), "<a:srgbClr val=\"0A0B0C\"/>");
  // An automatic colour has no RGB value, so the caller gets no element text at all.
  EXPECT_FALSE(rgb_hex_of_color(model::Color::automatic(), theme).has_value());
  // The expected text is built from the theme's own resolved colour, so the test holds whatever
  // value the default theme gives this slot.
  const auto accent = model::Color::theme(4, 0).resolve(theme);
  ASSERT_TRUE(accent.has_value());
  // The text takes 25 characters and a terminator with two digits per channel, so 32 bytes are
  // enough.
  char expected[32];
  std::snprintf(expected, sizeof expected, "<a:srgbClr val=\"%02X%02X%02X\"/>", accent->r, accent->g,
                accent->b);
  EXPECT_EQ(rgb_hex_of_color(model::Color::theme(4, 0), theme), expected);
}

}  // namespace
}  // namespace tabloom::io::xlsx
