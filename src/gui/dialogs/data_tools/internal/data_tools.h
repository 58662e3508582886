// What the data-tool dialogs (Find and Replace, Go To, Sort, Goal Seek, the
// Solver, Spelling, About, Insert Function, Data Analysis, Insert Chart and
// the local query editor) share: their registry rows and their one command
// path, which shows a failure under the dialog's title and hands back the
// engine's answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogState;
struct ViewRow;

std::vector<ViewRow> data_tool_dialog_views();

// Runs `id` through the interface's command path. A failure is shown in the
// message box under the dialog's title (without its command id) and comes
// back as the error.
core::Result<core::json::JsonValue> run_tool_command(const DialogContext& ctx, const DialogState& dialog,
                                                     std::string_view id, core::json::JsonValue params);

// The control channel's OK of a dialog whose OK is the body's own: `ok` runs
// on the dialog taken out of the slot, and the host then decides as for the
// window; the dialog closes when `ok` succeeded and `close_on_success`.
using ToolOk = core::Result<core::json::JsonValue> (*)(const DialogContext& ctx, DialogState& dialog);
core::Result<core::json::JsonValue> confirm_tool_dialog(const DialogContext& ctx, ToolOk ok,
                                                        bool close_on_success = true);

// A number shown as a cell in the General format would show it: at most 15
// significant digits, no trailing zeros ("12", not "11.999999999999995").
std::string general_number_text(double x);

}  // namespace tabloom::gui
