// The data-tool dialogs' registry rows and their shared command path.
#include "gui/dialogs/data_tools/internal/data_tools.h"

#include <charconv>
#include <cmath>

#include "gui/internal/refusal_text.h"
#include "gui/state/internal/user_messages.h"
#include "gui/dialogs/about/internal/state.h"
#include "gui/dialogs/analysis/internal/state.h"
#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/dialogs/find/internal/state.h"
#include "gui/dialogs/goal_seek/internal/state.h"
#include "gui/dialogs/goto/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/insert_chart/internal/state.h"
#include "gui/dialogs/insert_function/internal/state.h"
#include "gui/dialogs/local_queries/internal/state.h"
#include "gui/dialogs/scenarios/internal/state.h"
#include "gui/dialogs/solver/internal/state.h"
#include "gui/dialogs/sort/internal/state.h"
#include "gui/dialogs/spelling/internal/state.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Gives the data-tool dialogs their registry rows and the steps they share when OK is pressed.
// confirm_tool_dialog takes the open dialog out of its slot, runs the dialog's own OK function on
// it, and hands it back to the host with a decision to close or stay. An OK function can send its
// command through run_tool_command, which shows a failure and also returns it; passing that error
// on keeps the dialog open. general_number_text stands apart and only formats a number.
core::Result<JsonValue> run_tool_command(const DialogContext& ctx, const DialogState& dialog, std::string_view id,
                                         JsonValue params) {
  core::Result<JsonValue> answer = with_error_text(ctx.commands.run_action(id, std::move(params)));
  if (!answer.ok()) ctx.messages.message_box = MessageBox{dialog.title, user_error_text(answer.error())};
  return answer;
}

core::Result<JsonValue> confirm_tool_dialog(const DialogContext& ctx, ToolOk ok, bool close_on_success) {
  // From here the slot no longer holds the dialog, so every later path has to reach
  // finish_dialog_frame, which takes it back. With no dialog open there is nothing to hand back
  // and the call ends with an error.
  std::optional<DialogState> d = take_dialog(ctx);
  if (!d) return core::make_error("no dialog is open");
  core::Result<JsonValue> answer = ok(ctx, *d);
  DialogOutcome out;
  // A long command that `ok` started keeps the dialog until it answers.
  out.keep_open = !(answer.ok() && close_on_success) || ctx.commands.long_run_active();
  (void)finish_dialog_frame(ctx, std::move(*d), std::move(out));
  // The answer goes back whether the dialog closed or stayed, so the caller can report a failure
  // too.
  return answer;
}

std::string general_number_text(double x) {
  // Infinities and NaN have no digits to show and give the error text instead.
  if (!std::isfinite(x)) return "#NUM!";
  // Negative zero also compares equal to 0 and so shows as "0", where to_chars would write "-0".
  if (x == 0) return "0";
  char buf[64];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3". Large and small values switch to
  // an exponent, as 1e15 gives "1e+15". The longest result is 22 characters, so the buffer has
  // room to spare.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  if (ec != std::errc()) return {};
  return std::string(buf, end);
}

std::vector<ViewRow> data_tool_dialog_views() {
  // Each row here pairs an open function with a confirm function, and both must belong to the same
  // dialog.
  auto dialog = [](std::string_view id, std::string_view title, auto open, auto confirm) {
    return ViewRow{.id = id, .kind = ViewKind::Dialog, .title = title, .open = open, .confirm = confirm};
  };
  return {
      dialog("find", "Find and Replace", open_find_dialog, confirm_find_dialog),
      dialog("fileChooser", "Open", open_file_chooser_dialog, confirm_file_chooser_dialog),
      dialog("goTo", "Go To", open_go_to_dialog, confirm_go_to_dialog),
      dialog("sort", "Sort", open_sort_dialog, confirm_sort_dialog),
      dialog("goalSeek", "Goal Seek", open_goal_seek_dialog, confirm_goal_seek_dialog),
      dialog("solver", "Solver Parameters", open_solver_dialog, confirm_solver_dialog),
      dialog("solverResults", "Solver Results", open_solver_results_dialog, confirm_solver_results_dialog),
      dialog("spelling", "Spelling", open_spelling_dialog, confirm_spelling_dialog),
      dialog("about", "About YXO Sheets", open_about_dialog, confirm_about_dialog),
      dialog("insertFunction", "Formula Builder", open_insert_function_dialog,
             confirm_insert_function_dialog),
      dialog("analysisToolPak", "Data Analysis", open_analysis_dialog, confirm_analysis_dialog),
      dialog("recommendedCharts", "Insert Chart", open_insert_chart_dialog, confirm_insert_chart_dialog),
      dialog("localQueries", "Local Data Queries", open_local_queries_dialog, confirm_local_queries_dialog),
      dialog("scenarioManager", "Scenario Manager", open_scenario_manager, confirm_scenario_manager),
  };
}

}  // namespace tabloom::gui
