// The pivot parts of a save: caches shared or written anew, PivotTable parts
// numbered across sheets with their relationships, and the PivotTable
// definition's location, fields, filters, captions and stored report.
#include <gtest/gtest.h>

#include "io/xlsx/write/internal/pivot_parts.h"
#include "pivot_test_util.h"

namespace tabloom::io::xlsx {
namespace pivot_table_writer_test {
namespace {

using testing::axis_field;
using testing::builtin_ids;
using testing::sales_workbook;
using testing::value_field;

bool contains(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

// The base that most tests here copy and vary: Region on rows, the sum of Sales as values. The
// anchor {0, 6} is row 0, column 6, which the definitions write as G1.
model::PivotTable region_pivot() {
  model::PivotTable pivot;
  pivot.source = "Sheet1!A1:D6";
  pivot.anchor = core::CellRef{0, 6};
  pivot.rows = {axis_field("Region")};
  pivot.values = {value_field("Sales", model::PivotFunc::Sum, "Total")};
  return pivot;
}

struct Written {
  // Carries the caches, the table count and the tables still to be written from one sheet to the
  // next. One state must serve the whole workbook, or numbers would start over and equal caches
  // could not be found again.
  PivotPartsState state;
  PackageWriter package;
  std::vector<Relationships> sheet_rels;
};

// Visits the sheets in order and gives each its own relationships, added just before the call so
// that back() belongs to sheet i. The PivotTable definitions are not written yet: they wait in
// state.pending until write_pending_pivot_tables is called.
void write_all(const model::Workbook& workbook, Written& out) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    out.sheet_rels.emplace_back();
    write_pivot_parts(out.state, workbook, i, out.package, out.sheet_rels.back());
  }
}

// Keeps the order in which the parts were written, which the tests compare as well as the names.
std::vector<std::string> part_names(const PackageWriter& package) {
  std::vector<std::string> names;
  for (const WrittenPart& part : package.parts()) names.push_back(part.name);
  return names;
}

TEST(PivotParts, WorkbooksWithoutUsablePivotTablesGetNoParts) {
  model::Workbook workbook = sales_workbook();
  Written none;
  write_all(workbook, none);
  model::PivotTable broken = region_pivot();
  // No sheet has this name, so the source cannot be resolved. The PivotTable is passed over
  // without a trace: no part, no cache and no relationship, the same as for a workbook that has
  // none.
  broken.source = "Nowhere!A1:B2";
  workbook.sheet_mut(0)->pivots.push_back(broken);
  Written passed_over;
  write_all(workbook, passed_over);
  for (const Written* written : {&none, &passed_over}) {
    EXPECT_TRUE(written->package.parts().empty());
    EXPECT_TRUE(written->state.caches.empty());
    EXPECT_TRUE(written->sheet_rels[0].empty());
  }
}

TEST(PivotParts, EqualCachesAreSharedAndNumbersRunAcrossSheets) {
  model::Workbook workbook = sales_workbook();
  workbook.push_sheet(model::Sheet::new_named("Two"));
  model::PivotTable other_rows = region_pivot();
  // The source is the same but Sales is now an axis field and needs its items listed in the cache.
  // The plan differs from that of region_pivot, so this one gets a cache of its own.
  other_rows.rows = {axis_field("Sales")};
  model::PivotTable broken = region_pivot();
  broken.source = "";
  model::PivotTable from_other_file = region_pivot();
  // Equal to region_pivot except for the cache it was read from. That alone keeps it off cache 1.
  from_other_file.cache_id = 7;
  workbook.sheet_mut(0)->pivots = {region_pivot(), broken, region_pivot()};
  workbook.sheet_mut(1)->pivots = {other_rows, from_other_file, region_pivot()};

  Written written;
  write_all(workbook, written);
  ASSERT_EQ(written.state.caches.size(), 3u);
  EXPECT_EQ(written.state.caches[1].cache_id, 2u);
  EXPECT_EQ(written.state.caches[1].target, "pivotCache/pivotCacheDefinition2.xml");
  EXPECT_EQ(written.state.table_count, 5u);
  ASSERT_EQ(written.state.pending.size(), 5u);
  // In order of writing: the two region pivots of the first sheet on cache 1, then other_rows on
  // 2, from_other_file on 3, and the last region pivot back on 1. The one with the empty source
  // takes no table number, so the five tables are numbered 1 to 5 without a gap.
  const std::uint32_t expected_caches[] = {1, 1, 2, 3, 1};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(written.state.pending[k].cache_id, expected_caches[k]) << k;
    EXPECT_EQ(written.state.pending[k].part_name,
              "xl/pivotTables/pivotTable" + std::to_string(k + 1) + ".xml");
  }
  // The index counts places in the sheet's pivots, including the one passed over. The second table
  // written is therefore at index 2, and using its place among the written tables would pick the
  // wrong PivotTable later.
  EXPECT_EQ(written.state.pending[1].pivot_index, 2u);
  // For each cache, the position in pending of the first table on it: cache 1 starts at table 0,
  // cache 2 at table 2, cache 3 at table 3.
  EXPECT_EQ(written.state.first_tables, (std::vector<std::size_t>{0, 2, 3}));
  // A new cache is written as relationships, records, definition, just before the relationships of
  // the first table that uses it. Tables 2 and 5 reuse cache 1 and add only their own
  // relationships. No pivotTable part itself appears, as those are still pending.
  EXPECT_EQ(
      part_names(written.package),
      (std::vector<std::string>{
          "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels", "xl/pivotCache/pivotCacheRecords1.xml",
          "xl/pivotCache/pivotCacheDefinition1.xml", "xl/pivotTables/_rels/pivotTable1.xml.rels",
          "xl/pivotTables/_rels/pivotTable2.xml.rels", "xl/pivotCache/_rels/pivotCacheDefinition2.xml.rels",
          "xl/pivotCache/pivotCacheRecords2.xml", "xl/pivotCache/pivotCacheDefinition2.xml",
          "xl/pivotTables/_rels/pivotTable3.xml.rels", "xl/pivotCache/_rels/pivotCacheDefinition3.xml.rels",
          "xl/pivotCache/pivotCacheRecords3.xml", "xl/pivotCache/pivotCacheDefinition3.xml",
          "xl/pivotTables/_rels/pivotTable4.xml.rels", "xl/pivotTables/_rels/pivotTable5.xml.rels"}));
  EXPECT_TRUE(
      contains(written.package.part("xl/pivotTables/_rels/pivotTable5.xml.rels")->bytes,
               R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
               R"(pivotCacheDefinition" Target="../pivotCache/pivotCacheDefinition1.xml")"));
  EXPECT_TRUE(contains(written.package.part("xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels")->bytes,
                       R"(Target="pivotCacheRecords1.xml")"));
  // The second sheet's relationships start at pivotTable3.xml, because the table numbers run on
  // from the first sheet.
  ASSERT_EQ(written.sheet_rels[1].entries().size(), 3u);
  EXPECT_EQ(written.sheet_rels[1].entries()[0].target, "../pivotTables/pivotTable3.xml");

  // The second step turns each pending entry into a part and empties the list. It needs the same
  // workbook as the first step, since the entries refer to PivotTables by index.
  write_pending_pivot_tables(written.state, workbook, written.package, builtin_ids());
  EXPECT_TRUE(written.state.pending.empty());
  EXPECT_EQ(written.package.overrides().back(),
            (std::pair<std::string, std::string>{
                "/xl/pivotTables/pivotTable5.xml",
                "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml"}));
}

// PivotTables read from one cache over one source stay on one cache,
// though each needs other fields of it (a date grouping, a calculated
// field, other shared items); one with another source gets its own.
TEST(PivotParts, PivotTablesReadFromOneCacheStayOnOne) {
  model::Workbook workbook = sales_workbook();
  workbook.push_sheet(model::Sheet::new_named("Two"));
  model::PivotTable by_region = region_pivot();
  model::PivotTable by_month = region_pivot();
  by_month.rows = {axis_field("Date", model::PivotSort::Asc, model::PivotDateGroup::Months)};
  model::PivotTable by_sales = region_pivot();
  by_sales.rows = {axis_field("Sales")};
  by_sales.calculated_fields = {{"Double", "=Sales*2"}};
  model::PivotTable moved = region_pivot();
  // One row fewer than the others. The same cache id is not enough to share: the source has to
  // agree too.
  moved.source = "Sheet1!A1:D5";
  // The ids are set through pointers to the locals, so this must come before the two assignments
  // below, which copy the PivotTables into the sheets.
  for (model::PivotTable* pivot : {&by_region, &by_month, &by_sales, &moved}) pivot->cache_id = 3;
  workbook.sheet_mut(0)->pivots = {by_region, by_month};
  workbook.sheet_mut(1)->pivots = {by_sales, moved};

  Written written;
  write_all(workbook, written);
  ASSERT_EQ(written.state.caches.size(), 2u);
  ASSERT_EQ(written.state.pending.size(), 4u);
  const std::uint32_t shared = written.state.pending[0].cache_id;
  EXPECT_EQ(written.state.pending[1].cache_id, shared);
  EXPECT_EQ(written.state.pending[2].cache_id, shared);
  EXPECT_NE(written.state.pending[3].cache_id, shared);
  // The one cache holds what each of the three needs; each maps its own rows.
  const PivotCachePlan& plan = written.state.pending[0].plan;
  std::vector<std::string> names;
  for (const CacheField& field : plan.fields) names.push_back(field.name);
  // The four source columns come first and the calculated field follows them, so the field numbers
  // of the columns stay the same when one is added.
  EXPECT_EQ(names, (std::vector<std::string>{"Region", "Product", "Sales", "Date", "Double"}));
  // The months grouping comes from by_month and the listed Sales items from by_sales. Region needs
  // neither, so finding both here shows that the plans were merged.
  EXPECT_TRUE(plan.fields[3].group.has_value());
  EXPECT_FALSE(plan.fields[2].shared_items.empty());
  // Each map has one entry, for the single row field, and gives its place in the shared list:
  // Region 0, Date 3, Sales 2. The cache is common, but the maps must stay separate or the tables
  // would all show the same row field.
  EXPECT_EQ(written.state.pending[0].plan.axis_field_map, (std::vector<std::optional<std::size_t>>{0}));
  EXPECT_EQ(written.state.pending[1].plan.axis_field_map, (std::vector<std::optional<std::size_t>>{3}));
  EXPECT_EQ(written.state.pending[2].plan.axis_field_map, (std::vector<std::optional<std::size_t>>{2}));

  // Each definition is written against the shared cache: its fields count them all.
  write_pending_pivot_tables(written.state, workbook, written.package, builtin_ids());
  // Only the first three tables share the cache. Their five fields are the four columns and the
  // calculated one, even for by_region, which does not use it.
  for (int k = 1; k <= 3; ++k) {
    const std::string part = "xl/pivotTables/pivotTable" + std::to_string(k) + ".xml";
    ASSERT_NE(written.package.part(part), nullptr) << part;
    EXPECT_TRUE(contains(written.package.part(part)->bytes, "<pivotFields count=\"5\">")) << part;
  }
}

TEST(PivotParts, ACacheWithoutRecordsHasNoRelationshipPart) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t col = 0; col < 2; ++col)
    sheet.set_cell(0, col, model::Cell::from_value(testing::txt("h")));
  // 1,000,001 data rows below the header end at row 1,000,002, which is where the source ends.
  // With this many the cache is written without records.
  for (std::uint32_t row = 1; row <= 1'000'001; ++row)
    sheet.set_cell(row, 0, model::Cell::from_value(testing::num(1)));
  model::PivotTable pivot;
  pivot.source = "A1:B1000002";
  sheet.pivots.push_back(pivot);
  Written written;
  write_all(workbook, written);
  // The relationships of a cache definition serve only to point at its records, so with no records
  // that part is missing as well. The PivotTable still has relationships, as it must find its
  // cache.
  EXPECT_EQ(part_names(written.package),
            (std::vector<std::string>{"xl/pivotCache/pivotCacheDefinition1.xml",
                                      "xl/pivotTables/_rels/pivotTable1.xml.rels"}));
  EXPECT_TRUE(contains(written.package.parts()[0].bytes, "saveData=\"0\""));
}

