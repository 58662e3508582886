// The Print page's preview request, page list and navigation.
#include "gui/chrome/file_view/print/internal/print_page.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/print/preview_list.h"
#include "gui/state/internal/window_state.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"

namespace tabloom::gui {

namespace {

using core::json::JsonValue;

// More pages than one print request lays out never reach the panel.
constexpr std::size_t kMaxShownPage = 100000;

// Accepts only values above 1: an entry of 1, 0.5 or a negative number gives nullopt, and
// preview_size then takes its default instead of dividing by a tiny size.
std::optional<double> positive_number(const JsonValue& entry, std::string_view key) {
  const JsonValue* v = entry.is_object() ? entry.find(key) : nullptr;
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const double d = v->as_number().as_f64();
  return std::isfinite(d) && d > 1 ? std::optional<double>(d) : std::nullopt;
}

std::string text_of(const JsonValue& entry, std::string_view key) {
  const JsonValue* v = entry.is_object() ? entry.find(key) : nullptr;
  return v != nullptr && v->is_string() ? std::string(v->as_string()) : std::string();
}

}  // namespace

JsonValue print_preview_args(const FileViewState& state) {
  JsonValue p = JsonValue::object();
  p.set_ordered("sheets", state.print_entire_workbook ? "all" : "active");
  // The key is left out when the choice is off, rather than sent as false.
  if (state.print_fit_to_page) p.set_ordered("fitToPage", true);
  return p;
}

JsonValue print_job_args(const FileViewState& state) {
  JsonValue p = print_preview_args(state);
  // Zero stands for a page limit that was never chosen. It is left out, so that end of the job
  // stays open.
  if (state.print_first_page > 0) p.set_ordered("fromPage", std::uint64_t{state.print_first_page});
  if (state.print_last_page > 0) p.set_ordered("toPage", std::uint64_t{state.print_last_page});
  return p;
}

// Fills unset ends with page 1 and the page count, which is held to at least 1, so an empty list
// shows 1 to 1. Chosen pages are returned as stored, even above the count.
std::pair<std::uint32_t, std::uint32_t> shown_print_pages(const FileViewState& state, std::size_t page_count) {
  const auto count = static_cast<std::uint32_t>(std::clamp<std::size_t>(page_count, 1, kMaxShownPage));
  return {state.print_first_page > 0 ? state.print_first_page : 1,
          state.print_last_page > 0 ? state.print_last_page : count};
}

void set_print_first_page(FileViewState& state, int page, std::size_t page_count) {
  const auto [first, last] = shown_print_pages(state, page_count);
  (void)first;
  const auto count = static_cast<int>(std::clamp<std::size_t>(page_count, 1, kMaxShownPage));
  state.print_first_page = static_cast<std::uint32_t>(std::clamp(page, 1, count));
  // Moves the end along when the start passes it: with 2 to 3 of 10 shown, a first page of 5 gives
  // 5 to 5. An unset end counts as the last page, so it is never passed and stays unset.
  if (state.print_first_page > last) state.print_last_page = state.print_first_page;
}

void set_print_last_page(FileViewState& state, int page, std::size_t page_count) {
  const auto [first, last] = shown_print_pages(state, page_count);
  (void)last;
  const auto count = static_cast<int>(std::clamp<std::size_t>(page_count, 1, kMaxShownPage));
  state.print_last_page = static_cast<std::uint32_t>(std::clamp(page, 1, count));
  // The mirror case: with 4 to 8 shown, a last page of 2 gives 2 to 2.
  if (state.print_last_page < first) state.print_first_page = state.print_last_page;
}

// Shared by the window state and the worker, each holding a reference. The key is written before
// the worker starts and not changed later, so it is read without the lock; result is read and
// written under it.
struct PreviewJob {
  PreviewKey key;
  std::mutex lock;
  std::condition_variable done;
  std::optional<JsonValue> result;  // set once by the worker
};

namespace {

JsonValue lay_out_preview(const model::Workbook& workbook, const PreviewKey& key,
                          const engine::print::PrintDocumentInfo& info) {
  engine::print::PrintRequest request;
  request.all_sheets = key.entire_workbook;
  if (key.fit_to_page) request.fit_to_page = true;
  return engine::print::print_preview_list(workbook, request, info);
}

// The worker's answer for the job, when it has come.
std::optional<JsonValue> take_answer(PreviewJob& job) {
  std::lock_guard<std::mutex> g(job.lock);
  // Moving out of the optional leaves it engaged with a moved-from value, so a second call would
  // return that as an answer. print_page_list therefore drops the job right after taking one.
  return std::move(job.result);
}

// Starts laying out the key's page list on a worker with the snapshot; a
// worker that cannot be started lays it out here instead.
void start_preview_job(FileViewState& state, const engine::Document& doc, const PreviewKey& key) {
  auto job = std::make_shared<PreviewJob>();
  job->key = key;
  // A layout function set in the state takes the place of the built-in one.
  PreviewLayout layout = state.preview_layout;
  if (!layout) {
    const engine::print::PrintDocumentInfo info{doc.display_name(), doc.path.value_or("")};
    // info is captured by value, because the function runs on a thread that can outlive this call.
    layout = [info](const model::Workbook& wb, const PreviewKey& k) { return lay_out_preview(wb, k, info); };
  }
  // Holds copies of the job, the layout and the workbook handle and no reference to state or doc,
  // since the detached thread may still run when those have changed or gone.
  auto work = [job, layout, workbook = doc.workbook] {
    JsonValue result;  // a layout that fails leaves the preview empty
    try {
      // Runs before the lock is taken, so a frame asking for the answer does not wait for the
      // layout.
      result = layout(*workbook, job->key);
    } catch (...) {
      // An exception leaving a thread would end the program. The null result still counts as an
      // answer, so the busy state ends.
      result = JsonValue();
    }
    std::lock_guard<std::mutex> g(job->lock);
    job->result = std::move(result);
    job->done.notify_all();
  };
  try {
    // The thread gets its own copy of work, which leaves this one usable in the catch below.
    std::thread(work).detach();
  } catch (const std::system_error&) {
    work();
  }
  // Replacing an older job only drops the state's reference; its worker finishes into its own job
  // and that result is not read.
  state.preview_job = std::move(job);
}

}  // namespace

// Called for each frame: takes a finished answer, starts a job if neither the cache nor the
// running job has the current key, then returns the cached pages, which may still be those of an
// older key.
std::vector<JsonValue> print_page_list(const engine::Engine& engine, WindowRequests& window, FileViewState& state) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return {};
  const PreviewKey key{doc->id, doc->revision, state.print_entire_workbook, state.print_fit_to_page};
  if (state.preview_job) {
    if (std::optional<JsonValue> answer = take_answer(*state.preview_job)) {
      // An answer for a key that has changed since is dropped.
      if (state.preview_job->key == key) state.preview_cache = PreviewCache{key, std::move(*answer)};
      state.preview_job.reset();
    }
  }
  // A failed layout is cached like any other, so it is not tried again until the document, its
  // revision or a choice changes.
  const bool current = state.preview_cache && state.preview_cache->key == key;
  if (!current && !(state.preview_job && state.preview_job->key == key)) start_preview_job(state, *doc, key);
  // Until the answer comes the last list stays on the page; the frame asks
  // for another soon, so the answer is drawn when it arrives.
  if (print_preview_busy(state)) window.repaint_soon = true;
  std::vector<JsonValue> pages;
  const JsonValue* result = state.preview_cache ? &state.preview_cache->result : nullptr;
  if (const JsonValue* list = result != nullptr && result->is_object() ? result->find("pageList") : nullptr;
      list != nullptr && list->is_array()) {
    pages = list->items();
  }
  // The empty check also protects the subtraction, which would wrap for a size of zero.
  if (!pages.empty()) state.preview_page = std::min(state.preview_page, pages.size() - 1);
  return pages;
}

