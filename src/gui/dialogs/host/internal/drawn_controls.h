// Where the open dialog's buttons, check boxes, rows and fields lay in its
// last frame, by caption, so that the control channel can press one the way
// a person would (ui.button.rect, then an injected click), and assistive
// tools are told of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui {

struct DialogControl {
  // A text field is a box one types into, a drag box one that takes a
  // number dragged or typed, a slider a track one drags its grab along
  // (named by its own label, drawn after it).
  enum class Kind : std::uint8_t {
    Button, CheckBox, Row, Section, ComboBox, Text, TextField, RadioButton, DragBox, Slider
  };
  std::string caption;  // as drawn; a field's is the label it is read by
  float x = 0, y = 0, width = 0, height = 0;
  std::string tip;  // its tooltip, when it has one
  Kind kind = Kind::Button;
  // A check box checked, a radio button chosen, a row selected, a section
  // or a combo's list open, a text faint.
  bool on = false;
  bool focused = false;  // it has the keyboard
  std::string value;     // a field's or a slider's text as it shows it
};

// The dialog's frame begins and ends: only controls drawn in between count.
void begin_dialog_controls();
void end_dialog_controls();
// The open dialog's values were set from outside its frame (over the control
// channel). Until its next frame ends, the text box that holds the keyboard
// takes its text from the dialog again rather than writing the toolkit's
// copy of its old text back over it.
void note_dialog_values_set();
bool dialog_values_were_set();
// Notes a control the shell drew, showing `value` when it shows one beside
// its caption (a slider its number) (no-op outside a dialog's frame).
void note_dialog_control(std::string_view caption, float x, float y, float width, float height,
                         DialogControl::Kind kind = DialogControl::Kind::Button, bool on = false, bool focused = false,
                         std::string_view value = {});
// Notes a text field or a drag box the shell drew, showing `value`. It is
// read by the label drawn just before it (a text, a radio button or a
// section heading) when that label ends left of it on its row or lies on
// the line above it; else, following another field or a combo box on its
// row, by that one's label; else by `hint`. A drag box's `hint` is the words
// it shows beside its number, read after its label (no-op outside a
// dialog's frame).
void note_dialog_field(DialogControl::Kind kind, std::string_view value, float x, float y, float width, float height,
                       bool focused, std::string_view hint = {});
// The tooltip of the control noted last (no-op outside a dialog's frame).
void note_dialog_control_tip(std::string_view tip);
// Names the control noted last `name` when it was noted with `caption`,
// for a control whose caption alone does not tell it from its neighbours
// (no-op outside a dialog's frame, and when that control was not noted).
void rename_last_dialog_control(std::string_view caption, std::string_view name);
// The `nth` (from 0) control of the last frame with this caption (texts
// are not controls one presses, and are passed over).
std::optional<DialogControl> find_dialog_control(std::string_view caption, std::size_t nth = 0);
// Every control of the last frame, in drawing order.
const std::vector<DialogControl>& last_dialog_controls();

// A list inside the dialog's body that scrolls (a window of its own): how
// far it is scrolled down of how far it can be, and where it lies (pixels).
struct DialogList {
  float scroll = 0, most = 0;
  float x = 0, y = 0, width = 0, height = 0;
};
// The open dialog's frame drew these lists, outermost first.
void note_dialog_lists(std::vector<DialogList> lists);
// The lists of the last frame that noted them.
const std::vector<DialogList>& last_dialog_lists();

}  // namespace tabloom::gui
