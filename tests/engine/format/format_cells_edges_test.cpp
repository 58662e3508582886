// Format Cells' edges: lines drawn on a range as a whole (an outline is an
// outline, not a box around every cell), inside lines, diagonals, clearing
// with the neighbours' facing edges, one undo step with the style, and every
// edge checked before anything changes.
#include <gtest/gtest.h>

#include <string>

#include "format_fixture.h"

namespace tabloom::engine::format_test {
namespace {

using model::BorderStyle;

class FormatCellsEdgesTest : public FormatFixture {
 protected:
  // The sides of the cell that carry a line, as letters: t b l r d (down) u (up),
  // each followed by the first letter of its style name when it is not thin.
  std::string edge_letters(std::string_view a1) {
    const model::Borders& b = style(a1).borders;
    std::string out;
    const std::pair<char, const model::BorderLine*> sides[] = {{'t', &b.top},       {'b', &b.bottom},
                                                               {'l', &b.left},      {'r', &b.right},
                                                               {'d', &b.diag_down}, {'u', &b.diag_up}};
    for (const auto& [letter, line] : sides) {
      if (line->is_none()) continue;
      out += letter;
      if (line->style != BorderStyle::Thin) out += '*';
    }
    return out;
  }
};

TEST_F(FormatCellsEdgesTest, EdgesAreDrawnOnTheRangeAsAWhole) {
  struct Case {
    std::string_view edges;
    std::string_view expected[9];  // B2 C2 D2 / B3 C3 D3 / B4 C4 D4
  } cases[] = {
      // One line style for the four outer edges outlines the block.
      {R"({"top":"thin","bottom":"thin","left":"thin","right":"thin"})",
       {"tl", "t", "tr", "l", "", "r", "bl", "b", "br"}},
      // Inside lines only between cells: the outer edges stay empty.
      {R"({"insideHorizontal":"thin","insideVertical":"thin"})",
       {"br", "blr", "bl", "tbr", "tblr", "tbl", "tr", "tlr", "tl"}},
      {R"({"bottom":{"style":"thick","color":"#FF0000"}})", {"", "", "", "", "", "", "b*", "b*", "b*"}},
      {R"({"diagonalDown":"thin","diagonalUp":"dashed"})",
       {"du*", "du*", "du*", "du*", "du*", "du*", "du*", "du*", "du*"}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(run("home.formatCells", R"({"range":"B2:D4","edges":)" + std::string(c.edges) + "}").ok())
        << c.edges;
    const char* cells[] = {"B2", "C2", "D2", "B3", "C3", "D3", "B4", "C4", "D4"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(edge_letters(cells[i]), c.expected[i]) << c.edges << " " << cells[i];
    EXPECT_EQ(edge_letters("E3"), "") << c.edges;
    EXPECT_EQ(edge_letters("C1"), "") << c.edges;
    if (c.edges.find("FF0000") != std::string_view::npos) {
      EXPECT_EQ(style("B4").borders.bottom.color, model::Color::rgb(0xFF, 0, 0));
    }
  }
}

TEST_F(FormatCellsEdgesTest, AnEdgeLeftOutKeepsTheCellsLinesAndNoneClearsTheFacingNeighbour) {
  ASSERT_TRUE(run("home.borders", R"({"range":"A1:E5","preset":"all"})").ok());
  ASSERT_TRUE(run("home.formatCells", R"({"range":"B2:D4","edges":{"top":null,"insideVertical":"none"}})").ok());
  EXPECT_EQ(edge_letters("B2"), "bl");   // top cleared, left kept, inside right cleared
  EXPECT_EQ(edge_letters("C3"), "tb");   // inside verticals gone, horizontals kept
  EXPECT_EQ(edge_letters("D4"), "tbr");  // the right edge was left out
  EXPECT_EQ(edge_letters("C1"), "tlr");  // its bottom drew the cleared top edge
  EXPECT_EQ(edge_letters("A2"), "tblr"); // a line not touched by the edit
}

TEST_F(FormatCellsEdgesTest, StyleAndEdgesAreOneUndoStep) {
  ASSERT_TRUE(run("home.formatCells",
                  R"({"range":"B2:C3","style":{"font":{"bold":true}},"edges":{"top":"double","left":"medium"}})")
                  .ok());
  EXPECT_TRUE(style("C3").font.bold);
  EXPECT_EQ(edge_letters("B2"), "t*l*");
  EXPECT_EQ(edge_letters("C3"), "");
  EXPECT_EQ(doc().undo.size(), 1u);
  ASSERT_TRUE(run("edit.undo").ok());
  EXPECT_FALSE(style("C3").font.bold);
  EXPECT_EQ(edge_letters("B2"), "");
}

TEST_F(FormatCellsEdgesTest, EveryEdgeIsCheckedBeforeAnythingChanges) {
  const std::string_view refused[] = {
      R"({"range":"B2","style":{"font":{"bold":true}},"edges":{"top":"thin","sideways":"thin"}})",
      R"({"range":"B2","edges":{"top":"thin","bottom":"wavy"}})",
      R"({"range":"B2","edges":{"left":{"style":"thin","color":"not a colour"}}})",
      R"({"range":"B2","edges":{"left":{"style":"thin","width":2}}})",
      R"({"range":"B2","edges":{"right":7}})",
      R"({"range":"B2","edges":"all"})",
      R"({"range":"A1:B1000001","edges":{"top":"thin"}})",
  };
  for (std::string_view params : refused) {
    const auto r = run("home.formatCells", params);
    EXPECT_FALSE(r.ok()) << params;
    EXPECT_EQ(edge_letters("B2"), "") << params;
    EXPECT_FALSE(style("B2").font.bold) << params;
  }
  EXPECT_TRUE(doc().undo.empty());
  // Without style and edges the command still opens the dialog; with edges alone it draws.
  ASSERT_TRUE(run("home.formatCells", R"({"range":"B2","edges":{"top":"mediumDashDotDot"}})").ok());
  EXPECT_EQ(style("B2").borders.top.style, BorderStyle::MediumDashDotDot);
}

TEST_F(FormatCellsEdgesTest, WholeColumnsTakeTheirEdgesThroughLineRecords) {
  ASSERT_TRUE(run("home.formatCells", R"({"range":"B:D","edges":{"left":"thick","insideVertical":"thin"}})").ok());
  EXPECT_EQ(edge_letters("B700000"), "l*r");
  EXPECT_EQ(edge_letters("C9"), "lr");
  EXPECT_EQ(edge_letters("D1"), "l");
  EXPECT_EQ(edge_letters("E1"), "");
  EXPECT_EQ(sheet().cells.len(), 0u);
}

}  // namespace
}  // namespace tabloom::engine::format_test
