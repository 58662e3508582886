// The common widgets over the toolkit: ribbon buttons, the icon button, the
// draft text field, and the frame's notice bar, message box and toast.
// Included only by the shell's sources; the toolkit's header stays in them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/i18n/shown_text.h"
#include "gui/icons/internal/icons.h"
#include "model/theme.h"

struct ImGuiInputTextCallbackData;

namespace tabloom::gui {

struct DisplayState;
struct SheetViewRequests;
struct UserMessages;
struct WindowRequests;
struct UiFont;

// What the user did with a widget this frame, and where it is.
struct WidgetResponse {
  bool clicked = false;
  bool hovered = false;
  bool pressed = false;
  float x = 0, y = 0, w = 0, h = 0;
};

// Captions, labels and tooltips are interface texts (`i18n::tr`) or texts
// shown as they are (`i18n::as_is`); see gui/i18n/shown_text.h.
WidgetResponse ribbon_large_button(Icon icon, const i18n::ShownText& caption, const i18n::ShownText& tooltip,
                                   bool dropdown, bool dark);
WidgetResponse ribbon_small_menu_button(Icon icon, const i18n::ShownText& label, const i18n::ShownText& tooltip,
                                        bool dropdown, bool dark);
// (main half clicked, arrow half)
std::pair<bool, WidgetResponse> ribbon_split_button(Icon icon, std::optional<IconColor> bar,
                                                    const i18n::ShownText& tooltip, bool dark);
std::pair<bool, WidgetResponse> merge_split_button(Icon icon, const i18n::ShownText& label,
                                                   const i18n::ShownText& tooltip, bool dark);
WidgetResponse ribbon_toggle_button(Icon icon, bool on, const i18n::ShownText& tooltip, bool dark);
WidgetResponse icon_button(Icon icon, IconColor colour, const i18n::ShownText& tooltip, float w, float h, bool dark);
// The toolkit's single-line text field (`hint`, when given, shown while it
// is empty), whose text is drawn in the faces a cell takes for its letters
// when it holds letters the toolkit's font would not draw whole (Hebrew,
// Arabic, Thai, Devanagari, a letter with marks, a character it lacks):
// then the toolkit's own text is hidden and the field's text, selection
// and caret are drawn over it, the caret standing between character
// clusters only (a click lands on the nearest cluster edge, Left and Right
// step a cluster, Delete removes one), the text scrolled to keep the caret
// in view. A password field (`flags` with the toolkit's password flag)
// always draws a bullet for each character, in the interface's face.
// `flags`, `callback` and `user_data` are the toolkit's.
bool input_text_in_faces(const char* id, const char* hint, char* buffer, std::size_t size, int flags = 0,
                         int (*callback)(ImGuiInputTextCallbackData*) = nullptr, void* user_data = nullptr);
// The toolkit's multi-line text field in a box of `width` by `height`
// (as its own sizes them: 0 for its default, below 0 for the room left),
// drawn as `input_text_in_faces` draws one line: the lines whose letters
// the toolkit's font would not draw whole in the faces a cell takes for
// them, the others as the toolkit draws them, the caret placed, stepping
// and landing on a click between character clusters only.
bool input_lines_in_faces(const char* id, char* buffer, std::size_t size, float width, float height,
                          int flags = 0, int (*callback)(ImGuiInputTextCallbackData*) = nullptr,
                          void* user_data = nullptr);
// The committed new text when an edit ends this frame (Escape abandons it).
std::optional<std::string> draft_text_field(const char* id, const std::string& committed,
                                            std::optional<float> width);

// The colour drop-down's body inside the caller's popup: the no-colour
// button, the theme colours in six tints and the ten standard colours. The
// chosen "#RRGGBB", "none" for the no-colour button, or nothing this frame.
std::optional<std::string> color_palette_menu(const model::Theme& theme, const i18n::ShownText& no_colour_label);

// The keyboard of an open drop-down list, made inside it before its rows:
// arrows, Page Up or Down, Home and End move the highlighted row (from the
// chosen one), which is drawn as the selected row and scrolled into view;
// Enter takes it and Escape closes the list. The toolkit's own keyboard
// navigation is off (the grid and the keytips own the keys).
class DropDownKeys {
 public:
  DropDownKeys(std::size_t rows, std::optional<std::size_t> chosen);
  ~DropDownKeys();
  DropDownKeys(const DropDownKeys&) = delete;
  DropDownKeys& operator=(const DropDownKeys&) = delete;
  // Whether row `i` is drawn as the selected one.
  bool shown_selected(std::size_t i) const { return highlight_ == i; }
  // After row `i` is drawn: keeps a moved highlight in view; whether Enter took the row.
  bool taken_after(std::size_t i) const;

