// The sort commands through the executor: the order of texts, colours,
// filters and pictures that follow their rows, merged cells and protection.
// Mixed values, case, custom lists, formulas, keys outside the range,
// refused arguments, undo and the dialog request are in sort.cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_test_util.h"
#include "engine/engine.h"
#include "model/drawing.h"
#include "model/style.h"
#include "model/table.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::rng;

class SortTest : public DataTest {};

// Long texts, shared beginnings, case and non-ASCII letters order as the
// value order says, whatever shortcut the sort takes for plain texts.
TEST_F(SortTest, TextsOrderAsTheValueOrderSays) {
  // The first two texts share their first 16 letters, apart from case, and differ in the
  // seventeenth, so a comparison of a short beginning cannot decide between them. "\xC3\x84" is
  // kept apart from "b" because the compiler would otherwise read the b as one more hex digit.
  const std::vector<std::string> texts{"abcdefghijklmnopZ", "ABCDEFGHIJKLMNOPa", "abc", "abd", "\xC3\x84" "b", "ab",
                                       "Ab c", "abcdefghijklmnop", "ab-c", "a b", "\xC3\xA4" "a", "ABC", "zz"};
  std::string expected;
  {
    std::vector<core::Value> values;
    for (const std::string& t : texts) values.push_back(core::Value::text(t));
    // The expected order comes from the comparison itself and is not written out by hand. The sort
    // is stable, so texts that compare as equal keep their order of entry, as the command has to
    // keep it.
    std::stable_sort(values.begin(), values.end(), [](const core::Value& a, const core::Value& b) {
      return core::Value::sort_compare(a, b) == core::Ordering::Less;
    });
    for (const core::Value& v : values) expected += (expected.empty() ? "" : "|") + v.to_text();
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The leading apostrophe enters each item as text, whatever it looks like.
    ASSERT_EQ(set("A" + std::to_string(i + 1), "'" + texts[i]), "ok");
  }
  const std::string range = "A1:A" + std::to_string(texts.size());
  run("data.sort", R"({"range":")" + range + R"(","header":false,"keys":[{"column":"A"}]})");
  EXPECT_EQ(shown(range), expected);
}

TEST_F(SortTest, CellColorKeyPutsUncolouredCellsAfterColouredOnes) {
  column("A1", {"plain", "red", "blue"});
  prepare([](model::Workbook& w, model::Sheet& s) {
    // Copies the default style, changes only its fill and interns the result, so the cells differ
    // in colour and in nothing else. A1 gets no fill.
    auto fill = [&](std::uint32_t row, std::uint32_t rgb) {
      model::Style style = w.styles.get(0);
      style.fill = model::Fill::solid(model::Color::from_rgb_value(rgb));
      s.set_style_at(row, 0, w.styles.intern(std::move(style)));
    };
    fill(1, 0xFF0000);
    fill(2, 0x0000FF);
  });
  run("data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A","by":"cellColor"}]})");
  // "blue" comes out ahead of "red" although its row was lower, so the coloured cells are put in
  // order among themselves and not just gathered above the plain one.
  EXPECT_EQ(shown("A1:A3"), "blue|red|plain");
}

TEST_F(SortTest, SortingAFilteredRangeFiltersItsNewOrderAgain) {
  column("A1", {"Name", "b", "a", "b", "c"});
  prepare([](model::Workbook&, model::Sheet& s) {
    // The filter lets only "b" through in the first column of A1:A5.
    model::ValuesFilter only_b;
    only_b.values = {"b"};
    s.autofilter = model::AutoFilter{rng("A1:A5"), {model::FilterPair{0, model::FilterCriterion{only_b}}}};
    // The filter was set without running it, so the rows it would hide are marked by hand:
    // zero-based 2 and 4, the cells "a" and "c".
    for (const std::uint32_t row : {2u, 4u}) s.rows[row].hidden = true;
  });
  // No range is given: it comes from the filter, less its heading row, hence A2:A5.
  ASSERT_EQ(run("data.sortAscending", R"({"filter":true})"), R"({"sorted":"A2:A5"})");
  EXPECT_EQ(shown("A2:A5"), "a|b|b|c");
  std::string hidden;
  for (std::uint32_t row = 1; row <= 4; ++row) hidden += sheet().row_hidden(row) ? 'h' : 'v';
  // After the sort the rows hold a, b, b, c, so the first and the last must be hidden. Flags left
  // where they were would read "vhvh" and hide one of the "b" rows.
  EXPECT_EQ(hidden, "hvvh");
}

