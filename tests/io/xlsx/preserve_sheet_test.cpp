// Worksheet-level keeping: query tables of tables, the sheet's own
// query-table parts, printer settings, controls and embedded objects with the
// VML drawing (note shapes removed), pictures, and extension records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/xlsx/internal/preserve.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "preserve_test_util.h"

#ifndef YXO_SHARED_FIXTURES_DIR
// The fallback is built by joining string literals, so YXO_FIXTURES_DIR must itself expand to a
// literal; a build that defines the macro keeps its own path.
#define YXO_SHARED_FIXTURES_DIR YXO_FIXTURES_DIR "/../../../shared/fixtures/workbooks"
#endif

namespace tabloom::io::xlsx {
namespace preserve_sheet_test {
namespace {

using testing::content_types_xml;
using testing::OpenedPackage;
using testing::part_names;
using testing::part_text;
using testing::PartList;
using testing::Rel;
using testing::rels_xml;

// The XML builders and the expected strings share this value, so a test compares like with like
// when a fragment repeats the namespace.
const std::string kR = std::string(kTransitionalRelationshipsNs);
const std::string kSheetPart = "xl/worksheets/sheet1.xml";

// The control points at rId3, which sheet_package maps to the activeX part. The wrapper belongs to
// the test data: a kept fragment must start at mc:AlternateContent, not at the inner controls
// element.
const std::string kControls =
    "<mc:AlternateContent><mc:Choice Requires=\"x14\"><controls><control r:id=\"rId3\" name=\"Button 1\"/>"
    "</controls></mc:Choice></mc:AlternateContent>";

// The ids written here must agree with the sheet relationships in sheet_package. Turning
// legacy_drawing off removes just the element; the rId2 relationship and the drawing part stay in
// the package.
std::string sheet_xml(bool legacy_drawing, std::string_view extra = "") {
  std::string xml = "<worksheet xmlns=\"main\" xmlns:r=\"" + kR +
                    "\" xmlns:mc=\"mcns\"><sheetData/><pageSetup r:id=\"rId1\"/>";
  if (legacy_drawing) xml += "<legacyDrawing r:id=\"rId2\"/>";
  xml += "<picture r:id=\"rId7\"/>";
  xml += kControls;
  xml += extra;
  // Of these four records, {X} is the one expected back, since its rId4 resolves. {Z} names rId99,
  // which no relationship defines, and so causes a warning. The other two are dropped silently.
  xml +=
      "<extLst><ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\"><x14:dataValidations/></ext>"
      "<ext uri=\"{X}\"><x:data r:id=\"rId4\"/></ext>"
      "<ext uri=\"{Y}\"><y:conditionalFormattings/></ext>"
      "<ext uri=\"{Z}\"><x:data r:id=\"rId99\"/></ext></extLst></worksheet>";
  return xml;
}

// This shape must disappear from the kept drawing. Its id, 1025, is used again by the newly
// written note in the merge test.
const std::string kNoteShape = "<v:shape id=\"_x0000_s1025\"><x:ClientData ObjectType=\"Note\"/></v:shape>";
// The relid is looked up in the drawing's own relationships, where rId1 is image1.png, not in the
// sheet's, where rId1 is the printer settings.
const std::string kButtonShape =
    "<v:shape id=\"_x0000_s1026\"><v:imagedata o:relid=\"rId1\"/><x:ClientData "
    "ObjectType=\"Button\"/></v:shape>";

// Builds a package whose sheet reaches one part of each kind. Two query tables differ in route:
// queryTable2 hangs directly on the sheet, while queryTable1 is reached through table1.xml.
PartList sheet_package(bool legacy_drawing) {
  // Order matters: tests overwrite parts[1], the sheet XML, and parts[2], the sheet's
  // relationships, by index. New entries belong after those.
  return {
      {"[Content_Types].xml", content_types_xml({{"/xl/activeX/activeX1.xml", "application/activex+xml"}})},
      {kSheetPart, sheet_xml(legacy_drawing)},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels_xml({{"rId1", "printerSettings", "../printerSettings/printerSettings1.bin"},
                 {"rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                 {"rId3", "control", "../activeX/activeX1.xml"},
                 {"rId4", "customData", "../custom/data1.xml"},
                 {"rId5", "table", "../tables/table1.xml"},
                 {"rId6", "queryTable", "../queryTables/queryTable2.xml"},
                 {"rId7", "image", "../media/background.png"}})},
      {"xl/printerSettings/printerSettings1.bin", "PRINTER"},
      {"xl/drawings/vmlDrawing1.vml", "<xml>" + kNoteShape + kButtonShape + "</xml>"},
      {"xl/drawings/_rels/vmlDrawing1.vml.rels", rels_xml({{"rId1", "image", "../media/image1.png"}})},
      {"xl/media/image1.png", "PNG1"},
      {"xl/media/background.png", "PNG2"},
      {"xl/activeX/activeX1.xml", "<ax/>"},
      {"xl/activeX/_rels/activeX1.xml.rels", rels_xml({{"rId1", "activeXControlBinary", "activeX1.bin"}})},
      {"xl/activeX/activeX1.bin", "AXBIN"},
      {"xl/custom/data1.xml", "<data/>"},
      {"xl/tables/table1.xml", "<table name=\"Table1\" displayName=\"Query1\"/>"},
      {"xl/tables/_rels/table1.xml.rels",
       rels_xml({{"rId1", "queryTable", "../queryTables/queryTable1.xml"}})},
      {"xl/queryTables/queryTable1.xml", "<queryTable/>"},
      {"xl/queryTables/queryTable2.xml", "<queryTable2/>"},
  };
}

// Sets table names and nothing else, because matching against the table parts of the package goes
// by name.
model::Sheet sheet_with_tables(std::vector<std::string> names) {
  model::Sheet sheet("Data");
  for (std::string& name : names) {
    model::Table table;
    table.name = std::move(name);
    sheet.tables.push_back(std::move(table));
  }
  return sheet;
}

// Runs the sheet read and returns a plain pointer into the record. The caller's holder owns that
// record, so it must live as long as the pointer is used. The budget is taken by reference, so
// what one call spends is gone for the next.
const Passthrough* preserve(OpenedPackage& opened, const model::Sheet& sheet, PassthroughBudget& budget,
                            model::OpaqueRef& holder, std::string_view part = kSheetPart) {
  auto result = preserve_sheet_unmodelled_parts(budget, opened.context(), part, sheet.name, sheet);
  EXPECT_TRUE(result.ok());
  // A non-fatal EXPECT is used above because ASSERT macros need a void function; a failed read
  // therefore goes on here with an empty holder, and callers stop at their own null check.
  holder = result.ok() ? *result : nullptr;
  return passthrough_of(holder);
}

TEST(SheetPreservation, KeepsControlsWithTheirDrawingAndEveryOtherKind) {
  OpenedPackage opened(sheet_package(true));
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  model::OpaqueRef holder;
  const Passthrough* kept = preserve(opened, sheet_with_tables({"query1"}), budget, holder);
  ASSERT_NE(kept, nullptr);
  // The drawing's image1.png is listed with the sheet's parts, but the drawing itself and
  // queryTable1.xml are not: they are held in legacy_drawing and query_tables, checked below.
  EXPECT_EQ(
      part_names(*kept),
      (std::vector<std::string>{"xl/queryTables/queryTable2.xml", "xl/printerSettings/printerSettings1.bin",
                                "xl/media/image1.png", "xl/media/background.png", "xl/activeX/activeX1.xml",
                                "xl/activeX/activeX1.bin", "xl/custom/data1.xml"}));
  std::vector<std::string> ids;
  for (const Relationship& r : kept->relationships) ids.push_back(r.id);
  // The order follows the kind of part, not the id. rId2 is absent because the drawing is held
  // apart, and rId5 because the table part is not kept here.
  EXPECT_EQ(ids, (std::vector<std::string>{"rId6", "rId1", "rId7", "rId3", "rId4"}));

  ASSERT_EQ(kept->query_tables.size(), 1u);
  // The name comes from the part's displayName, not its name attribute "Table1" nor the model's
  // spelling. The model table is "query1", so the match ignores case.
  EXPECT_EQ(kept->query_tables[0].table_name, "Query1");
  // This rId1 belongs to the table's own relationships and has nothing to do with the sheet's
  // rId1.
  EXPECT_EQ(kept->query_tables[0].relationship.id, "rId1");
  EXPECT_EQ(part_text(kept->query_tables[0].part), "<queryTable/>");

  ASSERT_TRUE(kept->legacy_drawing.has_value());
  EXPECT_EQ(kept->legacy_drawing->name, "xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(kept->legacy_drawing->content_type, "application/vnd.openxmlformats-officedocument.vmlDrawing");
  // The note shape is cut out and the button stays byte for byte, so its relid still needs the one
  // relationship checked next.
  EXPECT_EQ(part_text(*kept->legacy_drawing), "<xml>" + kButtonShape + "</xml>");
  ASSERT_EQ(kept->legacy_drawing->relationships.size(), 1u);

  std::vector<std::string> elements;
  for (const XmlFragment& f : kept->fragments) elements.push_back(f.element);
  // The checks below index into this order: 0 is the page setup, 2 the controls, 3 the extension
  // record.
  EXPECT_EQ(elements, (std::vector<std::string>{"pageSetup", "picture", "controls", "ext"}));
  // For a page setup the fragment holds the bare relationship id, not markup.
  EXPECT_EQ(kept->fragments[0].xml, "rId1");
  // Prefixes declared on the worksheet root are copied to the fragment's first element, so that it
  // can stand alone in another sheet. The default namespace is not copied.
  EXPECT_EQ(kept->fragments[2].xml.rfind("<mc:AlternateContent xmlns:r=\"" + kR + "\" xmlns:mc=\"mcns\">", 0),
            0u);
  EXPECT_EQ(kept->fragments[3].xml,
            "<ext xmlns:r=\"" + kR + "\" xmlns:mc=\"mcns\" uri=\"{X}\"><x:data r:id=\"rId4\"/></ext>");
  EXPECT_EQ(opened.warnings(),
            (std::vector<std::string>{
                "sheet \"Data\": embedded objects and form controls are not shown; they are kept for saving",
                "sheet \"Data\": an extension record with relationship references was not preserved"}));
}

// The sheet has the same parts and relationships as before, but no legacyDrawing element. That
// alone must cost it the controls, while page setup, picture and extension record survive.
TEST(SheetPreservation, ControlsWithoutADrawingAreDroppedButPicturesStay) {
  OpenedPackage opened(sheet_package(false));
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  model::OpaqueRef holder;
  const Passthrough* kept = preserve(opened, sheet_with_tables({}), budget, holder);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->legacy_drawing.has_value());
  std::vector<std::string> elements;
  for (const XmlFragment& f : kept->fragments) elements.push_back(f.element);
  EXPECT_EQ(elements, (std::vector<std::string>{"pageSetup", "picture", "ext"}));
  // No table in the model can match "Query1", so its query table is not kept.
  EXPECT_TRUE(kept->query_tables.empty());
  const auto names = part_names(*kept);
  EXPECT_EQ(std::count(names.begin(), names.end(), "xl/activeX/activeX1.xml"), 0);
  // The picture is kept through its own relationship and does not depend on the drawing.
  EXPECT_EQ(std::count(names.begin(), names.end(), "xl/media/background.png"), 1);
  const auto warnings = opened.warnings();
  // Only the first warning is pinned, since the {Z} record in this sheet gives cause for another.
  EXPECT_EQ(warnings.front(),
            "sheet \"Data\": controls and embedded objects were dropped: the sheet has no VML drawing");
}

TEST(SheetPreservation, PicturesAloneNeedNoDrawingAndForeignPageSetupLinksKeepNothing) {
  struct Case {
    std::string body;
    std::vector<std::string> parts;
    std::vector<XmlFragment> fragments;
  };
  // In the first case a drawing is named but there are no controls to need it, so it is not kept.
  // In the second, the page setup's rId4 leads to a customData part, so neither fragment nor part
  // is kept. queryTable2.xml stays in both, as no element has to refer to it.
  const Case cases[] = {
      {"<legacyDrawing r:id=\"rId2\"/><picture r:id=\"rId7\"/>",
       {"xl/queryTables/queryTable2.xml", "xl/media/background.png"},
       {{"picture", "<picture xmlns:r=\"" + kR + "\" r:id=\"rId7\"/>"}}},
      {"<pageSetup r:id=\"rId4\"/>", {"xl/queryTables/queryTable2.xml"}, {}},
  };
  for (const Case& c : cases) {
    PartList parts = sheet_package(true);
    // Replacing the whole sheet XML also removes the extension records, which is why no warnings
    // are expected.
    parts[1].second = "<worksheet xmlns:r=\"" + kR + "\">" + c.body + "</worksheet>";
    OpenedPackage opened(parts);
    PassthroughBudget budget = read_passthrough_budget(opened.context());
    model::OpaqueRef holder;
    const Passthrough* kept = preserve(opened, sheet_with_tables({}), budget, holder);
    ASSERT_NE(kept, nullptr) << c.body;
    EXPECT_FALSE(kept->legacy_drawing.has_value()) << c.body;
    EXPECT_EQ(part_names(*kept), c.parts) << c.body;
    EXPECT_EQ(kept->fragments, c.fragments) << c.body;
    EXPECT_TRUE(opened.warnings().empty()) << c.body;
  }
}

TEST(SheetPreservation, QueryTablesNeedOneMatchingTableAndNoOwnRelationships) {
  struct Case {
    std::vector<std::string> tables;
    bool query_part_has_relationships;
    std::vector<std::string> warnings;
    std::size_t kept_query_tables;
  };
  // A table matches whatever its case, but two tables matching the same name are ambiguous and
  // keep nothing, as does no match at all. These three outcomes are silent; relationships on the
  // query part give a warning.
  const Case cases[] = {
      {{"QUERY1"}, false, {}, 1},
      {{"Query1", "query1"}, false, {}, 0},
      {{"Other"}, false, {}, 0},
      {{"Query1"},
       true,
       {"table \"Query1\" on sheet \"Data\": query-table parts with their own relationships were not "
        "preserved"},
       0},
  };
  for (const Case& c : cases) {
    PartList parts = sheet_package(true);
    // An empty worksheet contributes no fragments or warnings, so the warnings compared below can
    // come from the query tables alone.
    parts[1].second = "<worksheet/>";
    if (c.query_part_has_relationships) {
      // The name follows the package convention of a _rels folder beside the part, which makes
      // this the relationships of queryTable1.xml.
      parts.emplace_back("xl/queryTables/_rels/queryTable1.xml.rels", rels_xml({{"rId1", "x", "a.xml"}}));
    }
    OpenedPackage opened(parts);
    PassthroughBudget budget = read_passthrough_budget(opened.context());
    model::OpaqueRef holder;
    const Passthrough* kept = preserve(opened, sheet_with_tables(c.tables), budget, holder);
    // A record exists even when no table query is kept, because the sheet still links
    // queryTable2.xml directly.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->query_tables.size(), c.kept_query_tables) << c.tables.front();
    EXPECT_EQ(opened.warnings(), c.warnings) << c.tables.front();
  }
}

TEST(SheetPreservation, DamagedRelationshipsKeepNothingWithOneWarning) {
  PartList parts = sheet_package(true);
  // The XML breaks off inside a tag, so it cannot be parsed.
  parts[2].second = "<Relationships><Relationship";
  OpenedPackage opened(parts);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  model::OpaqueRef holder;
  // The helper also expects an ok result, so damaged relationships must end in an empty record and
  // a warning, not in an error.
  EXPECT_EQ(preserve(opened, sheet_with_tables({}), budget, holder), nullptr);
  const auto warnings = opened.warnings();
  ASSERT_EQ(warnings.size(), 1u);
  // The text between prefix and suffix is the parser's own message, so the test checks the two
  // ends and leaves the middle open.
  EXPECT_EQ(warnings[0].rfind(
                "sheet \"Data\": relationships could not be read (xl/worksheets/_rels/sheet1.xml.rels: ", 0),
            0u)
      << warnings[0];
  EXPECT_NE(warnings[0].find("); unmodelled content was dropped"), std::string::npos);
}

TEST(SheetPreservation, TwoSheetsKeepASharedPrinterSettingsPartEach) {
  PartList parts = {
      {"[Content_Types].xml", content_types_xml()},
      {"xl/printerSettings/p1.bin", "P"},
  };
  // The loop variable is a std::string, not a literal pointer, so that the + below joins text.
  for (const std::string n : {"1", "2"}) {
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                       "<worksheet xmlns:r=\"" + kR + "\"><pageSetup r:id=\"rIdP\"/></worksheet>");
    parts.emplace_back("xl/worksheets/_rels/sheet" + n + ".xml.rels",
                       rels_xml({{"rIdP", "printerSettings", "../printerSettings/p1.bin"}}));
  }
  OpenedPackage opened(parts);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  // Both sheets draw on the same budget, and each must still list the shared part: having been
  // kept for the first sheet does not hide it from the second.
  for (const std::string part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    model::OpaqueRef holder;
    const Passthrough* kept = preserve(opened, sheet_with_tables({}), budget, holder, part);
    ASSERT_NE(kept, nullptr) << part;
    EXPECT_EQ(part_names(*kept), (std::vector<std::string>{"xl/printerSettings/p1.bin"})) << part;
    EXPECT_EQ(kept->fragments, (std::vector<XmlFragment>{{"pageSetup", "rIdP"}}));
  }
}

TEST(SheetPreservation, ASpentPackageBudgetEndsTheWholeRead) {
  package::PackageLimits limits;
  // The added part holds 5,000 bytes, more than the whole package may expand to, so reading it
  // must break the limit.
  limits.package_budget = 4'000;
  PartList parts = sheet_package(true);
  parts.emplace_back("xl/queryTables/queryTable3.xml", std::string(5'000, ' '));
  // The sheet now links nothing but the oversized part, so that is the part whose read fails.
  parts[2].second = rels_xml({{"rId6", "queryTable", "../queryTables/queryTable3.xml"}});
  OpenedPackage opened(parts, limits);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  // With preservation off the next call would keep nothing and the limit would not be put to the
  // test.
  ASSERT_TRUE(budget.preserve);
  const model::Sheet sheet = sheet_with_tables({});
  // Called directly rather than through preserve(), which expects success. A spent package budget
  // is an error for the caller, unlike a spent preservation budget, which gives a warning.
  auto result = preserve_sheet_unmodelled_parts(budget, opened.context(), kSheetPart, sheet.name, sheet);
  ASSERT_FALSE(result.ok());
  // The message text is the same whatever limit is set; here the limit is 4,000 bytes.
  EXPECT_EQ(result.error(), package::XlsxError::too_large("package expands to more than 1 GB"));
}

TEST(SheetPreservation, NothingWhenPreservationIsOff) {
  OpenedPackage opened(sheet_package(true));
  // A default-constructed budget has preservation off; the other tests get theirs from
  // read_passthrough_budget.
  PassthroughBudget budget;
  model::OpaqueRef holder;
  EXPECT_EQ(preserve(opened, sheet_with_tables({}), budget, holder), nullptr);
  EXPECT_TRUE(opened.warnings().empty());
}

TEST(SheetPreservation, ExtensionRecordsStopAtTheByteBudget) {
  PartList parts = sheet_package(true);
  // With no page setup, picture or controls in the sheet, the parts behind those relationships are
  // not kept and take nothing from the budget.
  parts[1].second = "<worksheet><extLst><ext uri=\"{A}\"/><ext uri=\"{B}\"/></extLst></worksheet>";
  OpenedPackage opened(parts);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  // The sum is 43. The 14 bytes of <queryTable2/> leave 29, the 16 bytes of record {A} leave 13,
  // and record {B} needs 16, so it is refused.
  budget.remaining_bytes = 14 + 16 + 13;  // the query-table part, one record and less than another
  model::OpaqueRef holder;
  const Passthrough* kept = preserve(opened, sheet_with_tables({}), budget, holder);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->fragments, (std::vector<XmlFragment>{{"ext", "<ext uri=\"{A}\"/>"}}));
  // The refused record is not charged, so the 13 bytes remain.
  EXPECT_EQ(budget.remaining_bytes, 13u);
  EXPECT_EQ(opened.warnings(),
            (std::vector<std::string>{"sheet \"Data\": extension metadata exceeded its preservation "
                                      "limit; remaining records were not kept"}));
}

// The sheet read from sheet_package, with its kept content and a table.
model::Sheet read_back_sheet(OpenedPackage& opened, std::string table_name) {
  // Reads with a fresh budget and hands back a sheet ready for the write-back tests. The table
  // name decides whether the query table of "Query1" is kept.
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  model::Sheet sheet = sheet_with_tables({std::move(table_name)});
  auto kept = preserve_sheet_unmodelled_parts(budget, opened.context(), kSheetPart, sheet.name, sheet);
  EXPECT_TRUE(kept.ok());
  // The record travels on the sheet itself, which is where begin_sheet_write_back gets it from.
  if (kept.ok()) sheet.preserved_extensions = *kept;
  return sheet;
}

// Names come in the order the parts were written, which the tests compare too.
std::vector<std::string> written_names(const PackageWriter& writer) {
  std::vector<std::string> names;
  for (const WrittenPart& part : writer.parts()) names.push_back(part.name);
  return names;
}

TEST(SheetWriteBack, WritesKeptPartsWithNewIdsAndRemappedFragments) {
  OpenedPackage opened(sheet_package(true));
  const model::Sheet sheet = read_back_sheet(opened, "QUERY1");
  PackageWriter writer;
  Relationships sheet_rels;
  // This link takes rId1 first, so none of the kept relationships except by remapping can be
  // right: a fragment still carrying its old id would point at another target.
  sheet_rels.add_raw(std::string(testing::kOfficeRelPrefix) + "hyperlink", "https://example.com/", true);
  // This call must come first: it writes the kept parts, adds their relationships and returns the
  // id mapping that the calls below need.
  const SheetWriteBack write_back = begin_sheet_write_back(sheet, sheet_rels, writer);
  std::vector<std::string> targets;
  for (const RelationshipEntry& r : sheet_rels.entries()) targets.push_back(r.id + " " + r.target);
  // The ids map as rId6 to rId2, rId1 to rId3, rId7 to rId4, rId3 to rId5 and rId4 to rId6. Images
  // and custom data get keptN names from one running number; kept1.png is the drawing's image and
  // so has no entry here.
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "rId1 https://example.com/", "rId2 /xl/queryTables/queryTable2.xml",
                         "rId3 /xl/printerSettings/printerSettings1.bin", "rId4 /xl/media/kept2.png",
                         "rId5 /xl/activeX/activeX1.xml", "rId6 /xl/custom/kept3.xml"}));
  EXPECT_EQ(page_setup_relationship_id(write_back), "rId3");
  // The drawing is written by a separate call, so it gets the next free id and the next number,
  // kept4.
  EXPECT_EQ(write_kept_legacy_drawing(write_back, sheet_rels, writer), "rId7");
  EXPECT_EQ(sheet_rels.entries().back().target, "/xl/drawings/kept4.vml");

