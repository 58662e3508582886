// Opening a large workbook file on a worker, so that the window shows
// first, keeps drawing and offers Cancel while the file is read. The worker
// runs the engine's file.open over a copy of the engine; once it has ended
// the copy becomes the application's engine (or, when the workbook was
// changed meanwhile, the opened document joins it), as a frame begins.
// Small files open in place: they are read before a progress window could
// be seen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "engine/command_error.h"
#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct FrameClock;
struct UserMessages;
struct WindowRequests;
struct WorkerJobs;

// The parts an open on a worker starts from, reports to and ends in.
struct OpenJobParts {
  engine::Engine& engine;
  WorkerJobs& workers;
  UserMessages& messages;
  WindowRequests& window;
  FrameClock& clock;
};

// Files of fewer bytes open in place.
inline constexpr std::uint64_t kOpenInPlaceBytes = std::uint64_t{1} << 20;

// Whether the file at `path` is large enough to open on a worker (a path
// whose size cannot be read opens in place, which reports why).
bool opens_on_worker(const std::string& path);

// Starts "file.open" with `params` on a worker; `password_params` go to the
// password prompt when the file needs one. While another open is under way
// the new one is refused with a message that says so (true: handled, the
// window never waits for a second read). False when no worker could start
// (the caller then opens in place).
bool start_open_job(const OpenJobParts& parts, const core::json::JsonValue& params,
                    const core::json::JsonValue& password_params, const std::string& path);

bool open_job_active(const WorkerJobs& workers);

// What the progress window shows.
struct OpenJobProgress {
  std::string name;  // the file's name
  double started_at_ms = 0;
};
std::optional<OpenJobProgress> open_job_progress(const WorkerJobs& workers);

// Cancel: the window goes on with the workbook it had, says so, and the
// file's contents are dropped when the worker ends.
void cancel_open_job(WorkerJobs& workers, UserMessages& messages, WindowRequests& window, const FrameClock& clock);

// An open whose read has ended: the engine's answer, with what the password
// prompt and the recent list need.
struct FinishedOpen {
  engine::CommandResult<core::json::JsonValue> answer;
  core::json::JsonValue password_params;
  std::string path;
};

// At the start of a frame: an open that ended is taken into the engine and
// handed back for the caller to finish (the password prompt, the message
// box or the recent list); while one runs, another frame is asked for.
std::optional<FinishedOpen> poll_open_job(const OpenJobParts& parts);

// What a worker calls when its read has ended, so that the window takes the
// workbook in at once instead of at its next tick (safe from any thread;
// an open may begin before the window exists and has a wake-up).
void set_open_job_wake(std::function<void()> wake);

// Where the progress window's bar and Cancel were last drawn, for the control channel.
void note_open_job_drawn(WorkerJobs& workers, Rect bar, Rect cancel);

// The open as the control channel reports it: null when none.
core::json::JsonValue open_job_report(const WorkerJobs& workers);

// Workers of cancelled or abandoned opens still reading: the program ends
// without waiting for them (what they read is thrown away).
bool open_workers_running();

}  // namespace tabloom::gui
