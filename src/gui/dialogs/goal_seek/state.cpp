// Goal Seek's OK.
#include "gui/dialogs/goal_seek/internal/state.h"

#include <memory>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/i18n/composed_messages.h"
#include "gui/state/internal/user_messages.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Opens Goal Seek and carries out its OK. Opening fills a typed model, attaches it to a dialog
// state with three fields and places that in the context. Confirming hands `goal_seek_ok` to the
// shared tool-dialog routine; it finds the model again, checks the target, runs the command and
// reports the outcome. An error result covers both a command that failed and a search that ran
// without converging.
core::Status open_goal_seek_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  GoalSeekDialog seek;
  const engine::Document* doc = ctx.engine.active_document();
  if (doc != nullptr) seek.set_cell = doc->selection.active.to_a1();
  if (params.is_object()) {
    for (const char* key : {"set", "to", "changing"}) {
      // Parameters are applied after the active cell, so a given "set" replaces it. Values that
      // are not strings are skipped, which leaves the default in place.
      if (const JsonValue* v = params.find(key); v != nullptr && v->is_string()) (void)seek.set(key, *v);
    }
  }
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<GoalSeekDialog>(std::move(seek));
  // The field keys are the names the model's `visit` uses.
  d.fields = {make_field(FieldKind::Reference, "set", "Set cell:"), make_field(FieldKind::Text, "to", "To value:"),
              make_field(FieldKind::Reference, "changing", "By changing cell:")};
  // Picks the two reference fields by index, so this line must follow any change to the order of
  // the list above.
  d.fields[0].single_cell = d.fields[2].single_cell = true;
  ctx.dialog = std::move(d);
  return core::ok_status();
}

GoalSeekDialog* goal_seek_dialog_of(DialogState& dialog) { return dialog.typed<GoalSeekDialog>(); }

std::optional<double> goal_seek_target(const std::string& text) {
  return number_of_text(std::string(core::trim_white_space(text)));
}

core::Result<JsonValue> goal_seek_ok(const DialogContext& ctx, DialogState& d) {
  const GoalSeekDialog* seek = goal_seek_dialog_of(d);
  if (seek == nullptr) return core::make_error("the Goal Seek dialog is not open");
  // Comes before the target check, so a dialog whose workbook or sheet is gone reports that even
  // when the target is also unreadable.
  if (!select_dialog_reference(ctx, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  const std::string& to = seek->to;
  const std::optional<double> target = goal_seek_target(to);
  if (!target) {
    // The message quotes the text as typed, with any surrounding spaces that parsing ignored.
    std::string text = i18n::fill_placeholders(i18n::kGoalSeekNotANumberMessage, {{"value", to}});
    ctx.messages.message_box = MessageBox{d.title, text};
    return core::make_error(std::move(text));
  }
  JsonValue p = JsonValue::object();
  // Both cells go to the command as typed text; only the target is converted here, so a bad
  // reference is not caught before the command runs.
  p.set("set", seek->set_cell);
  p.set("to", *target);
  p.set("changing", seek->changing);
  core::Result<JsonValue> r = run_tool_command(ctx, d, "data.goalSeek", std::move(p));
  if (!r.ok()) return r;
  const JsonValue* value = r.value().is_object() ? r.value().find("value") : nullptr;
  // A result without a "value" member shows as "null", a number in general format, and anything
  // else as its JSON text.
  const std::string shown = value == nullptr        ? std::string("null")
                            : value->is_number()    ? general_number_text(value->as_number().as_f64())
                                                    : core::json::to_string(*value);
  const JsonValue* converged = r.value().is_object() ? r.value().find("converged") : nullptr;
  const i18n::Language language = i18n::language_or_english(ctx.ui_state.language);
  // Only an explicit false counts as not converged; if the member is absent or not a boolean, the
  // search is reported as a solution.
  if (converged != nullptr && converged->is_bool() && !converged->as_bool()) {
    std::string text = i18n::fill_placeholders(i18n::kGoalSeekNoSolutionMessage, {{"value", shown}});
    ctx.messages.message_box = MessageBox{d.title, text};
    // The command itself succeeded, but an error is returned so that the caller does not treat the
    // search as done.
    return core::make_error(std::move(text));
  }
  ctx.commands.show_toast(
      i18n::translate_with_args(language, "Goal Seeking found a solution: {value}", {{"value", shown}}));
  return r;
}

core::Result<JsonValue> confirm_goal_seek_dialog(const DialogContext& ctx) {
  return confirm_tool_dialog(ctx, goal_seek_ok);
}

}  // namespace tabloom::gui
