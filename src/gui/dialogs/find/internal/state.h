// Find and Replace without the toolkit: the values, the scope the selection
// gives, and each button's command.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct DialogState;
struct SheetViewRequests;
struct ViewRow;

// What Find and Replace holds, under the names `edit.find` takes. The two
// match boxes are none until first ticked or cleared.
struct FindDialog final : DialogModelOf<FindDialog> {
  std::string what;
  std::string with;
  std::string within = "sheet";  // "sheet", "selection" or "workbook"
  std::string look_in = "formulas";
  std::optional<bool> match_case;
  std::optional<bool> whole_cell;
  template <typename V>
  void visit(V&& v) {
    v("what", what);
    v("with", with);
    v("within", within);
    v("lookIn", look_in);
    v("matchCase", match_case);
    v("wholeCell", whole_cell);
  }
};
// The Find and Replace dialog's state when `dialog` is that dialog.
FindDialog* find_dialog_of(DialogState& dialog);

core::Status open_find_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: Find Next.
core::Result<core::json::JsonValue> confirm_find_dialog(const DialogContext& ctx);

// "workbook" while Within workbook is ticked; else "selection" when the
// selection covers more than one cell; else "sheet".
std::string find_scope(const engine::Engine& engine, bool within_workbook);
// Writes the scope back and gives {what, matchCase, wholeCell, within}.
core::json::JsonValue find_params(const engine::Engine& engine, DialogState& dialog);

// Each answers what the engine said; a failure is shown under the title.
core::Result<core::json::JsonValue> find_next(const DialogContext& ctx, DialogState& dialog);
// The answer becomes the result list; a failure clears it.
core::Result<core::json::JsonValue> find_all(AppCommands& commands, const engine::Engine& engine, DialogState& dialog);
// The toast counts the replacements.
core::Result<core::json::JsonValue> replace_all(const DialogContext& ctx, DialogState& dialog);
// Replaces the active cell's match and finds the next; a refusal is shown
// and the toast says how many cells changed.
core::Result<core::json::JsonValue> replace_one(const DialogContext& ctx, DialogState& dialog);
// A row of the result list: its sheet activated, its cell selected.
void go_to_found(AppCommands& commands, SheetViewRequests& sheet_view, const core::json::JsonValue& row);

}  // namespace tabloom::gui
