// PivotTable definitions: defaults and the JSON form, the lenient readers
// with their errors, the definition key, the "Σ Values" position, and the
// byte-for-byte round trip of a workbook holding every record of the
// pivots / conditional formats / validations / comments / links family.
#include "model/cond_format.h"
#include "model/pivot_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "core/json.h"
#include "model/table.h"
#include "model/validation.h"
#include "model/workbook.h"

#include "record_test_util.h"

namespace tabloom::model {
namespace pivot_table_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::Layout;

std::string write_text(const PivotTable& p, Layout layout = Layout::Compact) {
  core::json::Writer w(layout);
  p.write_json(w);
  return w.take();
}

using record_testing::read_as;
using record_testing::read_error;

// A 2 × 2 report whose only data cell is at offsets 1 and 1: 1 × 2 + 1 = 3, the fourth bit. It has
// to pass validate, since a pivot is written without its report otherwise.
PivotReport small_report() {
  PivotReport r;
  r.range = RangeRef::make(4, 6, 5, 7);
  r.checksum = std::string(64, 'a');
  r.present = {0b1000};
  r.rows = {ReportAxis{1, {0}, std::nullopt}};
  r.columns = {ReportAxis{1, {}, std::nullopt}};
  r.row_fields = {ReportField{"Region", {ReportItem{Value::text("East"), "East"}}}};
  r.values = {ReportValue{"Amount", "Sum of Amount"}};
  r.page_filters = {{"Year", ReportItem{Value::number(2024), "2024"}}};
  return r;
}

// Sets many members to something other than their defaults, so that a key lost in writing or
// reading shows up when the records are compared. Several tests and the fixture file depend on
// these exact values.
PivotTable full_pivot() {
  PivotTable p;
  p.id = 7;
  p.name = "Sales \"by\" region";
  p.source = "Data!$A$1:$E$200";
  p.anchor = CellRef{4, 6};
  p.rows = {PivotField{"Region", PivotSort::Desc, PivotDateGroup::None, {"East", "Nörth"}},
            PivotField{"Date", PivotSort::None, PivotDateGroup::Quarters, {}}};
  p.columns = {PivotField{"Product", PivotSort::Asc, PivotDateGroup::None, {}}};
  // One value has a number format and the other has none, so both the string and the null form are
  // written.
  p.values = {
      PivotValue{"Amount", PivotFunc::StdDevP, "Spread", PivotShowAs::PercentOfGrandTotal, "#,##0"},
      PivotValue{"Bonus", PivotFunc::CountNumbers, "Count of Bonus", PivotShowAs::Rank, std::nullopt}};
  // Covers the three states of a filter: no selection list, an empty list and a list with names.
  // The first two mean different things and must not turn into each other.
  p.filters = {PivotFilter{"Year", std::nullopt}, PivotFilter{"Rep", std::vector<std::string>{}},
               PivotFilter{"Channel", std::vector<std::string>{"Web", "Shop"}}};
  p.layout = PivotLayout::Tabular;
  p.grand_totals_rows = false;
  p.subtotals_top = false;
  p.style = "PivotStyleMedium9";
  p.enable_show_details = false;
  // The same range as that of small_report.
  p.last_range = RangeRef::make(4, 6, 5, 7);
  p.calculated_fields = {PivotCalcField{"Bonus", "=Amount*0.1"}};
  p.values_on_rows = true;
  p.values_position = 1;
  // Each call makes a report object of its own, so two pivots from this function have equal
  // reports behind different pointers.
  p.report = std::make_shared<const PivotReport>(small_report());
  p.cache_id = 3;
  return p;
}

// ---- writing ----

TEST(PivotTableJson, DefaultWritesTwentyKeys) {
  // Absent members are written in two ways. last_range and values_position appear as null, while
  // report and cache_id are left out altogether, which is why a default pivot has 20 keys and a
  // full one 22.
  EXPECT_EQ(
      write_text(PivotTable()),
      "{\"id\":0,\"name\":\"PivotTable1\",\"source\":\"\",\"anchor\":{\"row\":0,\"col\":0},\"rows\":[],"
      "\"columns\":[],\"values\":[],\"filters\":[],\"layout\":\"Compact\",\"grand_totals_rows\":true,"
      "\"grand_totals_cols\":true,\"subtotals\":true,\"subtotals_top\":true,\"style\":\"PivotStyleLight16\","
      "\"show_headers\":true,\"enable_show_details\":true,\"last_range\":null,\"calculated_fields\":[],"
      "\"values_on_rows\":false,\"values_position\":null}");
}

TEST(PivotTableJson, NestedRecordsAndEnumerationNames) {
  const PivotTable p = full_pivot();
  const std::string text = write_text(p);
  // Looks for fragments instead of comparing the whole text. The last fragment ends with the
  // closing brace of the pivot, which fixes cache_id as the final key, straight after the report.
  for (const char* part :
       {"{\"source_col\":\"Region\",\"sort\":\"Desc\",\"date_group\":\"None\",\"collapsed_items\":[\"East\","
        "\"Nörth\"]}",
        "{\"source_col\":\"Amount\",\"func\":\"StdDevP\",\"name\":\"Spread\",\"show_as\":"
        "\"PercentOfGrandTotal\","
        "\"number_format\":\"#,##0\"}",
        "\"number_format\":null}", "{\"source_col\":\"Year\",\"selected\":null}",
        "{\"source_col\":\"Rep\",\"selected\":[]}", "\"layout\":\"Tabular\"", "\"func\":\"CountNumbers\"",
        "\"date_group\":\"Quarters\"", "\"name\":\"Sales \\\"by\\\" region\"",
        "\"values_position\":1,\"report\":{\"range\":", "},\"cache_id\":3}"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

// A field's own item order is a key of this program's own: written after
// the others only when there is one, and read back.
TEST(PivotTableJson, AFieldsItemOrderIsWrittenOnlyWhenItHasOne) {
  PivotField field;
  field.source_col = "City";
  field.sort = PivotSort::None;
  // With no item order the key must be missing, not written as an empty list, so fields without
  // one keep the shorter form with four keys.
  core::json::Writer plain(Layout::Compact);
  field.write_json(plain);
  EXPECT_EQ(plain.take(), "{\"source_col\":\"City\",\"sort\":\"None\",\"date_group\":\"None\",\"collapsed_items\":[]}");
  field.item_order = {"Beijing", "S\u00e3o Paulo", "Shanghai"};
  core::json::Writer ordered(Layout::Compact);
  field.write_json(ordered);
  const std::string text = ordered.take();
  EXPECT_EQ(text, "{\"source_col\":\"City\",\"sort\":\"None\",\"date_group\":\"None\",\"collapsed_items\":[],"
                  "\"item_order\":[\"Beijing\",\"S\u00e3o Paulo\",\"Shanghai\"]}");
  // Reading it back shows that the extra key is known to the reader. Unknown keys are skipped
  // without an error, so a reader that missed it would be noticed only by comparing the records.
  const auto back = read_as<PivotField>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), field);
}

TEST(PivotTableJson, RoundTripsInBothLayouts) {
  const PivotTable p = full_pivot();
  for (Layout layout : {Layout::Compact, Layout::Pretty}) {
    const std::string text = write_text(p, layout);
    auto back = read_as<PivotTable>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, p);
    // Checks the filter states one by one, so that a mix-up of no list and an empty list is
    // reported at the filter itself and not just as two unequal pivots.
    EXPECT_FALSE(back->filters[0].selected.has_value());
    ASSERT_TRUE(back->filters[1].selected.has_value());
    EXPECT_TRUE(back->filters[1].selected->empty());
    EXPECT_EQ(write_text(*back, layout), text);
  }
}

TEST(PivotTableJson, AnchorOffTheSheetIsWrittenOnIt) {
  PivotTable p;
  // The row is 5 past the first invalid one and the column is the first invalid one. Both are
  // brought to the last cell of the sheet, so the pivot survives, unlike comments and links off
  // the sheet, which are dropped.
  p.anchor = CellRef{core::kMaxRows + 5, core::kMaxCols};
  auto back = read_as<PivotTable>(write_text(p));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->anchor, (CellRef{core::kLastRow, core::kLastCol}));
}

