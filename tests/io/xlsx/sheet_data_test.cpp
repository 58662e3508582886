// Rows, cells, cached values, shared and array formulas and column records
// read from a worksheet part's sheetData and cols.
#include "io/xlsx/sheet_data.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "sheet_test_util.h"

namespace tabloom::io::xlsx {
namespace sheet_data_test {
namespace {

using core::CellError;
using core::Value;
using testing::formula_at;
using testing::sheet_data;
using testing::SheetFixture;
using testing::value_at;
using testing::worksheet;

// A row off the grid counts as one drop whatever it holds, while in a kept row each bad cell
// counts by itself. Row 0 and row 1048577 give one each, and XFE5 and "?" in row 5 give one each,
// which makes the 4 in the single message.
TEST(ReadRow, RowsAndCellsOffTheGridAreCountedOnce) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="0"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>)"
      R"(<row r="1048577"><c><v>1</v></c></row>)"
      R"(<row r="5"><c r="XFE5"><v>1</v></c><c r="E5"><v>2</v></c><c r="?"><v>1</v></c></row>)"
      R"(<row><c><v>10</v></c><c><v>11</v></c><c r="A3"><v>12</v></c><c><v>13</v></c></row>)"));
  // Reading happens in this call, so what a test sets on the fixture's context has to be set
  // before it, and the warnings are complete only after it.
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(value_at(sheet, "E5"), Value::number(2));
  // A row without r takes the place after the row before it, here row 6 after row 5.
  EXPECT_EQ(value_at(sheet, "A6"), Value::number(10));
  EXPECT_EQ(value_at(sheet, "A3"), Value::number(12));
  // The counter follows the cell that named its own position, in the row's own row.
  EXPECT_EQ(value_at(sheet, "B6"), Value::number(13));
  // The 13 lands on B6, which already held 11, and replaces it. Five cells were accepted, but only
  // E5, A6, A3 and B6 exist.
  EXPECT_EQ(sheet.cells.len(), 4u);
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{"sheet \"Data\": 4 cells or rows outside the 1,048,576 × 16,384 grid were dropped"}));
}

