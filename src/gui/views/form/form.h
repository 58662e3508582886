// The generic form dialog: fields derived from the submit command's typed
// parameters, OK running the command. A dialog whose form is just its
// command's parameters is a registry row naming this opener and body:
//   {.id = "...", .kind = ViewKind::Dialog, .title = "...", .submit = "<command id>",
//    .open = open_command_form, .draw = draw_form_dialog}
#pragma once

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct ViewRow;

// Builds the form of the row's submit command: its fields, the opener's
// values over the parameters' defaults, then the selection. An error when
// the registry lacks the command.
core::Status open_command_form(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);

// OK: the form's submit; a failure is told in the message box and the
// dialog stays open with what the user entered.
void press_form_ok(GuiApp& app);

// The form's body, drawn by the shell: one widget per field, OK and Cancel.
void draw_form_dialog(GuiApp& app);

}  // namespace tabloom::gui
