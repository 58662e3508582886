// The merged areas of a range as an HTML table draws them: each merge
// clipped to the range, anchored at its first visible row, with the rows
// and columns it spans, and a per-row index for finding the merge over a cell.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/addr.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::io {

struct HtmlMergeSpan {
  core::RangeRef range;  // the merge clipped to the drawn range
  std::uint32_t first_visible_row = 0;
  std::uint32_t visible_rows = 0;

  bool is_anchor(std::uint32_t row, std::uint32_t col) const {
    return row == first_visible_row && col == range.start.col;
  }
  bool operator==(const HtmlMergeSpan&) const = default;
};

struct HtmlMergeRowEntry {
  std::uint32_t span_index = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_col = 0;
  bool operator==(const HtmlMergeRowEntry&) const = default;
};

struct HtmlMergeLayout {
  std::uint32_t start_row = 0;
  // One list per row of the range, sorted by columns, never overlapping.
  std::vector<std::vector<HtmlMergeRowEntry>> rows;
  // In the order of the sheet's merges; merges with no visible row are left out.
  std::vector<HtmlMergeSpan> spans;
};

// Fails (none) when the rows of the clipped merges, hidden rows included,
// number more than `merge_row_limit`, or when two merges share a cell on a row.
std::optional<HtmlMergeLayout> build_html_merge_layout(const model::Sheet& sheet, const core::RangeRef& range,
                                                       std::uint64_t merge_row_limit);

// The span drawn over the cell, or null.
const HtmlMergeSpan* html_merge_at(const HtmlMergeLayout& layout, std::uint32_t row, std::uint32_t col);

}  // namespace tabloom::io