// ---- reading ----

TEST(PivotTableJson, MissingKeysTakeDefaults) {
  // An empty object and an empty array are both complete pivots: no member is required, and arrays
  // may end early. The records of a report are stricter and refuse an array that is too short.
  for (const char* text : {"{}", "[]"}) {
    auto p = read_as<PivotTable>(text);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(*p, PivotTable()) << text;
  }
  // Unknown keys are passed over with everything nested in them, both before and after a known
  // key.
  auto named = read_as<PivotTable>("{\"note\":{\"a\":[1,{\"b\":null}]},\"name\":\"P9\",\"zz\":[[[]]]}");
  ASSERT_TRUE(named.ok()) << named.error();
  PivotTable expected;
  expected.name = "P9";
  EXPECT_EQ(*named, expected);

  // Two of the field's elements are given by position, and the rest take their defaults.
  auto field = read_as<PivotField>("[\"Region\",\"Desc\"]");
  ASSERT_TRUE(field.ok()) << field.error();
  EXPECT_EQ(*field, (PivotField{"Region", PivotSort::Desc, PivotDateGroup::None, {}}));
  EXPECT_EQ(*read_as<PivotValue>("{}"), PivotValue());
  EXPECT_EQ(*read_as<PivotFilter>("[\"F\"]"), (PivotFilter{"F", std::nullopt}));
  EXPECT_EQ(*read_as<PivotCalcField>("{\"formula\":\"=1\"}"), (PivotCalcField{"", "=1"}));
}

