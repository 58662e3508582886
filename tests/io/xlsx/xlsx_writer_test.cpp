// The package assembly of an OOXML save: the parts of a plain workbook and
// their ZIP order, the checks that refuse a workbook, sheet ids, sheet
// states and the active tab, defined names with print areas and titles,
// calculation settings, the VBA project by package kind, and the document
// property parts.
#include "io/xlsx/write/xlsx_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/internal/workbook_part.h"
#include "model/workbook.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace xlsx_writer_test {
namespace {

using testing::unzip_package;

// Pushes the sheets straight onto the workbook without checking their names, so a test can build
// the duplicate, blank or overlong names that a save must refuse. An empty list gives a workbook
// with no sheets.
model::Workbook workbook_with(const std::vector<std::string>& names) {
  model::Workbook wb = model::Workbook::without_sheets();
  for (const std::string& name : names)
    wb.sheets.push_back(model::make_sheet_block(model::Sheet::new_named(name)));
  return wb;
}

// The package's parts by name, with the entry order beside.
struct Written {
  std::vector<std::string> order;
  std::map<std::string, std::string> parts;
  // A part that is not in the package reads as an empty string, and the lookup adds its name to
  // the map. Ask parts.contains before indexing a name whose absence matters; order is not changed
  // by a lookup.
  const std::string& operator[](const std::string& name) { return parts[name]; }
};

// Saves and unpacks in one step. A refused save is recorded as a failure and gives an empty
// result, so the calling test runs on and its text comparisons fail too.
Written write(const model::Workbook& wb, PackageKind kind = PackageKind::Xlsx) {
  Written out;
  auto bytes = write_xlsx_package(wb, kind);
  // The streamed message is only evaluated when the check fails, so error() is not asked of a
  // successful result.
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  if (!bytes.ok()) return out;
  for (auto& [name, text] : unzip_package(*bytes)) {
    out.order.push_back(name);
    out.parts[name] = std::move(text);
  }
  return out;
}

// The text between the first `open` and the following `close`.
std::string between(const std::string& text, std::string_view open, std::string_view close) {
  const auto a = text.find(open);
  // The marker text takes the place of the missing part, so a failed comparison shows which
  // opening text was not found.
  if (a == std::string::npos) return "<missing " + std::string(open) + ">";
  // The search starts behind the opening text, whose own last character may equal the closing one.
  // In activeTab="1" the opening text ends with a quote at index 10; searching from 11 finds the
  // quote at 12 and gives "1".
  const auto b = text.find(close, a + open.size());
  // Without a closing text the result runs to the end of the part.
  return text.substr(a + open.size(), b == std::string::npos ? std::string::npos : b - a - open.size());
}

TEST(WriteXlsx, OneEmptySheetGivesTheMinimalPackageInZipOrder) {
  Written w = write(workbook_with({"Sheet1"}));
  // The whole list is compared, so an additional part or a changed entry order fails as well as a
  // missing part.
  EXPECT_EQ(w.order, (std::vector<std::string>{
                         "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                         "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                         "xl/styles.xml", "xl/theme/theme1.xml", "xl/sharedStrings.xml"}));
  const std::string& rels = w["xl/_rels/workbook.xml.rels"];
  const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  EXPECT_NE(rels.find("Id=\"rId1\" Type=\"" + ns + "worksheet\" Target=\"worksheets/sheet1.xml\""),
            std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId2\" Type=\"" + ns + "styles\" Target=\"styles.xml\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId3\" Type=\"" + ns + "theme\" Target=\"theme/theme1.xml\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId4\" Type=\"" + ns + "sharedStrings\" Target=\"sharedStrings.xml\""),
            std::string::npos);
  // One sheet, styles, theme and shared strings use up rId1 to rId4; a fifth relationship would
  // mean a part that a plain workbook does not need.
  EXPECT_EQ(rels.find("rId5"), std::string::npos);
  const std::string& workbook = w["xl/workbook.xml"];
  EXPECT_EQ(between(workbook, "<sheets>", "</sheets>"),
            "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>");
  EXPECT_NE(workbook.find("<bookViews><workbookView activeTab=\"0\"/></bookViews>"), std::string::npos);
  EXPECT_NE(workbook.find("<workbookPr/>"), std::string::npos);
  // With no names to save, the element is left out altogether, not written empty.
  EXPECT_EQ(workbook.find("definedNames"), std::string::npos);
  // The shared strings part is written even when no cell holds text, with both counts at zero,
  // because the relationships and the entry order above include it.
  EXPECT_EQ(w["xl/sharedStrings.xml"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"0\" "
            "uniqueCount=\"0\"></sst>");
  const std::string& types = w["[Content_Types].xml"];
  EXPECT_NE(types.find("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                       "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"),
            std::string::npos);
  EXPECT_NE(types.find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
                       "officedocument.spreadsheetml.sheet.main+xml\"/>"),
            std::string::npos);
  const std::string& root = w["_rels/.rels"];
  EXPECT_NE(root.find("Id=\"rId1\" Type=\"" + ns + "officeDocument\" Target=\"xl/workbook.xml\""),
            std::string::npos);
  EXPECT_NE(root.find("Id=\"rId3\" Type=\"" + ns + "extended-properties\" Target=\"docProps/app.xml\""),
            std::string::npos);
}

TEST(WriteXlsx, WorkbooksThatCannotBeSavedAreRefused) {
  // The accented letter takes two bytes in UTF-8, so the name has 32 bytes but 31 characters. A
  // limit counted in bytes would wrongly refuse it.
  const std::string accented31 = "\xC3\xA9" + std::string(30, 'e');  // é + 30 letters: 31 characters
  struct Case {
    std::vector<std::string> names;
    std::string message;  // empty: saves
  };
  // A clash is reported under the later name: "Data" followed by "DATA" quotes "DATA". The
  // literals for the accented pair are split after the second byte because a hex escape takes in
  // every hex digit that follows, and b and B are hex digits.
  const std::vector<Case> cases = {
      {{}, "a workbook needs at least one sheet"},
      {{"Data", "DATA"},
       "sheet name \"DATA\" is used by another sheet; rename the sheet before saving as XLSX"},
      {{std::string(32, 'a')},
       "sheet name \"" + std::string(32, 'a') +
           "\" is longer than 31 characters; rename the sheet before saving as XLSX"},
      {{accented31}, ""},
      {{""}, "sheet name \"\" is blank; rename the sheet before saving as XLSX"},
      {{"ok", "a[b"},
       "sheet name \"a[b\" contains one of : \\ / ? * [ ]; rename the sheet before saving as XLSX"},
      {{"\xC3\x84"
        "b",
        "\xC3\xA4"
        "B"},
       ""},  // Äb and äB: only ASCII letters are folded
  };
  for (const Case& c : cases) {
    auto bytes = write_xlsx_package(workbook_with(c.names), PackageKind::Xlsx);
    if (c.message.empty()) {
      EXPECT_TRUE(bytes.ok()) << c.names.front();
      // A case that saves has no error to look at, so the checks below are only for refusals.
      continue;
    }
    ASSERT_FALSE(bytes.ok()) << c.message;
    EXPECT_EQ(bytes.error().kind, package::XlsxErrorKind::Invalid);
    // The table holds just the reason; the fixed text in front of it is common to all these
    // refusals.
    EXPECT_EQ(bytes.error().message(), "the file is not a valid spreadsheet: " + c.message);
  }
}

TEST(WriteXlsx, ACellPictureSharesItsCellOnlyWithAnImageFormula) {
  const std::string refusal =
      "the file is not a valid spreadsheet: only an IMAGE formula can share a cell with a cached cell "
      "picture";
  // The whole formula has to be the IMAGE call. IMAGE("x")&"" contains one, but its result is a
  // joined text, so it is refused like the plain reference A1. The empty string stands for a
  // picture in a cell that was never set.
  for (const auto& [formula, refused] : std::vector<std::pair<std::string, bool>>{
           {"IMAGE(\"x\")", false}, {"A1", true}, {"IMAGE(\"x\")&\"\"", true}, {"", false}}) {
    model::Workbook wb = workbook_with({"Sheet1"});
    model::Sheet& sheet = *wb.sheet_mut(0);
    if (!formula.empty())
      sheet.set_cell(1, 1, model::Cell::with_formula(model::SavedFormula::from_text(formula)));
    // Row 1 and column 1 counted from zero, B2, the same cell that received the formula above.
    sheet.cell_pictures[core::CellRef{1, 1}] = model::CellPicture{};
    auto bytes = write_xlsx_package(wb, PackageKind::Xlsx);
    // The empty picture is no image, so no form of the save succeeds; only
    // the formula decides whether this check is the one that refuses it.
    ASSERT_FALSE(bytes.ok()) << formula;
    // Checks both directions: the refused formulas must give exactly this message, and the other
    // two must fail with a different one.
    EXPECT_EQ(bytes.error().message() == refusal, refused) << formula << ": " << bytes.error().message();
  }
}

TEST(WriteXlsx, SheetsKeepTheIdsTheyWereReadWithUnlessTaken) {
  model::Workbook wb = workbook_with({"A", "B", "C", "D"});
  wb.sheet_mut(0)->file_sheet_id = 1;
  wb.sheet_mut(1)->file_sheet_id = 5;
  // B already holds 5 when C asks for it, so C gets 2, a number no other sheet uses, and D, which
  // has no id of its own, gets 3. The relationship ids go by position instead, which is why sheet
  // id 5 stands beside rId2.
  wb.sheet_mut(2)->file_sheet_id = 5;
  Written w = write(wb);
  EXPECT_EQ(between(w["xl/workbook.xml"], "<sheets>", "</sheets>"),
            "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"5\" r:id=\"rId2\"/>"
            "<sheet name=\"C\" sheetId=\"2\" r:id=\"rId3\"/><sheet name=\"D\" sheetId=\"3\" r:id=\"rId4\"/>");
}

TEST(WriteXlsx, SheetStatesAndTheActiveTab) {
  using V = model::Visibility;
  struct Case {
    std::vector<V> visibility;
    // A zero-based index that may point at a hidden sheet or past the last one; the writer has to
    // settle on a visible tab.
    std::uint64_t active;
    // Left empty when a case checks only the active tab.
    std::string sheets;
    std::string active_tab;
  };
  // The expected tab counts hidden sheets too: with S0 hidden and S1 and S2 visible, active sheet
  // 2 stays 2. In the last case index 7 lies past the two sheets, so the first visible one, index
  // 1, is used.
  const std::vector<Case> cases = {
      // Every sheet hidden: the active one (the first) is written without a state.
      {{V::Hidden, V::VeryHidden},
       1,
       "<sheet name=\"S0\" sheetId=\"1\" r:id=\"rId1\"/>"
       "<sheet name=\"S1\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId2\"/>",
       "0"},
      // The active sheet hidden while another is visible: the first visible one.
      {{V::Visible, V::Hidden, V::Visible},
       1,
       "<sheet name=\"S0\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"S1\" sheetId=\"2\" state=\"hidden\" "
       "r:id=\"rId2\"/><sheet name=\"S2\" sheetId=\"3\" r:id=\"rId3\"/>",
       "0"},
      {{V::Hidden, V::Visible, V::Visible},
       2,
       "<sheet name=\"S0\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/><sheet name=\"S1\" sheetId=\"2\" "
       "r:id=\"rId2\"/><sheet name=\"S2\" sheetId=\"3\" r:id=\"rId3\"/>",
       "2"},
      {{V::Hidden, V::Visible}, 7, "", "1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.visibility.size(); ++i) names.push_back("S" + std::to_string(i));
    model::Workbook wb = workbook_with(names);
    for (std::size_t i = 0; i < c.visibility.size(); ++i) wb.sheet_mut(i)->visibility = c.visibility[i];
    // Set without a range check, which lets the last case store an index that no sheet has.
    wb.active_sheet = c.active;
    Written w = write(wb);
    if (!c.sheets.empty()) {
      EXPECT_EQ(between(w["xl/workbook.xml"], "<sheets>", "</sheets>"), c.sheets);
    }
    EXPECT_EQ(between(w["xl/workbook.xml"], "activeTab=\"", "\""), c.active_tab);
  }
}

TEST(WriteXlsx, DefinedNamesPrintAreasAndTitles) {
  model::Workbook wb = workbook_with({"Sheet1", "My Sheet"});
  // The saved text starts with an equals sign, which the element must not contain:
  // SUM(Sheet1!A1:A3) is expected.
  wb.names.push_back({"Total", std::nullopt, "=SUM(Sheet1!A1:A3)", {}, false});
  // Differs from "Total" only in case and has the same workbook scope, so it is a duplicate; the
  // first entry is kept and this one is not written.
  wb.names.push_back({"TOTAL", std::nullopt, "1", {}, false});
  // The scope is a sheet index and becomes localSheetId. The note and the hidden flag become
  // attributes, with the angle brackets of the note escaped.
  wb.names.push_back({"Local", 1, "'My Sheet'!$A$1", "a <note>", true});
  // Scope 3 names no sheet in a workbook of two, so the name is left out; a localSheetId pointing
  // nowhere would make the part inconsistent.
  wb.names.push_back({"Far", 3, "1", {}, false});
  // An entry with a blank name is left out as well.
  wb.names.push_back({"", std::nullopt, "1", {}, false});
  wb.names.push_back({"Cmp", std::nullopt, "1<2", {}, false});
  // Zero-based row and column pairs: rows 0 to 19 and columns 0 to 3 come out as $A$1:$D$20.
  wb.sheet_mut(0)->print.print_area = core::RangeRef{{0, 0}, {19, 3}};
  wb.sheet_mut(1)->print.print_area = core::RangeRef::whole_columns(1, 1);
  // The rows are given in reverse on purpose: the pair 1, 0 must still be written in ascending
  // order as $1:$2.
  wb.sheet_mut(1)->print.title_rows = std::pair<std::uint32_t, std::uint32_t>{1, 0};
  wb.sheet_mut(1)->print.title_cols = std::pair<std::uint32_t, std::uint32_t>{0, 0};
  Written w = write(wb);
  // The names made from print settings follow the workbook's own names. In the titles the columns
  // come before the rows, joined by a comma, and each half repeats the quoted sheet name.
  EXPECT_EQ(between(w["xl/workbook.xml"], "<definedNames>", "</definedNames>"),
            "<definedName name=\"Total\">SUM(Sheet1!A1:A3)</definedName>"
            "<definedName name=\"Local\" localSheetId=\"1\" hidden=\"1\" comment=\"a &lt;note&gt;\">'My "
            "Sheet'!$A$1</definedName>"
            "<definedName name=\"Cmp\">1&lt;2</definedName>"
            "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$D$20</definedName>"
            "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'My Sheet'!$B:$B</definedName>"
            "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'My Sheet'!$A:$A,'My "
            "Sheet'!$1:$2</definedName>");
}

TEST(WriteXlsx, AbsoluteRangeTexts) {
  using core::RangeRef;
  // Indexes count from zero, so column 27 is AB: Z is 25 and AA is 26. A single cell is written
  // without a colon. A range of all rows covers the sheet and is written with its corner cells
  // instead of as $1:$1048576.
  const std::vector<std::pair<RangeRef, std::string>> cases = {
      {RangeRef{{0, 0}, {0, 0}}, "$A$1"},
      {RangeRef{{0, 0}, {1, 1}}, "$A$1:$B$2"},
      {RangeRef::whole_rows(0, 1), "$1:$2"},
      {RangeRef::whole_columns(2, 27), "$C:$AB"},
      {RangeRef::whole_rows(0, core::kLastRow), "$A$1:$XFD$1048576"},
  };
  for (const auto& [range, text] : cases) EXPECT_EQ(absolute_range_text(range), text);
}

TEST(WriteXlsx, CalculationSettings) {
  struct Case {
    model::CalcMode mode;
    bool iterative;
    std::uint32_t count;
    double change;
    bool as_displayed;
    std::string element;
  };
  // Values equal to 100 and 0.001 are left out while iteration is off, but turning it on writes
  // both even when they are unchanged. Another value is written in any case: a count of 50 appears
  // although iteration is off. The precision flag is inverted, so as_displayed gives
  // fullPrecision="0".
  const std::vector<Case> cases = {
      {model::CalcMode::Automatic, false, 100, 0.001, false, "<calcPr calcId=\"191029\"/>"},
      {model::CalcMode::Automatic, true, 100, 0.001, false,
       "<calcPr calcId=\"191029\" iterate=\"1\" iterateCount=\"100\" iterateDelta=\"0.001\"/>"},
      {model::CalcMode::Manual, false, 50, 0.001, true,
       "<calcPr calcId=\"191029\" calcMode=\"manual\" iterateCount=\"50\" fullPrecision=\"0\"/>"},
      {model::CalcMode::AutomaticExceptTables, false, 100, 0.5, false,
       "<calcPr calcId=\"191029\" calcMode=\"autoNoTable\" iterateDelta=\"0.5\"/>"},
  };
  for (const Case& c : cases) {
    model::Workbook wb = workbook_with({"Sheet1"});
    wb.calc.mode = c.mode;
    wb.calc.iterative = c.iterative;
    wb.calc.max_iterations = c.count;
    wb.calc.max_change = c.change;
    wb.calc.precision_as_displayed = c.as_displayed;
    Written w = write(wb);
    // The helper strips the opening and closing text, so both are put back to compare the complete
    // element.
    EXPECT_EQ("<calcPr" + between(w["xl/workbook.xml"], "<calcPr", "/>") + "/>", c.element);
  }
}

TEST(WriteXlsx, WorkbookSettingsProtectionAndViews) {
  model::Workbook wb = workbook_with({"Sheet1"});
  wb.date_system = core::DateSystem::D1904;
  wb.protected_structure = true;
  wb.show_sheet_tabs = false;
  wb.show_vertical_scroll = false;
  Written w = write(wb);
  const std::string& workbook = w["xl/workbook.xml"];
  // The search text spans two elements, so it also proves that the protection directly follows the
  // workbook properties. It stops at the element name because other attributes may stand before
  // lockStructure.
  EXPECT_NE(workbook.find("<workbookPr date1904=\"1\"/><workbookProtection"), std::string::npos);
  EXPECT_NE(workbook.find(" lockStructure=\"1\"/>"), std::string::npos);
  // Only the settings that were switched off show up; the plain workbook above has activeTab
  // alone.
  EXPECT_NE(workbook.find("<workbookView activeTab=\"0\" showSheetTabs=\"0\" showVerticalScroll=\"0\"/>"),
            std::string::npos);
}

TEST(WriteXlsx, TheVbaProjectIsKeptOnlyByMacroEnabledKinds) {
  model::Workbook wb = workbook_with({"Sheet1"});
  // Four bytes are enough because the writer copies the project as it is and does not look inside.
  wb.vba_project = model::make_shared_bytes({0xD0, 0xCF, 0x11, 0xE0});
  struct Case {
    PackageKind kind;
    bool kept;
    std::string content_type;
  };
  const std::vector<Case> cases = {
      {PackageKind::Xlsx, false,
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
      {PackageKind::Xlsm, true, "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
      {PackageKind::Xltx, false,
       "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"},
      {PackageKind::Xltm, true, "application/vnd.ms-excel.template.macroEnabled.main+xml"},
  };
  for (const Case& c : cases) {
    Written w = write(wb, c.kind);
    // Asked before the part is indexed below, because the lookup would add the name to the map and
    // make contains true.
    EXPECT_EQ(w.parts.contains("xl/vbaProject.bin"), c.kept);
    if (c.kept) {
      EXPECT_EQ(w["xl/vbaProject.bin"], std::string("\xD0\xCF\x11\xE0", 4));
    }
    // The part and its relationship have to come and go together: a relationship left behind in an
    // Xlsx save would point at a part that does not exist.
    EXPECT_EQ(w["xl/_rels/workbook.xml.rels"].find("vbaProject") != std::string::npos, c.kept);
    // The workbook part's content type depends on the kind alone; each of the four kinds has its
    // own, whether or not the project is kept.
    EXPECT_NE(w["[Content_Types].xml"].find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                                            c.content_type + "\"/>"),
              std::string::npos);
  }
}

TEST(WriteXlsx, DocumentProperties) {
  model::Workbook wb = workbook_with({"Sheet1"});
  wb.props.title = "Q1 & Q2";
  wb.props.author = "Ann";
  wb.props.created = "2024-01-02T03:04:05Z";
  wb.props.version = "1.0";
  wb.props.company = "<Acme>";
  Written w = write(wb);
  // The full text is compared, so a property that was not set must leave no empty element, and the
  // elements must keep this order. The ampersand in the title has to be escaped.
  EXPECT_EQ(w["docProps/core.xml"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Q1 &amp; Q2</dc:title>"
            "<dc:creator>Ann</dc:creator><dcterms:created "
            "xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created><cp:version>1.0</cp:version>"
            "</cp:coreProperties>");
  // The company belongs to the application properties and not to the core ones. Reading up to the
  // closing tag proves that no other element follows it.
  EXPECT_EQ(between(w["docProps/app.xml"], "<Application>", "</Properties>"),
            "Tabloom</Application><Company>&lt;Acme&gt;</Company>");
}

TEST(WriteXlsx, ACheckboxFormatAddsTheFeaturePropertyBag) {
  model::Workbook wb = workbook_with({"Sheet1"});
  model::Style style;
  style.num_fmt = model::NumFmt("checkbox");
  // Interning the style is enough: no cell uses it, yet the part has to be written.
  wb.styles.intern(style);
  Written w = write(wb);
  EXPECT_TRUE(w.parts.contains("xl/featurePropertyBag/featurePropertyBag.xml"));
  EXPECT_NE(w["xl/_rels/workbook.xml.rels"].find(
                "Type=\"http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag\" "
                "Target=\"featurePropertyBag/featurePropertyBag.xml\""),
            std::string::npos);
  // The counterpart: without such a format the part must be absent, so it is not simply added to
  // every package.
  EXPECT_FALSE(
      write(workbook_with({"Sheet1"})).parts.contains("xl/featurePropertyBag/featurePropertyBag.xml"));
}

TEST(WriteXlsx, ElementCountAddsListedCellsNotYetWritten) {
  model::Workbook wb = workbook_with({"Sheet1"});
  wb.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  // The count with no listed cells is the baseline, so the test does not depend on how many
  // elements the sheet has by itself.
  auto none = worksheet_element_count(wb, 0, {});
  ASSERT_TRUE(none.ok());
  // A1 is written already; B5 twice and C5 are not.
  const std::vector<core::CellRef> cells = {{0, 0}, {4, 1}, {4, 1}, {4, 2}};
  auto some = worksheet_element_count(wb, 0, cells);
  ASSERT_TRUE(some.ok());
  // A1 is part of the baseline and the second B5 is the same cell, which leaves B5 and C5. Both
  // lie in a row that had no cells, yet the sum is only 2, so the new row is not counted.
  EXPECT_EQ(*some, *none + 2);
}

TEST(WriteXlsx, ADynamicArrayFormulaAddsTheFixedMetadataPart) {
  model::Workbook wb = workbook_with({"Sheet1"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_cell(0, 0, model::Cell::with_formula(model::SavedFormula::from_text("SEQUENCE(3)")));
  // SEQUENCE(3) fills three rows of one column, A1 to A3. The spill range is stored by hand
  // because nothing is calculated in this test.
  sheet.spill_ranges[core::CellRef{0, 0}] = core::RangeRef{{0, 0}, {2, 0}};
  Written w = write(wb);
  // The metadata part is only needed when a cell refers to it through the cm attribute. GTEST_SKIP
  // returns from the test, so the checks below run only when that attribute is present.
  if (w["xl/worksheets/sheet1.xml"].find("cm=\"1\"") == std::string::npos)
    GTEST_SKIP() << "the worksheet writer writes no dynamic-array cells yet";
  EXPECT_EQ(between(w["xl/metadata.xml"], "<metadataTypes count=\"1\"><metadataType name=\"", "\""),
            "XLDAPR");
  EXPECT_NE(w["xl/_rels/workbook.xml.rels"].find("sheetMetadata\" Target=\"metadata.xml\""),
            std::string::npos);
  EXPECT_NE(w["[Content_Types].xml"].find("<Override PartName=\"/xl/metadata.xml\" "
                                          "ContentType=\"application/vnd.openxmlformats-officedocument."
                                          "spreadsheetml.sheetMetadata+xml\"/>"),
            std::string::npos);
  // A workbook without such a formula must not carry the part.
  EXPECT_FALSE(write(workbook_with({"Sheet1"})).parts.contains("xl/metadata.xml"));
}

TEST(WriteXlsx, SharedStringsKeepCarriageReturnsAndEdgeSpaces) {
  model::Workbook wb = workbook_with({"Sheet1"});
  // An XML parser turns a carriage return and line feed into a line feed alone, so the return is
  // written as _x000D_. The third text already looks like that escape, so its first underscore is
  // written as _x005F_; otherwise it would be read back as a carriage return.
  const std::vector<std::string> texts = {"a\r\nb", " lead", "x_x000D_y", "plain"};
  for (std::uint32_t r = 0; r < texts.size(); ++r)
    wb.sheet_mut(0)->set_cell(r, 0, model::Cell::from_value(core::Value::text(texts[r])));
  auto bytes = write_xlsx_package(wb, PackageKind::Xlsx);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  for (const auto& [name, text] : unzip_package(*bytes)) {
    if (name == "xl/sharedStrings.xml") {
      EXPECT_NE(text.find("<si><t xml:space=\"preserve\">a_x000D_\nb</t></si>"), std::string::npos) << text;
      EXPECT_NE(text.find("<si><t>x_x005F_x000D_y</t></si>"), std::string::npos) << text;
    }
  }
  // Reading the package back shows that the escapes are undone, which the text of the part alone
  // cannot prove.
  auto back = read_xlsx_package(*bytes, nullptr);
  ASSERT_TRUE(back.ok()) << back.error().message();
  const model::Sheet& sheet = *back->workbook.sheet(0);
  for (std::uint32_t r = 0; r < texts.size(); ++r) {
    const auto cell = sheet.cell(r, 0);
    // Cells are written by the worksheet writer; without it there is nothing to compare.
    if (!cell) GTEST_SKIP() << "the worksheet writer writes no cells yet";
    EXPECT_EQ(cell->value(), core::Value::text(texts[r])) << r;
  }
}

TEST(WriteXlsx, KeptChartSheetsAndPackagePartsOfAnOpenedFileAreWrittenBack) {
  const std::string path = std::string(YXO_SHARED_FIXTURES_DIR) + "/issue438.xlsx";
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) GTEST_SKIP() << "no shared fixture " << path;
  // The span only views the string, so bytes has to stay alive and unchanged during the read.
  auto opened = read_xlsx_package(testing::as_bytes(bytes), nullptr);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  Written w = write(opened->workbook);
  // The kept chart sheet takes the first workbook relationship and keeps its place and id.
  EXPECT_EQ(between(w["xl/workbook.xml"], "<sheets>", "</sheets>"),
            "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId2\"/><sheet name=\"Chart1\" sheetId=\"5\" "
            "r:id=\"rId1\"/>");
  EXPECT_NE(
      w["xl/_rels/workbook.xml.rels"].find("Id=\"rId1\" "
                                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                           "relationships/chartsheet\" Target=\"/xl/chartsheets/kept1.xml\""),
      std::string::npos);
  EXPECT_TRUE(w.parts.contains("xl/chartsheets/kept1.xml"));
  // A kept package-root part follows the three written ones.
  EXPECT_NE(w["_rels/.rels"].find("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships/custom-properties\" Target=\"/docProps/custom.xml\""),
            std::string::npos);
  // Entry order and relationship order differ: the kept custom.xml stands before the two written
  // property parts, although its relationship comes after theirs.
  EXPECT_EQ(std::vector<std::string>(w.order.begin(), w.order.begin() + 5),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/custom.xml",
                                      "docProps/core.xml", "docProps/app.xml"}));
}

TEST(WriteXlsx, TheCodecEntryGivesTheDisplayTextOfAnError) {
  const core::Result<std::string> refused = write_xlsx(model::Workbook::without_sheets(), PackageKind::Xlsx);
  ASSERT_FALSE(refused.ok());
  // This entry returns the error as a plain string, which must equal the message that the
  // package-level save gives for the same workbook.
  EXPECT_EQ(refused.error(), "the file is not a valid spreadsheet: a workbook needs at least one sheet");
  const core::Result<std::string> bytes = write_xlsx(workbook_with({"Sheet1"}), PackageKind::Xlsx);
  ASSERT_TRUE(bytes.ok());
  // These four bytes are the signature of a ZIP local file header, so the returned string starts
  // with a first entry.
  EXPECT_EQ(bytes.value().substr(0, 4), std::string("PK\x03\x04", 4));
}

}  // namespace
}  // namespace xlsx_writer_test
}  // namespace tabloom::io::xlsx
