// PivotTable sources: resolving source texts (ranges, sheets, tables,
// defined names, whole columns), reading headers, formats, types and
// records, field-name matching and sheet-name quoting.
#include "model/table.h"
#include "pivot/pivot_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/workbook.h"

namespace tabloom::pivot {
namespace pivot_source_test {
namespace {

using core::RangeRef;
using core::Value;

// Shared by the cases below and compared verbatim with the returned error, so rewording the
// resolver's message means changing it here too.
const std::string kBad = "The reference isn't valid.";

// Writes one value, optionally styled, at an A1 address. The parse result and the sheet pointer
// are dereferenced unchecked, so the address must be valid and the sheet must already exist.
void put(model::Workbook& wb, std::size_t sheet, std::string_view a1, Value v, model::StyleId style = 0) {
  const core::CellRef at = *core::CellRef::parse_a1(a1);
  model::Cell c = model::Cell::from_value(std::move(v));
  c.style = style;
  wb.sheet_mut(sheet)->set_cell(at.row, at.col, std::move(c));
}

// Dereferences the parse result unchecked, so pass only well-formed ranges.
RangeRef rng(std::string_view a1) { return *RangeRef::parse_a1(a1); }

// Sheets Data (A1:C20 filled, F5 filled) and It's (empty).
model::Workbook workbook() {
  // A new workbook already has sheet 0, which is why the first sheet is renamed and only the
  // second is pushed.
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("It's"));
  put(wb, 0, "A1", Value::text("Region"));
  put(wb, 0, "B1", Value::text("Sales"));
  put(wb, 0, "C1", Value::text("Cost"));
  // Zero-based r runs from 1 to 19 and is written as r + 1, giving A2 to A20 below the header.
  for (std::uint32_t r = 1; r < 20; ++r) put(wb, 0, "A" + std::to_string(r + 1), Value::text("East"));
  // C20 and F5 stretch the used range to A1:F20. Whole-column and whole-row sources are clipped to
  // it: Data!3:4 becomes A3:F4 because F is the last used column.
  put(wb, 0, "C20", Value::number(1));
  put(wb, 0, "F5", Value::number(2));
  return wb;
}

// Folds success and failure into one string so that a table of cases can hold either: "0:A1:C10"
// for a range on sheet 0, or else the error text. The default sheet is 1, not Data, so a text that
// loses its sheet prefix shows up as a wrong index.
std::string resolve_text(const model::Workbook& wb, std::string_view text, std::size_t default_sheet = 1) {
  const core::Result<ResolvedPivotSource> r = resolve_pivot_source(wb, text, default_sheet);
  if (!r.ok()) return r.error();
  return std::to_string(r->sheet) + ":" + r->range.to_a1();
}

TEST(PivotSourceResolve, Texts) {
  model::Workbook wb = workbook();
  model::Table table;
  table.name = "Table1";
  table.range = rng("A1:C6");
  table.totals_row = true;
  wb.sheet_mut(0)->tables.push_back(table);
  // push_back stored a copy, so the same object can be altered for the second table without
  // touching Table1.
  table.name = "NoHeader";
  table.range = rng("E1:E3");
  table.header_row = false;
  table.totals_row = false;
  wb.sheet_mut(0)->tables.push_back(table);

  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"=Data!A1:C10", "0:A1:C10"},
      {"==Data!A1:C10", "0:A1:C10"},
      {"  Data!A1:C10  ", "0:A1:C10"},
      {"= Data!A1:C10", "0:A1:C10"},
      {"'It''s'!A1:B3", "1:A1:B3"},
      {"B2", "1:B2"},  // the default sheet
      {"Data!A:C", "0:A1:C20"},
      {"Data!3:4", "0:A3:F4"},
      {"table1", "0:A1:C5"},  // the totals row left out
      {"NoHeader", "The table needs a header row to be used as a PivotTable source."},
      {"[Book1]Data!A1:B3", kBad},
      {"Nowhere!A1:B3", kBad},
      {"Data!A1:", kBad},
      {"NoSuchName", kBad},
      {"   ", kBad},
      {"It's!A:C", kBad},  // whole columns of an empty sheet
      {"Data!X:Z", kBad},  // outside the used range
      {"Table1[#All]", kBad},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_text(wb, c.text), c.expected) << c.text;
}

