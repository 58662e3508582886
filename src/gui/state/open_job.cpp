// The worker that reads a large workbook file while the window draws.
#include "gui/state/internal/open_job.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/progress.h"
#include "gui/i18n/composed_messages.h"
#include "gui/i18n/translate.h"
#include "gui/internal/log.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/state/internal/workbook_session.h"
#include "platform/thread.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Raised before a worker thread is created and lowered as its last act, so it also covers workers
// that a cancel detached and that no `WorkerJobs` points to any more.
std::atomic<int> g_workers_running{0};

// Kept for the program's life: a worker let go by a cancel may end after
// the window, even during the program's exit.
struct OpenWake {
  std::mutex mutex;
  std::function<void()> wake;
};
// The first call may come from the window or a worker: C++ initialises a local static once even
// then. The slot is never deleted, so its mutex still exists for a worker that ends during exit.
OpenWake& open_wake() {
  static OpenWake* const slot = new OpenWake;
  return *slot;
}

// Milliseconds with their fraction, 1,500 microseconds giving 1.5. The steady clock has no
// calendar meaning, so use differences between two calls.
double wall_ms() {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count()) /
         1000.0;
}

}  // namespace

// Shared by the window and the worker, each holding a reference. Once the thread runs, `engine`,
// `answer` and `read_ms` belong to the worker until `finished` is set, while the two rectangles
// and `thread` stay with the window's side.
struct OpenJob {
  std::string path;
  std::string name;
  JsonValue params;
  JsonValue password_params;
  // What the application's engine was when the open began: a change of any
  // of these means the copy no longer stands for it.
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::size_t journal = 0;
  std::size_t documents = 0;
  double started_at_ms = 0;  // the frame clock's
  double started_wall_ms = 0;
  // The same object is the copied engine's `progress`, which is how a stop requested by the window
  // reaches the running command.
  std::shared_ptr<engine::StopFlagSink> sink = std::make_shared<engine::StopFlagSink>();
  // Written by the worker until `finished`, then read by the frame.
  engine::Engine engine;
  engine::CommandResult<JsonValue> answer = engine::CommandError::failed("not run");
  double read_ms = 0;
  std::atomic<bool> finished{false};
  std::optional<Rect> bar_rect;
  std::optional<Rect> cancel_rect;
  std::thread thread;

  ~OpenJob() {
    // A cancelled job's thread was let go; any other is waited for.
    if (thread.joinable()) thread.join();
  }
};

namespace {

// The pointer is taken by value: this reference keeps the job alive after a cancel has dropped the
// window's.
void run_open(std::shared_ptr<OpenJob> job) {
  platform::set_current_thread_name("open");
  set_log_thread_name("open");
  const double began = wall_ms();
  const core::Status started = platform::run_with_stack(platform::kEvaluationStackBytes, [&job] {
    job->answer = engine::dispatch_command(job->engine, "file.open", job->params);
  });
  // When the larger stack could not be had, the command's answer is replaced by that error, so the
  // frame reports it like any failed open.
  if (!started.ok()) job->answer = engine::CommandError::failed(started.error());
  job->read_ms = wall_ms() - began;
  if (job->sink->stop_requested()) {
    // Whether the readers heard the cancel or read on to the end.
    const bool stopped = !job->answer.ok() && job->answer.error().text().find("cancelled") != std::string::npos;
    log_record(LogLevel::Info, "tabloom",
               job->name + (stopped ? ": the read stopped at the cancel" : ": the read went on to its end after the cancel"));
  }
  // Publishes the answer, the engine and the read time to `poll_open_job`, whose acquire load
  // pairs with this store. Those fields must be written before it, and the wake must follow it, or
  // the woken frame would find the job unfinished.
  job->finished.store(true, std::memory_order_release);
  // The window takes the workbook in now; a cancelled read is not waited for.
  if (!job->sink->stop_requested()) {
    OpenWake& slot = open_wake();
    // Held during the call, so `set_open_job_wake` waits for a running wake to return before
    // replacing it. A wake must not call that function itself, since the mutex is not recursive.
    const std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.wake) slot.wake();
  }
  // A cancelled job's workbook is freed here, off the window's thread.
  job.reset();
  // Comes after the worker's reference is dropped, so a count of zero means that no worker is
  // still freeing a workbook.
  g_workers_running.fetch_sub(1, std::memory_order_acq_rel);
}