TEST(PivotTableJson, ArrayOfTwentyReadsWithoutReportAndCacheId) {
  auto parsed = core::json::parse(write_text(full_pivot()));
  ASSERT_TRUE(parsed.ok());
  core::json::JsonValue arr = core::json::JsonValue::array();
  // Strips the keys and keeps the order of writing, which is what gives each element its meaning
  // in the array form.
  for (const auto& m : parsed->members()) arr.push_back(m.second);
  ASSERT_EQ(arr.items().size(), 22u);
  auto all = read_as<PivotTable>(core::json::to_string(arr));
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_EQ(*all, full_pivot());

  // Cuts off the last two elements, report and cache_id. The 20th, values_position, is still read,
  // so the array form works without the two optional members at its end.
  arr.items().resize(20);
  auto cut = read_as<PivotTable>(core::json::to_string(arr));
  ASSERT_TRUE(cut.ok()) << cut.error();
  EXPECT_EQ(cut->report, nullptr);
  EXPECT_EQ(cut->cache_id, std::nullopt);
  EXPECT_EQ(cut->values_position, std::optional<std::uint64_t>(1));

  // Resizing back to 22 fills the two places with default values, so the number added next is the
  // 23rd element. An array may be too short but not too long.
  arr.items().resize(22);
  arr.push_back(core::json::JsonValue(1));
  EXPECT_EQ(read_error<PivotTable>(core::json::to_string(arr)), "trailing characters");
}

TEST(PivotTableJson, NullAndMissingReportAndCacheIdAreNone) {
  // For the optional members a null reads the same as a missing key. The error cases below show
  // that other members, such as subtotals, refuse null.
  auto p =
      read_as<PivotTable>("{\"report\":null,\"cache_id\":null,\"values_position\":null,\"last_range\":null}");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(*p, PivotTable());
}

