// The Print page: the preview's arguments and its page list (laid out on a
// worker once per change of document, revision, scope or fitting, never in
// a frame), the page list, the paper's size on screen, the caption and the
// page navigation; and the preview of one page painted through the view
// module's sheet painter, with the same cell layout as the grid and the
// printed page. Toolkit-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/state/internal/file_view_state.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::gui {

struct FileViewContext;
struct WindowRequests;

// {"sheets": "active"|"all"} with "fitToPage": true only when fitting.
core::json::JsonValue print_preview_args(const FileViewState& state);

// The page list for this frame: the last list laid out, while a worker
// lays out the list of a changed key (document, revision, scope, fitting)
// from the workbook's snapshot; a failure gives an empty list until the key
// changes again. Clamps the shown page to the list. Empty without a workbook.
std::vector<core::json::JsonValue> print_page_list(const engine::Engine& engine, WindowRequests& window,
                                                   FileViewState& state);
// A list is being laid out for the current key.
bool print_preview_busy(const FileViewState& state);
// Waits until the worker has answered (tests).
void wait_for_print_preview(const FileViewState& state);

// The paper's size in points (612 x 792 when the entry has none) and its
// size on screen in pixels: at most 440 points wide and 520 high at
// `pixels_per_point`, and smaller where the room beside the settings is
// smaller (never below a tenth of that size), so that the page stays
// inside the window at a large interface size.
struct PreviewSize {
  float page_width = 612, page_height = 792;
  float width = 0, height = 0;
};
PreviewSize preview_size(const core::json::JsonValue& entry, float pixels_per_point = 1,
                         float room_width = std::numeric_limits<float>::infinity(),
                         float room_height = std::numeric_limits<float>::infinity());
// "Sheet1 · A1:F40".
std::string preview_caption(const core::json::JsonValue& entry);

// The print request: the preview's arguments, and "fromPage" and "toPage"
// when a first or last page is chosen.
core::json::JsonValue print_job_args(const FileViewState& state);
// The first and last page as the panel shows them: the chosen ones, else
// 1 and the page count.
std::pair<std::uint32_t, std::uint32_t> shown_print_pages(const FileViewState& state, std::size_t page_count);
// Chooses the first (or the last) page, from 1 to the page count; the other
// end moves along when it would leave the range empty.
void set_print_first_page(FileViewState& state, int page, std::size_t page_count);
void set_print_last_page(FileViewState& state, int page, std::size_t page_count);

// Scope and fitting: both show the first page again.
void set_print_scope(FileViewState& state, bool entire_workbook);
void set_print_fit(FileViewState& state, bool fit);
void step_preview_page(FileViewState& state, int step, std::size_t page_count);

// The Print tile: the open draft first, then the job with the preview's
// arguments. Without a printing service the view closes after the request.
void print_from_file_view(FileViewContext& c, FileViewState& state, FileViewNav& nav);

// Paints the page's cells (gridlines when the sheet prints them, borders,
// text, merged areas once) inside its margins, and its header and footer,
// into `box` (screen points) of a page `page_width` points wide. At most
// 200 rows and 60 columns. Nothing for a range or sheet it cannot find.
struct PreviewPaintStats {
  std::uint32_t rows = 0, columns = 0;
  view::RectF content;  // the cells' area inside the margins
};
// `kept`: the sheet prepared for painting by an earlier frame, used again
// while `stamp` (document id, revision) and the sheet stay the same.
PreviewPaintStats paint_preview_page(view::Painter& painter, const view::TextMeasure& measure, const view::RectF& box,
                                     float page_width, const core::json::JsonValue& entry,
                                     const model::Workbook& workbook,
                                     std::shared_ptr<const PreviewSheet>* kept = nullptr,
                                     std::pair<std::uint64_t, std::uint64_t> stamp = {});

}  // namespace tabloom::gui
