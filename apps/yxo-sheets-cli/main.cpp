// yxo-sheets-cli: the command-line program. The file formats are installed
// first; the work runs on one thread with a stack large enough for formula
// evaluation.
#include <string>
#include <vector>

#include "cli.h"
#include "console.h"
#include "engine/file/program_codecs.h"
#include "platform/thread.h"

int main(int argc, char** argv) {
  tabloom::cli::ignore_broken_pipe_signal();
  // The work runs on one thread at a time: one heap serves them all.
  tabloom::platform::share_one_heap_between_threads();
  tabloom::engine::install_program_codecs();
  const std::vector<std::string> args(argv + 1, argv + argc);
  int code = 1;
  const tabloom::core::Status started = tabloom::platform::run_with_stack(
      tabloom::platform::kEvaluationStackBytes, [&] { code = tabloom::cli::cli_main_guarded(args); });
  if (!started.ok()) code = tabloom::cli::cli_main_guarded(args);
  return code;
}
