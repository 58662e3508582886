// Goal Seek without the toolkit: reading the target and running the search.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// What Goal Seek holds, as typed: the formula's cell, the target and the
// cell to change (the cells as references, the target as text).
struct GoalSeekDialog final : DialogModelOf<GoalSeekDialog> {
  std::string set_cell;
  std::string to = "0";
  std::string changing;
  template <typename V>
  void visit(V&& v) {
    v("set", set_cell);
    v("to", to);
    v("changing", changing);
  }
};
// The Goal Seek dialog's state when `dialog` is that dialog.
GoalSeekDialog* goal_seek_dialog_of(DialogState& dialog);

core::Status open_goal_seek_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_goal_seek_dialog(const DialogContext& ctx);

// The To value as a number: the text without the spaces around it, read as
// a decimal; none for anything else (an empty text included).
std::optional<double> goal_seek_target(const std::string& text);

// OK: refuses a target that is not a number ("To value: “x” is not a
// number.") without running anything; runs `data.goalSeek`; a search that
// converged is told in the toast and closes the dialog, one that did not is
// told in the message box and the dialog stays, as it does on a failure.
core::Result<core::json::JsonValue> goal_seek_ok(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
