// The open edits of a cell (in place or in the formula bar) and of a text
// box, the editors' layouts as the last frame drew them, and the formula
// bar's row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "gui/state/internal/sheet_key.h"
#include "gui/internal/rect.h"

namespace tabloom::gui {

enum class EditMode : std::uint8_t { Ready, Enter, Edit, Point };
std::string_view edit_mode_name(EditMode mode);

// The buttons of the formula bar's row: beside the name box Cancel, Enter
// and Insert Function, and at the right end the expand button.
enum class FormulaBarButton : std::uint8_t { Cancel, Enter, InsertFunction, Expand };

// The open in-place edit of a text box's text.
struct TextBoxEdit {
  std::string text;
  std::string initial_text;  // the shape's text when the edit began
  SheetKey sheet;
  std::size_t cursor = 0;  // in characters; the editor widget's
  std::uint32_t shape_id = 0;
  bool just_opened = true;
  std::optional<Rect> editor_rect;  // where the editor was drawn last; none while scrolled out of view
  // On the Page Layout view's pages, every page's part of the editor as
  // last drawn (the box shows, and is edited, on each page it reaches).
  std::vector<Rect> editor_pieces;
  float scroll = 0;          // of the editor's text, in points
  float content_height = 0;  // of the editor's text when last drawn
};

// The open edit of one cell.
struct CellEditor {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string text;
  std::size_t cursor = 0;  // in characters
  bool typing = false;     // typing started the edit (its text replaced the content)
  bool formula_bar = false;
  std::optional<std::string> suggestion;  // AutoComplete from the column
  // The formula language of the interface when the edit began, as its byte.
  std::uint8_t formula_language = 0;
  // The other end of the selected text (a character index), while Shift
  // with the caret keys or Ctrl+A has selected some.
  std::optional<std::size_t> selection_anchor;
  bool wants_focus = true;         // the editor widget takes the keyboard
  bool wants_cursor_move = false;  // the widget's caret goes to `cursor`
  // Function-name completion: the offered names and the highlighted one.
  std::vector<std::string> completions;
  std::size_t completion_index = 0;
  // The input method's composition text, kept at the end of `text` while it lasts.
  std::optional<std::string> composition;
  // The bytes of `composition` the input method marks; none marks nothing.
  std::optional<std::pair<std::size_t, std::size_t>> composition_highlight;
  // The grid's input method began this edit and nothing is committed yet:
  // a composition cancelled now ends the edit with it.
  bool composing_for_grid = false;
  // The cell pointed at with the arrow keys in a formula, and the reference
  // text last written for it, which the next arrow replaces.
  std::optional<core::CellRef> pointed;
  std::optional<core::CellRef> point_anchor;                        // the fixed corner while Shift extends
  std::optional<std::pair<std::size_t, std::size_t>> pointed_span;  // bytes of the written reference
  std::optional<bool> pointed_lines;  // whole rows (true) or columns (false) pointed at by a header
  // The caret stands at the trailing edge of the character cluster before
  // it (rather than at the leading edge of the one after it): a place the
  // arrows reached where two directions meet. Kept for the caret and the
  // draft's size it was reached with, so that any other change ends it.
  std::optional<std::pair<std::size_t, std::size_t>> caret_trails;
};

// Where the last frame drew an editor's characters: the top-left of the
// caret before each character, then after the last; for clicks in the text.
struct EditorLayout {
  Rect area;
  float line_height = 0;
  std::vector<std::pair<float, float>> carets;
  // For each caret place, where the caret stands at the trailing edge of
  // the character cluster before it on its line (the right edge where that
  // reads left to right, the left where it reads right to left); empty
  // when every place's two edges meet (a text of one direction).
  std::vector<std::pair<float, float>> trailing{};
  bool right_to_left = false;  // the draft is drawn as a right-to-left paragraph
  // Whether each caret place lies between two character clusters (a caret
  // never stands inside one); empty when every place does.
  std::vector<bool> stops{};
  bool stop(std::size_t i) const { return i >= stops.size() || stops[i]; }
  // The lines as drawn, top to bottom: the bytes [begin, end) of the draft
  // each holds (the spaces at a break at the end of the line before it).
  std::vector<std::pair<std::size_t, std::size_t>> lines{};
  // The width its lines break at (0: at line feeds only), and the face
  // family and size in pixels where the draft is drawn in faces.
  float wrap_width = 0;
  std::string face_family{};
  float face_size = 0;
  float caret_width = 1.0f;  // the caret's line: a point, never under a pixel
};

// The rows of the name box's list of names, and its least width (points).
inline constexpr float kNameBoxListRow = 20.0f;
inline constexpr float kNameBoxListWidth = 180.0f;

// The open edits: a cell's (in place or in the formula bar) with the
// editors' layouts as the last frame drew them, and a text box's.
struct EditSession {
  EditMode edit_mode = EditMode::Ready;
  std::optional<CellEditor> cell_editor;
  // The editors as the last frame drew them, in the bar and over the cell,
  // and whether the primary button is selecting text in one of them.
  std::optional<EditorLayout> bar_editor_layout;
  std::optional<EditorLayout> cell_editor_layout;
  // The rows of the completion list as the last frame drew them, for clicks.
  std::vector<Rect> completion_rows;
  // The formula pop-up (completions or the argument hint) as the last frame drew it.
  std::optional<Rect> popup_area;
  bool editor_drag = false;
  bool pointing_drag = false;  // the pointer, held down, points at cells for a formula
  // The formula pop-up's argument tip as last drawn: the signature and its bold argument.
  std::optional<std::pair<std::string, std::string>> argument_tip;
  std::optional<TextBoxEdit> text_box_edit;
  bool focus_text_box_editor = false;  // the text box editor takes the keyboard next frame
  // A row typed with Tab from a single cell: the document, sheet and
  // column it started in, and the cell the last Tab landed on. Enter there
  // goes back to that column one row down; a move by other means leaves
  // the active cell elsewhere, and the run no longer counts.
  struct TabRun {
    std::uint64_t document = 0;
    std::uint32_t sheet = 0;
    std::int64_t start_col = 0;
    core::CellRef landed;
  };
  std::optional<TabRun> tab_run;
  // The selected object that typing was dropped at (it has no text to take
  // it): the status bar says so until another object or none is selected.
  std::optional<std::uint32_t> typing_dropped_at;
};

// The formula bar's row: the name box while it is being typed into
// (`name_box_fresh`: nothing typed yet, so the first text replaces what it
// showed), its list, and the places the frame recorded.
struct FormulaBarState {
  std::optional<std::string> name_box_draft;
  bool name_box_fresh = false;
  std::optional<Rect> name_box_area;  // recorded by the frame
  bool name_box_list_open = false;    // the arrow's list of defined names is shown
  std::optional<Rect> area;           // recorded by the frame: the formula box
  std::optional<Rect> panel;          // recorded by the frame: the whole row
  // The interface size the frame drew the row at (1 at 100 %): the name
  // box's arrow and list and the buttons follow it.
  float points = 1.0f;
  // What the frame drew of the formula box's text outside an edit: each
  // line as shown (with its "…" where it was cut short) and its box.
  struct ShownLine {
    std::string text;
    Rect box;
  };
  std::vector<ShownLine> shown_lines;
  // How each button's icon was drawn, Cancel, Enter, Insert Function and
  // the expand button in that order: its widest line, and the size of its
  // letters (the function sign's "fx").
  struct DrawnIcon {
    float stroke = 0;
    float text_size = 0;
  };
  std::vector<DrawnIcon> icons;
};

}  // namespace tabloom::gui
