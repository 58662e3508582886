// The blocked Fenwick tree behind AxisGeometry: exact per-block deltas,
// their prefix sums in the tree, and a descent over the tree for hit tests.
#include "view/axis_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tabloom::view {

// Keeps the positions of an axis by storing only how lines differ from the default size. Each
// block of 64 lines has a sorted list of its odd-sized lines and a delta, the sum of their
// differences, and a Fenwick tree adds the deltas up. A position is the count of lines before it
// times the default size plus the deltas before it; index_at runs that sum backwards. Every change
// has to keep list, delta and tree in step, which set_size does for single lines and from_lines
// does in bulk.
AxisGeometry::AxisGeometry(std::uint32_t line_count, float default_size)
    : line_count_(line_count), default_size_(model::effective_size(default_size)) {
  // Rounded up, so a partly filled last block counts: 130 lines give (130 + 63) >> 6 = 3 blocks.
  const std::uint32_t blocks = (line_count + kBlockLines - 1) >> kBlockShift;
  tree_.assign(std::size_t{blocks} + 1, 0.0);
  delta_.assign(blocks, 0.0);
  slot_.assign(blocks, 0);
}

// Relies on the map yielding indexes in ascending order: the loop stops at the first one past the
// axis, and lines are appended without sorting, though later searches need them sorted by slot.
AxisGeometry AxisGeometry::from_lines(const model::LineMap& lines, float default_size, std::uint32_t line_count) {
  AxisGeometry axis(line_count, default_size);
  const float d = axis.default_size_;
  for (const auto& [index, info] : lines) {
    if (index >= line_count) break;
    const float size = info.hidden ? 0.0f : model::effective_size(info.size.value_or(d));
    if (size == d) continue;
    const std::uint32_t block = index >> kBlockShift;
    if (axis.slot_[block] == 0) {
      axis.blocks_.emplace_back();
      // Stored one too high, since 0 stands for a block without a list.
      axis.slot_[block] = static_cast<std::uint32_t>(axis.blocks_.size());
    }
    axis.blocks_[axis.slot_[block] - 1].push_back(Line{static_cast<std::uint8_t>(index & (kBlockLines - 1)), size});
    ++axis.stored_;
  }
  // Deltas summed per block, then the tree built in linear time.
  for (std::uint32_t b = 0; b < axis.block_count(); ++b) {
    if (const auto* block = axis.block_lines(b)) axis.delta_[b] = axis.block_delta(*block);
    axis.tree_[std::size_t{b} + 1] += axis.delta_[b];
  }
  for (std::size_t i = 1; i < axis.tree_.size(); ++i) {
    // Adding the lowest set bit gives the parent: 6 goes to 8. Ascending order matters, as each
    // node must be complete before it is added to its parent.
    const std::size_t parent = i + (i & (~i + 1));
    if (parent < axis.tree_.size()) axis.tree_[parent] += axis.tree_[i];
  }
  return axis;
}

// The last block may be short: with 130 lines, block 2 starts at 128 and holds 2. The block must
// exist, or the subtraction wraps.
std::uint32_t AxisGeometry::lines_in_block(std::uint32_t block) const {
  const std::uint32_t first = block << kBlockShift;
  return std::min(kBlockLines, line_count_ - first);
}

// Null also for a block whose list set_size has emptied, so callers treat it like one that never
// had a list.
const std::vector<AxisGeometry::Line>* AxisGeometry::block_lines(std::uint32_t block) const {
  const std::uint32_t s = slot_[block];
  if (s == 0 || blocks_[s - 1].empty()) return nullptr;
  return &blocks_[s - 1];
}

// With a default of 20, lines of 0 and 50 give -20 + 30 = 10.
double AxisGeometry::block_delta(const std::vector<Line>& lines) const {
  double sum = 0.0;
  for (const Line& l : lines) sum += static_cast<double>(l.size) - default_size_;
  return sum;
}

// Sums the first `blocks` deltas by clearing the lowest set bit each time: 6 reads tree_[6], then
// tree_[4].
double AxisGeometry::prefix_delta(std::uint32_t blocks) const {
  double sum = 0.0;
  for (std::uint32_t i = blocks; i > 0; i &= i - 1) sum += tree_[i];
  return sum;
}