// XFD is column 16384, the last one. The next cell has no r, so the counter would put it in column
// 16385, and it is dropped with a warning instead of wrapping to column A or to the next row.
TEST(ReadRow, ColumnCounterPastTheLastColumnDrops) {
  auto fixture = SheetFixture::of(sheet_data(R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)"));
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(value_at(sheet, "XFD1"), Value::number(1));
  EXPECT_EQ(sheet.cells.len(), 1u);
  EXPECT_EQ(fixture.warnings().size(), 1u);
}

TEST(ReadCell, CachedValuesByType) {
  // One cell element, the value expected in A1 and the one warning expected; an empty warning
  // means that the read must stay silent.
  struct Case {
    std::string cell;
    Value expected;
    std::string warning;
  };
  // Text that is present but unusable gives an empty cell, sometimes with a warning, while a blank
  // value gives an empty cell in silence. Too small a number (1e-400) becomes 0, but one too large
  // (1e400) is unreadable. For shared strings, 4294967297 is 2^32 + 1 and would wrap to the valid
  // index 1 in 32 bits, and the character reference in 1&#x30; makes the index 10, not 1. Day 30
  // of February 2024 runs on to March 1, while month 13 is refused.
  const Case cases[] = {
      {R"(<c t="b"><v>yes</v></c>)", Value::boolean(false), ""},
      {R"(<c t="b"><v> 1 </v></c>)", Value::boolean(true), ""},
      {R"(<c t="b"><v>TRUE</v></c>)", Value::boolean(true), ""},
      {R"(<c t="e"><v>#N/A</v></c>)", Value::error(CellError::NA), ""},
      {R"(<c t="e"><v>#div/0!</v></c>)", Value::error(CellError::Div0), ""},
      {R"(<c t="e"><v>oops</v></c>)", Value::error(CellError::Value), ""},
      {R"(<c><v>-0</v></c>)", Value::number(0), ""},
      {R"(<c><v> +1.5e3 </v></c>)", Value::number(1500), ""},
      {R"(<c><v>1e-400</v></c>)", Value::number(0), ""},
      {R"(<c><v>1e400</v></c>)", Value(), "some numeric cells could not be read"},
      {R"(<c t="n"><v>abc</v></c>)", Value(), "some numeric cells could not be read"},
      {R"(<c><v>inf</v></c>)", Value(), "some numeric cells could not be read"},
      {R"(<c><v></v></c>)", Value(), ""},
      {R"(<c t="zz"><v>4</v></c>)", Value::number(4), ""},
      {R"(<c t="str"><v>a_x000D_b</v></c>)", Value::text("a\rb"), ""},
      {R"(<c t="str"/>)", Value(), ""},
      {R"(<c t="inlineStr"><is><t>x</t><r><t>y</t></r><rPh><t>no</t></rPh></is></c>)", Value::text("xy"), ""},
      {R"(<c t="inlineStr"><v>plain</v></c>)", Value::text("plain"), ""},
      {R"(<c t="inlineStr"><v>v</v><is><t>is</t></is></c>)", Value::text("is"), ""},
      {R"(<c t="s"><v> 1 </v></c>)", Value::text("second"), ""},
      {R"(<c t="s"><v>01</v></c>)", Value::text("second"), ""},
      {R"(<c t="s"><v>0000001</v></c>)", Value::text("second"), ""},
      {R"(<c t="s"><v>00000001</v></c>)", Value::text("second"), ""},
      {R"(<c t="s"><v>000000001</v></c>)", Value::text("second"), ""},
      {R"(<c t="s"><v>1000000</v></c>)", Value(), "some cells refer to missing shared strings"},
      {R"(<c t="s"><v>0000000001</v></c>)", Value::text("second"), ""},
      {R"(<c t="s"><v>4294967297</v></c>)", Value(), "some cells refer to missing shared strings"},
      {R"(<c t="s"><v>1x</v></c>)", Value(), ""},
      {R"(<c t="s"><v>1&#x30;</v></c>)", Value(), "some cells refer to missing shared strings"},
      {R"(<c t="s"><v>2</v></c>)", Value(), "some cells refer to missing shared strings"},
      {R"(<c t="s"><v>x</v></c>)", Value(), ""},
      {R"(<c t="d"><v>2024-02-30</v></c>)", Value::number(*core::date_to_serial(core::DateSystem::D1900, 2024, 3, 1)), ""},
      {R"(<c t="d"><v>2024-13-01</v></c>)", Value(), "some date cells could not be read"},
      {R"(<c t="d"><v> </v></c>)", Value(), ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own fixture, so a warning from one cell cannot show up in the next case.
    // The cells carry no r, so the column counter places them in A1.
    auto fixture = SheetFixture::of(sheet_data("<row r=\"1\">" + c.cell + "</row>"));
    // Two strings make 0 and 1 the valid indexes, so index 2 tests the first one past the end.
    fixture.context().shared_strings = {Value::text("first"), Value::text("second")};
    const model::Sheet sheet = fixture.sheet();
    EXPECT_EQ(value_at(sheet, "A1"), c.expected) << c.cell;
    // The whole list is compared, so an unexpected extra warning fails the case as well as a
    // missing one.
    EXPECT_EQ(fixture.warnings(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.cell;
  }
}

// Two cells with the same shared string index must point at the same characters in memory, so a
// string used by many cells is stored once.
TEST(ReadCell, SharedStringsShareOneTextBlock) {
  auto fixture = SheetFixture::of(sheet_data(R"(<row><c t="s"><v>0</v></c><c t="s"><v>0</v></c></row>)"));
  fixture.context().shared_strings = {Value::text("same")};
  const model::Sheet sheet = fixture.sheet();
  const auto a = sheet.cell(0, 0);
  const auto b = sheet.cell(0, 1);
  ASSERT_TRUE(a && b);
  // The pointers are compared, not the contents: two separate copies of "same" would be equal as
  // text and still fail here.
  EXPECT_EQ(a->value().as_text()->data(), b->value().as_text()->data());
}

// A date becomes a serial day number and a time becomes the fraction of a day added to it. A time
// alone gives just the fraction.
TEST(ParseCellDate, IsoDatesAndTimes) {
  const auto d1900 = core::DateSystem::D1900;
  const double day = *core::date_to_serial(d1900, 2024, 3, 15);
  EXPECT_EQ(parse_cell_date("2024-03-15", d1900), day);
  // Halves and quarters of a day are exact in binary, so these two can be compared exactly; the
  // fractions further down are rounded and need EXPECT_DOUBLE_EQ.
  EXPECT_EQ(parse_cell_date("2024-03-15T12:00:00Z", d1900), day + 0.5);
  // The +02:00 does not shift the result: 06:00 stays 0.25 of the same day, where a conversion to
  // UTC would give 04:00, about 0.167.
  EXPECT_EQ(parse_cell_date("2024-03-15T06:00:00+02:00", d1900), day + 0.25);
  EXPECT_DOUBLE_EQ(*parse_cell_date("12:30", d1900), 0.5208333333333334);
  EXPECT_DOUBLE_EQ(*parse_cell_date("00:00:01.5", d1900), 1.5 / 86400);
  // The same calendar day has a different serial in each date system, so the system passed in must
  // reach the conversion.
  EXPECT_EQ(parse_cell_date("2024-03-15", core::DateSystem::D1904), *core::date_to_serial(core::DateSystem::D1904, 2024, 3, 15));
  for (const char* bad : {"2024-03-15T12:00:00-05:00", "2024-13-01", "2024-00-10", "2024-01-32", "10000-01-01",
                          "2024-03", "24:00", "12:60", "12:00:61", "T12:00", "2024-03-15T", "1:2:3:4", "x"}) {
    // The refused texts sit just past a limit or miss a part: month 0 and 13, day 32, hour 24,
    // minute 60, second 61, a five-digit year, a date without a day, a T with nothing on one side.
    // A negative zone offset is refused too, although the positive one above is taken.
    EXPECT_EQ(parse_cell_date(bad, d1900), std::nullopt) << bad;
  }
}

// A row gets a record only when something about it differs from a plain row. The records are keyed
// from zero, so row r="1" is found at 0.
TEST(ReadRow, RowRecords) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1" ht="30" customHeight="1"/>)"
      R"(<row r="2" ht="15.2"/>)"
      R"(<row r="3" ht="30"/>)"
      R"(<row r="4" hidden="1" outlineLevel="9" collapsed="true"/>)"
      R"(<row r="5" s="1" customFormat="1"/>)"
      R"(<row r="6" s="1"/>)"
      R"(<row r="7" s="5" customFormat="1"/>)"
      R"(<row r="8" ht="15" customHeight="1"/>)"));
  // Maps a style index in the file to the style id in the model: s="1" becomes 42.
  fixture.context().xf_styles = {0, 42};
  const model::Sheet sheet = fixture.sheet();
  model::LineInfo custom;
  // Heights in the file are in points and sizes in the model are in pixels, at 96 to 72: 30 points
  // are 40 pixels.
  custom.size = 40.0f;
  custom.custom = true;
  EXPECT_EQ(sheet.rows.at(0), custom);
  // 15.2 points are 20.27 pixels. Without the tolerance, a height that was merely rounded would
  // leave a record on its row.
  EXPECT_FALSE(sheet.rows.contains(1));  // within half a pixel of the default
  ASSERT_TRUE(sheet.rows.contains(2));
  EXPECT_EQ(sheet.rows.at(2).size, 40.0f);
  // The height differs from the default and is kept, but only customHeight marks it as set by
  // hand.
  EXPECT_FALSE(sheet.rows.at(2).custom);
  EXPECT_TRUE(sheet.rows.at(3).hidden);
  // Outline levels stop at 7, so the 9 in the file is cut to that.
  EXPECT_EQ(sheet.rows.at(3).outline, 7);
  EXPECT_TRUE(sheet.rows.at(3).collapsed);
  EXPECT_EQ(sheet.rows.at(4).style, 42u);
  // A row's s counts only together with customFormat. Row 6 has the style index alone and nothing
  // else to store, so it has no record.
  EXPECT_FALSE(sheet.rows.contains(5));
  EXPECT_EQ(sheet.rows.at(6).style, 0u);  // an index past the list is style 0, kept
  // With customHeight even 15 points, which is 20 pixels, gets a record: the tolerance that drops
  // row 2 does not apply to a height set by hand.
  EXPECT_EQ(sheet.rows.at(7).size, 20.0f);
}

// Numbers written with more digits than a double holds, in values and in
// formulas, read as the doubles nearest to them, as some programs write 5.45
// and 0.7; cut to 15 digits they would fall just below.
TEST(ReadCellValue, LongNumbersReadToTheNearestDouble) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1"><c r="A1"><v>5.44999999999999999983</v></c><c r="B1"><v>0.699999999999999999989</v></c>)"
      R"(<c r="C1"><f>ROUND(5.44999999999999999983,1)+0.699999999999999999989</f><v>6.2</v></c></row>)"));
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(value_at(sheet, "A1"), Value::number(5.45));
  EXPECT_EQ(value_at(sheet, "B1"), Value::number(0.7));
  // The literals inside the formula are written back in their short form. The difference shows in
  // the result: ROUND(5.45,1) is 5.5 and the sum 6.2, while a 5.45 cut to 5.44999999999999 would
  // round to 5.4.
  EXPECT_EQ(formula_at(sheet, "C1"), "ROUND(5.45,1)+0.7");
}