 private:
  std::optional<std::size_t> highlight_;
  std::optional<std::size_t> chosen_;
  bool moved_ = false;
  bool close_ = false;
};

// How a combo box holds the keyboard when its caller keeps a focus of its
// own (the File view): `held` draws nothing (the caller rings the box) and
// lets Alt+Down open the list; `open` opens it now (Enter or Space on the box).
struct ComboFocus {
  bool held = false;
  bool open = false;
};

// A combo box showing `preview` and, while open, its list of `rows` rows
// with the drop-down keyboard above (DropDownKeys), `chosen` being the row
// in force. A click opens it; so do Alt+Down and Space while the box holds
// the keyboard (without `focus`, the toolkit's: the box last clicked or
// chosen from, ringed then). Every drop-down list of the program is one of
// these, so that none lacks the keys. Draw the rows with `row` (nothing is
// drawn while the list is closed); the list ends with the object.
class ComboList {
 public:
  ComboList(std::string_view id, const i18n::ShownText& preview, std::size_t rows, std::optional<std::size_t> chosen,
            std::optional<ComboFocus> focus = std::nullopt);
  ~ComboList();
  ComboList(const ComboList&) = delete;
  ComboList& operator=(const ComboList&) = delete;
  // Whether the list is open this frame.
  explicit operator bool() const { return keys_.has_value(); }
  // Row `i` as a selectable row (`id` tells rows of one text apart); true
  // when it was clicked or Enter took it. False while the list is closed.
  bool row(std::size_t i, const i18n::ShownText& text, std::string_view id = {});

 private:
  std::optional<DropDownKeys> keys_;
};

// A combo box over the rows given; the row taken this frame, if any.
std::optional<std::size_t> combo_choice(std::string_view id, const i18n::ShownText& preview,
                                        const std::vector<i18n::ShownText>& rows, std::optional<std::size_t> chosen);

// The width a combo box needs to show the widest of `choices` whole beside
// its arrow, and at least `least`; set it before the box.
float combo_width_for(const std::vector<i18n::ShownText>& choices, float least);

// Opens the list of the combo box `id` (shown from the next frame).
void open_combo_list(std::string_view id);

// The notice bar's height when a notice is shown, else 0.
float notice_bar_height(const UserMessages& messages);
// Drawn at the top of `y` across a window `width` wide, when there is a
// notice: the command of its button when that was pressed this frame.
std::optional<std::string> show_notice_bar(UserMessages& messages, float width, float y, bool dark);
// The message box: its title in the heading style of a dialog's title bar
// (`title_heading_font`), its text, and OK.
void show_message_box(UserMessages& messages, const DisplayState& display);
// The font a dialog's title bar and a message box draw their titles in:
// the bold interface family at 18 points. A title with Chinese, Japanese
// or Korean letters is drawn in the faces of its letters at that size (a
// bold face of their script, or theirs struck twice whole pixels apart
// where it has none), so every title in those languages is drawn sharp at
// the size it is shown and in the same font wherever it stands.
UiFont title_heading_font(std::string_view title);
// Draws `title` in `font` (from `title_heading_font`) over the current
// window's title bar, which then draws none of its own: vertically centred,
// clipped short of the close button when the window has one.
void draw_heading_title(const i18n::ShownText& title, const UiFont& font, bool closable);
// The width a title bar needs for the whole title in the font that draws it
// (the heading face where `font` has its bold face, else the toolkit's) and
// the close button after it when the window has one.
float heading_title_bar_width(const i18n::ShownText& title, const UiFont& font, bool closable);
void show_toast(UserMessages& messages, const SheetViewRequests& sheet_view, WindowRequests& window, double now_ms);

}  // namespace tabloom::gui