// The definition text of one PivotTable on the sales source.
std::string definition(const model::PivotTable& pivot, std::size_t index = 0,
                       const NumberFormatIdLookup& ids = builtin_ids()) {
  // Goes straight from a plan to the text, without a package or pending state, always with cache
  // id 1. If no plan can be made the failure is recorded and the text is empty, so the pivot
  // passed in needs a source that the sales workbook can resolve.
  const model::Workbook workbook = sales_workbook();
  const auto plan = build_pivot_cache_plan(workbook, pivot, 0);
  EXPECT_TRUE(plan);
  return plan ? write_pivot_table_definition(pivot, index, 1, *plan, ids) : std::string();
}

TEST(PivotTableDefinition, RootLocationAndStyle) {
  model::PivotTable pivot = region_pivot();
  // A name of blanks counts as no name, and the writer makes one from the index: index 2 gives
  // PivotTable3. Further down " Sales " is kept with its spaces, so names are not trimmed.
  pivot.name = "  ";
  pivot.layout = model::PivotLayout::Tabular;
  // Comes out as colGrandTotals="0" in the expected text, not rowGrandTotals: the model and the
  // file format name the two directions the other way round.
  pivot.grand_totals_rows = false;
  pivot.show_headers = false;
  // The range covers rows 0 to 9 and columns 0 to 3, while the anchor is in column 6. The location
  // keeps the last row but does not end left of its start, which gives G1:G10.
  pivot.last_range = core::RangeRef::make(0, 0, 9, 3);  // ends left of the anchor
  const std::string text = definition(pivot, 2);
  EXPECT_TRUE(text.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<pivotTableDefinition "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" name=\"PivotTable3\" "
      "cacheId=\"1\" "
      "applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\" applyPatternFormats=\"0\" "
      "applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\" dataCaption=\"Values\" updatedVersion=\"6\" "
      "minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"6\" "
      "indent=\"0\" "
      "compact=\"0\" compactData=\"0\" showHeaders=\"0\" colGrandTotals=\"0\" multipleFieldFilters=\"0\">"
      "<location ref=\"G1:G10\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"))
      << text;
  // Three regions and the subtotal entry make a count of 4. The subtotal entry has a type and no
  // index into the cache.
  EXPECT_TRUE(
      contains(text,
               "<pivotField axis=\"axisRow\" compact=\"0\" outline=\"0\" showAll=\"0\" "
               "sortType=\"ascending\"><items count=\"4\"><item x=\"0\"/><item x=\"1\"/><item x=\"2\"/>"
               "<item t=\"default\"/></items></pivotField>"));
  EXPECT_TRUE(
      text.ends_with("<pivotTableStyleInfo name=\"PivotStyleLight16\" showRowHeaders=\"1\" "
                     "showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/>"
                     "</pivotTableDefinition>"));
  pivot.name = " Sales ";
  EXPECT_TRUE(contains(definition(pivot), "name=\" Sales \""));
  pivot.anchor = core::CellRef{2'000'000, 20'000};  // off the sheet: clamped so that it reads back
  EXPECT_TRUE(contains(definition(pivot), "<location ref=\"XFD1048576\""));
}

