// Reading whole worksheet parts: damaged parts and relationships, the
// sheet-level elements, page setup, and cells of workbooks other programs made.
#include "io/xlsx/sheet_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "package/opc/xml_part.h"
#include "package/xml/text.h"
#include "sheet_test_util.h"

namespace tabloom::io::xlsx {
namespace sheet_reader_test {
namespace {

using core::Value;
using testing::formula_at;
using testing::kSheetPart;
using testing::sheet_data;
using testing::SheetFixture;
using testing::value_at;
using testing::worksheet;

// Builds rows 1 to count, each with one cell that has no reference of its own and so falls into
// column A. The cell holds its row number: rows(2) puts 1 in A1 and 2 in A2. A count of 0 gives an
// empty string.
std::string rows(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i) + "</v></c></row>";
  return text;
}

// Damage does not fail the read: the rows finished before it stay in the sheet and a single
// warning tells of it. The merge is lost although it stands before the rows in the text, so rows
// and sheet-level elements do not share the same fate.
TEST(ReadWorksheetPart, DamagedPartKeepsTheRowsReadBeforeTheDamage) {
  // The byte 0xFF can't occur in UTF-8, so the text turns bad inside row 11, after ten whole rows.
  auto fixture = SheetFixture::of(
      worksheet(R"(<mergeCells><mergeCell ref="A1:B2"/></mergeCells><sheetData>)" + rows(10) + "<row r=\"11\"><c><v>\xff</v></c></row>"));
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(sheet.cells.len(), 10u);
  EXPECT_EQ(value_at(sheet, "A10"), Value::number(10));
  EXPECT_TRUE(sheet.merges.empty());
  ASSERT_EQ(fixture.warnings().size(), 1u);
  const std::string& warning = fixture.warnings()[0];
  // Only the two ends of the message are pinned. What stands between the parentheses is the reason
  // for the damage, which may be reworded without breaking this test.
  EXPECT_TRUE(warning.starts_with("sheet \"Data\" is damaged (")) << warning;
  EXPECT_TRUE(warning.ends_with("); kept 10 rows")) << warning;
}

// "kept 1 row", never "kept 1 rows".
TEST(ReadWorksheetPart, TheRowsKeptBeforeTheDamageAreCountedInEnglish) {
  // Only the first element spells out its pair type. The braced ones after it take no part in the
  // deduction and convert to that type.
  for (const auto& [count, tail] : {std::pair<int, std::string_view>{0, "); kept 0 rows"}, {1, "); kept 1 row"},
                                    {2, "); kept 2 rows"}}) {
    // The damaged row is numbered 11 whatever the count, so the message has to count the rows read
    // and can't take the number from a row index. The damaged row itself is not counted.
    auto fixture = SheetFixture::of(worksheet("<sheetData>" + rows(count) + "<row r=\"11\"><c><v>\xff</v></c></row>"));
    (void)fixture.sheet();
    // Fatal on purpose: the next line indexes the first warning, which must exist.
    ASSERT_EQ(fixture.warnings().size(), 1u) << count;
    EXPECT_TRUE(fixture.warnings()[0].ends_with(tail)) << fixture.warnings()[0];
  }
}

// A part that is not in the package gives an error and no sheet, unlike a damaged one, which gives
// a sheet and a warning. The fixture does hold a worksheet, just not under the name asked for.
TEST(ReadWorksheetPart, MissingPartIsAnError) {
  auto fixture = SheetFixture::of(sheet_data(""));
  auto read = fixture.read("xl/worksheets/none.xml");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), XlsxError::invalid("missing part xl/worksheets/none.xml"));
}