TEST(PivotTableJson, ReadingErrors) {
  // Names of enumeration values must match in case, and the message lists the accepted ones in
  // order, so adding a variant changes the expected text. 4294967296 is 2^32, the first number too
  // large for u32. The last case shows that a report with missing keys is an error for the whole
  // pivot, in contrast to one that reads well but breaks its limits.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"layout\":\"compact\"}",
       "unknown variant `compact`, expected one of `Compact`, `Outline`, `Tabular`"},
      {"{\"name\":\"a\",\"name\":\"a\"}", "duplicate field `name`"},
      {"{\"id\":-1}", "invalid value: integer `-1`, expected u32"},
      {"{\"id\":4294967296}", "invalid value: integer `4294967296`, expected u32"},
      {"{\"id\":1.5}", "invalid type: floating point `1.5`, expected u32"},
      {"{\"cache_id\":4294967296}", "invalid value: integer `4294967296`, expected u32"},
      {"{\"rows\":\"Region\"}", "invalid type: string \"Region\", expected a sequence"},
      {"{\"rows\":[\"Region\"]}", "invalid type: string \"Region\", expected struct PivotField"},
      {"{\"values\":[7]}", "invalid type: integer `7`, expected struct PivotValue"},
      {"{\"filters\":[null]}", "invalid type: null, expected struct PivotFilter"},
      {"{\"calculated_fields\":[true]}", "invalid type: boolean `true`, expected struct PivotCalcField"},
      {"{\"values\":[{\"func\":\"sum\"}]}",
       "unknown variant `sum`, expected one of `Sum`, `Count`, `Average`, `Max`, `Min`, `Product`, "
       "`CountNumbers`, `StdDev`, `StdDevP`, `Var`, `VarP`"},
      {"{\"values\":[{\"show_as\":\"Percent\"}]}",
       "unknown variant `Percent`, expected one of `Normal`, `PercentOfGrandTotal`, `PercentOfColumnTotal`, "
       "`PercentOfRowTotal`, `RunningTotal`, `Rank`"},
      {"{\"rows\":[{\"sort\":\"asc\"}]}", "unknown variant `asc`, expected one of `Asc`, `Desc`, `None`"},
      {"{\"rows\":[{\"date_group\":\"Weeks\"}]}",
       "unknown variant `Weeks`, expected one of `None`, `Years`, `Quarters`, `Months`, `Days`"},
      {"{\"anchor\":\"B2\"}", "invalid type: string \"B2\", expected struct CellRef"},
      {"{\"subtotals\":null}", "invalid type: null, expected a boolean"},
      {"{\"filters\":[{\"selected\":[1]}]}", "invalid type: integer `1`, expected a string"},
      {"{\"values_position\":-1}", "invalid value: integer `-1`, expected u64"},
      {"\"PivotTable1\"", "invalid type: string \"PivotTable1\", expected struct PivotTable"},
      {"{\"report\":{}}", "missing field `range`"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(read_error<PivotTable>(text), message) << text;
}

TEST(PivotTableJson, ReportBreakingItsLimitsIsDropped) {
  // Read: a report that fails its checks is dropped without an error.
  std::string text = write_text(full_pivot());
  const std::string checksum = "\"checksum\":\"" + std::string(64, 'a') + "\"";
  // The new checksum is still a string, so the report can be read and fails only in validate. The
  // pivot loses the report and nothing else: cache_id, which comes after it, keeps its value.
  text.replace(text.find(checksum), checksum.size(), "\"checksum\":\"short\"");
  auto back = read_as<PivotTable>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->report, nullptr);
  EXPECT_EQ(back->cache_id, std::optional<std::uint32_t>(3));

  // Write: such a report is left out, so a malformed item value never makes
  // the text unreadable.
  PivotTable p = full_pivot();
  PivotReport bad = small_report();
  // The array claims 2 × 2 elements but holds none. Array items are refused by validate, so the
  // writer leaves the report out and never has to write this value.
  bad.row_fields[0].items[0].value = Value::from_array(core::Array::unchecked(2, 2, {}));
  p.report = std::make_shared<const PivotReport>(bad);
  const std::string written = write_text(p);
  EXPECT_EQ(written.find("\"report\""), std::string::npos);
  auto again = read_as<PivotTable>(written);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->report, nullptr);
}

// ---- model operations ----

TEST(PivotTable, DefinitionKey) {
  // The key is JSON in two parts, the field lists and then the layout settings. The values
  // position goes in as stored: it stays 4 although the pivot has just one row field.
  PivotTable p;
  p.rows = {PivotField{"R", PivotSort::Asc, PivotDateGroup::None, {}}};
  p.values_position = 4;
  EXPECT_EQ(pivot_definition_key(p),
            "[[[{\"source_col\":\"R\",\"sort\":\"Asc\",\"date_group\":\"None\",\"collapsed_items\":[]}],[],[]"
            ",[],[]],"
            "[\"Compact\",false,4,true,true,true,true,true]]");

  const std::string key = *pivot_definition_key(full_pivot());
  // Changes members that have no effect on the key. One that is added to the key by mistake would
  // make a report count as out of date after, say, a change of name.
  PivotTable same = full_pivot();
  same.id = 99;
  same.name = "Other";
  same.source = "Table1";
  same.anchor = CellRef{0, 0};
  same.style = "PivotStyleDark1";
  same.enable_show_details = true;
  same.last_range.reset();
  same.report.reset();
  same.cache_id.reset();
  EXPECT_EQ(pivot_definition_key(same), key);

  PivotTable moved = full_pivot();
  // Date leaves the end of the rows and joins the columns. No field is added or lost, so the key
  // has to tell the areas apart.
  moved.columns.push_back(moved.rows.back());
  moved.rows.pop_back();
  EXPECT_NE(pivot_definition_key(moved), key);

  // An unset position and position 0 must give different keys.
  PivotTable none = p;
  none.values_position.reset();
  PivotTable zero = p;
  zero.values_position = 0;
  EXPECT_NE(pivot_definition_key(none), pivot_definition_key(zero));
}

