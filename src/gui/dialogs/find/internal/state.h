// Find and Replace without the toolkit: the values, the scope the selection
// gives, and each button's command.
#pragma once

#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_find_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: Find Next.
core::Result<core::json::JsonValue> confirm_find_dialog(GuiApp& app);

// "workbook" while Within workbook is ticked; else "selection" when the
// selection covers more than one cell; else "sheet".
std::string find_scope(const GuiApp& app, bool within_workbook);
// Writes the scope back and gives {what, matchCase, wholeCell, within}.
core::json::JsonValue find_params(const GuiApp& app, DialogState& dialog);

// Each answers what the engine said; a failure is shown under the title.
core::Result<core::json::JsonValue> find_next(GuiApp& app, DialogState& dialog);
// The answer becomes the result list; a failure clears it.
core::Result<core::json::JsonValue> find_all(GuiApp& app, DialogState& dialog);
// The toast counts the replacements.
core::Result<core::json::JsonValue> replace_all(GuiApp& app, DialogState& dialog);
// Replaces the active cell's match and finds the next; a refusal is shown
// and the toast says how many cells changed.
core::Result<core::json::JsonValue> replace_one(GuiApp& app, DialogState& dialog);
// A row of the result list: its sheet activated, its cell selected.
void go_to_found(GuiApp& app, const core::json::JsonValue& row);

}  // namespace tabloom::gui
