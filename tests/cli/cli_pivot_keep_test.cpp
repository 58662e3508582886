// A PivotTable the model cannot represent (here over a discrete group of
// items) is saved exactly as it was read, with its cache, and another program
// still shows its report after a save.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check_test_util.h"
#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_pivot_keep_test {
namespace {

// Shared by rels(), which writes relationship types, and relates_to(), which looks for them. The
// kind, such as "pivotTable", is appended directly, so the closing slash has to stay.
constexpr const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Builds a relationships part from pairs of kind and target. Ids follow the order of the list,
// starting at rId1, and other parts refer to them by number: in the workbook's list the third pair
// becomes rId3, which workbook.xml uses for cache 1. Inserting a pair in the middle therefore
// shifts the ids after it.
std::string rels(const std::vector<std::pair<std::string, std::string>>& kind_targets) {
  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  int id = 0;
  for (const auto& [kind, target] : kind_targets) {
    out += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + kRelType + kind + "\" Target=\"" +
           target + "\"/>";
  }
  return out + "</Relationships>";
}

// Has to be defined before the XML strings below. They are joined from it during static
// initialization, which runs in order of definition within a file, so moving it down would let
// them read a string that is not yet constructed.
const std::string kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

// A cache over Data!A1:B5 (Region, Sales) with a third field that groups the
// regions into Group1 (East, West) and Group2 (North, South).
const std::string kCache =
    R"(<?xml version="1.0" encoding="UTF-8"?><pivotCacheDefinition )" + kMain +
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1" refreshOnLoad="0" recordCount="4">)"
    R"(<cacheSource type="worksheet"><worksheetSource ref="A1:B5" sheet="Data"/></cacheSource>)"
    R"(<cacheFields count="3">)"
    R"(<cacheField name="Region" numFmtId="0"><sharedItems count="4"><s v="East"/><s v="West"/><s v="North"/><s v="South"/></sharedItems></cacheField>)"
    R"(<cacheField name="Sales" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" containsInteger="1" minValue="10" maxValue="40"/></cacheField>)"
    R"(<cacheField name="Region2" numFmtId="0" databaseField="0"><fieldGroup base="0"><discretePr count="4"><x v="0"/><x v="0"/><x v="1"/><x v="1"/></discretePr>)"
    R"(<groupItems count="2"><s v="Group1"/><s v="Group2"/></groupItems></fieldGroup></cacheField>)"
    R"(</cacheFields></pivotCacheDefinition>)";

// In a record, x is an index into the shared items of Region and n is the Sales number itself: the
// third record, x 2 and n 30, is North with 30. The group field has no value here because it is
// derived from Region (databaseField="0"). By the group mapping, East and West give 10 + 20 = 30,
// and North and South give 30 + 40 = 70.
const std::string kRecords =
    R"(<?xml version="1.0" encoding="UTF-8"?><pivotCacheRecords )" + kMain +
    R"( count="4"><r><x v="0"/><n v="10"/></r><r><x v="1"/><n v="20"/></r><r><x v="2"/><n v="30"/></r><r><x v="3"/><n v="40"/></r></pivotCacheRecords>)";

// The group field as the row field, summing Sales: Group1 30, Group2 70.
const std::string kByGroup =
    R"(<?xml version="1.0" encoding="UTF-8"?><pivotTableDefinition )" + kMain +
    R"( name="ByGroup" cacheId="1" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0">)"
    R"(<location ref="A3:B6" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>)"
    R"(<pivotFields count="3"><pivotField showAll="0"/><pivotField dataField="1" showAll="0"/>)"
    R"(<pivotField axis="axisRow" showAll="0"><items count="3"><item x="0"/><item x="1"/><item t="default"/></items></pivotField></pivotFields>)"
    R"(<rowFields count="1"><field x="2"/></rowFields>)"
    R"(<rowItems count="3"><i><x/></i><i><x v="1"/></i><i t="grand"><x/></i></rowItems><colItems count="1"><i/></colItems>)"
    R"(<dataFields count="1"><dataField name="Sum of Sales" fld="1" baseField="0" baseItem="0"/></dataFields>)"
    R"(</pivotTableDefinition>)";

