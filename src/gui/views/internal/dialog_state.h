// The one open dialog's toolkit-free state, and the form fields a dialog
// derives from its command's typed parameters: what widget each parameter
// gets, the values filled in when it opens (defaults, then the selection
// for reference fields), the checks before OK, and the submit through the
// command.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/param_spec.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
struct CommandDescriptor;
struct Document;
}  // namespace tabloom::engine

namespace tabloom::gui {

template <typename T>
class OneShotChannel;
struct PickedFile;
using PickedFileChannel = OneShotChannel<PickedFile>;

// The widget of one field.
enum class FieldKind : std::uint8_t {
  Text,       // single-line text box
  Reference,  // a cell or range, picked on the grid or typed
  Password,   // masked text box
  Number,     // number box, within the field's bounds
  Choice,     // one of the field's options
  SheetList,  // one of the workbook's sheets
  Check,      // check box
  Note,       // a line of small text, no value (its text is the label)
};

// One option of a choice: the value stored, the English label shown.
struct ChoiceOption {
  std::string value;
  std::string label;
  bool operator==(const ChoiceOption&) const = default;
};

struct DialogField {
  FieldKind kind = FieldKind::Text;
  std::string key;                   // the command's parameter name, and the key in the dialog's values
  std::string label;                 // English
  // A Note's values for the placeholders of its label, filled in when it is
  // drawn and never translated ({"sheets", "Sheet1, Sheet2"}).
  std::vector<std::pair<std::string, std::string>> label_args;
  std::vector<ChoiceOption> options;  // Choice: the options offered; SheetList: the items (value = label)
  std::optional<double> min;
  std::optional<double> max;
  bool integer = false;      // Number: whole numbers only
  bool required = false;     // OK refuses an empty value
  bool single_cell = false;  // Reference: one cell, not a range
};

// The grid selection as it was when the first reference pick of a dialog
// began, put back when the dialog ends.
struct SelectionOrigin {
  std::string sheet;
  std::string range;   // the ranges' A1 texts joined by ","
  std::string active;  // the active cell's A1 text
  std::uint64_t document = 0;
  std::size_t sheet_index = 0;
};

// Reference picking: the field that takes the next grid selection, the
// selection already offered to it (sheet index and ranges), and whether
// the last one offered had several ranges for a field that takes one.
struct ReferencePick {
  std::optional<std::string> field;
  std::optional<std::pair<std::size_t, std::string>> last;
  bool noncontiguous = false;
  // A reference pick that was refused because the workbook it began in is
  // no longer active: OK stays refused until the dialog closes.
  bool refused = false;
  std::optional<SelectionOrigin> selection_origin;
  // Where a drag on the grid for the pick began (row, column).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> anchor;
  std::optional<bool> lines;  // the drag began on the row (true) or column header
  // The reference field whose collapsed bar replaces the dialog while the
  // user selects on the grid.
  std::optional<std::string> collapsed;
  // The text cursor (in characters) of the field being picked: copied from
  // its box each frame, the text's end after a grid pick, and after the
  // reference F4 rewrote.
  std::size_t cursor = 0;
  // The field's text was just replaced by a pick or an arrow move: its box
  // takes the new text (even while it holds the keyboard) with the caret at
  // the end.
  bool edited = false;
  // The box of the field being picked gains the keyboard (the dialog was
  // collapsed onto it or expanded again): its caret goes back to `cursor`.
  bool caret_back = false;
};

// A field built in code (forms whose fields depend on a choice).
DialogField make_field(FieldKind kind, std::string key, std::string label, std::vector<ChoiceOption> options = {});
// The whole text read as a decimal number (no spaces around it); none otherwise.
std::optional<double> number_of_text(const std::string& text);

// How a form's fields give way to a window too short for them one under
// another (a large interface scale): at step 1 its check boxes, radio
// buttons and number boxes stand two to a row; at step 2 the fields also
// scroll in a part of their own above OK and Cancel, which stay in sight.
// The next step is taken when the window scrolled in the frames since the
// last one.
struct FieldsFit {
  int step = 0;
  int frames_at_step = 0;
};

struct DialogState {
  DialogState() = default;
  DialogState(const DialogState& other);
  DialogState& operator=(const DialogState& other);
  DialogState(DialogState&&) noexcept = default;
  DialogState& operator=(DialogState&&) noexcept = default;
  ~DialogState();

