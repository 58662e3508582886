// The outline model and the outline commands: groups derived from line
// records, the hide and show bookkeeping of one line, the span and target
// rules, and grouping, collapsing, levels and clearing through the executor.
#include "engine/data/internal/outline.h"

#include <gtest/gtest.h>

#include <string>

#include "data_test_util.h"
#include "engine/engine.h"
#include "model/autofilter.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::rng;

model::LineMap levels(std::initializer_list<std::pair<std::uint32_t, std::uint8_t>> entries) {
  model::LineMap map;
  for (const auto& [index, level] : entries) map[index].outline = level;
  return map;
}

std::string describe(const std::vector<OutlineGroup>& groups) {
  std::string out;
  for (const OutlineGroup& g : groups) {
    if (!out.empty()) out += ' ';
    out += "L" + std::to_string(g.level) + ":" + std::to_string(g.start) + "-" + std::to_string(g.end) + "@" +
           (g.summary ? std::to_string(*g.summary) : "none") + (g.hidden ? "h" : "");
  }
  return out;
}

TEST(OutlineModel, GroupsFollowRunsOfLevels) {
  struct Case {
    model::LineMap lines;
    bool after;
    std::string want;
  };
  const Case cases[] = {
      {levels({{4, 1}}), true, "L1:4-4@5"},
      {levels({{0, 1}, {1, 2}, {2, 2}, {3, 1}}), true, "L2:1-2@3 L1:0-3@4"},
      {levels({{0, 1}, {1, 1}, {2, 1}, {4, 1}}), true, "L1:0-2@3 L1:4-4@5"},
      {levels({{0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 1}}), true, "L1:0-2@3 L1:4-4@5"},
      {levels({{0, 1}, {1, 1}}), false, "L1:0-1@none"},
      {levels({{3, 1}}), false, "L1:3-3@2"},
      // The last row of the sheet has no row after it to summarise it.
      {levels({{core::kLastRow - 1, 1}, {core::kLastRow, 1}}), true, "L1:1048574-1048575@none"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(outline_groups(c.lines, c.after, core::kLastRow)), c.want);
  model::LineMap deep = levels({{2, 9}});
  EXPECT_EQ(max_outline_level(deep), 7);
  EXPECT_EQ(outline_groups(deep, true, core::kLastRow).size(), 7U);
  // The last column's group keeps its summary inside the sheet as well.
  EXPECT_EQ(describe(outline_groups(levels({{core::kLastCol, 1}}), true, core::kLastCol)),
            "L1:16383-16383@none");
}

TEST(OutlineModel, GroupIsHiddenOnlyWhenEveryLineIs) {
  model::LineMap lines = levels({{1, 1}, {2, 1}});
  lines[1].hidden = true;
  EXPECT_EQ(describe(outline_groups(lines, true, core::kLastRow)), "L1:1-2@3");
  lines[2].hidden = true;
  EXPECT_EQ(describe(outline_groups(lines, true, core::kLastRow)), "L1:1-2@3h");
}

TEST(OutlineModel, ShowingKeepsHandAndFilterHidesAndDropsZeroSize) {
  model::LineInfo by_hand;
  by_hand.hidden = true;
  EXPECT_TRUE(hidden_state_ambiguous(by_hand));
  set_outline_hidden(by_hand, OutlineVisibility::Hide, false);
  EXPECT_TRUE(by_hand.outline_hidden_was_manual);
  set_outline_hidden(by_hand, OutlineVisibility::Show, false);
  EXPECT_TRUE(by_hand.hidden);

  model::LineInfo plain;
  set_outline_hidden(plain, OutlineVisibility::Hide, false);
  EXPECT_TRUE(plain.hidden && plain.outline_hidden && !plain.outline_hidden_was_manual);
  set_outline_hidden(plain, OutlineVisibility::Show, true);
  EXPECT_TRUE(plain.hidden);  // the filter still hides it
  EXPECT_FALSE(plain.outline_hidden);

  model::LineInfo zero;
  zero.hidden = true;
  zero.size = 0.0F;
  EXPECT_FALSE(hidden_state_ambiguous(zero));
  set_outline_hidden(zero, OutlineVisibility::Show, false);
  EXPECT_FALSE(zero.hidden);
  EXPECT_FALSE(zero.size.has_value());
}

TEST(OutlineModel, TargetsPreferOverlapThenSummaryThenInnermost) {
  // Level 1 over rows 1-6, level 2 over rows 2-3; summaries below.
  const model::LineMap lines = levels({{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {9, 1}});
  const std::vector<OutlineGroup> groups = outline_groups(lines, true, core::kLastRow);
  EXPECT_EQ(describe(outline_targets(groups, 2, 2, std::nullopt)), "L2:2-3@4");
  EXPECT_EQ(describe(outline_targets(groups, 2, 2, 1)), "L1:1-6@7");
  // Row 4 summarises the inner group but lies in the outer one: overlap wins.
  EXPECT_EQ(describe(outline_targets(groups, 4, 4, std::nullopt)), "L1:1-6@7");
  // Row 10 lies in no group and summarises row 9's group.
  EXPECT_EQ(describe(outline_targets(groups, 10, 10, std::nullopt)), "L1:9-9@10");
  EXPECT_EQ(describe(outline_targets(groups, 20, 30, std::nullopt)), "");
  EXPECT_EQ(describe(outline_targets(groups, 2, 2, 0)), "");
}

class OutlineTest : public DataTest {
 protected:
  void select(std::string_view range) {
    doc().selection = Selection::from_range(rng(range));
    doc().selection.active = rng(range).start;
  }
  // Per row from 1-based `first` to `last`: the level, then 'h' when hidden, 'c' when collapsed.
  std::string row_states(std::uint32_t first, std::uint32_t last) {
    std::string out;
    for (std::uint32_t row = first - 1; row < last; ++row) {
      if (!out.empty()) out += ' ';
      const auto it = sheet().rows.find(row);
      const model::LineInfo line = it == sheet().rows.end() ? model::LineInfo{} : it->second;
      out += std::to_string(line.outline) + (line.hidden ? "h" : "") + (line.collapsed ? "c" : "");
    }
    return out;
  }
  std::size_t undo_depth() { return doc().undo.size(); }
};

TEST_F(OutlineTest, GroupRaisesLevelsUpToSevenAndReportsTheCap) {
  for (int i = 0; i < 7; ++i) EXPECT_EQ(run("data.group", R"({"rows":"2:5"})"), "null");
  EXPECT_EQ(row_states(1, 6), "0 7 7 7 7 0");
  const std::size_t depth = undo_depth();
  EXPECT_EQ(run("data.group", R"({"rows":"2:5"})"), R"({"linesAtMaxLevel":4,"maxLevel":7})");
  EXPECT_EQ(row_states(1, 6), "0 7 7 7 7 0");
  EXPECT_EQ(undo_depth(), depth);
  // Lines below the limit are still raised; the capped ones are counted.
  EXPECT_EQ(run("data.group", R"({"rows":"5:6"})"), R"({"linesAtMaxLevel":1,"maxLevel":7})");
  EXPECT_EQ(row_states(1, 6), "0 7 7 7 7 1");
}

TEST_F(OutlineTest, GroupTakesTheSelectionRowsOrWholeColumns) {
  select("B2:C4");
  EXPECT_EQ(run("data.group", "{}"), "null");
  EXPECT_EQ(row_states(1, 5), "0 1 1 1 0");
  EXPECT_TRUE(sheet().cols.empty());
  select("B:C");
  EXPECT_EQ(run("data.group", "{}"), "null");
  EXPECT_EQ(sheet().cols.at(1).outline, 1);
  EXPECT_EQ(sheet().cols.at(2).outline, 1);
  EXPECT_EQ(run("data.group", R"({"cols":"E:E","by":"rows"})"), "null");
  EXPECT_EQ(sheet().cols.at(4).outline, 1);
}

TEST_F(OutlineTest, HideShowAndUngroupKeepRowsHiddenByHand) {
  run("data.group", R"({"rows":"2:5"})");
  run("data.group", R"({"rows":"3:4"})");
  prepare([](model::Workbook&, model::Sheet& s) { s.rows[1].hidden = true; });  // row 2 hidden by hand
  EXPECT_EQ(run("data.hideDetail", R"({"rows":"3:3"})"), "null");
  EXPECT_EQ(row_states(2, 6), "1h 2h 2h 1c 0");
  EXPECT_EQ(run("data.hideDetail", R"({"rows":"6:6"})"), "null");
  EXPECT_EQ(row_states(2, 6), "1h 2h 2h 1hc 0c");
  // Showing the outer group keeps the collapsed inner group's rows hidden
  // and the row hidden by hand hidden.
  EXPECT_EQ(run("data.showDetail", R"({"rows":"6:6"})"), "null");
  EXPECT_EQ(row_states(2, 6), "1h 2h 2h 1c 0");
  EXPECT_EQ(run("data.ungroup", R"({"rows":"2:5"})"), "null");
  EXPECT_EQ(row_states(2, 6), "0h 1h 1h 0c 0");
  EXPECT_EQ(run("data.ungroup", R"({"rows":"3:4"})"), "null");
  EXPECT_EQ(row_states(2, 6), "0h 0 0 0 0");
}

TEST_F(OutlineTest, ShowLevelsCollapsesToTheLevelAndClampsIt) {
  run("data.group", R"({"rows":"2:5"})");
  run("data.group", R"({"rows":"3:4"})");
  EXPECT_EQ(run("data.showLevels", R"({"rows":2})"), "null");
  EXPECT_EQ(row_states(2, 6), "1 2h 2h 1c 0");
  EXPECT_EQ(run("data.showLevels", R"({"rows":0})"), "null");
  EXPECT_EQ(row_states(2, 6), "1h 2h 2h 1hc 0c");
  EXPECT_EQ(run("data.showLevels", R"({"rows":99})"), "null");
  EXPECT_EQ(row_states(2, 6), "1 2 2 1 0");
  EXPECT_NE(
      run("data.showLevels", R"({"rows":"2"})").find("give `rows` or `cols`: the outline level to show"),
      std::string::npos);
}

TEST_F(OutlineTest, AmbiguousHiddenDetailIsRefusedWithoutChange) {
  run("data.group", R"({"rows":"2:3"})");
  prepare([](model::Workbook&, model::Sheet& s) {
    s.rows[1].hidden = true;
    s.rows[2].hidden = true;
    s.rows[3].collapsed = true;
  });
  const std::size_t depth = undo_depth();
  EXPECT_NE(run("data.showDetail", R"({"rows":"2:2"})").find("cannot reveal this imported outline safely"),
            std::string::npos);
  EXPECT_NE(run("data.ungroup", R"({"rows":"2:3"})").find("cannot remove this imported outline safely"),
            std::string::npos);
  EXPECT_NE(run("data.showLevels", R"({"rows":8})").find("cannot expand this imported outline safely"),
            std::string::npos);
  EXPECT_NE(
      run("data.clearOutline", R"({"range":"A1:A10"})").find("cannot clear this imported outline safely"),
      std::string::npos);
  EXPECT_EQ(row_states(2, 4), "1h 1h 0c");
  EXPECT_EQ(undo_depth(), depth);
}

TEST_F(OutlineTest, CollapsingRowsTheFilterHidesIsRefused) {
  column("A1", {"k", "x", "y", "x"});
  run("data.group", R"({"rows":"2:4"})");
  select("A1");
  run("data.filter", "{}");
  ASSERT_EQ(run("data.filterBy", R"({"column":"A","values":["x"]})"), R"({"hiddenRows":1})");
  EXPECT_NE(run("data.hideDetail", R"({"rows":"2:2"})")
                .find("cannot collapse a row whose hidden state is ambiguous"),
            std::string::npos);
  EXPECT_NE(
      run("data.showLevels", R"({"rows":1})").find("cannot collapse rows whose hidden state is ambiguous"),
      std::string::npos);
  // Ungrouping shows the rows but leaves the filtered one hidden.
  EXPECT_EQ(run("data.ungroup", R"({"rows":"2:4"})"), "null");
  EXPECT_EQ(row_states(2, 4), "0 0h 0");
}

TEST_F(OutlineTest, ClearOutlineOfOneCellClearsTheSheetAndUndoes) {
  select("A1");
  EXPECT_EQ(run("data.clearOutline", "{}"), "null");
  const std::size_t depth = undo_depth();  // nothing to clear: no step
  run("data.group", R"({"rows":"2:3"})");
  run("data.group", R"({"cols":"C:D"})");
  run("data.hideDetail", R"({"rows":"2:2"})");
  EXPECT_EQ(undo_depth(), depth + 3);
  EXPECT_EQ(run("data.clearOutline", "{}"), "null");
  EXPECT_EQ(row_states(2, 4), "0 0 0");
  EXPECT_EQ(sheet().cols.at(2).outline, 0);
  EXPECT_FALSE(run("edit.undo", "{}").starts_with("error"));
  EXPECT_EQ(row_states(2, 4), "1h 1h 0c");
}

TEST_F(OutlineTest, ProtectedSheetRefusesGrouping) {
  prepare([](model::Workbook&, model::Sheet& s) { s.protection = model::SheetProtection{}; });
  EXPECT_NE(run("data.group", R"({"rows":"2:3"})").find("protected sheet"), std::string::npos);
  EXPECT_TRUE(sheet().rows.empty());
}

TEST(OutlineModel, NestLevelsGiveContainedRangesDeeperLevels) {
  const std::map<std::uint32_t, std::uint8_t> levels = nest_levels({{0, 3}, {5, 8}, {0, 9}});
  std::string out;
  for (const auto& [line, level] : levels) out += std::to_string(line) + ":" + std::to_string(level) + " ";
  EXPECT_EQ(out, "0:2 1:2 2:2 3:2 4:1 5:2 6:2 7:2 8:2 9:1 ");
}

TEST_F(OutlineTest, AutoOutlineFindsSummariesAndNestsThem) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> cells;
    std::string params;
    std::string result;  // the whole result, or the refusal's message
    std::string states;  // rows 1 to 11
  };
  const Case cases[] = {
      {{{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "=SUM(A1:A3)"}},
       R"({"range":"A1:A4"})",
       R"({"changed":true,"groups":1,"by":"rows"})",
       "1 1 1 0 0 0 0 0 0 0 0"},
      {{{"A1", "1"}, {"A2", "2"}, {"A10", "=A1+A2"}},
       R"({"range":"A1:A10"})",
       R"({"changed":true,"groups":1,"by":"rows"})",
       "1 1 1 1 1 1 1 1 1 0 0"},
      {{{"A1", "1"},
        {"A2", "2"},
        {"A3", "3"},
        {"A4", "4"},
        {"A5", "=SUM(A1:A4)"},
        {"A6", "1"},
        {"A7", "2"},
        {"A8", "3"},
        {"A9", "4"},
        {"A10", "=SUM(A6:A9)"},
        {"A11", "=A5+A10"}},
       R"({"range":"A1:A11"})",
       R"({"changed":true,"groups":3,"by":"rows"})",
       "2 2 2 2 1 2 2 2 2 1 0"},
      {{{"A1", "1"}, {"A3", "=A1"}},
       R"({"range":"A1:A3"})",
       "no adjacent summary formulas were found in the selected scope",
       "0 0 0 0 0 0 0 0 0 0 0"},
      {{{"A1", "1"}, {"A2", "2"}, {"A4", "=SUM(A1:A2)"}},
       R"({"range":"A1:A4"})",
       "no adjacent summary formulas were found in the selected scope",
       "0 0 0 0 0 0 0 0 0 0 0"},
      {{{"A1", "1"}, {"A2", "2"}, {"A3", "=SUM(A1:A2)"}},
       R"({"range":"A1:A3","by":"diagonal"})",
       "unknown orientation `diagonal` (rows|cols)",
       "0 0 0 0 0 0 0 0 0 0 0"},
  };
  for (const Case& c : cases) {
    engine.new_workbook();
    for (const auto& [cell, input] : c.cells) ASSERT_EQ(set(cell, input), "ok");
    const std::string got = run("data.autoOutline", c.params);
    EXPECT_NE(got.find(c.result), std::string::npos) << got;
    EXPECT_EQ(row_states(1, 11), c.states) << c.params;
  }
}

