// The Page Layout view's paper grid of a sheet, paginated exactly as
// printing paginates it, and a cache of it per (workbook snapshot, sheet):
// building walks every line of the sheet, so a frame asks the cache and
// pays only for its queries.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "view/page_layout_geometry.h"
#include "view/sheet_geometry.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine::print {

// Segments per direction the view lays out (printing stops at 2,000).
inline constexpr std::size_t kMaxLayoutViewSegments = 1'048'576;

// The geometry with the sheet axes it reads; never moved once built.
class PageLayoutFrame {
 public:
  PageLayoutFrame(const PageLayoutFrame&) = delete;
  PageLayoutFrame& operator=(const PageLayoutFrame&) = delete;

  const view::PageLayoutGeometry& geometry() const { return *layout_; }
  const view::SheetGeometry& sheet_geometry() const { return sheet_; }
  // The extent it was built for: rows 0..last_row and columns 0..last_col at least.
  std::uint32_t last_row() const { return last_row_; }
  std::uint32_t last_col() const { return last_col_; }

  // None when the sheet does not exist.
  static std::shared_ptr<const PageLayoutFrame> build(const model::Workbook& workbook, std::size_t sheet,
                                                      std::uint32_t last_row, std::uint32_t last_col);

 private:
  explicit PageLayoutFrame(view::SheetGeometry sheet) : sheet_(std::move(sheet)) {}
  view::SheetGeometry sheet_;
  std::optional<view::PageLayoutGeometry> layout_;
  std::uint32_t last_row_ = 0;
  std::uint32_t last_col_ = 0;
};

// The frames of the most recent few (snapshot, sheet) pairs. A new snapshot
// misses by identity; a larger extent than the one built rebuilds.
class PageLayoutCache {
 public:
  explicit PageLayoutCache(std::size_t capacity = 4) : capacity_(capacity) {}
  std::shared_ptr<const PageLayoutFrame> get(const std::shared_ptr<const model::Workbook>& snapshot, std::size_t sheet,
                                             std::uint32_t last_row, std::uint32_t last_col);
  std::size_t builds() const { return builds_; }

 private:
  struct Entry {
    std::weak_ptr<const model::Workbook> owner;
    const model::Workbook* workbook = nullptr;
    std::size_t sheet = 0;
    std::shared_ptr<const PageLayoutFrame> frame;
  };
  std::size_t capacity_;
  std::size_t builds_ = 0;
  std::list<Entry> entries_;  // most recent first
  std::mutex mutex_;
};

}  // namespace tabloom::engine::print