  std::string kind;
  std::string title;
  std::vector<DialogField> fields;  // empty for a dialog with a body of its own
  // A form's values, under the submit command's parameter names. A dialog
  // with a body of its own keeps them typed in `model` instead, and this
  // stays empty; `dialog_values` reads either.
  core::json::JsonValue values = core::json::JsonValue::object();
  std::unique_ptr<DialogModel> model;
  std::string tab;
  std::optional<std::string> submit_command;
  // What a body keeps beside its values: a command's answer fetched when the
  // dialog opened.
  std::optional<core::json::JsonValue> result;
  // The search text and highlighted row of a searchable list.
  std::string search;
  std::size_t list_index = 0;
  // Whether the password fields show their text: the "Show password" box
  // under any one of them unmasks them all.
  bool show_password = false;
  ReferencePick pick;
  // Where the window lay in the last frame (x, y, width, height), so that
  // presses outside it may go to the grid while a pick waits; none before
  // its first frame since it opened.
  std::optional<std::array<float, 4>> window_area;
  // How the body fitted the window in the last frame.
  struct LastFrame {
    // The body was wider than the window, so that part of it was cut off
    // or scrolled out of sight.
    bool too_wide = false;
    // The body was taller than the window that the screen leaves it, so
    // the window scrolled and part of it was out of sight.
    bool too_tall = false;
    // The frame was the window's first since it opened, drawn before the
    // window took the size of its body.
    bool appearing = false;
  };
  LastFrame last_frame;
  // How a form's fields give way to a window too short for them.
  FieldsFit fields_fit;
  // A body that scrolls on its own (the Macros dialog's, the rows above a
  // dialog's buttons, or a list shortened to fit a short window) as the
  // last frame drew it: how far it was scrolled down and how far it can be, and where
  // it lay (x, y, width, height; pixels).
  struct BodyScroll {
    float y = 0, max = 0;
    std::array<float, 4> area{};
  };
  std::optional<BodyScroll> body_scroll;
  // The message box was shown in the last frame: an Enter that dismisses it
  // does not also confirm the dialog.
  bool message_was_open = false;
  // Generic command forms leave blank optional fields out of the command.
  bool drop_blank_optional = false;
  // A file asked of a deferred chooser and not delivered yet (Insert
  // Picture, Import Brush Texture).
  std::shared_ptr<PickedFileChannel> file_pick;
  // The text a chosen file last gave the description (or the brush's name):
  // the next file chosen replaces it, but not a text the user typed.
  std::optional<std::string> named_after_file;
  // The sheet (its identity) the dialog opened on, where what it places
  // goes there only.
  std::optional<std::uint64_t> origin_sheet;
  // The dialog this one was opened from, shown again when this one closes.
  std::unique_ptr<DialogState> parent;

  // Inserts or replaces a value; choosing a zoom preset also fills the
  // custom percentage.
  void set_param(std::string_view key, core::json::JsonValue value);
  void set_parent(DialogState parent_state);
  std::optional<DialogState> take_parent();
  // The dialog's typed state, when it is a `T`.
  template <typename T>
  T* typed() {
    return dynamic_cast<T*>(model.get());
  }
  template <typename T>
  const T* typed() const {
    return dynamic_cast<const T*>(model.get());
  }
  void toggle_password_shown() { show_password = !show_password; }
  // The keys of the password fields, blanked when the dialog closes so that
  // no typed password outlives it.
  void clear_passwords();

  // A dialog drawn by a body of its own, with the opener's parameters as its
  // values (the members of an object; nothing else).
  static DialogState custom(std::string_view kind, std::string_view title,
                            const core::json::JsonValue& params);
  // A form dialog: its fields and submit command, the params as its values.
  static DialogState form(std::string_view kind, std::string_view title, std::string_view submit,
                          std::vector<DialogField> fields, const core::json::JsonValue& params);
};

// A dialog's values, whole or one by name, taken out of it: to be kept as a
// JsonValue (copied or moved into one) before anything is read out of them.
// It has no lookups or readers of its own, since on the temporary a call
// returns the pointer, member list or text they gave would point into it
// past the end of the expression. It compares with a JsonValue as the
// values it holds do.
class TakenJson {
 public:
  explicit TakenJson(core::json::JsonValue value) : value_(std::move(value)) {}
  operator core::json::JsonValue() const& { return value_; }
  operator core::json::JsonValue() && { return std::move(value_); }
  friend bool operator==(const TakenJson& taken, const core::json::JsonValue& value) { return taken.value_ == value; }

 private:
  core::json::JsonValue value_;
};

// The dialog's values under their names: its typed state's, else the form's.
[[nodiscard]] TakenJson dialog_values(const DialogState& dialog);
// One value by name; null when the dialog holds none under it.
[[nodiscard]] TakenJson dialog_value(const DialogState& dialog, std::string_view key);
// Sets one value by name, as the control channel does: through the typed
// state when the dialog has one (an error names a name it lacks or a value
// of the wrong kind), else into the form's values.
core::Status set_dialog_value(DialogState& dialog, std::string_view key, core::json::JsonValue value);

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

}  // namespace tabloom::gui