TEST_F(OutlineTest, AutoOutlineAgainChangesNothingAndClearsStaleLevelsInScope) {
  set("A1", "1");
  set("A2", "2");
  set("A3", "=SUM(A1:A2)");
  run("data.group", R"({"rows":"5:6"})");
  run("data.group", R"({"rows":"20:20"})");
  EXPECT_EQ(run("data.autoOutline", R"({"range":"A1:A10"})"), R"({"changed":true,"groups":1,"by":"rows"})");
  const std::size_t depth = undo_depth();
  EXPECT_EQ(run("data.autoOutline", R"({"range":"A1:A10"})"), R"({"changed":false,"groups":1,"by":"rows"})");
  EXPECT_EQ(undo_depth(), depth);
  EXPECT_EQ(row_states(1, 6), "1 1 0 0 0 0");
  EXPECT_EQ(row_states(20, 20), "1");  // outside the scope
  prepare([](model::Workbook&, model::Sheet& s) { s.protection = model::SheetProtection{}; });
  EXPECT_NE(run("data.autoOutline", R"({"range":"A1:A10"})").find("protected worksheet"), std::string::npos);
}

TEST_F(OutlineTest, AutoOutlineChoosesColumnsAndSkipsOtherSheetsAndLongFormulas) {
  prepare([](model::Workbook& w, model::Sheet&) {
    model::Sheet other;
    other.name = "Data";
    w.push_sheet(std::move(other));
  });
  set("B1", "1");
  set("C1", "2");
  set("D1", "=SUM(B1:C1)");
  // The other sheet's cells are not the detail of A4.
  set("A4", "=Data!A2+Data!A3");
  EXPECT_EQ(run("data.autoOutline", R"({"range":"A1:D4"})"), R"({"changed":true,"groups":1,"by":"cols"})");
  EXPECT_EQ(sheet().cols.at(1).outline, 1);
  EXPECT_EQ(sheet().cols.at(2).outline, 1);
  EXPECT_EQ(row_states(1, 4), "0 0 0 0");
  // A formula with more than 256 references takes no part.
  set("A20", "=A18+A19");
  std::string long_formula = "=A11";
  for (int i = 0; i < 256; ++i) long_formula += "+A12";
  set("A13", long_formula);
  EXPECT_EQ(run("data.autoOutline", R"({"range":"A10:A20","by":"rows"})"),
            R"({"changed":true,"groups":1,"by":"rows"})");
  EXPECT_EQ(row_states(11, 20), "0 0 0 0 0 0 0 1 1 0");
}