TEST(PivotTableDefinition, TheValuesMarkerOnRowsOrColumns) {
  model::PivotTable one = region_pivot();
  // With a single value there is no values marker to place, so the flag is written but no field -2
  // appears.
  one.values_on_rows = true;
  const std::string single = definition(one);
  EXPECT_TRUE(contains(single, "dataOnRows=\"1\""));
  EXPECT_FALSE(contains(single, "x=\"-2\""));

  model::PivotTable two = region_pivot();
  two.rows.push_back(axis_field("Product", model::PivotSort::None));
  two.values.push_back(value_field("Sales", model::PivotFunc::Count, ""));
  two.values_on_rows = true;
  // Position 0 puts the marker, field -2, ahead of both row fields, so the order is -2, 0, 1 with
  // a count of 3.
  two.values_position = 0;
  EXPECT_TRUE(contains(definition(two),
                       "<rowFields count=\"3\"><field x=\"-2\"/><field x=\"0\"/><field x=\"1\"/>"
                       "</rowFields><dataFields"));
  // The marker moves from the row fields to the column fields, where it stands alone. In the
  // Outline layout each of the two row fields has its own column, so the data starts after two of
  // them.
  two.values_on_rows = false;
  two.layout = model::PivotLayout::Outline;
  const std::string on_columns = definition(two);
  EXPECT_TRUE(contains(on_columns, "firstDataRow=\"1\" firstDataCol=\"2\""));
  EXPECT_TRUE(contains(on_columns, "<colFields count=\"1\"><field x=\"-2\"/></colFields>"));
  EXPECT_TRUE(contains(on_columns, "<pivotField axis=\"axisRow\" compact=\"0\" showAll=\"0\" sortType=\"manual\"><items"));
}