// A shared formula's text stands once, in its master, and the other cells name it by si. The
// reader shifts the relative references by the distance from the master. Cells are read in file
// order, so a master has to come before the cells that use it.
TEST(ReadCellFormula, SharedFormulasFollowTheirMaster) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1"><c r="D1"><f t="shared" si="0"/><v>5</v></c></row>)"
      R"(<row r="2"><c r="B2"><f t="shared" si="0" ref="B2:C3">A1+$A$1</f><v>1</v></c></row>)"
      R"(<row r="3"><c r="C3"><f t="shared" si="0"/><v>2</v></c><c r="E3"><f t="shared"/><v>3</v></c></row>)"
      R"(<row r="4"><c r="A4"><f t="shared" si="1">SUM(</f></c><c r="B4"><f t="shared" si="1"/></c></row>)"
      R"(<row r="5"><c r="A5"><f t="shared" si="2">$A$1*2</f></c><c r="B5"><f t="shared" si="2"/></c></row>)"));
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(formula_at(sheet, "B2"), "A1+$A$1");
  // C3 is one row and one column away from B2, so A1 moves to B2 while $A$1 stays fixed.
  EXPECT_EQ(formula_at(sheet, "C3"), "B2+$A$1");
  EXPECT_EQ(value_at(sheet, "C3"), Value::number(2));
  // Losing the formula does not lose the cell: the cached 5 is kept as a plain value.
  EXPECT_EQ(formula_at(sheet, "D1"), std::nullopt);  // before its master
  EXPECT_EQ(value_at(sheet, "D1"), Value::number(5));
  EXPECT_EQ(formula_at(sheet, "E3"), std::nullopt);  // no si
  EXPECT_EQ(formula_at(sheet, "B4"), "SUM(");        // an unparsable master copied as it is
  // The master in A5 has no ref, and B5 can still follow it; with only absolute references the
  // copy is identical.
  EXPECT_EQ(formula_at(sheet, "B5"), "$A$1*2");
  // D1 and E3 both end up without a formula, yet the message appears only once.
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{"a shared formula refers to a missing master cell; kept the cached value"}));
}

