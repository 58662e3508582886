// Pivot report records: the limits of validate, the currency test against a
// workbook, the GETPIVOTDATA lookup, the JSON form with its reading errors
// and the compact text kept in OOXML files.
#include "model/pivot_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "model/pivot_source.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

#include "record_test_util.h"

namespace tabloom::model {
namespace pivot_report_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

// Compact is the default because the tests that compare whole strings and the OOXML tests expect
// text without line breaks; the round-trip test passes Pretty as well.
std::string write_text(const PivotReport& r, core::json::Layout layout = core::json::Layout::Compact) {
  core::json::Writer w(layout);
  r.write_json(w);
  return w.take();
}

// Hands back the Result untouched, so a caller can check either the record or the error. Callers
// that expect success assert ok() before they dereference it.
core::Result<PivotReport> read_text(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& s) { return PivotReport::read_json(s); });
}

// The reading error without its position.
std::string read_error(std::string_view text) {
  // A text that reads without error gives the word "ok", so an error case that wrongly succeeds
  // fails its comparison with a clear message instead of asking a good result for its error.
  auto r = read_text(text);
  if (r.ok()) return "ok";
  return record_testing::without_position(r.error());
}

// Row and col are offsets inside the range, not sheet positions. Bits run row by row, lowest bit
// first in each byte: in a range 4 columns wide, row 3 and column 2 give i = 14, which is bit 6 of
// byte 1. The bitmap must already have its full size, since nothing here grows it or checks the
// index.
void set_bit(PivotReport& r, std::uint64_t row, std::uint64_t col) {
  const std::uint64_t i = row * r.range.col_count() + col;
  r.present[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
}

ReportItem item(Value v, std::string label) { return ReportItem{std::move(v), std::move(label)}; }

// A report over B2:E7. Rows: East subtotal, East/Oslo, West subtotal,
// West/Rome, grand total. Columns: 2023, 2024, grand total. Every
// intersection holds data but West × 2024.
PivotReport sample_report() {
  PivotReport r;
  // Positions count from zero and both ends belong to the range, so this is 6 rows by 4 columns,
  // 24 cells.
  r.range = RangeRef::make(1, 1, 6, 4);
  // The constant has to be 64 characters long for the sample to pass validate, which refuses 63
  // and 65.
  r.checksum = std::string(kUnplacedReportChecksum);
  // The order of the fields and of their items matters, because axis paths refer to them by index.
  // Path {1, 1} takes item 1 of Region, West, and then item 1 of City, Rome.
  r.row_fields = {
      ReportField{"Region", {item(Value::text("East"), "East"), item(Value::text("West"), "West")}},
      ReportField{"City", {item(Value::text("Oslo"), "Oslo"), item(Value::text("Rome"), "Rome")}}};
  r.column_fields = {
      ReportField{"Year", {item(Value::number(2023), "2023"), item(Value::number(2024), "2024")}}};
  r.values = {ReportValue{"Amount", "Sum of Amount"}};
  // The length of a path tells the level: one index is a Region subtotal, two are a City inside a
  // Region, and an empty path is the grand total. Offsets start at 1 because offset 0 of the range
  // holds no data row.
  r.rows = {ReportAxis{1, {0}, std::nullopt}, ReportAxis{2, {0, 0}, std::nullopt},
            ReportAxis{3, {1}, std::nullopt}, ReportAxis{4, {1, 1}, std::nullopt},
            ReportAxis{5, {}, std::nullopt}};
  r.columns = {ReportAxis{1, {0}, std::nullopt}, ReportAxis{2, {1}, std::nullopt},
               ReportAxis{3, {}, std::nullopt}};
  // Rounds up to whole bytes, here (24 + 7) / 8 = 3, and has to come before the first set_bit
  // call.
  r.present.assign((r.range.cell_count() + 7) / 8, 0);
  // Sets 14 of the 24 bits: 5 × 3 intersections less the one at offsets 3 and 2. Row 0 and column
  // 0 of the range keep clear bits, as they hold no data.
  for (std::uint64_t row = 1; row <= 5; ++row)
    for (std::uint64_t col = 1; col <= 3; ++col)
      if (!(row == 3 && col == 2)) set_bit(r, row, col);
  // Product shows a single item, while Channel has no item, which stands for a filter that shows
  // all. The lookup cases rely on having one of each.
  r.page_filters = {{"Product", item(Value::text("Apples"), "Apples")}, {"Channel", std::nullopt}};
  return r;
}

// ---- validate ----

TEST(PivotReportValidate, SampleIsValid) { EXPECT_TRUE(sample_report().validate()); }

// A report with only a range and a bitmap of the right size.
PivotReport bare(RangeRef range) {
  // Starting point for tests that break one rule at a time. The letter x is no hexadecimal digit,
  // so the cases expected to pass also show that validate does not look at the characters of the
  // checksum, although it does check their number.
  PivotReport r;
  r.range = range;
  r.checksum = std::string(64, 'x');
  r.present.assign((range.cell_count() + 7) / 8, 0);
  return r;
}

TEST(PivotReportValidate, RangeAndCellLimits) {
  // Both ends count, so 0 to 1999 by 0 to 999 is 2000 × 1000 cells. The next line has 3 × 666,667,
  // one cell more.
  EXPECT_TRUE(bare(RangeRef::make(0, 0, 1999, 999)).validate());    // 2,000,000 cells
  EXPECT_FALSE(bare(RangeRef::make(0, 0, 2, 666'666)).validate());  // 2,000,001 cells
  EXPECT_TRUE(bare(RangeRef::make(core::kLastRow, 0, core::kLastRow, 0)).validate());
  // Begins as a valid single cell and then gets its rows changed directly. Start and end move
  // together, so the range still counts one cell, the one-byte bitmap still fits, and the row past
  // the sheet is the only rule broken.
  PivotReport past = bare(RangeRef::make(0, 0, 0, 0));
  past.range.end.row = core::kMaxRows;
  past.range.start.row = core::kMaxRows;
  EXPECT_FALSE(past.validate());
  PivotReport reversed = bare(RangeRef::make(0, 0, 0, 0));
  reversed.range.start.col = 3;  // start after end
  EXPECT_FALSE(reversed.validate());
}

TEST(PivotReportValidate, CountLimits) {
  // The change is a plain function pointer, so the lambdas in the table can't capture anything.
  // Each gets a report of its own and must make it differ in the one respect the case is about.
  struct Case {
    const char* what;
    void (*change)(PivotReport&);
    bool valid;
  };
  const Case cases[] = {
      {"256 values", [](PivotReport& r) { r.values.resize(256); }, true},
      {"257 values", [](PivotReport& r) { r.values.resize(257); }, false},
      {"32 axis fields",
       [](PivotReport& r) {
         // The limit of 32 is for row and column fields together: 20 + 12 passes and 20 + 13 does
         // not, though neither list is over 32 by itself.
         r.row_fields.resize(20);
         r.column_fields.resize(12);
       },
       true},
      {"33 axis fields",
       [](PivotReport& r) {
         r.row_fields.resize(20);
         r.column_fields.resize(13);
       },
       false},
      {"checksum of 63", [](PivotReport& r) { r.checksum.pop_back(); }, false},
      {"checksum of 65", [](PivotReport& r) { r.checksum.push_back('0'); }, false},
      {"definition at limit", [](PivotReport& r) { r.definition.assign(kMaxReportDefinitionBytes, 'a'); },
       true},
      {"definition past limit",
       [](PivotReport& r) { r.definition.assign(kMaxReportDefinitionBytes + 1, 'a'); }, false},
      {"present one byte short", [](PivotReport& r) { r.present.pop_back(); }, false},
      {"present one byte long", [](PivotReport& r) { r.present.push_back(0); }, false},
      {"array item",
       [](PivotReport& r) {
         // An item value has to be a single value. An array is refused even when it holds just one
         // number.
         r.page_filters = {{"P", item(Value::from_array(core::Array::from_value(Value::number(1))), "x")}};
       },
       false},
      {"row offset at height",
       [](PivotReport& r) {
         // The range has 3 rows, so the offsets 0 to 2 are valid and 3 is the first one outside.
         r.rows = {ReportAxis{3, {}, std::nullopt}};
       },
       false},
      {"column offset at width",
       [](PivotReport& r) {
         r.columns = {ReportAxis{3, {}, std::nullopt}};
       },
       false},
      {"path past fields",
       [](PivotReport& r) {
         // The path is one level deep while the report has no row fields, so there is no item list
         // its index could refer to.
         r.rows = {ReportAxis{0, {0}, std::nullopt}};
       },
       false},
      {"value field past values",
       [](PivotReport& r) {
         // Index 0 is already out of bounds here, because a bare report has an empty values list.
         r.rows = {ReportAxis{0, {}, 0}};
       },
       false},
      {"path index past items",
       [](PivotReport& r) {
         // The field has a single item, so 0 is the only index a path may hold for it.
         r.row_fields = {ReportField{"F", {item(Value(), "")}}};
         r.rows = {ReportAxis{0, {1}, std::nullopt}};
       },
       false},
  };
  for (const Case& c : cases) {
    // A new 3 × 3 report for each case keeps one change from leaking into the next. Its 9 cells
    // need 2 bitmap bytes, which the cases one byte short and one byte long start from.
    PivotReport r = bare(RangeRef::make(0, 0, 2, 2));
    c.change(r);
    EXPECT_EQ(r.validate(), c.valid) << c.what;
  }
}

TEST(PivotReportValidate, NineCellsNeedTwoBytes) {
  PivotReport r = bare(RangeRef::make(0, 0, 0, 8));
  EXPECT_EQ(r.present.size(), 2u);
  EXPECT_TRUE(r.validate());
}

TEST(PivotReportValidate, EntryAndByteTotalsAtTheirLimits) {
  // entries: 2 rows + items + path elements; 249,996 items and 2 paths of 1.
  PivotReport r = bare(RangeRef::make(0, 0, 1, 0));
  r.row_fields = {ReportField{"", std::vector<ReportItem>(kMaxReportEntries - 4)}};
  // Fills the entry limit exactly: 249,996 items, 2 rows and 2 path elements make 250,000. The
  // third row added below has an empty path and so counts as one entry, which takes the total to
  // 250,001.
  r.rows = {ReportAxis{0, {0}, std::nullopt}, ReportAxis{1, {0}, std::nullopt}};
  EXPECT_TRUE(r.validate());
  r.rows.push_back(ReportAxis{1, {}, std::nullopt});
  EXPECT_FALSE(r.validate());

  // bytes: a 20-byte text item costs 20, a number 16.
  PivotReport b = bare(RangeRef::make(0, 0, 0, 0));
  b.page_filters = {{"", item(Value::text(std::string(20, 'x')), "")}, {"", item(Value::number(1), "")}};
  b.definition.assign(kMaxReportDefinitionBytes, 'd');
  // The source string takes up what is left after the definition and the 36 bytes of the two
  // filter items (20 + 16). Filter names and item labels are empty so that they add nothing. A
  // caption of one character is then enough to go over the limit.
  b.values = {ReportValue{std::string(kMaxReportBytes - kMaxReportDefinitionBytes - 36, 's'), ""}};
  EXPECT_TRUE(b.validate());
  b.values[0].caption = "c";
  EXPECT_FALSE(b.validate());
}

// ---- lookups ----

struct LookupCase {
  // One question to the sample report. An empty cell means that the lookup has to find nothing.
  const char* what;
  std::string data_field;
  std::vector<PivotLookupPair> pairs;
  std::optional<CellRef> cell;
};

TEST(PivotReportLookup, FindDataCell) {
  // Expected cells are sheet positions: the range start plus the axis offsets. The grand totals
  // lie at offsets 5 and 3, and with the start at row 1, column 1 this gives {6, 4}.
  const PivotReport r = sample_report();
  auto t = [](const char* s) { return Value::text(s); };
  // The pairs together have to name the whole path of a row and of a column, in any order; an axis
  // that no pair mentions falls to its grand total. City alone matches no row, because Oslo exists
  // only beneath East. A page filter pair selects no row or column: it must agree with the item
  // shown, or the lookup finds nothing. Names and text items match in any case.
  const LookupCase cases[] = {
      {"grand total", "Sum of Amount", {}, CellRef{6, 4}},
      {"by source, any case", "AMOUNT", {{"region", t("east")}}, CellRef{2, 4}},
      {"region and year",
       "Sum of Amount",
       {{"Region", t("East")}, {"Year", Value::number(2024)}},
       CellRef{2, 3}},
      {"year by its label", "Sum of Amount", {{"Region", t("East")}, {"Year", t("2024")}}, CellRef{2, 3}},
      {"inner and outer", "Sum of Amount", {{"City", t("Oslo")}, {"Region", t("East")}}, CellRef{3, 4}},
      {"inner without outer", "Sum of Amount", {{"City", t("Oslo")}}, std::nullopt},
      {"empty intersection",
       "Sum of Amount",
       {{"Region", t("West")}, {"Year", Value::number(2024)}},
       std::nullopt},
      {"field named twice", "Sum of Amount", {{"Region", t("East")}, {"REGION", t("East")}}, std::nullopt},
      {"page filter item", "Sum of Amount", {{"product", t("APPLES")}}, CellRef{6, 4}},
      {"page filter other item", "Sum of Amount", {{"Product", t("Pears")}}, std::nullopt},
      {"page filter showing all", "Sum of Amount", {{"Channel", t("Web")}}, std::nullopt},
      {"unknown field", "Sum of Amount", {{"Colour", t("Red")}}, std::nullopt},
      {"unknown data field", "Count of Amount", {}, std::nullopt},
      {"unknown item", "Sum of Amount", {{"Region", t("North")}}, std::nullopt},
  };
  for (const LookupCase& c : cases) EXPECT_EQ(r.find_data_cell(c.data_field, c.pairs), c.cell) << c.what;
}

TEST(PivotReportLookup, CaptionMatchWinsOverSourceMatch) {
  PivotReport r = bare(RangeRef::make(0, 0, 0, 1));
  // The two values have source and caption crossed, so either word matches one value by its source
  // and the other by its caption. "sales" has to pick value 1, whose column is at offset 1, and
  // "TOTAL" value 0 at offset 0.
  r.values = {ReportValue{"Sales", "Total"}, ReportValue{"Total", "Sales"}};
  r.rows = {ReportAxis{0, {}, std::nullopt}};
  r.columns = {ReportAxis{0, {}, 0}, ReportAxis{1, {}, 1}};
  // Marks both cells of the 1 × 2 range as holding data, so a wrong answer can come only from the
  // choice of the value field.
  r.present = {0b11};
  ASSERT_TRUE(r.validate());
  EXPECT_EQ(r.find_data_cell("sales", {}), (CellRef{0, 1}));
  EXPECT_EQ(r.find_data_cell("TOTAL", {}), (CellRef{0, 0}));
}

TEST(PivotReportLookup, CellPositionChecksBitmapAndRange) {
  const PivotReport r = sample_report();
  // Offsets 1 and 1 added to the range start of row 1, column 1.
  EXPECT_EQ(r.cell_position(r.rows[0], r.columns[0]), (CellRef{2, 2}));
  EXPECT_EQ(r.cell_position(r.rows[2], r.columns[1]), std::nullopt);  // bit clear
  const ReportAxis far{5'000'000, {}, std::nullopt};
  EXPECT_EQ(r.cell_position(far, r.columns[0]), std::nullopt);
  // With a width of 4, row offset 1 and column offset 5 give bit 9, which belongs to row 2, column
  // 1 and is set. The column has to be compared with the width before the bitmap is read, or the
  // lookup would return a cell to the right of the range.
  const ReportAxis wide{5, {}, std::nullopt};  // past the width: a set bit of the next row, outside the range
  EXPECT_EQ(r.cell_position(r.rows[0], wide), std::nullopt);
}

TEST(PivotReportLookup, UnvalidatedReportNeverIndexesPastItsLists) {
  PivotReport r = sample_report();
  // Two of the rows point to item 7 of a list that has two items, and one of these also names
  // value field 99. A lookup must pass over such rows and still reach the third, whose path {0} is
  // East.
  r.rows = {ReportAxis{1, {7}, 99}, ReportAxis{2, {7}, std::nullopt}, ReportAxis{3, {0}, std::nullopt}};
  r.row_fields.resize(1);
  r.columns = {ReportAxis{900, {}, std::nullopt}};
  ASSERT_FALSE(r.validate());
  const std::vector<PivotLookupPair> east{{"Region", Value::text("East")}};
  EXPECT_EQ(r.find_data_cell("Sum of Amount", east), std::nullopt);  // column offset past the range
  // With a column inside the range again, the third row is found: offsets 3 and 1 give bit 13,
  // which is set, and cell {4, 2}.
  r.columns = {ReportAxis{1, {}, std::nullopt}};
  EXPECT_EQ(r.find_data_cell("Sum of Amount", east), (CellRef{4, 2}));
  // The range is unchanged but the bitmap has no bytes left, so a bit beyond its end has to count
  // as clear and must not be read.
  r.present.clear();
  EXPECT_EQ(r.find_data_cell("Sum of Amount", east), std::nullopt);
}

// ---- currency ----

class PivotReportCurrent : public ::testing::Test {
 protected:
  // Builds a pivot and a report that agree with each other. The order matters: the definition key
  // is taken once the pivot's fields are set, and the checksum once the cells are filled, since
  // later changes to either would leave the report out of date from the start.
  void SetUp() override {
    Sheet* s = wb.sheet_mut(0);
    s->set_cell(1, 1, Cell::from_value(Value::text("Total")));
    s->set_cell(1, 2, Cell::from_value(Value::number(42)));
    pivot.rows.resize(1);
    pivot.rows[0].source_col = "Region";
    pivot.values.resize(1);
    pivot.values[0].source_col = "Amount";
    pivot.last_range = RangeRef::make(1, 1, 1, 2);
    report = bare(*pivot.last_range);
    report.definition = *pivot_definition_key(pivot);
    // The checksum covers the report's range on sheet 0, so the cells set above are part of it.
    report.checksum = *pivot_source_checksum(WorkbookPivotSource(wb), 0, report.range);
  }
  Workbook wb;
  PivotTable pivot;
  PivotReport report;
};

TEST_F(PivotReportCurrent, CurrentUntilAnythingChanges) {
  EXPECT_TRUE(report.is_current(wb, 0, pivot));
  EXPECT_FALSE(report.is_current(wb, 1, pivot));  // no such sheet

  // Style and name have no part in the definition key, so changing them leaves the report current.
  PivotTable restyled = pivot;
  restyled.style = "PivotStyleMedium9";
  restyled.name = "Other";
  EXPECT_TRUE(report.is_current(wb, 0, restyled));

  // Region goes from the rows to the columns. The fields are the same, but the definition key
  // depends on the area they are in.
  PivotTable moved = pivot;
  moved.columns = moved.rows;
  moved.rows.clear();
  EXPECT_FALSE(report.is_current(wb, 0, moved));

  // The pivot's last range must equal the range of the report. A range one column wider and no
  // range at all both make the report out of date.
  PivotTable elsewhere = pivot;
  elsewhere.last_range = RangeRef::make(1, 1, 1, 3);
  EXPECT_FALSE(report.is_current(wb, 0, elsewhere));
  elsewhere.last_range.reset();
  EXPECT_FALSE(report.is_current(wb, 0, elsewhere));

  // Definition, range and checksum still agree here, but a report that fails validate is not
  // current either.
  PivotReport broken = report;
  broken.present.push_back(0);
  EXPECT_FALSE(broken.is_current(wb, 0, pivot));

  // Comes last because it changes the workbook that the checks above share. The cell is inside the
  // report's range, so the checksum no longer agrees.
  wb.sheet_mut(0)->set_cell(1, 2, Cell::from_value(Value::number(43)));
  EXPECT_FALSE(report.is_current(wb, 0, pivot));
}

// ---- JSON ----

TEST(PivotReportJson, KeysInOrderAndPresentAsBase64) {
  PivotReport r = bare(RangeRef::make(0, 0, 0, 8));
  r.checksum = std::string(64, '0');
  // Bits 0, 6 and 8 are set. The bytes 41 and 01 encode to QQE= in base64, and the second byte is
  // needed for the ninth cell.
  r.present = {0x41, 0x01};
  r.rows = {ReportAxis{0, {}, std::nullopt}};
  r.columns = {ReportAxis{8, {0}, 0}};
  r.column_fields = {ReportField{"Y", {item(Value::number(2), "2")}}};
  r.values = {ReportValue{"A", "Sum of A"}};
  r.page_filters = {{"P", std::nullopt}, {"Q", item(Value::boolean(true), "TRUE")}};
  // The whole text is compared, so the order of the keys is fixed as well. An absent value field
  // or filter item is written as null, a number value keeps its decimal part while offsets and
  // indexes stay integers, and each page filter is an array of two.
  EXPECT_EQ(write_text(r),
            "{\"range\":{\"start\":{\"row\":0,\"col\":0},\"end\":{\"row\":0,\"col\":8}},\"definition\":\"\","
            "\"checksum\":\"" +
                std::string(64, '0') +
                "\",\"rows\":[{\"offset\":0,\"path\":[],\"value_field\":null}],"
                "\"columns\":[{\"offset\":8,\"path\":[0],\"value_field\":0}],\"row_fields\":[],"
                "\"column_fields\":[{\"name\":\"Y\",\"items\":[{\"value\":{\"t\":\"Number\",\"v\":2.0},"
                "\"label\":\"2\"}]}],"
                "\"values\":[{\"source\":\"A\",\"caption\":\"Sum of A\"}],\"present\":\"QQE=\","
                "\"page_filters\":[[\"P\",null],[\"Q\",{\"value\":{\"t\":\"Bool\",\"v\":true},\"label\":"
                "\"TRUE\"}]]}");
}

TEST(PivotReportJson, RoundTripsInBothLayouts) {
  const PivotReport r = sample_report();
  for (auto layout : {core::json::Layout::Compact, core::json::Layout::Pretty}) {
    const std::string text = write_text(r, layout);
    auto back = read_text(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, r);
    // Equal records alone would not show a change in the written form, so the text of the record
    // read back is compared too.
    EXPECT_EQ(write_text(*back, layout), text);
  }
}

TEST(PivotReportJson, ArrayFormReadsLikeObjectForm) {
  auto parsed = core::json::parse(write_text(sample_report()));
  ASSERT_TRUE(parsed.ok());
  core::json::JsonValue arr = core::json::JsonValue::array();
  // Takes the member values without their keys, in the order in which they were written. The array
  // form depends on position, so moving a key in the writer would also change what this form
  // means.
  for (const auto& m : parsed->members()) arr.push_back(m.second);
  auto back = read_text(core::json::to_string(arr));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, sample_report());
}

TEST(PivotReportJson, ReadingErrors) {
  const std::string valid = write_text(bare(RangeRef::make(0, 0, 0, 0)));
  // Replaces one member of a valid text. The new value must itself be proper JSON, because the
  // parse result is dereferenced unchecked.
  auto with = [&](std::string_view key, std::string_view value) {
    auto v = core::json::parse(valid);
    v->set(std::string(key), *core::json::parse(value));
    return core::json::to_string(*v);
  };
  auto without = [&](std::string_view key) {
    auto v = core::json::parse(valid);
    std::erase_if(v->members(), [&](const auto& m) { return m.first == key; });
    return core::json::to_string(*v);
  };
  // The messages include field and type names, so renaming a record or adding a member changes the
  // expected text. An axis in array form needs all 3 elements, although its object form may leave
  // out value_field, as the next test shows.
  const std::pair<std::string, std::string> cases[] = {
      {without("range"), "missing field `range`"},
      {without("page_filters"), "missing field `page_filters`"},
      {with("present", "\"QQ*=\""), "invalid base64"},
      {with("rows", "[{\"path\":[],\"value_field\":null}]"), "missing field `offset`"},
      {with("rows", "[[0,[]]]"), "invalid length 2, expected struct ReportAxis with 3 elements"},
      {with("rows", "[{\"offset\":-1,\"path\":[]}]"), "invalid value: integer `-1`, expected u32"},
      {with("row_fields", "[[\"F\"]]"), "invalid length 1, expected struct ReportField with 2 elements"},
      {with("row_fields", "[{\"name\":\"F\",\"items\":[[]]}]"),
       "invalid length 0, expected struct ReportItem with 2 elements"},
      {with("values", "[{\"source\":\"a\"}]"), "missing field `caption`"},
      {with("page_filters", "[[\"P\"]]"), "invalid length 1, expected a tuple of size 2"},
      {with("page_filters", "[[\"P\",null,1]]"), "trailing characters"},
      {with("page_filters", "[{\"P\":null}]"), "invalid type: map, expected a tuple of size 2"},
      {"[]", "invalid length 0, expected struct PivotReport with 10 elements"},
      {"\"report\"", "invalid type: string \"report\", expected struct PivotReport"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(read_error(text), message) << text;

  // Made by cutting off the closing brace and appending the key a second time. The repeated key is
  // the error, whatever its value.
  const std::string twice = valid.substr(0, valid.size() - 1) + ",\"checksum\":\"\"}";
  EXPECT_EQ(read_error(twice), "duplicate field `checksum`");
}

TEST(PivotReportJson, AxisWithoutValueFieldAndUnknownDeepKeys) {
  auto axis = core::json::read_document("{\"offset\":3,\"path\":[1,2]}",
                                        [](core::json::Source& s) { return ReportAxis::read_json(s); });
  ASSERT_TRUE(axis.ok()) << axis.error();
  EXPECT_EQ(*axis, (ReportAxis{3, {1, 2}, std::nullopt}));

  // Lists nested 5000 deep under an unknown key have to be skipped without meeting the nesting
  // limit that applies to item values in the next test. Dropping the first character of the text
  // removes its opening brace, so the note becomes the first member.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const std::string text = write_text(sample_report());
  auto back = read_text("{\"note\":" + deep + "," + text.substr(1));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, sample_report());
}

TEST(PivotReportJson, ItemValueNestedPastTheLimitIsRefused) {
  std::string value = "[\"Number\",1.0]";
  // Each turn wraps the value in an array of one row and one column and adds three levels of
  // brackets, so 60 turns nest it more than 180 deep.
  for (int i = 0; i < 60; ++i) value = "[\"Array\",[1,1,[" + value + "]]]";
  std::string text = write_text(bare(RangeRef::make(0, 0, 0, 0)));
  const std::string empty = "\"page_filters\":[]";
  // The search needs the empty filter list in exactly its compact form, which the bare report
  // provides.
  text.replace(text.find(empty), empty.size(),
               "\"page_filters\":[[\"P\",{\"value\":" + value + ",\"label\":\"\"}]]");
  EXPECT_EQ(read_error(text), "recursion limit exceeded");
}

// ---- OOXML text ----

TEST(PivotReportOoxml, OnlyValidReportsAreKept) {
  const PivotReport r = sample_report();
  std::optional<std::string> text = r.to_ooxml_text();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, write_text(r));
  EXPECT_EQ(PivotReport::from_ooxml_text(*text), r);

  // A checksum of one character breaks validate. The report is refused in both directions: no text
  // is made from it, and text written by other means is not accepted.
  PivotReport invalid = r;
  invalid.checksum = "0";
  EXPECT_EQ(invalid.to_ooxml_text(), std::nullopt);
  EXPECT_EQ(PivotReport::from_ooxml_text(write_text(invalid)), std::nullopt);
  EXPECT_EQ(PivotReport::from_ooxml_text("{\"range\":"), std::nullopt);
  EXPECT_EQ(PivotReport::from_ooxml_text(*text + "x"), std::nullopt);
  // Spaces after a JSON document are allowed, so this text would read well if it were shorter. It
  // is refused for its size, which the padding alone takes past the limit.
  std::string padded = *text;
  padded.append(kMaxReportOoxmlBytes, ' ');
  EXPECT_EQ(PivotReport::from_ooxml_text(padded), std::nullopt);
  EXPECT_EQ(PivotReport::from_ooxml_text(write_text(r, core::json::Layout::Pretty)), r);
}

}  // namespace
}  // namespace pivot_report_test
}  // namespace tabloom::model
