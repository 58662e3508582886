// The merged areas of a range as an HTML table draws them.
#include "io/html/internal/html_merge.h"

#include <algorithm>
#include <tuple>

#include "model/sheet.h"

namespace tabloom::io {

// Turns the sheet's merges into a layout that can be asked, cell by cell, which merge covers it.
// The build clips each merge to the range, counts its visible rows and lists it under every row it
// touches, then sorts the lists and rejects overlaps. html_merge_at relies on that order and on
// the lack of overlaps for its binary search.
std::optional<HtmlMergeLayout> build_html_merge_layout(const model::Sheet& sheet, const core::RangeRef& range,
                                                       std::uint64_t merge_row_limit) {
  HtmlMergeLayout layout;
  layout.start_row = range.start.row;
  layout.rows.resize(range.row_count());
  std::uint64_t merge_rows = 0;
  for (const core::RangeRef& merge : sheet.merges) {
    const std::uint32_t top = std::max(merge.start.row, range.start.row);
    const std::uint32_t bottom = std::min(merge.end.row, range.end.row);
    const std::uint32_t left = std::max(merge.start.col, range.start.col);
    const std::uint32_t right = std::min(merge.end.col, range.end.col);
    if (top > bottom || left > right) continue;
    std::optional<std::uint32_t> first_visible;
    std::uint32_t visible = 0;
    for (std::uint32_t row = top;; ++row) {
      if (!sheet.row_hidden(row)) {
        if (!first_visible) first_visible = row;
        ++visible;
      }
      // Counted before any entry is stored, so the limit also bounds the entries pushed below; a
      // fully hidden merge still uses up its share.
      if (++merge_rows > merge_row_limit) return std::nullopt;
      if (row == bottom) break;
    }
    if (!first_visible) continue;
    if (layout.spans.size() >= UINT32_MAX) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(layout.spans.size());
    // Hidden rows get entries too, so an overlap there also fails the layout. index is the place
    // the span takes at the push_back below.
    for (std::uint32_t row = top;; ++row) {
      layout.rows[row - range.start.row].push_back(HtmlMergeRowEntry{index, left, right});
      if (row == bottom) break;
    }
    layout.spans.push_back(
        HtmlMergeSpan{core::RangeRef::make(top, left, bottom, right), *first_visible, visible});
  }
  for (std::vector<HtmlMergeRowEntry>& entries : layout.rows) {
    std::sort(entries.begin(), entries.end(), [](const HtmlMergeRowEntry& a, const HtmlMergeRowEntry& b) {
      return std::tie(a.start_col, a.end_col, a.span_index) < std::tie(b.start_col, b.end_col, b.span_index);
    });
    for (std::size_t i = 1; i < entries.size(); ++i) {
      // With the entries sorted by start, comparing neighbours is enough to find an overlap.
      // Columns 1-3 and 3-4 clash, 1-2 and 3-4 do not.
      if (entries[i - 1].end_col >= entries[i].start_col) return std::nullopt;
    }
  }
  return layout;
}

const HtmlMergeSpan* html_merge_at(const HtmlMergeLayout& layout, std::uint32_t row, std::uint32_t col) {
  if (row < layout.start_row || row - layout.start_row >= layout.rows.size()) return nullptr;
  const std::vector<HtmlMergeRowEntry>& entries = layout.rows[row - layout.start_row];
  // Finds the first entry starting after col, so the one before it is the sole candidate. With 1-2
  // and 5-7, column 6 finds 5-7, and column 3 falls back to 1-2 and misses.
  auto it = std::upper_bound(entries.begin(), entries.end(), col,
                             [](std::uint32_t c, const HtmlMergeRowEntry& e) { return c < e.start_col; });
  if (it == entries.begin()) return nullptr;
  --it;
  if (col > it->end_col) return nullptr;
  return &layout.spans[it->span_index];
}

}  // namespace tabloom::io
