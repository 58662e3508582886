// Writing kept content back: names for kept parts, relationship parts of
// kept parts, kept chart sheets that are still valid, their sheet entries
// and the sheet ids of one save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xlsx/preserve/internal/write_back.h"
#include "preserve_test_util.h"

namespace tabloom::io::xlsx {
namespace preserve_write_back_test {
namespace {

// Hand-built parts go through the write-back functions, and the names, bytes and relationship ids
// that come out are compared with exact values. The name tests come first, because the map
// returned by write_kept_parts is what remap_owner_relationships needs to point an owner at the
// renamed parts. ChartSheetFixture then supplies a chart sheet that is either kept or dropped,
// first for keep_chart_sheet alone and then for the whole pass in prepare_workbook_write_back.
// Name and id allocators carry state from call to call, so the order of the expectations inside a
// test matters.
TEST(KeptPartNames, KnownLocationsKeepTheirNamesOnceOthersAreMadeUp) {
  KeptPartNames names;
  EXPECT_EQ(allocate_kept_part_name(names, "customXml/item1.xml"), "customXml/item1.xml");
  EXPECT_EQ(allocate_kept_part_name(names, "customXml/Item1.xml"), "customXml/Item1_1.xml");
  EXPECT_EQ(allocate_kept_part_name(names, "xl/drawings/vmlDrawing1.vml"), "xl/drawings/kept2.vml");
  EXPECT_EQ(allocate_kept_part_name(names, "thumbnail"), "kept3");
  EXPECT_EQ(allocate_kept_part_name(names, "xl/printerSettings/printerSettings1.bin"),
            "xl/printerSettings/printerSettings1.bin");
  // A made-up name already handed out is skipped.
  names.used_names.insert("xl/kept4.bin");
  EXPECT_EQ(allocate_kept_part_name(names, "xl/other.bin"), "xl/kept5.bin");
  // The counter stops at the largest value and the candidate is used anyway.
  names.counter = 4'294'967'295u;
  EXPECT_EQ(allocate_kept_part_name(names, "xl/a.bin"), "xl/kept4294967295.bin");
  EXPECT_EQ(allocate_kept_part_name(names, "xl/a.bin"), "xl/kept4294967295.bin");
}

// Builds one kept part from plain text, one byte per character. The default content type is what
// the override list later expects for the drawing, while the image has to pass its own.
PassthroughPart kept_part(std::string name, std::string text, std::vector<Relationship> relationships = {},
                          std::string content_type = "application/xml") {
  PassthroughPart part;
  part.name = std::move(name);
  part.content_type = std::move(content_type);
  part.relationships = std::move(relationships);
  part.data = model::make_shared_bytes(package::Bytes(text.begin(), text.end()));
  return part;
}

// New names must be settled for the whole list before any relationship part is written: the
// drawing comes first, yet its relationships already point at the new name of the image that
// follows it.
TEST(WriteKeptParts, RenamesPartsAndMovesTheirRelationshipTargets) {
  PackageWriter writer;
  // The list mixes the cases on purpose. Image1.png differs from the stored image1.png only in
  // case and must still be found, absent.png matches no part, the hyperlink is external and holds
  // an ampersand, and the last part repeats the first one's name in other case.
  const std::vector<PassthroughPart> parts = {
      kept_part("xl/drawings/drawing9.xml", "<d/>",
                {testing::make_relationship("rId1", "image", "xl/media/Image1.png"),
                 testing::make_relationship("rId2", "image", "xl/media/absent.png"),
                 testing::make_relationship("rId3", "hyperlink", "https://e.com/?a&b", true)}),
      kept_part("xl/media/image1.png", "PNG", {}, "image/png"),
      kept_part("XL/Drawings/Drawing9.xml", "<again/>"),
  };
  const PartNameMap names = write_kept_parts(writer, parts);
  EXPECT_EQ(names.at("xl/drawings/drawing9.xml"), "xl/drawings/kept1.xml");
  EXPECT_EQ(names.at("xl/media/image1.png"), "xl/media/kept2.png");
  // Two parts plus one relationship part make three. The image has no relationships and so gets no
  // such part, and the repeated drawing is not written a second time.
  ASSERT_EQ(writer.parts().size(), 3u);
  EXPECT_EQ(writer.parts()[0], (WrittenPart{"xl/drawings/kept1.xml", "<d/>"}));
  EXPECT_EQ(writer.parts()[1].name, "xl/drawings/_rels/kept1.xml.rels");
  // Ids stay as they were read, so references inside the kept drawing still match. rId2 is left
  // out because its target is not among the parts. Internal targets become absolute with a leading
  // slash, while the external one keeps its address with only the ampersand escaped.
  EXPECT_EQ(writer.parts()[1].bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" +
                std::string(testing::kOfficeRelPrefix) +
                "image\" Target=\"/xl/media/kept2.png\"/>"
                "<Relationship Id=\"rId3\" Type=\"" +
                std::string(testing::kOfficeRelPrefix) +
                "hyperlink\" Target=\"https://e.com/?a&amp;b\" TargetMode=\"External\"/></Relationships>");
  EXPECT_EQ(writer.parts()[2], (WrittenPart{"xl/media/kept2.png", "PNG"}));
  // Overrides name the two kept parts only; the relationship part gets none.
  EXPECT_EQ(writer.overrides(),
            (std::vector<std::pair<std::string, std::string>>{{"/xl/drawings/kept1.xml", "application/xml"},
                                                              {"/xl/media/kept2.png", "image/png"}}));

  // The owner already holds one relationship, so rId7 cannot keep a number of its own and becomes
  // rId2. rId8 points at a part missing from the name map, so it gets neither a relationship nor
  // an entry in the returned ids.
  Relationships owner;
  owner.add_raw("t/first", "x", true);
  const RelationshipIdMap ids =
      remap_owner_relationships(owner,
                                {testing::make_relationship("rId7", "drawing", "xl/drawings/drawing9.xml"),
                                 testing::make_relationship("rId8", "x", "xl/unwritten.xml")},
                                names);
  EXPECT_EQ(ids, (RelationshipIdMap{{"rId7", "rId2"}}));
  EXPECT_EQ(owner.entries().back().target, "/xl/drawings/kept1.xml");
}

// Only text in front of an exclamation mark counts as a sheet name. A doubled apostrophe inside
// quotes stands for one, so 'It''s' gives It's. A reference into another workbook, such as
// [1]Sheet1!A1, gives no name, and neither does a quote that is never closed.
TEST(FormulaSheetNames, QuotedAndPlainNamesBeforeAnExclamationMark) {
  struct Case {
    const char* formula;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"'My Sheet'!$A$1:$A$3", {"My Sheet"}},
      {"[1]Sheet1!A1", {}},
      {"SUM(Data!A1,'It''s'!B2)", {"Data", "It's"}},
      {"(Sheet1!$A$1,Sheet2!$B$1)", {"Sheet1", "Sheet2"}},
      {"A1:B2", {}},
      {"'unterminated", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(formula_sheet_names(c.formula), c.names) << c.formula;
}

// A workbook with the given sheet names and a kept chart sheet whose chart
// formula is `formula`.
struct ChartSheetFixture {
  // The workbook starts empty so that it holds just the sheets a test names. The kept content is a
  // separate member and is not attached to the workbook here; a test that runs the whole pass must
  // set preserved_parts itself.
  model::Workbook workbook = model::Workbook::without_sheets();
  Passthrough kept;

  // The formula can only be reached by following the chain: workbook relationship rId2 to the
  // chart sheet, its rId1 to the drawing, and the drawing's rId1 to the chart. Breaking any of
  // these links would make the tests check something other than the formula.
  ChartSheetFixture(const std::vector<std::string>& sheets, const std::string& chart_sheet_name,
                    const std::string& formula) {
    for (const std::string& name : sheets) workbook.push_sheet(model::Sheet(name));
    kept.relationships.push_back(
        testing::make_relationship("rId2", "chartsheet", "xl/chartsheets/sheet1.xml"));
    kept.parts.push_back(
        kept_part("xl/chartsheets/sheet1.xml", "<chartsheet/>",
                  {testing::make_relationship("rId1", "drawing", "xl/drawings/drawing1.xml")},
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"));
    kept.parts.push_back(kept_part("xl/drawings/drawing1.xml", "<d/>",
                                   {testing::make_relationship("rId1", "chart", "xl/charts/chart1.xml")}));
    // The blanks around the formula are deliberate: they must not become part of the sheet name,
    // or data!$A$1 would fail to match the sheet Data.
    kept.parts.push_back(kept_part("xl/charts/chart1.xml",
                                   "<c:chartSpace xmlns:c=\"c\"><c:ser><c:val><c:numRef><c:f> " + formula +
                                       " </c:f></c:numRef></c:val></c:ser></c:chartSpace>",
                                   {}, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"));
    // The id must equal that of the chart sheet relationship above, since that is the link from
    // this record to its part. No sheet id is given.
    kept.chart_sheets.push_back({chart_sheet_name, "rId2", std::nullopt, 1, 0});
  }
  // Each call uses a new cache, so no names looked up for one workbook can affect the answer for
  // another.
  bool keeps() {
    ChartSheetNameCache cache;
    return keep_chart_sheet(workbook, kept, kept.chart_sheets[0], cache);
  }
};

TEST(KeepChartSheet, NameMustBeFreeAndFormulasMustNameExistingSheets) {
  const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";  // 31 characters
  struct Case {
    std::vector<std::string> sheets;
    std::string chart_sheet;
    std::string formula;
    bool kept;
  };
  // Names match without regard to case: data finds Data, and chart1 blocks Chart1. Only the first
  // 31 characters count, so two 32-character names that differ in the last one clash, while a name
  // that differs at character 31 is free. A formula into another workbook needs no local sheet.
  const Case cases[] = {
      {{"Data"}, "Chart1", "data!$A$1", true},
      {{"Data"}, "Chart1", "'Gone'!$A$1", false},
      {{"Data"}, "Chart1", "[1]Other!A1", true},
      {{"Data", "chart1"}, "Chart1", "Data!A1", false},
      {{"Data", long_name + "x"}, long_name + "y", "Data!A1", false},
      {{"Data", long_name}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X", "Data!A1", true},
  };
  for (const Case& c : cases) {
    ChartSheetFixture fixture(c.sheets, c.chart_sheet, c.formula);
    EXPECT_EQ(fixture.keeps(), c.kept) << c.chart_sheet << " " << c.formula;
  }
}

TEST(PrepareWorkbookWriteBack, DroppedChartSheetsTakeTheirOwnPartsWithThem) {
  // Gone is not a sheet of this workbook, so the chart sheet is dropped. Its chart sheet part and
  // drawing are then reached by nothing else and must not be written.
  ChartSheetFixture fixture({"Data"}, "Chart1", "Gone!A1");
  // A custom XML part stays, and a second relationship also reaching the
  // chart keeps that one part written.
  fixture.kept.relationships.push_back(
      testing::make_relationship("rId5", "customXml", "customXml/item1.xml"));
  fixture.kept.parts.push_back(kept_part("customXml/item1.xml", "<i/>"));
  fixture.kept.relationships.push_back(testing::make_relationship("rId6", "x", "xl/charts/chart1.xml"));
  // The first fragment refers to the dropped chart sheet through rId2, so it has to disappear with
  // it. The second refers to rId5, which survives under a new id.
  fixture.kept.fragments.push_back(
      {"ext", "<ext xmlns:r=\"" + std::string(kTransitionalRelationshipsNs) + "\"><a r:id=\"rId2\"/></ext>"});
  fixture.kept.fragments.push_back(
      {"ext", "<ext xmlns:r=\"" + std::string(kTransitionalRelationshipsNs) + "\"><a r:id=\"rId5\"/></ext>"});
  // This copies the kept content, so every change to the fixture has to come before it.
  fixture.workbook.preserved_parts = std::make_shared<const Passthrough>(fixture.kept);
  PackageWriter writer;
  Relationships workbook_relationships;
  const WorkbookWriteBack out = prepare_workbook_write_back(fixture.workbook, workbook_relationships, writer);
  EXPECT_TRUE(out.chart_sheets.empty());
  std::vector<std::string> written;
  for (const WrittenPart& p : writer.parts()) written.push_back(p.name);
  EXPECT_EQ(written, (std::vector<std::string>{"xl/charts/kept1.xml", "customXml/item1.xml"}));
  // The chart sheet's relationship is not added, so rId5 comes first and becomes rId1, the id the
  // remaining fragment must now use. The second entry is the extra relationship to the chart.
  ASSERT_EQ(workbook_relationships.entries().size(), 2u);
  EXPECT_EQ(workbook_relationships.entries()[0].target, "/customXml/item1.xml");
  EXPECT_EQ(out.extensions,
            "<ext xmlns:r=\"" + std::string(kTransitionalRelationshipsNs) + "\"><a r:id=\"rId1\"/></ext>");
}

TEST(SheetIds, ReadIdsStayWhenUniqueAndRepeatsTakeTheSmallestFreeId) {
  model::Workbook workbook = model::Workbook::without_sheets();
  // The four sheets ask for 3, 3 again, 0 and nothing. The first keeps 3. The second takes 1, the
  // smallest free id. The chart sheet holds 2, so the third gets 4, since 0 is not accepted as an
  // id, and the fourth gets 5.
  for (const std::optional<std::uint32_t> id :
       {std::optional<std::uint32_t>(3), std::optional<std::uint32_t>(3), std::optional<std::uint32_t>(0),
        std::optional<std::uint32_t>()}) {
    model::Sheet sheet("S" + std::to_string(workbook.sheet_count()));
    sheet.file_sheet_id = id;
    workbook.push_sheet(std::move(sheet));
  }
  WorkbookWriteBack write_back;
  write_back.chart_sheets.push_back({"Chart", "rId9", 2u, 2, 2});
  SheetIdAllocator allocator = make_sheet_id_allocator(workbook, write_back);
  std::vector<std::uint32_t> ids;
  std::string entries;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    // Chart sheet entries and ordinary sheets draw on the same allocator, so the entries in front
    // of sheet i are written before that sheet takes its id. For the other positions the call
    // returns an empty string, which leaves a single entry in the joined text.
    auto before = write_kept_sheet_entries(write_back, i, false, allocator);
    ASSERT_TRUE(before.ok());
    entries += *before;
    // A failed allocation would show up as 0, which is not among the expected ids.
    ids.push_back(allocate_sheet_id(allocator, workbook.sheet(i)->file_sheet_id).value_or(0));
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 1, 4, 5}));
  EXPECT_EQ(entries, "<sheet name=\"Chart\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId9\"/>");
  // The chart sheet sits between the second and third sheets. Counting from 0, sheet 1 therefore
  // stays at 1 and sheet 2 moves to 3.
  EXPECT_EQ(written_sheet_index(write_back, 1), 1u);
  EXPECT_EQ(written_sheet_index(write_back, 2), 3u);

  SheetIdAllocator spent;
  // The largest id can be handed out once. After that the allocator reports that none is left
  // instead of wrapping round to 0.
  spent.next = 4'294'967'295u;
  EXPECT_EQ(allocate_sheet_id(spent, std::nullopt), 4'294'967'295u);
  EXPECT_EQ(allocate_sheet_id(spent, std::nullopt), std::nullopt);
  // Position 2 is the one with a chart sheet in front of it, so this call needs an id and must
  // return the error rather than an entry without one.
  auto failed = write_kept_sheet_entries(write_back, 2, false, spent);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no unused XLSX worksheet id is available");
}

TEST(WriteBack, AWorkbookWithoutKeptContentWritesNothing) {
  // A default workbook already has a sheet, which the sheet-level calls below rely on.
  model::Workbook workbook;
  PackageWriter writer;
  Relationships relationships;
  const WorkbookWriteBack out = prepare_workbook_write_back(workbook, relationships, writer);
  EXPECT_TRUE(out.external_references.empty() && out.extensions.empty() && out.chart_sheets.empty());
  EXPECT_EQ(workbook_fragments_named(workbook, "fileVersion"), "");
  const SheetWriteBack sheet = begin_sheet_write_back(*workbook.sheet(0), relationships, writer);
  EXPECT_EQ(page_setup_relationship_id(sheet), std::nullopt);
  EXPECT_EQ(write_kept_legacy_drawing(sheet, relationships, writer), std::nullopt);
  // With nothing kept to merge, the drawing made for this save must come back unchanged.
  EXPECT_EQ(merge_legacy_drawing(sheet, "xl/drawings/vmlDrawing1.vml", "<xml/>", writer), "<xml/>");
  EXPECT_EQ(sheet_control_fragments(sheet) + sheet_extension_records(sheet), "");
  Relationships root;
  add_kept_package_relationships(root, writer);
  // The same writer is passed to every step that could add a part, so this one check at the end
  // covers them all.
  EXPECT_TRUE(relationships.empty() && root.empty() && writer.parts().empty());
}

}  // namespace
}  // namespace preserve_write_back_test
}  // namespace tabloom::io::xlsx