// Updates each tree node that covers the block: in a tree of 8, block 4 is node 5, then 6, then 8.
void AxisGeometry::add_delta(std::uint32_t block, double diff) {
  for (std::size_t i = std::size_t{block} + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += diff;
}

double AxisGeometry::block_start(std::uint32_t block) const {
  return static_cast<double>(std::uint64_t{block} << kBlockShift) * default_size_ + prefix_delta(block);
}

void AxisGeometry::set_size(std::uint32_t index, float size) {
  if (index >= line_count_) return;
  const float value = model::effective_size(size);
  const std::uint32_t block = index >> kBlockShift;
  const auto slot = static_cast<std::uint8_t>(index & (kBlockLines - 1));
  if (slot_[block] == 0) {
    // A default size in a block without a list changes nothing, so no list is made.
    if (value == default_size_) return;
    blocks_.emplace_back();
    slot_[block] = static_cast<std::uint32_t>(blocks_.size());
  }
  auto& lines = blocks_[slot_[block] - 1];
  auto it = std::lower_bound(lines.begin(), lines.end(), slot, [](const Line& l, std::uint8_t s) { return l.slot < s; });
  const bool present = it != lines.end() && it->slot == slot;
  // A line set to the default is removed rather than stored, so stored_ counts only lines that
  // differ. The emptied list remains for reuse.
  if (value == default_size_) {
    if (!present) return;
    lines.erase(it);
    --stored_;
  } else if (present) {
    it->size = value;
  } else {
    // Inserted at its sorted place, which the binary searches and the walks in offset and index_at
    // depend on.
    lines.insert(it, Line{slot, value});
    ++stored_;
  }
  // The block's delta is summed afresh (at most 64 lines), so it stays exact
  // however often its lines change.
  const double fresh = block_delta(lines);
  // The tree gets only the change, so this must come before delta_ is overwritten: a delta going
  // from 10 to 4 adds -6.
  add_delta(block, fresh - delta_[block]);
  delta_[block] = fresh;
}

void AxisGeometry::reset_size(std::uint32_t index) { set_size(index, default_size_); }

float AxisGeometry::size(std::uint32_t index) const {
  if (index >= line_count_) return 0.0f;
  const auto* lines = block_lines(index >> kBlockShift);
  if (lines == nullptr) return default_size_;
  const auto slot = static_cast<std::uint8_t>(index & (kBlockLines - 1));
  auto it = std::lower_bound(lines->begin(), lines->end(), slot, [](const Line& l, std::uint8_t s) { return l.slot < s; });
  return it != lines->end() && it->slot == slot ? it->size : default_size_;
}

double AxisGeometry::offset(std::uint32_t index) const {
  index = std::min(index, line_count_);
  const std::uint32_t block = index >> kBlockShift;
  // Past the last block when the axis length is asked for and the count is a multiple of 64:
  // offset(128) on 128 lines falls in block 2 of 2. An empty axis lands here too.
  if (block >= block_count()) return static_cast<double>(line_count_) * default_size_ + prefix_delta(block_count());
  const auto slot = index & (kBlockLines - 1);
  double edge = block_start(block) + static_cast<double>(slot) * default_size_;
  if (const auto* lines = block_lines(block)) {
    for (const Line& l : *lines) {
      // Only lines before the wanted one shift its edge, and the list is sorted, so the rest can
      // be skipped.
      if (l.slot >= slot) break;
      edge += static_cast<double>(l.size) - default_size_;
    }
  }
  return edge;
}

namespace {

// The line of a run of `count` default-size lines starting at `edge` that
// contains x (edge <= x assumed): floor((x - edge) / d) checked against the
// edges as offsets compute them, held to the run.
std::uint32_t line_in_run(double edge, double x, double d, std::uint32_t count) {
  if (!(d > 0.0) || count == 0) return 0;
  double q = std::floor((x - edge) / d);
  // Written as a negated test so that a NaN quotient becomes 0 as well.
  if (!(q >= 0.0)) q = 0.0;
  // Limited before the cast, because converting a double too large for the integer type is
  // undefined.
  auto k = static_cast<std::uint32_t>(std::min(q, static_cast<double>(count - 1)));
  // The division can round to the wrong side of an edge, so the result is moved by one line at
  // most. With edge 0, d 20 and x 45 it is 2 and stays, since 40 <= 45 < 60.
  if (k > 0 && edge + static_cast<double>(k) * d > x) {
    --k;
  } else if (k + 1 < count && edge + static_cast<double>(k + 1) * d <= x) {
    ++k;
  }
  return k;
}

}  // namespace

std::uint32_t AxisGeometry::index_at(double x) const {
  if (!(x > 0.0) || line_count_ == 0) return 0;
  const std::uint32_t last = line_count_ - 1;
  const std::uint32_t n = block_count();
  const double d = default_size_;
  // Descent over the tree: the largest block count m whose start is at or
  // before x (starts never decrease, since no size is negative).
  std::uint32_t pos = 0;
  double acc = 0.0;
  for (std::uint32_t step = std::bit_floor(n); step > 0; step >>= 1) {
    const std::uint32_t next = pos + step;
    if (next > n) continue;
    // Capped at the line count, because taking the short last block would otherwise count lines
    // that do not exist.
    const auto lines_before = std::min<std::uint64_t>(std::uint64_t{next} << kBlockShift, line_count_);
    if (static_cast<double>(lines_before) * d + acc + tree_[next] <= x) {
      pos = next;
      acc += tree_[next];
    }
  }
  // All blocks start and end at or before x, so x is at or past the end of the axis.
  if (pos >= n) return last;
  const std::uint32_t first = pos << kBlockShift;
  const std::uint32_t count = lines_in_block(pos);
  double edge = static_cast<double>(first) * d + acc;
  std::uint32_t base = 0;
  if (const auto* lines = block_lines(pos)) {
    for (const Line& l : *lines) {
      const std::uint32_t run = l.slot - base;
      if (run > 0 && x < edge + static_cast<double>(run) * d) return first + base + line_in_run(edge, x, d, run);
      edge += static_cast<double>(run) * d;
      // A hidden line has no width, so x cannot fall inside it and the walk moves on.
      if (x < edge + static_cast<double>(l.size)) return first + l.slot;
      edge += static_cast<double>(l.size);
      base = l.slot + 1u;
    }
  }
  // The default-size lines after the last stored one; this is the whole block when it has no list.
  if (base < count && d > 0.0) return first + base + line_in_run(edge, x, d, count - base);
  // Rounding put x past the block's lines: its last line of positive size.
  for (std::uint32_t i = count; i > 0; --i)
    if (size(first + i - 1) > 0.0f) return first + i - 1;
  return std::min(first + count - 1, last);
}

std::vector<std::uint32_t> AxisGeometry::visible_in(std::uint32_t first, std::uint32_t last) const {
  std::vector<std::uint32_t> out;
  if (last < first || first >= line_count_) return out;
  const std::uint32_t stop = std::min(last, line_count_ - 1);
  for (std::uint32_t block = first >> kBlockShift; block <= (stop >> kBlockShift); ++block) {
    // The range is cut to this block, so that the first and last blocks contribute only the lines
    // asked for.
    const std::uint32_t lo = std::max(first, block << kBlockShift);
    const std::uint32_t hi = std::min(stop, (block << kBlockShift) + lines_in_block(block) - 1);
    const auto* lines = block_lines(block);
    if (lines == nullptr) {
      if (default_size_ > 0.0f)
        for (std::uint32_t k = lo; k <= hi; ++k) out.push_back(k);
      continue;
    }
    // A block whose lines are all hidden is passed over at once.
    if (default_size_ > 0.0f && delta_[block] == -static_cast<double>(lines_in_block(block)) * default_size_ &&
        lines->size() == lines_in_block(block))
      continue;
    // Walks the sorted list alongside k, so each block is passed once without a search per line.
    auto it = lines->begin();
    for (std::uint32_t k = lo; k <= hi; ++k) {
      const auto slot = k & (kBlockLines - 1);
      while (it != lines->end() && it->slot < slot) ++it;
      const float sz = it != lines->end() && it->slot == slot ? it->size : default_size_;
      if (sz > 0.0f) out.push_back(k);
    }
  }
  return out;
}

}  // namespace tabloom::view