// The job's engine becomes the application's when nothing changed the
// application's meanwhile; otherwise the opened document joins it.
void install_opened(engine::Engine& engine, OpenJob& job, const JsonValue& answer) {
  const engine::Document* doc = engine.active_document();
  // Begun at revision 7 with 12 journal entries, an open replaces the engine if both still hold
  // and the same document and document count remain; one edit to revision 8 makes the file join
  // instead. Without an active document it joins too.
  const bool unchanged = doc != nullptr && doc->id == job.document && doc->revision == job.revision &&
                         engine.journal.size() == job.journal &&
                         engine.documents().size() == job.documents;
  if (unchanged) {
    // The job's engine carries the job's stop flag as its sink, so the application's own sink is
    // set aside before the move and put back after it.
    std::shared_ptr<engine::ProgressSink> own = engine.progress;
    engine = std::move(job.engine);
    engine.progress = std::move(own);
    return;
  }
  // The answer says that the workbook was open already, so there is no new document to add.
  if (answer.find("alreadyOpen") != nullptr) return;
  engine::Document* opened = job.engine.active_document_mut();
  if (opened == nullptr) return;
  engine.add_document(std::move(*opened));
  // Only the document was moved across, so requests the command left for the host are handed over
  // separately, in their order.
  for (engine::HostRequest& r : job.engine.take_host_requests()) engine.push_host_request(std::move(r));
}

}  // namespace

bool opens_on_worker(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // 1,048,576 bytes go to a worker, 1,048,575 open in place. The error is tested first because a
  // failed `file_size` returns the largest value, which would pass as a huge file.
  return !ec && size >= kOpenInPlaceBytes;
}