// The group field as the data field, counted per region.
const std::string kCountOfGroup =
    R"(<?xml version="1.0" encoding="UTF-8"?><pivotTableDefinition )" + kMain +
    R"( name="CountOfGroup" cacheId="1" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0">)"
    R"(<location ref="D3:E8" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>)"
    R"(<pivotFields count="3"><pivotField axis="axisRow" showAll="0"><items count="5"><item x="0"/><item x="1"/><item x="2"/><item x="3"/><item t="default"/></items></pivotField>)"
    R"(<pivotField showAll="0"/><pivotField dataField="1" showAll="0"/></pivotFields>)"
    R"(<rowFields count="1"><field x="0"/></rowFields>)"
    R"(<rowItems count="5"><i><x/></i><i><x v="1"/></i><i><x v="2"/></i><i><x v="3"/></i><i t="grand"><x/></i></rowItems><colItems count="1"><i/></colItems>)"
    R"(<dataFields count="1"><dataField name="Count of Region2" fld="2" subtotal="count" baseField="0" baseItem="0"/></dataFields>)"
    R"(</pivotTableDefinition>)";

// A PivotTable the model represents, over its own cache (id 2), sums Sales
// per region: new ids of its cache on save must not take the kept one's.
const std::string kPlainCache =
    R"(<?xml version="1.0" encoding="UTF-8"?><pivotCacheDefinition )" + kMain +
    R"( refreshOnLoad="0" recordCount="4"><cacheSource type="worksheet"><worksheetSource ref="A1:B5" sheet="Data"/></cacheSource>)"
    R"(<cacheFields count="2">)"
    R"(<cacheField name="Region" numFmtId="0"><sharedItems count="4"><s v="East"/><s v="West"/><s v="North"/><s v="South"/></sharedItems></cacheField>)"
    R"(<cacheField name="Sales" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" containsInteger="1" minValue="10" maxValue="40"/></cacheField>)"
    R"(</cacheFields></pivotCacheDefinition>)";

// Names cache 2 and has just the two source fields, with no group. Its range G3:H8 is six rows:
// the header, four regions and the grand total. Unlike the two PivotTables above, its saved text
// is not compared with this string.
const std::string kPlain =
    R"(<?xml version="1.0" encoding="UTF-8"?><pivotTableDefinition )" + kMain +
    R"( name="Plain" cacheId="2" dataCaption="Values" outline="1" outlineData="1">)"
    R"(<location ref="G3:H8" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>)"
    R"(<pivotFields count="2"><pivotField axis="axisRow" showAll="0"><items count="5"><item x="0"/><item x="1"/><item x="2"/><item x="3"/><item t="default"/></items></pivotField>)"
    R"(<pivotField dataField="1" showAll="0"/></pivotFields>)"
    R"(<rowFields count="1"><field x="0"/></rowFields>)"
    R"(<dataFields count="1"><dataField name="Sum of Sales" fld="1" baseField="0" baseItem="0"/></dataFields>)"
    R"(</pivotTableDefinition>)";

// Writes the text inline in the cell, so the workbook needs no shared strings part. The text is
// inserted without escaping, so callers must pass none of the characters XML reserves, such as &
// or <.
std::string cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
// The overload for numbers: a literal such as 30 selects it and gives a numeric cell, while a
// quoted literal converts to std::string and selects the one above.
std::string cell(const std::string& ref, int number) {
  return "<c r=\"" + ref + "\"><v>" + std::to_string(number) + "</v></c>";
}

