// Small toolkit helpers the dialog bodies share: a text box over a
// dialog value, the strong label. Texts are drawn through ui_text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/internal/events.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

// A value shown as text: a text as it is, null as "", anything else as JSON.
std::string value_as_text(const core::json::JsonValue* v);
// A text box over `text`; true when it changed. Multi-line boxes take Enter
// as a line break and are `rows` lines high, unless `enter_ends`: Enter then
// ends the typing (the box lets the keyboard go, typing nothing) and
// Ctrl+Enter breaks the line. The hint shows while the box is empty.
bool edit_text(const char* id, std::string& text, float width, bool multiline = false, bool masked = false,
               const ui::ShownText* hint = nullptr, int rows = 4, bool enter_ends = false);
// The toolkit keeps its own copy of the text of the box that holds the
// keyboard and writes it back over the box's value every frame. Whether box
// `id`, about to be drawn, is that box and `text` was set into its value
// from outside since (see `note_dialog_values_set`): its copy must then be
// replaced by `text`, the caret at the end. `keep_box_text` records what the
// box just drawn over `id` holds when it has the keyboard. `edit_text` does
// both for its own box.
bool box_text_set_outside(const char* id, std::string_view text);
void keep_box_text(const char* id, std::string_view text);
// Notes the text box just drawn as a field of the open dialog showing
// `text` (a masked box shows a star a character), read by the label drawn
// before it or else by its hint. `edit_text` notes its own box.
void note_text_field(std::string_view text, bool masked = false, const ui::ShownText* hint = nullptr);
// A drag box over a number, shown through the printf `format`; true when it
// changed. It is noted as a field of the open dialog, showing the number.
bool drag_int(const char* id, int* value, float speed, int min, int max, const char* format, int flags = 0);
bool drag_double(const char* id, double* value, float speed, const char* format);
void strong_text(const ui::ShownText& text);
// The button that does what the dialog is for: the accent's soft fill with
// the interface's text on it, so that it reads in both interfaces.
bool primary_button(const Palette& p, const ui::ShownText& text, std::string_view id = {});
// An error or alert line, wrapped, in the palette's danger colour.
void alert_text(const Palette& p, const ui::ShownText& text, bool strong = false);
// A warning wrapped inside a notice box: the warning fill and outline, the
// interface's text on it.
void warning_note(const Palette& p, const ui::ShownText& text);
// A key of the program's own (the toolkit is fed them by index) pressed this
// frame, repeats not counted.
bool key_pressed(Key key);
// The focus mark round the item just drawn: the control that has the
// keyboard in a dialog walked with Tab.
void focus_mark_on_item();
// Keeps the next item of `width` on the current line while it fits before
// `right`; else it starts a line of its own.
void same_line_if_fits(float width, float right);
// The same for a button with `text` (as `ui::button` sizes it), before the
// window's right edge: rows of buttons wrap instead of running out of it.
void same_line_if_button_fits(const ui::ShownText& text);
// The same for a check box or a radio button with `text`.
void same_line_if_check_box_fits(const ui::ShownText& text);
// The width of a column of buttons with these labels: `points` at the
// interface size, or more where a label needs it.
float button_column_width(std::initializer_list<ui::ShownText> labels, float points);
// Where the fields beside a column of these labels start, the labels
// starting where the cursor stands: `points` at the interface size, or
// more where a label needs it.
float label_column_width(std::initializer_list<ui::ShownText> labels, float points);
float label_column_width(std::span<const ui::ShownText> labels, float points);
// The same for a column of radio buttons with these labels.
float radio_column_width(std::initializer_list<ui::ShownText> labels, float points);

// Vertical space of `points` points at the interface size.
void vertical_gap(float points);

// The height of a list of `rows` rows drawn by ui::selectable at its own
// height, with `padding` above and below them (a list box's frame padding,
// a bordered child's window padding), that shows each row whole: all of
// them, or as many as fit in `room` and at least `least`.
float whole_rows_height(std::size_t rows, float room, float padding, std::size_t least = 1);

}  // namespace tabloom::gui
