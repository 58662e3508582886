// Page Break Preview: the printed pages of the shown sheet drawn over the
// grid (the area outside them shaded, each page outlined with a dashed line
// and labelled, the printed area bordered). The page list is laid out on a
// worker from a workbook snapshot and cached per document, revision and
// sheet, so no frame waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::gui::grid {

class GridViewport;

struct PageBox {
  core::RangeRef range;
  std::uint32_t page = 0;
};

struct PageListKey {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  const void* snapshot = nullptr;
  std::uint64_t sheet = 0;
  bool operator==(const PageListKey&) const = default;
};

// The pages of one sheet of a snapshot, in printing order, or why there is
// no page list.
struct PageList {
  std::vector<PageBox> pages;
  std::optional<std::string> error;
};
PageList lay_out_page_boxes(const model::Workbook& workbook, std::uint64_t sheet);
// How a page list is laid out; the worker turns anything the layout throws
// (running out of memory, a fault in the layout) into the list's error.
using PageLayoutFn = std::function<PageList(const model::Workbook&, std::uint64_t sheet)>;

class PageBreakCache {
 public:
  // The page list for the key: the cached one, or none while the worker
  // lays it out (a new key starts it). The snapshot is kept by the worker.
  const std::vector<PageBox>* pages(const PageListKey& key, std::shared_ptr<const model::Workbook> workbook);
  // A failure of the list for the current key, handed out once.
  std::optional<std::string> take_error();
  bool pending() const { return job_ != nullptr; }
  // Waits for the worker (tests and benchmarks).
  void wait();
  std::uint64_t layouts_started() const { return started_; }
  // Replaces the layout (tests); lay_out_page_boxes by default.
  void set_layout(PageLayoutFn layout) { layout_ = std::move(layout); }

 private:
  std::optional<PageListKey> key_;
  std::optional<std::vector<PageBox>> pages_;
  struct Job;
  std::shared_ptr<Job> job_;  // the worker's result slot; an outdated one is dropped unread
  std::optional<std::string> error_;
  std::uint64_t started_ = 0;
  PageLayoutFn layout_ = lay_out_page_boxes;
};

// The overlay for the pages, through a painter already clipped to the cell area.
void paint_page_break_preview(view::Painter& painter, const view::TextMeasure& measure, const GridViewport& viewport,
                              const std::vector<PageBox>& pages);

}  // namespace tabloom::gui::grid
