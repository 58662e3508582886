// Worksheet operations: defaults, shown values, styles in force, in-cell
// pictures, filter buttons and filtered rows, the used range and geometry.
#include "model/sheet.h"

#include <gtest/gtest.h>

#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace sheet_test {
namespace {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

Cell styled_number(double x, StyleId style) {
  Cell c = Cell::from_value(Value::number(x));
  c.style = style;
  return c;
}

CellPicture picture() {
  CellPicture p;
  p.data = make_shared_bytes({0x89, 0x50});
  p.mime = "image/png";
  p.alt = "logo";
  return p;
}

TEST(SheetTest, NewSheetDefaults) {
  Sheet s = Sheet::new_named("Data");
  EXPECT_EQ(s.name, "Data");
  EXPECT_EQ(s.zoom, 100);
  EXPECT_EQ(s.default_col_width, 64.0f);
  EXPECT_EQ(s.default_row_height, 20.0f);
  EXPECT_TRUE(s.show_gridlines && s.show_headings && s.show_outline_symbols && s.show_zeros);
  EXPECT_FALSE(s.show_formulas);
  EXPECT_EQ(s.view, SheetViewMode::Normal);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(s.view_active, (CellRef{0, 0}));
  EXPECT_EQ(s.view_top_left, (CellRef{0, 0}));
  EXPECT_EQ(s.visibility, Visibility::Visible);
  EXPECT_FALSE(s.is_protected());
  EXPECT_FALSE(s.used_range().has_value());
}

// A sheet's identity survives copies of its record (snapshots, the copy made
// before a change, renames) and is never shared by two sheets made or read
// separately, nor does it take part in equality.
TEST(SheetTest, IdentityFollowsCopiesNotContents) {
  Sheet a = Sheet::new_named("Data");
  Sheet b = Sheet::new_named("Data");
  EXPECT_NE(a.identity, b.identity);
  // The two identities differ, yet the sheets compare equal.
  EXPECT_EQ(a, b);
  Sheet copy = a;
  copy.name = "Renamed";
  EXPECT_EQ(copy.identity, a.identity);
  copy.renew_identity();
  EXPECT_NE(copy.identity, a.identity);
  Workbook wb;
  const std::uint64_t before = wb.sheet(0)->identity;
  // Taking the sheet for writing may copy its record, and the identity must come through that
  // unchanged.
  wb.sheet_mut(0)->name = "Changed";
  EXPECT_EQ(wb.sheet(0)->identity, before);
  // Reading a workbook back from its own bytes makes new sheets, so the identity is expected to
  // differ even though the contents came from the same workbook.
  core::Result<Workbook> read = Workbook::from_json_bytes(wb.to_json_bytes());
  ASSERT_TRUE(read.ok());
  EXPECT_NE(read.value().sheet(0)->identity, before);
}

TEST(SheetTest, StyleInForcePrefersCellThenRowThenColumn) {
  Sheet s("S");
  s.rows[3].style = 5;
  s.cols[2].style = 9;
  s.set_cell(3, 2, Cell::from_value(Value::number(1)));  // stored with style 0
  // A stored cell decides its style even when that style is 0, so neither row 3's style 5 nor
  // column 2's style 9 shows through.
  EXPECT_EQ(s.style_at(3, 2), 0u);
  EXPECT_EQ(s.style_at(3, 4), 5u);  // row record wins over nothing
  EXPECT_EQ(s.style_at(7, 2), 9u);  // column record
  s.cols[4].style = 11;
  EXPECT_EQ(s.style_at(3, 4), 5u);  // row record wins over column record
  EXPECT_EQ(s.style_at(8, 8), 0u);
}

TEST(SheetTest, ShownValueFallsBackToSpilledValue) {
  Sheet s("S");
  s.spill_values[CellRef{1, 1}] = Value::number(42);
  s.spill_values[CellRef{2, 1}] = Value::number(43);
  // This stores a cell that has a style but no value, so the spilled 42 is still shown at (1, 1).
  // The 7 stored at (2, 1) hides the spilled 43.
  s.set_style_at(1, 1, 4);  // a styled empty cell
  s.set_cell(2, 1, Cell::from_value(Value::number(7)));
  EXPECT_EQ(s.value_at(1, 1), Value::number(42));
  EXPECT_EQ(s.value_at(2, 1), Value::number(7));
  // With neither a stored nor a spilled value, value_ref gives a null pointer where value_at gives
  // an empty value.
  EXPECT_EQ(s.value_ref(5, 5), nullptr);
  EXPECT_TRUE(s.value_at(5, 5).is_empty());
  // A formula whose value is not set yet still hides the spilled value.
  s.spill_values[CellRef{3, 1}] = Value::number(1);
  s.set_cell(3, 1, Cell::with_formula(SavedFormula::from_text("=1+2")));
  EXPECT_TRUE(s.value_at(3, 1).is_empty());
}

TEST(SheetTest, StyleOnlyChangesLeaveOrRemoveCells) {
  Sheet s("S");
  // Style 0 on a missing cell must not create one, because the result would be blank.
  s.set_style_at(0, 0, 0);
  EXPECT_TRUE(s.cells.is_empty());
  s.set_style_at(0, 0, 3);
  ASSERT_TRUE(s.cell(0, 0).has_value());
  s.set_style_at(0, 0, 0);  // now blank: removed
  EXPECT_FALSE(s.cell(0, 0).has_value());
  s.set_cell(1, 1, styled_number(2, 6));
  s.set_style_at(1, 1, 8);
  EXPECT_EQ(s.cell(1, 1)->value(), Value::number(2));
  EXPECT_EQ(s.cell(1, 1)->style(), 8u);
}

TEST(SheetTest, CellPictures) {
  Sheet s("S");
  s.rows[4].style = 7;
  s.set_cell_picture(4, 2, picture());
  ASSERT_TRUE(s.cell(4, 2).has_value());
  // The cell under a picture holds the #VALUE! error and takes the style in force, here row 4's
  // style 7. Its input text is empty, so the error is not offered for editing.
  EXPECT_EQ(s.cell(4, 2)->value(), Value::error(CellError::Value));
  EXPECT_EQ(s.cell(4, 2)->style(), 7u);
  EXPECT_EQ(s.input_text_at(4, 2), "");

  s.set_style_at(4, 2, 9);  // keeps the picture
  EXPECT_TRUE(s.cell_pictures.contains(CellRef{4, 2}));
  s.set_cell(4, 2, Cell::from_value(Value::text("x")));  // replaces it
  EXPECT_FALSE(s.cell_pictures.contains(CellRef{4, 2}));
  EXPECT_EQ(s.input_text_at(4, 2), "x");

  s.set_cell_picture(1, 1, picture());
  s.set_cell_picture(1, 5, picture());
  s.set_cell_picture(9, 1, picture());
  // The range covers rows 0 to 2 and columns 0 to 3. Only (1, 1) lies inside: (1, 5) is out by
  // column and (9, 1) by row. Its picture goes with the cell, leaving two of three.
  auto removed = s.remove_range(RangeRef::make(0, 0, 2, 3));
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].first, (CellRef{1, 1}));
  EXPECT_EQ(s.cell_pictures.size(), 2u);
  EXPECT_TRUE(s.remove_cell(9, 1).has_value());
  EXPECT_EQ(s.cell_pictures.size(), 1u);

  // Off the sheet neither the cell nor the picture is stored.
  s.set_cell_picture(core::kMaxRows, 0, picture());
  // kMaxRows is one past the last row, so this position is the first one off the sheet.
  EXPECT_FALSE(s.cell_pictures.contains(CellRef{core::kMaxRows, 0}));
}

