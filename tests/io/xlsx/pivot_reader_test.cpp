// PivotTables read back from OOXML packages: the workbook's cache list, cache
// definitions, PivotTable definitions with their fields, filters and stored
// report, the warnings for what the model cannot hold, and whole round trips
// from model records through the written parts and back.
#include "io/xlsx/internal/pivot_reader.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "feature_test_util.h"
#include "io/xlsx/workbook_reader.h"
#include "package/xml/text.h"
#include "pivot_test_util.h"

namespace tabloom::io::xlsx {
namespace pivot_reader_test {
namespace {

using testing::axis_field;
using testing::make_package;
using testing::PackageContext;
using testing::PartList;
using testing::sales_workbook;
using testing::value_field;
using testing::xml;

// One bit per cell of the range, rounded up to whole bytes: the 10 by 5 range of the first table
// below has 50 cells, so (50 + 7) / 8 gives 7 zeroed bytes. The bitmap has to fit the range,
// because a stored report whose bitmap does not fit is refused on reading. The & and < in the
// definition text make the report depend on XML escaping.
model::PivotReport report_over(const core::RangeRef& range) {
  model::PivotReport report;
  report.range = range;
  report.definition = "text with & and <";
  report.checksum = std::string(model::kUnplacedReportChecksum);
  report.present.assign((range.cell_count() + 7) / 8, 0);
  return report;
}

// Three PivotTables on two sheets over Sheet1!A1:D6: two share a cache.
model::Workbook round_trip_workbook() {
  model::Workbook workbook = sales_workbook();
  workbook.push_sheet(model::Sheet::new_named("Two"));

  // The table ids 1, 2, 3 and the cache ids 1, 1, 2 follow the order in which the tables are read
  // back, sheet by sheet. The reader hands out numbers by that order and does not restore them
  // from the file, so other values here would break the comparison of records.
  model::PivotTable a;
  a.id = 1;
  a.name = "Sales by region";
  a.source = "Sheet1!A1:D6";
  a.anchor = core::CellRef{4, 5};
  a.rows = {axis_field("Region")};
  a.rows[0].collapsed_items = {"West"};
  a.columns = {axis_field("Product", model::PivotSort::Desc)};
  a.values = {value_field("Sales", model::PivotFunc::Sum, "Total Sales"),
              value_field("Sales", model::PivotFunc::Average, "Avg")};
  a.values[0].number_format = "0.00";
  a.values[1].show_as = model::PivotShowAs::PercentOfRowTotal;
  // Date is on no axis and becomes a page field; Product is on the columns, so its selection is
  // stored as hidden items. The reader lists page fields first and filters from hidden items after
  // them, so this order has to stay for the records to compare equal.
  a.filters = {{"Date", std::vector<std::string>{"45306"}}, {"Product", std::vector<std::string>{"Apple"}}};
  a.layout = model::PivotLayout::Outline;
  a.grand_totals_rows = false;
  a.subtotals = false;
  a.subtotals_top = false;
  a.style = "PivotStyleMedium9";
  a.show_headers = false;
  a.enable_show_details = false;
  // Starts two rows above the anchor's row 4: one row for the single page field, Date, and one
  // between it and the table. Product adds no row, since it is filtered on its axis.
  a.last_range = core::RangeRef::make(2, 5, 11, 9);
  a.calculated_fields = {{"Bonus", "=Sales*2"}};
  // Dereferences last_range, so it has to come after the range is set. The report covers that same
  // range, page field rows included.
  a.report = std::make_shared<const model::PivotReport>(report_over(*a.last_range));
  a.cache_id = 1;
  workbook.sheet_mut(0)->pivots.push_back(a);

  model::PivotTable b;
  b.id = 2;
  b.name = "Second";
  b.source = "Sheet1!A1:D6";
  b.anchor = core::CellRef{2, 0};
  b.rows = {axis_field("Region")};
  b.columns = {axis_field("Product")};
  b.values = {value_field("Sales", model::PivotFunc::Count, "Count of Sales")};
  b.filters = {{"Date", std::nullopt}};
  // Rows 0 and 1 are the one page field and the row after it, which puts the anchor at row 2.
  b.last_range = core::RangeRef::make(0, 0, 7, 2);
  b.calculated_fields = a.calculated_fields;  // the same cache fields, so the cache is shared
  b.cache_id = 1;

  model::PivotTable c;
  c.id = 3;
  c.name = "Dates";
  c.source = "Sheet1!A1:D6";
  c.anchor = core::CellRef{0, 10};
  // Same source range as the other two, but the date groupings need cache fields of their own and
  // there is no calculated field, so this table cannot share their cache and gets cache 2.
  c.rows = {axis_field("Date", model::PivotSort::Asc, model::PivotDateGroup::Months),
            axis_field("Date", model::PivotSort::Asc, model::PivotDateGroup::Years)};
  c.values = {value_field("Sales", model::PivotFunc::Max, "Peak")};
  c.values[0].number_format = "0%";
  c.values_on_rows = true;
  c.last_range = core::RangeRef::make(0, 10, 19, 12);
  c.cache_id = 2;
  workbook.sheet_mut(1)->pivots = {b, c};
  return workbook;
}

// Goes through the whole workbook reader, not just the PivotTable functions, so relationships, the
// workbook's cache list and number formats have to be resolved as in a real package.
TEST(PivotRoundTrip, RecordsComeBackEqual) {
  const model::Workbook workbook = round_trip_workbook();
  const std::string bytes = make_package(testing::pivot_package_parts(workbook));
  auto outcome = read_xlsx_package(testing::as_bytes(bytes), nullptr);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  // Other warnings may turn up without failing the test; what must not appear is a warning that
  // mentions a PivotTable, since that would mean part of a record was refused or dropped.
  for (const std::string& warning : outcome->warnings.texts())
    EXPECT_EQ(warning.find("PivotTable"), std::string::npos) << warning;
  ASSERT_EQ(outcome->workbook.sheet_count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& expected = workbook.sheet(i)->pivots;
    const auto& read = outcome->workbook.sheet(i)->pivots;
    // Fatal on purpose: the loop below indexes `expected` by the positions of `read`, which holds
    // just when both lists have the same length.
    ASSERT_EQ(read.size(), expected.size()) << i;
    for (std::size_t k = 0; k < read.size(); ++k) {
      EXPECT_EQ(read[k], expected[k]) << "sheet " << i << " pivot " << k;
      // The key is checked apart from record equality, so a key that depended on something the
      // comparison leaves out would show up here.
      EXPECT_EQ(pivot_definition_key(read[k]), pivot_definition_key(expected[k]));
    }
  }
}

TEST(PivotRoundTrip, NumberFormatsOfTheQueuedTables) {
  const model::Workbook workbook = round_trip_workbook();
  // The writer and the state live across both sheets, while the relationships are made anew for
  // each sheet. The state has to see both sheets before the format codes are asked for.
  PackageWriter writer;
  PivotPartsState state;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    Relationships rels;
    write_pivot_parts(state, workbook, i, writer, rels);
  }
  // Four value fields are queued, but just two have a number format: "0.00" from the first sheet
  // and "0%" from the second. Fields without a format add no entry, and the codes come in the
  // order of the tables.
  EXPECT_EQ(pivot_number_format_codes(state, workbook), (std::vector<std::string>{"0.00", "0%"}));
}

TEST(PivotCaches, TheWorkbookListThroughItsRelationships) {
  // Five entries, one result. Id 4 has no relationship id, id 5 names a relationship that does not
  // exist, and "x" is not a number, so those are skipped. Id 3 is given twice and the later entry
  // wins, which is why b.xml is expected and not a.xml.
  const XmlElement root = xml(
      R"(<workbook xmlns:r="r"><pivotCaches><pivotCache cacheId="3" r:id="rId1"/><pivotCache cacheId="4"/>)"
      R"(<pivotCache cacheId="5" r:id="rId9"/><pivotCache cacheId="x" r:id="rId1"/>)"
      R"(<pivotCache cacheId="3" r:id="rId2"/></pivotCaches></workbook>)");
  std::vector<Relationship> rels = {{"rId1", "t", "pivotCacheDefinition", "xl/pivotCache/a.xml", "a", false},
                                    {"rId2", "t", "pivotCacheDefinition", "xl/pivotCache/b.xml", "b", false}};
  const PivotReadState state = read_pivot_caches(root, rels);
  EXPECT_EQ(state.cache_parts, (std::map<std::uint32_t, std::string>{{3, "xl/pivotCache/b.xml"}}));
  // A workbook without a pivotCaches element is normal and gives an empty map.
  EXPECT_TRUE(read_pivot_caches(xml("<workbook/>"), rels).cache_parts.empty());
}

TEST(PivotCaches, ItemLabels) {
  // The element name decides how the value is turned into a label. Numbers are trimmed and
  // rewritten, so " 2.50 " becomes 2.5; dates become serial numbers, so noon on 2024-01-15 is
  // 45306.5. A value that does not parse as its type keeps its text instead of being lost. Filters
  // name items by such labels, as with "45306" above.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(<m/>)", "(blank)"},
      {R"(<n v=" 2.50 "/>)", "2.5"},
      {R"(<n v="abc"/>)", "abc"},
      {R"(<b v="0"/>)", "FALSE"},
      {R"(<b v=" true"/>)", "TRUE"},
      {R"(<d v="2024-01-15T12:00:00"/>)", "45306.5"},
      {R"(<d v="not a date"/>)", "not a date"},
      {R"(<s v="x"/>)", "x"},
      {R"(<e v="#N/A"/>)", "#N/A"},
      {R"(<s/>)", ""},
  };
  for (const auto& [text, label] : cases) EXPECT_EQ(pivot_item_label(xml(text), false), label) << text;
  // The flag selects the 1904 date system, where 1904-01-01 is serial 0 and the next day is
  // therefore 1.
  EXPECT_EQ(pivot_item_label(xml(R"(<d v="1904-01-02"/>)"), true), "1");
}

// Reads one cache definition part holding `text` from a package.
std::pair<std::optional<LoadedPivotCache>, std::vector<std::string>> read_cache(const std::string& text) {
  PackageContext package(make_package({{"xl/pivotCache/c.xml", text}}));
  auto read = read_pivot_cache_definition(package.context(), "xl/pivotCache/c.xml", "My Sheet");
  // A refused cache still counts as a successful read that holds nothing; an error here would mean
  // the package itself could not be read. The check is not fatal because gtest's fatal assertions
  // cannot be used in a function that returns a value.
  EXPECT_TRUE(read.ok());
  return {read.ok() ? std::move(read).value() : std::nullopt, package.warnings()};
}

// `source` begins inside the open cacheSource tag, so a caller passes any attributes first, then
// the closing bracket and the child elements, as in ` type="external"><worksheetSource
// ref="A1:B2"/>`.
std::string cache_xml(const std::string& source, const std::string& fields) {
  return R"(<pivotCacheDefinition xmlns:r="r"><cacheSource)" + source + "</cacheSource>" + fields +
         "</pivotCacheDefinition>";
}

// The shortest field list that is accepted. A cache without fields is refused, so cases about the
// source need this to get that far.
const std::string kOneField = R"(<cacheFields><cacheField name="A"/></cacheFields>)";

TEST(PivotCaches, SourcesAndTheirRefusals) {
  // No source means the cache is refused; an empty warning means none may be given. The two are
  // independent: a source in another workbook is accepted and still warns.
  struct Case {
    std::string text;
    std::optional<std::string> source;
    std::string warning;
  };
  // Dollar signs are dropped, and a reference without a sheet gets the name of the sheet passed
  // in, quoted because of its space. A name takes precedence over a ref, so " Tbl " with A1:B2
  // gives Tbl, but a blank name falls back to the ref. Whole columns, whole rows and a single cell
  // are accepted; a half range such as "A1:" is not.
  const Case cases[] = {
      {cache_xml(R"(><worksheetSource ref="$A$1:$D$20"/>)", kOneField), "'My Sheet'!A1:D20", ""},
      {cache_xml(R"( type="worksheet"><worksheetSource ref="B:D" sheet="Data"/>)", kOneField), "Data!B:D",
       ""},
      {cache_xml(R"(><worksheetSource name=" Tbl " ref="A1:B2"/>)", kOneField), "Tbl", ""},
      {cache_xml(R"(><worksheetSource name=" " ref="3:7" sheet=""/>)", kOneField), "'My Sheet'!3:7", ""},
      {cache_xml(R"(><worksheetSource ref="C3" sheet="S" r:id="rId1"/>)", kOneField), "S!C3",
       "a PivotTable's source is in another workbook; its source reference may not resolve"},
      {cache_xml(R"( type="external"><worksheetSource ref="A1:B2"/>)", kOneField), std::nullopt,
       "PivotTables with a external data source are not supported; kept as plain cells"},
      {cache_xml(R"(/>)", kOneField), std::nullopt,
       "a PivotTable's cache has no worksheet source; kept as plain cells"},
      {cache_xml(R"(><worksheetSource ref="A1:"/>)", kOneField), std::nullopt,
       "a PivotTable's source reference is missing or invalid; kept as plain cells"},
      {cache_xml(R"(><worksheetSource sheet="S"/>)", kOneField), std::nullopt,
       "a PivotTable's source reference is missing or invalid; kept as plain cells"},
      {cache_xml(R"(><worksheetSource ref="A1:B2"/>)", "<cacheFields/>"), std::nullopt,
       "a PivotTable's cache has no fields; kept as plain cells"},
      {"<pivotTableDefinition/>", std::nullopt,
       "xl/pivotCache/c.xml is not a pivot cache definition; its PivotTable was kept as plain cells"},
  };
  for (const Case& c : cases) {
    const auto [cache, warnings] = read_cache(c.text);
    // Fatal, because the next check dereferences the expected source whenever a cache was read.
    ASSERT_EQ(cache.has_value(), c.source.has_value()) << c.text;
    if (cache) {
      EXPECT_EQ(cache->source, *c.source);
    }
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.text;
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.text;
    }
  }
  // A part that is not in the package is a refusal with one warning, not an error, so a single
  // dangling reference does not end the read.
  const auto [missing, warnings] = [] {
    PackageContext package;
    auto read = read_pivot_cache_definition(package.context(), "xl/pivotCache/none.xml", "S");
    return std::pair{read.ok() && !read->has_value(), package.warnings()};
  }();
  EXPECT_TRUE(missing);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(PivotCaches, FieldsNamesGroupsAndFormulas) {
  // Names are trimmed and then made unique without regard to case: " REGION " clashes with
  // "Region" and becomes REGION2. The nameless third field is called after its place, Column3. A
  // databaseField value that is not a boolean, like "maybe", leaves the default of true.
  std::string fields =
      R"(<cacheFields><cacheField name="Region"><sharedItems><s v="East"/><m/></sharedItems>)"
      R"(</cacheField><cacheField name=" REGION "/><cacheField/>)"
      R"(<cacheField name="Amount" databaseField="maybe"><fieldGroup base="2" par="9">)"
      R"(<rangePr groupBy="range"/><groupItems><s v="0-10"/><s v="10-20"/></groupItems>)"
      R"(</fieldGroup></cacheField><cacheField name="Years" databaseField="0"><fieldGroup base="0">)"
      R"(<rangePr groupBy="years"/></fieldGroup></cacheField>)"
      R"(<cacheField name="Calc" formula=" Price*2 " databaseField="0"/></cacheFields>)";
  const auto [cache, warnings] = read_cache(cache_xml(R"(><worksheetSource ref="A1:B2"/>)", fields));
  ASSERT_TRUE(cache);
  ASSERT_EQ(cache->fields.size(), 6u);
  EXPECT_EQ(cache->fields[0].shared_items, (std::vector<std::string>{"East", "(blank)"}));
  EXPECT_EQ(cache->fields[1].name, "REGION2");
  EXPECT_EQ(cache->fields[2].name, "Column3");
  const LoadedCacheField& amount = cache->fields[3];
  EXPECT_TRUE(amount.database_field);
  ASSERT_TRUE(amount.group);
  EXPECT_EQ(amount.group->base, std::optional<std::uint32_t>(2));
  // Grouping by number range has no date group to map to, so it reads as None while the group
  // itself is kept. A PivotTable that puts such a field on an axis is refused later.
  EXPECT_EQ(amount.group->group_by, model::PivotDateGroup::None);
  // For a grouped field the labels are those of the groups, "0-10" and "10-20", which is what item
  // numbers in a PivotTable then refer to.
  EXPECT_EQ(amount.item_labels(), (std::vector<std::string>{"0-10", "10-20"}));
  EXPECT_EQ(cache->fields[4].group->group_by, model::PivotDateGroup::Years);
  EXPECT_FALSE(cache->fields[4].database_field);
  // The formula is kept as written, spaces included; trimming and the leading "=" are added when a
  // PivotTable definition takes it over.
  EXPECT_EQ(cache->fields[5].formula, std::optional<std::string>(" Price*2 "));
  // Reading the part gives the cache no number. read_pivot_table_part assigns it, so a refused
  // cache does not use one up.
  EXPECT_EQ(cache->cache_id, 0u);

  // 16,390 fields are given and 16,384 kept, the number of columns an XLSX sheet can have, so the
  // last six are dropped.
  std::string many = "<cacheFields>";
  for (int i = 0; i < 16'390; ++i) many += "<cacheField/>";
  many += "</cacheFields>";
  EXPECT_EQ(read_cache(cache_xml(R"(><worksheetSource ref="A1:B2"/>)", many)).first->fields.size(), 16'384u);
}

// A cache of five fields: Region (3 items), Product (2), Sales, a Months
// grouping of Date, a calculated field and an added Quarters field.
LoadedPivotCache sample_cache() {
  LoadedPivotCache cache;
  cache.source = "Sheet1!A1:D6";
  // Differs from the table ids used in the tests, so a mix-up of the two numbers would be seen.
  cache.cache_id = 4;
  // The tests refer to these fields by position: 0 Region, 1 Product, 2 Sales, 3 Date, 4 Calc, 5
  // Quarters, 6 Bins, 7 Odd, 8 Calc2. Add new ones at the end, or the numbers in the XML below
  // will point elsewhere. Date names itself as its group's base and Quarters names Date, so both
  // stand for the same source column. Odd is not a database field and has neither group nor
  // formula, which marks it as grouped items.
  cache.fields = {
      {"Region", {"East", "West", "North", "South", "Mid"}, std::nullopt, true, std::nullopt},
      {"Product", {"Apple", "Pear", "Plum"}, std::nullopt, true, std::nullopt},
      {"Sales", {}, std::nullopt, true, std::nullopt},
      {"Date",
       {},
       LoadedCacheGroup{3, model::PivotDateGroup::Months, {"<1/1/2024", "Jan", "Feb", ">3/1/2024"}},
       true,
       std::nullopt},
      {"Calc", {}, std::nullopt, false, " Price*2 "},
      {"Quarters", {}, LoadedCacheGroup{3, model::PivotDateGroup::Quarters, {"Qtr1"}}, false, std::nullopt},
      {"Bins", {}, LoadedCacheGroup{2, model::PivotDateGroup::None, {"0-10"}}, true, std::nullopt},
      {"Odd", {"x"}, std::nullopt, false, std::nullopt},
      {"Calc2", {}, std::nullopt, false, "=Calc+1"},
  };
  return cache;
}

// Holds a copy of the warnings, because the package context they are collected in ends with
// read_definition.
struct DefinitionRead {
  std::optional<model::PivotTable> pivot;
  std::vector<std::string> warnings;
};

DefinitionRead read_definition(const std::string& body, const std::string& root_attributes = R"( name="P")",
                               std::uint32_t id = 1) {
  // The package has no parts: the definition is handed over already parsed. The one custom number
  // format is registered under 170 so that a data field can refer to it.
  PackageContext package;
  package.context().custom_number_formats[170] = "0.0 \"kg\"";
  // `root_attributes` goes straight after the element name, so it has to start with a space.
  // Passing it replaces the default name, which is why callers that add an attribute repeat
  // name="P".
  const XmlElement root =
      xml("<pivotTableDefinition" + root_attributes + ">" + body + "</pivotTableDefinition>");
  DefinitionRead out;
  out.pivot = read_pivot_table_definition(package.context(), root, sample_cache(), id);
  out.warnings = package.warnings();
  return out;
}

// In zero-based terms rows 2 to 19 and columns 1 to 4. A definition without a valid location is
// refused, so the bodies that are meant to be read start with it.
const std::string kLocation = R"(<location ref="$B$3:$E$20"/>)";

TEST(PivotTableRead, NameLocationAndDefaults) {
  // A name of blanks counts as none, and the table is named after its id, here 3.
  const auto unnamed = read_definition(kLocation, R"( name="   ")", 3);
  ASSERT_TRUE(unnamed.pivot);
  EXPECT_EQ(unnamed.pivot->name, "PivotTable3");
  EXPECT_EQ(unnamed.pivot->id, 3u);
  EXPECT_EQ(unnamed.pivot->cache_id, std::optional<std::uint32_t>(4));
  EXPECT_EQ(unnamed.pivot->source, "Sheet1!A1:D6");
  EXPECT_EQ(unnamed.pivot->style, "");
  EXPECT_EQ(unnamed.pivot->layout, model::PivotLayout::Compact);
  EXPECT_EQ(unnamed.pivot->anchor, (core::CellRef{2, 1}));
  EXPECT_EQ(unnamed.pivot->last_range, core::RangeRef::make(2, 1, 19, 4));
  // Calculated fields come from the cache, not from the definition: those with a formula are taken
  // in cache order. " Price*2 " is trimmed and given its "=", while "=Calc+1" has one already and
  // is not given a second.
  EXPECT_EQ(unnamed.pivot->calculated_fields,
            (std::vector<model::PivotCalcField>{{"Calc", "=Price*2"}, {"Calc2", "=Calc+1"}}));

  // Region has five items, so item 7 does not exist and is read as no selection, the same as the
  // page field that names no item.
  const auto paged =
      read_definition(kLocation + R"(<pageFields><pageField fld="0" item="7"/><pageField fld="1"/>)"
                                  R"(</pageFields>)");
  ASSERT_TRUE(paged.pivot);
  // The location covers the table without its page fields, while last_range includes them. Two
  // page fields and the row after them would need three rows above row 2, so the range stops at
  // row 0.
  EXPECT_EQ(paged.pivot->last_range, core::RangeRef::make(0, 1, 19, 4));
  EXPECT_EQ(paged.pivot->filters,
            (std::vector<model::PivotFilter>{{"Region", std::nullopt}, {"Product", std::nullopt}}));

  // The warning quotes the name as the file has it, with its spaces, though a name is otherwise
  // checked for blanks first.
  const auto lost = read_definition(R"(<location ref="nowhere"/>)", R"( name=" P ")");
  EXPECT_FALSE(lost.pivot);
  EXPECT_EQ(lost.warnings,
            std::vector<std::string>{"PivotTable \" P \" has no valid location; kept as plain cells"});
}

TEST(PivotTableRead, LayoutFromTheFirstAxisFieldOrTheRoot) {
  struct Case {
    std::string body;
    std::string root;
    model::PivotLayout layout;
    bool subtotals;
  };
  // Field 0 turns off compact and so reads as outline, since a pivotField's outline is on unless
  // given; it also has no subtotals. Field 1 turns off both and reads as tabular, with subtotals
  // left at their default of on.
  const std::string fields = R"(<pivotFields><pivotField compact="0" defaultSubtotal="0"/>)"
                             R"(<pivotField compact="0" outline="0"/></pivotFields>)";
  // The first row field decides, skipping the -2 marker; without row fields it is the first column
  // field, which beats the root's compact="1". With no axis field, or one like 12 that has no
  // pivotField, the root's own attributes count. There a missing outline means off, so compact="0"
  // alone gives Tabular.
  const Case cases[] = {
      {fields + R"(<rowFields><field x="-2"/><field x="1"/></rowFields>)", "", model::PivotLayout::Tabular,
       true},
      {fields + R"(<colFields><field x="0"/></colFields>)", R"( compact="1")", model::PivotLayout::Outline,
       false},
      {fields, R"( compact="0")", model::PivotLayout::Tabular, true},
      {fields, R"( compact="0" outline="1")", model::PivotLayout::Outline, true},
      {fields + R"(<rowFields><field x="12"/></rowFields>)", R"( compact="0")", model::PivotLayout::Tabular,
       true},
  };
  for (const Case& c : cases) {
    const auto read = read_definition(kLocation + c.body, R"( name="P")" + c.root);
    ASSERT_TRUE(read.pivot) << c.body;
    EXPECT_EQ(read.pivot->layout, c.layout) << c.body << c.root;
    EXPECT_EQ(read.pivot->subtotals, c.subtotals) << c.body << c.root;
  }
}

TEST(PivotTableRead, TheValuesMarker) {
  struct Case {
    std::string body;
    std::string root;
    bool on_rows;
    // The place of the values among the row fields. No value means they come after the last field,
    // which is the usual place.
    std::optional<std::uint64_t> position;
  };
  // Index -2 marks where the values stand: second of three gives position 1, last gives none. The
  // marker beats the root, so one on the columns keeps the values there despite dataOnRows="1".
  // Without a marker dataOnRows and dataPosition decide; position 1 with a single row field is
  // already the end and is read as none.
  const Case cases[] = {
      {R"(<rowFields><field x="0"/><field x="-2"/><field x="1"/></rowFields>)", "", true, 1},
      {R"(<rowFields><field x="0"/><field x="1"/><field x="-2"/></rowFields>)", "", true, std::nullopt},
      {R"(<colFields><field x="-2"/></colFields>)", R"( dataOnRows="1")", false, std::nullopt},
      {R"(<rowFields><field x="0"/><field x="1"/></rowFields>)", R"( dataOnRows="1" dataPosition="0")", true,
       0},
      {R"(<rowFields><field x="0"/></rowFields>)", R"( dataOnRows="true" dataPosition="1")", true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = read_definition(kLocation + c.body, R"( name="P")" + c.root);
    ASSERT_TRUE(read.pivot);
    EXPECT_EQ(read.pivot->values_on_rows, c.on_rows) << c.body;
    EXPECT_EQ(read.pivot->values_position, c.position) << c.body;
  }
}

TEST(PivotTableRead, HiddenItemsBecomeFiltersOnce) {
  // Region is on rows and columns but must give one filter, not two. Entries that name no field
  // (no x, -1) are skipped, as are item 9, which the cache does not have, and the subtotal item of
  // type "default", whose hidden flag must not count.
  const std::string body =
      kLocation +
      R"(<pivotFields><pivotField sortType="descending"><items><item x="0" h="1"/><item x="1"/><item x="2" h="1"/>)"
      R"(<item x="3" sd="0"/><item x="4"/><item x="9" h="0" sd="0"/><item t="default" h="1"/></items></pivotField>)"
      R"(<pivotField><items><item x="0" h="1"/><item x="1" h="true"/></items></pivotField></pivotFields>)"
      R"(<rowFields><field x="0"/><field x="3"/></rowFields>)"
      R"(<colFields><field x="0"/><field/><field x="-1"/></colFields>)"
      R"(<pageFields><pageField fld="1"/><pageField fld="-1"/></pageFields>)";
  const auto read = read_definition(body);
  ASSERT_TRUE(read.pivot);
  model::PivotField region = axis_field("Region", model::PivotSort::Desc);
  region.collapsed_items = {"South"};
  model::PivotField months = axis_field("Date", model::PivotSort::None, model::PivotDateGroup::Months);
  EXPECT_EQ(read.pivot->rows, (std::vector<model::PivotField>{region, months}));
  EXPECT_EQ(read.pivot->columns, (std::vector<model::PivotField>{region}));
  // Product has no visible item listed, so its selection is an empty list; that differs from no
  // value, which means no selection was made. The page field comes first. Region hides items 0 and
  // 2, which leaves 1, 3 and 4: West, South and Mid.
  EXPECT_EQ(read.pivot->filters,
            (std::vector<model::PivotFilter>{{"Product", std::vector<std::string>{}},
                                             {"Region", std::vector<std::string>{"West", "South", "Mid"}}}));
  EXPECT_EQ(read.warnings, std::vector<std::string>{});
}

// A field given no sort shows its items in the order its pivotField lists
// them: listed ascending, it is read as sorted so (else the order of the
// data would show); a sort given, "manual" included, stays as given.
TEST(PivotTableRead, ItemsListedInAscendingOrderKeepThatOrder) {
  struct Case {
    const char* field;  // the Region pivotField (cache items East, West, North, South, Mid)
    model::PivotSort sort;
  };
  // The order 0, 4, 2, 3, 1 spells East, Mid, North, South, West, which is ascending. The order 0
  // to 4 is merely the cache's own and not ascending by label, so no sort is read. A single item
  // proves no order, so it gives none either.
  const Case cases[] = {
      {R"(<pivotField axis="axisRow"><items><item x="0"/><item x="4"/><item x="2"/><item x="3"/><item x="1"/>)"
       R"(<item t="default"/></items></pivotField>)",
       model::PivotSort::Asc},
      {R"(<pivotField axis="axisRow"><items><item x="0"/><item x="1"/><item x="2"/><item x="3"/><item x="4"/>)"
       R"(</items></pivotField>)",
       model::PivotSort::None},
      {R"(<pivotField axis="axisRow" sortType="manual"><items><item x="0"/><item x="4"/><item x="2"/><item x="3"/>)"
       R"(<item x="1"/></items></pivotField>)",
       model::PivotSort::None},
      {R"(<pivotField axis="axisRow" sortType="descending"><items><item x="0"/><item x="4"/><item x="2"/>)"
       R"(<item x="3"/><item x="1"/></items></pivotField>)",
       model::PivotSort::Desc},
      {R"(<pivotField axis="axisRow"><items><item x="0"/></items></pivotField>)", model::PivotSort::None},
      {R"(<pivotField axis="axisRow"/>)", model::PivotSort::None},
  };
  for (const Case& c : cases) {
    const auto read = read_definition(kLocation + "<pivotFields>" + c.field +
                                      "</pivotFields><rowFields><field x=\"0\"/></rowFields>");
    ASSERT_TRUE(read.pivot) << c.field;
    ASSERT_EQ(read.pivot->rows.size(), 1u) << c.field;
    EXPECT_EQ(read.pivot->rows[0].sort, c.sort) << c.field;
  }
}

// Another program lists a field's items in display order (here sorted),
// not in cache order: the selection and the collapsed items come out in
// cache order, the order a save writes them in, so a second read agrees.
TEST(PivotTableRead, SelectionsFollowTheCacheOrderOfTheItems) {
  // Region lists 0, 4, 2, 1 as visible and hides 3, which is East, Mid, North, West as written and
  // East, West, North, Mid by cache number. Product lists its collapsed items as 2, 0 and they
  // come back as 0, 2. The page field names no item, so the selection rests on the hidden flags.
  const std::string body =
      kLocation +
      R"(<pivotFields><pivotField axis="axisPage" multipleItemSelectionAllowed="1"><items>)"
      R"(<item x="0"/><item x="4"/><item x="2"/><item x="3" h="1"/><item x="1"/><item t="default"/></items>)"
      R"(</pivotField><pivotField axis="axisRow"><items><item x="2" sd="0"/><item x="0" sd="0"/><item x="1"/>)"
      R"(</items></pivotField></pivotFields><rowFields><field x="1"/></rowFields>)"
      R"(<pageFields><pageField fld="0" hier="-1"/></pageFields>)";
  const auto read = read_definition(body);
  ASSERT_TRUE(read.pivot);
  ASSERT_EQ(read.pivot->filters.size(), 1u);
  EXPECT_EQ(read.pivot->filters[0].selected, (std::vector<std::string>{"East", "West", "North", "Mid"}));
  ASSERT_EQ(read.pivot->rows.size(), 1u);
  EXPECT_EQ(read.pivot->rows[0].collapsed_items, (std::vector<std::string>{"Apple", "Plum"}));
}

// A page field's item is a place in its pivotField's list of items, which
// another program gives in display order: here place 1 holds cache item 4.
// Without a list the number is taken as the cache item itself.
TEST(PivotTableRead, APageItemIsAPlaceInTheFieldsListOfItems) {
  // The last case lists items 0 and 9: place 1 exists, but cache item 9 does not, so there is
  // nothing to select and the filter stays without a selection. The filter itself is still kept.
  const struct {
    std::string fields;
    std::string item;
    std::optional<std::vector<std::string>> selected;
  } cases[] = {
      {R"(<pivotFields><pivotField axis="axisPage"><items><item x="0"/><item x="4"/><item x="2"/><item x="3"/>)"
       R"(<item x="1"/><item t="default"/></items></pivotField></pivotFields>)",
       "1", std::vector<std::string>{"Mid"}},
      {R"(<pivotFields><pivotField axis="axisPage"><items><item x="0"/><item x="4"/></items></pivotField></pivotFields>)",
       "0", std::vector<std::string>{"East"}},
      {"", "1", std::vector<std::string>{"West"}},
      {R"(<pivotFields><pivotField axis="axisPage"><items><item x="0"/><item x="9"/></items></pivotField></pivotFields>)",
       "1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read =
        read_definition(kLocation + c.fields + R"(<pageFields><pageField fld="0" item=")" + c.item + R"("/></pageFields>)");
    ASSERT_TRUE(read.pivot) << c.fields;
    ASSERT_EQ(read.pivot->filters.size(), 1u) << c.fields;
    EXPECT_EQ(read.pivot->filters[0].selected, c.selected) << c.fields;
  }
}

// Two page fields, one of several items given in an order of their own:
// the page fields keep their order, the items come back in the cache's
// order, and a second save and read gives the same definition.
TEST(PivotRoundTrip, PageFieldsAndTheirItemsKeepTheirOrderOnASecondRoundTrip) {
  model::Workbook workbook = sales_workbook();
  model::PivotTable pivot;
  pivot.id = 1;
  pivot.name = "Pages";
  pivot.source = "Sheet1!A1:D6";
  pivot.anchor = core::CellRef{10, 6};
  pivot.rows = {axis_field("Product")};
  pivot.values = {value_field("Sales", model::PivotFunc::Sum, "Total")};
  // Both selections are given in the reverse of the order the cache has them in, so the first
  // round trip has to reorder them and the second must leave them alone.
  pivot.filters = {{"Region", std::vector<std::string>{"North", "West"}},
                   {"Date", std::vector<std::string>{"45450", "45306"}}};
  // Row 7 is three above the anchor: two page fields and the row between them and the table.
  pivot.last_range = core::RangeRef::make(7, 6, 14, 7);
  workbook.sheet_mut(0)->pivots = {pivot};
  // The source stays the workbook's: the parts written hold no cells.
  const auto read_back = [&workbook](const std::vector<model::PivotTable>& pivots) {
    model::Workbook wb = workbook.duplicate();
    wb.sheet_mut(0)->pivots = pivots;
    auto outcome = read_xlsx_package(testing::as_bytes(make_package(testing::pivot_package_parts(wb))), nullptr);
    EXPECT_TRUE(outcome.ok()) << outcome.error().message();
    // The lambda returns by value, so the tables are copied out before the workbook that was read
    // goes away.
    return outcome->workbook.sheet(0)->pivots;
  };
  const std::vector<model::PivotTable> once = read_back({pivot});
  ASSERT_EQ(once.size(), 1u);
  const std::vector<model::PivotTable> twice = read_back(once);
  ASSERT_EQ(twice.size(), 1u);
  ASSERT_EQ(once[0].filters.size(), 2u);
  EXPECT_EQ(once[0].filters[0].source_col, "Region");
  EXPECT_EQ(once[0].filters[0].selected, (std::vector<std::string>{"West", "North"}));  // the cache's order
  EXPECT_EQ(once[0].filters[1].source_col, "Date");
  EXPECT_EQ(once[0].filters[1].selected, (std::vector<std::string>{"45306", "45450"}));
  // The second read is compared with the first and not with the original, because the first one
  // puts the items into cache order. From then on the definition has to stay the same, or repeated
  // saves would keep changing it.
  EXPECT_EQ(pivot_definition_key(twice[0]), pivot_definition_key(once[0]));
}

TEST(PivotTableRead, GroupedFieldsResolveToTheirSourceColumn) {
  // Field 5 is its own cache field but its group's base is 3, so it is read as Date grouped by
  // quarters; field 3 is Date grouped by months. The two stay separate row fields in the order
  // given.
  const auto read = read_definition(kLocation + R"(<rowFields><field x="5"/><field x="3"/></rowFields>)");
  ASSERT_TRUE(read.pivot);
  EXPECT_EQ(read.pivot->rows,
            (std::vector<model::PivotField>{
                axis_field("Date", model::PivotSort::None, model::PivotDateGroup::Quarters),
                axis_field("Date", model::PivotSort::None, model::PivotDateGroup::Months)}));
  EXPECT_EQ(read.warnings, std::vector<std::string>{});
}

// A PivotTable with a field the model cannot represent (a discrete group,
// grouped items, a calculated field on an axis, a value over a grouped
// field) is never read with that field left out, which would renumber the
// others when it is saved: its cells stay as plain values.
TEST(PivotTableRead, FieldsTheModelCannotRepresentKeepThePivotAsCells) {
  const std::string kept = "PivotTable \"P\" uses fields YXO Sheets cannot represent; its cells are kept as "
                           "plain values and its definition is saved as it was read";
  // Each case gives a specific warning first where there is one, then the general one. A value
  // over a grouped field has no warning of its own, so there the first and the last are the same
  // text.
  const struct {
    std::string body;
    std::string first_warning;
  } cases[] = {
      {R"(<rowFields><field x="6"/><field x="0"/></rowFields>)", "PivotTable grouping of \"Bins\" is not supported"},
      {R"(<rowFields><field x="0"/><field x="7"/></rowFields>)",
       "PivotTable field \"Odd\" (grouped items) is not supported"},
      {R"(<colFields><field x="4"/></colFields>)", "calculated PivotTable fields are not supported"},
      {R"(<rowFields><field x="0"/></rowFields><dataFields><dataField fld="5"/></dataFields>)", kept},
  };
  for (const auto& c : cases) {
    const auto read = read_definition(kLocation + c.body);
    EXPECT_FALSE(read.pivot) << c.body;
    ASSERT_FALSE(read.warnings.empty()) << c.body;
    EXPECT_EQ(read.warnings.front(), c.first_warning) << c.body;
    EXPECT_EQ(read.warnings.back(), kept) << c.body;
  }
  // The same fields' neighbours read as before once the PivotTable uses none of them.
  EXPECT_TRUE(read_definition(kLocation + R"(<rowFields><field x="0"/></rowFields>)").pivot);
}

TEST(PivotTableRead, DataFields) {
  // A data field without a name gets one made from its function and column. The extension's
  // pivotShowAs is found under whatever prefix and overrides showDataAs, so "R" loses its
  // percentOfRow to an unsupported percentOfParent. Rank is known in the extension but not in
  // showDataAs, where "T" uses it. Function names are matched by case, hence the warning for
  // "Sum".
  const std::string body =
      kLocation +
      R"(<dataFields><dataField fld="2"/><dataField name="" fld="2" subtotal="countNums" numFmtId="10"/>)"
      R"(<dataField name="S" fld="2" subtotal="Sum" showDataAs="percentOfCol" numFmtId="170"/>)"
      R"(<dataField name="R" fld="2" showDataAs="percentOfRow"><extLst><ext uri="{X}"><x14:dataField )"
      R"(xmlns:x14="x" pivotShowAs="percentOfParent"/></ext></extLst></dataField>)"
      R"(<dataField name="K" fld="2" subtotal="max"><extLst><ext uri="{X}"><y:dataField xmlns:y="y" )"
      R"(pivotShowAs="rankDescending"/></ext></extLst></dataField>)"
      R"(<dataField name="X" fld="99"/><dataField name="Y"/>)"
      R"(<dataField name="T" fld="2" showDataAs="rankDescending" numFmtId="999"/></dataFields>)";
  const auto read = read_definition(body);
  ASSERT_TRUE(read.pivot);
  // Six of eight: "X" points past the cache's fields and "Y" names no field, so both are left out
  // without a warning and without refusing the table.
  std::vector<model::PivotValue> expected = {
      value_field("Sales", model::PivotFunc::Sum, "Sum of Sales"),
      value_field("Sales", model::PivotFunc::CountNumbers, ""),
      value_field("Sales", model::PivotFunc::Sum, "S"),
      value_field("Sales", model::PivotFunc::Sum, "R"),
      value_field("Sales", model::PivotFunc::Max, "K"),
      value_field("Sales", model::PivotFunc::Sum, "T"),
  };
  // Format 10 is built into the file format, 170 is the custom one from read_definition, and 999
  // is known to neither, so "T" keeps no format.
  expected[1].number_format = "0.00%";
  expected[2].number_format = "0.0 \"kg\"";
  expected[2].show_as = model::PivotShowAs::PercentOfColumnTotal;
  expected[4].show_as = model::PivotShowAs::Rank;
  EXPECT_EQ(read.pivot->values, expected);
  EXPECT_EQ(read.warnings,
            (std::vector<std::string>{"PivotTable function Sum is not supported; using Sum",
                                      "PivotTable show-values-as percentOfParent is not supported",
                                      "PivotTable show-values-as rankDescending is not supported"}));
}

TEST(PivotTableRead, SwitchesAndUnsupportedElements) {
  // Booleans are accepted as "0", "false" and "off". The filters element adds a warning but does
  // not cost the table.
  const auto read = read_definition(
      kLocation + R"(<filters><filter fld="0"/></filters><pivotTableStyleInfo name="PivotStyleDark2"/>)",
      R"( name="P" colGrandTotals="0" rowGrandTotals="false" showHeaders="0" enableDrill="off")");
  ASSERT_TRUE(read.pivot);
  EXPECT_FALSE(read.pivot->grand_totals_rows);
  EXPECT_FALSE(read.pivot->grand_totals_cols);
  EXPECT_FALSE(read.pivot->show_headers);
  EXPECT_FALSE(read.pivot->enable_show_details);
  EXPECT_EQ(read.pivot->style, "PivotStyleDark2");
  EXPECT_EQ(read.warnings,
            std::vector<std::string>{
                "PivotTable \"P\": calculated items and label/value filters are not supported"});
  // An empty filters element holds nothing that could be lost, so it does not warn.
  EXPECT_TRUE(read_definition(kLocation + "<filters/>").warnings.empty());
}

TEST(PivotTableRead, TheStoredReport) {
  // The range matches kLocation, which has no page fields above it. The report's text is JSON and
  // has to be escaped before it goes into the element, or its & and < would break the XML.
  const model::PivotReport report = report_over(core::RangeRef::make(2, 1, 19, 4));
  const std::string escaped = package::xml_escape_text(*report.to_ooxml_text());
  // The ext element is chosen by its uri, so the junk under another uri is passed over, and the
  // prefix of pivotReport does not matter. A second extLst after the right one does no harm.
  const std::string good = R"(<extLst><ext uri="other"><pivotReport>junk</pivotReport></ext>)"
                           R"(<ext uri="urn:yxo-sheets:pivot-report:1"><z:pivotReport xmlns:z="any">)" +
                           escaped + "</z:pivotReport></ext></extLst><extLst><ext/></extLst>";
  const auto read = read_definition(kLocation + good);
  ASSERT_TRUE(read.pivot);
  ASSERT_TRUE(read.pivot->report);
  EXPECT_EQ(*read.pivot->report, report);
  EXPECT_TRUE(read.warnings.empty());

  // Valid JSON of a report whose bitmap does not fit its range.
  model::PivotReport outside = report;
  // The range has 18 rows of 4 cells, 72 bits, so 9 bytes are needed and none are left. The text
  // still parses as JSON, which means the refusal has to come from checking the bitmap against the
  // range.
  outside.present.clear();
  core::json::Writer writer(core::json::Layout::Compact);
  outside.write_json(writer);
  const std::string invalid_texts[] = {"{not json", "", package::xml_escape_text(writer.take())};
  for (const std::string& text : invalid_texts) {
    const auto bad =
        read_definition(kLocation + R"(<extLst><ext uri="urn:yxo-sheets:pivot-report:1"><pivotReport>)" +
                        text + "</pivotReport></ext></extLst>");
    // A bad report costs the report alone: the definition is still read, and a refresh can build
    // the report again.
    ASSERT_TRUE(bad.pivot);
    EXPECT_FALSE(bad.pivot->report);
    EXPECT_EQ(bad.warnings,
              std::vector<std::string>{"PivotTable \"P\" has an invalid YXO report map; refresh the "
                                       "PivotTable to rebuild it"});
  }
  // The ext without a pivotReport inside counts as no report, not as a bad one.
  EXPECT_TRUE(read_definition(kLocation + R"(<extLst><ext uri="urn:yxo-sheets:pivot-report:1"/></extLst>)")
                  .warnings.empty());
}

std::string rels(const std::vector<std::pair<std::string, std::string>>& entries) {
  Relationships list;
  for (const auto& [kind, target] : entries) list.add(kind, target);
  return list.to_xml();
}

// `extra` is added to the root's attributes and has to start with a space. Neither fields nor axes
// are needed for a definition to be read; the location is enough.
std::string definition_xml(const std::string& name, const std::string& extra = "") {
  return R"(<pivotTableDefinition name=")" + name + R"(")" + extra +
         R"(><location ref="A1:B2"/></pivotTableDefinition>)";
}

const std::string kCache =
    R"(<pivotCacheDefinition><cacheSource><worksheetSource ref="A1:B2"/></cacheSource>)"
    R"(<cacheFields><cacheField name="A"/></cacheFields></pivotCacheDefinition>)";

TEST(PivotTableParts, CachesAreReadOnceAndIdsRunOn) {
  // "One" finds its cache through its own relationships, "Two" has none and goes by cacheId
  // through the workbook's list. "Four" names an id that is not in the list. "Five" and "Six"
  // share a refused cache, and "Seven" has a cache but no location. The hyperlink is ignored.
  PartList parts = {
      {"xl/worksheets/_rels/sheet1.xml.rels", rels({{"pivotTable", "../pivotTables/p1.xml"},
                                                    {"hyperlink", "../x.xml"},
                                                    {"pivotTable", "../pivotTables/p2.xml"},
                                                    {"pivotTable", "../pivotTables/p3.xml"},
                                                    {"pivotTable", "../pivotTables/p4.xml"},
                                                    {"pivotTable", "../pivotTables/p5.xml"},
                                                    {"pivotTable", "../pivotTables/p6.xml"},
                                                    {"pivotTable", "../pivotTables/p7.xml"}})},
      {"xl/pivotTables/p1.xml", definition_xml("One")},
      {"xl/pivotTables/_rels/p1.xml.rels", rels({{"pivotCacheDefinition", "../pivotCache/good.xml"}})},
      {"xl/pivotTables/p2.xml", definition_xml("Two", R"( cacheId="8")")},
      {"xl/pivotTables/p3.xml", "<notAPivot/>"},
      {"xl/pivotTables/p4.xml", definition_xml("Four", R"( cacheId="9")")},
      {"xl/pivotTables/p5.xml", definition_xml("Five")},
      {"xl/pivotTables/_rels/p5.xml.rels", rels({{"pivotCacheDefinition", "../pivotCache/bad.xml"}})},
      {"xl/pivotTables/p6.xml", definition_xml("Six")},
      {"xl/pivotTables/_rels/p6.xml.rels", rels({{"pivotCacheDefinition", "../pivotCache/bad.xml"}})},
      {"xl/pivotTables/p7.xml", R"(<pivotTableDefinition name="Seven" cacheId="8"/>)"},
      {"xl/pivotCache/good.xml", kCache},
      {"xl/pivotCache/other.xml", kCache},
      {"xl/pivotCache/bad.xml", "<pivotCacheDefinition/>"},
  };
  PackageContext package(make_package(parts));
  PivotReadState state;
  // Stands in for what read_pivot_caches collects from the workbook. The table id starts at 5 as
  // if earlier sheets had used up the lower ones.
  state.cache_parts = {{8, "xl/pivotCache/other.xml"}};
  state.next_table_id = 5;
  auto read = read_pivot_table_part(package.context(), state, "xl/worksheets/sheet1.xml", "Data");
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].name, "One");
  EXPECT_EQ((*read)[0].id, 5u);
  EXPECT_EQ((*read)[0].cache_id, std::optional<std::uint32_t>(1));
  EXPECT_EQ((*read)[0].source, "Data!A1:B2");
  EXPECT_EQ((*read)[1].name, "Two");
  EXPECT_EQ((*read)[1].id, 6u);
  // Numbered by order of loading: the file's own id 8 is used to find the part and then dropped.
  EXPECT_EQ((*read)[1].cache_id, std::optional<std::uint32_t>(2));
  // Just the two tables that were read took an id, so the next sheet goes on at 7 without gaps.
  EXPECT_EQ(state.next_table_id, 7u);
  EXPECT_EQ(state.next_cache_id, 3u);  // the refused cache took no id
  // The refused cache is remembered along with the two good ones. That is why "Six" does not read
  // it again, and why its warning appears once below although two tables use it.
  EXPECT_EQ(state.loaded.size(), 3u);
  EXPECT_EQ(package.warnings(),
            (std::vector<std::string>{"xl/pivotTables/p3.xml is not a PivotTable definition; skipped",
                                      "PivotTable in xl/pivotTables/p4.xml has no cache; kept as plain cells",
                                      "a PivotTable's cache has no worksheet source; kept as plain cells",
                                      "PivotTable \"Seven\" has no valid location; kept as plain cells"}));
}

TEST(PivotTableParts, PackageFailuresEndTheSheetWithAWarningInTheWorkbookRead) {
  PartList parts = testing::pivot_package_parts(round_trip_workbook());
  // Relationships that lack their attributes are an error of the package, unlike the refusals
  // above, which skip one table and go on. The error ends the reading of PivotTables for sheet
  // "Two", so both of its tables are gone, while the first sheet keeps its own and the workbook
  // still opens.
  for (auto& [name, text] : parts)
    if (name == "xl/pivotTables/_rels/pivotTable2.xml.rels")
      text = "<Relationships><Relationship/></Relationships>";
  const std::string bytes = make_package(parts);
  auto outcome = read_xlsx_package(testing::as_bytes(bytes), nullptr);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->workbook.sheet(0)->pivots.size(), 1u);
  EXPECT_TRUE(outcome->workbook.sheet(1)->pivots.empty());
  bool warned = false;
  for (const std::string& warning : outcome->warnings.texts())
    warned = warned || warning.starts_with("PivotTables on sheet \"Two\" could not be read: ");
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace pivot_reader_test
}  // namespace tabloom::io::xlsx
