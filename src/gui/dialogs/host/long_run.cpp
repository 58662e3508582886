// The worker that runs a dialog's long command over a copy of the engine.
#include "gui/dialogs/host/internal/long_run.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/progress.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app_commands.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/state/internal/workbook_session.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "platform/thread.h"

namespace tabloom::gui {

using core::json::JsonValue;

// The command's reports and the request to stop, shared with the worker.
class LongRunSink final : public engine::ProgressSink {
 public:
  // May run on any thread the command uses. The two counters are plain atomics, but the text needs
  // the mutex because a string can't be replaced atomically. A reader can therefore briefly see
  // counts from one report beside the text of another, which is fine for a progress display.
  void report(std::uint64_t done, std::uint64_t total, std::string_view text) override {
    done_.store(done, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(mutex_);
    text_.assign(text);
  }
  // Stopping is cooperative: the flag only asks, and the command ends when it next looks here.
  bool stop_requested() const override { return stop_.load(std::memory_order_relaxed); }
  bool reports_on_any_thread() const override { return true; }

  void request_stop() { stop_.store(true, std::memory_order_relaxed); }
  std::uint64_t done() const { return done_.load(std::memory_order_relaxed); }
  std::uint64_t total() const { return total_.load(std::memory_order_relaxed); }
  std::string text() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  mutable std::mutex mutex_;
  std::string text_;
};

struct LongRun {
  std::string kind;
  std::string title;
  std::string command;
  LongRunDone done;
  // Shared because the engine copy holds the same sink as its `progress` while the frame reads it
  // and sets the stop flag.
  std::shared_ptr<LongRunSink> sink = std::make_shared<LongRunSink>();
  // What the application's engine was when the run began: a change of any
  // of these means the copy no longer stands for it.
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::size_t journal = 0;
  // Written by the worker until `finished`, then read by the frame.
  engine::Engine engine;
  JsonValue params;
  // Holds a placeholder error until the worker writes the real answer.
  core::Result<JsonValue> answer = core::make_error("not run");
  std::atomic<bool> finished{false};
  bool cancelled = false;
  std::optional<Rect> cancel_rect;
  std::thread thread;

