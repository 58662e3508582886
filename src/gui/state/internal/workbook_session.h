// The work running on worker threads, and the workbook session's switches
// and memory.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tabloom::gui {

struct LongRun;
struct OpenJob;

// The work running on worker threads while the frames go on.
struct WorkerJobs {
  // A dialog's long command (dialogs/host/long_run.h).
  std::shared_ptr<LongRun> long_run;
  // A large workbook file being read (state/internal/open_job.h).
  std::shared_ptr<OpenJob> open_job;
};

// The workbook session's switches and memory: AutoSave, a confirmed close,
// and the clipboard's memory (the system's text right after a copy or cut
// run through the router, and the text of the last cut).
struct WorkbookSession {
  bool close_confirmed = false;
  bool auto_save = false;  // the AutoSave switch
  double auto_save_checked_at = 0;
  std::optional<std::string> copied_text;
  std::optional<std::string> cut_text;
};

}  // namespace tabloom::gui