TEST(PivotTableDefinition, CaptionsFunctionsAndShowAs) {
  model::PivotTable pivot = region_pivot();
  // Blank captions are built from function and field. The second "Sum of Sales" clashes with the
  // first and becomes "Sum of Sales2"; the third differs only in case and still clashes, so it
  // becomes "sum of sales3". The value on the unknown field "Nothing" is left out, hence a count
  // of 5.
  pivot.values = {value_field("Sales", model::PivotFunc::Sum, ""),
                  value_field("Sales", model::PivotFunc::Sum, ""),
                  value_field("Sales", model::PivotFunc::CountNumbers, "sum of sales"),
                  value_field("Sales", model::PivotFunc::Max, "Top"),
                  value_field("Sales", model::PivotFunc::Min, "Run"),
                  value_field("Nothing", model::PivotFunc::Sum, "x")};
  // The format "0.00" has an id in the lookup and is written as numFmtId 2. The next one has none
  // there, so its attribute is omitted.
  pivot.values[0].number_format = "0.00";
  pivot.values[1].number_format = "#,##0.0 \"kg\"";
  // Rank goes into an extension element, while the running total below is a plain showDataAs
  // attribute.
  pivot.values[3].show_as = model::PivotShowAs::Rank;
  pivot.values[4].show_as = model::PivotShowAs::RunningTotal;
  // Without row fields there are no label columns, so firstDataCol is 0 in the location checked at
  // the end.
  pivot.rows.clear();
  const std::string text = definition(pivot);
  EXPECT_TRUE(contains(
      text,
      "<dataFields count=\"5\"><dataField name=\"Sum of Sales\" fld=\"2\" baseField=\"0\" baseItem=\"0\" "
      "numFmtId=\"2\"/><dataField name=\"Sum of Sales2\" fld=\"2\" baseField=\"0\" baseItem=\"0\"/>"
      "<dataField name=\"sum of sales3\" fld=\"2\" subtotal=\"countNums\" baseField=\"0\" baseItem=\"0\"/>"
      "<dataField name=\"Top\" fld=\"2\" subtotal=\"max\" baseField=\"0\" baseItem=\"0\"><extLst><ext "
      "uri=\"{E15A36E0-9728-4e99-A89B-3F7291B0FE68}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:dataField "
      "pivotShowAs=\"rankDescending\"/></ext></extLst></dataField><dataField name=\"Run\" fld=\"2\" "
      "subtotal=\"min\" showDataAs=\"runTotal\" baseField=\"0\" baseItem=\"0\"/></dataFields>"))
      << text;
  EXPECT_TRUE(
      contains(text, "<location ref=\"G1\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"0\"/>"));
}