// The anchor of an array formula keeps its cached value, and the other cells of its ref lose
// theirs, because the formula produces them. Cells outside the range are untouched.
TEST(ReadCellFormula, ArrayFormulasDropCachedValuesInTheirRange) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1"><c r="A1"><f t="array" ref="A1:B2">C1:D2*2</f><v>1</v></c><c r="B1"><v>2</v></c></row>)"
      R"(<row r="2"><c r="A2"><v>3</v></c><c r="B2" s="1"><v>4</v></c><c r="C2"><v>5</v></c></row>)"
      R"(<row r="5"><c r="A5" cm="1"><f t="array" ref="A5:A6">SEQUENCE(2)</f><v>1</v></c></row>)"
      R"(<row r="6"><c r="A6"><v>2</v></c></row>)"
      R"(<row r="8"><c r="A8"><f t="array">1+1</f><v>2</v></c><c r="B8"><f t="array" ref="B8:B9"></f></c></row>)"
      R"(<row r="9"><c r="A9"><f t="dataTable" ref="A9:B9">x</f><v>7</v></c></row>)"));
  fixture.context().xf_styles = {0, 3};
  const model::Sheet sheet = fixture.sheet();
  // Gives nullopt for a missing cell, a cell without a formula and a formula without an array
  // range alike. A check for nullopt therefore needs a separate check that the formula exists, as
  // A5 has below.
  auto array_of = [&](std::string_view a1) -> std::optional<core::RangeRef> {
    const auto cell = sheet.cell(*core::CellRef::parse_a1(a1));
    return cell && cell->has_formula() ? cell->formula()->array() : std::nullopt;
  };
  EXPECT_EQ(array_of("A1"), core::RangeRef::parse_a1("A1:B2"));
  EXPECT_EQ(value_at(sheet, "A1"), Value::number(1));
  EXPECT_EQ(value_at(sheet, "B1"), Value());
  EXPECT_EQ(value_at(sheet, "A2"), Value());
  // The cell must still exist for its style to be read, so this stops the test before the access
  // below. B2 has s="1", which the list above maps to 3.
  ASSERT_TRUE(sheet.cell(1, 1));
  EXPECT_EQ(sheet.cell(1, 1)->style(), 3u);  // the style stays with the emptied cell
  EXPECT_EQ(value_at(sheet, "C2"), Value::number(5));
  EXPECT_EQ(formula_at(sheet, "A5"), "SEQUENCE(2)");
  EXPECT_EQ(array_of("A5"), std::nullopt);  // dynamic: spills when calculated
  // The range of a dynamic array is cleared from the cells too, so A6 has no value of its own.
  EXPECT_EQ(value_at(sheet, "A6"), Value());
  // An array formula without ref covers just its own cell.
  EXPECT_EQ(array_of("A8"), core::RangeRef::parse_a1("A8"));
  // A formula element with no text gives no formula, even with an array type and a ref.
  EXPECT_EQ(formula_at(sheet, "B8"), std::nullopt);
  EXPECT_EQ(formula_at(sheet, "A9"), std::nullopt);
  // The data table's formula is dropped, but the number it last gave stays as a plain value, and
  // the warning says so.
  EXPECT_EQ(value_at(sheet, "A9"), Value::number(7));
  EXPECT_EQ(fixture.warnings(), (std::vector<std::string>{"what-if data tables are not supported; kept their values"}));
}

