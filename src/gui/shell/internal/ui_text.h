// The shell's one way to draw text: every function here takes a
// `ShownText` (gui/i18n/shown_text.h), so each text says whether it is an
// interface text (`tr("Ready")`) or shown as it is (`as_is(name,
// AsIs::Name)`), and each notes what it drew for the translation check.
// Sources under shell/ draw no text through the toolkit directly (a test
// reads them for it). Included only by the shell's sources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/i18n/shown_text.h"

struct ImDrawList;
struct ImFont;

namespace tabloom::gui::ui {

using i18n::AsIs;
using i18n::ShownText;
using i18n::as_is;
using i18n::tr;
using i18n::tr_args;
using i18n::reshown;
using i18n::tr_if_key;

// The program's widget metrics for a window (a dialog, a task pane, the
// File view): 6 x 4 points between items, fields and buttons padded 6
// points across, table and grid cells padded 4 points across and 2 down,
// and no field, button, check box, small button, list row or tab selector
// lower than 26 points (all at the interface size). Pushed
// before the window begins, popped after it ends; the number of style
// values pushed.
int push_widget_metrics();
void pop_widget_metrics(int pushed);
// The lowest height of a widget while the metrics are pushed, 0 otherwise.
float widget_min_height();
// How far one row drawn by `selectable` at its own height stands below the
// one before it (its height and the spacing under it), so that a list can
// be sized to whole rows.
float selectable_row_pitch();
// Sets the texts drawn next on the current line (the other cells of a
// table row that `selectable` at its own height begins) on the line the
// selectable's text is centred on, as ImGui::AlignTextToFramePadding does
// for a frame.
void align_text_to_selectable_row();

// The toolkit's label for a widget: the shown text, then "###" and an
// identity that stays the same in every language (the key, or `id`).
std::string widget_label(const ShownText& text, std::string_view id = {});

// Text at a point of a draw list, in the list's font or the one given.
void text_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text);
void text_at(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
             const ShownText& text);
// Text at a point in the current font, wrapped at `wrap_width` points
// (Hebrew, Arabic and Thai texts at the places the text may be broken,
// never inside a character cluster).
void text_wrapped_at(ImDrawList* list, float x, float y, std::uint32_t colour, const ShownText& text, float wrap_width);
// Width and height of the text in the current font.
float text_width(const ShownText& text);
// Its width in `font` at `size` pixels.
float text_width(ImFont* font, float size, const ShownText& text);
// The text as it fits `width` pixels in the current font: whole when it
// fits, else its longest start of whole character clusters with an
// ellipsis after it (the ellipsis alone when not even one cluster fits).
ShownText within_width(const ShownText& text, float width);
// The text broken into lines that fit `width` pixels in `font` at `size`
// (where the text may be broken; a word wider than the line between its
// character clusters), each line keeping the text's key; a text that fits
// is its one line.
std::vector<ShownText> text_lines(ImFont* font, float size, const ShownText& text, float width);

// The toolkit's items.
void label(const ShownText& text);
// A label that starts a line a field, box or button goes on beside it: its
// text sits level with theirs (lowered by the frame's padding).
void field_label(const ShownText& text);
void label_disabled(const ShownText& text);
void label_wrapped(const ShownText& text, float wrap_width);
void label_disabled_wrapped(const ShownText& text, float wrap_width);
// A width or height of 0 fits the text.
bool button(const ShownText& text, std::string_view id = {}, float width = 0, float height = 0);
bool small_button(const ShownText& text, std::string_view id = {});
bool checkbox(const ShownText& text, bool* on, std::string_view id = {});
bool radio_button(const ShownText& text, bool on, std::string_view id = {});
// `flags` are the toolkit's selectable flags.
bool selectable(const ShownText& text, bool selected, std::string_view id = {}, int flags = 0, float width = 0,
                float height = 0);
// A sub-menu entry of an open menu; true while its sub-menu is open (then
// end it with ImGui::EndMenu).
bool begin_menu(const ShownText& text, std::string_view id = {});
// A slider over `value` with its label after it; `format` shows the value.
bool slider_float(const ShownText& text, float* value, float min, float max, const char* format,
                  std::string_view id = {});
// A column of the current table, its header drawn by `table_headers_row`;
// `flags` are the toolkit's column flags, `width` a fixed column's width
// or a stretched one's weight (0: the toolkit's own).
void table_column(const ShownText& text, std::string_view id = {}, int flags = 0, float width = 0);
// The current table's header row: the toolkit's, with the labels of
// `table_column` that read right to left or in Thai drawn by the shaper.
void table_headers_row();
bool collapsing_header(const ShownText& text, std::string_view id = {});
// A combo box showing `preview`; true while its list is open (end it with
// the toolkit's EndCombo).
bool begin_combo(std::string_view id, const ShownText& preview);
// Notes the row just drawn in a combo box's open list, its text starting
// at `text_left`, for a test that records the texts drawn; `chosen` is what
// the box shows once the row is chosen, when not the row's text.
void note_combo_list_row(const ShownText& text, float text_left, const ShownText* chosen = nullptr);
// The tooltip of the item under the pointer (drawn when it is hovered).
void item_tooltip(const ShownText& text);
// A tooltip now.
void tooltip(const ShownText& text);
// A window's title with its identity kept across languages (the toolkit
// shows none of a Hebrew, Arabic or Thai title: `draw_window_title` does).
std::string window_title(const ShownText& text, std::string_view id);
// Draws a Hebrew, Arabic or Thai title of the current window in its title
// bar as the shaper places it (`closable`: the bar has a close button);
// call it right after the window begins. Other titles the toolkit draws.
void draw_window_title(const ShownText& text, bool closable);

}  // namespace tabloom::gui::ui
