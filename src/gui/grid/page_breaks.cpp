// The page list on a worker and the Page Break Preview overlay.
#include "gui/grid/internal/page_breaks.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/print/pages.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/grid/internal/grid_viewport.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

// Turns a sheet's print layout into numbered page boxes on a worker thread and draws them as an
// overlay on the grid. A cache starts one layout for each new key, hands out nothing while it
// runs, and picks up the finished list on a later call. The cache and its worker share only a
// small job record guarded by a mutex, so painting never waits for a layout. Drawing then goes
// pane by pane: shade outside the printed area, a dashed outline and a centred label for each page
// in view, and a border around the whole.
PageList lay_out_page_boxes(const model::Workbook& workbook, std::uint64_t sheet) {
  PageList out;
  if (workbook.sheet(sheet) == nullptr) {
    out.error = "there is no sheet to lay out in pages";
    return out;
  }
  const std::optional<engine::print::SheetPages> laid =
      engine::print::layout_sheet_pages(workbook, static_cast<std::size_t>(sheet), engine::print::PrintRequest{}, std::nullopt);
  if (!laid) return out;  // nothing to print: no pages, and nothing to say
  std::uint32_t number = 0;
  for (const engine::print::PrintPage& p : laid->pages) {
    // Counted before the bounds check, so a skipped page still uses up its number: if the second
    // of three pages is dropped, the boxes are numbered 1 and 3.
    ++number;
    if (p.row_segment >= laid->row_segments.size() || p.col_segment >= laid->col_segments.size()) continue;
    const auto rows = laid->row_segments[p.row_segment];
    const auto cols = laid->col_segments[p.col_segment];
    out.pages.push_back(PageBox{core::RangeRef::make(rows.first, cols.first, rows.second, cols.second), number});
  }
  return out;
}

// Shared by the cache and one worker, each holding a shared_ptr. A job the cache has dropped for a
// newer key therefore stays alive until its worker has stored a result that nobody reads.
struct PageBreakCache::Job {
  std::mutex mutex;
  std::condition_variable done_signal;
  std::optional<PageList> result;
};

// Meant to be called again until the list arrives: nullptr means the layout is still running, an
// empty list means there are no pages. The pointer is into the cache and holds only until a later
// call replaces or clears the list.
const std::vector<PageBox>* PageBreakCache::pages(const PageListKey& key, std::shared_ptr<const model::Workbook> workbook) {
  // A finished result is collected before the key is compared. If the key has changed as well, the
  // block below clears that result again, so pages of an old key are not returned for a new one.
  if (job_) {
    std::optional<PageList> result;
    {
      std::lock_guard<std::mutex> lock(job_->mutex);
      result = std::move(job_->result);
    }
    if (result) {
      pages_ = std::move(result->pages);
      error_ = std::move(result->error);
      job_.reset();
    }
  }
  if (!key_ || !(*key_ == key)) {
    // The key is stored even if the layout then fails, so a failure is not retried on every call
    // but only once the key changes.
    key_ = key;
    pages_.reset();
    error_.reset();
    ++started_;
    job_ = std::make_shared<Job>();
    try {
      // The detached thread captures copies and never the cache itself, so it can outlive the
      // cache. Its shared_ptr keeps the workbook alive while it is read.
      std::thread([job = job_, workbook = std::move(workbook), sheet = key.sheet, layout = layout_] {
        PageList list;
        // An exception leaving a thread's function would end the program, so both handlers turn it
        // into an error text with no pages.
        try {
          list = layout(*workbook, sheet);
        } catch (const std::exception& e) {
          list = PageList{{}, std::string(e.what())};
        } catch (...) {
          list = PageList{{}, std::string("the page layout failed")};
        }
        // Locked only after the layout is done, so a call to pages() waits at most for the move of
        // the result.
        std::lock_guard<std::mutex> lock(job->mutex);
        job->result = std::move(list);
        job->done_signal.notify_all();
      }).detach();
    } catch (const std::system_error& e) {
      // No thread to be had: the overlay is left out and the reason told.
      job_.reset();
      // An engaged but empty list makes later calls return no pages instead of nullptr, which
      // would read as still running.
      pages_.emplace();
      error_ = e.what();
    }
    return nullptr;
  }
  return pages_ ? &*pages_ : nullptr;
}

std::optional<std::string> PageBreakCache::take_error() {
  std::optional<std::string> e = std::move(error_);
  // A moved-from optional still counts as holding a value, so without this reset the next call
  // would report an empty error.
  error_.reset();
  return e;
}

