// The invalid-draft prompt's state, answers and registry row.
#include "gui/views/invalid_draft/internal/invalid_draft.h"

#include <memory>
#include <utility>

#include "gui/app/internal/app.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

core::Status open_prompt(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  InvalidDraftPrompt prompt;
  if (params.is_object()) {
    for (const char* key : {"action", "reason", "choice"}) {
      const JsonValue* v = params.find(key);
      if (v == nullptr) continue;
      if (core::Status set = prompt.set(key, *v); !set.ok()) return set;
    }
  }
  app.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  app.dialog->model = std::make_unique<InvalidDraftPrompt>(std::move(prompt));
  return core::ok_status();
}

core::Result<JsonValue> confirm_prompt(GuiApp& app) {
  const InvalidDraftPrompt* prompt = app.dialog ? app.dialog->typed<InvalidDraftPrompt>() : nullptr;
  const std::optional<std::string> choice = prompt != nullptr ? prompt->choice : std::nullopt;
  if (!choice)
    return core::make_error("set dialog field `choice` to `edit` or `exitAnyway` before confirming");
  return answer_invalid_draft_prompt(app, *choice);
}

core::Status cancel_prompt(GuiApp& app) {
  core::Result<JsonValue> answered = answer_invalid_draft_prompt(app, "edit");
  if (!answered.ok()) return core::make_error(answered.error());
  return core::ok_status();
}

}  // namespace

void open_invalid_draft_prompt(GuiApp& app, std::string_view action) {
  std::optional<MessageBox> box = std::move(app.messages.message_box);
  app.messages.message_box.reset();
  JsonValue p = JsonValue::object();
  p.set("action", std::string(action));
  p.set("reason", box ? box->text : std::string("The cell draft is invalid."));
  app.run_command(kInvalidDraftDialog, p);
}

core::Result<JsonValue> answer_invalid_draft_prompt(GuiApp& app, std::string_view choice) {
  if (!app.dialog || app.dialog->kind != kInvalidDraftDialog) {
    return core::make_error("the invalid-draft close prompt is no longer open");
  }
  if (choice == "edit") {
    app.dialog.reset();
    if (app.editing.cell_editor) {
      app.editing.cell_editor->wants_focus = true;
      app.editing.edit_mode = EditMode::Edit;
    }
    app.window.repaint = true;
    JsonValue r = JsonValue::object();
    r.set("closed", false);
    r.set("editing", true);
    return r;
  }
  if (choice != "exitAnyway") return core::make_error("choice must be `edit` or `exitAnyway`");
  const InvalidDraftPrompt* prompt = app.dialog->typed<InvalidDraftPrompt>();
  const std::string action = prompt != nullptr ? prompt->action.value_or("file.close") : std::string("file.close");
  app.editing.cell_editor.reset();
  app.editing.edit_mode = EditMode::Ready;
  app.dialog.reset();
  if (action == "quit") {
    app.session.close_confirmed = true;
    app.window.close = true;
    JsonValue r = JsonValue::object();
    r.set("quit", true);
    return r;
  }
  return with_error_text(app.run_action("file.close", JsonValue::object()));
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
