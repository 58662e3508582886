// The formula editor's behaviour, shared by its two surfaces (the formula
// bar and the editor over the cell): keys that commit or cancel, line
// breaks, function-name completion, AutoComplete, pointing at cells with the
// arrow keys, F4, and the input method's composition. The shell only draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/addr.h"
#include "model/alignment.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct CellEditor;
struct EditSession;
struct HostServices;
struct SheetViewRequests;
struct UiState;
struct EditorLayout;
struct InputEvent;

// What the formula editor reads and changes: the program's calls, the
// engine, the edit session, the sheet view's requests (a pointed reference
// is scrolled to), the interface settings and the host's clipboard.
struct FormulaEditParts {
  AppCommands& commands;
  const engine::Engine& engine;
  EditSession& editing;
  SheetViewRequests& sheet_view;
  const UiState& ui;
  const HostServices& host;
};

// Ends the open cell edit without storing it.
void drop_cell_edit(EditSession& editing);
// The editor's AutoComplete suggestion for its text as it is now (none
// with AutoComplete off).
void refresh_suggestion(EditSession& editing, const engine::Engine& engine, const UiState& ui);

// The draft as its editors draw it: the text with the input method's
// composition at the caret, then the rest of an AutoComplete suggestion.
std::string drawn_draft(const CellEditor& editor);

enum class EditorAlign : std::uint8_t { Left, Center, Right };

// The text runs right to left, as the grid decides a cell's one direction:
// an explicit reading order, else the text's first character that is not
// white space (a number first reads left to right beside letters of either
// direction), else the sheet's flag.
bool is_rtl_text(const model::Alignment& alignment, bool sheet_rtl, std::string_view text);
// Left, Center (with Center Across Selection) and Right as set; every other
// alignment follows the direction of the text.
EditorAlign editor_text_align(const model::Alignment& alignment, bool sheet_rtl, std::string_view text);
// The alignment of the style in force at the edited cell (the top-left of
// its merged area) and the sheet's right-to-left flag.
std::pair<model::Alignment, bool> edited_cell_alignment(const engine::Engine& engine, const EditSession& editing);

// What the formula bar shows outside an edit: the text that would re-enter
// the active cell, in the interface's formula language.
std::string formula_bar_display_text(const engine::Engine& engine, const UiState& ui);

// A formula whose character before the caret may be followed by a reference.
bool can_insert_reference(const CellEditor& editor);
// A click on `cell` while a formula is edited where a reference may
// follow (or right after a pointed one): the cell's reference goes into
// the draft, replacing the one pointed before; with `extend` the range from
// the pointed anchor. False, and nothing changed, when no reference fits.
bool point_at_cell(const FormulaEditParts& p, core::CellRef cell, bool extend);
// A press (or a drag) on a row or column header while pointing: whole
// lines go into the draft ("B:B", "3:5"), stretched from the first with
// `extend`; with `add_argument` (Ctrl) after the reference pointed before and
// an argument separator instead of in its place. Pointing while the grid
// shows another sheet than the edited cell's writes that sheet's name too.
bool point_at_lines(const FormulaEditParts& p, bool rows, std::uint32_t line, bool extend, bool add_argument = false);
// The word before the caret when it may be a function name being typed.
std::string completion_word(const CellEditor& editor);
// Replaces the word before the caret by the highlighted candidate, and
// "(" after it when `opens_call` (a function, not a name of cells).
void accept_completion(CellEditor& editor, bool opens_call = true);

// The bytes of an input method's composition to mark: the given character
// range, else the whole text, clamped to its characters; none when empty.
std::optional<std::pair<std::size_t, std::size_t>> composition_highlight_bytes(
    std::string_view composition, std::optional<std::pair<std::size_t, std::size_t>> chars);

// The call whose argument list holds the caret: the function name as typed
// and the argument's index from 0; none outside a call or in a text literal.
std::optional<std::pair<std::string, std::size_t>> argument_hint(const CellEditor& editor);

// After the draft's text changed: the AutoComplete suggestion, the
// completion list and the edit mode follow it.
void editor_text_changed(const FormulaEditParts& p);
// The selected bytes of the draft, none without a selection.
std::optional<std::pair<std::size_t, std::size_t>> selected_bytes(const CellEditor& editor);

// The character index whose caret place is nearest the point: on the line
// under it, else on the nearest line.
std::size_t caret_index_at(const EditorLayout& layout, float x, float y);
// Whether the text holds a right-to-left letter (Hebrew, Arabic and their neighbours).
bool holds_right_to_left(std::string_view text);
// The caret index one character cluster after (or before) the caret in the
// text: a letter with its marks is stepped over whole.
std::size_t cluster_step(std::string_view text, std::size_t cursor, bool forward);
// The caret index one place left (or right) of the caret's on the screen:
// the nearest drawn caret place that way on its line (of places at one
// spot, the one nearest the caret in the text); none when there is none.
std::optional<std::size_t> screen_caret_step(const EditorLayout& layout, std::size_t cursor, bool left);
// The caret place at the right (or left) end of the caret's line on the
// screen; of places at one spot, the nearest to the caret in the text.
// None when the layout has no place for the caret.
std::optional<std::size_t> screen_line_end(const EditorLayout& layout, std::size_t cursor, bool rightmost);
// A caret place on the screen: a character index, and whether the caret
// stands at the trailing edge of the cluster before it (`EditorLayout::trailing`).
struct ScreenPlace {
  std::size_t index = 0;
  bool trailing = false;
  bool operator==(const ScreenPlace&) const = default;
};
// As `screen_caret_step` and `screen_line_end`, over both edges of every
// place: where two directions meet, the caret then reaches each edge of
// the characters on either side, one press at a time.
std::optional<ScreenPlace> screen_place_step(const EditorLayout& layout, ScreenPlace from, bool left);
std::optional<ScreenPlace> screen_place_line_end(const EditorLayout& layout, ScreenPlace from,
                                                 bool rightmost);
// Whether the editor's caret stands at the trailing edge of the place it
// reached, and moves it to a place of the screen (Shift extends the selection).
bool caret_trails(const CellEditor& editor);
void move_caret_to_place(CellEditor& editor, ScreenPlace place, bool extend);
// The caret place on the line drawn above (or below) the caret's nearest
// to it across; none on the first (or last) line.
std::optional<std::size_t> screen_line_step(const EditorLayout& layout, std::size_t cursor, bool up);
// A press of the primary button in an editor drawn with `layout`: the caret
// goes there (Shift extends the selection) and a drag selects from there.
void press_in_editor(EditSession& editing, const std::optional<EditorLayout>& layout, const InputEvent& e);
// A press on a row of the completion list takes that name into the formula,
// as Tab takes the highlighted one; false when the press was elsewhere.
bool press_on_completion(const FormulaEditParts& p, float x, float y);
void drag_in_editor(EditSession& editing, const InputEvent& e);

// One event while a cell is being edited; true when the editor used it.
bool formula_editor_input(const FormulaEditParts& p, const InputEvent& e);

}  // namespace tabloom::gui
