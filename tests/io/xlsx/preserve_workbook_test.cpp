// Workbook-level keeping: package-root parts, custom XML, chart sheets with
// their chart parts, links to external workbooks, fileVersion, the
// calculation features and other extension records; Strict packages keep
// nothing. Real files from other programs close the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/xlsx/internal/preserve.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "package/opc/xml_part.h"
#include "preserve_test_util.h"

#ifndef YXO_SHARED_FIXTURES_DIR
// Used only when the build does not define the directory. The two string literals join at the
// place of use, so YXO_FIXTURES_DIR has to expand to a literal as well.
#define YXO_SHARED_FIXTURES_DIR YXO_FIXTURES_DIR "/../../../shared/fixtures/workbooks"
#endif

namespace tabloom::io::xlsx {
namespace preserve_workbook_test {
namespace {

using testing::content_types_xml;
using testing::OpenedPackage;
using testing::part_names;
using testing::PartList;
using testing::rels_xml;

namespace fs = std::filesystem;

const std::string kR = std::string(kTransitionalRelationshipsNs);
// Marks the extension record that is rebuilt from its features instead of being copied. The
// comparison ignores case, as a later test with the lower-case form shows.
const std::string kCalcUri = "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}";

// Worksheets and chart sheets alternate so that positions can be checked. Chart1 has sheetId 0,
// which is read as no id, and fileVersion has an unknown attribute that must not be kept.
std::string workbook_xml(std::string_view external_references, std::string_view ext_records) {
  return "<workbook xmlns=\"main\" xmlns:r=\"" + kR +
         "\"><fileVersion appName=\"xl\" other=\"z\" lastEdited=\"7&quot;\"/><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
         "<sheet name=\"Chart1\" sheetId=\"0\" state=\"hidden\" r:id=\"rId2\"/>"
         "<sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId3\"/>"
         "<sheet name=\"BadChart\" sheetId=\"9\" state=\"veryHidden\" r:id=\"rId4\"/></sheets>" +
         std::string(external_references) + "<extLst>" + std::string(ext_records) + "</extLst></workbook>";
}

// Three records with three fates: the calculation features are rebuilt and lose the feature
// without a name, the second record is copied with its namespaces, and the third is dropped
// because it refers to relationship rId7.
const std::string kExtRecords =
    "<ext uri=\"" + kCalcUri +
    "\" xmlns:xcalcf=\"calc\"><xcalcf:calcFeatures><xcalcf:feature name=\"a&amp;b\"/><xcalcf:feature/>"
    "</xcalcf:calcFeatures></ext>"
    "<ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"><x15:workbookPr chartTrackingRefBase=\"1\"/></ext>"
    "<ext uri=\"{slicers}\"><x14:slicerCaches><x14:slicerCache r:id=\"rId7\"/></x14:slicerCaches></ext>";

// Tests replace entries by position: index 1 is the root relationships part and index 5 the
// workbook part, so new parts belong at the end. The thumbnail's jpeg extension deliberately has
// no content type, and the second chart sheet points at a worksheet, a kind that may not be pulled
// into a kept graph.
PartList workbook_package(std::string_view external_references) {
  return {
      {"[Content_Types].xml",
       content_types_xml(
           {{"/xl/charts/chart1.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"}})},
      {"_rels/.rels",
       rels_xml(
           {{"rId1", "officeDocument", "xl/workbook.xml"},
            {"rId2", "custom-properties", "docProps/custom.xml"},
            {"rId3", "metadata/thumbnail", "docProps/thumbnail.jpeg"},
            {"rId4", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
             "docProps/core.xml"}})},
      {"docProps/custom.xml", "<Properties/>"},
      {"docProps/core.xml", "<core/>"},
      {"docProps/thumbnail.jpeg", "JPEG"},
      {"xl/workbook.xml", workbook_xml(external_references, kExtRecords)},
      {"xl/_rels/workbook.xml.rels", rels_xml({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                               {"rId2", "chartsheet", "chartsheets/sheet1.xml"},
                                               {"rId3", "worksheet", "worksheets/sheet2.xml"},
                                               {"rId4", "chartsheet", "chartsheets/sheet2.xml"},
                                               {"rId5", "externalLink", "externalLinks/externalLink1.xml"},
                                               {"rId6", "customXml", "../customXml/item1.xml"},
                                               {"rId7", "slicerCache", "slicerCaches/slicerCache1.xml"},
                                               {"rId8", "styles", "styles.xml"}})},
      {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
      {"xl/chartsheets/_rels/sheet1.xml.rels", rels_xml({{"rId1", "drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", "<drawing/>"},
      {"xl/drawings/_rels/drawing1.xml.rels", rels_xml({{"rId1", "chart", "../charts/chart1.xml"}})},
      {"xl/charts/chart1.xml", "<c:chart xmlns:c=\"c\"><c:f>'Sheet2'!$A$1:$A$3</c:f></c:chart>"},
      {"xl/charts/_rels/chart1.xml.rels",
       rels_xml({{"rId1", "http://schemas.microsoft.com/office/2011/relationships/chartStyle", "style1.xml"},
                 {"rId2", "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle",
                  "colors1.xml"}})},
      {"xl/charts/style1.xml", "<style/>"},
      {"xl/charts/colors1.xml", "<colors/>"},
      {"xl/chartsheets/sheet2.xml", "<chartsheet/>"},
      {"xl/chartsheets/_rels/sheet2.xml.rels", rels_xml({{"rId1", "worksheet", "../worksheets/sheet1.xml"}})},
      {"xl/externalLinks/externalLink1.xml", "<externalLink/>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       rels_xml({{"rId1", "externalLinkPath", "file:///C:/book.xlsx", true}})},
      {"customXml/item1.xml", "<item/>"},
      {"xl/slicerCaches/slicerCache1.xml", "<slicerCache/>"},
  };
}

// One entry for each sheet element in workbook order: the index of the model sheet made from it,
// or nullopt where there is none. Sheet1 is model sheet 0, Sheet2 is 1, and both chart sheets have
// no model sheet.
const std::vector<std::optional<std::size_t>> kSheetMap = {0, std::nullopt, 1, std::nullopt};

// Holds the handle together with access to its record, so a test can check the null handle as well
// as the content.
struct Preserved {
  model::OpaqueRef handle;
  const Passthrough* record() const { return passthrough_of(handle); }
};

// The budget must have been read from the same opened package, since it carries that package's
// content types. It is passed by reference because each kept graph takes from it.
Preserved preserve(OpenedPackage& opened, PassthroughBudget& budget,
                   const std::string& workbook_part = "xl/workbook.xml",
                   const std::vector<std::optional<std::size_t>>& sheet_map = kSheetMap) {
  auto root = package::read_xml_package_part(opened.context().package, workbook_part);
  // A fatal ASSERT needs a function returning void, so the failure is recorded here and the next
  // line leaves before the missing root is used.
  EXPECT_TRUE(root.ok() && root->has_value());
  if (!root.ok() || !root->has_value()) return {};
  auto result = preserve_unmodelled_parts(budget, opened.context(), workbook_part, **root, sheet_map);
  EXPECT_TRUE(result.ok());
  // A failed call is reported as a null handle, which the callers' ASSERT_NE then catches.
  return {result.ok() ? *result : nullptr};
}

TEST(WorkbookPreservation, KeepsEveryKindAndWarnsAboutWhatItDrops) {
  // The second reference has no r:id. It is left out of the kept element but, unlike an id that
  // leads nowhere, does not cost the other links.
  OpenedPackage opened(workbook_package(
      "<externalReferences><externalReference r:id=\"rId5\"/><externalReference/></externalReferences>"));
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  const Preserved kept = preserve(opened, budget);
  ASSERT_NE(kept.record(), nullptr);
  const Passthrough& record = *kept.record();

  // Of the four root relationships only the custom properties stay. The workbook and the core
  // properties are not carried in the record, and the thumbnail fails for want of a content type.
  ASSERT_EQ(record.package_relationships.size(), 1u);
  EXPECT_EQ(record.package_relationships[0].kind, "custom-properties");
  // The order follows the stages of keeping: package-root parts, custom XML, chart sheets,
  // external links. Within a chart sheet the walk goes from the sheet to its drawing, the chart,
  // and then the chart's style and colours.
  EXPECT_EQ(
      part_names(record),
      (std::vector<std::string>{"docProps/custom.xml", "customXml/item1.xml", "xl/chartsheets/sheet1.xml",
                                "xl/drawings/drawing1.xml", "xl/charts/chart1.xml", "xl/charts/style1.xml",
                                "xl/charts/colors1.xml", "xl/externalLinks/externalLink1.xml"}));
  std::vector<std::string> ids;
  for (const Relationship& r : record.relationships) ids.push_back(r.id);
  // Only relationships whose targets were kept appear, in the order of keeping and with their ids
  // from the file. Neither the refused chart sheet rId4 nor the slicer cache rId7 is there.
  EXPECT_EQ(ids, (std::vector<std::string>{"rId6", "rId2", "rId5"}));

  ASSERT_EQ(record.chart_sheets.size(), 1u);
  // sheetId 0 has become an absent id, so a new one is allocated on writing. BadChart has no entry
  // because its graph was refused.
  EXPECT_EQ(record.chart_sheets[0], (ChartSheetEntry{"Chart1", "rId2", std::nullopt, 1, 1}));

  ASSERT_EQ(record.fragments.size(), 4u);
  // The element is rebuilt: the reference without an id is gone, and the r prefix, declared on the
  // workbook root in the source, is now declared on the fragment itself.
  EXPECT_EQ(
      record.fragments[0],
      (XmlFragment{"externalReferences", "<externalReferences xmlns:r=\"" + kR +
                                             "\"><externalReference r:id=\"rId5\"/></externalReferences>"}));
  // The unknown attribute "other" is dropped, and the quote inside lastEdited is escaped again on
  // output.
  EXPECT_EQ(record.fragments[1],
            (XmlFragment{"fileVersion", "<fileVersion appName=\"xl\" lastEdited=\"7&quot;\"/>"}));
  // The file bound xcalcf to "calc", but the rebuilt record always gets the full namespace. The
  // feature without a name is missing, and the ampersand in the other name stays escaped.
  EXPECT_EQ(record.fragments[2],
            (XmlFragment{
                "ext",
                "<ext uri=\"" + kCalcUri +
                    "\" xmlns:xcalcf=\"http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures\">"
                    "<xcalcf:calcFeatures><xcalcf:feature name=\"a&amp;b\"/></xcalcf:calcFeatures></ext>"}));
  // A copied record keeps its text and only gains the root's declaration of r in front of its own
  // attributes.
  EXPECT_EQ(record.fragments[3].element, "ext");
  EXPECT_EQ(record.fragments[3].xml.rfind("<ext xmlns:r=\"" + kR + "\" uri=\"{140A7094", 0), 0u);

  // The whole list is compared, so both the order and the absence of further warnings are tested.
  // The link message is information about kept content; the other three report losses.
  EXPECT_EQ(
      opened.warnings(),
      (std::vector<std::string>{
          "thumbnail was dropped: docProps/thumbnail.jpeg has no content type",
          "chart sheet \"BadChart\" was dropped: it refers to worksheet",
          "links to external workbooks were kept; they are not followed or refreshed",
          "a workbook extension record referenced a relationship graph that could not be safely preserved"}));
}

// Formulas address external workbooks by position in the list, so leaving out one broken link
// would shift the others; therefore the valid rId5 goes as well.
TEST(WorkbookPreservation, ALinkWithoutAnExternalLinkPartDropsAllLinks) {
  // rId99 does not exist at all, while rId6 exists but is a customXml relationship. Both count as
  // a link without a part.
  for (const char* id : {"rId99", "rId6"}) {
    OpenedPackage opened(workbook_package(std::string("<externalReferences><externalReference r:id=\"rId5\"/>"
                                                      "<externalReference r:id=\"") +
                                          id + "\"/></externalReferences>"));
    PassthroughBudget budget = read_passthrough_budget(opened.context());
    const Preserved kept = preserve(opened, budget);
    ASSERT_NE(kept.record(), nullptr);
    EXPECT_EQ(kept.record()->fragment_count("externalReferences"), 0u) << id;
    const auto names = part_names(*kept.record());
    // The part behind the valid link must be gone too, otherwise it would be written with nothing
    // referring to it.
    EXPECT_EQ(std::count(names.begin(), names.end(), "xl/externalLinks/externalLink1.xml"), 0) << id;
    const auto warnings = opened.warnings();
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "links to external workbooks were dropped: a link has no part"),
              warnings.end())
        << id;
  }
}

// A Strict package yields no record, but the user still learns what is lost: one line for each
// chart sheet and one for everything else.
TEST(WorkbookPreservation, StrictPackagesOnlyWarn) {
  PartList parts = workbook_package("");
  // Only the officeDocument relationship changes, to its Strict namespace; the rest of the package
  // stays as in the other tests.
  parts[1].second =
      rels_xml({{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
                 "xl/workbook.xml"}});
  OpenedPackage opened(parts);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  EXPECT_EQ(preserve(opened, budget).handle, nullptr);
  // BadChart gets the same message as Chart1, not the reason for its refused graph, because no
  // graph is walked in a Strict package.
  EXPECT_EQ(opened.warnings(),
            (std::vector<std::string>{"chart sheet \"Chart1\" was skipped and is not kept on save",
                                      "chart sheet \"BadChart\" was skipped and is not kept on save",
                                      "unmodelled content of a Strict Open XML workbook (custom XML, links, "
                                      "controls\u2026) is not kept on save"}));
}

TEST(WorkbookPreservation, AtMost256ExtensionFragments) {
  // Cutting before the second record leaves only the calculation features, so 301 records come in
  // together with the 300 added below.
  std::string records = kExtRecords.substr(0, kExtRecords.find("<ext uri=\"{140A"));
  for (int i = 0; i < 300; ++i) records += "<ext uri=\"{" + std::to_string(i) + "}\"/>";
  PartList parts = workbook_package("");
  parts[5].second = workbook_xml("", records);
  OpenedPackage opened(parts);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  const Preserved kept = preserve(opened, budget);
  ASSERT_NE(kept.record(), nullptr);
  // The limit covers all ext fragments together, the calculation record included, and the surplus
  // is reported in a single warning.
  EXPECT_EQ(kept.record()->fragment_count("ext"), 256u);
  const auto warnings = opened.warnings();
  EXPECT_NE(
      std::find(
          warnings.begin(), warnings.end(),
          "workbook extension metadata exceeded its preservation limit; remaining records were not kept"),
      warnings.end());
}

// Beyond 16 MiB the extension text is no longer scanned. The workbook part itself is still parsed,
// so the record is not null and other content is kept.
TEST(WorkbookPreservation, ExtensionRecordsNeedTheWorkbookPartWithinSixteenMebibytes) {
  struct Case {
    std::string records;
    std::size_t padding;
    std::size_t ext_fragments;
    std::string warning;  // empty: none about extensions
  };
  // The uri is in lower case and the prefix is bound to a short name; the record must still be
  // recognised as the calculation features.
  const std::string lower_calc =
      "<ext uri=\"{b58b0392-4f1f-4190-bb64-5df3571dce5f}\"><xcalcf:calcFeatures "
      "xmlns:xcalcf=\"c\"><xcalcf:feature name=\"x\"/></xcalcf:calcFeatures></ext>";
  // Both cases hold the same two records. With 16,777,216 spaces added the part is larger than 16
  // MiB by the length of its markup, and one ext fragment is left instead of two.
  const Case cases[] = {
      {lower_calc + "<ext uri=\"{K}\"/>", 0, 2, ""},
      {lower_calc + "<ext uri=\"{K}\"/>", 16'777'216, 1,
       "workbook extension metadata could not be preserved: xl/workbook.xml expands to "},
  };
  for (const Case& c : cases) {
    PartList parts = workbook_package("");
    std::string xml = workbook_xml("", c.records);
    // The padding is white space between two elements, so it changes the size of the part and
    // nothing in its meaning.
    xml.insert(xml.find("<sheets>"), std::string(c.padding, ' '));
    parts[5].second = xml;
    OpenedPackage opened(parts);
    PassthroughBudget budget = read_passthrough_budget(opened.context());
    const Preserved kept = preserve(opened, budget);
    ASSERT_NE(kept.record(), nullptr);
    EXPECT_EQ(kept.record()->fragment_count("ext"), c.ext_fragments) << c.padding;
    const auto warnings = opened.warnings();
    // Compared as a prefix because the message goes on with the expanded size, which depends on
    // the length of the markup.
    const bool warned = std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return !c.warning.empty() && w.rfind(c.warning, 0) == 0;
    });
    EXPECT_EQ(warned, !c.warning.empty()) << c.padding;
  }
}

// Binary mode matters: newline translation on Windows would damage a zip file. A file that cannot
// be opened gives an empty string, so callers check that it exists first.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Null means the fixture is not there, and the tests turn that into a skip instead of a failure.
std::unique_ptr<OpenedPackage> open_fixture(const char* name) {
  const fs::path path = fs::path(YXO_SHARED_FIXTURES_DIR) / name;
  if (!fs::exists(path)) return nullptr;
  return OpenedPackage::from_bytes(read_file(path));
}

TEST(WorkbookPreservationRealFiles, ChartSheetWithChartStylesAndCustomProperties) {
  auto opened = open_fixture("issue438.xlsx");
  if (!opened) GTEST_SKIP() << "fixture missing";
  PassthroughBudget budget = read_passthrough_budget(opened->context());
  ASSERT_TRUE(budget.preserve);
  // The map describes this file: one worksheet that became model sheet 0, followed by a chart
  // sheet.
  const Preserved kept = preserve(*opened, budget, "xl/workbook.xml", {0, std::nullopt});
  ASSERT_NE(kept.record(), nullptr);
  EXPECT_EQ(part_names(*kept.record()),
            (std::vector<std::string>{"docProps/custom.xml", "xl/chartsheets/sheet1.xml",
                                      "xl/drawings/drawing1.xml", "xl/charts/chart1.xml",
                                      "xl/charts/colors1.xml", "xl/charts/style1.xml"}));
  ASSERT_EQ(kept.record()->chart_sheets.size(), 1u);
  // Here the file gives a usable sheet id, 5, and it is kept, in contrast to the id 0 in the built
  // package.
  EXPECT_EQ(kept.record()->chart_sheets[0], (ChartSheetEntry{"Chart1", "rId2", 5u, 1, 0}));
  std::vector<std::string> elements;
  for (const XmlFragment& f : kept.record()->fragments) elements.push_back(f.element);
  EXPECT_EQ(elements, (std::vector<std::string>{"fileVersion", "ext", "ext"}));
  EXPECT_NE(kept.record()->fragments[1].xml.find("Somevendr.com:LAMBDA_WF"), std::string::npos);
  // The streamed text is evaluated only if the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(opened->warnings().empty()) << opened->warnings().front();
}

TEST(WorkbookPreservationRealFiles, ExternalLinkAndStrictPackage) {
  auto links = open_fixture("errors.xlsx");
  if (!links) GTEST_SKIP() << "fixture missing";
  PassthroughBudget budget = read_passthrough_budget(links->context());
  // Three worksheets and no chart sheet, so each sheet element has a model sheet.
  const Preserved kept = preserve(*links, budget, "xl/workbook.xml", {0, 1, 2});
  ASSERT_NE(kept.record(), nullptr);
  EXPECT_EQ(part_names(*kept.record()), (std::vector<std::string>{"xl/externalLinks/externalLink1.xml"}));
  // The path to the other workbook is an external relationship of the link part. It is kept as
  // data and adds no part to the record.
  ASSERT_EQ(kept.record()->parts[0].relationships.size(), 1u);
  EXPECT_TRUE(kept.record()->parts[0].relationships[0].external);
  EXPECT_EQ(kept.record()->fragment_count("externalReferences"), 1u);

  // The second fixture is checked separately; when it is absent the test is marked as skipped
  // although the first half has run.
  auto strict = open_fixture("strict_iso_paths.xlsx");
  if (!strict) GTEST_SKIP() << "fixture missing";
  const PassthroughBudget strict_budget = read_passthrough_budget(strict->context());
  EXPECT_FALSE(strict_budget.preserve);
  EXPECT_TRUE(strict_budget.strict);
}

// The two worksheets of workbook_package with the kept content read from it.
model::Workbook read_back_workbook(OpenedPackage& opened, const std::string& second_sheet) {
  // The second sheet's name is a parameter so that a test can leave the kept chart without the
  // sheet its formula names. The file ids 1 and 2 and the order of the sheets must match
  // workbook_package and kSheetMap.
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  // Started without sheets, so the two pushed below take indexes 0 and 1, which the sheet map
  // refers to.
  model::Workbook workbook = model::Workbook::without_sheets();
  for (const auto& [name, id] : {std::pair<std::string, std::uint32_t>{"Sheet1", 1}, {second_sheet, 2}}) {
    model::Sheet sheet(name);
    sheet.file_sheet_id = id;
    workbook.push_sheet(std::move(sheet));
  }
  // The handle is the only link between reading and writing: the write-back takes everything it
  // keeps from this field.
  workbook.preserved_parts = preserve(opened, budget).handle;
  return workbook;
}

// Reads the package, writes the kept content into an empty writer and then follows the sheet list
// through the steps a save goes through.
TEST(WorkbookWriteBack, KeptRelationshipsTakeTheFirstIdsAndChartSheetsTheirPlaces) {
  OpenedPackage opened(
      workbook_package("<externalReferences><externalReference r:id=\"rId5\"/></externalReferences>"));
  const model::Workbook workbook = read_back_workbook(opened, "Sheet2");
  PackageWriter writer;
  // Empty at this point, which is what gives the kept relationships the first ids. Relationships
  // for the written sheets have to be added afterwards.
  Relationships workbook_rels;
  const WorkbookWriteBack out = prepare_workbook_write_back(workbook, workbook_rels, writer);
  std::vector<std::string> written;
  for (const WrittenPart& p : writer.parts()) written.push_back(p.name);
  // Parts in the chart sheet's graph get new names with one counter running across all folders,
  // kept1 to kept5, so they cannot meet the names of newly written parts. The other parts keep
  // their names. Each relationships part follows directly after its owner.
  EXPECT_EQ(written,
            (std::vector<std::string>{
                "docProps/custom.xml", "customXml/item1.xml", "xl/chartsheets/kept1.xml",
                "xl/chartsheets/_rels/kept1.xml.rels", "xl/drawings/kept2.xml",
                "xl/drawings/_rels/kept2.xml.rels", "xl/charts/kept3.xml", "xl/charts/_rels/kept3.xml.rels",
                "xl/charts/kept4.xml", "xl/charts/kept5.xml", "xl/externalLinks/externalLink1.xml",
                "xl/externalLinks/_rels/externalLink1.xml.rels"}));
  std::vector<std::string> rels;
  for (const RelationshipEntry& r : workbook_rels.entries()) rels.push_back(r.id + " " + r.target);
  // Ids are handed out anew in the order of the record: rId6 becomes rId1, rId2 stays rId2 by
  // coincidence, and rId5 becomes rId3. Targets are absolute, so they do not depend on the
  // workbook's folder.
  EXPECT_EQ(rels, (std::vector<std::string>{"rId1 /customXml/item1.xml", "rId2 /xl/chartsheets/kept1.xml",
                                            "rId3 /xl/externalLinks/externalLink1.xml"}));
  // The fragment was kept with rId5 and has to follow the renumbering, or the link would point at
  // a relationship that no longer exists.
  EXPECT_EQ(out.external_references, "<externalReferences xmlns:r=\"" + kR +
                                         "\"><externalReference r:id=\"rId3\"/></externalReferences>");
  // The calculation record stands first, as in the kept fragments.
  EXPECT_EQ(out.extensions.find("<ext uri=\"" + kCalcUri), 0u);
  EXPECT_NE(out.extensions.find("{140A7094"), std::string::npos);
  EXPECT_EQ(workbook_fragments_named(workbook, "fileVersion"),
            "<fileVersion appName=\"xl\" lastEdited=\"7&quot;\"/>");

  ASSERT_EQ(out.chart_sheets.size(), 1u);
  EXPECT_EQ(out.chart_sheets[0], (ChartSheetEntry{"Chart1", "rId2", std::nullopt, 1, 1}));
  // The allocator is built from the workbook and the kept chart sheets before any entry is
  // written, so ids already claimed are known. Chart1 is written before Sheet2 and still gets 3,
  // not Sheet2's 2.
  SheetIdAllocator allocator = make_sheet_id_allocator(workbook, out);
  std::string sheets;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    // Kept entries that stand before model sheet i go out first, then the sheet itself; this order
    // is what restores Chart1 between Sheet1 and Sheet2.
    sheets += write_kept_sheet_entries(out, i, false, allocator).value();
    // A failed allocation would show up as sheetId 0 in the compared text.
    sheets += "<sheet name=\"" + workbook.sheet(i)->name + "\" sheetId=\"" +
              std::to_string(allocate_sheet_id(allocator, workbook.sheet(i)->file_sheet_id).value_or(0)) +
              "\"/>";
  }
  // The last call, with an index past the end, writes kept entries that stand after the last
  // worksheet. Here there are none.
  sheets += write_kept_sheet_entries(out, workbook.sheet_count(), true, allocator).value();
  EXPECT_EQ(sheets,
            "<sheet name=\"Sheet1\" sheetId=\"1\"/><sheet name=\"Chart1\" sheetId=\"3\" state=\"hidden\" "
            "r:id=\"rId2\"/><sheet name=\"Sheet2\" sheetId=\"2\"/>");
  // Sheet2 is index 1 in the model but third in the file, since Chart1 takes a place before it.
  // Indexes that the file stores by sheet position need this translation.
  EXPECT_EQ(written_sheet_index(out, 1), 2u);

  Relationships root;
  root.add("officeDocument", "xl/workbook.xml");
  // The relationships are taken from the writer, so this must come after
  // prepare_workbook_write_back has run on the same one. The workbook was added first and keeps
  // the first place.
  add_kept_package_relationships(root, writer);
  ASSERT_EQ(root.entries().size(), 2u);
  EXPECT_EQ(root.entries()[1].target, "/docProps/custom.xml");
  EXPECT_EQ(root.entries()[1].type, std::string(testing::kOfficeRelPrefix) + "custom-properties");
}

// The kept chart reads 'Sheet2'!$A$1:$A$3, but the model's second sheet is now called "Renamed".
// With no sheet of that name left, the chart sheet is withheld together with its drawing, chart,
// style and colour parts.
TEST(WorkbookWriteBack, AChartSheetOnADeletedSheetIsNotWritten) {
  OpenedPackage opened(workbook_package(""));
  const model::Workbook workbook = read_back_workbook(opened, "Renamed");
  PackageWriter writer;
  Relationships workbook_rels;
  const WorkbookWriteBack out = prepare_workbook_write_back(workbook, workbook_rels, writer);
  EXPECT_TRUE(out.chart_sheets.empty());
  std::vector<std::string> written;
  for (const WrittenPart& p : writer.parts()) written.push_back(p.name);
  EXPECT_EQ(written, (std::vector<std::string>{"docProps/custom.xml", "customXml/item1.xml"}));
  // Only the custom XML relationship remains. This package lists no external references, so no
  // link was kept either.
  ASSERT_EQ(workbook_rels.entries().size(), 1u);
}

}  // namespace
}  // namespace preserve_workbook_test
}  // namespace tabloom::io::xlsx