  const std::string controls = sheet_control_fragments(write_back);
  // The picture comes before the controls in the joined text, and its id has changed from rId7 to
  // rId4.
  EXPECT_EQ(controls.find("<picture xmlns:r=\"" + kR + "\" xmlns:mc=\"mcns\" r:id=\"rId4\"/>"), 0u)
      << controls;
  EXPECT_NE(controls.find("<control r:id=\"rId5\" name=\"Button 1\"/>"), std::string::npos) << controls;
  EXPECT_EQ(sheet_extension_records(write_back),
            "<ext xmlns:r=\"" + kR + "\" xmlns:mc=\"mcns\" uri=\"{X}\"><x:data r:id=\"rId6\"/></ext>");
  // The table now lives in table3.xml instead of table1.xml, so its relationships must follow the
  // new part name.
  write_table_query_relationships(write_back, "Query1", "xl/tables/table3.xml", writer);

  // queryTable1.xml stands before the drawing, so its bytes were already written by
  // begin_sheet_write_back; the call above added just the table's relationships.
  EXPECT_EQ(
      written_names(writer),
      (std::vector<std::string>{
          "xl/queryTables/queryTable2.xml", "xl/printerSettings/printerSettings1.bin", "xl/media/kept1.png",
          "xl/media/kept2.png", "xl/activeX/activeX1.xml", "xl/activeX/_rels/activeX1.xml.rels",
          "xl/activeX/activeX1.bin", "xl/custom/kept3.xml", "xl/queryTables/queryTable1.xml",
          "xl/drawings/kept4.vml", "xl/drawings/_rels/kept4.vml.rels", "xl/tables/_rels/table3.xml.rels"}));
  // The image was renamed on writing, so the drawing's relationship has to carry the new name.
  EXPECT_NE(writer.part("xl/drawings/_rels/kept4.vml.rels")->bytes.find("Target=\"/xl/media/kept1.png\""),
            std::string::npos);
  EXPECT_NE(
      writer.part("xl/activeX/_rels/activeX1.xml.rels")->bytes.find("Target=\"/xl/activeX/activeX1.bin\""),
      std::string::npos);
  EXPECT_NE(writer.part("xl/tables/_rels/table3.xml.rels")
                ->bytes.find("<Relationship Id=\"rId1\" Type=\"" + std::string(testing::kOfficeRelPrefix) +
                             "queryTable\" Target=\"/xl/queryTables/queryTable1.xml\"/>"),
            std::string::npos);
  // The drawing's text is unchanged and still says rId1, so its relationships must keep their ids
  // while their targets change.
  EXPECT_EQ(writer.part("xl/drawings/kept4.vml")->bytes, "<xml>" + kButtonShape + "</xml>");
}

