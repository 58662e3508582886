// PivotTables that share one pivot cache in the file, one of them kept as
// read (it uses a grouped field the model cannot represent) and the others
// regenerated: a save puts them all on the one cache again while the cells
// still hold what the cache holds, and gives the regenerated ones a cache of
// their own when they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace pivot_shared_cache_test {
namespace {

using testing::as_bytes;
using testing::make_package;
using testing::PartList;
using testing::unzip_package;

const std::string kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const std::string kHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Ids are handed out by position: the first pair becomes rId1, the second rId2. The order of the
// list therefore matters wherever other XML names an id. In the workbook's own list the cache is
// the third pair, so it gets the rId3 that the pivotCaches element refers to. Moving a pair there
// would point a sheet or the cache at the wrong part.
std::string rels(const std::vector<std::pair<std::string, std::string>>& kind_targets) {
  std::string out = kHead + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  int id = 0;
  for (const auto& [kind, target] : kind_targets)
    out += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + kRelType + kind + "\" Target=\"" +
           target + "\"/>";
  return out + "</Relationships>";
}

// Data!A1:B5: Region, Sales; the regions in the order East, West, North,
// South, which is not the order the cache lists them in.
const char* const kRegions[] = {"East", "West", "North", "South"};

// The cache lists the regions sorted (East 0, North 1, South 2, West 3), and
// a third field groups East and West into Group1.
const std::string kCache =
    kHead + "<pivotCacheDefinition " + kMain +
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1" recordCount="4">)"
    R"(<cacheSource type="worksheet"><worksheetSource ref="A1:B5" sheet="Data"/></cacheSource><cacheFields count="3">)"
    R"(<cacheField name="Region" numFmtId="0"><sharedItems count="4"><s v="East"/><s v="North"/><s v="South"/><s v="West"/></sharedItems></cacheField>)"
    R"(<cacheField name="Sales" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" containsInteger="1" minValue="10" maxValue="40"/></cacheField>)"
    R"(<cacheField name="Region2" numFmtId="0" databaseField="0"><fieldGroup base="0"><discretePr count="4"><x v="0"/><x v="1"/><x v="2"/><x v="0"/></discretePr>)"
    R"(<groupItems count="3"><s v="Group1"/><s v="North"/><s v="South"/></groupItems></fieldGroup></cacheField>)"
    R"(</cacheFields></pivotCacheDefinition>)";
// One record per data row, in sheet order. An x value is an index into the cache's sorted Region
// list, so 0, 3, 1, 2 reads East, West, North, South, with the sales 10, 20, 30, 40. These must
// agree with the cells that four_pivot_package writes, or the unchanged workbook would already
// count as changed data.
const std::string kRecords =
    kHead + "<pivotCacheRecords " + kMain +
    R"( count="4"><r><x v="0"/><n v="10"/></r><r><x v="3"/><n v="20"/></r><r><x v="1"/><n v="30"/></r><r><x v="2"/><n v="40"/></r></pivotCacheRecords>)";

// Wraps a body in a definition whose cacheId is fixed at 7, the id the workbook part lists. The
// body goes in as raw XML and must supply the pivotFields for all three cache fields, since field
// numbers such as x="2" count positions in that cache.
std::string table(const std::string& name, const std::string& location, const std::string& body) {
  return kHead + "<pivotTableDefinition " + kMain + " name=\"" + name +
         R"(" cacheId="7" dataCaption="Values" outline="1" outlineData="1">)" + "<location ref=\"" + location +
         R"(" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>)" + body + "</pivotTableDefinition>";
}

// Sum of Sales by the group field: kept as read.
const std::string kGrouped = table(
    "Grouped", "A3:B7",
    R"(<pivotFields count="3"><pivotField showAll="0"/><pivotField dataField="1" showAll="0"/>)"
    R"(<pivotField axis="axisRow" showAll="0" defaultSubtotal="0"><items count="3"><item x="0"/><item x="1"/><item x="2"/></items></pivotField></pivotFields>)"
    R"(<rowFields count="1"><field x="2"/></rowFields><dataFields count="1"><dataField name="Sum of Sales" fld="1"/></dataFields>)");