// A dynamic array's covered cells keep their cached values as its spill, and
// the sheet knows the spill's range; a legacy array's are computed again.
TEST(ReadCellFormula, DynamicArraysKeepTheirSpill) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1"><c r="A1" cm="1"><f t="array" ref="A1:B2">_xlfn.SEQUENCE(2,2)</f><v>1</v></c>)"
      R"(<c r="B1"><v>2</v></c></row><row r="2"><c r="A2"><v>3</v></c><c r="B2"><v>4</v></c></row>)"
      R"(<row r="4"><c r="A4" cm="1" t="e"><f t="array" ref="A4">_xlfn.SEQUENCE(2)</f><v>#VALUE!</v></c></row>)"
      R"(<row r="5"><c r="A5"><v>9</v></c></row>)"
      R"(<row r="6"><c r="A6" cm="1" t="e"><f>1+1</f><v>#N/A</v></c><c r="B6" t="e"><f>1+1</f><v>#N/A</v></c></row>)"));
  const model::Sheet sheet = fixture.sheet();
  // Spill ranges are keyed by their anchor, the cell that holds the formula.
  const auto spill = sheet.spill_ranges.find(*core::CellRef::parse_a1("A1"));
  ASSERT_NE(spill, sheet.spill_ranges.end());
  EXPECT_EQ(spill->second, *core::RangeRef::parse_a1("A1:B2"));
  // Only A1 has a recorded spill; the blocked array in A4, whose ref is a single cell, leaves no
  // entry.
  EXPECT_EQ(sheet.spill_ranges.size(), 1u);
  EXPECT_EQ(value_at(sheet, "A1"), Value::number(1));
  const std::pair<std::string_view, double> covered[] = {{"B1", 2.0}, {"A2", 3.0}, {"B2", 4.0}};
  for (const auto& [a1, number] : covered) {
    // A covered cell's number is held in spill_values and its own cell reads as empty. If the
    // number stayed in the cell, it would look like typed data standing in the way of the spill.
    const auto found = sheet.spill_values.find(*core::CellRef::parse_a1(a1));
    ASSERT_NE(found, sheet.spill_values.end()) << a1;
    EXPECT_EQ(found->second, Value::number(number)) << a1;
    EXPECT_EQ(value_at(sheet, a1), Value()) << a1;
  }
  // A blocked spill is stored as #VALUE!: the anchor is computed again.
  EXPECT_EQ(value_at(sheet, "A4"), Value());
  // A5 lies outside the stored ref A4, so it is ordinary data and keeps its 9.
  EXPECT_EQ(value_at(sheet, "A5"), Value::number(9));
  // Any other saved result stays, marked as a dynamic array or not.
  EXPECT_EQ(value_at(sheet, "A6"), Value::error(core::CellError::NA));
  EXPECT_EQ(value_at(sheet, "B6"), Value::error(core::CellError::NA));
}