TEST(PivotTable, ValuesPosition) {
  PivotTable p;
  // With two row fields the result lies between 0 and 2. An unset position means the end, 2, and a
  // stored one beyond it is lowered: 5 gives 2, while 1 stays.
  p.rows.resize(2);
  EXPECT_EQ(p.effective_values_position(), 2u);
  p.values_position = 5;
  EXPECT_EQ(p.effective_values_position(), 2u);
  p.values_position = 1;
  EXPECT_EQ(p.effective_values_position(), 1u);
  // The largest possible value must also give 2, so the limit has to be applied before any
  // addition or narrowing that could wrap it round to a small number.
  p.values_position = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(p.effective_values_position(), 2u);
}

TEST(PivotTable, NewIdsAndNames) {
  Workbook wb;
  EXPECT_EQ(next_pivot_id(wb).value(), 1u);
  EXPECT_EQ(unused_pivot_name(wb), "PivotTable1");

  PivotTable p;
  // Names count as taken whatever their case and on whichever sheet they are: pivottable1 and
  // PIVOTTABLE2 leave PivotTable3 as the first one free. The next id is one above the highest in
  // use, 4 + 1 = 5, although 1 and 3 are unused.
  p.id = 4;
  p.name = "pivottable1";
  wb.sheet_mut(0)->pivots.push_back(p);
  Sheet other = Sheet::new_named("Other");
  p.id = 2;
  p.name = "PIVOTTABLE2";
  other.pivots.push_back(p);
  wb.push_sheet(other);
  EXPECT_EQ(next_pivot_id(wb).value(), 5u);
  EXPECT_EQ(unused_pivot_name(wb), "PivotTable3");

  // Tables and pivots draw on the same ids, so a table with id 11 moves the next pivot id to 12.
  Table t;
  t.id = 11;
  wb.sheet_mut(1)->tables.push_back(t);
  EXPECT_EQ(next_pivot_id(wb).value(), 12u);

  wb.sheet_mut(0)->pivots[0].id = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(next_pivot_id(wb).value(), std::numeric_limits<std::uint32_t>::max());
  wb.sheet_mut(1)->tables[0].id = std::numeric_limits<std::uint32_t>::max();
  EXPECT_FALSE(next_pivot_id(wb).ok());
}

TEST(PivotTable, ReportsCompareByContent) {
  PivotTable a = full_pivot();
  PivotTable b = full_pivot();
  // Compares the pointers, which differ because each call builds its own report. The next line
  // compares the pivots, and there the contents of the reports decide.
  EXPECT_NE(a.report, b.report);
  EXPECT_EQ(a, b);
  PivotReport changed = small_report();
  changed.definition = "x";
  b.report = std::make_shared<const PivotReport>(changed);
  EXPECT_NE(a, b);
  // One pivot with a report and one without are unequal, so the comparison has to deal with a null
  // pointer before it looks at the contents.
  b.report.reset();
  EXPECT_NE(a, b);
}