bool print_preview_busy(const FileViewState& state) { return state.preview_job != nullptr; }

// Blocks the caller until the worker has answered, but leaves the result in the job for the next
// print_page_list to take.
void wait_for_print_preview(const FileViewState& state) {
  if (!state.preview_job) return;
  PreviewJob& job = *state.preview_job;
  std::unique_lock<std::mutex> g(job.lock);
  job.done.wait(g, [&job] { return job.result.has_value(); });
}

PreviewSize preview_size(const JsonValue& entry, float pixels_per_point, float room_width, float room_height) {
  PreviewSize s;
  s.page_width = static_cast<float>(positive_number(entry, "width").value_or(612));
  s.page_height = static_cast<float>(positive_number(entry, "height").value_or(792));
  // The largest scale shown. For 612 by 792 points it is the smaller of 520/792 = 0.657 and
  // 440/612 = 0.719, so the height decides and the page is about 402 by 520 before
  // pixels_per_point.
  const float full = std::min(520.0f / s.page_height, 440.0f / s.page_width) * pixels_per_point;
  const float fits = std::min(room_width / s.page_width, room_height / s.page_height);
  // A small room shrinks the page down to a tenth of full size and no further; a large one never
  // enlarges it beyond full.
  const float scale = std::clamp(fits, full / 10, full);
  s.width = s.page_width * scale;
  s.height = s.page_height * scale;
  return s;
}

std::string preview_caption(const JsonValue& entry) {
  return text_of(entry, "sheet") + " \xC2\xB7 " + text_of(entry, "range");
}

void set_print_scope(FileViewState& state, bool entire_workbook) {
  state.print_entire_workbook = entire_workbook;
  // Another scope gives another page list, so the old position would point at an unrelated page.
  state.preview_page = 0;
}

void set_print_fit(FileViewState& state, bool fit) {
  state.print_fit_to_page = fit;
  state.preview_page = 0;
}

// Only the sign of step counts: -3 goes back one page, and both ends stop rather than wrap.
void step_preview_page(FileViewState& state, int step, std::size_t page_count) {
  if (page_count == 0) return;
  if (step < 0) {
    state.preview_page = state.preview_page > 0 ? state.preview_page - 1 : 0;
  } else if (step > 0) {
    state.preview_page = std::min(state.preview_page + 1, page_count - 1);
  }
}

void print_from_file_view(FileViewContext& c, FileViewState& state, FileViewNav& nav) {
  // The open cell edit must be stored first so that the job contains it; if that fails, nothing is
  // printed and the page stays.
  if (!store_open_cell_edit(c)) return;
  c.commands.print_workbook(print_job_args(state));
  // With a print_submit_worker in the host the view is left open here; otherwise it closes once
  // the command returns.
  if (!c.host.print_submit_worker) nav.close = true;
}

}  // namespace tabloom::gui