TEST_F(OutlineTest, AutoOutlineRefusesToReplacePartOfACollapsedGroup) {
  set("A1", "1");
  set("A2", "2");
  set("A3", "=SUM(A1:A2)");
  run("data.group", R"({"rows":"2:6"})");
  run("data.hideDetail", R"({"rows":"2:2"})");
  EXPECT_NE(
      run("data.autoOutline", R"({"range":"A1:A3"})").find("cannot replace only part of a collapsed outline"),
      std::string::npos);
  EXPECT_EQ(row_states(1, 3), "0 1h 1h");
}

class SubtotalTest : public OutlineTest {
 protected:
  void SetUp() override {
    OutlineTest::SetUp();
    column("A1", {"Region", "East", "East", "West", "West", "West", "North"});
    column("B1", {"Item", "a", "b", "c", "d", "e", "f"});
    column("C1", {"Amount", "1", "2", "3", "4", "5", "6"});
  }
};

TEST_F(SubtotalTest, InsertsTotalsGroupsDetailAndUndoesInOneStep) {
  const std::size_t depth = undo_depth();
  const std::size_t journal = engine.journal.size();
  EXPECT_EQ(run("data.subtotal", R"({"range":"A1:C7"})"), R"({"groups":3})");
  EXPECT_EQ(inputs("A4:C4"), "East Total||=SUBTOTAL(9,C2:C3)");
  EXPECT_EQ(inputs("A8:C8"), "West Total||=SUBTOTAL(9,C5:C7)");
  EXPECT_EQ(inputs("A10:C10"), "North Total||=SUBTOTAL(9,C9)");
  EXPECT_EQ(inputs("A11:C11"), "Grand Total|-|=SUBTOTAL(9,C2:C10)");
  EXPECT_EQ(shown("C4:C11"), "3|3|4|5|12|6|6|21");
  EXPECT_EQ(row_states(2, 11), "2 2 1 2 2 2 1 2 1 0");
  EXPECT_EQ(undo_depth(), depth + 1);
  EXPECT_EQ(engine.journal.size(), journal + 1);
  EXPECT_FALSE(run("edit.undo", "{}").starts_with("error"));
  EXPECT_EQ(inputs("A4:C4"), "West|c|3");
  EXPECT_EQ(row_states(2, 11), "0 0 0 0 0 0 0 0 0 0");
}

