// The Macros dialog's typed state: the VBA inspector and its limited runner,
// the script draft with its typed inputs, the debugger's session and the
// results of the last run or dry run. Each member is reported and set under
// the name the control channel uses; a member that is absent writes no key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

struct DialogState;

// What the runner's opt-in was given for: the workbook, the module and the
// SHA-256 of the procedure's source as it was shown.
struct VbaReviewed {
  std::string digest;
  std::uint64_t document = 0;
  std::string module;
  std::string procedure;
};
core::json::JsonValue to_json(const VbaReviewed& reviewed);
bool from_json(const core::json::JsonValue& j, VbaReviewed& out);

// The question "Replace it?" while it is asked: a new script ("new"), or
// the saved script `name` to edit ("edit").
struct ReplaceDraftQuestion {
  std::string action;
  std::optional<std::string> name;
};
core::json::JsonValue to_json(const ReplaceDraftQuestion& ask);
bool from_json(const core::json::JsonValue& j, ReplaceDraftQuestion& out);

// The VBA inspector: the module listing `automate.vbaSource` answered, the
// module shown with its source and static review, and the runner's panel.
struct VbaInspectorState {
  std::optional<core::json::JsonValue> listing;
  std::optional<std::string> error;
  std::optional<std::string> module;
  std::optional<core::json::JsonValue> source;  // as the reply held it (null when it had none)
  std::optional<core::json::JsonValue> review;
  std::optional<std::string> run_procedure;
  std::optional<bool> run_opt_in;
  std::optional<VbaReviewed> run_reviewed;
  std::optional<std::string> run_result;
};

// The script draft: its fields, its text, the selected step, the baseline
// that tells whether it has unsaved changes, and the questions it asks.
struct ScriptDraftState {
  std::optional<std::uint64_t> owner;  // the workbook the draft belongs to
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> shortcut;
  std::optional<std::string> editor;  // the step array's text
  std::optional<std::uint64_t> selected_step;
  std::optional<std::string> baseline;
  std::optional<std::string> status;
  // {"key": a status that is a text with placeholders, "args": {name: value}}.
  std::optional<core::json::JsonValue> status_args;
  std::optional<ReplaceDraftQuestion> confirm_replace;
  std::optional<std::string> delete_script;
  // A recording about to replace a stored script asks first: the name asked about.
  std::optional<std::string> confirm_record_over;
  std::optional<std::string> builder_command;
  std::optional<std::string> import_json;
  std::optional<std::uint64_t> confirm_else;
  // The command "Add command" appends to each control step's branch, by "<step>/<branch>".
  std::optional<core::json::JsonValue> branch_add_choices;
};

// The typed inputs a run or a dry run receives, and the form adding one.
struct ScriptInputsState {
  std::optional<std::string> json;
  std::optional<std::string> status;
  std::optional<std::string> new_name;
  std::optional<std::string> new_type;
  std::optional<std::string> new_value;
  std::optional<std::string> new_password;
  // Password-like inputs, kept out of the shown text and dropped on close.
  std::optional<core::json::JsonValue> passwords;
};

// The debugger's session and what the last run or dry run reported.
struct ScriptRunState {
  std::optional<bool> paused;
  std::optional<std::uint64_t> paused_at;
  std::optional<std::string> debug_name;   // the paused session's script
  std::optional<std::string> debug_steps;  // its saved steps, without breakpoints
  std::optional<std::string> watch_input;
  std::optional<core::json::JsonValue> watch_results;
  std::optional<core::json::JsonValue> effects;
  std::optional<std::uint64_t> effects_owner;
  std::optional<std::uint64_t> effects_revision;
};

struct MacrosDialog final : DialogModelOf<MacrosDialog> {
  VbaInspectorState vba;
  ScriptDraftState draft;
  ScriptInputsState inputs;
  ScriptRunState run;

  template <typename V>
  void visit(V&& v) {
    v("vba", vba.listing);
    v("vbaError", vba.error);
    v("vbaModule", vba.module);
    v("vbaSource", vba.source);
    v("vbaReview", vba.review);
    v("vbaRunProcedure", vba.run_procedure);
    v("vbaRunOptIn", vba.run_opt_in);
    v("vbaRunReviewed", vba.run_reviewed);
    v("vbaRunResult", vba.run_result);
    v("scriptOwnerUid", draft.owner);
    v("scriptName", draft.name);
    v("scriptDescription", draft.description);
    v("scriptShortcut", draft.shortcut);
    v("scriptEditor", draft.editor);
    v("scriptSelectedStep", draft.selected_step);
    v("scriptDraftBaseline", draft.baseline);
    v("scriptStatus", draft.status);
    v("scriptStatusArgs", draft.status_args);
    v("scriptConfirmReplace", draft.confirm_replace);
    v("deleteScript", draft.delete_script);
    v("scriptConfirmRecordOver", draft.confirm_record_over);
    v("scriptBuilderCommand", draft.builder_command);
    v("scriptImportJson", draft.import_json);
    v("scriptConfirmElse", draft.confirm_else);
    v("scriptBranchAddChoices", draft.branch_add_choices);
    v("scriptInputJson", inputs.json);
    v("scriptInputStatus", inputs.status);
    v("scriptNewInputName", inputs.new_name);
    v("scriptNewInputType", inputs.new_type);
    v("scriptNewInputValue", inputs.new_value);
    v("scriptNewInputPassword", inputs.new_password);
    v("scriptPasswordInputs", inputs.passwords);
    v("scriptDebuggerPaused", run.paused);
    v("scriptPausedAt", run.paused_at);
    v("scriptDebugName", run.debug_name);
    v("scriptDebugSteps", run.debug_steps);
    v("scriptWatchInput", run.watch_input);
    v("scriptWatchResults", run.watch_results);
    v("scriptEffects", run.effects);
    v("scriptEffectsOwnerUid", run.effects_owner);
    v("scriptEffectsRevision", run.effects_revision);
  }
  void clear_secrets() override;
};

// The Macros dialog's state: a dialog without one is given an empty one
// (read through the const one, an empty state stands in for it).
MacrosDialog& macros_state(DialogState& dialog);
const MacrosDialog& macros_state(const DialogState& dialog);

}  // namespace tabloom::gui