TEST(SheetTest, PicturesAreSharedWhenSheetIsCopied) {
  Sheet s("S");
  s.set_cell_picture(0, 0, picture());
  Sheet copy = s;
  // Comparing the raw pointers shows that both sheets hold the same byte block, which equal
  // contents alone would not prove.
  EXPECT_EQ(copy.cell_pictures.at(CellRef{0, 0}).data.get(), s.cell_pictures.at(CellRef{0, 0}).data.get());
  EXPECT_TRUE(copy == s);
}

TEST(SheetTest, FilterButtonWidthFollowsZoom) {
  Sheet s("S");
  s.autofilter = AutoFilter{RangeRef::make(2, 1, 10, 3), {}};
  EXPECT_EQ(s.filter_button_width(2, 4), 0.0f);  // outside the range
  EXPECT_EQ(s.filter_button_width(3, 1), 0.0f);  // not the header row
  // Zoom above 100 leaves the width alone, and below 100 it grows by 100 / zoom: 50 doubles it. At
  // 5 it is ten times the base, not twenty, so the growth stops before that.
  const std::pair<std::uint16_t, float> cases[] = {
      {200, 16.666666f}, {100, 16.666666f}, {50, 33.333332f}, {5, 166.66666f}};
  for (auto [zoom, expected] : cases) {
    s.zoom = zoom;
    EXPECT_EQ(s.filter_button_width(2, 2), expected) << zoom;
  }
  Table t;
  t.range = RangeRef::make(20, 0, 25, 2);
  s.tables.push_back(t);
  EXPECT_TRUE(s.has_filter_button(20, 2));
  // The sheet holds its own copy of the table, so the flag has to be changed there and not on `t`.
  s.tables[0].filter_button = false;
  EXPECT_FALSE(s.has_filter_button(20, 2));
}