TEST(SheetWriteBack, ARenamedTableLosesItsQueryTableAndCommentsMergeTheDrawing) {
  OpenedPackage opened(sheet_package(true));
  const model::Sheet read = read_back_sheet(opened, "Query1");
  model::Sheet sheet = read;
  // The kept query table is tied to "Query1", so after the rename nothing claims it: neither the
  // part nor a relationship may be written.
  sheet.tables[0].name = "Renamed";
  PackageWriter writer;
  Relationships sheet_rels;
  const SheetWriteBack write_back = begin_sheet_write_back(sheet, sheet_rels, writer);
  write_table_query_relationships(write_back, "Renamed", "xl/tables/table1.xml", writer);
  const auto names = written_names(writer);
  EXPECT_EQ(std::count(names.begin(), names.end(), "xl/queryTables/queryTable1.xml"), 0);
  EXPECT_EQ(writer.part("xl/tables/_rels/table1.xml.rels"), nullptr);

  // Stands for a drawing made for comments: a layout block, a shape type and one note shape with
  // id 1025.
  const std::string written =
      "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\"></v:shapetype><v:shape id=\"_x0000_s1025\"><x:ClientData "
      "ObjectType=\"Note\"/></v:shape></xml>";
  const std::string merged = merge_legacy_drawing(write_back, "xl/drawings/vmlDrawing1.vml", written, writer);
  // Kept shapes go first and the layout block is left out. The note moves from 1025 to 2049, which
  // is 1,024 higher and clear of the kept button's 1026.
  EXPECT_EQ(merged,
            "<xml>" + kButtonShape +
                "<v:shapetype id=\"_x0000_t202\"></v:shapetype><v:shape id=\"_x0000_s2049\"><x:ClientData "
                "ObjectType=\"Note\"/></v:shape></xml>");
  // The merged drawing keeps the name passed in, so the relationships for the button's image must
  // be written beside that name.
  ASSERT_NE(writer.part("xl/drawings/_rels/vmlDrawing1.vml.rels"), nullptr);
  EXPECT_NE(
      writer.part("xl/drawings/_rels/vmlDrawing1.vml.rels")->bytes.find("Target=\"/xl/media/kept1.png\""),
      std::string::npos);
}

