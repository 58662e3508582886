// Dynamic-array spills through recalculation: blocked and unblocked
// spills, what blocks (values, formulas, merges, tables, the sheet edge,
// another spill) and what does not (a cell with only a style), spills that
// shrink or vanish, the formulas reading them, and runs that stop at the
// sweep limit.
#include <gtest/gtest.h>

#include "model/table.h"
#include "run_test_util.h"

namespace tabloom::calc {
namespace run_spill_test {
namespace {

using namespace testing;
using core::CellError;

using SpillRunTest = RecalcTest;

TEST_F(SpillRunTest, BlockedThenUnblocked) {
  formula("A1", "={1,2;3,4;5,6}");
  formula("D1", "=B3");
  state.recalc_all(wb);
  EXPECT_EQ(spill_of("A1"), range("A1:B3"));
  EXPECT_EQ(at("B2"), num(4));
  EXPECT_EQ(at("D1"), num(6));

  edit("B2", txt("x"));
  EXPECT_EQ(at("A1"), err(CellError::Spill));
  EXPECT_EQ(spill_of("A1"), std::nullopt);
  EXPECT_TRUE(wb.sheet(0)->spill_values.empty());
  EXPECT_EQ(at("B2"), txt("x"));
  EXPECT_EQ(at("D1"), num(0));
  EXPECT_EQ(state.spill_blocked.count(key_of("A1")), 1u);

  clear("B2");
  changed({"B2"});
  EXPECT_EQ(at("A1"), num(1));
  EXPECT_EQ(at("B2"), num(4));
  EXPECT_EQ(at("D1"), num(6));
  EXPECT_EQ(state.spill_blocked.count(key_of("A1")), 0u);
}

TEST_F(SpillRunTest, ACellWithOnlyAStyleDoesNotBlock) {
  wb.sheet_mut(0)->set_style_at(1, 1, 3);  // B2: style only
  formula("A1", "={1,2;3,4;5,6}");
  state.recalc_all(wb);
  EXPECT_EQ(spill_of("A1"), range("A1:B3"));
  EXPECT_EQ(at("B2"), num(4));

  // A styled cell whose content is cleared stops blocking, even far from
  // the anchor.
  formula("C1", "=E1:E100");
  state.recalc_all(wb);
  model::Cell styled = model::Cell::from_value(num(9));
  styled.style = 3;
  wb.sheet_mut(0)->set_cell(89, 2, styled);  // C90
  changed({"C90"});
  EXPECT_EQ(at("C1"), err(CellError::Spill));
  wb.sheet_mut(0)->set_cell(89, 2, model::Cell{Value(), nullptr, 3});
  changed({"C90"});
  EXPECT_EQ(spill_of("C1"), range("C1:C100"));
  EXPECT_EQ(at("C90"), num(0));
}

TEST_F(SpillRunTest, OverlappingNewSpillsTheEarlierAnchorWins) {
  formula("B1", "={1;2;3}");  // B1:B3
  formula("A2", "={7,8}");    // A2:B2, meets B2
  formula("D1", "=A2");       // reads the anchor that loses
  formula("D2", "=B2");
  state.recalc_all(wb);
  EXPECT_EQ(spill_of("B1"), range("B1:B3"));
  EXPECT_EQ(at("A2"), err(CellError::Spill));
  EXPECT_EQ(at("B2"), num(2));
  // Both readers saw the losing spill during the first sweep.
  EXPECT_EQ(at("D1"), err(CellError::Spill));
  EXPECT_EQ(at("D2"), num(2));

  clear("B1");
  changed({"B1"});
  EXPECT_EQ(spill_of("A2"), range("A2:B2"));
  EXPECT_EQ(at("B2"), num(8));
  EXPECT_EQ(at("D1"), num(7));
  EXPECT_EQ(at("D2"), num(8));
}

TEST_F(SpillRunTest, ShrinkingSpillReleasesItsCellsAndTheAnchorsItBlocked) {
  for (int r = 1; r <= 5; ++r) set("D" + std::to_string(r), num(r * 10));
  set("E1", num(5));
  formula("B1", "=TAKE(D1:D5,E1)");
  formula("A4", "={1,2}");  // would cover B4
  formula("F1", "=B4");
  state.recalc_all(wb);
  EXPECT_EQ(spill_of("B1"), range("B1:B5"));
  EXPECT_EQ(at("A4"), err(CellError::Spill));
  EXPECT_EQ(at("F1"), num(40));

  edit("E1", num(2));
  EXPECT_EQ(spill_of("B1"), range("B1:B2"));
  EXPECT_EQ(at("B5"), Value());
  EXPECT_EQ(spill_of("A4"), range("A4:B4"));
  EXPECT_EQ(at("B4"), num(2));
  EXPECT_EQ(at("F1"), num(2));
}

TEST_F(SpillRunTest, WhatBlocksASpill) {
  struct Case {
    const char* name;
    void (*prepare)(model::Workbook&);
    const char* anchor;
    const char* text;
  };
  const Case cases[] = {
      {"value", [](model::Workbook& w) { put(w, 0, "A3", num(1)); }, "A1", "={1;2;3}"},
      {"formula", [](model::Workbook& w) { put_formula(w, 0, "A3", "=1"); }, "A1", "={1;2;3}"},
      {"sheet edge", [](model::Workbook&) {}, "A1048570", "=D1:D10"},
      {"merge",
       [](model::Workbook& w) { w.sheet_mut(0)->merges.push_back(*core::RangeRef::parse_a1("A2:B2")); }, "A1",
       "={1;2;3}"},
      {"table",
       [](model::Workbook& w) {
         model::Table t;
         t.name = "T";
         t.range = *core::RangeRef::parse_a1("A1:C4");
         w.sheet_mut(0)->tables.push_back(t);
       },
       "B2", "={1,2}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wb = workbook_with_sheets({"Sheet1"});
    state = CalcState();
    c.prepare(wb);
    formula(c.anchor, c.text);
    state.recalc_all(wb);
    EXPECT_EQ(at(c.anchor), err(CellError::Spill));
    EXPECT_EQ(spill_of(c.anchor), std::nullopt);
    EXPECT_TRUE(wb.sheet(0)->spill_values.empty());
  }
}

TEST_F(SpillRunTest, ReplacingASpillingFormulaFreesItsRange) {
  formula("A1", "={1;2;3}");
  formula("C1", "=A3");
  state.recalc_all(wb);
  EXPECT_EQ(at("C1"), num(3));
  edit("A1", num(5));
  EXPECT_EQ(spill_of("A1"), std::nullopt);
  EXPECT_TRUE(wb.sheet(0)->spill_values.empty());
  EXPECT_EQ(at("C1"), num(0));
}

TEST_F(SpillRunTest, FreedSpillUnblocksAFarAnchor) {
  formula("C5", "=F1:F600");    // C5:C604
  formula("A500", "={1,2,3}");  // A500:C500 meets C500
  state.recalc_all(wb);
  EXPECT_EQ(at("A500"), err(CellError::Spill));
  edit("C5", num(7));  // far above-right of the blocked anchor
  EXPECT_EQ(spill_of("A500"), range("A500:C500"));
  EXPECT_EQ(at("C500"), num(3));
}

TEST_F(SpillRunTest, ManyChangedCellsFindTheSpillsCoveringThem) {
  formula("A1", "={1;2;3}");
  state.recalc_all(wb);
  std::vector<CellKey> keys;
  for (std::uint32_t c = 5; c < 25; ++c) {
    wb.sheet_mut(0)->set_cell(0, c, model::Cell::from_value(num(c)));
    keys.push_back(CellKey{0, 0, c});
  }
  set("A2", num(9));
  keys.push_back(key_of("A2"));
  state.recalc_changed(wb, keys);
  EXPECT_EQ(at("A1"), err(CellError::Spill));
}

TEST_F(SpillRunTest, SpillReadByAFormulaEvaluatedBeforeIt) {
  formula("A1", "=B2*10");  // sorted before the anchor it reads
  formula("B1", "={1;2}");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(20));
}

TEST_F(SpillRunTest, ReadersOfARecomputedSpillSeeItsNewValuesInOneSweep) {
  set("L1", num(1));
  set("L2", num(2));
  set("L3", num(3));
  formula("C1", "=TICK(L1:L3*10)");       // C1:C3
  formula("A1", "=TICK(SUM(C2:C3)+L9)");  // before the anchor, its tail only
  formula("B1", "=TICK(COUNTBLANK(C2:C4)+L9)");
  formula("D1", "=TICK(C1:C3+1)");  // D1:D3, reads the anchor
  formula("E1", "=TICK(D2:D3*2)");  // E1:E2, reads the tail of D
  formula("F5", "=TICK(E2)");       // outside every closure
  state.recalc_all(wb);
  EXPECT_EQ(at("F5"), num(62));

  tick_count() = 0;
  set("L2", num(5));
  set("L9", num(100));
  changed({"L2", "L9"});
  EXPECT_EQ(at("A1"), num(180));
  EXPECT_EQ(at("B1"), num(101));
  EXPECT_EQ(at("D2"), num(51));
  EXPECT_EQ(at("E1"), num(102));
  EXPECT_EQ(at("F5"), num(62));  // E2 did not change
  EXPECT_EQ(tick_count(), 5u);   // each formula once, E1 after D1 was written; F5 not at all

  tick_count() = 0;
  edit("L3", num(7));
  EXPECT_EQ(at("E2"), num(142));
  EXPECT_EQ(at("F5"), num(142));
  EXPECT_EQ(tick_count(), 6u);
}

// Two spills that each grow with the other's length, one row per sweep,
// up to the 20 rows that TAKE can give.
void growing_pair(model::Workbook& wb) {
  for (int r = 1; r <= 20; ++r) put(wb, 0, "L" + std::to_string(r), num(r));
  put_formula(wb, 0, "A1", "=TAKE(L1:L20,COUNT(B2:B20)+2)");
  put_formula(wb, 0, "B1", "=TAKE(L1:L20,COUNT(A2:A20)+2)");
}

TEST_F(SpillRunTest, WorkPastTheSweepLimitIsCarriedToTheNextRun) {
  growing_pair(wb);
  state.recalc_all(wb);
  ASSERT_FALSE(state.carried_over.empty());
  EXPECT_NE(spill_of("A1"), range("A1:A20"));
  int runs = 0;
  for (; runs < 5 && !state.carried_over.empty(); ++runs) state.run(wb, {});
  EXPECT_TRUE(state.carried_over.empty());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(spill_of("A1"), range("A1:A20"));
  EXPECT_EQ(spill_of("B1"), range("B1:B20"));
  EXPECT_EQ(at("A20"), num(20));
}

TEST_F(SpillRunTest, CarriedWorkJoinsTheNextEdit) {
  growing_pair(wb);
  state.recalc_all(wb);
  ASSERT_FALSE(state.carried_over.empty());
  formula("D1", "=L1*2");
  changed({"D1"});
  EXPECT_EQ(at("D1"), num(2));
  state.run(wb, {});
  EXPECT_TRUE(state.carried_over.empty());
  EXPECT_EQ(spill_of("A1"), range("A1:A20"));
}

}  // namespace
}  // namespace run_spill_test
}  // namespace tabloom::calc
