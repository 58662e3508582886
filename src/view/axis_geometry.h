// The positions of the rows or the columns of one sheet axis: sizes in sheet
// units, the offset of a line's leading edge, and the line at a distance.
//
// Only lines whose size differs from the default are stored, in blocks of 64
// lines; a Fenwick tree over the blocks holds the sum of the blocks' size
// differences. An offset, a hit test and a size change each cost O(log n)
// plus a walk of one block, and a 1,048,576-line axis with default sizes
// allocates one tree of 16,384 sums, nothing per line.
#pragma once

#include <cstdint>
#include <vector>

#include "model/line_info.h"

namespace tabloom::view {

class AxisGeometry {
 public:
  // line_count lines of default_size (settled as model::effective_size does).
  AxisGeometry(std::uint32_t line_count, float default_size);
  // The axis of a sheet's row or column records: a hidden line has size 0,
  // so hidden, filtered and collapsed lines take no room. Agrees with
  // model::LineOffsets built from the same records.
  static AxisGeometry from_lines(const model::LineMap& lines, float default_size, std::uint32_t line_count);

  // Sets one line's size in sheet units (0 hides it; not a number or negative
  // counts as 0). Lines beyond the axis are ignored.
  void set_size(std::uint32_t index, float size);
  // The line goes back to the default size.
  void reset_size(std::uint32_t index);

  float size(std::uint32_t index) const;
  // Leading edge of the line; index == line_count() gives the axis length.
  // Indices beyond that clamp to the axis length.
  double offset(std::uint32_t index) const;
  // The line that contains the distance x: 0 for x <= 0 (or not a number),
  // the last line for x at or beyond the end; a zero-size line never
  // contains a distance.
  std::uint32_t index_at(double x) const;
  double length() const { return offset(line_count_); }
  // Lines of positive size from first to last (inclusive, capped at the last
  // line), ascending. Runs of hidden blocks are skipped by search.
  std::vector<std::uint32_t> visible_in(std::uint32_t first, std::uint32_t last) const;

  std::uint32_t line_count() const { return line_count_; }
  float default_size() const { return default_size_; }
  // Number of lines with a size of their own.
  std::size_t stored_lines() const { return stored_; }

 private:
  struct Line {
    std::uint8_t slot;  // index within the block
    float size;
  };
  static constexpr std::uint32_t kBlockShift = 6;
  static constexpr std::uint32_t kBlockLines = 1u << kBlockShift;

  std::uint32_t block_count() const { return static_cast<std::uint32_t>(delta_.size()); }
  std::uint32_t lines_in_block(std::uint32_t block) const;
  double block_start(std::uint32_t block) const;
  double prefix_delta(std::uint32_t blocks) const;
  void add_delta(std::uint32_t block, double diff);
  const std::vector<Line>* block_lines(std::uint32_t block) const;
  double block_delta(const std::vector<Line>& lines) const;

  std::uint32_t line_count_;
  float default_size_;
  std::size_t stored_ = 0;
  std::vector<double> tree_;   // Fenwick tree, 1-based, over the blocks' deltas
  std::vector<double> delta_;  // each block's delta, exact
  // Blocks with lines of their own, found through slot_ (0: none).
  std::vector<std::uint32_t> slot_;
  std::vector<std::vector<Line>> blocks_;
};

}  // namespace tabloom::view
