// The script section of the Macros dialog without the toolkit: every action
// its buttons stand for, the one command a frame may send (run at the end of
// the frame, its reply folded back into the draft), the draft's text parsed
// once per change of it, the picker's commands listed once per document and
// revision, and the saving of a draft when its workbook closes. The draft
// lives in the dialog's typed state; the shell's view only draws and reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {
struct DialogContext;
struct DialogState;
}  // namespace tabloom::gui

namespace tabloom::gui::script_editor {

using core::json::JsonValue;

// The frame's one command; a later assignment replaces an earlier one.
struct PendingScriptCommand {
  std::string id;
  JsonValue params;
  // A save of the draft: once it succeeded the draft is no longer changed.
  bool saves_draft = false;
};
using Pending = std::optional<PendingScriptCommand>;

// The draft's text read once per change: the step array (when it is one)
// and each top-level step's row text.
struct ParsedDraft {
  std::string text;
  bool is_array = false;
  JsonValue steps;
  std::vector<std::string> rows;  // "● 3. cell.set"
};
// The last text's parse, kept until the text changes.
const ParsedDraft& parsed_draft(std::string_view text);

struct PickerChoice {
  std::string id;
  std::string label;  // the command registry's label
  bool enabled = false;
};
// The picker commands the registry lists, in the picker's order, read again
// only when the active document or its revision changes.
const std::vector<PickerChoice>& picker_choices(const DialogContext& ctx);

// ---- the dialog ----
// Fills the keys the section starts with: the owner document and the listing.
void start_script_section(const DialogContext& ctx, DialogState& dialog);
// "Refresh list": a failure keeps the rows and says why.
void refresh_script_list(const DialogContext& ctx, DialogState& dialog);
// The saved scripts' names the list shows (no VBA entry, no nameless one).
std::vector<std::string> listed_script_names(const DialogState& dialog);

// ---- the recorder bar and the rows ----
// Start or stop the recorder. A recording that would replace a stored
// script asks first: at its start, and at its stop when it is saved under
// another name than it started with.
void press_record(const DialogContext& ctx, DialogState& dialog, Pending& pending);
// The answer to "already exists. Do you want to replace it?".
void answer_record_over(const DialogContext& ctx, DialogState& dialog, bool replace, Pending& pending);
// "New script" and "Edit" ask first when the draft has unsaved changes.
void press_new_script(const DialogContext& ctx, DialogState& dialog);
void press_edit_script(const DialogContext& ctx, DialogState& dialog, std::string_view name);
// The answer to "Replace it?": replace, or keep the draft.
void answer_replace_draft(const DialogContext& ctx, DialogState& dialog, bool replace);
void press_copy_json(const DialogContext& ctx, DialogState& dialog, std::string_view name);
void press_validate(DialogState& dialog, std::string_view name, Pending& pending);
void press_run(DialogState& dialog, std::string_view name, Pending& pending);
void press_delete(DialogState& dialog, std::string_view name);
void answer_delete(DialogState& dialog, bool confirm, Pending& pending);

// ---- the draft ----
void press_load_import(DialogState& dialog);
// The JSON fallback box was edited.
void edit_draft_text(DialogState& dialog, std::string text);
void press_breakpoint(DialogState& dialog, std::size_t index, Pending& pending);
void press_move(DialogState& dialog, std::size_t index, bool up);
void press_remove(DialogState& dialog, std::size_t index);
void press_insert_stop(DialogState& dialog);
// The step builder handed back an edited array.
void builder_changed(DialogState& dialog, JsonValue steps);
void press_save_script(DialogState& dialog, Pending& pending);
// The typed-input form's "Save input".
void press_save_input(DialogState& dialog);

// ---- the debugger ----
enum class DebugButton : std::uint8_t { RunStep, Step, RunToHere, Continue, Start, StopKeep, StopUndo };
// The 1-based step the debugger buttons act on: the selection clamped to the list.
std::size_t debugger_step(const DialogState& dialog, std::size_t steps);
// The script the debugger acts on: the paused one while paused, else the name field.
std::string debugger_script_name(const DialogState& dialog);
void press_debug(DialogState& dialog, DebugButton button, std::size_t step, Pending& pending);

// Runs the frame's command, if any: inputs and watches added, refused for
// another workbook, the reply folded into the draft and the list refreshed.
void run_pending(const DialogContext& ctx, DialogState& dialog, Pending pending);

// Saves the draft of the Macros dialog owned by `owner` to that workbook
// (also while another workbook is active): nothing when it is not dirty.
core::Status save_script_draft(const DialogContext& ctx, DialogState& dialog, std::uint64_t owner);

// Typed inputs under password-like names are masked, never shown and
// dropped when the dialog closes.
bool is_password_input_name(std::string_view name);
// The typed-input JSON with password-like members' values replaced by "••••".
std::string masked_inputs_text(std::string_view inputs_text);

}  // namespace tabloom::gui::script_editor