TEST(PivotSourceResolve, DefinedNameChains) {
  // Pins the depth limit from both sides: a chain of four names still resolves, while a fifth name
  // makes the source invalid.
  for (const int names : {1, 4, 5}) {
    model::Workbook wb = workbook();
    for (int i = 1; i <= names; ++i) {
      model::DefinedName n;
      n.name = "Chain" + std::to_string(i);
      // Each name points to the next and the last holds the range. With four names: Chain1,
      // Chain2, Chain3, Chain4, then Data!A1:B2.
      n.formula = i == names ? "=Data!A1:B2" : "=Chain" + std::to_string(i + 1);
      wb.names.push_back(n);
    }
    // The lookup is in lower case although the names are stored as "Chain1", so this also covers
    // case-insensitive name matching.
    EXPECT_EQ(resolve_text(wb, "chain1"), names <= 4 ? "0:A1:B2" : kBad) << names;
  }
  // A name local to the default sheet wins over the workbook-level one.
  model::Workbook wb = workbook();
  // The second member is the scope: nullopt for the whole workbook, or a sheet index. The local
  // name is added last, so taking the first match by position would fail the first check, and
  // ignoring scope would fail one of the two.
  wb.names.push_back(model::DefinedName{"Src", std::nullopt, "Data!A1:A2", {}, false});
  wb.names.push_back(model::DefinedName{"Src", 1, "Data!B1:B2", {}, false});
  EXPECT_EQ(resolve_text(wb, "Src", 1), "0:B1:B2");
  EXPECT_EQ(resolve_text(wb, "Src", 0), "0:A1:A2");
}

TEST(PivotSourceValidate, SizeLimitComesBeforeTheHeaders) {
  model::Workbook wb = workbook();
  // 11 columns by 909,091 rows. D1 to K1 are still blank here, so checking the headers first would
  // give the field-name error instead of the size error.
  const core::Result<PivotSource> too_big =
      validate_pivot_source(wb, "Data!A1:K909091", 0);  // 10,000,001 cells
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error(), "The source range is too large for a PivotTable.");
  // Labels the remaining columns of A to J, since a blank header would fail validation before the
  // limit could be shown to be inclusive.
  for (std::string col : {"D", "E", "F", "G", "H", "I", "J"}) put(wb, 0, col + "1", Value::text(col));
  const core::Result<PivotSource> exact =
      validate_pivot_source(wb, "Data!A1:J1000000", 0);  // 10,000,000 cells
  ASSERT_TRUE(exact.ok()) << exact.error();
  // Only rows 2 to 20 hold values. The empty rows down to 1,000,000 yield no records.
  EXPECT_EQ(exact->records.size(), 19u);
}

TEST(PivotSourceValidate, HeaderNames) {
  struct Case {
    std::vector<std::string> headers;
    std::vector<std::string> names;
  };
  // A repeated name gets the lowest suffix from 2 upwards that is still free. In the first case
  // the second Sales becomes Sales2, the real Sales2 then collides and becomes Sales22, and the
  // last Sales skips the taken Sales2 to become Sales3.
  const Case cases[] = {
      {{"Sales", "Sales", "Sales2", "Sales"}, {"Sales", "Sales2", "Sales22", "Sales3"}},
      // Names are matched ignoring ASCII case: each column stays reachable.
      {{" Region ", "region", "REGION"}, {"Region", "region2", "REGION3"}},
      {{"Sales", "sales", "sales2"}, {"Sales", "sales2", "sales22"}},
      {{"A", "A", "A"}, {"A", "A2", "A3"}},
  };
  for (const Case& c : cases) {
    model::Workbook wb;
    for (std::size_t i = 0; i < c.headers.size(); ++i) {
      put(wb, 0, core::column_letters(static_cast<std::uint32_t>(i)) + "1", Value::text(c.headers[i]));
    }
    // The subtraction is unsigned and would wrap for an empty header list, so every case needs at
    // least one header.
    const std::string last = core::column_letters(static_cast<std::uint32_t>(c.headers.size() - 1));
    const core::Result<PivotSource> src = validate_pivot_source(wb, "A1:" + last + "3", 0);
    ASSERT_TRUE(src.ok()) << src.error();
    EXPECT_EQ(src->field_names, c.names);
  }

  model::Workbook wb;
  put(wb, 0, "A1", Value::text("   "));
  const core::Result<PivotSource> blank = validate_pivot_source(wb, "A1:A3", 0);
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(
      blank.error(),
      "The PivotTable field name is not valid. To create a PivotTable, you must use data that is organized "
      "as a list with labeled columns.");

  // A number header is named by its display text.
  model::Style money;
  money.num_fmt = model::NumFmt("0.00");
  const model::StyleId id = wb.styles.intern(money);
  // Replaces the blank header from the previous check, so the same range now passes.
  put(wb, 0, "A1", Value::number(2024), id);
  const core::Result<PivotSource> number = validate_pivot_source(wb, "A1:A3", 0);
  ASSERT_TRUE(number.ok()) << number.error();
  EXPECT_EQ(number->field_names, std::vector<std::string>{"2024.00"});
}