// Formulas stored without dynamic-array metadata are legacy formulas where
// implicit intersection can change their result.
TEST(ReadCellFormula, FormulasWithoutMetadataAreLegacy) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1"><c r="A1"><f>B1:B3*2</f></c><c r="B1"><f>SUM(IF(C1:C3&gt;15,1,0))</f></c>)"
      R"(<c r="C1"><f>SUM(C2:C9)</f></c><c r="D1"><f>A1+B1</f></c><c r="E1" cm="1"><f>C1:C3*2</f></c>)"
      R"(<c r="F1"><f t="shared" ref="F1:F2" si="0">Rate*2</f></c><c r="G1"><f>VLOOKUP(A1,C1:D9,2,FALSE)</f></c></row>)"
      R"(<row r="2"><c r="F2"><f t="shared" si="0"/></c></row>)"));
  const model::Sheet sheet = fixture.sheet();
  // The EXPECT_TRUE inside reports a missing formula by its address. Without it, a cell that lost
  // its formula would return false and quietly satisfy the EXPECT_FALSE checks.
  const auto legacy = [&](std::string_view a1) {
    const auto cell = sheet.cell(*core::CellRef::parse_a1(a1));
    EXPECT_TRUE(cell && cell->has_formula()) << a1;
    return cell && cell->has_formula() && cell->formula()->legacy_implicit();
  };
  EXPECT_TRUE(legacy("A1"));
  EXPECT_TRUE(legacy("B1"));
  EXPECT_FALSE(legacy("C1"));  // a range SUM takes whole means the same either way
  EXPECT_FALSE(legacy("D1"));
  EXPECT_FALSE(legacy("E1"));  // dynamic-array metadata
  // Rate is a name that could stand for a range, so the formula counts as legacy although no range
  // is visible in it.
  EXPECT_TRUE(legacy("F1"));
  // F2 has only the si of the formula in F1, and the mark must come with the shared formula.
  EXPECT_TRUE(legacy("F2"));
  // VLOOKUP takes C1:D9 whole as its table and A1 is a single cell, so nothing here would be
  // intersected.
  EXPECT_FALSE(legacy("G1"));
}

// Column ALL is 676 + 312 + 12 = 1000, so A1:ALL1000 holds 1000 × 1000 = 1,000,000 cells and is
// kept. B1:ALN1000 is one column wider, 1,001,000 cells, and is refused.
TEST(ReadCellFormula, OversizedArrayRangesAreRefusedOncePerSheet) {
  auto fixture = SheetFixture::of(sheet_data(
      R"(<row r="1"><c r="A1"><f t="array" ref="A1:ALL1000">1</f></c>)"
      R"(<c r="B1"><f t="array" ref="B1:ALN1000">2</f></c><c r="C1"><f t="array" ref="C1:ALN1000">3</f></c></row>)"));
  const model::Sheet sheet = fixture.sheet();
  const auto a1 = sheet.cell(0, 0);
  const auto b1 = sheet.cell(0, 1);
  ASSERT_TRUE(a1 && b1 && b1->has_formula());
  EXPECT_EQ(a1->formula()->array(), core::RangeRef::parse_a1("A1:ALL1000"));
  // Only the range is dropped. The ASSERT above has already shown that B1 still has its formula.
  EXPECT_EQ(b1->formula()->array(), std::nullopt);
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{
                "some worksheet dynamic or legacy array ranges exceeded import limits and were dropped"}));
}