// Sum of Sales by region, listed in the cache's (ascending) order.
const std::string kByRegion = table(
    "ByRegion", "D3:E8",
    R"(<pivotFields count="3"><pivotField axis="axisRow" showAll="0" defaultSubtotal="0"><items count="4"><item x="0"/><item x="1"/><item x="2"/><item x="3"/></items></pivotField>)"
    R"(<pivotField dataField="1" showAll="0"/><pivotField showAll="0"/></pivotFields>)"
    R"(<rowFields count="1"><field x="0"/></rowFields><dataFields count="1"><dataField name="Sum of Sales" fld="1"/></dataFields>)");
// Sum of Sales across the regions in the order of the data.
const std::string kAcross = table(
    "Across", "G3:K5",
    R"(<pivotFields count="3"><pivotField axis="axisCol" showAll="0" sortType="manual" defaultSubtotal="0"><items count="4"><item x="0"/><item x="3"/><item x="1"/><item x="2"/></items></pivotField>)"
    R"(<pivotField dataField="1" showAll="0"/><pivotField showAll="0"/></pivotFields>)"
    R"(<colFields count="1"><field x="0"/></colFields><dataFields count="1"><dataField name="Sum of Sales" fld="1"/></dataFields>)");

// The text is stored in the cell itself, so the package needs no shared strings part. Nothing is
// escaped, so callers must pass text without markup characters.
std::string inline_cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string number_cell(const std::string& ref, int number) {
  return "<c r=\"" + ref + "\"><v>" + std::to_string(number) + "</v></c>";
}

// Builds the input package in memory: a Data sheet with the source, a Report sheet and three
// PivotTables that all lead to one cache. The tables are numbered Grouped, ByRegion, Across. The
// parts refer to each other by path and id, so a part that is renamed must also change in the
// content types and in the relationships that target it.
std::string four_pivot_package() {
  std::string data = kHead + "<worksheet " + kMain + "><sheetData><row r=\"1\">" + inline_cell("A1", "Region") +
                     inline_cell("B1", "Sales") + "</row>";
  // Row i + 2 holds region i and 10 * (i + 1), because row 1 is the header. For i = 1 that is A3 =
  // West and B3 = 20, the same pair as the second record of the cache.
  for (int i = 0; i < 4; ++i) {
    const std::string r = std::to_string(i + 2);
    data += "<row r=\"" + r + "\">" + inline_cell("A" + r, kRegions[i]) + number_cell("B" + r, 10 * (i + 1)) + "</row>";
  }
  data += "</sheetData></worksheet>";
  // The Report sheet has no cells. Its PivotTables hang on it only through the relationships of
  // sheet2.xml, so what is read of them comes from their definitions and not from drawn cells.
  const std::string report = kHead + "<worksheet " + kMain + "><sheetData/></worksheet>";
  const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  std::string types = kHead +
                      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/>)"
                      R"(<Override PartName="/xl/workbook.xml" ContentType=")" +
                      ct + R"(sheet.main+xml"/>)";
  for (const char* part : {"/xl/worksheets/sheet1.xml", "/xl/worksheets/sheet2.xml"})
    types += std::string("<Override PartName=\"") + part + "\" ContentType=\"" + ct + "worksheet+xml\"/>";
  for (int i = 1; i <= 3; ++i)
    types += "<Override PartName=\"/xl/pivotTables/pivotTable" + std::to_string(i) + ".xml\" ContentType=\"" + ct +
             "pivotTable+xml\"/>";
  types += "<Override PartName=\"/xl/pivotCache/pivotCacheDefinition1.xml\" ContentType=\"" + ct +
           "pivotCacheDefinition+xml\"/><Override PartName=\"/xl/pivotCache/pivotCacheRecords1.xml\" ContentType=\"" +
           ct + "pivotCacheRecords+xml\"/></Types>";
  // All three PivotTable parts get this same relationships text, which is what makes them share
  // the cache in the file: each resolves to pivotCacheDefinition1.xml, and each definition carries
  // the matching cacheId 7.
  const std::string cache_rels = rels({{"pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"}});
  const PartList parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", kHead + "<workbook " + kMain +
                              R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                              R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Report" sheetId="2" r:id="rId2"/></sheets>)"
                              R"(<pivotCaches><pivotCache cacheId="7" r:id="rId3"/></pivotCaches></workbook>)"},
      {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"},
                                          {"worksheet", "worksheets/sheet2.xml"},
                                          {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/worksheets/sheet1.xml", data},
      {"xl/worksheets/sheet2.xml", report},
      {"xl/worksheets/_rels/sheet2.xml.rels", rels({{"pivotTable", "../pivotTables/pivotTable1.xml"},
                                                   {"pivotTable", "../pivotTables/pivotTable2.xml"},
                                                   {"pivotTable", "../pivotTables/pivotTable3.xml"}})},
      {"xl/pivotTables/pivotTable1.xml", kGrouped},
      {"xl/pivotTables/_rels/pivotTable1.xml.rels", cache_rels},
      {"xl/pivotTables/pivotTable2.xml", kByRegion},
      {"xl/pivotTables/_rels/pivotTable2.xml.rels", cache_rels},
      {"xl/pivotTables/pivotTable3.xml", kAcross},
      {"xl/pivotTables/_rels/pivotTable3.xml.rels", cache_rels},
      {"xl/pivotCache/pivotCacheDefinition1.xml", kCache},
      {"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels", rels({{"pivotCacheRecords", "pivotCacheRecords1.xml"}})},
      {"xl/pivotCache/pivotCacheRecords1.xml", kRecords},
  };
  return make_package(parts);
}

