// The outline model and the outline commands where a case file cannot say
// it: groups derived from line records, the hide and show bookkeeping of one
// line, the span and target rules, an imported outline no command makes,
// and Subtotal's refusal under protection, which leaves no line records.
// Grouping, collapsing, levels, clearing and Auto Outline are in
// outline.cases; Subtotal's totals, groups, journal entry and empty label
// in subtotal.cases.
#include "engine/data/internal/outline.h"

#include <gtest/gtest.h>

#include <string>

#include "data_test_util.h"
#include "engine/document.h"
#include "engine/engine.h"

namespace tabloom::engine::data_test {
namespace {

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

TEST(OutlineModel, NestLevelsGiveContainedRangesDeeperLevels) {
  const std::map<std::uint32_t, std::uint8_t> levels = nest_levels({{0, 3}, {5, 8}, {0, 9}});
  std::string out;
  for (const auto& [line, level] : levels) out += std::to_string(line) + ":" + std::to_string(level) + " ";
  EXPECT_EQ(out, "0:2 1:2 2:2 3:2 4:1 5:2 6:2 7:2 8:2 9:1 ");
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