TEST(SheetPreservationRealFiles, PrinterSettingsOfAPageSetupAreKeptAndWrittenBack) {
  const std::filesystem::path path = std::filesystem::path(YXO_SHARED_FIXTURES_DIR) / "issues.xlsx";
  // The fixture may not be present in a checkout, so the test is skipped instead of failing.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fixture missing";
  std::ifstream in(path, std::ios::binary);
  auto opened = OpenedPackage::from_bytes(std::string(std::istreambuf_iterator<char>(in), {}));
  PassthroughBudget budget = read_passthrough_budget(opened->context());
  // The model sheet carries just a name; it has no tables, so no query table can be matched.
  model::Sheet sheet("Sheet4");
  auto kept = preserve_sheet_unmodelled_parts(budget, opened->context(), "xl/worksheets/sheet4.xml",
                                              sheet.name, sheet);
  ASSERT_TRUE(kept.ok());
  const Passthrough* record = passthrough_of(*kept);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(part_names(*record), (std::vector<std::string>{"xl/printerSettings/printerSettings1.bin"}));
  // The size shows that the binary part was read whole, and the last check of this test expects
  // the same size after writing.
  EXPECT_EQ(record->parts[0].data->size(), 4028u);
  EXPECT_EQ(record->fragments, (std::vector<XmlFragment>{{"pageSetup", "rId1"}}));
  EXPECT_TRUE(opened->warnings().empty());

  sheet.preserved_extensions = *kept;
  PackageWriter writer;
  Relationships sheet_rels;
  const SheetWriteBack write_back = begin_sheet_write_back(sheet, sheet_rels, writer);
  // No other relationship was added beforehand, so the new id happens to equal the old one.
  EXPECT_EQ(page_setup_relationship_id(write_back), "rId1");
  ASSERT_EQ(writer.parts().size(), 1u);
  EXPECT_EQ(writer.parts()[0].bytes.size(), 4028u);
}

}  // namespace
}  // namespace preserve_sheet_test
}  // namespace tabloom::io::xlsx
