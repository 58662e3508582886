// The spill index: block bucketing of spill rectangles, cell lookups, range
// queries and the cost test for building an index.
#include "calc/spill_index.h"

#include <algorithm>
#include <limits>

#include "calc/context.h"

namespace tabloom::calc {

namespace {

// Block coordinates, both ends inclusive: rows 10 to 40 give row0 = 0 and row1 = 2.
struct BlockSpan {
  std::uint32_t row0, row1, col0, col1;
};

// Corners taken in order, so a range held the wrong way round cannot make
// a block walk run off.
BlockSpan block_span(const core::RangeRef& r) {
  return BlockSpan{std::min(r.start.row, r.end.row) / kSpillBlockSide, std::max(r.start.row, r.end.row) / kSpillBlockSide,
                   std::min(r.start.col, r.end.col) / kSpillBlockSide, std::max(r.start.col, r.end.col) / kSpillBlockSide};
}

std::uint64_t block_key(std::uint32_t block_row, std::uint32_t block_col) {
  // The row is widened before the shift, so it fills the high half and no two blocks share a key:
  // block row 1, block column 2 gives 4,294,967,298.
  return (std::uint64_t{block_row} << 32) | block_col;
}

// Calls f(block key) for every block of the span, block rows ascending and
// block columns ascending within a row.
template <class F>
void for_each_block(const BlockSpan& s, F&& f) {
  // The end test comes after the call, so the last block is visited too. Ending on equality relies
  // on row0 <= row1 and col0 <= col1, which block_span ensures.
  for (std::uint32_t br = s.row0;; ++br) {
    for (std::uint32_t bc = s.col0;; ++bc) {
      f(block_key(br, bc));
      if (bc == s.col1) break;
    }
    if (br == s.row1) break;
  }
}

// row + count - 1, with a count of 0 taken as 1, saturating at 2^32 - 1.
std::uint32_t spill_end(std::uint32_t start, std::uint64_t count) {
  const std::uint64_t extra = count == 0 ? 0 : count - 1;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Compares with the room left above start. Start 10 with count 3 ends at 12; start 4,294,967,290
  // with count 10 has room for 5 more but needs 9, so it saturates.
  return extra >= kMax - start ? static_cast<std::uint32_t>(kMax) : static_cast<std::uint32_t>(start + extra);
}

}  // namespace

std::uint64_t spill_block_count(const core::RangeRef& range) {
  const BlockSpan s = block_span(range);
  // Widened before adding and multiplying, as the count for a huge range does not fit in 32 bits.
  // Rows 10 to 40 by columns 0 to 15 touch 3 * 1 = 3 blocks.
  return (std::uint64_t{s.row1} - s.row0 + 1) * (std::uint64_t{s.col1} - s.col0 + 1);
}

std::size_t SpillIndex::CellRefHash::operator()(const core::CellRef& c) const {
  return static_cast<std::size_t>(fx_hash_add(fx_hash_add(0, c.row), c.col));
}

std::size_t SpillIndex::WordHash::operator()(std::uint64_t word) const {
  return static_cast<std::size_t>(fx_hash_add(0, word));
}

void SpillIndex::insert(const CellKey& anchor, const core::RangeRef& range, bool empty) {
  // Must come before the new extent is stored: the old range tells which lists hold the anchor,
  // and overwriting it first would leave stale or doubled entries there.
  remove(anchor);
  SheetPart& part = sheets_[anchor.sheet];
  const core::CellRef cell{anchor.row, anchor.col};
  if (spill_block_count(range) <= kMaxBucketedSpillBlocks) {
    for_each_block(block_span(range), [&](std::uint64_t key) { part.blocks[key].push_back(cell); });
  } else {
    part.large.push_back(cell);
  }
  part.extents[cell] = SpillExtent{range, empty};
}

void SpillIndex::insert_array(const CellKey& anchor, std::uint64_t rows, std::uint64_t cols) {
  const core::RangeRef range{core::CellRef{anchor.row, anchor.col},
                             core::CellRef{spill_end(anchor.row, rows), spill_end(anchor.col, cols)}};
  // With rows = 0 and cols = 3 the anchor is still recorded, over a 1 x 3 rectangle marked empty.
  insert(anchor, range, rows == 0 || cols == 0);
}

void SpillIndex::remove(const CellKey& anchor) {
  auto sheet = sheets_.find(anchor.sheet);
  if (sheet == sheets_.end()) return;
  SheetPart& part = sheet->second;
  const core::CellRef cell{anchor.row, anchor.col};
  auto found = part.extents.find(cell);
  if (found == part.extents.end()) return;
  // Copied, because the erase below destroys the entry while its range is still needed to find the
  // lists.
  const core::RangeRef old = found->second.range;
  part.extents.erase(found);
  // The same test on the same range as in insert, so it picks the container the anchor was put in.
  if (spill_block_count(old) > kMaxBucketedSpillBlocks) {
    std::erase(part.large, cell);
    return;
  }
  for_each_block(block_span(old), [&](std::uint64_t key) {
    auto list = part.blocks.find(key);
    if (list == part.blocks.end()) return;
    std::erase(list->second, cell);
    // Emptied lists are dropped, so block_list_count counts occupied blocks only. The sheet's part
    // itself stays, and has_sheet remains true after the last removal.
    if (list->second.empty()) part.blocks.erase(list);
  });
}

std::optional<core::CellRef> SpillIndex::anchor_at(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const {
  auto it = sheets_.find(sheet);
  if (it == sheets_.end()) return std::nullopt;
  const SheetPart& part = it->second;
  // A block list only names candidates: a spill over rows 0 to 2 is also listed for a cell in row
  // 10 of the same block, so the exact rectangle decides.
  auto qualifies = [&](const core::CellRef& anchor) {
    auto extent = part.extents.find(anchor);
    return extent != part.extents.end() && !extent->second.empty && extent->second.range.contains(row, col);
  };
  if (auto list = part.blocks.find(block_key(row / kSpillBlockSide, col / kSpillBlockSide));
      list != part.blocks.end()) {
    for (const core::CellRef& anchor : list->second) {
      if (qualifies(anchor)) return anchor;
    }
  }
  // Reached only when no bucketed spill holds the cell; where spills overlap, a bucketed one
  // therefore wins over a large one.
  for (const core::CellRef& anchor : part.large) {
    if (qualifies(anchor)) return anchor;
  }
  return std::nullopt;
}

void SpillIndex::query(std::uint64_t sheet, const core::RangeRef& range, std::vector<core::CellRef>& out) const {
  out.clear();
  auto it = sheets_.find(sheet);
  if (it == sheets_.end()) return;
  const SheetPart& part = it->second;
  // Unlike anchor_at, this does not look at the empty flag, so empty spills are reported too.
  auto meets = [&](const core::CellRef& anchor) {
    auto extent = part.extents.find(anchor);
    return extent != part.extents.end() && extent->second.range.intersects(range);
  };
  const std::uint64_t blocks = spill_block_count(range);
  // Walks whichever is smaller, roughly: the range's blocks or the sheet's extents. With 10 spills
  // the limit is 56, so a range of 57 blocks scans the extents, which include the large spills.
  if (blocks > 4 * std::uint64_t{part.extents.size()} + 16) {
    for (const auto& [anchor, extent] : part.extents) {
      if (extent.range.intersects(range)) out.push_back(anchor);
    }
  } else {
    for_each_block(block_span(range), [&](std::uint64_t key) {
      auto list = part.blocks.find(key);
      if (list == part.blocks.end()) return;
      for (const core::CellRef& anchor : list->second) {
        if (meets(anchor)) out.push_back(anchor);
      }
    });
    for (const core::CellRef& anchor : part.large) {
      if (meets(anchor)) out.push_back(anchor);
    }
  }
  // A spill spanning several blocks is found once per block, and the map walk has no fixed order.
  // Sorting settles the order and brings duplicates together for unique.
  std::sort(out.begin(), out.end(), [](const core::CellRef& a, const core::CellRef& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

SpillBuildCost::SpillBuildCost(std::uint64_t n, std::uint64_t probes) {
  std::uint64_t product = 0;
  // The budget is a sixteenth of the spill-by-probe comparisons a plain scan makes: 100 spills and
  // 8 probes allow 50 blocks. On overflow it becomes the largest 64-bit value divided by 16.
  budget_ = __builtin_mul_overflow(probes, n, &product) ? 0x0FFFFFFFFFFFFFFFull : product / 16;
}

bool SpillBuildCost::add(const core::RangeRef& range) {
  const std::uint64_t blocks = spill_block_count(range);
  // A larger range adds nothing, since insert puts it in the plain list with a single append. The
  // total saturates and never falls, so once add returns false it keeps doing so.
  if (blocks <= kMaxBucketedSpillBlocks) {
    total_ = total_ > std::numeric_limits<std::uint64_t>::max() - blocks ? std::numeric_limits<std::uint64_t>::max()
                                                                         : total_ + blocks;
  }
  return total_ <= budget_;
}

// Stops at the first range over budget: 4 one-block ranges and 8 probes give a budget of 2, so the
// third fails. With no ranges the answer is true.
bool SpillIndex::worth_building(std::span<const core::RangeRef> ranges, std::uint64_t probes) {
  SpillBuildCost cost(ranges.size(), probes);
  for (const core::RangeRef& range : ranges) {
    if (!cost.add(range)) return false;
  }
  return true;
}

std::optional<SpillExtent> SpillIndex::extent(std::uint64_t sheet, core::CellRef anchor) const {
  auto it = sheets_.find(sheet);
  if (it == sheets_.end()) return std::nullopt;
  auto found = it->second.extents.find(anchor);
  if (found == it->second.extents.end()) return std::nullopt;
  return found->second;
}

// Gives the raw candidates: the anchors need not cover the cell, and large spills are absent.
std::vector<core::CellRef> SpillIndex::block_anchors(std::uint64_t sheet, std::uint32_t row,
                                                     std::uint32_t col) const {
  auto it = sheets_.find(sheet);
  if (it == sheets_.end()) return {};
  auto list = it->second.blocks.find(block_key(row / kSpillBlockSide, col / kSpillBlockSide));
  return list == it->second.blocks.end() ? std::vector<core::CellRef>{} : list->second;
}

std::vector<core::CellRef> SpillIndex::large_anchors(std::uint64_t sheet) const {
  auto it = sheets_.find(sheet);
  return it == sheets_.end() ? std::vector<core::CellRef>{} : it->second.large;
}

std::size_t SpillIndex::block_list_count(std::uint64_t sheet) const {
  auto it = sheets_.find(sheet);
  return it == sheets_.end() ? 0 : it->second.blocks.size();
}

}  // namespace tabloom::calc
