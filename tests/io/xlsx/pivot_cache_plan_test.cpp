// The pivot cache a save writes for a PivotTable: the source resolved from a
// range, table or defined name; field names, statistics, shared items, date
// groups, calculated fields and records; and the cache parts' texts.
#include "io/xlsx/write/internal/pivot_cache_plan.h"

#include <gtest/gtest.h>

#include "model/table.h"
#include "pivot_test_util.h"

namespace tabloom::io::xlsx {
namespace pivot_cache_plan_test {
namespace {

using testing::axis_field;
using testing::num;
using testing::put_rows;
using testing::sales_workbook;
using testing::txt;
using testing::value_field;

// Only the source is set; tests add the axes, filters, values or calculated fields they need.
model::PivotTable pivot_on(std::string_view source) {
  model::PivotTable pivot;
  pivot.source = std::string(source);
  return pivot;
}

std::vector<std::string> field_names(const PivotCachePlan& plan) {
  std::vector<std::string> names;
  for (const CacheField& field : plan.fields) names.push_back(field.name);
  return names;
}

bool contains(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

// Two results are checked for each source: the element written to the file, and the range the data
// is read from. They can differ in form, as a table or a workbook-wide name is written by name
// while its range is still resolved to cells.
TEST(PivotSource, ResolvesRangesTablesAndNames) {
  model::Workbook workbook = sales_workbook();
  workbook.push_sheet(model::Sheet::new_named("It's data"));
  // Rows and columns count from zero here, so row 4, column 1 puts the header in B5 and the
  // numbers in B6 and B7.
  put_rows(*workbook.sheet_mut(1), 4, 1, {{txt("h")}, {num(1)}, {num(2)}});
  model::Table table;
  table.name = "Sales_2024";
  table.range = core::RangeRef::make(0, 0, 5, 3);
  // The totals row is not data, so Sales_2024 covers A1:D6 in the sheet but resolves to A1:D5.
  table.totals_row = true;
  workbook.sheet_mut(0)->tables.push_back(table);
  table.name = "AB12";  // reads as a cell address, so it cannot be written as a name
  table.totals_row = false;
  workbook.sheet_mut(0)->tables.push_back(table);
  table.name = "NoHeader";
  // Field names come from the header row, so a table without one cannot serve as a source.
  table.header_row = false;
  workbook.sheet_mut(0)->tables.push_back(table);
  // The second member is the name's scope: none for the whole workbook, or a sheet index. Local
  // belongs to sheet 1, so it resolves only with that default sheet, and it is written as a plain
  // range instead of by name.
  workbook.names.push_back({"Book", std::nullopt, "=Sheet1!$A$1:$D$6", {}, false});
  workbook.names.push_back({"Local", 1, "='It''s data'!B5:B7", {}, false});
  workbook.names.push_back({"Chain", std::nullopt, "=Book", {}, false});
  workbook.names.push_back({"Loop", std::nullopt, "=Loop", {}, false});

  // default_sheet is the sheet for a source that names none, and it also decides which sheet-local
  // names are visible.
  struct Case {
    std::string_view source;
    std::size_t default_sheet;
    std::optional<std::string_view> element;  // none: no source
    std::string_view range = "";
  };
  // Surrounding spaces and a leading equals sign are dropped. Whole columns and rows shrink to the
  // used cells, so B:B becomes B5:B7 and 1:1048576 becomes A1:D6. "ab12" finds the table AB12
  // despite the case and is taken as a table, not as a cell. Chain is written under its own name,
  // although its range comes from Book. A name qualified with a sheet, as in Sheet1!Book, is not
  // resolved.
  const Case cases[] = {
      {" =Sheet1!$A$1:$D$6 ", 1, R"(<worksheetSource ref="A1:D6" sheet="Sheet1"/>)", "A1:D6"},
      {"A1:B3", 0, R"(<worksheetSource ref="A1:B3" sheet="Sheet1"/>)", "A1:B3"},
      {"'It''s data'!B:B", 0, R"(<worksheetSource ref="B5:B7" sheet="It's data"/>)", "B5:B7"},
      {"Sales_2024", 1, R"(<worksheetSource name="Sales_2024"/>)", "A1:D5"},
      {"ab12", 1, R"(<worksheetSource ref="A1:D6" sheet="Sheet1"/>)", "A1:D6"},
      {"NoHeader", 0, std::nullopt},
      {"Book", 1, R"(<worksheetSource name="Book"/>)", "A1:D6"},
      {"Chain", 1, R"(<worksheetSource name="Chain"/>)", "A1:D6"},
      {"Local", 1, R"(<worksheetSource ref="B5:B7" sheet="It's data"/>)", "B5:B7"},
      {"Local", 0, std::nullopt},  // the name is local to the other sheet
      {"Loop", 0, std::nullopt},   // names nest at most four levels
      {"Missing!A1:B2", 0, std::nullopt},
      {"Sheet1!Book", 0, std::nullopt},
      {"", 0, std::nullopt},
      {"1:1048576", 0, R"(<worksheetSource ref="A1:D6" sheet="Sheet1"/>)", "A1:D6"},
  };
  for (const Case& c : cases) {
    const auto resolved = resolve_pivot_source(workbook, c.source, c.default_sheet);
    // This must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(resolved.has_value(), c.element.has_value()) << c.source;
    if (!resolved) continue;
    EXPECT_EQ(resolved->worksheet_source, *c.element) << c.source;
    EXPECT_EQ(resolved->source_range.to_a1(), c.range) << c.source;
  }
}

// Shrinking whole columns to the used cells leaves nothing on an empty sheet, so the result is no
// plan at all, unlike a header-only range, which still gives one.
TEST(PivotSource, AWholeColumnOnAnEmptySheetHasNoSource) {
  model::Workbook workbook;
  EXPECT_FALSE(resolve_pivot_source(workbook, "A:C", 0));
  EXPECT_FALSE(build_pivot_cache_plan(workbook, pivot_on("A:C"), 0));
}

// Names are trimmed and compared without case. " a " clashes with "A" and becomes "a2"; the blank
// header takes its position, "Column3"; the second "A" finds "A2" taken by "a2" and becomes "A3";
// the real "Column3" then has to become "Column32".
TEST(PivotCachePlan, NamesHeadersUniquelyAndSkipsEmptyRows) {
  model::Workbook workbook;
  put_rows(*workbook.sheet_mut(0), 0, 0,
           {{txt("A"), txt(" a "), core::Value(), txt("A"), txt("Column3")},
            {num(1), txt(""), num(2), num(3), num(4)},
            {},
            {num(5), num(6), num(7), num(8), num(9)}});
  const auto plan = build_pivot_cache_plan(workbook, pivot_on("A1:E4"), 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(field_names(*plan), (std::vector<std::string>{"A", "a2", "Column3", "A3", "Column32"}));
  // The row with an empty text is data; the empty row is not.
  EXPECT_EQ(plan->record_count, 2u);
  // An empty text still counts as text in the statistics, even though the other value in this
  // column is a number.
  EXPECT_TRUE(plan->fields[1].stats.text);
  EXPECT_FALSE(plan->fields[0].write_items);
}

// Zero records are still a valid records part with count="0", which is distinct from a plan that
// leaves its records out.
TEST(PivotCachePlan, AHeaderRowOnlyGivesNoRecords) {
  model::Workbook workbook = sales_workbook();
  const auto plan = build_pivot_cache_plan(workbook, pivot_on("A1:D1"), 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->record_count, 0u);
  EXPECT_EQ(write_pivot_cache_records(*plan),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<pivotCacheRecords xmlns=\"" +
                std::string(testing::kMainNs) + "\" xmlns:r=\"" + std::string(testing::kRelNs) +
                "\" count=\"0\"></pivotCacheRecords>");
}

// Axis and filter fields are matched to headers without regard to case: "sales" finds column 2 and
// "DATE" column 3. The axis map has one entry for each row field, and the filter adds none.
TEST(PivotCachePlan, FieldsOnAxesAndFiltersListTheirItems) {
  model::Workbook workbook = sales_workbook();
  model::PivotTable pivot = pivot_on("A1:D6");
  pivot.rows = {axis_field("sales")};
  pivot.filters = {{"DATE", std::vector<std::string>{"45306"}}};
  pivot.values = {value_field("Sales", model::PivotFunc::Sum, "")};
  const auto plan = build_pivot_cache_plan(workbook, pivot, 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->axis_field_map, (std::vector<std::optional<std::size_t>>{2}));
  // Texts always list their items; numbers only on an axis or as a filter.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(plan->fields[i].write_items) << i;
  // Items are listed in order of first appearance, and records refer to them by that position, so
  // sorting this list would change what the records mean. Five records share four distinct dates
  // in the last field.
  EXPECT_EQ(plan->fields[0].shared_items, (std::vector<core::Value>{txt("East"), txt("West"), txt("North")}));
  EXPECT_EQ(plan->fields[3].shared_items.size(), 4u);
  EXPECT_TRUE(contains(*plan->records, "<r><x v=\"0\"/><x v=\"0\"/><x v=\"0\"/><x v=\"0\"/></r>"));
  // Reading the indexes back: x 2 in the first field is North, the third region to appear, and x 3
  // in the third field is the fourth distinct sales value.
  EXPECT_TRUE(contains(*plan->records, "<r><x v=\"2\"/><x v=\"0\"/><x v=\"3\"/><x v=\"0\"/></r>"));

  // With the row and filter gone, Sales is only a value field, so its numbers go straight into the
  // records as n elements instead of indexes. The ungrouped date is written the same way, as its
  // serial 45306.
  pivot.rows.clear();
  pivot.filters.clear();
  const auto plain = build_pivot_cache_plan(workbook, pivot, 0);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->fields[2].write_items);
  EXPECT_TRUE(contains(*plain->records, "<r><x v=\"0\"/><x v=\"0\"/><n v=\"10\"/><n v=\"45306\"/></r>"));
  const std::string definition = write_pivot_cache_definition(*plain, std::nullopt, workbook.date_system);
  EXPECT_TRUE(contains(definition,
                       R"(<cacheField name="Sales" numFmtId="0"><sharedItems containsSemiMixedTypes="0" )"
                       R"(containsString="0" containsNumber="1" minValue="5" maxValue="30"/></cacheField>)"))
      << definition;
}

// Five data rows give four items because APPLE reuses the entry of Apple. The 256-character text
// is enough to set longText, and minValue and maxValue come from the single number, with the
// boolean left out of them.
TEST(PivotCachePlan, ItemsDifferingInCaseShareTheFirstSpelling) {
  model::Workbook workbook;
  const std::string long_text(256, 'x');
  put_rows(
      *workbook.sheet_mut(0), 0, 0,
      {{txt("K")}, {txt("Apple")}, {txt("APPLE")}, {num(1)}, {txt(long_text)}, {core::Value::boolean(true)}});
  const auto plan = build_pivot_cache_plan(workbook, pivot_on("A1:A6"), 0);
  ASSERT_TRUE(plan);
  const CacheField& field = plan->fields[0];
  EXPECT_EQ(field.shared_items,
            (std::vector<core::Value>{txt("Apple"), num(1), txt(long_text), core::Value::boolean(true)}));
  const std::string definition = write_pivot_cache_definition(*plan, std::nullopt, workbook.date_system);
  EXPECT_TRUE(contains(definition,
                       R"(<sharedItems containsMixedTypes="1" containsNumber="1" containsInteger="1" )"
                       R"(minValue="1" maxValue="1" longText="1" count="4"><s v="Apple"/><n v="1"/>)"))
      << definition;
  EXPECT_TRUE(contains(definition, R"(<b v="1"/></sharedItems>)"));
}

// The finest grouping, Months, stays on the Date field, and each coarser one gets a field appended
// after the source columns. The rows ask for Years first, so the axis map reads 4, 3: the appended
// field, then Date itself.
TEST(PivotCachePlan, DateGroupsChainFromTheFinestGrouping) {
  model::Workbook workbook = sales_workbook();
  model::PivotTable pivot = pivot_on("A1:D6");
  // Renaming the first header to "Years" forces a clash with the name of the appended field, which
  // becomes "Years2".
  workbook.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(txt("Years")));
  pivot.rows = {axis_field("Date", model::PivotSort::Asc, model::PivotDateGroup::Years),
                axis_field("Date", model::PivotSort::Asc, model::PivotDateGroup::Months)};
  const auto plan = build_pivot_cache_plan(workbook, pivot, 0);
  ASSERT_TRUE(plan);
  ASSERT_EQ(field_names(*plan), (std::vector<std::string>{"Years", "Product", "Sales", "Date", "Years2"}));
  EXPECT_EQ(plan->axis_field_map, (std::vector<std::optional<std::size_t>>{4, 3}));
  const CacheFieldGroup& months = *plan->fields[3].group;
  EXPECT_EQ(months.group_by, model::PivotDateGroup::Months);
  EXPECT_EQ(months.par, std::optional<std::size_t>(4));
  // Twelve months plus one item for dates before the start and one for dates after the end make
  // 14. The end is the day after the last date, so data up to 6/7/2024 gives ">6/8/2024".
  EXPECT_EQ(months.items.size(), 14u);
  EXPECT_EQ(months.items.front(), "<1/15/2024");
  EXPECT_EQ(months.items.back(), ">6/8/2024");
  EXPECT_EQ(plan->fields[4].group->items, (std::vector<std::string>{"<1/15/2024", "2024", ">6/8/2024"}));
  // A grouped date field lists no shared items, so each record carries the date itself. The
  // closing tag follows it directly because the appended Years2 field has no value in the records.
  EXPECT_FALSE(plan->fields[3].write_items);
  EXPECT_TRUE(contains(*plan->records, "<d v=\"2024-01-15T00:00:00\"/></r>"));

  const std::string definition = write_pivot_cache_definition(*plan, std::nullopt, workbook.date_system);
  EXPECT_TRUE(contains(
      definition, R"(<cacheField name="Date" numFmtId="14"><sharedItems containsSemiMixedTypes="0" )"
                  R"(containsNonDate="0" containsDate="1" containsString="0" minDate="2024-01-15T00:00:00" )"
                  R"(maxDate="2024-06-07T00:00:00"/><fieldGroup par="4" base="3"><rangePr groupBy="months" )"
                  R"(startDate="2024-01-15T00:00:00" endDate="2024-06-08T00:00:00"/><groupItems count="14">)"
                  R"(<s v="&lt;1/15/2024"/><s v="Jan"/>)"))
      << definition;
  // The appended field refers to the real one through base="3", and databaseField="0" marks it as
  // having no source column.
  EXPECT_TRUE(contains(definition,
                       R"(<cacheField name="Years2" numFmtId="14" databaseField="0"><fieldGroup base="3">)"
                       R"(<rangePr groupBy="years" )"));
}

// A single grouping needs no appended field, so the count stays at four. Region holds texts, so
// its Months grouping is dropped, but the field still appears on the axis as index 0.
TEST(PivotCachePlan, OneDateGroupingStaysOnTheFieldAndTextsAreNotDates) {
  model::Workbook workbook = sales_workbook();
  model::PivotTable pivot = pivot_on("A1:D6");
  pivot.rows = {axis_field("Date", model::PivotSort::Asc, model::PivotDateGroup::Years),
                axis_field("Region", model::PivotSort::Asc, model::PivotDateGroup::Months)};
  const auto plan = build_pivot_cache_plan(workbook, pivot, 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->fields.size(), 4u);
  EXPECT_EQ(plan->fields[3].group->group_by, model::PivotDateGroup::Years);
  EXPECT_FALSE(plan->fields[0].group);
  EXPECT_EQ(plan->axis_field_map, (std::vector<std::optional<std::size_t>>{3, 0}));
}

TEST(PivotCachePlan, CalculatedFieldsAfterTheOthersWithoutDuplicates) {
  model::Workbook workbook = sales_workbook();
  model::PivotTable pivot = pivot_on("A1:D6");
  // Spaces and a leading equals sign are stripped from the formula, and Tax shows that the sign is
  // optional. Skipped are "sales", which clashes with a source column, the blank name, the formula
  // that is empty after its sign, and "BONUS", which repeats the first entry in another case.
  pivot.calculated_fields = {{"Bonus", " = Sales*2"}, {"sales", "=Sales"}, {"  ", "=1"},
                             {"Empty", " = "},        {"BONUS", "=3"},     {"Tax", "Sales/10"}};
  const auto plan = build_pivot_cache_plan(workbook, pivot, 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(field_names(*plan),
            (std::vector<std::string>{"Region", "Product", "Sales", "Date", "Bonus", "Tax"}));
  EXPECT_EQ(plan->fields[4].formula, std::optional<std::string>("Sales*2"));
  const std::string definition = write_pivot_cache_definition(*plan, std::nullopt, workbook.date_system);
  EXPECT_TRUE(
      contains(definition,
               R"(<cacheField name="Bonus" numFmtId="0" formula="Sales*2" databaseField="0"></cacheField>)"));
}

TEST(PivotCachePlan, DefinitionHeadAndTheRecordLimit) {
  model::Workbook workbook = sales_workbook();
  const auto plan = build_pivot_cache_plan(workbook, pivot_on("A1:D6"), 0);
  ASSERT_TRUE(plan);
  const std::string with_records = write_pivot_cache_definition(*plan, "rId1", workbook.date_system);
  EXPECT_TRUE(with_records.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<pivotCacheDefinition xmlns=\"" +
      std::string(testing::kMainNs) + "\" xmlns:r=\"" + std::string(testing::kRelNs) +
      "\" r:id=\"rId1\" recordCount=\"5\" refreshOnLoad=\"1\" refreshedBy=\"Tabloom\" createdVersion=\"6\" "
      "refreshedVersion=\"6\" minRefreshableVersion=\"3\"><cacheSource type=\"worksheet\"><worksheetSource "
      "ref=\"A1:D6\" sheet=\"Sheet1\"/></cacheSource><cacheFields count=\"4\">"));
  // Without a relationship id there is no records part to point to, so r:id is left out and
  // saveData="0" takes its place.
  EXPECT_TRUE(contains(write_pivot_cache_definition(*plan, std::nullopt, workbook.date_system),
                       "xmlns:r=\"" + std::string(testing::kRelNs) + "\" saveData=\"0\" refreshOnLoad"));

  // 1,000,001 data rows of two columns pass the record limit.
  model::Workbook big;
  model::Sheet& sheet = *big.sheet_mut(0);
  sheet.set_cell(0, 0, model::Cell::from_value(txt("a")));
  sheet.set_cell(0, 1, model::Cell::from_value(txt("b")));
  // Column b stays empty below its header, but a row with one filled cell still counts as a
  // record.
  for (std::uint32_t row = 1; row <= 1'000'001; ++row)
    sheet.set_cell(row, 0, model::Cell::from_value(num(row % 7)));
  const auto large = build_pivot_cache_plan(big, pivot_on("A1:B1000002"), 0);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->record_count, 1'000'001u);
  // Past the record limit the plan survives without its records, and the definition says
  // saveData="0" even when an id is passed.
  EXPECT_FALSE(large->records);
  EXPECT_TRUE(contains(write_pivot_cache_definition(*large, "rId1", big.date_system), "saveData=\"0\""));
  // Ten columns by 1,000,002 rows are 10,000,020 cells, and past the cell limit there is no plan
  // at all.
  EXPECT_FALSE(build_pivot_cache_plan(big, pivot_on("A1:J1000002"), 0));  // over 10,000,000 cells
}

TEST(PivotCacheItems, ElementsDatesAndGroupLabels) {
  struct Case {
    core::Value value;
    bool as_date;
    std::string_view xml;
  };
  // The date flag is only a request: 1.5 becomes noon on the first day of 1900, but -1 has no date
  // in this system and falls back to a number. Negative zero is written without its sign.
  const Case cases[] = {
      {core::Value(), false, "<m/>"},
      {num(-0.0), false, R"(<n v="0"/>)"},
      {num(1.5), true, R"(<d v="1900-01-01T12:00:00"/>)"},
      {num(-1), true, R"(<n v="-1"/>)"},
      {txt("a<&\"b"), false, R"(<s v="a&lt;&amp;&quot;b"/>)"},
      {core::Value::boolean(false), false, R"(<b v="0"/>)"},
      {core::Value::error(core::CellError::NA), false, R"(<e v="#N/A"/>)"},
  };
  for (const Case& c : cases) {
    std::string out;
    write_pivot_cache_item(out, c.value, core::DateSystem::D1900, c.as_date);
    EXPECT_EQ(out, c.xml);
  }
  // The fraction gives the time of day, so 0.75 is 18:00. Serial 0 is a real date in the 1904
  // system, its first day.
  EXPECT_EQ(cache_datetime_text(45306.75, core::DateSystem::D1900),
            std::optional<std::string>("2024-01-15T18:00:00"));
  EXPECT_EQ(cache_datetime_text(0, core::DateSystem::D1904),
            std::optional<std::string>("1904-01-01T00:00:00"));
  EXPECT_FALSE(cache_datetime_text(-5, core::DateSystem::D1900));

  // The item for dates before the start sits at index 0, so 366 days and the two outer items make
  // 368, and an index equals the day's number in a leap year: 31 + 29 = 60 for 29-Feb.
  const auto days = date_group_items(core::DateSystem::D1900, model::PivotDateGroup::Days, 45306, 45307);
  ASSERT_EQ(days.size(), 368u);
  EXPECT_EQ(days[60], "29-Feb");
  EXPECT_EQ(days[366], "31-Dec");
  // A start that has no date is shown as the bare number, "<-3". The end is labelled exactly as
  // passed, 45307 being 1/16/2024, so a caller that wants the day after its last date has to add
  // it first.
  EXPECT_EQ(date_group_items(core::DateSystem::D1900, model::PivotDateGroup::Quarters, -3, 45307),
            (std::vector<std::string>{"<-3", "Qtr1", "Qtr2", "Qtr3", "Qtr4", ">1/16/2024"}));
  // A range ending in January still lists the year it ends in.
  EXPECT_EQ(date_group_items(core::DateSystem::D1900, model::PivotDateGroup::Years, 44927, 45307),
            (std::vector<std::string>{"<1/1/2023", "2023", "2024", ">1/16/2024"}));
}

}  // namespace
}  // namespace pivot_cache_plan_test
}  // namespace tabloom::io::xlsx
