// The spill index: the rectangles that dynamic-array results spill into,
// per sheet, bucketed into blocks of 16 x 16 cells so that the anchor
// covering a cell and the spills meeting a range are found without scanning
// every spill. Spills of more than 1,024 blocks are kept in a plain list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/addr.h"

namespace tabloom::calc {

struct CellKey;

// Block side in cells, and the block count above which a spill is large.
inline constexpr std::uint32_t kSpillBlockSide = 16;
inline constexpr std::uint64_t kMaxBucketedSpillBlocks = 1024;

// Number of 16 x 16 blocks the range touches (64-bit).
std::uint64_t spill_block_count(const core::RangeRef& range);

// What is recorded per anchor.
struct SpillExtent {
  core::RangeRef range;  // including the anchor cell
  bool empty = false;    // the array had no rows or no columns

  bool operator==(const SpillExtent&) const = default;
};

// The running cost test of SpillIndex::worth_building, for callers that walk
// their spill ranges themselves.
class SpillBuildCost {
 public:
  // n spill ranges, looked up p times.
  SpillBuildCost(std::uint64_t n, std::uint64_t probes);
  // Adds one range; false once the total is over the budget.
  bool add(const core::RangeRef& range);

 private:
  std::uint64_t budget_;
  std::uint64_t total_ = 0;
};

class SpillIndex {
 public:
  // Records or replaces the anchor's spill.
  void insert(const CellKey& anchor, const core::RangeRef& range, bool empty);
  // The spill of a rows x cols array at the anchor; a count of 0 is taken as
  // 1 and marks the spill empty; the end saturates at 4,294,967,295.
  void insert_array(const CellKey& anchor, std::uint64_t rows, std::uint64_t cols);
  // Forgets the anchor; no-op when it is not recorded.
  void remove(const CellKey& anchor);
  // The anchor whose recorded non-empty spill holds the cell.
  std::optional<core::CellRef> anchor_at(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const;
  // Replaces `out` with the anchors whose spill meets the range, ascending
  // by (row, column), each once.
  void query(std::uint64_t sheet, const core::RangeRef& range, std::vector<core::CellRef>& out) const;

  // Whether indexing these ranges costs no more than probing them `probes` times.
  static bool worth_building(std::span<const core::RangeRef> ranges, std::uint64_t probes);
  // The same over a map of anchor → range (such as a sheet's spill ranges).
  template <class SpillMap>
  static bool worth_building_map(const SpillMap& spill_ranges, std::uint64_t probes) {
    SpillBuildCost cost(spill_ranges.size(), probes);
    for (const auto& entry : spill_ranges) {
      if (!cost.add(entry.second)) return false;
    }
    return true;
  }

  // ---- inspection ----
  std::optional<SpillExtent> extent(std::uint64_t sheet, core::CellRef anchor) const;
  // The anchors listed in the block holding the cell, in list order.
  std::vector<core::CellRef> block_anchors(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const;
  std::vector<core::CellRef> large_anchors(std::uint64_t sheet) const;
  std::size_t block_list_count(std::uint64_t sheet) const;
  bool has_sheet(std::uint64_t sheet) const { return sheets_.count(sheet) != 0; }

 private:
  struct CellRefHash {
    std::size_t operator()(const core::CellRef& c) const;
  };
  struct WordHash {
    std::size_t operator()(std::uint64_t sheet) const;
  };
  struct SheetPart {
    std::vector<core::CellRef> large;
    std::unordered_map<core::CellRef, SpillExtent, CellRefHash> extents;
    // (block row << 32 | block column) → anchors, in insertion order.
    std::unordered_map<std::uint64_t, std::vector<core::CellRef>, WordHash> blocks;
  };

  std::unordered_map<std::uint64_t, SheetPart, WordHash> sheets_;
};

}  // namespace tabloom::calc