TEST(PivotTableDefinition, FiltersBecomePageFieldsOrHiddenItems) {
  model::PivotTable pivot = region_pivot();
  // Four kinds of filter: one item on a free field, several items on a field already used for
  // rows, several items on a free field, and a field the source does not have. The last one is
  // passed over.
  pivot.filters = {{"Product", std::vector<std::string>{"pear"}},
                   {"Region", std::vector<std::string>{"East", "North"}},
                   {"Date", std::vector<std::string>{"45306", "45400"}},
                   {"Unknown", std::vector<std::string>{"x"}}};
  const std::string text = definition(pivot);
  // Product: one item selected is the page field's item, with no hidden flags.
  EXPECT_TRUE(contains(text,
                       "<pivotField axis=\"axisPage\" showAll=\"0\"><items count=\"3\"><item x=\"0\"/>"
                       "<item x=\"1\"/><item t=\"default\"/></items></pivotField>"));
  // Region is a row field: its unselected item is hidden, and it is no page field.
  EXPECT_TRUE(contains(text, "<item x=\"0\"/><item x=\"1\" h=\"1\"/><item x=\"2\"/>"));
  // Two dates are selected, so the page field cannot name a single item. It allows several and
  // hides the others: items 0 and 2 are shown, 1 and 3 hidden, and the subtotal entry brings the
  // count to 5.
  EXPECT_TRUE(contains(text,
                       "<pivotField axis=\"axisPage\" multipleItemSelectionAllowed=\"1\" showAll=\"0\">"
                       "<items count=\"5\"><item x=\"0\"/><item x=\"1\" h=\"1\"/><item x=\"2\"/>"
                       "<item x=\"3\" h=\"1\"/>"));
  // Only Product and Date are page fields. Product names item 1, pear, and Date has no item
  // attribute because its selection is in the hidden flags.
  EXPECT_TRUE(contains(text,
                       "<pageFields count=\"2\"><pageField fld=\"1\" item=\"1\" hier=\"-1\"/>"
                       "<pageField fld=\"3\" hier=\"-1\"/></pageFields>"));
  EXPECT_TRUE(contains(text, "rowPageCount=\"2\" colPageCount=\"1\"/>"));

  // No region has this name, so applying the filter would leave nothing to show. In that case no
  // item is marked hidden.
  pivot.filters = {{"Region", std::vector<std::string>{"nowhere"}}};  // would hide every item
  EXPECT_FALSE(contains(definition(pivot), "h=\"1\""));
}

