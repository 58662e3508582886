// The spill index: block geometry, empty and large spills, replacement and
// removal, cell lookups and range queries, the build-cost test, and the
// sequences the recalculation drives it through (a blocked spill, spills
// that overlap, shrink, and come back once unblocked).
#include "calc/spill_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dep_test_util.h"
#include "model/features.h"

namespace tabloom::calc {
namespace spill_index_test {
namespace {

using namespace testutil;

std::vector<std::string> anchors_text(const std::vector<core::CellRef>& anchors) {
  std::vector<std::string> out;
  for (const core::CellRef& a : anchors) out.push_back(a.to_a1());
  return out;
}

std::vector<std::string> query(const SpillIndex& index, std::string_view range, std::uint64_t sheet = 0) {
  std::vector<core::CellRef> out = {core::CellRef{7, 7}};  // replaced, not appended to
  index.query(sheet, rng(range), out);
  return anchors_text(out);
}

std::string anchor_at(const SpillIndex& index, std::string_view at, std::uint64_t sheet = 0) {
  const core::CellRef c = cell(at);
  const auto a = index.anchor_at(sheet, c.row, c.col);
  return a ? a->to_a1() : "-";
}

TEST(SpillIndex, ArraysOfOneCellAndEmptyArrays) {
  SpillIndex index;
  index.insert_array(key("A1"), 1, 1);
  EXPECT_EQ(index.extent(0, cell("A1")), (SpillExtent{rng("A1"), false}));
  index.insert_array(key("A1"), 0, 3);
  EXPECT_EQ(index.extent(0, cell("A1")), (SpillExtent{rng("A1:C1"), true}));
  // An empty spill is never found by cell, but a range query meets it.
  EXPECT_EQ(anchor_at(index, "A1"), "-");
  EXPECT_EQ(anchor_at(index, "B1"), "-");
  EXPECT_EQ(query(index, "B1"), std::vector<std::string>{"A1"});
  index.insert_array(key("E5"), 3, 0);
  EXPECT_EQ(index.extent(0, cell("E5")), (SpillExtent{rng("E5:E7"), true}));
}

TEST(SpillIndex, ArrayEndsSaturate) {
  SpillIndex index;
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  const CellKey anchor{0, kMax - 5, 3};
  index.insert_array(anchor, std::numeric_limits<std::uint64_t>::max(), 2);
  const auto e = index.extent(0, core::CellRef{kMax - 5, 3});
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->range.end.row, kMax);
  EXPECT_EQ(e->range.end.col, 4u);
  index.insert_array(anchor, 7, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(index.extent(0, core::CellRef{kMax - 5, 3})->range.end.row, kMax);
  EXPECT_EQ(index.extent(0, core::CellRef{kMax - 5, 3})->range.end.col, kMax);
}

TEST(SpillIndex, BlockGeometryAndLargeSpills) {
  struct Case {
    const char* range;
    std::uint64_t blocks;
    bool large;
  };
  const std::vector<Case> cases = {
      {"A1:P16", 1, false},          // rows and columns 0-15: one block
      {"A1:P17", 2, false},          // rows 0-16
      {"P16:Q17", 4, false},         // the corner of four blocks
      {"A1:SR512", 1024, false},     // 512 x 512 from a block corner
      {"A1:SS512", 1056, true},      // 512 x 513
      {"B2:SS513", 33 * 33, true},   // 512 x 512 off the corner
      {"A:A", 65536, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(spill_block_count(rng(c.range)), c.blocks);
    SpillIndex index;
    const core::RangeRef r = rng(c.range);
    index.insert(CellKey{0, r.start.row, r.start.col}, r, false);
    EXPECT_EQ(index.large_anchors(0).size(), c.large ? 1u : 0u);
    EXPECT_EQ(index.block_list_count(0), c.large ? 0u : c.blocks);
    EXPECT_EQ(anchor_at(index, r.end.to_a1()), r.start.to_a1());
    EXPECT_EQ(anchor_at(index, core::CellRef{r.end.row, r.end.col + 1}.to_a1()), "-");
  }
}

TEST(SpillIndex, ReinsertReplacesEverywhere) {
  SpillIndex index;
  index.insert(key("A1"), rng("A1:AF40"), false);  // 3 x 2 blocks
  index.insert(key("A1"), rng("A1:B2"), false);
  EXPECT_EQ(index.block_list_count(0), 1u);
  EXPECT_EQ(index.block_anchors(0, 0, 0), std::vector<core::CellRef>{cell("A1")});
  EXPECT_EQ(anchor_at(index, "C3"), "-");
  EXPECT_EQ(query(index, "A20:AF40"), std::vector<std::string>{});
  // From bucketed to large and back.
  index.insert(key("A1"), rng("A1:A100000"), false);
  EXPECT_EQ(index.block_list_count(0), 0u);
  EXPECT_EQ(anchors_text(index.large_anchors(0)), std::vector<std::string>{"A1"});
  index.insert(key("A1"), rng("A1:A3"), false);
  EXPECT_TRUE(index.large_anchors(0).empty());
  EXPECT_EQ(index.block_list_count(0), 1u);
}

TEST(SpillIndex, RemoveDropsEmptyBlocks) {
  SpillIndex index;
  index.insert(key("A1"), rng("A1:C3"), false);
  index.insert(key("B2"), rng("B2:Q2"), false);  // blocks (0,0) and (0,1)
  EXPECT_EQ(index.block_list_count(0), 2u);
  index.remove(key("B2"));
  EXPECT_EQ(index.block_list_count(0), 1u);
  index.remove(key("Z99"));     // never inserted
  index.remove(key("3!A1"));    // sheet without a part
  EXPECT_EQ(index.block_list_count(0), 1u);
  EXPECT_FALSE(index.has_sheet(3));
  index.remove(key("A1"));
  EXPECT_EQ(index.block_list_count(0), 0u);
  EXPECT_TRUE(index.has_sheet(0));  // the part stays, empty
  EXPECT_EQ(anchor_at(index, "A1"), "-");
}

TEST(SpillIndex, QueriesReturnEachAnchorOnceInOrder) {
  SpillIndex index;
  index.insert(key("C40"), rng("C40:AZ90"), false);     // many blocks
  index.insert(key("A1"), rng("A1:B2"), false);
  index.insert(key("B1"), rng("B1:B5"), false);
  index.insert(key("A3"), rng("A3:A1048576"), false);   // large
  index.insert(key("2!A1"), rng("A1:Z99"), false);       // another sheet
  struct Case {
    const char* range;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"A1", {"A1"}},
      {"B2", {"A1", "B1"}},
      {"A1:AZ100", {"A1", "B1", "A3", "C40"}},
      {"D50:E60", {"C40"}},
      {"BA1:BZ99", {}},
      {"A:A", {"A1", "A3"}},
      {"A1:XFD1048576", {"A1", "B1", "A3", "C40"}},  // whole sheet: scans the extents
      {"A3:A3", {"A3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(query(index, c.range), c.expected);
  }
  EXPECT_EQ(query(index, "A1:B2", 1), std::vector<std::string>{});
  EXPECT_EQ(query(index, "Y99", 2), std::vector<std::string>{"A1"});
}

TEST(SpillIndex, LookupPrefersBlockListOrderThenLarge) {
  SpillIndex index;
  index.insert(key("A1"), rng("A1:A100000"), false);  // large
  index.insert(key("B5"), rng("B5:C6"), false);
  index.insert(key("A5"), rng("A5:C7"), false);       // overlaps B5's spill
  EXPECT_EQ(anchor_at(index, "B6"), "B5");            // inserted first into the block
  EXPECT_EQ(anchor_at(index, "A5"), "A5");            // the block list wins over large
  EXPECT_EQ(anchor_at(index, "A8"), "A1");
  EXPECT_EQ(anchor_at(index, "C7"), "A5");
  EXPECT_EQ(anchor_at(index, "D6"), "-");
}

// The sequences a recalculation drives the index through.
TEST(SpillIndex, BlockedOverlappingShrinkingAndUnblockedSpills) {
  SpillIndex index;
  // A formula at A1 returns 3 x 2 and spills into A1:B3.
  index.insert_array(key("A1"), 3, 2);
  EXPECT_EQ(anchor_at(index, "B3"), "A1");
  // A value typed into B2 blocks it: the run drops the anchor.
  index.remove(key("A1"));
  EXPECT_EQ(anchor_at(index, "B3"), "-");
  EXPECT_EQ(query(index, "A1:B3"), std::vector<std::string>{});
  // Clearing B2 lets it spill again.
  index.insert_array(key("A1"), 3, 2);
  EXPECT_EQ(anchor_at(index, "B2"), "A1");

  // Another anchor whose spill overlaps A1's (the later one in key order
  // would be blocked at write-back, but both are recorded meanwhile).
  index.insert_array(key("B2"), 2, 2);
  EXPECT_EQ(anchor_at(index, "B2"), "A1");
  EXPECT_EQ(anchor_at(index, "C3"), "B2");
  EXPECT_EQ(query(index, "B2:B3"), (std::vector<std::string>{"A1", "B2"}));
  index.remove(key("A1"));
  EXPECT_EQ(anchor_at(index, "B2"), "B2");

  // A spill over 40 rows shrinks to 2 rows: the blocks below are released.
  index.insert_array(key("H1"), 40, 1);
  EXPECT_EQ(index.block_list_count(0), 3u);
  index.insert_array(key("H1"), 2, 1);
  EXPECT_EQ(index.block_list_count(0), 1u);
  EXPECT_EQ(anchor_at(index, "H3"), "-");
  EXPECT_EQ(anchor_at(index, "H2"), "H1");
  EXPECT_EQ(query(index, "H3:H40"), std::vector<std::string>{});
}

TEST(SpillIndex, WorthBuilding) {
  const std::vector<core::RangeRef> ten_single(10, rng("A1"));
  const std::vector<core::RangeRef> with_large = {rng("A:A"), rng("A1:P16")};
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const std::vector<core::RangeRef>* ranges;
    std::uint64_t probes;
    bool expected;
  };
  const std::vector<Case> cases = {
      {&ten_single, 16, true},   // budget 160 / 16 = 10, total 10
      {&ten_single, 15, false},  // budget 9
      {&with_large, 8, true},    // large ranges cost nothing: total 1, budget 1
      {&with_large, 7, false},   // budget 0
      {&ten_single, kMax, true},  // the product overflows: a huge budget
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probes);
    EXPECT_EQ(SpillIndex::worth_building(*c.ranges, c.probes), c.expected);
  }
  EXPECT_TRUE(SpillIndex::worth_building({}, 0));
  // A sheet's spill map: a large spill (free) and one of two blocks.
  model::CellMap<core::RangeRef> spill_ranges;
  spill_ranges[cell("A1")] = rng("A:A");
  spill_ranges[cell("B1")] = rng("B1:Q16");
  EXPECT_TRUE(SpillIndex::worth_building_map(spill_ranges, 16));
  EXPECT_FALSE(SpillIndex::worth_building_map(spill_ranges, 15));
}

}  // namespace
}  // namespace spill_index_test
}  // namespace tabloom::calc
