// The in-place edit of a text box's text: begun from the grid, stored as one
// shape.setText when it changed, or dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/types.h"

namespace tabloom::model {
struct Anchor;
}  // namespace tabloom::model

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui::grid {
class GridViewport;
struct SheetViewParts;
}  // namespace tabloom::gui::grid

namespace tabloom::gui {

class AppCommands;
struct EditSession;
struct InputEvent;
struct Rect;
struct SheetViewRequests;
struct UserMessages;
struct WindowRequests;

inline constexpr const char* kTextBoxTitle = "Text Box";

// What opening, typing into and storing a text box's edit reads and
// changes: the program's calls, the engine, the edit session, the sheet
// view's selection and the message box.
struct TextBoxEditParts {
  AppCommands& commands;
  const engine::Engine& engine;
  EditSession& editing;
  SheetViewRequests& sheet_view;
  UserMessages& messages;
};

// Opens the edit of the text box `shape_id` on the active sheet, after
// storing any open cell draft or text-box edit; false when nothing opened.
bool begin_text_box_edit(const TextBoxEditParts& p, std::uint32_t shape_id);
// Ends the open edit, writing its text when it changed; on an error the
// edit stays open and the error text is returned.
std::optional<std::string> commit_text_box_edit(AppCommands& commands, const engine::Engine& engine,
                                                EditSession& editing);
void cancel_text_box_edit(EditSession& editing);
// Ends, silently, an edit on the active sheet whose text box is gone (deleted
// or no longer a text box); true when it did.
bool drop_edit_of_missing_text_box(EditSession& editing, const engine::Engine& engine);
// An edit is open for that shape on the active sheet.
bool is_editing_text_box(const EditSession& editing, const engine::Engine& engine, std::uint32_t shape_id);
// The most a text box holds, in UTF-16 units as the workbook counts them.
inline constexpr std::size_t kTextBoxMostUnits = 32'767;
// The part of `typed` that fits after `text` within that limit, cut
// between characters (a character past the basic plane takes two units).
std::string_view text_box_room_for(std::string_view text, std::string_view typed);
// A key or text while a text box is edited (typing stops at the limit): Escape drops the edit,
// Ctrl+Enter stores it (a failure in the "Text Box" message box), Enter
// breaks the line; Ctrl+S saves the workbook (Ctrl+Shift+S: Save As)
// without typing anything.
void text_box_input(const TextBoxEditParts& p, const InputEvent& e);

// The editor of a text box: 4 points inside the box (a box of no height
// counts as one unit high), cut at the cell area, mirrored on a
// right-to-left sheet; none when nothing of it shows.
std::optional<view::RectF> text_box_editor_rect(const grid::GridViewport& v, const model::Anchor& anchor);
// Where the editor of a box shows: each part lays the text out in `layout`
// and shows what falls inside `clip`. On the grid that is the one editor
// rectangle above (laid out where it shows); on the Page Layout view's
// pages one part for each page the box reaches, each laid out over the
// whole box as that page places it and cut at the page's cells, so the
// text runs on from page to page as the box's own text does. Empty when
// nothing of the box shows.
struct TextBoxEditorPiece {
  view::RectF layout;
  view::RectF clip;
};
std::vector<TextBoxEditorPiece> text_box_editor_pieces(const grid::SheetViewParts& parts,
                                                       const grid::GridViewport& grid_view,
                                                       const model::Anchor& anchor);
// The editor's text size: 14 × the viewport's zoom.
float text_box_editor_font_size(float zoom);
// The pointer is over the editor as last drawn: the wheel scrolls its text
// and a press there keeps the edit.
bool pointer_over_text_box_editor(const grid::SheetViewParts& parts, const EditSession& editing, float x, float y);
// A wheel turn over the editor scrolls its text and not the sheet (Ctrl's
// zoom does nothing there); false when the pointer is not over it.
bool text_box_wheel(const grid::SheetViewParts& parts, EditSession& editing, WindowRequests& window,
                    const InputEvent& e);

// The viewport that places a text box anchored at `anchor`: the grid's,
// or on the Page Layout view's pages that of the page showing its cell;
// none when no page laid out holds it.
std::optional<grid::GridViewport> text_box_viewport(const grid::SheetViewParts& parts, const model::Anchor& anchor);

// Where an object anchored at `anchor` lies over the grid drawn in `area`
// (the cell's corner plus the offsets, at the grid's zoom); none when its
// width or height is not a positive finite number.
std::optional<Rect> anchor_screen_rect(const grid::SheetViewParts& parts, const model::Anchor& anchor);
// A primary press at the point on the text box `id` (found by the objects'
// hit test): a double press opens its edit, a single one selects it (the
// edit of that box goes on when the press is inside its editor and is
// stored when on its rim).
bool press_on_text_box(const TextBoxEditParts& p, const grid::SheetViewParts& parts, std::uint32_t id, float x, float y,
                       bool double_press);

}  // namespace tabloom::gui