// Decimals of up to 19 digits are read without the general reader; every
// text must give exactly the double from_chars gives, sign of zero
// included, and texts it does not take (too many digits, exponents, signs,
// dots at an end) are still read by from_chars.
TEST(ParseCellNumber, ShortDecimalsAreFromCharsBitForBit) {
  // The reference reading. from_chars does not take a leading plus, so it is removed first; it
  // does take "inf" and "nan", so the finite check refuses them; and comparing end refuses text
  // left over, as in "1,5".
  const auto from_chars_number = [](std::string_view text) -> std::optional<double> {
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
      return std::nullopt;
    return value;
  };
  // Comparing with == would accept -0 for 0, so the bytes are compared instead.
  const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  std::vector<std::string> texts = {"0", "-0", "0.0", "-0.000", "1", "007", "1.25", "-1.25", "0.1", "0.3",
                                    "123456789012345", "999999999999999", "1234567890.12345", "0.000000000000001",
                                    "9007199254740993", "1234567890.123456", "12345678901234567890", "1e5",
                                    "1E-3", ".5", "5.", "+3", "+0.5", "-", ".", "", "1.2.3", "1-", "0x10",
                                    "inf", "nan", "1,5", "4.35", "2.675", "0.30000000000000004",
                                    // Eight bytes and fewer are read eight at a time: every place of the point,
                                    // bytes next to the digits, and nine bytes.
                                    "12345678", "1234567.8", "1.2345678", "0.000001", "00000000", "99999999",
                                    "9.999999", "-1234567", "-1.234567", "1.", "1234567.", ".1234567", "1..2",
                                    "1.2.3.4", "12.3e", "1/2", "1:2", "1 2", "\xB1", "1\xB2", "123456789",
                                    "12345678.9", "-12345678", "0.5", "12.5", "1048576.5"};
  // Digits past 15 around the middle between two doubles, where rounding
  // twice could go wrong: the middle written to 16 to 19 places (either side
  // of it) and middles that the digits hold exactly.
  for (const char* exact : {"9007199254740993", "9007199254740995", "4503599627370496.5", "-4503599627370497.5",
                            "1125899906842624.125", "2251799813685248.25", "0.5000000000000000555"}) {
    // 9007199254740993 is 2^53 + 1, exactly between two doubles. The tie goes to the even one,
    // 9007199254740992.
    texts.emplace_back(exact);
  }
  // The seed is fixed, so a text that fails comes up again on the next run of the same build.
  std::mt19937_64 random(68);
  std::uniform_real_distribution<double> magnitude(1.0, 1e6);
  for (int i = 0; i < 5000; ++i) {
    const double low = magnitude(random);
    // nextafter moves upward because 2e6 is above the largest draw. The middle needs one bit more
    // than a double has, hence the long double.
    const long double middle = (static_cast<long double>(low) + std::nextafter(low, 2e6)) / 2;
    // Counts the digits before the point: 12345.6 has a logarithm of about 4.09, which gives 5.
    // With 16 places in all, the text then gets 11 decimals.
    const int whole = static_cast<int>(std::floor(std::log10(low))) + 1;
    for (int places = 16; places <= 19; ++places) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.*Lf", places - whole, middle);
      texts.emplace_back(buffer);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    // Up to 20 digits, one more than the short path takes, so both paths are exercised.
    const int digits = 1 + static_cast<int>(random() % 20);
    const int point = static_cast<int>(random() % (digits + 1));
    std::string text = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      // A point drawn as 0 or as the digit count adds no dot, so these texts are whole numbers and
      // no dot stands at an end.
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::optional<double> read = parse_cell_number(text);
    const std::optional<double> expected = from_chars_number(text);
    // Both readers must also agree on what is not a number; the values are compared only when
    // there are some.
    ASSERT_EQ(read.has_value(), expected.has_value()) << text;
    if (read) {
      EXPECT_TRUE(same_bits(*read, *expected)) << text << ": " << *read << " against " << *expected;
    }
    // The decimal the row reader reads in place, followed by the value's
    // end tag: the same double for the bytes it takes.
    double in_place = 0;
    const std::size_t length = read_decimal_prefix(text + "</v>", in_place);
    // Zero means that it took nothing, and there is no value to compare.
    if (length == 0) continue;
    const std::optional<double> prefix = from_chars_number(text.substr(0, length));
    ASSERT_TRUE(prefix.has_value()) << text;
    EXPECT_TRUE(same_bits(in_place, *prefix)) << text << ": " << in_place << " against " << *prefix;
    // When the prefix is the whole text, parse_cell_number must accept it too, or a cell would
    // depend on which reader it met.
    if (length == text.size()) {
      EXPECT_TRUE(read.has_value()) << text;
    }
  }
}