// Packs a workbook whose sheet Report shows three PivotTables side by side over the sheet Data.
// ByGroup and CountOfGroup share cache 1, and Plain has cache 2, so one save has to handle kept
// and represented PivotTables together, and a clash between their cache ids would show.
std::string workbook_with_grouped_pivots() {
  // The cells carry the results the reports display, placed to match the location ranges A3:B6,
  // D3:E8 and G3:H8. Columns C and F stay empty between the reports, which is where the double
  // commas in the CSV expected later come from.
  const std::string report =
      R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + kMain + "><sheetData>" +
      R"(<row r="3">)" + cell("A3", "Row Labels") + cell("B3", "Sum of Sales") + cell("D3", "Row Labels") +
      cell("E3", "Count of Region2") + cell("G3", "Row Labels") + cell("H3", "Sum of Sales") + "</row>" + R"(<row r="4">)" + cell("A4", "Group1") + cell("B4", 30) +
      cell("D4", "East") + cell("E4", 1) + cell("G4", "East") + cell("H4", 10) + "</row>" + R"(<row r="5">)" + cell("A5", "Group2") + cell("B5", 70) +
      cell("D5", "West") + cell("E5", 1) + cell("G5", "West") + cell("H5", 20) + "</row>" + R"(<row r="6">)" + cell("A6", "Grand Total") +
      cell("B6", 100) + cell("D6", "North") + cell("E6", 1) + cell("G6", "North") + cell("H6", 30) + "</row>" + R"(<row r="7">)" + cell("D7", "South") +
      cell("E7", 1) + cell("G7", "South") + cell("H7", 40) + "</row>" + R"(<row r="8">)" + cell("D8", "Grand Total") + cell("E8", 4) + cell("G8", "Grand Total") + cell("H8", 100) + "</row>" +
      "</sheetData></worksheet>";
  // The rows agree with the shared items and records of cache 1 in order and value, so a report
  // built from the sheet and one built from the cache give the same sums.
  const std::string data = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + kMain + "><sheetData>" +
                           R"(<row r="1">)" + cell("A1", "Region") + cell("B1", "Sales") + "</row>" +
                           R"(<row r="2">)" + cell("A2", "East") + cell("B2", 10) + "</row>" + R"(<row r="3">)" +
                           cell("A3", "West") + cell("B3", 20) + "</row>" + R"(<row r="4">)" +
                           cell("A4", "North") + cell("B4", 30) + "</row>" + R"(<row r="5">)" +
                           cell("A5", "South") + cell("B5", 40) + "</row>" + "</sheetData></worksheet>";
  // The common start of the content types. A suffix such as "pivotTable+xml" completes it in the
  // overrides below.
  const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  // The names here, the overrides and the relationship targets have to agree. A part added to this
  // package needs an entry in this list, its content type and a relationship from its owner, or a
  // reader cannot reach it.
  const Parts parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType=")" + ct + R"(sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType=")" + ct + R"(worksheet+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType=")" + ct + R"(worksheet+xml"/>)"
       R"(<Override PartName="/xl/pivotTables/pivotTable1.xml" ContentType=")" + ct + R"(pivotTable+xml"/>)"
       R"(<Override PartName="/xl/pivotTables/pivotTable2.xml" ContentType=")" + ct + R"(pivotTable+xml"/>)"
       R"(<Override PartName="/xl/pivotCache/pivotCacheDefinition1.xml" ContentType=")" + ct +
           R"(pivotCacheDefinition+xml"/>)"
       R"(<Override PartName="/xl/pivotCache/pivotCacheRecords1.xml" ContentType=")" + ct +
           R"(pivotCacheRecords+xml"/>)"
       R"(<Override PartName="/xl/pivotTables/pivotTable3.xml" ContentType=")" + ct + R"(pivotTable+xml"/>)"
       R"(<Override PartName="/xl/pivotCache/pivotCacheDefinition2.xml" ContentType=")" + ct +
           R"(pivotCacheDefinition+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><workbook )" + kMain +
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           R"(<sheets><sheet name="Report" sheetId="1" r:id="rId1"/><sheet name="Data" sheetId="2" r:id="rId2"/></sheets>)"
           R"(<pivotCaches><pivotCache cacheId="1" r:id="rId3"/><pivotCache cacheId="2" r:id="rId4"/></pivotCaches></workbook>)"},
      {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"},
                                          {"worksheet", "worksheets/sheet2.xml"},
                                          {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"},
                                          {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition2.xml"}})},
      {"xl/worksheets/sheet1.xml", report},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels({{"pivotTable", "../pivotTables/pivotTable1.xml"},
             {"pivotTable", "../pivotTables/pivotTable2.xml"},
             {"pivotTable", "../pivotTables/pivotTable3.xml"}})},
      {"xl/worksheets/sheet2.xml", data},
      {"xl/pivotTables/pivotTable1.xml", kByGroup},
      {"xl/pivotTables/_rels/pivotTable1.xml.rels",
       rels({{"pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/pivotTables/pivotTable2.xml", kCountOfGroup},
      {"xl/pivotTables/_rels/pivotTable2.xml.rels",
       rels({{"pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/pivotCache/pivotCacheDefinition1.xml", kCache},
      {"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels", rels({{"pivotCacheRecords", "pivotCacheRecords1.xml"}})},
      {"xl/pivotCache/pivotCacheRecords1.xml", kRecords},
      {"xl/pivotTables/pivotTable3.xml", kPlain},
      {"xl/pivotTables/_rels/pivotTable3.xml.rels",
       rels({{"pivotCacheDefinition", "../pivotCache/pivotCacheDefinition2.xml"}})},
      {"xl/pivotCache/pivotCacheDefinition2.xml", kPlainCache},
  };
  return zip_of(parts);
}

// The one part holding exactly `text`; empty when none or several do.
std::string part_holding(const Parts& parts, const std::string& text) {
  // Looks a part up by its bytes and not by its name, since a save is free to number parts anew.
  // One changed byte counts as not found, which is how "saved exactly as it was read" is tested.
  std::string found;
  for (const auto& [name, bytes] : parts) {
    if (bytes != text) continue;
    // Two equal copies give an empty name as well, so the callers' ASSERT_FALSE(...empty())
    // reports a duplicated part just like a lost one.
    if (!found.empty()) return {};
    found = name;
  }
  return found;
}

// A name that is not in the package gives an empty text. relates_to() finds no relationship in it,
// so an absent relationships part ends as a failed expectation with its label.
std::string part_text(const Parts& parts, const std::string& name) {
  for (const auto& [n, bytes] : parts)
    if (n == name) return bytes;
  return {};
}

// The relationships part of `name`: "xl/a/b.xml" -> "xl/a/_rels/b.xml.rels".
std::string rels_of(const std::string& name) {
  // For a name without a slash, npos + 1 wraps to 0, so "b.xml" gives "_rels/b.xml.rels".
  const std::size_t slash = name.rfind('/');
  return name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels";
}

// True when the relationships text has a relationship of `kind` whose target
// names `part` (written absolute or relative to its owner's folder).
bool relates_to(const std::string& rels_text, const std::string& kind, const std::string& part) {
  // Comparing just the file name lets "/xl/pivotCache/x.xml" and "../pivotCache/x.xml" count as
  // the same target. The part name must not be empty, as the search would then accept any target,
  // so expect_pivots_kept() asserts that the names were found before it calls this.
  const std::string file = part.substr(part.rfind('/') + 1);
  std::size_t at = 0;
  // The space after the word keeps the enclosing <Relationships> element from matching.
  while ((at = rels_text.find("<Relationship ", at)) != std::string::npos) {
    const std::size_t end = rels_text.find("/>", at);
    // Cuts out a single element, so the type and the target have to be found in the same
    // relationship and not in two different ones.
    const std::string one = rels_text.substr(at, end - at);
    // Set before the tests below so that continue moves on to the next element. If no "/>" was
    // found this is npos, and the next search ends the loop.
    at = end;
    // The closing quote makes the type match to its end, so a longer type that merely begins with
    // this kind is passed over.
    if (one.find(std::string(kRelType) + kind + "\"") == std::string::npos) continue;
    if (one.find(file + "\"") != std::string::npos) return true;
  }
  return false;
}

// Follows the links a reader would take in a saved package: from the sheet and the workbook to the
// PivotTables and their cache, and from the cache to its records. The ASSERT macros leave this
// function but not the calling test, which goes on to its next step, and the label tells in the
// output which save failed.
void expect_pivots_kept(const Parts& saved, const std::string& label) {
  const std::string by_group = part_holding(saved, kByGroup);
  const std::string count_of_group = part_holding(saved, kCountOfGroup);
  const std::string cache = part_holding(saved, kCache);
  const std::string records = part_holding(saved, kRecords);
  // The checks below build names from these four, so an empty one has to stop here.
  ASSERT_FALSE(by_group.empty()) << label;
  ASSERT_FALSE(count_of_group.empty()) << label;
  ASSERT_FALSE(cache.empty()) << label;
  ASSERT_FALSE(records.empty()) << label;
  // Both PivotTables must point to the one kept cache part. A separate copy for each would already
  // have failed above, because part_holding() gives nothing for duplicates.
  EXPECT_TRUE(relates_to(part_text(saved, rels_of(by_group)), "pivotCacheDefinition", cache)) << label;
  EXPECT_TRUE(relates_to(part_text(saved, rels_of(count_of_group)), "pivotCacheDefinition", cache)) << label;
  EXPECT_TRUE(relates_to(part_text(saved, rels_of(cache)), "pivotCacheRecords", records)) << label;
  // Report is the first sheet of the workbook, and its relationships are expected under sheet1
  // after a save too.
  const std::string sheet_rels = part_text(saved, "xl/worksheets/_rels/sheet1.xml.rels");
  EXPECT_TRUE(relates_to(sheet_rels, "pivotTable", by_group)) << label << sheet_rels;
  EXPECT_TRUE(relates_to(sheet_rels, "pivotTable", count_of_group)) << label << sheet_rels;
  // The kept PivotTables name cache 1: the workbook lists it under that id,
  // related to the kept definition part, and the other cache under another.
  const std::string workbook = part_text(saved, "xl/workbook.xml");
  // The kept PivotTable texts contain cacheId="1" and may not change by a byte, so the workbook
  // has to keep that id for their cache.
  const std::size_t entry = workbook.find("<pivotCache cacheId=\"1\" r:id=\"");
  // The search starts one character past this entry's own cacheId, so a hit is a second entry
  // claiming id 1.
  EXPECT_EQ(workbook.find("cacheId=\"1\"", workbook.find("cacheId", entry) + 1), std::string::npos)
      << label << workbook;
  EXPECT_NE(workbook.find("<pivotCache cacheId=\"2\""), std::string::npos) << label << workbook;
  ASSERT_NE(entry, std::string::npos) << label << workbook;
  // The 6 is the length of r:id=" and moves to the first character of the id, which runs up to the
  // next quote.
  const std::size_t id_at = workbook.find("r:id=\"", entry) + 6;
  const std::string id = workbook.substr(id_at, workbook.find('"', id_at) - id_at);
  const std::string workbook_rels = part_text(saved, "xl/_rels/workbook.xml.rels");
  // The quotes on both sides keep an id such as rId3 from matching rId30.
  const std::size_t rel = workbook_rels.find("Id=\"" + id + "\"");
  ASSERT_NE(rel, std::string::npos) << label << workbook_rels;
  // Steps back from the Id to the start of its element, so that Type and Target are included even
  // when they are written before the Id.
  EXPECT_TRUE(relates_to(workbook_rels.substr(workbook_rels.rfind("<Relationship ", rel)), "pivotCacheDefinition",
                         cache))
      << label << workbook_rels;
}

// Saves the workbook twice, shows it, tries commands that must be refused, and finally lets
// LibreOffice read the result. once.xlsx is the input of the second save and of the refused
// commands, and twice.xlsx is the file inspected after them, so the steps depend on their order.
TEST(CliPivotKeep, PivotTablesOverADiscreteGroupAreSavedAsRead) {
  ScratchDir dir;
  const std::string in = dir.path("grouped.xlsx");
  write_file(in, workbook_with_grouped_pivots());
  const std::string once = dir.path("once.xlsx");
  const ProcessResult first = run_cli({"convert", in, once});
  ASSERT_EQ(first.code, 0) << first.err;
  // The user is told on stderr that a PivotTable was kept unread, although the conversion succeeds
  // with code 0.
  EXPECT_NE(first.err.find("its definition is saved as it was read"), std::string::npos) << first.err;
  expect_pivots_kept(package_parts(read_file(once)), "first save");
  // A second save keeps them again, and the report's cells are as read.
  const std::string twice = dir.path("twice.xlsx");
  // This save reads a package the program wrote itself, so what it keeps must also survive its own
  // part names and relationships.
  ASSERT_EQ(run_cli({"convert", once, twice}).code, 0);
  expect_pivots_kept(package_parts(read_file(twice)), "second save");
  const ProcessResult shown = run_cli({"cat", twice, "--csv"});
  // Row 4 of Report: A4 and B4 from ByGroup, the empty C4, then D4 and E4 from CountOfGroup.
  EXPECT_NE(shown.out.find("Group1,30,,East,1"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Grand Total,100,,North,1"), std::string::npos) << shown.out;

  // Commands refuse to rebuild them, by name or by a cell of the report.
  for (const std::string command : {R"j(pivot.refresh {"pivot":"bygroup"})j", R"j(pivot.refresh {"cell":"E5"})j",
                                    R"j(pivot.addField {"pivot":"ByGroup","field":"Sales","area":"rows"})j"}) {
    // The first command writes the name in lower case and still has to get this refusal, so the
    // lookup must ignore case. In the second, E5 lies inside D3:E8 and leads to CountOfGroup
    // through its cell. The output is the existing twice.xlsx, which lets the check after the loop
    // see whether a refused run damaged it.
    const ProcessResult refused = run_cli({"run", "--quiet", "--in", once, "--cmd", command, "--out", twice});
    EXPECT_NE(refused.code, 0) << command;
    EXPECT_NE(refused.err.find("uses fields YXO Sheets cannot represent: it is saved as it was read and cannot be "
                               "refreshed or edited"),
              std::string::npos)
        << command << ": " << refused.err;
  }
  expect_pivots_kept(package_parts(read_file(twice)), "after the refused commands");

  // From here on the test depends on an installed program. The skips come last because they end
  // the test, and the checks above have run by then.
  const std::optional<std::string> soffice = find_program("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed";
  // A profile inside the scratch folder keeps the run apart from the user's own settings and from
  // an office that is already open. The output takes the base name of the input, so twice.xlsx
  // becomes twice.csv.
  run_program(*soffice, {"-env:UserInstallation=file://" + dir.path("profile"), "--headless", "--convert-to", "csv",
                         "--outdir", dir.dir(), twice});
  const std::string csv = dir.path("twice.csv");
  // Decided by the file and not by the exit code, which is ignored above.
  if (!file_exists(csv)) GTEST_SKIP() << "LibreOffice did not convert the workbook";
  const std::string shown_there = read_file(csv);
  // LibreOffice labels pivot items that have no value this way, so the text would hint at cache
  // items it could not resolve.
  EXPECT_EQ(shown_there.find("(empty)"), std::string::npos) << shown_there;
  // It rebuilds both reports from the kept cache: the value over the group
  // counted per region, and the sum of Sales (it does not split this
  // hand-built discrete group into rows).
  EXPECT_NE(shown_there.find("Sum of Sales"), std::string::npos) << shown_there;
  // The grand total of Sales, 10 + 20 + 30 + 40.
  EXPECT_NE(shown_there.find("100,"), std::string::npos) << shown_there;
  // South occurs in one record, so its count is 1.
  EXPECT_NE(shown_there.find("South,1"), std::string::npos) << shown_there;
  EXPECT_NE(shown_there.find("Count of Region2"), std::string::npos) << shown_there;
}

}  // namespace
}  // namespace cli_pivot_keep_test
}  // namespace tabloom::cli::test