TEST(SheetTest, RowsHiddenByFilter) {
  Sheet s("S");
  s.autofilter = AutoFilter{RangeRef::make(2, 0, 6, 0), {}};
  // Rows 2, 4 and 8 are the filter's header row, one of its data rows and a row below its range.
  for (std::uint32_t r : {2u, 4u, 8u}) s.rows[r].hidden = true;
  // A hidden row counts as filtered only when the filter has a criterion; until then it is merely
  // hidden.
  EXPECT_FALSE(s.row_hidden_by_filter(4));  // no criterion
  s.autofilter->criteria.push_back({0, FilterCriterion{}});
  EXPECT_FALSE(s.row_hidden_by_filter(2));  // header row
  EXPECT_TRUE(s.row_hidden_by_filter(4));
  EXPECT_FALSE(s.row_hidden_by_filter(8));  // below the range
  EXPECT_FALSE(s.row_hidden_by_filter(5));  // not hidden

  Table t;
  // Row 7 is the header and row 9 the totals row, which leaves row 8 as data. Row 8 was hidden all
  // along and counts as filtered once this table covers it.
  t.range = RangeRef::make(7, 0, 9, 1);
  t.totals_row = true;
  t.filter.push_back({0, FilterCriterion{}});
  s.tables.push_back(t);
  s.rows[9].hidden = true;
  EXPECT_TRUE(s.row_hidden_by_filter(8));   // the table's only data row
  EXPECT_FALSE(s.row_hidden_by_filter(9));  // its totals row
  // Rows 2 and 9 are hidden too but are missing here, because a header row and a totals row are
  // not hidden by a filter.
  EXPECT_EQ(s.row_infos(), (std::set<std::uint32_t>{4, 8}));
}

TEST(SheetTest, UsedRangeWidenedBySpills) {
  Sheet s("S");
  s.spill_ranges[CellRef{4, 4}] = RangeRef::make(4, 4, 8, 5);
  // No cell is stored yet, so the spill's rectangle alone makes the used range. The cell added
  // next pulls the start corner to (2, 2) while the end stays at (8, 5).
  EXPECT_EQ(s.used_range(), RangeRef::make(4, 4, 8, 5));
  s.set_cell(2, 2, Cell::from_value(Value::number(1)));
  EXPECT_EQ(s.used_range(), RangeRef::make(2, 2, 8, 5));
}

TEST(SheetTest, TablesAndMergesAtPosition) {
  Sheet s("S");
  s.merges = {RangeRef::make(0, 0, 1, 1), RangeRef::make(1, 1, 3, 3)};
  // Both merges contain (1, 1), and the one listed first is returned.
  EXPECT_EQ(s.merge_at(1, 1), RangeRef::make(0, 0, 1, 1));
  EXPECT_EQ(s.merge_at(3, 3), RangeRef::make(1, 1, 3, 3));
  EXPECT_FALSE(s.merge_at(5, 5));
  Table a;
  a.name = "A";
  a.range = RangeRef::make(10, 0, 12, 2);
  s.tables.push_back(a);
  // ASSERT stops the test here on null, before the next line dereferences the pointer.
  ASSERT_NE(s.table_at(11, 1), nullptr);
  EXPECT_EQ(s.table_at(11, 1)->name, "A");
  EXPECT_EQ(s.table_at(13, 1), nullptr);
}

TEST(SheetTest, ViewModeTexts) {
  EXPECT_EQ(sheet_view_mode_from_str("pageLayout"), SheetViewMode::PageLayout);
  // The names are matched with their exact case.
  EXPECT_EQ(sheet_view_mode_from_str("PageLayout"), std::nullopt);
  EXPECT_EQ(as_str(SheetViewMode::PageBreakPreview), "pageBreakPreview");
  EXPECT_TRUE(is_normal(SheetViewMode::Normal));
}

TEST(SheetTest, GeometryUsesSheetRecordsAndDefaults) {
  Sheet s("S");
  // Without records, offsets are multiples of the defaults: 10 rows of 20 and 3 columns of 64.
  EXPECT_EQ(s.row_offset(10), 200.0);
  EXPECT_EQ(s.col_offset(3), 192.0);
  s.rows[5].hidden = true;
  s.rows[2].size = 50.0f;
  EXPECT_EQ(s.row_height(5), 0.0f);
  // Rows 0 and 1 take 20 each and row 2 takes 50, which gives 90. Row 2 therefore spans 40 to 90,
  // and offset 55 falls in it.
  EXPECT_EQ(s.row_offset(3), 90.0);
  EXPECT_EQ(s.row_at_offset(55.0), 2u);
  // An offset beyond the sheet's end gives the last row, not a position off the sheet.
  EXPECT_EQ(s.row_at_offset(1e12), core::kLastRow);
  s.default_col_width = 10.0f;
  EXPECT_EQ(s.col_width(7), 10.0f);
  EXPECT_EQ(s.col_at_offset(1e12), core::kLastCol);
}

}  // namespace
}  // namespace sheet_test
}  // namespace tabloom::model
