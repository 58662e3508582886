// The one open dialog's toolkit-free state, and the form fields a dialog
// derives from its command's typed parameters: what widget each parameter
// gets, the values filled in when it opens (defaults, then the selection
// for reference fields), the checks before OK, and the submit through the
// command.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/param_spec.h"

namespace tabloom::engine {
struct CommandDescriptor;
struct Document;
}  // namespace tabloom::engine

namespace tabloom::gui {

class GuiApp;

// The widget of one field.
enum class FieldKind : std::uint8_t {
  Text,       // single-line text box
  Reference,  // a cell or range, picked on the grid or typed
  Password,   // masked text box
  Number,     // number box, within the field's bounds
  Choice,     // one of the field's options
  SheetList,  // one of the workbook's sheets
  Check,      // check box
};

struct DialogField {
  FieldKind kind = FieldKind::Text;
  std::string key;                   // the command's parameter name, and the key in the dialog's values
  std::string label;                 // English
  std::vector<std::string> options;  // Choice: the values offered; SheetList: the sheet names
  std::optional<double> min;
  std::optional<double> max;
  bool integer = false;      // Number: whole numbers only
  bool required = false;     // OK refuses an empty value
  bool single_cell = false;  // Reference: one cell, not a range
};

struct DialogState {
  std::string kind;
  std::string title;
  std::vector<DialogField> fields;  // empty for a dialog with a body of its own
  // Every value the user edits, under the submit command's parameter names.
  core::json::JsonValue values = core::json::JsonValue::object();
  std::string tab;
  std::optional<std::string> submit_command;

  // A dialog drawn by a body of its own, with the opener's parameters as its
  // values (the members of an object; nothing else).
  static DialogState custom(std::string_view kind, std::string_view title,
                            const core::json::JsonValue& params);
};

// The field a typed parameter gets; none for parameters no widget edits
// (objects, arrays and untyped values, which only callers pass).
std::optional<DialogField> field_from_spec(const engine::ParamSpec& param);
std::vector<DialogField> fields_from_specs(std::span<const engine::ParamSpec> params);

// A form dialog for a command: its fields from the command's parameters,
// each value the opener's when it gave one, else the parameter's default.
DialogState command_dialog(const engine::CommandDescriptor& command, std::string_view kind,
                           std::string_view title, const core::json::JsonValue& params);
// Fills what the selection says into fields still empty: reference fields
// get the active document's selection (its active cell for a single-cell
// field), sheet lists the workbook's sheets and the active sheet.
void prefill_from_selection(DialogState& dialog, const engine::Document* document);

// The first value OK cannot send, as the sentence the user is told; none
// when every field holds an acceptable value.
std::optional<std::string> dialog_problem(const DialogState& dialog);
// The submit command's parameters: the values of the fields, without the
// empty optional ones; values no field names are passed on as they are.
core::json::JsonValue dialog_command_params(const DialogState& dialog);
// OK: checks the fields, then runs the submit command through the router.
// The dialog closes on success and stays open (with the error) otherwise.
core::Result<core::json::JsonValue> submit_dialog(GuiApp& app);

}  // namespace tabloom::gui