TEST_F(SubtotalTest, EmptyGroupByCellGivesABareLabel) {
  prepare([](model::Workbook&, model::Sheet& s) { s.remove_cell(1, 0); });
  EXPECT_EQ(run("data.subtotal", R"({"range":"A1:C7"})"), R"({"groups":4})");
  EXPECT_EQ(inputs("A3:C3"), " Total||=SUBTOTAL(9,C2)");
}

TEST_F(SubtotalTest, HeaderOnlyBlockIsRefusedWithoutAnyFormula) {
  EXPECT_NE(run("data.subtotal", R"({"range":"A1:C1"})").find("no data rows"), std::string::npos);
  EXPECT_EQ(inputs("A2:C2"), "East|a|1");
}

TEST_F(SubtotalTest, AFailingInnerCommandLeavesEverythingAsItWas) {
  const std::size_t depth = undo_depth();
  // Rows may be inserted but the locked cells refuse their labels, after
  // the first row went in.
  prepare([](model::Workbook&, model::Sheet& s) {
    model::SheetProtection protection;
    protection.insert_rows = true;
    s.protection = protection;
  });
  const std::string r = run("data.subtotal", R"({"range":"A1:C7"})");
  EXPECT_TRUE(r.starts_with("error")) << r;
  EXPECT_EQ(inputs("A4:C4"), "West|c|3");
  EXPECT_TRUE(sheet().rows.empty());
  EXPECT_EQ(undo_depth(), depth);
}

}  // namespace
}  // namespace tabloom::engine::data_test
