// The invalid-draft prompt's state, answers and registry row.
#include "gui/views/invalid_draft/internal/invalid_draft.h"

#include <memory>
#include <utility>

#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/user_messages.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Holds a close back while a cell draft cannot be stored, and carries out the user's answer. The
// opener turns its parameters into a typed prompt in the context's one dialog slot. Confirm passes
// on the stored choice and cancel passes on "edit"; both end in answer_invalid_draft_prompt, which
// empties the slot and then either returns to the cell editor or drops the draft and closes.
core::Status open_prompt(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  InvalidDraftPrompt prompt;
  if (params.is_object()) {
    for (const char* key : {"action", "reason", "choice"}) {
      const JsonValue* v = params.find(key);
      if (v == nullptr) continue;
      // Fails before the dialog slot is touched, so a value of the wrong kind, such as a number
      // for "action", leaves a dialog already open in place.
      if (core::Status set = prompt.set(key, *v); !set.ok()) return set;
    }
  }
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<InvalidDraftPrompt>(std::move(prompt));
  return core::ok_status();
}

core::Result<JsonValue> confirm_prompt(const DialogContext& ctx) {
  const InvalidDraftPrompt* prompt = ctx.dialog ? ctx.dialog->typed<InvalidDraftPrompt>() : nullptr;
  const std::optional<std::string> choice = prompt != nullptr ? prompt->choice : std::nullopt;
  // Reached with no dialog, a dialog of another type, or a choice not yet set.
  if (!choice)
    return core::make_error("set dialog field `choice` to `edit` or `exitAnyway` before confirming");
  return answer_invalid_draft_prompt(ctx, *choice);
}

core::Status cancel_prompt(const DialogContext& ctx) {
  core::Result<JsonValue> answered = answer_invalid_draft_prompt(ctx, "edit");
  if (!answered.ok()) return core::make_error(answered.error());
  return core::ok_status();
}

}  // namespace

void open_invalid_draft_prompt(const DialogContext& ctx, std::string_view action) {
  std::optional<MessageBox> box = std::move(ctx.messages.message_box);
  // A moved-from optional still holds a value, so without the reset an emptied message box would
  // remain.
  ctx.messages.message_box.reset();
  JsonValue p = JsonValue::object();
  p.set("action", std::string(action));
  p.set("reason", box ? box->text : std::string("The cell draft is invalid."));
  ctx.commands.run_command(kInvalidDraftDialog, p);
}

core::Result<JsonValue> answer_invalid_draft_prompt(const DialogContext& ctx, std::string_view choice) {
  if (!ctx.dialog || ctx.dialog->kind != kInvalidDraftDialog) {
    return core::make_error("the invalid-draft close prompt is no longer open");
  }
  if (choice == "edit") {
    ctx.dialog.reset();
    if (ctx.editing.cell_editor) {
      ctx.editing.cell_editor->wants_focus = true;
      ctx.editing.edit_mode = EditMode::Edit;
    }
    ctx.commands.request_repaint();
    JsonValue r = JsonValue::object();
    r.set("closed", false);
    r.set("editing", true);
    return r;
  }
  // Checked before anything changes: an unknown choice leaves both prompt and draft as they were.
  if (choice != "exitAnyway") return core::make_error("choice must be `edit` or `exitAnyway`");
  const InvalidDraftPrompt* prompt = ctx.dialog->typed<InvalidDraftPrompt>();
  // Copied out because resetting the dialog below destroys the prompt that owns the text. A prompt
  // without an action counts as "file.close".
  const std::string action = prompt != nullptr ? prompt->action.value_or("file.close") : std::string("file.close");
  ctx.editing.cell_editor.reset();
  ctx.editing.edit_mode = EditMode::Ready;
  ctx.dialog.reset();
  if (action == "quit") {
    ctx.commands.quit_without_asking();
    JsonValue r = JsonValue::object();
    r.set("quit", true);
    return r;
  }
  // Any action other than "quit" ends here, after the draft has been dropped.
  return with_error_text(ctx.commands.run_action("file.close", JsonValue::object()));
}

const ViewRow& invalid_draft_view() {
  static const ViewRow row{.id = kInvalidDraftDialog,
                           .kind = ViewKind::Dialog,
                           .title = "YXO Sheets",
                           .open = open_prompt,
                           .confirm = confirm_prompt,
                           .cancel = cancel_prompt};
  return row;
}

}  // namespace tabloom::gui