// The worksheet itself is whole here and only its relationships part is broken. Cells, merges and
// page setup don't need relationships and must survive. The drawing does need one, and its
// unresolved rId1 must not add a second warning to the one about the relationships.
TEST(ReadWorksheetPart, DamagedRelationshipsKeepCellsAndSettings) {
  SheetFixture fixture({{std::string(kSheetPart),
                         worksheet(R"(<sheetData>)" + rows(2) +
                                   R"(</sheetData><mergeCells><mergeCell ref="A1:B2"/></mergeCells>)"
                                   R"(<pageSetup orientation="landscape"/><drawing r:id="rId1"/>)")},
                        {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships><oops"}});
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(sheet.cells.len(), 2u);
  EXPECT_EQ(sheet.merges.size(), 1u);
  EXPECT_EQ(sheet.print.orientation, model::Orientation::Landscape);
  ASSERT_EQ(fixture.warnings().size(), 1u);
  EXPECT_TRUE(fixture.warnings()[0].starts_with("worksheet relationships for \"Data\" could not be read ("))
      << fixture.warnings()[0];
  EXPECT_TRUE(fixture.warnings()[0].ends_with("); relationship-dependent features were skipped"));
}

// The drawing part is left out of the package, so the warning that names it proves the
// relationship was followed. The target is relative to the worksheet's folder:
// "../drawings/drawing1.xml" from xl/worksheets gives xl/drawings/drawing1.xml. The second
// drawing, whose rId9 has no relationship, adds no warning.
TEST(ReadWorksheetPart, TheDrawingPartIsReadThroughItsRelationship) {
  SheetFixture fixture({{std::string(kSheetPart), worksheet(R"(<drawing r:id="rId1"/><drawing r:id="rId9"/>)")},
                        {"xl/worksheets/_rels/sheet1.xml.rels",
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="rId1" Type="http://x/drawing" Target="../drawings/drawing1.xml"/>)"
                         "</Relationships>"}});
  fixture.sheet();
  EXPECT_EQ(fixture.warnings(), (std::vector<std::string>{"missing part xl/drawings/drawing1.xml"}));
}

// Sizes are in pixels. The widths fit 7 pixels a character: a base width of 10 gives 70 + 5 = 75,
// rounded up to a multiple of 8, so 80, while 300 is held to 255 and gives 1790, then 1792. A
// default width is taken without that rounding: 8.43 x 7 is about 59. Heights go from points to
// pixels, 12.75 x 96 / 72 = 17.
TEST(ReadWorksheetPart, SheetFormatDefaults) {
  struct Case {
    const char* attrs;
    float col_width;
    float row_height;
  };
  // A default width of 0 gives the built-in 64 even beside a base width of 10, while an unreadable
  // one counts as absent and lets the base width decide, giving 80. A row height of 0 likewise
  // falls back to 20.
  const Case cases[] = {
      {R"(baseColWidth="10")", 80, 20},
      {R"(baseColWidth="10" defaultColWidth="0")", 64, 20},
      {R"(baseColWidth="10" defaultColWidth="x")", 80, 20},
      {R"(baseColWidth="300")", 1792, 20},
      {R"(defaultColWidth="8.43" defaultRowHeight="12.75")", 59, 17},
      {R"(defaultRowHeight="0")", 64, 20},
  };
  for (const Case& c : cases) {
    auto fixture = SheetFixture::of(worksheet(std::string("<sheetFormatPr ") + c.attrs + "/>"));
    const model::Sheet sheet = fixture.sheet();
    EXPECT_EQ(sheet.default_col_width, c.col_width) << c.attrs;
    EXPECT_EQ(sheet.default_row_height, c.row_height) << c.attrs;
  }
  // The base width is kept for writing the sheet back, held in 0..255.
  const std::pair<std::string, std::optional<double>> kept[] = {
      {R"(baseColWidth="10" defaultColWidth="12")", 10.0},
      {R"(baseColWidth="300")", 255.0},
      {R"(defaultColWidth="12")", std::nullopt},
      {R"(baseColWidth="x")", std::nullopt},
  };
  // The base width is kept even when a default width beside it decides the column size. It is
  // empty, not 0, when the file gives none or one that can't be read.
  for (const auto& [attrs, base] : kept) {
    auto fixture = SheetFixture::of(worksheet("<sheetFormatPr " + attrs + "/>"));
    EXPECT_EQ(fixture.sheet().file_base_col_width, base) << attrs;
  }
}

// Columns a file gives the default width explicitly make no records; the
// run of them that reaches the last column is remembered for writing back.
TEST(ReadWorksheetPart, ColumnsSpelledOutAtTheDefaultWidthToTheEndAreRemembered) {
  // The start of the run is a zero-based column index, so 0 means that it begins at column A, and
  // an empty value means that no run reaches the last column.
  struct Case {
    const char* cols;
    std::optional<std::uint32_t> from;
    std::size_t records;
  };
  // A run may pass over a column with a width of its own: in the third case column 3 gets the one
  // record and the run still starts at 0. A gap does end it: with columns 2 and 3 not listed, the
  // run that reaches 16384 starts at column 4, index 3. A max of 20000 counts as reaching the end.
  const Case cases[] = {
      {"<col min=\"1\" max=\"5\" width=\"14.5\" customWidth=\"1\"/><col min=\"6\" max=\"16384\" width=\"14.5\" customWidth=\"1\"/>", 0, 0},
      {"<col min=\"1\" max=\"5\" width=\"14.5\" customWidth=\"1\"/>", std::nullopt, 0},
      {"<col min=\"1\" max=\"2\" width=\"14.5\" customWidth=\"1\"/><col min=\"3\" max=\"3\" width=\"30\" customWidth=\"1\"/>"
       "<col min=\"4\" max=\"16384\" width=\"14.5\" customWidth=\"1\"/>", 0, 1},
      {"<col min=\"1\" max=\"1\" width=\"14.5\" customWidth=\"1\"/><col min=\"4\" max=\"16384\" width=\"14.5\" customWidth=\"1\"/>", 3, 0},
      {"<col min=\"2\" max=\"20000\" width=\"14.5\" customWidth=\"1\"/>", 1, 0},
      {"<col min=\"1\" max=\"16384\" width=\"14.5\"/>", std::nullopt, 0},  // not given as a width of its own
  };
  for (const Case& c : cases) {
    // The sheet's default width is the same 14.5 the columns spell out, which is what makes them
    // columns at the default width.
    auto fixture = SheetFixture::of(worksheet(std::string(R"(<sheetFormatPr defaultColWidth="14.5"/><cols>)") + c.cols + "</cols>"));
    const model::Sheet sheet = fixture.sheet();
    EXPECT_EQ(sheet.file_default_cols_from, c.from) << c.cols;
    EXPECT_EQ(sheet.cols.size(), c.records) << c.cols;
  }
}

TEST(ReadWorksheetPart, SheetPropertiesMergesAndBreaks) {
  // The merges try a single cell, corners given in reverse, text that is no range and a missing
  // reference. Only the reversed one stays, put in order as A1:C3. The breaks probe both edges of
  // the grid, and the rows have two rowBreaks elements.
  auto fixture = SheetFixture::of(worksheet(
      R"(<sheetPr codeName="_Sheet1x"><tabColor rgb="FFFF0000"/><outlinePr summaryBelow="0"/></sheetPr>)"
      R"(<mergeCells><mergeCell ref="B2"/><mergeCell ref="C3:A1"/><mergeCell ref="nope"/><mergeCell/></mergeCells>)"
      R"(<rowBreaks><brk id="0"/><brk id="5"/><brk id="1048576"/></rowBreaks>)"
      R"(<rowBreaks><brk id="7"/></rowBreaks><colBreaks><brk id="16383"/><brk id="16384"/></colBreaks>)"));
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(sheet.code_name, "_Sheet1x");
  // The file's colour has eight digits, the first two being alpha, which is dropped: FFFF0000
  // becomes FF0000.
  EXPECT_EQ(sheet.tab_color, model::Color::from_rgb_value(0xFF0000));
  EXPECT_FALSE(sheet.summary_below);
  // outlinePr names only summaryBelow, so the other direction keeps its default of true.
  EXPECT_TRUE(sheet.summary_right);
  EXPECT_EQ(sheet.merges, (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("A1:C3")}));
  // The second rowBreaks element replaces the first, so break 5 is gone and only 7 is left.
  EXPECT_EQ(sheet.print.row_breaks, (std::vector<std::uint32_t>{7}));
  // 16383 is the highest column break taken; 16384 is skipped.
  EXPECT_EQ(sheet.print.col_breaks, (std::vector<std::uint32_t>{16383}));
  // Bad merges and breaks are skipped silently, unlike a bad code name, which the next test
  // expects a warning for.
  EXPECT_TRUE(fixture.warnings().empty());
}

TEST(ReadWorksheetPart, InvalidCodeNamesAreSkippedWithAWarning) {
  // The names break one rule each: a space, 32 letters where VBA allows 31, a leading digit, and
  // no characters at all.
  for (const char* name : {"My Sheet", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", "1abc", ""}) {
    auto fixture = SheetFixture::of(worksheet(std::string("<sheetPr codeName=\"") + name + "\"/>"));
    EXPECT_EQ(fixture.sheet().code_name, std::nullopt) << name;
    EXPECT_EQ(fixture.warnings(), (std::vector<std::string>{"sheet \"Data\" has an invalid VBA codeName; it was skipped"}));
  }
  // Letters beyond ASCII are valid in a code name, so the check can't be limited to A to Z.
  auto fixture = SheetFixture::of(worksheet(R"(<sheetPr codeName="Übersicht_2"/>)"));
  EXPECT_EQ(fixture.sheet().code_name, "Übersicht_2");
}

TEST(ReadWorksheetPart, PageSetup) {
  struct Case {
    std::string children;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> fit_to;
  };
  const std::string setup = R"(<pageSetup fitToWidth="1" fitToHeight="0"/>)";
  const std::string fit = R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)";
  // The page counts take effect only with fitToPage set, and the two elements may come in either
  // order. A height of 0 is kept as 0, while an absent one becomes 1. A width of 40000 is held to
  // 32767.
  const Case cases[] = {
      {setup, std::nullopt},
      {fit + setup, std::make_pair(1, 0)},
      {setup + fit, std::make_pair(1, 0)},
      {fit + R"(<pageSetup fitToWidth="40000"/>)", std::make_pair(32767, 1)},
  };
  for (const Case& c : cases) {
    auto fixture = SheetFixture::of(worksheet(c.children));
    EXPECT_EQ(fixture.sheet().print.fit_to, c.fit_to) << c.children;
  }

  // With two pageSetup elements the result mixes both. Page order and paper A4 remain from the
  // first, since the second gives no order and its paper size 2 does not displace A4. The scale
  // comes from the second, 1000 held to 400.
  auto fixture = SheetFixture::of(worksheet(
      R"(<printOptions gridLines="1" horizontalCentered="true"/>)"
      R"(<pageMargins left="0.25" right="99" top="-1" bottom="x"/>)"
      R"(<pageSetup paperSize="9" scale="5" orientation="Landscape" pageOrder="overThenDown" firstPageNumber="3" useFirstPageNumber="1"/>)"
      R"(<pageSetup paperSize="2" scale="1000"/>)"));
  const model::PrintSettings print = fixture.sheet().print;
  EXPECT_TRUE(print.gridlines);
  EXPECT_FALSE(print.headings);
  EXPECT_TRUE(print.center_h);
  // In the order left, right, top, bottom: 0.25 is taken as given, 99 is held to 50, -1 is raised
  // to 0, and the unreadable one falls back to 0.75. The last two are not in the file and keep
  // their default of 0.3.
  EXPECT_EQ(print.margins, (model::PageMargins{0.25f, 50.0f, 0.0f, 0.75f, 0.3f, 0.3f}));
  EXPECT_EQ(print.paper, "A4");
  EXPECT_EQ(print.scale, 400);
  EXPECT_EQ(print.orientation, model::Orientation::Portrait);
  EXPECT_EQ(print.page_order, model::PageOrder::OverThenDown);
  EXPECT_EQ(print.first_page_number, std::nullopt);  // the second pageSetup has none
  EXPECT_FALSE(print.use_first_page_number);
}

// Of the 300 letters the first 255 are kept. References are decoded, so "&amp;P" is stored as
// "&P". Texts and flags the element does not give keep their defaults, among them the alignment
// with the margins, which is on.
TEST(ReadWorksheetPart, HeaderFooterTextsAreCut) {
  const std::string long_text(300, 'h');
  auto fixture = SheetFixture::of(worksheet(
      R"(<headerFooter differentFirst="1" scaleWithDoc="0"><oddHeader>)" + long_text +
      R"(</oddHeader><firstFooter>&amp;P of &amp;N</firstFooter></headerFooter>)"));
  const model::PrintSettings print = fixture.sheet().print;
  EXPECT_EQ(print.header, std::string(255, 'h'));
  EXPECT_EQ(print.first_footer, "&P of &N");
  EXPECT_EQ(print.footer, "");
  EXPECT_TRUE(print.different_first);
  EXPECT_FALSE(print.different_odd_even);
  EXPECT_FALSE(print.hf_scale_with_doc);
  EXPECT_TRUE(print.hf_align_with_margins);
}

// Real workbooks, read sheet by sheet with their shared strings.
class FixtureWorkbook {
 public:
  // Opens the file, then fills the shared strings that cells refer to by index. A failed open is
  // reported and leaves the context null, which the other methods check. EXPECT is used because
  // the fatal ASSERT macros return a value-less return and don't compile in a constructor.
  explicit FixtureWorkbook(std::string_view file) {
    std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + std::string(file), std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    auto opened = package::open_package(testing::as_bytes(bytes_));
    EXPECT_TRUE(opened.ok()) << file << " in " << YXO_SHARED_FIXTURES_DIR;
    if (!opened.ok()) return;
    package_ = std::make_unique<package::Package>(std::move(opened).value());
    context_ = std::make_unique<WorkbookReadContext>(*package_);
    // A workbook without shared strings is fine: the table stays empty and nothing is reported.
    auto strings = package::read_xml_package_part(*package_, "xl/sharedStrings.xml");
    if (!strings.ok() || !strings->has_value()) return;
    for (const XmlElement& item : (*strings)->children_named("si")) {
      std::string text;
      for (const XmlElement& child : item.children) {
        // Joins the item's own text with the text of its formatted runs. Other children, such as
        // phonetic hints, add nothing.
        if (child.name == "t") text += child.text;
        if (child.name == "r" && child.child("t")) text += child.child("t")->text;
      }
      // Unescaping comes after joining and turns sequences such as _x000D_ into the character they
      // stand for. An entry is added even for an empty text, since skipping one would shift the
      // indexes of those behind it.
      context_->shared_strings.push_back(Value::text(package::unescape_ooxml_text(text)));
    }
  }

  model::Sheet sheet(std::string_view part) {
    // Without a context the caller gets an empty sheet, so its checks fail instead of following a
    // null pointer.
    if (!context_) return {};
    auto read = read_worksheet_part(*context_, part, "Sheet");
    EXPECT_TRUE(read.ok());
    return read.ok() ? std::move(read).value() : model::Sheet();
  }
  // None when the workbook could not be read (that failure is reported).
  const std::vector<std::string>& warnings() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::vector<std::string> none;
    return context_ ? context_->warnings.texts() : none;
  }

 private:
  // Members are destroyed in reverse order: the context goes before the package it was built on,
  // and the package before the bytes it was opened from. Keep this order.
  std::string bytes_;
  std::unique_ptr<package::Package> package_;
  std::unique_ptr<WorkbookReadContext> context_;
};