TEST(PivotTable, OoxmlNames) {
  // The OOXML names differ from those in the JSON form, and each must lead back to the same
  // function.
  const std::pair<PivotFunc, const char*> funcs[] = {{PivotFunc::Sum, "sum"},
                                                     {PivotFunc::CountNumbers, "countNums"},
                                                     {PivotFunc::StdDevP, "stdDevp"},
                                                     {PivotFunc::VarP, "varp"},
                                                     {PivotFunc::Product, "product"}};
  for (const auto& [f, name] : funcs) {
    EXPECT_EQ(ooxml_name(f), name);
    EXPECT_EQ(pivot_func_from_ooxml(name), f);
  }
  // OOXML names match only in their exact case. "Sum" is the JSON name and is refused here, just
  // as "sum" is refused there.
  EXPECT_EQ(pivot_func_from_ooxml("Sum"), std::nullopt);
  EXPECT_EQ(ooxml_name(PivotShowAs::PercentOfGrandTotal), "percentOfTotal");
  EXPECT_EQ(pivot_show_as_from_ooxml("rankDescending"), PivotShowAs::Rank);
  // Only the full name rankDescending stands for Rank; the shorter word gives no result.
  EXPECT_EQ(pivot_show_as_from_ooxml("rank"), std::nullopt);
}

// ---- the family's fixture ----

Style bold_red() {
  Style s;
  s.font.bold = true;
  s.font.color = Color::rgb(0xC0, 0, 0);
  return s;
}

// Builds the workbook that the fixture file holds in written form. Any change here, even in the
// order of the rules, changes the bytes, so the file has to be changed with it.
Workbook build_features_sample() {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.set_cell(0, 0, Cell::from_value(Value::number(12.5)));

  // Appends in call order and takes the priority as given, so order in the list and priority are
  // independent of each other.
  auto add_cf = [&](RangeRef range, CfRule rule, std::uint32_t priority, bool stop) {
    s.cond_formats.push_back(CondFormat{{range}, std::move(rule), priority, stop});
  };
  const RangeRef a = RangeRef::make(1, 0, 9, 2);
  add_cf(a, cf::CellIs{CfOperator::Between, "1", "10", bold_red()}, 1, true);
  add_cf(a, cf::CellIs{CfOperator::Greater, "$A$1", std::nullopt, Style()}, 2, false);
  add_cf(a, cf::Expression{"MOD(ROW(),2)=0", bold_red()}, 3, false);
  add_cf(a, cf::ContainsText{"a\"b*", Style()}, 4, false);
  add_cf(a, cf::Blanks{bold_red()}, 5, false);
  add_cf(a, cf::Top10{true, true, 15, Style()}, 6, false);
  // Has the same priority, 6, as the rule before it. Equal priorities must survive the round trip
  // without being renumbered.
  add_cf(a, cf::AboveAverage{true, false, 2, Style()}, 6, false);
  add_cf(a, cf::TimePeriod{"last7Days", Style()}, 7, false);
  // The three points use different kinds of colour, fixed, theme with a tint and automatic, so
  // that each written form is covered.
  add_cf(a,
         cf::ColorScale{{{CfValueKind::min(), Color::rgb(0xF8, 0x69, 0x6B)},
                         {CfValueKind::percentile(50), Color::theme(4, -250)},
                         {CfValueKind::max(), Color::automatic()}}},
         8, false);
  add_cf(a, cf::DataBar{CfValueKind::num(0), CfValueKind::from_formula("$B$1"), Color(), false, true}, 9,
         false);
  // Four limits divide the values into five groups, one for each icon of the set: below 20, 20 to
  // 40, 40 to 60, 60 to 80 and above.
  add_cf(RangeRef::make(0, 5, 3, 5),
         cf::IconSet{"5Quarters",
                     {CfValueKind::percent(20), CfValueKind::percent(40), CfValueKind::percent(60),
                      CfValueKind::percent(80)},
                     true,
                     false},
         10, false);

  Validation list;
  list.ranges = {RangeRef::make(1, 3, 20, 3)};
  list.kind = ValidationKind::List;
  // The inner quotes are part of the formula: it is a literal list and not a reference to cells.
  list.f1 = "\"Yes,No\"";
  list.input_title = "Pick";
  list.input_message = "Yes or no";
  list.error_style = ErrorStyle::Warning;
  s.validations.push_back(list);
  Validation whole;
  // Two separate ranges under one rule, and an operator that uses both formulas.
  whole.ranges = {RangeRef::make(1, 4, 1, 4), RangeRef::make(3, 4, 5, 4)};
  whole.kind = ValidationKind::Whole;
  whole.op = CfOperator::NotBetween;
  whole.f1 = "0";
  whole.f2 = "$A$1*2";
  whole.allow_blank = false;
  whole.in_cell_dropdown = false;
  whole.error_title = "Out of range";
  // The line break must be escaped in the JSON string and come back as a line break.
  whole.error_message = "Line one\nline two";
  whole.show_error = false;
  s.validations.push_back(whole);

  s.comments[CellRef{1, 1}] = Comment::note("Ann", "Check this");
  s.comments[CellRef{1, 1}].visible = true;
  Comment thread = Comment::thread("Bo", "Why?");
  thread.replies = {{"Cy", "Because"}, {"Bo", "Thanks \u263A"}};
  thread.resolved = true;
  // Two dates, the first of them empty, for an opening text with two replies. The list has to come
  // back as it is, with its empty entry and its own length.
  thread.dates = {"", "2024-03-01T10:00:00.00"};
  s.comments[CellRef{30, 27}] = thread;

  s.hyperlinks[CellRef{0, 3}] = Hyperlink{"https://example.com/a?b=1", "Example", true};
  s.hyperlinks[CellRef{2, 0}] = Hyperlink{"#Sheet1!A1", std::nullopt, false};

  // The first pivot carries a report and a cache id and the second has neither, so the fixture
  // holds both the 22-key and the 20-key form.
  s.pivots.push_back(full_pivot());
  PivotTable plain;
  plain.id = 8;
  plain.name = "PivotTable2";
  s.pivots.push_back(plain);
  return wb;
}

