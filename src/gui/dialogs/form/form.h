// The generic form dialog: fields derived from the submit command's typed
// parameters, OK running the command. A dialog whose form is just its
// command's parameters is a registry row naming this opener and body:
//   {.id = "...", .kind = ViewKind::Dialog, .title = "...", .submit = "<command id>",
//    .open = open_command_form, .body = draw_form_body}
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "gui/i18n/shown_text.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct ViewRow;

// Builds the form of the row's submit command: its fields, the opener's
// values over the parameters' defaults, then the selection. An error when
// the registry lacks the command.
core::Status open_command_form(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

// OK: the form's submit; a failure is told in the message box and the
// dialog stays open with what the user entered.
void press_form_ok(const DialogContext& ctx);

// The field grid alone: a label and a widget per field, each edit written
// straight into the dialog's values.
void draw_form_fields(DialogFrame& frame);
// One reference field's text box and pick button, `width` points in all
// (the bodies that lay out their own rows); the field should be among the
// dialog's fields, so the collapsed bar shows its label.
void draw_reference_field(DialogFrame& frame, const struct DialogField& field, float width);
// The collapsed bar of a reference field being picked on the grid: its
// label and text, and the button back to the whole dialog.
void draw_reference_bar(DialogFrame& frame);
// The OK and Cancel row at the bottom of most dialogs: OK (or Enter) sets
// `confirm`, Cancel clears `keep_open`.
void dialog_ok_cancel_row(DialogFrame& frame, bool& confirm, bool& keep_open);
// The same row with the confirming button named for what it does ("Save").
void dialog_ok_cancel_row(DialogFrame& frame, bool& confirm, bool& keep_open, const i18n::ShownText& ok_text);
// The same row in a dialog walked with Tab: the button `focused` names
// ("ok" or "cancel") wears the focus mark, and Enter or Space presses it.
void dialog_ok_cancel_row(DialogFrame& frame, bool& confirm, bool& keep_open, const i18n::ShownText& ok_text,
                          std::string_view focused);

}  // namespace tabloom::gui