TEST(PivotTableDefinition, SubtotalsCollapsedItemsAndCalculatedFields) {
  model::PivotTable pivot = region_pivot();
  pivot.subtotals = false;
  pivot.subtotals_top = false;
  // The collapsed item is matched without regard to case: "west" finds the region at index 1,
  // which gets sd="0".
  pivot.rows[0].collapsed_items = {"west"};
  pivot.calculated_fields = {{"Bonus", "=Sales*2"}};
  pivot.values.push_back(value_field("Bonus", model::PivotFunc::Sum, "B"));
  const std::string text = definition(pivot);
  // With subtotals off the subtotal entry disappears, so the count is 3 here and not 4.
  EXPECT_TRUE(contains(text,
                       "defaultSubtotal=\"0\" subtotalTop=\"0\"><items count=\"3\"><item x=\"0\"/>"
                       "<item x=\"1\" sd=\"0\"/><item x=\"2\"/></items></pivotField>"));
  EXPECT_FALSE(contains(text, "t=\"default\""));
  // A calculated field exists only as a value, so its pivotField forbids dragging it to rows,
  // columns or the page. It follows the four source columns as field 4, which is the fld its data
  // field uses.
  EXPECT_TRUE(contains(text,
                       "<pivotField dataField=\"1\" dragToRow=\"0\" dragToCol=\"0\" dragToPage=\"0\" "
                       "showAll=\"0\" defaultSubtotal=\"0\" subtotalTop=\"0\"/></pivotFields>"));
  EXPECT_TRUE(contains(text, "<dataField name=\"B\" fld=\"4\" baseField=\"0\" baseItem=\"0\"/>"));
}

model::PivotReport small_report() {
  model::PivotReport report;
  // Rows 0 to 4 and columns 6 to 7, or G1:H5, so the report starts at the anchor of region_pivot.
  report.range = core::RangeRef::make(0, 6, 4, 7);
  // Contains an ampersand and angle brackets so that the test can see them escaped in the output.
  report.definition = "A & <B>";
  report.checksum = std::string(model::kUnplacedReportChecksum);
  report.present.assign(2, 0);
  return report;
}

TEST(PivotTableDefinition, TheStoredReportExtension) {
  model::PivotTable pivot = region_pivot();
  pivot.report = std::make_shared<const model::PivotReport>(small_report());
  const std::string text = definition(pivot);
  EXPECT_TRUE(contains(text,
                       "showLastColumn=\"1\"/><extLst><ext uri=\"urn:yxo-sheets:pivot-report:1\">"
                       "<yxo:pivotReport xmlns:yxo=\"urn:yxo-sheets:pivot-report:1\">"));
  EXPECT_TRUE(contains(text, "A &amp; &lt;B&gt;"));
  EXPECT_TRUE(text.ends_with("</yxo:pivotReport></ext></extLst></pivotTableDefinition>"));

  // The stored report is held as const and shared, so the test alters a new one and swaps the
  // pointer.
  model::PivotReport invalid = small_report();
  invalid.checksum = "short";
  pivot.report = std::make_shared<const model::PivotReport>(invalid);
  // A checksum of the wrong form drops the whole extension list, not just the checksum, while the
  // rest of the definition is still written.
  EXPECT_FALSE(contains(definition(pivot), "extLst"));
}

}  // namespace
}  // namespace pivot_table_writer_test
}  // namespace tabloom::io::xlsx