bool start_open_job(const OpenJobParts& parts, const JsonValue& params, const JsonValue& password_params,
                    const std::string& path) {
  // The slot stays filled until `poll_open_job` takes the job, so a read that has ended but is not
  // yet installed also refuses a new open.
  if (parts.workers.open_job) {
    const std::string name = std::filesystem::path(path).filename().string();
    parts.messages.message_box = MessageBox{
        "YXO Sheets", i18n::fill_placeholders(i18n::kStillOpeningMessage,
                                              {{"opening", parts.workers.open_job->name}, {"file", name}})};
    log_record(LogLevel::Info, "tabloom", "opening " + name + " refused: " + parts.workers.open_job->name +
                                              " is still being read");
    return true;
  }
  const engine::Document* doc = parts.engine.active_document();
  auto job = std::make_shared<OpenJob>();
  job->path = path;
  job->name = std::filesystem::path(path).filename().string();
  job->params = params;
  job->password_params = password_params;
  // Zero stands for no active document. These four values are what `install_opened` compares
  // later, so they are taken from the same state that is cloned below.
  job->document = doc != nullptr ? doc->id : 0;
  job->revision = doc != nullptr ? doc->revision : 0;
  job->journal = parts.engine.journal.size();
  job->documents = parts.engine.documents().size();
  job->started_at_ms = parts.clock.frame_started_at;
  job->started_wall_ms = wall_ms();
  job->engine = parts.engine.clone();
  job->engine.progress = job->sink;
  // Counted before the thread exists: a quick worker could otherwise lower the count first and
  // leave it at -1 for a moment. A failed start takes the count back.
  g_workers_running.fetch_add(1, std::memory_order_acq_rel);
  try {
    // The worker may run before this assignment is done, so the fields it uses are filled in above
    // and it never touches `thread`.
    job->thread = std::thread(run_open, job);
  } catch (const std::system_error&) {
    g_workers_running.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
  ++parts.clock.engine_commands_run;
  log_record(LogLevel::Info, "tabloom", "opening " + job->name + " on a worker");
  parts.workers.open_job = std::move(job);
  parts.window.repaint = true;
  return true;
}

void set_open_job_wake(std::function<void()> wake) {
  OpenWake& slot = open_wake();
  const std::lock_guard<std::mutex> lock(slot.mutex);
  slot.wake = std::move(wake);
}

bool open_job_active(const WorkerJobs& workers) { return workers.open_job != nullptr; }

std::optional<OpenJobProgress> open_job_progress(const WorkerJobs& workers) {
  if (!workers.open_job) return std::nullopt;
  return OpenJobProgress{workers.open_job->name, workers.open_job->started_at_ms};
}

void cancel_open_job(WorkerJobs& workers, UserMessages& messages, WindowRequests& window, const FrameClock& clock) {
  if (!workers.open_job) return;
  // Emptying the slot lets another open begin at once, even while this worker reads on. The thread
  // is detached before this reference goes, because the worker may then be the last holder and the
  // destructor would join the thread it runs on.
  std::shared_ptr<OpenJob> job = std::move(workers.open_job);
  job->sink->request_stop();
  // The worker holds the job until it ends; the window no longer waits for it.
  if (job->thread.joinable()) job->thread.detach();
  log_record(LogLevel::Info, "tabloom", "opening " + job->name + " was cancelled");
  messages.toast =
      std::make_pair(job->name + ": the open was cancelled; the file was not opened.", clock.last_frame_at);
  window.repaint = true;
}

std::optional<FinishedOpen> poll_open_job(const OpenJobParts& parts) {
  if (!parts.workers.open_job) return std::nullopt;
  if (!parts.workers.open_job->finished.load(std::memory_order_acquire)) {
    // The progress bar moves a step every tenth of a second.
    parts.window.repaint_after_ms = 100;
    return std::nullopt;
  }
  // Taking the job out of the slot makes sure that it is installed once. After the join the worker
  // has dropped its reference, so the fields can be moved out below.
  std::shared_ptr<OpenJob> job = std::move(parts.workers.open_job);
  if (job->thread.joinable()) job->thread.join();
  parts.window.repaint = true;
  engine::CommandResult<JsonValue> answer = std::move(job->answer);
  // A failed read leaves the application's engine untouched, and its answer still goes back to the
  // caller.
  if (answer.ok()) {
    install_opened(parts.engine, *job, answer.value());
    parts.clock.opened_book_to_show = job->name;
  }
  char text[160];
  std::snprintf(text, sizeof text, "read in %.0f ms, in the window %.0f ms after the open began", job->read_ms,
                wall_ms() - job->started_wall_ms);
  log_record(LogLevel::Info, "tabloom", job->name + (answer.ok() ? " " : " failed: ") + text);
  return FinishedOpen{std::move(answer), std::move(job->password_params), std::move(job->path)};
}

void note_open_job_drawn(WorkerJobs& workers, Rect bar, Rect cancel) {
  if (!workers.open_job) return;
  workers.open_job->bar_rect = bar;
  workers.open_job->cancel_rect = cancel;
}

JsonValue open_job_report(const WorkerJobs& workers) {
  if (!workers.open_job) return JsonValue();
  JsonValue r = JsonValue::object();
  r.set("name", workers.open_job->name);
  r.set("path", workers.open_job->path);
  // Adds a rectangle as [x, y, w, h], and leaves the key out until the progress window has been
  // drawn once.
  auto put = [&r](std::string_view key, const std::optional<Rect>& c) {
    if (!c) return;
    JsonValue rect = JsonValue::array();
    for (const float v : {c->x, c->y, c->w, c->h}) rect.push_back(static_cast<double>(v));
    r.set(std::string(key), std::move(rect));
  };
  put("bar", workers.open_job->bar_rect);
  put("cancel", workers.open_job->cancel_rect);
  return r;
}

// Also true for an open still in the slot, not just for cancelled ones.
bool open_workers_running() { return g_workers_running.load(std::memory_order_acquire) > 0; }

}  // namespace tabloom::gui
