// Where a text box being edited shows over the sheet view: its editor's
// rectangle over the grid or its pieces on the Page Layout view's pages,
// the viewport placing the box, the wheel over the editor and a press on
// the box. The editing itself is the editor's (editor/internal/text_box_edit.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/rect.h"
#include "view/types.h"

namespace tabloom::model {
struct Anchor;
}  // namespace tabloom::model

namespace tabloom::gui {

struct EditSession;
struct InputEvent;
struct WindowRequests;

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
// The pointer is over the editor as last drawn: the wheel scrolls its text
// and a press there keeps the edit.
bool pointer_over_text_box_editor(const grid::SheetViewParts& parts, const EditSession& editing, float x,
                                  float y);
// A wheel turn over the editor scrolls its text and not the sheet (Ctrl's
// zoom does nothing there); false when the pointer is not over it.
bool text_box_wheel(const grid::SheetViewParts& parts, EditSession& editing, WindowRequests& window,
                    const InputEvent& e);

// The viewport that places a text box anchored at `anchor`: the grid's,
// or on the Page Layout view's pages that of the page showing its cell;
// none when no page laid out holds it.
std::optional<grid::GridViewport> text_box_viewport(const grid::SheetViewParts& parts,
                                                    const model::Anchor& anchor);

// Where an object anchored at `anchor` lies over the grid drawn in `area`
// (the cell's corner plus the offsets, at the grid's zoom); none when its
// width or height is not a positive finite number.
std::optional<Rect> anchor_screen_rect(const grid::SheetViewParts& parts, const model::Anchor& anchor);
// A primary press at the point on the text box `id` (found by the objects'
// hit test): a double press opens its edit, a single one selects it (the
// edit of that box goes on when the press is inside its editor and is
// stored when on its rim).
bool press_on_text_box(const TextBoxEditParts& p, const grid::SheetViewParts& parts, std::uint32_t id,
                       float x, float y, bool double_press);

}  // namespace tabloom::gui