// The folder comes from a macro that the build has to define.
std::string fixture_path() { return std::string(YXO_FIXTURES_DIR) + "/model/features_pivots_cf.json"; }

std::string read_file(const std::string& path) {
  // Binary mode keeps line ends as they are in the file. Translating them on some platforms would
  // break the comparison byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // If the file can't be opened, the result is an empty string and no error is raised here. The
  // test asserts that the text is not empty and prints the path.
  ss << in.rdbuf();
  return ss.str();
}

TEST(PivotsCfFixture, RoundTripsByteForByte) {
  const Workbook sample = build_features_sample();
  const std::string fixture = read_file(fixture_path());
  ASSERT_FALSE(fixture.empty()) << fixture_path();
  EXPECT_EQ(sample.to_json_bytes(), fixture);

  // Comparing the records shows that nothing was lost in reading, and writing once more shows that
  // a workbook from a file gives the same bytes as one built in memory.
  auto read = Workbook::from_json_bytes(fixture);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(*read == sample);
  EXPECT_EQ(read->to_json_bytes(), fixture);
}

TEST(PivotsCfFixture, CompactLayoutRoundTrips) {
  // Goes through write_json and read_document directly, which lets the test choose the layout
  // itself.
  core::json::Writer w(Layout::Compact);
  build_features_sample().write_json(w);
  const std::string text = w.take();
  auto read = core::json::read_document(text, [](core::json::Source& s) { return Workbook::read_json(s); });
  ASSERT_TRUE(read.ok()) << read.error();
  core::json::Writer again(Layout::Compact);
  read->write_json(again);
  EXPECT_EQ(again.str(), text);
}

TEST(PivotsCfFixture, OffSheetCommentAndLinkPositionsAreLeftOut) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  // Rows and columns count from zero, so kMaxRows and kMaxCols are the first positions off the
  // sheet. The link at {0, 0} is there to show that one bad entry is dropped alone and does not
  // take the rest of the map with it.
  s.comments[CellRef{core::kMaxRows, 0}] = Comment::note("a", "b");
  s.hyperlinks[CellRef{0, core::kMaxCols}] = Hyperlink{"x", std::nullopt, false};
  s.hyperlinks[CellRef{0, 0}] = Hyperlink{"y", std::nullopt, false};
  auto read = Workbook::from_json_bytes(wb.to_json_bytes());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->sheet(0)->comments.empty());
  ASSERT_EQ(read->sheet(0)->hyperlinks.size(), 1u);
  EXPECT_EQ(read->sheet(0)->hyperlinks.begin()->second.target, "y");
}

}  // namespace
}  // namespace pivot_table_test
}  // namespace tabloom::model