// The function returns a value, so it cannot use ASSERT, which needs a void function. A failed
// read is recorded with EXPECT and an empty workbook is returned, so the caller runs on and its
// own lookups have to cope with missing pivots.
model::Workbook read(std::span<const std::uint8_t> bytes) {
  auto outcome = read_xlsx_package(bytes, nullptr);
  EXPECT_TRUE(outcome.ok()) << outcome.error().message();
  return outcome.ok() ? std::move(outcome->workbook) : model::Workbook();
}

// One save seen from both sides: the raw parts, for checks on ids, names and bytes, and the
// workbook read back from those same bytes, for checks on the model.
struct Saved {
  PartList parts;
  model::Workbook workbook;
};

Saved save(const model::Workbook& workbook) {
  auto bytes = write_xlsx_package(workbook, PackageKind::Xlsx);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  // The failure is already recorded above. Returning here keeps the dereferences below from
  // touching a result that has no value.
  if (!bytes.ok()) return {};
  return {unzip_package(*bytes), read(*bytes)};
}

// The pattern has to match the whole part name, not a piece of it. With [^/]+ for the file name, a
// pattern for xl/pivotTables/ therefore passes over the parts in its _rels folder.
std::vector<std::string> names_matching(const PartList& parts, const std::string& pattern) {
  std::vector<std::string> out;
  for (const auto& [name, text] : parts)
    if (std::regex_match(name, std::regex(pattern))) out.push_back(name);
  return out;
}

// A missing part gives an empty string, the same as an empty part. Comparisons with a fixture text
// then fail with a readable difference instead of stopping the test.
std::string text_of(const PartList& parts, const std::string& name) {
  for (const auto& [n, text] : parts)
    if (n == name) return text;
  return {};
}

// Collects capture group 1 of each match, so a pattern must contain a group. The iterators point
// into text, which has to outlive the loop, while the results are copies.
std::vector<std::string> all_matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// The cacheId of each PivotTable part and the definition part it is related to.
struct TableOnCache {
  std::string name;
  std::string cache_id;
  // Path relative to xl/, for example pivotCache/pivotCacheDefinition1.xml. It is the same form
  // that listed_caches puts after its arrow, so the two can be compared directly.
  std::string definition;
};