TEST_F(SortTest, PicturesFollowTheirRowsAndHiddenFlagsStayInPlace) {
  column("A1", {"3", "1", "2"});
  prepare([](model::Workbook&, model::Sheet& s) {
    s.rows[0].size = 40.0f;  // row 1 is taller by hand; its height goes with its data
    s.rows[0].custom = true;
    s.rows[1].hidden = true;
    // Three pictures at the same place on the first row, alike but for their anchor mode, so any
    // difference afterwards comes from the mode.
    auto image = [&](std::uint32_t row, model::AnchorMode mode, float height) {
      model::Image picture;
      picture.anchor.cell = core::CellRef{row, 0};
      picture.anchor.dy = 2.0f;
      picture.anchor.width = 10.0f;
      picture.anchor.height = height;
      picture.anchor.mode = mode;
      s.images.push_back(picture);
    };
    image(0, model::AnchorMode::MoveAndSize, 30.0f);
    image(0, model::AnchorMode::MoveOnly, 30.0f);
    image(0, model::AnchorMode::Absolute, 30.0f);
  });
  run("data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A"}]})");
  EXPECT_EQ(shown("A1:A3"), "1|2|3");
  const model::Sheet& s = sheet();
  // The value 3 moves from the first row to the third and takes the height of 40 with it.
  EXPECT_EQ(s.row_height(2), 40.0f);
  EXPECT_FALSE(s.row_hidden(0));
  // The hidden row held 1, which is now in the first row. The flag stays with the position and
  // does not follow the data.
  EXPECT_TRUE(s.row_hidden(1));
  ASSERT_EQ(s.images.size(), 3u);
  // The first two pictures go with the value 3 to the third row, while the absolute one below
  // stays at the first.
  EXPECT_EQ(s.images[0].anchor.cell, (core::CellRef{2, 0}));
  EXPECT_FLOAT_EQ(s.images[0].anchor.height, 30.0f);
  EXPECT_EQ(s.images[1].anchor.cell, (core::CellRef{2, 0}));
  EXPECT_EQ(s.images[2].anchor.cell, (core::CellRef{0, 0}));
}

TEST_F(SortTest, MergedCellsAndProtectionRefuseTheSort) {
  column("A1", {"3", "1", "2"});
  // The merged cells lie only partly inside A1:A3, and only one of its three rows has them.
  prepare([](model::Workbook&, model::Sheet& s) { s.merges.push_back(rng("A2:B2")); });
  EXPECT_EQ(run("data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A"}]})"),
            "error: To do this, all the merged cells need to be the same size.");
  prepare([](model::Workbook&, model::Sheet& s) {
    // The merged cells go first, so that protection is the only thing left to refuse the sort.
    s.merges.clear();
    s.protection = model::SheetProtection{};
  });
  EXPECT_EQ(run("data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A"}]})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  // Checked after both refusals: neither may have moved a cell.
  EXPECT_EQ(shown("A1:A3"), "3|1|2");
  // Allowed to sort, the sheet still keeps its locked cells: only unlocked ones move.
  prepare([](model::Workbook&, model::Sheet& s) { s.protection->sort = true; });
  EXPECT_EQ(run("data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A"}]})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  prepare([](model::Workbook& w, model::Sheet& s) {
    model::Style open = w.styles.get(0);
    // Cells are locked unless their style says otherwise, so the permission to sort has no effect
    // until all three have this style.
    open.protection.locked = false;
    const model::StyleId id = w.styles.intern(std::move(open));
    for (std::uint32_t row = 0; row < 3; ++row) s.set_style_at(row, 0, id);
  });
  // Both conditions now hold, the sheet allows sorting and the cells are unlocked, and the same
  // command goes through.
  EXPECT_EQ(run("data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A"}]})"),
            R"({"sorted":"A1:A3"})");
  EXPECT_EQ(shown("A1:A3"), "1|2|3");
}

}  // namespace
}  // namespace tabloom::engine::data_test