// The plain spelling of a reference gives what the general reader gives;
// everything else is left to it.
TEST(PlainCellReference, AgreesWithTheGeneralReader) {
  const char* const texts[] = {"A1",      "B7",     "Z99",       "AA10",   "XFD1048576", "XFE1", "A1048577", "A0",
                               "A01",     "AAAA1",  "A12345678", "a1",     "$A$1",       " A1",  "A1 ",      "1A",
                               "",        "A",      "1",         "ZZZ1",   "XFC3",       "IV65536", "A-1",  "B2C"};
  for (std::string_view text : texts) {
    const std::optional<core::CellRef> plain = plain_cell_reference(text);
    // A refusal is allowed here for any text, since the general reader then takes over. The list
    // of refused texts below pins down the ones that must be turned away.
    if (!plain) continue;
    EXPECT_EQ(plain, core::CellRef::parse_a1(text)) << text;
  }
  EXPECT_EQ(plain_cell_reference("XFD1048576"), (core::CellRef{core::kLastRow, core::kLastCol}));
  // CellRef takes the row first and counts from zero, so B7 is row 6, column 1.
  EXPECT_EQ(plain_cell_reference("B7"), (core::CellRef{6, 1}));
  for (std::string_view refused : {"XFE1", "A1048577", "A0", "a1", "$A$1", " A1", "AAAA1", "A12345678"}) {
    EXPECT_FALSE(plain_cell_reference(refused).has_value()) << refused;
  }
  // The columns are the edges where the letters grow: A, Z, AA, ZZ, AAA and the last one, XFD. The
  // rows run from one digit to the seven of 1048576.
  for (std::uint32_t col : {0u, 25u, 26u, 701u, 702u, 16383u}) {
    for (std::uint32_t row : {0u, 8u, 99999u, core::kLastRow}) {
      const std::string text = core::CellRef{row, col}.to_a1();
      EXPECT_EQ(plain_cell_reference(text), (core::CellRef{row, col})) << text;
    }
  }
}

// The first three records are refused: min above max, min of 0 and no max. Valid records are
// spread over their columns, one entry for each, keyed from zero.
TEST(ReadCols, ColumnRecords) {
  auto fixture = SheetFixture::of(worksheet(
      R"(<cols><col min="3" max="1" width="20"/><col min="0" max="2" width="20"/><col min="1" width="20"/>)"
      R"(<col min="2" max="2" width="20" customWidth="1"/>)"
      R"(<col min="4" max="4" width="9.140625" customWidth="1"/>)"
      R"(<col min="5" max="5" width="9.140625" hidden="1"/>)"
      R"(<col min="6" max="7" style="1"/>)"
      R"(<col min="8" max="8" style="0" outlineLevel="12"/>)"
      R"(<col min="16000" max="20000" width="0"/></cols>)"));
  fixture.context().xf_styles = {0, 9};
  const model::Sheet sheet = fixture.sheet();
  // Widths in the file are in characters, here seven pixels each: 20 × 7 = 140. The default
  // 9.140625 comes to 63.98.
  EXPECT_EQ(sheet.cols.at(1).size, 140.0f);
  EXPECT_FALSE(sheet.cols.at(1).custom);
  // Two of the refused records would have reached column A, so its absence shows that they were
  // skipped whole and not trimmed to fit.
  EXPECT_FALSE(sheet.cols.contains(0));
  EXPECT_FALSE(sheet.cols.contains(3));  // only a default width
  model::LineInfo hidden;  // the width equals the default, so no size
  hidden.hidden = true;
  EXPECT_EQ(sheet.cols.at(4), hidden);
  EXPECT_EQ(sheet.cols.at(5).style, 9u);
  EXPECT_EQ(sheet.cols.at(6).style, 9u);
  EXPECT_EQ(sheet.cols.at(7).outline, 7);
  // Style 0 on a column is stored as no style, unlike on a row, where it is kept.
  EXPECT_EQ(sheet.cols.at(7).style, std::nullopt);
  // A width of 0 is a real size and must not be taken for a missing one.
  EXPECT_EQ(sheet.cols.at(16383).size, 0.0f);
  // The range 16000 to 20000 is cut at column 16384, which leaves 385 columns; the other five are
  // B, E, F, G and H.
  EXPECT_EQ(sheet.cols.size(), 5u + 385u);
}

TEST(ReadCols, WholeSheetRange) {
  auto fixture = SheetFixture::of(worksheet(R"(<cols><col min="1" max="20000" hidden="1"/></cols>)"));
  const model::Sheet sheet = fixture.sheet();
  // The end is cut to the grid and each of the 16,384 columns gets its own record, not one for the
  // range.
  EXPECT_EQ(sheet.cols.size(), 16384u);
  EXPECT_TRUE(sheet.cols.at(16383).hidden);
}

}  // namespace
}  // namespace sheet_data_test
}  // namespace tabloom::io::xlsx