std::vector<TableOnCache> tables_on_caches(const PartList& parts) {
  std::vector<TableOnCache> out;
  for (const std::string& part : names_matching(parts, R"re(xl/pivotTables/[^/]+\.xml)re")) {
    const std::string text = text_of(parts, part);
    // The [^>]* keeps the match inside the root tag, so the name of a dataField further down
    // cannot be taken for the PivotTable's own name. The cacheId pattern below relies on the same
    // limit.
    const auto name = all_matches(text, R"re(<pivotTableDefinition[^>]* name="([^"]*)\")re");
    const auto id = all_matches(text, R"re(<pivotTableDefinition[^>]* cacheId="(\d+)\")re");
    const std::string file = part.substr(part.rfind('/') + 1);
    // The target may be written relative to the part or as an absolute path. Both
    // "../pivotCache/x.xml" and "/xl/pivotCache/x.xml" are cut down to "pivotCache/x.xml", so the
    // checks do not depend on the style the writer picks.
    const auto target = all_matches(text_of(parts, "xl/pivotTables/_rels/" + file + ".rels"),
                                    R"re(Target="(?:\.\./|/xl/)(pivotCache/[^"]+)\")re");
    // Something not found becomes an empty string rather than an index past the end of the vector,
    // so a broken part shows up as a failed comparison in the test.
    out.push_back({name.empty() ? "" : name[0], id.empty() ? "" : id[0], target.empty() ? "" : target[0]});
  }
  // Sorting by name makes the result independent of part numbers and package order. The second
  // test depends on it when it reads Across, ByRegion and Grouped as entries 0, 1 and 2.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

// The workbook's cache list as "cacheId -> definition part".
std::vector<std::string> listed_caches(const PartList& parts) {
  const std::string workbook = text_of(parts, "xl/workbook.xml");
  const std::string workbook_rels = text_of(parts, "xl/_rels/workbook.xml.rels");
  std::vector<std::string> out;
  // Two captures are needed from each match, the cacheId and the relationship id, so all_matches,
  // which returns only the first group, does not fit. The pattern expects cacheId directly before
  // r:id.
  const std::regex re(R"re(<pivotCache cacheId="(\d+)" r:id="([^"]+)\")re");
  for (auto it = std::sregex_iterator(workbook.begin(), workbook.end(), re); it != std::sregex_iterator(); ++it) {
    // Looks up the relationship by its id and takes the target from the same tag. The quote after
    // the id matters: without it rId1 would also match rId10. The Id attribute must come before
    // Target, as [^>]* only looks forward.
    const auto target = all_matches(workbook_rels, "Id=\"" + std::string((*it)[2]) +
                                                       R"re("[^>]*Target="/?(?:xl/)?(pivotCache/[^"]+)\")re");
    out.push_back(std::string((*it)[1]) + " -> " + (target.empty() ? "?" : target[0]));
  }
  return out;
}

// Counts by content and not by part name or workbook list, so a definition that was written but is
// listed nowhere is counted too. Together with listed_caches this catches a cache left over in the
// package.
std::size_t definition_count(const PartList& parts) {
  return std::count_if(parts.begin(), parts.end(),
                       [](const auto& p) { return p.second.find("<pivotCacheDefinition ") != std::string::npos; });
}

// Searches only the pivots the model represents, so nullptr is also how the tests see that a
// PivotTable was kept as read. The pointer leads into the workbook and is good only while that
// workbook lives and its pivots are not rearranged.
const model::PivotTable* pivot_named(const model::Workbook& workbook, std::string_view name) {
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s)
    for (const model::PivotTable& pivot : workbook.sheet(s)->pivots)
      if (pivot.name == name) return &pivot;
  return nullptr;
}

// What the model draws of a PivotTable: its fields, sorts and values.
void expect_same_pivot(const model::PivotTable& a, const model::PivotTable& b) {
  // The cache id is not compared: a PivotTable may move to another cache and still count as the
  // same. The name only labels the failures, as callers find both sides by that name.
  EXPECT_EQ(a.source, b.source) << a.name;
  EXPECT_EQ(a.rows, b.rows) << a.name;
  EXPECT_EQ(a.columns, b.columns) << a.name;
  EXPECT_EQ(a.filters, b.filters) << a.name;
  EXPECT_EQ(a.values, b.values) << a.name;
  EXPECT_EQ(a.anchor, b.anchor) << a.name;
}

TEST(PivotSharedCache, RegeneratedAndKeptPivotsStayOnTheirOneCache) {
  const std::string package = four_pivot_package();
  const model::Workbook opened = read(as_bytes(package));
  const model::PivotTable* by_region = pivot_named(opened, "ByRegion");
  const model::PivotTable* across = pivot_named(opened, "Across");
  // This has to stop the test, since both pointers are dereferenced below.
  ASSERT_TRUE(by_region && across);
  ASSERT_EQ(pivot_named(opened, "Grouped"), nullptr);  // kept as read
  // ByRegion has no sortType and lists items 0, 1, 2, 3, the cache's sorted order, and is read as
  // ascending. Across says manual and lists 0, 3, 1, 2, and is read as unsorted. The save has to
  // reproduce that second order.
  EXPECT_EQ(by_region->rows.at(0).sort, model::PivotSort::Asc);
  EXPECT_EQ(across->columns.at(0).sort, model::PivotSort::None);

  const Saved saved = save(opened);
  EXPECT_EQ(definition_count(saved.parts), 1u);
  const std::vector<std::string> caches = listed_caches(saved.parts);
  ASSERT_EQ(caches.size(), 1u);
  // An entry looks like "7 -> pivotCache/...", so its first five characters hold the id and the
  // arrow, and the rest, taken below, is the definition part.
  EXPECT_EQ(caches[0].substr(0, 5), "7 -> ");
  const std::string definition = caches[0].substr(5);
  const std::vector<TableOnCache> tables = tables_on_caches(saved.parts);
  ASSERT_EQ(tables.size(), 3u);
  for (const TableOnCache& t : tables) {
    EXPECT_EQ(t.cache_id, "7") << t.name;
    EXPECT_EQ(t.definition, definition) << t.name;
  }
  // The cache and the kept PivotTable are the bytes as read.
  EXPECT_EQ(text_of(saved.parts, "xl/" + definition), kCache);
  // Searches by content because the writer may give the kept part another number. Equality with
  // the whole text means that not one byte of it was rewritten.
  EXPECT_TRUE(std::any_of(saved.parts.begin(), saved.parts.end(), [](const auto& p) { return p.second == kGrouped; }))
      << "the kept PivotTable part is missing";

  // The regenerated parts name the cache's fields (three) and its item
  // indexes: Across lists its regions in the order of the data, which is
  // not the cache's.
  for (const auto& [name, text] : saved.parts) {
    if (text.find("name=\"Across\"") == std::string::npos || name.find("pivotTables/") == std::string::npos) continue;
    // The source range has only two columns, so a cache built from the cells would give two
    // fields. A count of three shows that the definition was written against the cache from the
    // file, with its group field.
    EXPECT_NE(text.find("<pivotFields count=\"3\">"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<items count="4"><item x="0"/><item x="3"/><item x="1"/><item x="2"/></items>)"),
              std::string::npos)
        << text;
  }

  // Read back, the regenerated PivotTables are the same and the kept one is still kept.
  for (const char* name : {"ByRegion", "Across"}) {
    const model::PivotTable* again = pivot_named(saved.workbook, name);
    ASSERT_NE(again, nullptr) << name;
    expect_same_pivot(*again, *pivot_named(opened, name));
  }
  // The kept PivotTable is absent from the pivots and present in kept_pivots of the Report sheet.
  // Both checks are needed, as the first alone would also pass if it had been lost.
  EXPECT_EQ(pivot_named(saved.workbook, "Grouped"), nullptr);
  EXPECT_EQ(saved.workbook.sheet(1)->kept_pivots.size(), 1u);

  // And a second save is the same again.
  const Saved twice = save(saved.workbook);
  // The strings hold id and part name, so this compares both with those of the first save. It
  // shows that the workbook read back still carries what is needed to stay on the shared cache.
  EXPECT_EQ(listed_caches(twice.parts), caches);
  EXPECT_EQ(tables_on_caches(twice.parts).size(), 3u);
}

// When the cells no longer hold what the cache holds (a new item, a changed
// value, a text in another case), the regenerated PivotTables get a cache of
// their own, built from the cells, and share it; a PivotTable whose source
// is another range gets one of its own while the others stay on the kept
// cache. The kept PivotTable stays on the cache it was read with.
TEST(PivotSharedCache, ChangedDataOrSourceGivesTheRegeneratedPivotsACacheOfTheirOwn) {
  // Cell positions count from zero: (4, 0) is A5, where South becomes Central; (1, 1) is B2, where
  // 10 becomes 11; (1, 0) is A2, where East becomes EAST. The last case leaves the cells alone and
  // shortens the source of ByRegion by one row.
  const struct {
    std::string what;
    std::function<void(model::Workbook&)> change;
    // True when Across should still use cache 7 after the change. It is false for the cell
    // changes, since they reach the source of both regenerated PivotTables.
    bool across_on_kept;
  } cases[] = {
      {"a new region", [](model::Workbook& w) { w.sheet_mut(0)->set_cell(4, 0, model::Cell::from_value(core::Value::text("Central"))); }, false},
      {"a changed sale", [](model::Workbook& w) { w.sheet_mut(0)->set_cell(1, 1, model::Cell::from_value(core::Value::number(11))); }, false},
      {"a region in another case", [](model::Workbook& w) { w.sheet_mut(0)->set_cell(1, 0, model::Cell::from_value(core::Value::text("EAST"))); }, false},
      {"another source range", [](model::Workbook& w) {
         for (model::PivotTable& p : w.sheet_mut(1)->pivots)
           if (p.name == "ByRegion") p.source = "Data!A1:B4";
       }, true},
  };
  for (const auto& c : cases) {
    // Each case starts from a freshly read workbook, so the changes do not add up from one case to
    // the next.
    model::Workbook workbook = read(as_bytes(four_pivot_package()));
    c.change(workbook);
    const Saved saved = save(workbook);
    const std::vector<TableOnCache> tables = tables_on_caches(saved.parts);
    ASSERT_EQ(tables.size(), 3u) << c.what;
    // Across, ByRegion, Grouped.
    const TableOnCache& across = tables[0];
    const TableOnCache& by_region = tables[1];
    const TableOnCache& grouped = tables[2];
    // Checks the sorted positions that the three references above take for granted.
    EXPECT_EQ(grouped.name, "Grouped");
    EXPECT_EQ(grouped.cache_id, "7") << c.what;
    EXPECT_EQ(text_of(saved.parts, "xl/" + grouped.definition), kCache) << c.what;
    EXPECT_NE(by_region.cache_id, "7") << c.what;
    EXPECT_NE(by_region.definition, grouped.definition) << c.what;
    // Comparing two truth values lets one line serve both kinds of case: Across is on id 7 exactly
    // when the case says so. The next two lines do the same for its definition and for whether it
    // shares with ByRegion.
    EXPECT_EQ(across.cache_id == "7", c.across_on_kept) << c.what;
    EXPECT_EQ(across.definition == grouped.definition, c.across_on_kept) << c.what;
    EXPECT_EQ(across.cache_id == by_region.cache_id, !c.across_on_kept) << c.what;
    // Two caches in each case, never three. After a cell change they are the kept one and one
    // shared by both regenerated PivotTables; after the source change they are the kept one, still
    // with Across on it, and one for ByRegion alone.
    EXPECT_EQ(listed_caches(saved.parts).size(), 2u) << c.what;
    EXPECT_EQ(definition_count(saved.parts), 2u) << c.what;
    for (const char* name : {"ByRegion", "Across"}) {
      const model::PivotTable* again = pivot_named(saved.workbook, name);
      ASSERT_NE(again, nullptr) << c.what << " " << name;
      // The comparison is with the changed workbook and not with the file as first read, so in the
      // last case the source must come back as Data!A1:B4.
      expect_same_pivot(*again, *pivot_named(workbook, name));
    }
    EXPECT_EQ(saved.workbook.sheet(1)->kept_pivots.size(), 1u) << c.what;
  }
}

}  // namespace
}  // namespace pivot_shared_cache_test
}  // namespace tabloom::io::xlsx
