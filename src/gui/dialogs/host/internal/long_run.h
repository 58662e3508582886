// Long commands of the dialogs (the Solver, the analysis tools, a query's
// refresh) run on a worker over a copy of the engine, so that the window
// keeps painting, shows their progress and offers Cancel. A run that ends
// on its own hands its engine over as the application's: the command ran
// once, journalled once, with its one undo step. A cancelled run, or one
// whose workbook was changed meanwhile, is dropped and the workbook stays
// as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct DialogContext;
struct DialogState;
struct FrameClock;
struct WindowRequests;
struct WorkerJobs;

// What a run keeps and asks for beside the dialogs' context: the worker's
// slot, the window's requests (another frame soon, a repaint) and the
// frame clock (the count of engine commands run, the time a toast is
// stamped with).
struct LongRunParts {
  WorkerJobs& workers;
  WindowRequests& window;
  FrameClock& clock;
};

// Starts `command` on a worker over a copy of `engine`, for the dialog
// (its kind and title name the run); `done` (app_commands.h) gets its
// answer. The reply is {"running": true}; a second run while one is under
// way is refused.
core::Result<core::json::JsonValue> start_long_run(const LongRunParts& parts, const engine::Engine& engine,
                                                   const DialogState& dialog, std::string command,
                                                   core::json::JsonValue params, LongRunDone done);

bool long_run_active(const WorkerJobs& workers);

// What the progress window shows.
struct LongRunProgress {
  std::string title;  // the dialog's title
  std::string text;   // the command's own words for its step
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0: unknown
  bool stopping = false;    // Cancel was pressed; the worker has not ended yet
};
std::optional<LongRunProgress> long_run_progress(const WorkerJobs& workers);

// Asks the run to stop; its result will be dropped whatever it is.
void cancel_long_run(WorkerJobs& workers);

// At the start of a frame: a run that ended is taken in (its engine becomes
// the context's, or it is dropped) and its dialog told; while one runs,
// another frame is asked for soon.
void poll_long_run(const LongRunParts& parts, const DialogContext& ctx);

// Waits for the run's worker to end, then takes it in as a frame would;
// the command's answer (an error when it was cancelled).
core::Result<core::json::JsonValue> wait_for_long_run(const LongRunParts& parts, const DialogContext& ctx);

// Where the progress window's Cancel was last drawn, for the control channel.
void note_long_run_cancel(WorkerJobs& workers, Rect rect);
std::optional<Rect> long_run_cancel_rect(const WorkerJobs& workers);

// The run as the control channel reports it: null when none.
core::json::JsonValue long_run_report(const WorkerJobs& workers);

}  // namespace tabloom::gui