TEST(PivotSourceValidate, RecordsTypesAndFormats) {
  model::Workbook wb;
  model::Style date;
  date.num_fmt = model::NumFmt("yyyy-mm-dd");
  const model::StyleId date_id = wb.styles.intern(date);
  // One column per situation: numbers with gaps, numbers mixed with text, no ordinary values, a
  // date format in the first data row, and a date format only further down.
  const char* headers[] = {"Gaps", "Mixed", "None", "Dated", "Undated"};
  for (std::uint32_t c = 0; c < 5; ++c) put(wb, 0, core::column_letters(c) + "1", Value::text(headers[c]));
  put(wb, 0, "A2", Value::number(1));
  put(wb, 0, "A4", Value::number(3));
  put(wb, 0, "B2", Value::number(1));
  put(wb, 0, "B4", Value::text("x"));
  put(wb, 0, "D2", Value::number(45000), date_id);
  put(wb, 0, "D4", Value::number(45001));
  put(wb, 0, "E4", Value::number(45000), date_id);  // E2 (General) decides the format
  // Row 3 is empty but for a style; row 5 holds only a spilled value.
  model::Style bold;
  bold.font.bold = true;
  put(wb, 0, "C3", Value(), wb.styles.intern(bold));
  // CellRef is zero-based, so {4, 2} is C5.
  wb.sheet_mut(0)->spill_values[core::CellRef{4, 2}] = Value::text("spilled");

  const core::Result<PivotSource> src = validate_pivot_source(wb, "A1:E6", 0);
  ASSERT_TRUE(src.ok()) << src.error();
  // Rows 2, 4 and 5 become records; rows 3 and 6 are dropped. Record indexes therefore don't
  // follow sheet rows: records[1] is row 4 and records[2] is row 5.
  ASSERT_EQ(src->records.size(), 3u);
  EXPECT_EQ(src->records[1][0], Value::number(3));
  EXPECT_EQ(src->records[2][2], Value::text("spilled"));
  // Empty cells don't stop a column from being numeric, but a single text does, as in Mixed.
  EXPECT_EQ(src->numeric, (std::vector<bool>{true, false, false, true, true}));
  EXPECT_EQ(src->dates, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(src->number_formats[3], "yyyy-mm-dd");
  EXPECT_EQ(src->number_formats[4], "General");
  // The range stays as requested, even though its last row gave no record.
  EXPECT_EQ(src->range, rng("A1:E6"));

  // A header row alone is a valid source. The per-column vectors still get one entry for each
  // field, filled with defaults.
  const core::Result<PivotSource> one_row = validate_pivot_source(wb, "A1:E1", 0);
  ASSERT_TRUE(one_row.ok());
  EXPECT_TRUE(one_row->records.empty());
  EXPECT_EQ(one_row->numeric, std::vector<bool>(5, false));
  EXPECT_EQ(one_row->number_formats, std::vector<std::string>(5, "General"));
}

TEST(PivotFieldNames, Matching) {
  struct Case {
    std::vector<std::string> headers;
    std::string name;
    std::optional<std::size_t> expected;
  };
  const std::vector<std::string> basic = {"Region", "Sales", "Cost"};
  // An exact match beats an earlier header that matches only after trimming, so "Sales" picks
  // index 1 over " Sales". Among headers differing only in case, the first wins. Folding covers
  // ASCII only, so accented capitals don't match their small forms.
  const Case cases[] = {
      {basic, "sales", 1},
      {basic, "SALES", 1},
      {basic, "  Sales\t", 1},
      {basic, "Revenue", std::nullopt},
      {{" Sales", "Sales"}, "Sales", 1},
      {{" Sales"}, "Sales", 0},
      {{"sales", "SALES"}, "Sales", 0},
      {{"Stra\u00dfe"}, "STRASSE", std::nullopt},
      {{"\u00c9t\u00e9"}, "\u00e9t\u00e9", std::nullopt},
      {{"A", ""}, "  ", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(find_source_field(c.headers, c.name), c.expected) << c.name;
}

TEST(PivotSourceText, QuotingAndSourceTexts) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  // A space, a hyphen, an apostrophe, a leading digit or an empty name forces quotes, and inner
  // apostrophes are doubled. Dots, underscores and accented letters don't need them.
  const Case cases[] = {
      {"Sales.EU", "Sales.EU"}, {"Q1 Data", "'Q1 Data'"},           {"2024", "'2024'"}, {"Bob's", "'Bob''s'"},
      {"_x1", "_x1"},           {"\u00c9t\u00e9", "\u00c9t\u00e9"}, {"a-b", "'a-b'"},   {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_sheet_for_formula(c.name), c.quoted) << c.name;
  // A single cell is still written as a two-corner absolute range.
  EXPECT_EQ(pivot_source_text("Data", rng("B2")), "Data!$B$2:$B$2");
  EXPECT_EQ(pivot_source_text("Q1 Data", rng("A1:AB300")), "'Q1 Data'!$A$1:$AB$300");

  // Doubled outer quotes are accepted as well, and the sheet name comes back unescaped.
  const auto [sheet, range] = split_source_sheet_prefix("''It''s''!A1");
  EXPECT_EQ(sheet, std::optional<std::string>("It's"));
  EXPECT_EQ(range, "A1");
  // Without a sheet prefix the first member is empty, which lets callers fall back to a default
  // sheet.
  EXPECT_FALSE(split_source_sheet_prefix("A1:B2").first);
}

}  // namespace
}  // namespace pivot_source_test
}  // namespace tabloom::pivot
