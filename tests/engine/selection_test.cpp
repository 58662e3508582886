// The selection record and its geometry: saved views, A1 text, current
// region, Ctrl+arrow targets, Shift-extension over hidden lines and merged
// cells, and Enter/Tab stepping.
#include "engine/selection.h"

#include <gtest/gtest.h>

#include "engine_test_util.h"
#include "model/sheet.h"

namespace tabloom::engine {
namespace selection_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;

class SelectionTest : public ::testing::Test {
 protected:
  model::Sheet sheet = model::Sheet::new_named("Sheet1");

  void put(std::string_view a1, Value v) {
    const CellRef c = at(a1);
    sheet.set_cell(c.row, c.col, model::Cell::from_value(std::move(v)));
  }
  void fill(std::string_view a1_range) {
    for (CellRef c : rng(a1_range).cells())
      sheet.set_cell(c.row, c.col, model::Cell::from_value(Value::number(1)));
  }
  void hide_rows(std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t r = first; r <= last; ++r) sheet.rows[r].hidden = true;
  }
};

TEST_F(SelectionTest, FromRangesRestoresASavedViewWithinTheAreaLimit) {
  std::vector<RangeRef> many;
  for (std::uint32_t i = 0; i < 1500; ++i) many.push_back(RangeRef::make(i, 0, i, 0));
  const Selection s = Selection::from_ranges(CellRef{1499, 0}, many);
  ASSERT_EQ(s.ranges.size(), 1024u);
  EXPECT_EQ(s.ranges[1022], RangeRef::make(1022, 0, 1022, 0));
  EXPECT_EQ(s.ranges.back(), RangeRef::make(1499, 0, 1499, 0));
  EXPECT_EQ(s.active, (CellRef{1499, 0}));
  EXPECT_EQ(s.anchor, (CellRef{1499, 0}));
  EXPECT_EQ(s.ranges_for_view().size(), 1024u);

  // The last area must hold the active cell; an earlier one does not count.
  const Selection fallback = Selection::from_ranges(at("B2"), {rng("A1:C3"), rng("E5")});
  EXPECT_EQ(fallback, Selection::at_cell(1, 1));
  EXPECT_EQ(Selection::from_ranges(at("B2"), {}), Selection::at_cell(1, 1));
}

TEST_F(SelectionTest, QueriesOfAreasAndCorners) {
  Selection s = Selection::from_range(rng("A1:B2"));
  s.ranges.push_back(rng("D4"));
  s.ranges.push_back(rng("C:C"));
  EXPECT_EQ(s.to_a1_text(), "A1:B2,D4,C:C");
  EXPECT_EQ(s.bounding_range(), RangeRef::make(0, 0, core::kLastRow, 3));
  EXPECT_TRUE(s.contains(5, 2));
  EXPECT_FALSE(s.contains(5, 1));
  EXPECT_FALSE(s.is_single_cell());
  EXPECT_TRUE(Selection::at_cell(3, 3).is_single_cell());

  Selection view = Selection::from_range(rng("B2:D5"));
  view.anchor = at("D5");
  EXPECT_EQ(view.far_corner(), at("B2"));
  view.anchor = at("B2");
  EXPECT_EQ(view.far_corner(), at("D5"));
  view.active = at("Z9");  // outside the last area: stored as the active cell alone
  EXPECT_EQ(view.ranges_for_view(), std::vector<RangeRef>{rng("Z9")});

  Selection empty;
  empty.active = at("C3");
  EXPECT_EQ(empty.primary_range(), rng("C3"));
  EXPECT_EQ(empty.bounding_range(), rng("C3"));
}

TEST_F(SelectionTest, CurrentRegionFollowsOccupiedNeighboursIncludingDiagonals) {
  EXPECT_EQ(current_region(sheet, 4, 4), rng("E5"));
  fill("B2:C3");
  put("D4", Value::number(5));  // diagonal to the block
  EXPECT_EQ(current_region(sheet, 1, 1), rng("B2:D4"));
  // An empty cell diagonal to the block grows to include it.
  EXPECT_EQ(current_region(sheet, 4, 4), rng("B2:E5"));
  // A formula whose value is empty counts as occupied.
  model::Cell f = model::Cell::with_formula(model::SavedFormula::from_text("\"\"&\"\""));
  sheet.set_cell(4, 4, std::move(f));
  EXPECT_EQ(current_region(sheet, 1, 1), rng("B2:E5"));
  // Spilled values count too.
  sheet.spill_values[at("F6")] = Value::number(1);
  EXPECT_EQ(current_region(sheet, 1, 1), rng("B2:F6"));
}

TEST_F(SelectionTest, CurrentRegionAtTheSheetEdges) {
  fill("A1:A2");
  EXPECT_EQ(current_region(sheet, 0, 0), rng("A1:A2"));
  put("XFD1048576", Value::number(1));
  EXPECT_EQ(current_region(sheet, core::kLastRow, core::kLastCol), rng("XFD1048576"));
}