// Blocks until the worker has stored its result but does not collect it; the next call to pages()
// does that. Returns at once when no job is pending.
void PageBreakCache::wait() {
  if (!job_) return;
  std::unique_lock<std::mutex> lock(job_->mutex);
  job_->done_signal.wait(lock, [this] { return job_->result.has_value(); });
}

namespace {

// The overlay as one pane (or the whole cell area) shows it, through a
// painter clipped to that pane: the pages with cells in the pane outlined.
void paint_pages_in_pane(view::Painter& painter, const view::TextMeasure& measure, const GridViewport& v,
                         const view::GridPane& pane, const std::vector<PageBox>& pages) {
  // Grows to the smallest range covering all the pages: A1:C10 and D1:F10 give A1:F10. The list
  // must not be empty, which paint_page_break_preview checks first.
  core::RangeRef all = pages.front().range;
  for (const PageBox& p : pages) {
    all = core::RangeRef::make(std::min(all.start.row, p.range.start.row), std::min(all.start.col, p.range.start.col),
                               std::max(all.end.row, p.range.end.row), std::max(all.end.col, p.range.end.col));
  }
  const view::RectF r = v.range_rect(all);
  const view::RectF c = painter.clip();
  const view::Rgba shade = fixed_colours::kOutsidePrintArea;
  // The top and bottom strips take the full width and the side strips only the height between
  // them, so no corner is filled twice.
  painter.fill_rect(view::RectF{c.left, c.top, c.right, r.top}, shade);
  painter.fill_rect(view::RectF{c.left, r.bottom, c.right, c.bottom}, shade);
  painter.fill_rect(view::RectF{c.left, std::max(r.top, c.top), r.left, std::min(r.bottom, c.bottom)}, shade);
  painter.fill_rect(view::RectF{r.right, std::max(r.top, c.top), c.right, std::min(r.bottom, c.bottom)}, shade);
  const view::Rgba blue = fixed_colours::kPageBreak;
  const float dash[] = {6.0f, 3.0f};
  for (const PageBox& p : pages) {
    const view::RectF b = v.range_rect(p.range);
    if (!v.pane_meets(pane, p.range) || b.intersect(c).empty()) continue;
    const view::Stroke stroke{2.0f, blue};
    painter.dashed_line({b.left, b.top}, {b.right, b.top}, stroke, dash);
    painter.dashed_line({b.right, b.top}, {b.right, b.bottom}, stroke, dash);
    painter.dashed_line({b.right, b.bottom}, {b.left, b.bottom}, stroke, dash);
    painter.dashed_line({b.left, b.bottom}, {b.left, b.top}, stroke, dash);
    const std::string label = "Page " + std::to_string(p.page);
    view::TextRun run;
    run.text = label;
    // A sixth of the page's shorter side, held between 14 and 72: a 600 by 300 box gives 50, a 60
    // by 40 box gives 14.
    run.font = view::FontSpec{"ui-bold", std::clamp(std::min(b.width(), b.height()) / 6.0f, 14.0f, 72.0f), true, false};
    // Centred both ways on the page by the label's measured size.
    const float width = measure.advance(label, run.font);
    const view::FontMetrics m = measure.metrics(run.font);
    run.width = width;
    // The vertical position is the text's baseline. In a box from 0 to 100 with ascent 12 and
    // descent 4 it is 54, so the text spans 42 to 58 around the middle.
    run.origin = view::PointF{(b.left + b.right - width) / 2.0f, (b.top + b.bottom + m.ascent - m.descent) / 2.0f};
    run.color = fixed_colours::kPageNumber;
    painter.draw_text(run);
  }
  // The printed area's border, outside its edge.
  painter.stroke_rect(view::RectF{r.left - 3.0f, r.top - 3.0f, r.right + 3.0f, r.bottom + 3.0f}, view::Stroke{3.0f, blue});
}

}  // namespace

void paint_page_break_preview(view::Painter& painter, const view::TextMeasure& measure, const GridViewport& v,
                              const std::vector<PageBox>& pages) {
  if (pages.empty()) return;
  // Each pane shows the pages by its own positions: the outlines and the
  // shade of the scrolled part are not drawn over the frozen rows and columns.
  paint_each_pane(painter, v, [&](const view::GridPane& pane, const GridViewport& in_pane) {
    paint_pages_in_pane(painter, measure, in_pane, pane, pages);
  });
}

}  // namespace tabloom::gui::grid
