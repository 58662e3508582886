// Writing worksheet parts: the exact element order and sheet-level elements,
// column and row records, cells of every kind, printing elements, the
// extension list, and round trips through the worksheet reader.
#include "io/xlsx/write/worksheet_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formula/parser.h"
#include "sheet_test_util.h"

namespace tabloom::io::xlsx {
namespace worksheet_writer_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;
using model::Cell;
using model::Sheet;

// The fixed opening of a worksheet part, XML declaration and both namespaces included.
// NewSheetWritesTheMinimalPart compares a whole part with it, so one changed byte in the header
// fails there.
constexpr std::string_view kStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
// The view of a sheet that is not selected, has no frozen panes and has A1 active. A selected
// sheet would also carry tabSelected="1", as in FrozenPanes.
constexpr std::string_view kDefaultViews =
    "<sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>";
constexpr std::string_view kDefaultPage =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
    "header=\"0.3\" footer=\"0.3\"/><pageSetup orientation=\"portrait\"/>";

// Dereferences the parse result unchecked, so pass only valid A1 text. A single cell such as "B2"
// is accepted as a one-cell range.
RangeRef range(std::string_view a1) { return *RangeRef::parse_a1(a1); }
CellRef at(std::string_view a1) { return *CellRef::parse_a1(a1); }

// Starts from a workbook without sheets, so the pushed sheet gets index 0, the index that write()
// and read_back() use by default.
model::Workbook workbook_of(Sheet sheet) {
  model::Workbook workbook = model::Workbook::without_sheets();
  workbook.push_sheet(std::move(sheet));
  return workbook;
}

// A written part together with what it left in the package. The XML alone is not enough to read
// cells back: a text cell holds only an index into package.shared_strings.
struct Written {
  std::string xml;
  PackageWriter package;
};

// Each call starts with an empty package and an empty name cache, so numbering begins afresh: the
// first text is shared string 0 and the first picture is vm="1". A failed write is reported
// without stopping the test and leaves xml empty, so later comparisons fail too.
Written write(const model::Workbook& workbook, std::size_t index = 0, bool selected = false) {
  Written written;
  ArrayNameCache cache;
  auto text = write_worksheet_part(workbook, index, selected, written.package, cache);
  EXPECT_TRUE(text.ok());
  if (text.ok()) written.xml = text->xml.text();
  return written;
}

// For tests that look only at the XML; the package is dropped. The sheet is taken by value, so a
// test can go on changing its own copy and write it again.
std::string write_sheet(Sheet sheet, bool selected = false) { return write(workbook_of(std::move(sheet)), 0, selected).xml; }

// The text between two markers, the markers included; empty when missing.
std::string element(const std::string& xml, std::string_view open, std::string_view close) {
  const std::size_t start = xml.find(open);
  if (start == std::string::npos) return {};
  // The closing marker is sought from the opening one onward, so an earlier "/>" or closing tag
  // cannot match. With "/>" as the marker, the result ends at the first self-closing tag after the
  // start, which suits only elements without children.
  const std::size_t end = xml.find(close, start);
  if (end == std::string::npos) return {};
  return xml.substr(start, end + close.size() - start);
}

std::string sheet_data_of(const std::string& xml) { return element(xml, "<sheetData", "</sheetData>"); }

model::Style styled_with(std::string_view code) {
  model::Style style;
  style.num_fmt = model::NumFmt(code);
  return style;
}

// Leaving out the value gives a formula that was never calculated; such a cell is written without
// a <v>. Nothing in these tests evaluates the formula, so the value may disagree with it.
Cell formula_cell(std::string_view text, Value value = {}) {
  Cell cell = Cell::with_formula(model::SavedFormula::from_text(text));
  cell.value = std::move(value);
  return cell;
}

// ---- element order and sheet-level elements ----

TEST(WorksheetFrame, NewSheetWritesTheMinimalPart) {
  // The whole part is compared, so this fails as soon as a new sheet gains an optional element. An
  // empty sheet still gets a dimension of A1 and a sheetData element with separate opening and
  // closing tags.
  EXPECT_EQ(write_sheet(Sheet::new_named("Data")),
            std::string(kStart) + "<dimension ref=\"A1\"/>" + std::string(kDefaultViews) +
                "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData></sheetData>" + std::string(kDefaultPage) +
                "</worksheet>");
}

// The workbook has one sheet, so index 1 is the first invalid one. That counts as success with an
// empty result, not as an error, and the package must stay without parts.
TEST(WorksheetFrame, SheetIndexPastTheEndWritesNothing) {
  PackageWriter package;
  ArrayNameCache cache;
  auto text = write_worksheet_part(workbook_of(Sheet::new_named("Data")), 1, false, package, cache);
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(text->xml.text().empty());
  EXPECT_TRUE(text->relationships.empty());
  EXPECT_TRUE(package.parts().empty());
}

// The sheet format is written as the file had it: its base width stays,
// and a default width only where it is not what the base width gives.
TEST(WorksheetFrame, SheetFormatKeepsTheBaseWidthItWasReadWith) {
  struct Case {
    std::optional<double> base;
    float default_width;  // pixels
    std::string expected;
  };
  // Base 10 stands for 80 pixels and base 8 for 64. So base 10 with 80 pixels needs no
  // defaultColWidth, while base 10 with 64 pixels writes 9.140625. Without a base the default is
  // compared with 64 pixels, so 64 writes nothing and 80 writes 11.421875.
  const Case cases[] = {
      {10, 80, R"(<sheetFormatPr baseColWidth="10" defaultRowHeight="15"/>)"},
      {8, 64, R"(<sheetFormatPr baseColWidth="8" defaultRowHeight="15"/>)"},
      {10, 100, R"(<sheetFormatPr baseColWidth="10" defaultColWidth="14.28125" defaultRowHeight="15"/>)"},
      {10, 64, R"(<sheetFormatPr baseColWidth="10" defaultColWidth="9.140625" defaultRowHeight="15"/>)"},
      {std::nullopt, 64, R"(<sheetFormatPr defaultRowHeight="15"/>)"},
      {std::nullopt, 80, R"(<sheetFormatPr defaultColWidth="11.421875" defaultRowHeight="15"/>)"},
  };
  for (const Case& c : cases) {
    Sheet sheet = Sheet::new_named("Data");
    sheet.file_base_col_width = c.base;
    sheet.default_col_width = c.default_width;
    EXPECT_EQ(element(write_sheet(sheet), "<sheetFormatPr", "/>"), c.expected)
        << c.base.value_or(-1) << " " << c.default_width;
  }
}

// Columns the file spelled out at the default width to the last column are
// written so again, around the columns of their own.
TEST(WorksheetFrame, ColumnsSpelledOutToTheEndAreWrittenBack) {
  struct Case {
    // Zero-based index of the first column in the spelled-out run, while min and max in the file
    // count from 1: 5 gives min="6". Empty means that the file had no such run.
    std::optional<std::uint32_t> from;
    bool own_column;  // C given a width of its own
    std::string expected;
  };
  // The spelled-out columns carry customWidth="1" although their width is the sheet's default.
  const std::string d = R"(width="14.28125" customWidth="1"/>)";  // the default, as sheetFormatPr gives it
  const std::string own = R"(<col min="3" max="3" width="28.57421875" customWidth="1"/>)";
  // A column with its own record cuts the default run in two: from 0 with C set gives 1-2, then C
  // as 3, then 4-16384. When the run starts just after C, at index 3, C simply comes first.
  // Without a run only C is written, and with neither there is no cols element, so the expected
  // text is empty.
  const Case cases[] = {
      {0, false, R"(<cols><col min="1" max="16384" )" + d + "</cols>"},
      {5, false, R"(<cols><col min="6" max="16384" )" + d + "</cols>"},
      {0, true, R"(<cols><col min="1" max="2" )" + d + own + R"(<col min="4" max="16384" )" + d + "</cols>"},
      {3, true, "<cols>" + own + R"(<col min="4" max="16384" )" + d + "</cols>"},
      {std::nullopt, true, "<cols>" + own + "</cols>"},
      {std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    Sheet sheet = Sheet::new_named("Data");
    // Base 10 would give 80 pixels, so a default of 100 has to be written out as 14.28125, the
    // same width that the spelled-out columns repeat.
    sheet.file_base_col_width = 10;
    sheet.default_col_width = 100;
    sheet.file_default_cols_from = c.from;
    if (c.own_column) sheet.cols[2].size = 200;
    const std::string xml = write_sheet(sheet);
    EXPECT_NE(xml.find(R"(defaultColWidth="14.28125")"), std::string::npos) << xml;
    EXPECT_EQ(element(xml, "<cols>", "</cols>"), c.expected) << c.from.value_or(99) << " " << c.own_column;
  }
}

// Each setting below brings in an element that a new sheet does not have: the summary flag gives
// sheetPr, the hidden column gives cols, the sparkline gives extLst. An element added to the
// writer needs both a setting and a place in the list.
TEST(WorksheetFrame, ElementsComeInSchemaOrder) {
  Sheet sheet = Sheet::new_named("Data");
  sheet.summary_below = false;
  sheet.cols[0].hidden = true;
  sheet.cells.insert(0, 0, Cell::from_value(Value::number(1)));
  sheet.merges.push_back(range("A1:B2"));
  sheet.print.gridlines = true;
  sheet.print.header = "&CTitle";
  sheet.print.row_breaks = {4};
  sheet.print.col_breaks = {2};
  sheet.sparklines.push_back(model::Sparkline{at("F2"), "A2:E2", model::SparklineKind::Line, {}, false});
  const std::string xml = write_sheet(sheet);
  const std::vector<std::string_view> order = {"<sheetPr",     "<dimension",   "<sheetViews",   "<sheetFormatPr",
                                               "<cols>",       "<sheetData>",  "<mergeCells",   "<printOptions",
                                               "<pageMargins", "<pageSetup",   "<headerFooter", "<rowBreaks",
                                               "<colBreaks",   "<extLst>",     "</worksheet>"};
  // Zero works as a start because the XML declaration and the worksheet tag come before the first
  // element, so no element is found at position 0.
  std::size_t last = 0;
  for (std::string_view name : order) {
    const std::size_t found = xml.find(name);
    // The check for npos has to come first and has to stop the test: npos is the largest size_t,
    // so a missing element would pass the comparison below as being later than the last one.
    ASSERT_NE(found, std::string::npos) << name;
    EXPECT_GT(found, last) << name;
    last = found;
  }
}

TEST(WorksheetFrame, SheetProperties) {
  struct Case {
    std::function<void(Sheet&)> change;
    std::string expected;
  };
  // Once one summary flag differs from its default, both outline attributes are written. The
  // fit-to-pages setting belongs to the print settings but shows up in sheetPr as well, as
  // fitToPage. An RGB colour gets a full alpha of FF in front, so 0x12AB34 becomes FF12AB34, and a
  // quote in the code name is escaped.
  const std::vector<Case> cases = {
      {[](Sheet& s) { s.summary_below = false; },
       "<sheetPr><outlinePr summaryBelow=\"0\" summaryRight=\"1\"/></sheetPr>"},
      {[](Sheet& s) {
         s.tab_color = model::Color::from_rgb_value(0x12AB34);
         s.print.fit_to = std::make_pair(std::uint16_t{1}, std::uint16_t{0});
         s.summary_right = false;
       },
       "<sheetPr><tabColor rgb=\"FF12AB34\"/><outlinePr summaryBelow=\"1\" summaryRight=\"0\"/>"
       "<pageSetUpPr fitToPage=\"1\"/></sheetPr>"},
      {[](Sheet& s) { s.code_name = "Sheet\"1"; }, "<sheetPr codeName=\"Sheet&quot;1\"></sheetPr>"},
  };
  for (const Case& c : cases) {
    Sheet sheet = Sheet::new_named("Data");
    c.change(sheet);
    EXPECT_EQ(element(write_sheet(sheet), "<sheetPr", "</sheetPr>"), c.expected);
  }
}

// The zoom is written at both ends of its range, 10 and 400, and left out at 401 and at the
// default of 100. The normal zoom follows a slightly different rule: 0 is written, although 5 is
// not.
TEST(WorksheetFrame, ZoomOutsideItsRangeIsNotWritten) {
  struct Case {
    std::uint16_t zoom;
    std::optional<std::uint16_t> normal;
    std::string attributes;
  };
  const std::vector<Case> cases = {{100, std::nullopt, ""},
                                   {401, 5, ""},
                                   {10, 0, " zoomScale=\"10\" zoomScaleNormal=\"0\""},
                                   {400, 400, " zoomScale=\"400\" zoomScaleNormal=\"400\""}};
  for (const Case& c : cases) {
    Sheet sheet = Sheet::new_named("Data");
    sheet.zoom = c.zoom;
    sheet.zoom_normal = c.normal;
    // The expected text runs from the tag name to the closing bracket, so an extra attribute fails
    // the case as well as a missing one.
    EXPECT_NE(write_sheet(sheet).find("<sheetView" + c.attributes + " workbookViewId=\"0\">"), std::string::npos)
        << c.zoom;
  }
}

TEST(WorksheetFrame, FrozenPanes) {
  Sheet sheet = Sheet::new_named("Data");
  // The pair holds frozen rows first, then frozen columns: (1, 0) gives ySplit="1" and no xSplit.
  // With only rows frozen, the active pane is bottomLeft and the selection names that pane.
  sheet.freeze = std::make_pair(1u, 0u);
  sheet.view_active = at("A2");
  EXPECT_EQ(element(write_sheet(sheet, true), "<sheetViews>", "</sheetViews>"),
            "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
            "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"A2\" "
            "sqref=\"A2\"/></sheetView></sheetViews>");

  // The pane's top left cell may not lie inside the frozen area. With two rows and three columns
  // frozen, E1 keeps its column, which is past C, but its row moves down to the first unfrozen
  // one, giving E3. The corner of the frozen part, A1, goes on the sheetView itself.
  sheet.freeze = std::make_pair(2u, 3u);
  sheet.view_top_left = at("E1");
  sheet.view_top_left_frozen = at("A1");
  EXPECT_NE(write_sheet(sheet).find("<sheetView topLeftCell=\"A1\" workbookViewId=\"0\"><pane xSplit=\"3\" "
                                    "ySplit=\"2\" topLeftCell=\"E3\" activePane=\"bottomRight\" state=\"frozen\"/>"),
            std::string::npos);

  // A split of zero rows and zero columns counts as no split, so no pane is written, while the
  // sheetView keeps the A1 of the frozen corner.
  sheet.freeze = std::make_pair(0u, 0u);
  const std::string none = write_sheet(sheet);
  EXPECT_EQ(none.find("<pane"), std::string::npos);
  EXPECT_NE(none.find("<sheetView topLeftCell=\"A1\" workbookViewId=\"0\">"), std::string::npos);
}

TEST(WorksheetFrame, SelectionRanges) {
  Sheet sheet = Sheet::new_named("Data");
  // activeCellId is the zero-based position of the range that holds the active cell. C3 lies in
  // C3:D5, the third range, hence 2.
  sheet.view_active = at("C3");
  sheet.view_ranges = {range("A1"), range("B2:B4"), range("C3:D5")};
  EXPECT_NE(write_sheet(sheet).find("<selection activeCell=\"C3\" activeCellId=\"2\" sqref=\"A1 B2:B4 C3:D5\"/>"),
            std::string::npos);
  // Z9 lies in none of the ranges. The ranges are then left out and the active cell alone becomes
  // the selection.
  sheet.view_active = at("Z9");
  EXPECT_NE(write_sheet(sheet).find("<selection activeCell=\"Z9\" sqref=\"Z9\"/>"), std::string::npos);

  sheet.view_ranges.clear();
  // At most 1024 ranges are written, and the active cell's range must be among them. Of the ranges
  // A1 to A2000 the first 1023 stay, and A2000, which holds the active cell, takes the last place
  // with id 1023.
  for (std::uint32_t i = 0; i < 2000; ++i) sheet.view_ranges.push_back(RangeRef::from_cell(CellRef{i, 0}));
  sheet.view_active = CellRef{1999, 0};
  const std::string selection = element(write_sheet(sheet), "<selection", "/>");
  EXPECT_NE(selection.find("activeCellId=\"1023\""), std::string::npos);
  EXPECT_NE(selection.find(" A1023 A2000\"/>"), std::string::npos);
}

TEST(WorksheetFrame, MergesAndDimension) {
  Sheet sheet = Sheet::new_named("Data");
  // A merge of a single cell merges nothing and is dropped. When no other merge remains, the
  // mergeCells element goes too.
  sheet.merges = {range("B2")};
  EXPECT_EQ(write_sheet(sheet).find("<mergeCells"), std::string::npos);
  // The count is taken after B2 is dropped, so it is 2 and not 3. Repeated merges are kept as they
  // are.
  sheet.merges = {range("B2"), range("A1:C1"), range("A1:C1")};
  EXPECT_NE(write_sheet(sheet).find("<mergeCells count=\"2\"><mergeCell ref=\"A1:C1\"/><mergeCell ref=\"A1:C1\"/>"
                                    "</mergeCells>"),
            std::string::npos);

  sheet.cells.insert(at("A1"), Cell::from_value(Value::number(1)));
  // The dimension has to cover the spilled cells and not just stored ones: the formula sits in Z9,
  // but its four values reach down to Z12. The loop gives Z10 to Z12 the values 2, 3 and 4.
  sheet.cells.insert(at("Z9"), formula_cell("SEQUENCE(4)", Value::number(1)));
  sheet.spill_ranges[at("Z9")] = range("Z9:Z12");
  for (std::uint32_t r = 9; r < 12; ++r) sheet.spill_values[CellRef{r, 25}] = Value::number(r - 7);
  EXPECT_NE(write_sheet(sheet).find("<dimension ref=\"A1:Z12\"/>"), std::string::npos);
}

// ---- columns and rows ----

TEST(SheetData, EqualColumnRecordsFormRuns) {
  model::Workbook workbook = workbook_of(Sheet::new_named("Data"));
  // Interning the default style again adds nothing, so the style table holds id 0 alone and the id
  // 3 used below lies past its end.
  workbook.styles.intern(model::Style{});  // the default again: still two... one style
  Sheet& sheet = *workbook.sheet_mut(0);
  model::LineInfo wide;
  wide.size = 80;
  // An id past the style table is written as style="0" on a column. A cell with such an id leaves
  // its s attribute out instead, as ValueForms shows.
  wide.style = 3;
  // Indexes 2 to 4 are neighbours with equal records and become one element, 3 to 5 in the file's
  // counting. Index 6 has the same record, but the gap at 5 keeps it apart.
  for (std::uint32_t c : {2u, 3u, 4u, 6u}) sheet.cols[c] = wide;
  model::LineInfo hidden;
  hidden.hidden = true;
  sheet.cols[8] = hidden;
  // Index 20000 is past the last column, 16384 in the file's counting, so the record is dropped.
  // The hidden column at index 8 has no size and is written with the default width, without
  // customWidth.
  sheet.cols[20000] = hidden;
  EXPECT_EQ(element(write(workbook).xml, "<cols>", "</cols>"),
            "<cols><col min=\"3\" max=\"5\" width=\"11.421875\" style=\"0\" customWidth=\"1\"/>"
            "<col min=\"7\" max=\"7\" width=\"11.421875\" style=\"0\" customWidth=\"1\"/>"
            "<col min=\"9\" max=\"9\" width=\"9.140625\" hidden=\"1\"/></cols>");
}

// Rows come from two sources, cells and row records, and must be written as one ascending
// sequence: 3 and 7 have cells; 5, 10, 11 and 12 have records only.
TEST(SheetData, RowRecordsMergeWithCellRows) {
  Sheet sheet = Sheet::new_named("Data");
  sheet.cells.insert(at("A3"), Cell::from_value(Value::number(3)));
  sheet.cells.insert(at("A7"), Cell::from_value(Value::number(7)));
  sheet.rows[4].hidden = true;
  // A record that equals the default says nothing, so the expected output has no row 6.
  sheet.rows[5] = model::LineInfo{};
  sheet.rows[9].outline_hidden = true;
  // A row's outline level is capped at 7 when written, so 9 becomes outlineLevel="7".
  sheet.rows[10].outline = 9;
  sheet.rows[11].size = 20;
  // Tiny differences from round pixel sizes must not show: 64.005 still counts as the default
  // width and writes no defaultColWidth, and 20.005 pixels still give a row height of 15 points.
  sheet.default_col_width = 64.005f;
  sheet.default_row_height = 20.005f;
  const std::string xml = write_sheet(sheet);
  EXPECT_EQ(sheet_data_of(xml),
            "<sheetData><row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"5\" hidden=\"1\"/>"
            "<row r=\"7\"><c r=\"A7\"><v>7</v></c></row><row r=\"10\"/><row r=\"11\" outlineLevel=\"7\"/>"
            "<row r=\"12\" ht=\"15\"/></sheetData>");
  EXPECT_NE(xml.find("<sheetFormatPr defaultRowHeight=\"15\" outlineLevelRow=\"9\"/>"), std::string::npos);
}

TEST(SheetData, TableHeadersAndSpilledValues) {
  Sheet sheet = Sheet::new_named("Data");
  // A spilling formula is written as an array formula over its spill range, with cm="1" and the
  // _xlfn. prefix on SEQUENCE. The spilled cells follow as plain values in rows 2 and 3, although
  // the sheet has no cells stored there.
  sheet.cells.insert(at("A1"), formula_cell("SEQUENCE(3)", Value::number(1)));
  sheet.spill_ranges[at("A1")] = range("A1:A3");
  sheet.spill_values[at("A2")] = Value::number(2);
  sheet.spill_values[at("A3")] = Value::number(3);
  // A spill range of just the formula's own cell does not make SUM(1) an array formula; it is
  // written as an ordinary one.
  sheet.cells.insert(at("C1"), formula_cell("SUM(1)", Value::number(1)));
  sheet.spill_ranges[at("C1")] = range("C1");
  EXPECT_EQ(sheet_data_of(write_sheet(sheet)),
            "<sheetData><row r=\"1\"><c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1:A3\">_xlfn.SEQUENCE(3)</f>"
            "<v>1</v></c><c r=\"C1\"><f>SUM(1)</f><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row></sheetData>");
}

TEST(SheetData, SpillBeyondAMillionCellsStops) {
  Sheet sheet = Sheet::new_named("Data");
  sheet.cells.insert(at("A1"), formula_cell("SEQUENCE(2000000)", Value::number(1)));
  // The range is two columns wide and is counted row by row. B500000 is cell number 499,999 * 2 +
  // 2 = 1,000,000 and is still written; A500001 is the next one and is not.
  sheet.spill_ranges[at("A1")] = RangeRef{CellRef{0, 0}, CellRef{999'999, 1}};
  sheet.spill_values[CellRef{499'999, 1}] = Value::number(1);  // the millionth cell
  sheet.spill_values[CellRef{500'000, 0}] = Value::number(2);  // the first one after
  const std::string xml = write_sheet(sheet);
  EXPECT_NE(xml.find("<c r=\"B500000\"><v>1</v></c>"), std::string::npos);
  EXPECT_EQ(xml.find("A500001"), std::string::npos);
}

// ---- cells ----

struct CellCase {
  std::string name;
  Cell cell;
  std::string expected;
};

TEST(SheetCell, ValueForms) {
  // Style 1 is the "0.0" format that the loop below interns after the default style 0. Id 7 does
  // not exist in that table, so its s attribute is left out.
  Cell styled = Cell::from_value(Value::number(-2.5));
  styled.style = 1;
  Cell unknown_style = Cell::from_value(Value::boolean(true));
  unknown_style.style = 7;
  // Errors without a form of their own in the file, Spill and Calc, become #VALUE!. A circular
  // error becomes 0 in a plain cell, but in a formula cell the value is left out. An array shows
  // its first element. Text from a formula is written in place as t="str", with control characters
  // as _x000D_ and _x0001_, while plain text goes to the shared strings. A dynamic formula without
  // a spill range refers to its own cell.
  const std::vector<CellCase> cases = {
      {"number", Cell::from_value(Value::number(3)), "<c r=\"A1\"><v>3</v></c>"},
      {"small", Cell::from_value(Value::number(0.00001)), "<c r=\"A1\"><v>1E-5</v></c>"},
      {"styled", styled, "<c r=\"A1\" s=\"1\"><v>-2.5</v></c>"},
      {"style past the table", unknown_style, "<c r=\"A1\" t=\"b\"><v>1</v></c>"},
      {"text", Cell::from_value(Value::text("abc")), "<c r=\"A1\" t=\"s\"><v>0</v></c>"},
      {"error", Cell::from_value(Value::error(core::CellError::Div0)), "<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>"},
      {"spill error", Cell::from_value(Value::error(core::CellError::Spill)),
       "<c r=\"A1\" t=\"e\"><v>#VALUE!</v></c>"},
      {"circular error", Cell::from_value(Value::error(core::CellError::Circ)), "<c r=\"A1\"><v>0</v></c>"},
      {"formula on a cycle", formula_cell("B1", Value::error(core::CellError::Circ)),
       "<c r=\"A1\"><f>B1</f></c>"},
      {"array", Cell::from_value(Value::from_array(core::Array::from_row({Value::number(1), Value::number(2)}))),
       "<c r=\"A1\"><v>1</v></c>"},
      {"formula text", formula_cell("\"<\"", Value::text("<\r\x01")),
       "<c r=\"A1\" t=\"str\"><f>\"&lt;\"</f><v>&lt;_x000D__x0001_</v></c>"},
      {"formula bool", formula_cell("TRUE", Value::boolean(false)), "<c r=\"A1\" t=\"b\"><f>TRUE</f><v>0</v></c>"},
      {"formula calc error", formula_cell("1/0", Value::error(core::CellError::Calc)),
       "<c r=\"A1\" t=\"e\"><f>1/0</f><v>#VALUE!</v></c>"},
      {"formula uncalculated", formula_cell("1+1"), "<c r=\"A1\"><f>1+1</f></c>"},
      {"dynamic without spill range", formula_cell("A2:A4", Value::number(0)),
       "<c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1\">A2:A4</f><v>0</v></c>"},
  };
  // Each case gets a new workbook, so the text case always finds shared string index 0 and no case
  // sees another's style table or flags.
  for (const CellCase& c : cases) {
    model::Workbook workbook = workbook_of(Sheet::new_named("Data"));
    workbook.styles.intern(styled_with("0.0"));
    workbook.sheet_mut(0)->cells.insert(0, 0, c.cell);
    EXPECT_EQ(sheet_data_of(write(workbook).xml), "<sheetData><row r=\"1\">" + c.expected + "</row></sheetData>")
        << c.name;
  }
}

TEST(SheetCell, SharedStringsAndFlags) {
  Sheet sheet = Sheet::new_named("Data");
  sheet.cells.insert(at("A1"), Cell::from_value(Value::text("abc")));
  sheet.cells.insert(at("B1"), Cell::from_value(Value::text("abc")));
  sheet.cells.insert(at("C1"), formula_cell("1+1"));
  Written written = write(workbook_of(sheet));
  // Equal texts share one entry, but both cells count as uses, so the list has length 1 and the
  // use count is 2. The uncalculated formula in C1 is what makes the package ask for a full
  // calculation.
  EXPECT_EQ(written.package.shared_strings.texts(), std::vector<std::string>{"abc"});
  EXPECT_EQ(written.package.shared_strings.uses(), 2u);
  EXPECT_TRUE(written.package.needs_full_calc_on_load);
  EXPECT_FALSE(written.package.uses_dynamic_arrays);
}

// A formula on a cycle leaves its result to whoever opens the file, so the
// workbook asks for a calculation on load.
TEST(SheetCell, AFormulaOnACycleAsksForACalculationOnLoad) {
  Sheet sheet = Sheet::new_named("Data");
  // The stored Circ value is what marks the cycle, not the references: ValueForms gets the same
  // output for a formula whose B1 is empty.
  sheet.cells.insert(at("A1"), formula_cell("B1", Value::error(core::CellError::Circ)));
  sheet.cells.insert(at("B1"), formula_cell("A1", Value::error(core::CellError::Circ)));
  Written written = write(workbook_of(sheet));
  EXPECT_EQ(sheet_data_of(written.xml),
            "<sheetData><row r=\"1\"><c r=\"A1\"><f>B1</f></c><c r=\"B1\"><f>A1</f></c></row></sheetData>");
  EXPECT_TRUE(written.package.needs_full_calc_on_load);
}

TEST(SheetCell, LegacyArrayKeepsItsRangeWithoutMetadata) {
  Sheet sheet = Sheet::new_named("Data");
  model::SavedFormula formula = model::SavedFormula::from_text("A1:A3*2");
  // with_array returns a new formula, so the result has to be assigned. A formula that carries its
  // own array range is a legacy array and not a dynamic one.
  formula = formula.with_array(range("B1:B3"));
  Cell cell = Cell::with_formula(formula);
  cell.value = Value::number(2);
  sheet.cells.insert(at("B1"), cell);
  // This spill range is longer than the formula's own range. The formula's B1:B3 must win in ref,
  // and neither cm nor the dynamic array flag may appear.
  sheet.spill_ranges[at("B1")] = range("B1:B5");
  Written written = write(workbook_of(sheet));
  EXPECT_NE(written.xml.find("<c r=\"B1\"><f t=\"array\" ref=\"B1:B3\">A1:A3*2</f><v>2</v></c>"), std::string::npos);
  EXPECT_FALSE(written.package.uses_dynamic_arrays);
}

// ---- printing ----

TEST(PrintElements, PageSetupAttributes) {
  struct Case {
    std::function<void(model::PrintSettings&)> change;
    std::string expected;
  };
  // Paper names are matched without regard to case or surrounding spaces, so " a4 " gives size 9;
  // a name that has no match, like A6, leaves the attribute out. A scale of 5 is left out, while
  // 400 is kept. In fit_to the width comes first, and a 0 is written rather than skipped.
  const std::vector<Case> cases = {
      {[](auto& p) { p.paper = " a4 "; }, "<pageSetup paperSize=\"9\" orientation=\"portrait\"/>"},
      {[](auto& p) { p.paper = "A6"; }, "<pageSetup orientation=\"portrait\"/>"},
      {[](auto& p) { p.scale = 5; }, "<pageSetup orientation=\"portrait\"/>"},
      {[](auto& p) { p.scale = 400; }, "<pageSetup scale=\"400\" orientation=\"portrait\"/>"},
      {[](auto& p) {
         p.first_page_number = 3;
         p.page_order = model::PageOrder::OverThenDown;
         p.fit_to = std::make_pair(std::uint16_t{1}, std::uint16_t{0});
         p.orientation = model::Orientation::Landscape;
       },
       "<pageSetup firstPageNumber=\"3\" pageOrder=\"overThenDown\" fitToWidth=\"1\" fitToHeight=\"0\" "
       "orientation=\"landscape\"/>"},
  };
  for (const Case& c : cases) {
    Sheet sheet = Sheet::new_named("Data");
    c.change(sheet.print);
    // The search is case-sensitive, which matters in the last case: fit_to also writes a
    // pageSetUpPr element earlier in the part, and its capital U keeps it from matching.
    EXPECT_EQ(element(write_sheet(sheet), "<pageSetup", "/>"), c.expected);
  }
}

TEST(PrintElements, HeaderFooterAndBreaks) {
  Sheet sheet = Sheet::new_named("Data");
  // The flag alone is enough for the headerFooter element, even with no header or footer text.
  sheet.print.different_first = true;
  EXPECT_EQ(element(write_sheet(sheet), "<headerFooter", "</headerFooter>"),
            "<headerFooter differentFirst=\"1\"></headerFooter>");
  sheet.print.different_first = false;
  sheet.print.hf_scale_with_doc = false;
  sheet.print.header = "A & B <C>";
  // The first-page footer is written although different_first is now off, so text stored for later
  // use is not lost.
  sheet.print.first_footer = "x";
  sheet.print.center_v = true;
  sheet.print.headings = true;
  // A break at 0 is dropped, and the rest keep their order and their repeats, so the count is 3.
  // The only column break is also 0, which leaves nothing to write and so no colBreaks element.
  sheet.print.row_breaks = {0, 12, 5, 12};
  sheet.print.col_breaks = {0};
  const std::string xml = write_sheet(sheet);
  EXPECT_EQ(element(xml, "<headerFooter", "</headerFooter>"),
            "<headerFooter scaleWithDoc=\"0\"><oddHeader>A &amp; B &lt;C&gt;</oddHeader>"
            "<firstFooter>x</firstFooter></headerFooter>");
  EXPECT_NE(xml.find("<printOptions verticalCentered=\"1\" headings=\"1\"/>"), std::string::npos);
  EXPECT_EQ(element(xml, "<rowBreaks", "</rowBreaks>"),
            "<rowBreaks count=\"3\" manualBreakCount=\"3\"><brk id=\"12\" max=\"16383\" man=\"1\"/>"
            "<brk id=\"5\" max=\"16383\" man=\"1\"/><brk id=\"12\" max=\"16383\" man=\"1\"/></rowBreaks>");
  EXPECT_EQ(xml.find("<colBreaks"), std::string::npos);
}

// ---- extension list ----

TEST(ExtensionList, SparklineGroups) {
  Sheet sheet = Sheet::new_named("Q1 Sales");
  EXPECT_EQ(write_sheet(sheet).find("<extLst>"), std::string::npos);
  // The source names no sheet, so the sheet's own name is put in front, quoted because of its
  // space. A line is the default kind and gets no type attribute; the unset colour is written as
  // FF376092.
  sheet.sparklines.push_back(model::Sparkline{at("F2"), "A2:E2", model::SparklineKind::Line, {}, false});
  // This source already names a sheet and is only escaped, not prefixed. WinLoss is called
  // "stacked" in the file. Each sparkline gets a group of its own, since kind, colour and markers
  // are attributes of the group.
  sheet.sparklines.push_back(model::Sparkline{at("F3"), "Data!B1:B9&", model::SparklineKind::WinLoss,
                                              model::Color::from_rgb_value(0xabcdef), true});
  EXPECT_EQ(element(write_sheet(sheet), "<extLst>", "</extLst>"),
            "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
            "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:sparklineGroups "
            "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><x14:sparklineGroup "
            "displayEmptyCellsAs=\"gap\"><x14:colorSeries rgb=\"FF376092\"/><x14:sparklines><x14:sparkline>"
            "<xm:f>'Q1 Sales'!A2:E2</xm:f><xm:sqref>F2</xm:sqref></x14:sparkline></x14:sparklines>"
            "</x14:sparklineGroup><x14:sparklineGroup displayEmptyCellsAs=\"gap\" type=\"stacked\" markers=\"1\">"
            "<x14:colorSeries rgb=\"FFABCDEF\"/><x14:sparklines><x14:sparkline><xm:f>Data!B1:B9&amp;</xm:f>"
            "<xm:sqref>F3</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>"
            "</x14:sparklineGroups></ext></extLst>");
}

// ---- round trips through the reader ----

model::Sheet read_back(const model::Workbook& workbook, std::size_t index = 0) {
  Written written = write(workbook, index);
  testing::SheetFixture fixture({{std::string(testing::kSheetPart), written.xml}});
  WorkbookReadContext& context = fixture.context();
  for (const std::string& text : written.package.shared_strings.texts()) context.shared_strings.push_back(Value::text(text));
  for (std::size_t i = 0; i < workbook.styles.size(); ++i) context.xf_styles.push_back(static_cast<model::StyleId>(i));
  // The context has to be filled before this call, because the reader resolves text and style
  // indexes while it reads the cells.
  model::Sheet sheet = fixture.sheet();
  // The message is only built when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(fixture.warnings().empty()) << fixture.warnings().front();
  return sheet;
}

model::Workbook varied_workbook() {
  model::Workbook workbook = workbook_of(Sheet::new_named("Data"));
  // This becomes style 1, after the default at 0. The cells, columns and the row below refer to it
  // by that number.
  workbook.styles.intern(styled_with("0.00"));
  Sheet& sheet = *workbook.sheet_mut(0);
  sheet.cells.insert(at("A1"), Cell::from_value(Value::number(1.5)));
  sheet.cells.insert(at("B1"), Cell::from_value(Value::number(-1e20)));
  sheet.cells.insert(at("C1"), Cell::from_value(Value::number(1.0 / 3)));
  // The literal _x0041_ looks like an escaped character and would come back as "A" if the writer
  // did not escape it. G1 holds the same text, so both cells point to one shared string.
  sheet.cells.insert(at("D1"), Cell::from_value(Value::text("line\r\nbreak _x0041_ & <tag>")));
  sheet.cells.insert(at("E1"), Cell::from_value(Value::boolean(true)));
  sheet.cells.insert(at("F1"), Cell::from_value(Value::error(core::CellError::NA)));
  sheet.cells.insert(at("G1"), Cell::from_value(Value::text("line\r\nbreak _x0041_ & <tag>")));
  // A blank cell with a style has no value to write, yet it must come back as a cell, or both the
  // style and the cell count would differ.
  Cell styled_blank;
  styled_blank.style = 1;
  sheet.cells.insert(at("H1"), styled_blank);
  sheet.cells.insert(at("A2"), formula_cell("SUM(A1:C1)", Value::number(2)));
  sheet.cells.insert(at("B2"), formula_cell("A1&\"x\"", Value::text("a\rb")));
  sheet.cells.insert(at("C2"), formula_cell("XLOOKUP(1,A1:A5,B1:B5)", Value::number(4)));
  // SEQUENCE gets a prefix in the file that must be gone after reading, since the round trip
  // compares the formula text with this one.
  sheet.cells.insert(at("D2"), formula_cell("SEQUENCE(2)", Value::number(1)));
  sheet.cells.insert(at("E2"), formula_cell("LET(x,1,x+1)", Value::number(2)));
  sheet.cells.insert(at("F2"), formula_cell("A1<>B1", Value::boolean(true)));
  sheet.cells.insert(at("G2"), formula_cell("1/0", Value::error(core::CellError::Div0)));
  model::SavedFormula legacy = model::SavedFormula::from_text("A1:A3*2");
  legacy = legacy.with_array(range("H2:H4"));
  Cell legacy_cell = Cell::with_formula(legacy);
  legacy_cell.value = Value::number(3);
  legacy_cell.style = 1;
  sheet.cells.insert(at("H2"), legacy_cell);
  sheet.cells.insert(at("A5"), Cell::from_value(Value::number(5)));
  model::LineInfo col;
  col.size = 100;
  col.style = 1;
  // Two equal neighbouring columns are written as one run, which the reader has to spread out
  // again into two records.
  sheet.cols[1] = col;
  sheet.cols[2] = col;
  model::LineInfo hidden_col;
  hidden_col.hidden = true;
  hidden_col.outline = 2;
  sheet.cols[5] = hidden_col;
  model::LineInfo row;
  row.size = 30;
  row.custom = true;
  row.style = 1;
  sheet.rows[1] = row;
  model::LineInfo hidden_row;
  hidden_row.hidden = true;
  hidden_row.outline = 1;
  hidden_row.collapsed = true;
  sheet.rows[7] = hidden_row;
  sheet.merges = {range("A10:C11"), range("E10:E12")};
  sheet.freeze = std::make_pair(1u, 2u);
  sheet.view_top_left = at("C2");
  sheet.view_top_left_frozen = at("A1");
  sheet.view_active = at("D4");
  // Both ranges occur twice, and the list read back must equal this one, order and repeats
  // included. D4, the active cell, lies in the second range.
  sheet.view_ranges = {range("A1:B2"), range("D4:E5"), range("A1:B2"), range("D4:E5")};
  sheet.show_gridlines = false;
  sheet.show_zeros = false;
  sheet.zoom = 150;
  sheet.summary_below = false;
  sheet.tab_color = model::Color::from_rgb_value(0x00FF00);
  sheet.code_name = "Sheet1";
  sheet.print.orientation = model::Orientation::Landscape;
  sheet.print.paper = "A4";
  sheet.print.margins = {0.5f, 0.5f, 1.0f, 1.0f, 0.25f, 0.25f};
  sheet.print.scale = 80;
  sheet.print.first_page_number = 2;
  sheet.print.use_first_page_number = true;
  sheet.print.gridlines = true;
  sheet.print.center_h = true;
  sheet.print.header = "&L&\"Arial\"Left & <b>";
  sheet.print.footer = "Page &P";
  sheet.print.different_odd_even = true;
  sheet.print.even_header = "Even";
  sheet.print.row_breaks = {10, 20};
  sheet.print.col_breaks = {3};
  sheet.print.page_order = model::PageOrder::OverThenDown;
  return workbook;
}

TEST(ExtensionList, SolidDataBarsComeBeforeSparklinesAndReadBack) {
  Sheet sheet = Sheet::new_named("S");
  model::cf::DataBar bar;
  // Turning the gradient off is what gives the bar an entry in the worksheet's own extension list;
  // that entry is checked for below, and the setting is checked again after reading.
  bar.gradient = false;
  model::CondFormat format;
  format.ranges = {range("B2:B9")};
  format.rule = bar;
  sheet.cond_formats.push_back(format);
  sheet.sparklines.push_back(model::Sparkline{at("F2"), "A2:E2", model::SparklineKind::Line, {}, false});
  // The worksheet's own list is the last element; a rule carries its own.
  const std::string xml = write_sheet(sheet);
  // If the part had no extension list, rfind would return npos and substr would throw
  // out_of_range, which the test framework reports as a failure.
  const std::string ext = xml.substr(xml.rfind("<extLst>"));
  const std::size_t bars = ext.find("<x14:conditionalFormattings>");
  const std::size_t sparks = ext.find("<x14:sparklineGroups");
  ASSERT_NE(bars, std::string::npos) << ext;
  ASSERT_NE(sparks, std::string::npos) << ext;
  EXPECT_LT(bars, sparks);

  const Sheet read = read_back(workbook_of(sheet));
  ASSERT_EQ(read.cond_formats.size(), 1u);
  // The size check above must stop the test before index 0 is used, and the null check must stop
  // it before the rule is read as a data bar.
  const auto* read_bar = std::get_if<model::cf::DataBar>(&read.cond_formats[0].rule.v);
  ASSERT_NE(read_bar, nullptr);
  EXPECT_FALSE(read_bar->gradient);
  // The file form names the sheet and spells out the automatic colour.
  ASSERT_EQ(read.sparklines.size(), 1u);
  EXPECT_EQ(read.sparklines[0].cell, at("F2"));
  EXPECT_EQ(read.sparklines[0].source, "S!A2:E2");
  EXPECT_EQ(read.sparklines[0].kind, model::SparklineKind::Line);
}

TEST(SheetCell, InCellPicturesAreNumberedAsRichValues) {
  Sheet sheet = Sheet::new_named("P");
  const model::CellPicture picture{model::make_shared_bytes({0x89, 'P', 'N', 'G'}), "image/png", "logo"};
  // A picture cell is written as a #VALUE! error whose vm attribute points to the rich value,
  // counted from 1. The arguments are row and column, so the second call fills A2.
  sheet.set_cell_picture(0, 0, picture);
  sheet.set_cell_picture(1, 0, picture);
  const model::Workbook workbook = workbook_of(std::move(sheet));
  const Written written = write(workbook);
  EXPECT_NE(written.xml.find("<c r=\"A1\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c>"), std::string::npos) << written.xml;
  // The sheet keeps each cell's picture apart, so equal pictures are two values.
  EXPECT_NE(written.xml.find("<c r=\"A2\" t=\"e\" vm=\"2\"><v>#VALUE!</v></c>"), std::string::npos) << written.xml;
  EXPECT_EQ(written.package.rich_values.size(), 2u);
}

TEST(WorksheetRoundTrip, VariedSheetReadsBackEqual) {
  const model::Workbook workbook = varied_workbook();
  const Sheet& written = *workbook.sheet(0);
  Sheet read = read_back(workbook);
  for (const auto entry : written.cells.iter()) {
    // The loop runs over the written cells and stops at the first one that did not come back.
    // Additional cells in the read sheet go unnoticed here and are caught by the length check
    // after the loop.
    const auto back = read.cell(entry.pos);
    ASSERT_TRUE(back) << entry.pos.to_a1();
    EXPECT_EQ(back->value(), entry.cell.value()) << entry.pos.to_a1();
    EXPECT_EQ(back->style(), entry.cell.style()) << entry.pos.to_a1();
    EXPECT_EQ(back->has_formula(), entry.cell.has_formula()) << entry.pos.to_a1();
    // Both sides need a formula before either is dereferenced. If only one has it, the comparison
    // above has already reported that.
    if (back->has_formula() && entry.cell.has_formula()) {
      EXPECT_EQ(back->formula()->text(), entry.cell.formula()->text()) << entry.pos.to_a1();
      EXPECT_EQ(back->formula()->array(), entry.cell.formula()->array()) << entry.pos.to_a1();
    }
  }
  EXPECT_EQ(read.cells.len(), written.cells.len());
  EXPECT_EQ(read.cols, written.cols);
  // Rows 2 and 5 have cells but differ in their records: row 2 has one, row 5 has none. A row
  // element that only holds cells must not turn into a record, or the maps differ.
  EXPECT_EQ(read.rows, written.rows);
  EXPECT_EQ(read.merges, written.merges);
  EXPECT_EQ(read.freeze, written.freeze);
  EXPECT_EQ(read.view_top_left_frozen, written.view_top_left_frozen);
  EXPECT_EQ(read.view_active, written.view_active);
  EXPECT_EQ(read.view_ranges, written.view_ranges);
  EXPECT_EQ(read.show_gridlines, written.show_gridlines);
  EXPECT_EQ(read.show_zeros, written.show_zeros);
  EXPECT_EQ(read.zoom, written.zoom);
  EXPECT_EQ(read.summary_below, written.summary_below);
  EXPECT_EQ(read.tab_color, written.tab_color);
  EXPECT_EQ(read.code_name, written.code_name);
  EXPECT_EQ(read.print, written.print);
}

TEST(WorksheetRoundTrip, DefaultSheetReadsBackEqual) {
  model::Workbook workbook = workbook_of(Sheet::new_named("Data"));
  Sheet read = read_back(workbook);
  // The identity is not part of the file, so it is copied over before the sheets are compared as a
  // whole.
  read.identity = workbook.sheet(0)->identity;
  // The reader repeats the active range after the selection.
  EXPECT_EQ(read.view_ranges, (std::vector<RangeRef>{range("A1"), range("A1")}));
  read.view_ranges.clear();
  // Compares the entire sheet, so a new field whose default does not survive writing and reading
  // shows up here, even if no other test covers it.
  EXPECT_TRUE(read == *workbook.sheet(0));
}

TEST(WorksheetRoundTrip, SizesAndDefaultsSurvive) {
  model::Workbook workbook = workbook_of(Sheet::new_named("Data"));
  Sheet& sheet = *workbook.sheet_mut(0);
  // Sizes are pixels in the model but characters and points in the file, so 80 becomes 11.421875.
  // Reading has to give back exactly 80, not a nearby fraction, since the comparison allows no
  // tolerance.
  sheet.default_col_width = 80;
  sheet.default_row_height = 24;
  sheet.view = model::SheetViewMode::PageBreakPreview;
  sheet.right_to_left = true;
  sheet.show_formulas = true;
  sheet.print.fit_to = std::make_pair(std::uint16_t{2}, std::uint16_t{3});
  sheet.print.hf_align_with_margins = false;
  sheet.print.first_header = "First";
  sheet.print.different_first = true;
  const Sheet read = read_back(workbook);
  EXPECT_EQ(read.default_col_width, sheet.default_col_width);
  EXPECT_EQ(read.default_row_height, sheet.default_row_height);
  EXPECT_EQ(read.view, sheet.view);
  EXPECT_EQ(read.right_to_left, sheet.right_to_left);
  EXPECT_EQ(read.show_formulas, sheet.show_formulas);
  EXPECT_EQ(read.print, sheet.print);
}

}  // namespace
}  // namespace worksheet_writer_test
}  // namespace tabloom::io::xlsx