TEST_F(SelectionTest, JumpTargetsOfCtrlArrow) {
  // An empty sheet: to the edge in the direction of travel.
  EXPECT_EQ(jump_target(sheet, at("C5"), 0, 1), (CellRef{4, core::kLastCol}));
  EXPECT_EQ(jump_target(sheet, at("C5"), 1, 0), (CellRef{core::kLastRow, 2}));
  EXPECT_EQ(jump_target(sheet, at("C5"), -1, 0), at("C1"));
  EXPECT_EQ(jump_target(sheet, at("A1"), -1, 0), at("A1"));  // would leave the sheet
  EXPECT_EQ(jump_target(sheet, at("C5"), 0, 0), at("C5"));

  fill("B2:B4");
  put("B8", Value::number(1));
  EXPECT_EQ(jump_target(sheet, at("B2"), 1, 0), at("B4"));  // far edge of the block
  EXPECT_EQ(jump_target(sheet, at("B4"), 1, 0), at("B8"));  // next cell with data
  EXPECT_EQ(jump_target(sheet, at("B8"), 1, 0), (CellRef{core::kLastRow, 1}));
  EXPECT_EQ(jump_target(sheet, at("B8"), -1, 0), at("B4"));
  EXPECT_EQ(jump_target(sheet, at("A3"), 0, 1), at("B3"));

  // A formula with an empty value has no data for Ctrl+arrow; a spilled value has.
  sheet.set_cell(9, 1, model::Cell::with_formula(model::SavedFormula::from_text("\"\"&\"\"")));
  sheet.spill_ranges[at("B11")] = rng("B11:B12");
  sheet.spill_values[at("B12")] = Value::number(2);
  EXPECT_EQ(jump_target(sheet, at("B8"), 1, 0), at("B12"));
}

TEST_F(SelectionTest, ShiftExtensionSkipsHiddenRowsAndShrinksBack) {
  hide_rows(2, 4);  // rows 3 to 5
  Selection s = Selection::at_cell(1, 1);
  s.extend_by(sheet, 1, 0);
  EXPECT_EQ(s.primary_range(), rng("B2:B6"));
  s.extend_by(sheet, -1, 0);
  EXPECT_EQ(s.primary_range(), rng("B2"));
  s.extend_by(sheet, -1, 0);
  EXPECT_EQ(s.primary_range(), rng("B1:B2"));
  EXPECT_EQ(s.active, at("B2"));
  EXPECT_EQ(s.anchor, at("B2"));

  // A longer step lands inside the hidden rows and walks on one row at a time.
  Selection page = Selection::at_cell(1, 1);
  page.extend_by(sheet, 3, 0);
  EXPECT_EQ(page.primary_range(), rng("B2:B6"));
}

TEST_F(SelectionTest, ShiftExtensionGrowsOverMergedCells) {
  sheet.merges.push_back(rng("B1:C1"));
  Selection s = Selection::at_cell(0, 0);
  s.extend_by(sheet, 0, 1);
  EXPECT_EQ(s.primary_range(), rng("A1:C1"));
  s.extend_by(sheet, 0, -1);
  EXPECT_EQ(s.primary_range(), rng("A1"));

  // From inside a merged anchor area the area stays selected.
  sheet.merges.push_back(rng("E5:F6"));
  Selection m = Selection::from_range(rng("E5:F6"));
  m.extend_by(sheet, 1, 0);
  EXPECT_EQ(m.primary_range(), rng("E5:F7"));
  m.extend_by(sheet, -1, 0);
  EXPECT_EQ(m.primary_range(), rng("E5:F6"));
  m.extend_by(sheet, -1, 0);
  EXPECT_EQ(m.primary_range(), rng("E4:F6"));
}

TEST_F(SelectionTest, ExpandToMergesChainsThroughOverlappingMerges) {
  sheet.merges.push_back(rng("C3:D4"));
  sheet.merges.push_back(rng("D4:F4"));  // reached only after the first growth
  EXPECT_EQ(expand_range_to_merges(sheet, rng("B2:C3")), rng("B2:F4"));
  EXPECT_EQ(expand_range_to_merges(sheet, rng("C:C")), rng("C:C"));
  Selection s = Selection::from_range(rng("C3"));
  s.expand_to_merges(sheet);
  EXPECT_EQ(s.primary_range(), rng("C3:F4"));
}

TEST_F(SelectionTest, EnterAndTabStepInsideThePrimaryRangeWithWrapAround) {
  struct Case {
    const char* range;
    const char* from;
    bool forward;
    bool by_row;
    const char* to;
  };
  const Case cases[] = {
      {"A1:B2", "B2", true, true, "A1"},   // Tab wraps to the first cell
      {"A1:B2", "A1", false, true, "B2"},  // Shift+Tab wraps to the last
      {"A1:B2", "A1", true, true, "B1"},   {"A1:B2", "B1", true, true, "A2"},
      {"A1:B2", "A1", true, false, "A2"},  // Enter goes down the column
      {"A1:B2", "A2", true, false, "B1"},  {"A1:B2", "B2", true, false, "A1"},
      {"A1:B2", "A1", false, false, "B2"},
  };
  for (const Case& c : cases) {
    Selection s = Selection::from_range(rng(c.range));
    s.active = at(c.from);
    s.step_within(c.forward, c.by_row);
    EXPECT_EQ(s.active, at(c.to)) << c.range << " from " << c.from;
    EXPECT_EQ(s.primary_range(), rng(c.range));
  }
  Selection single = Selection::at_cell(3, 3);
  single.step_within(true, false);
  EXPECT_EQ(single.active, at("D4"));
}

TEST_F(SelectionTest, ExtendToSpansFromTheAnchor) {
  Selection s = Selection::at_cell(4, 4);
  s.extend_to(1, 1);
  EXPECT_EQ(s.primary_range(), rng("B2:E5"));
  EXPECT_EQ(s.active, at("E5"));
}

}  // namespace
}  // namespace selection_test
}  // namespace tabloom::engine