// Cells that share a formula get it moved to their own row: A1*2 in B1 reads as A3*2 in B3. The
// second workbook has two sheets read in one context, and their shared formulas must not mix.
TEST(ReadWorksheetPartFixtures, SharedFormulas) {
  FixtureWorkbook simple("shared_formula_simple.xlsx");
  const model::Sheet sheet = simple.sheet("xl/worksheets/sheet1.xml");
  EXPECT_EQ(formula_at(sheet, "B1"), "A1*2");
  EXPECT_EQ(formula_at(sheet, "B3"), "A3*2");
  EXPECT_EQ(value_at(sheet, "B3"), Value::number(6));

  FixtureWorkbook reversed("shared_formula_reversed.xlsx");
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    const model::Sheet s = reversed.sheet(part);
    for (int row = 1; row <= 5; ++row) {
      const std::string a = "A" + std::to_string(row);
      EXPECT_EQ(formula_at(s, "B" + std::to_string(row)), a) << part << " row " << row;
    }
  }
  EXPECT_TRUE(reversed.warnings().empty());
}

TEST(ReadWorksheetPartFixtures, TextsAndErrors) {
  FixtureWorkbook inline_strings("inlineStr_with_value.xlsx");
  const model::Sheet inline_sheet = inline_strings.sheet("xl/worksheets/sheet1.xml");
  EXPECT_EQ(value_at(inline_sheet, "A1"), Value::text("NN"));
  EXPECT_EQ(value_at(inline_sheet, "B1"), Value::text("Hierarchy"));
  // Columns and rows are keyed from zero, so 0 is column A and row 1.
  ASSERT_TRUE(inline_sheet.cols.contains(0));
  EXPECT_EQ(inline_sheet.cols.at(0).size, 26.0f);
  EXPECT_EQ(inline_sheet.rows.at(0).size, 36.0f);

  FixtureWorkbook empty_style("empty_s_attribute.xlsx");
  const model::Sheet names = empty_style.sheet("xl/worksheets/sheet1.xml");
  EXPECT_EQ(value_at(names, "A2"), Value::text("John"));
  EXPECT_EQ(value_at(names, "B5"), Value::number(4));
  // Row 4 and column 1 from zero are B5.
  EXPECT_EQ(names.cell(4, 1)->style(), 0u);

  FixtureWorkbook carriage_return("has_x000D_.xlsx");
  EXPECT_EQ(value_at(carriage_return.sheet("xl/worksheets/sheet1.xml"), "A1"), Value::text("ABC\r\nDEF"));

  FixtureWorkbook errors("errors.xlsx");
  const model::Sheet e = errors.sheet("xl/worksheets/sheet1.xml");
  // An error cell keeps both its stored error value and the formula that led to it.
  EXPECT_EQ(value_at(e, "A1"), Value::error(core::CellError::Div0));
  EXPECT_EQ(formula_at(e, "A1"), "5/0");
  EXPECT_EQ(value_at(e, "A7"), Value::error(core::CellError::NA));
  EXPECT_EQ(formula_at(e, "A7"), "VLOOKUP(B1,B1,B1,3)");
  // Key 19 is the sheet's row 20.
  EXPECT_TRUE(e.rows.at(19).hidden);
}

}  // namespace
}  // namespace sheet_reader_test
}  // namespace tabloom::io::xlsx
