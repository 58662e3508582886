// The cell-keyed maps a sheet shares with its copies: a copy holds the same
// block, every kind of change gives the changed map its own block and
// leaves the other as it was, and changes that find nothing to change keep
// the block shared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/comment.h"
#include "model/sheet.h"

namespace tabloom::model {
namespace shared_cell_map_test {
namespace {

using core::CellRef;
using Map = SharedCellMap<std::string>;

Map sample() { return Map{{CellRef{0, 0}, "a1"}, {CellRef{1, 2}, "c2"}, {CellRef{4, 1}, "b5"}}; }

struct Change {
  const char* name;
  std::function<void(Map&)> apply;
  CellMap<std::string> expected;
};

TEST(SharedCellMap, EachChangeLeavesTheOtherCopyAsItWas) {
  const CellMap<std::string> before = sample().view();
  const std::vector<Change> changes = {
      {"operator[]", [](Map& m) { m[CellRef{1, 2}] = "changed"; },
       {{CellRef{0, 0}, "a1"}, {CellRef{1, 2}, "changed"}, {CellRef{4, 1}, "b5"}}},
      {"emplace", [](Map& m) { m.emplace(CellRef{2, 0}, "a3"); },
       {{CellRef{0, 0}, "a1"}, {CellRef{1, 2}, "c2"}, {CellRef{2, 0}, "a3"}, {CellRef{4, 1}, "b5"}}},
      {"insert_or_assign", [](Map& m) { m.insert_or_assign(CellRef{0, 0}, "new"); },
       {{CellRef{0, 0}, "new"}, {CellRef{1, 2}, "c2"}, {CellRef{4, 1}, "b5"}}},
      {"erase key", [](Map& m) { EXPECT_EQ(m.erase(CellRef{1, 2}), 1u); },
       {{CellRef{0, 0}, "a1"}, {CellRef{4, 1}, "b5"}}},
      // An iterator taken while the block was shared still names its entry.
      {"erase iterator", [](Map& m) { m.erase(m.find(CellRef{4, 1})); },
       {{CellRef{0, 0}, "a1"}, {CellRef{1, 2}, "c2"}}},
      {"erase range", [](Map& m) { m.erase(m.find(CellRef{1, 2}), m.end()); }, {{CellRef{0, 0}, "a1"}}},
      {"erase_if", [](Map& m) { EXPECT_EQ(m.erase_if([](const auto& e) { return e.first.row > 0; }), 2u); },
       {{CellRef{0, 0}, "a1"}}},
      {"mut", [](Map& m) { m.mut().at(CellRef{0, 0}) += "!"; },
       {{CellRef{0, 0}, "a1!"}, {CellRef{1, 2}, "c2"}, {CellRef{4, 1}, "b5"}}},
      {"clear", [](Map& m) { m.clear(); }, {}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const Map original = sample();
    Map copy = original;
    ASSERT_TRUE(copy.shares_with(original));
    c.apply(copy);
    EXPECT_FALSE(copy.shares_with(original));
    EXPECT_TRUE(copy == c.expected);
    EXPECT_TRUE(original == before);
    // And the other way round: changing the original leaves the copy.
    Map second = original;
    Map changed = original;
    c.apply(changed);
    EXPECT_TRUE(second == before);
  }
}

TEST(SharedCellMap, ChangesThatFindNothingKeepTheBlockShared) {
  const Map original = sample();
  Map copy = original;
  EXPECT_EQ(copy.erase(CellRef{9, 9}), 0u);
  EXPECT_EQ(copy.erase_if([](const auto&) { return false; }), 0u);
  copy.erase(copy.find(CellRef{0, 0}), copy.find(CellRef{0, 0}));
  EXPECT_TRUE(copy.shares_with(original));
  // Reading through a map that is not const never copies either.
  EXPECT_EQ(copy.at(CellRef{1, 2}), "c2");
  EXPECT_EQ(copy.count(CellRef{4, 1}), 1u);
  EXPECT_EQ(copy.lower_bound(CellRef{1, 0})->first, (CellRef{1, 2}));
  EXPECT_TRUE(copy.shares_with(original));
}

// A copied sheet shares its comments, links and pictures until one is
// written; the copy's writes never show in the original.
TEST(SharedCellMap, SheetCopiesShareTheirFeatureMaps) {
  Sheet sheet = Sheet::new_named("S");
  for (std::uint32_t r = 0; r < 100; ++r) sheet.comments[CellRef{r, 0}] = Comment::note("Ann", std::to_string(r));
  sheet.hyperlinks[CellRef{0, 1}] = Hyperlink{};
  Sheet copy = sheet;
  EXPECT_TRUE(copy.comments.shares_with(sheet.comments));
  EXPECT_TRUE(copy.hyperlinks.shares_with(sheet.hyperlinks));
  copy.set_cell(5, 5, Cell::from_value(core::Value::number(1)));
  EXPECT_TRUE(copy.comments.shares_with(sheet.comments));
  copy.comments[CellRef{3, 0}].text = "edited";
  copy.hyperlinks.erase(CellRef{0, 1});
  EXPECT_EQ(sheet.comments.at(CellRef{3, 0}).text, "3");
  EXPECT_EQ(copy.comments.at(CellRef{3, 0}).text, "edited");
  EXPECT_EQ(sheet.hyperlinks.size(), 1u);
  EXPECT_TRUE(copy.hyperlinks.empty());
  EXPECT_FALSE(copy == sheet);
}

}  // namespace
}  // namespace shared_cell_map_test
}  // namespace tabloom::model
