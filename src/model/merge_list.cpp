// The merged ranges of a sheet and their tile index.
#include "model/merge_list.h"

#include <unordered_map>

namespace tabloom::model {

namespace {

// A tile is 64 rows by 8 columns: most merges (a title across a few
// columns, a label down a few rows) lie in one or two tiles.
constexpr std::uint32_t kTileRows = 64;
constexpr std::uint32_t kTileCols = 8;
// Ranges over more tiles than this (whole columns, whole rows) are kept in a
// short list looked at for every cell instead.
constexpr std::uint64_t kMaxTilesPerRange = 64;

std::uint64_t tile_key(std::uint32_t tile_row, std::uint32_t tile_col) {
  return (std::uint64_t{tile_row} << 32) | tile_col;
}

}  // namespace

struct MergeList::Index {
  // Indices into the list, ascending, of the ranges touching each tile.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> tiles;
  std::vector<std::uint32_t> large;
};

MergeList::MergeList() = default;
MergeList::MergeList(std::initializer_list<core::RangeRef> ranges) : ranges_(ranges) {}
MergeList::MergeList(std::vector<core::RangeRef> ranges) : ranges_(std::move(ranges)) {}
MergeList::MergeList(const MergeList& other) : ranges_(other.ranges_) {}
MergeList::MergeList(MergeList&& other) noexcept : ranges_(std::move(other.ranges_)) { other.drop_index(); }

MergeList& MergeList::operator=(const MergeList& other) {
  if (this != &other) edit() = other.ranges_;
  return *this;
}

MergeList& MergeList::operator=(MergeList&& other) noexcept {
  if (this != &other) {
    edit() = std::move(other.ranges_);
    other.drop_index();
  }
  return *this;
}

MergeList& MergeList::operator=(std::initializer_list<core::RangeRef> ranges) {
  edit() = ranges;
  return *this;
}

MergeList& MergeList::operator=(std::vector<core::RangeRef> ranges) {
  edit() = std::move(ranges);
  return *this;
}

MergeList::~MergeList() = default;

void MergeList::drop_index() {
  if (!built_.load(std::memory_order_relaxed)) return;
  built_.store(false, std::memory_order_relaxed);
  index_.reset();
}

const MergeList::Index& MergeList::index() const {
  if (!built_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(build_);
    if (!built_.load(std::memory_order_relaxed)) {
      auto index = std::make_unique<Index>();
      for (std::uint32_t i = 0; i < ranges_.size(); ++i) {
        const core::RangeRef& r = ranges_[i];
        const std::uint32_t r0 = r.start.row / kTileRows, r1 = r.end.row / kTileRows;
        const std::uint32_t c0 = r.start.col / kTileCols, c1 = r.end.col / kTileCols;
        if (std::uint64_t{r1 - r0 + 1} * (c1 - c0 + 1) > kMaxTilesPerRange) {
          index->large.push_back(i);
          continue;
        }
        for (std::uint32_t tr = r0; tr <= r1; ++tr) {
          for (std::uint32_t tc = c0; tc <= c1; ++tc) index->tiles[tile_key(tr, tc)].push_back(i);
        }
      }
      index_ = std::move(index);
      built_.store(true, std::memory_order_release);
    }
  }
  return *index_;
}

std::optional<core::RangeRef> MergeList::find(std::uint32_t row, std::uint32_t col) const {
  if (ranges_.empty()) return std::nullopt;
  const Index& index = this->index();
  std::optional<std::uint32_t> best;
  if (auto it = index.tiles.find(tile_key(row / kTileRows, col / kTileCols)); it != index.tiles.end()) {
    for (std::uint32_t i : it->second) {
      if (ranges_[i].contains(row, col)) {
        best = i;
        break;
      }
    }
  }
  for (std::uint32_t i : index.large) {
    if (best && i > *best) break;
    if (ranges_[i].contains(row, col)) {
      best = i;
      break;
    }
  }
  if (!best) return std::nullopt;
  return ranges_[*best];
}

}  // namespace tabloom::model
