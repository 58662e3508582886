// The Page Layout view's geometry from the print pagination, and its cache.
#include "engine/print/page_layout.h"

#include <algorithm>

#include "engine/print/pages.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::print {
namespace {

// Segment indexes from the first whose last line reaches `first` to the last
// whose first line is at or before `last`.
std::pair<std::size_t, std::size_t> content_segments(const std::vector<LineSpan>& segments, std::uint32_t first,
                                                     std::uint32_t last) {
  // Segments have to be in ascending order. With 0-9, 10-19 and 20-29, and content from 12 to 25,
  // the result is {1, 2}.
  std::size_t a = 0;
  while (a < segments.size() && segments[a].second < first) ++a;
  // Content past the last segment falls back to a start at segment 0; with no segments the result
  // is {0, 0}.
  if (a == segments.size()) a = 0;
  std::size_t b = a;
  for (std::size_t i = a; i < segments.size() && segments[i].first <= last; ++i) b = i;
  return {a, std::max(a, b)};
}

}  // namespace

std::shared_ptr<const PageLayoutFrame> PageLayoutFrame::build(const model::Workbook& workbook, std::size_t sheet_index,
                                                              std::uint32_t last_row, std::uint32_t last_col) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return nullptr;
  const std::optional<SheetPages> layout = layout_sheet_pages(workbook, sheet_index, PrintRequest{}, std::nullopt);
  if (!layout) return nullptr;
  auto [rows, cols] = segments_to_extent(*sheet, *layout, last_row, last_col, kMaxLayoutViewSegments);
  const core::RangeRef& pr = layout->print_range;
  // Both content spans are taken before rows and cols are moved into the geometry further down.
  const auto content_rows = content_segments(rows, pr.start.row, pr.end.row);
  const auto content_cols = content_segments(cols, pr.start.col, pr.end.col);
  view::PaperSpec paper;
  paper.paper_width = layout->page_width;
  paper.paper_height = layout->page_height;
  paper.margin_left = layout->margins[0];
  paper.margin_right = layout->margins[1];
  paper.margin_top = layout->margins[2];
  paper.margin_bottom = layout->margins[3];
  paper.scale = layout->scale;
  paper.down_then_over = layout->settings.page_order == model::PageOrder::DownThenOver;
  // The geometry is built on the frame's own sheet axes, so the frame gets its final address first
  // and layout_ is emplaced into it afterwards.
  std::shared_ptr<PageLayoutFrame> frame(new PageLayoutFrame(view::SheetGeometry::of_sheet(*sheet)));
  frame->last_row_ = std::max(last_row, pr.end.row);
  frame->last_col_ = std::max(last_col, pr.end.col);
  frame->layout_.emplace(frame->sheet_, std::move(rows), std::move(cols), paper, content_rows, content_cols);
  return frame;
}

std::shared_ptr<const PageLayoutFrame> PageLayoutCache::get(const std::shared_ptr<const model::Workbook>& snapshot,
                                                            std::size_t sheet, std::uint32_t last_row,
                                                            std::uint32_t last_col) {
  if (!snapshot) return nullptr;
  // The lock stays held through the build, so threads asking for the same frame at once build it
  // once while the others wait.
  const std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Checked before the pointer comparison below: an address freed with one workbook can be
    // reused by another, and the comparison would then match the wrong snapshot.
    if (it->owner.expired()) {
      it = entries_.erase(it);
      continue;
    }
    if (it->workbook == snapshot.get() && it->sheet == sheet) {
      if (it->frame && it->frame->last_row() >= last_row && it->frame->last_col() >= last_col) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().frame;
      }
      // The entry for this pair is too small or has no frame. Removing it keeps at most one entry
      // per pair, so the scan can stop here.
      it = entries_.erase(it);
      break;
    }
    ++it;
  }
  ++builds_;
  std::shared_ptr<const PageLayoutFrame> frame = PageLayoutFrame::build(*snapshot, sheet, last_row, last_col);
  // The owner is held weakly, so an entry does not keep its snapshot alive.
  entries_.push_front(Entry{snapshot, snapshot.get(), sheet, frame});
  if (entries_.size() > capacity_) entries_.pop_back();
  return frame;
}

}  // namespace tabloom::engine::print