  // Asks the command to stop and waits for it before any member is destroyed, since the worker
  // uses this object through a bare pointer. Destroying a thread that is still joinable would also
  // end the program.
  ~LongRun() {
    sink->request_stop();
    if (thread.joinable()) thread.join();
  }
};

namespace {

// Body of the worker thread. The command runs through `run_with_stack` with the evaluation stack
// size, and if that can't start, its error becomes the answer, so the frame has a result to take
// in either way.
void run_on_worker(LongRun* run) {
  platform::set_current_thread_name("long command");
  const core::Status started = platform::run_with_stack(platform::kEvaluationStackBytes, [run] {
    run->answer = engine::execute(run->engine, run->command, std::move(run->params));
  });
  if (!started.ok()) run->answer = core::make_error(started.error());
  // Must stay the last write. The release pairs with the acquire in `poll_long_run`, so a frame
  // that sees true also sees the complete answer and engine.
  run->finished.store(true, std::memory_order_release);
}

// The run's engine becomes the program's, keeping the program's own progress sink.
bool adopt_long_run(engine::Engine& engine, LongRun& run) {
  // All three marks must still match. If the run began at revision 7 with 12 journal entries and
  // the user has since made an edit that brought the revision to 8, the copy is refused, because
  // taking it would drop that edit.
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || doc->id != run.document || doc->revision != run.revision ||
      engine.journal.size() != run.journal) {
    return false;
  }
  // Held aside first, because the assignment below replaces the whole engine, including
  // `progress`, with the run's own sink.
  std::shared_ptr<engine::ProgressSink> own = engine.progress;
  engine = std::move(run.engine);
  engine.progress = std::move(own);
  return true;
}

}  // namespace

// Takes the copy and its marks on the calling thread, then hands the copy to the worker, so the
// program's engine stays usable meanwhile. The reply only says that the command is running; the
// real answer arrives through `poll_long_run` or `wait_for_long_run`.
core::Result<JsonValue> start_long_run(const LongRunParts& parts, const engine::Engine& engine,
                                       const DialogState& dialog, std::string command, JsonValue params,
                                       LongRunDone done) {
  if (parts.workers.long_run) return core::make_error("Another command is still running.");
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return core::make_error("No workbook is open.");
  auto run = std::make_shared<LongRun>();
  run->kind = dialog.kind;
  run->title = dialog.title;
  run->command = std::move(command);
  run->done = std::move(done);
  // Recorded together with the clone below, with no edit possible between them on this thread, so
  // the marks describe exactly the state that was copied.
  run->document = doc->id;
  run->revision = doc->revision;
  run->journal = engine.journal.size();
  run->engine = engine.clone();
  run->engine.progress = run->sink;
  run->params = std::move(params);
  ++parts.clock.engine_commands_run;
  try {
    // The worker gets a bare pointer and doesn't own the run; the shared pointer stored in
    // `workers` below keeps it alive. When the thread can't be created, `run` is dropped here and
    // `workers` stays empty, so another command can be started.
    run->thread = std::thread(run_on_worker, run.get());
  } catch (const std::system_error& e) {
    return core::make_error(std::string("cannot start a thread: ") + e.what());
  }
  parts.workers.long_run = std::move(run);
  parts.window.repaint_soon = true;
  JsonValue reply = JsonValue::object();
  reply.set("running", true);
  return reply;
}

bool long_run_active(const WorkerJobs& workers) { return workers.long_run != nullptr; }

// A snapshot for painting; none when nothing runs. `stopping` turns true as soon as cancelling is
// asked for, which can be well before the command ends.
std::optional<LongRunProgress> long_run_progress(const WorkerJobs& workers) {
  if (!workers.long_run) return std::nullopt;
  const LongRun& run = *workers.long_run;
  return LongRunProgress{run.title, run.sink->text(), run.sink->done(), run.sink->total(), run.cancelled};
}

// Doesn't wait. `cancelled` makes the result be dropped even if the command had already completed
// by the time the stop was requested.
void cancel_long_run(WorkerJobs& workers) {
  if (!workers.long_run) return;
  workers.long_run->cancelled = true;
  workers.long_run->sink->request_stop();
}

namespace {

// Takes in the ended run: its engine, its dialog's answer. Returns the answer.
core::Result<JsonValue> take_in_long_run(const LongRunParts& parts, const DialogContext& ctx) {
  // Moved out first, so `workers.long_run` is already empty when the `done` callback runs and
  // `start_long_run` would accept a new command from there.
  std::shared_ptr<LongRun> run = std::move(parts.workers.long_run);
  if (run->thread.joinable()) run->thread.join();
  parts.window.repaint = true;
  core::Result<JsonValue> answer = std::move(run->answer);
  // Checked before adopting: a cancelled run leaves the engine and the dialog as they are, and its
  // callback isn't called.
  if (run->cancelled) {
    ctx.messages.toast =
        std::make_pair(run->title + ": stopped; the workbook is unchanged.", parts.clock.last_frame_at);
    return core::make_error("The command was cancelled.");
  }
  // Must precede the callback, so that on success `done` sees the engine with the command's result
  // in it. A refused adoption turns the answer into an error, which the callback then receives.
  if (answer.ok() && !adopt_long_run(ctx.engine, *run)) {
    answer = core::make_error("The workbook changed while " + run->title + " ran; its result was not applied.");
  }
  // The user may have closed the dialog or opened one of another kind meanwhile. The callback then
  // gets a null dialog, and the open one is left alone.
  std::optional<DialogState> dialog;
  if (ctx.dialog && ctx.dialog->kind == run->kind) dialog = take_dialog(ctx);
  const bool keep_open = run->done(ctx, dialog ? &*dialog : nullptr, answer);
  if (answer.ok()) ctx.commands.drain_host_requests();
  // The dialog was taken out of the context above, so it has to be handed back through
  // `finish_dialog_frame`, with the callback's choice of whether it stays open.
  if (dialog) {
    DialogOutcome out;
    out.keep_open = keep_open;
    (void)finish_dialog_frame(ctx, std::move(*dialog), std::move(out));
  }
  return answer;
}

}  // namespace

void poll_long_run(const LongRunParts& parts, const DialogContext& ctx) {
  if (!parts.workers.long_run) return;
  // Asks for another frame while the worker is busy, so polling goes on without user input.
  if (!parts.workers.long_run->finished.load(std::memory_order_acquire)) {
    parts.window.repaint_soon = true;
    return;
  }
  (void)take_in_long_run(parts, ctx);
}

// Blocks the caller until the command ends. The join also makes the worker's writes visible, so
// `finished` needs no check here.
core::Result<JsonValue> wait_for_long_run(const LongRunParts& parts, const DialogContext& ctx) {
  if (!parts.workers.long_run) return core::make_error("No command is running.");
  if (parts.workers.long_run->thread.joinable()) parts.workers.long_run->thread.join();
  return take_in_long_run(parts, ctx);
}

void note_long_run_cancel(WorkerJobs& workers, Rect rect) {
  if (workers.long_run) workers.long_run->cancel_rect = rect;
}

std::optional<Rect> long_run_cancel_rect(const WorkerJobs& workers) {
  return workers.long_run ? workers.long_run->cancel_rect : std::nullopt;
}

// A JSON null when nothing runs; `cancel` is present only once a frame has noted where the button
// was painted.
JsonValue long_run_report(const WorkerJobs& workers) {
  const std::optional<LongRunProgress> p = long_run_progress(workers);
  if (!p) return JsonValue();
  JsonValue r = JsonValue::object();
  r.set("title", p->title);
  r.set("text", p->text);
  r.set("done", p->done);
  r.set("total", p->total);
  r.set("stopping", p->stopping);
  if (std::optional<Rect> c = long_run_cancel_rect(workers)) {
    JsonValue rect = JsonValue::array();
    for (const float v : {c->x, c->y, c->w, c->h}) rect.push_back(static_cast<double>(v));
    r.set("cancel", std::move(rect));
  }
  return r;
}

}  // namespace tabloom::gui
