// Drawing the formula editor's text over the toolkit's draw lists: coloured
// reference runs, the composition underlined, the caret and the
// AutoComplete rest. Included only by the shell's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/internal/rect.h"

struct ImDrawList;

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::view {
struct FontSpec;
class TextMeasure;
}  // namespace tabloom::view

namespace tabloom::gui {

struct EditSession;
struct WindowRequests;

// What the open edit is drawn from and what its drawing notes: the
// workbooks, the edit (its layout, completion rows and argument tip are
// noted there), the window's requests (the caret for the input method) and
// whether the interface is dark.
struct EditorSurface {
  const engine::Engine& engine;
  EditSession& editing;
  WindowRequests& window;
  bool dark = false;
};

// How a draft over its cell breaks into lines: measured as the grid
// measures the cell's text, at the width the cell's layout breaks a
// wrapped text at (0: at line feeds only), its lines starting `text_left`
// from the box's left edge where it wraps, as the cell's lines do.
struct CellDraftLines {
  const view::TextMeasure& measure;
  float wrap_width = 0.0f;
  float text_left = 0.0f;
};

// The open edit's text in the rectangle, in the formula bar or over the
// cell; `wrap` lets the expanded bar break long formulas at its width.
// Every line breaks and orders its pieces as the program lays out a
// cell's text. Over the cell the draft takes the cell's font (`cell_font`,
// its size in pixels on screen) and lines (`cell_lines`) and, where the
// cell would, the faces the cell draws its text in; the bar draws in the
// interface font, and in the same faces where that font cannot show the
// draft whole.
void draw_formula_editor(const EditorSurface& surface, ImDrawList* dl, const Rect& area, bool in_formula_bar,
                         bool wrap, std::uint32_t text_colour, const view::FontSpec* cell_font = nullptr,
                         const CellDraftLines* cell_lines = nullptr);

// One line of the formula bar's text outside an edit as it was drawn: its
// text (ending with "…" where it was cut short) and its box.
struct BarTextLine {
  std::string text;
  Rect box;
};

// The formula bar's text outside an edit, in `area`. Collapsed, its first
// line on the area's middle; expanded, from the area's top, a line too wide
// broken after its last space that fits (between character clusters in a
// word wider than the area), as many lines as the area holds. A line cut short (too wide for a collapsed
// bar, or the last the area holds with more after it) ends with "…" after
// whole characters. A line the interface font cannot show whole is drawn
// in the faces its cell's page takes, as the bar's editor draws it.
std::vector<BarTextLine> draw_bar_text(ImDrawList* dl, const Rect& area, std::string_view text,
                                       std::uint32_t text_colour, bool expanded);

// A text box's text in its frame, wrapped at its width. With `caret` (a
// character index) the text is the open edit's, and the caret is drawn
// there for the input method's window (noted in `window`).
// Returns the text's height; `scroll` moves it up by that many points.
float draw_text_box_text(WindowRequests& window, ImDrawList* dl, const Rect& area, std::string_view text,
                         std::optional<std::size_t> caret, std::uint32_t text_colour, float scroll = 0.0f);

// Below the active editor: the completion list, or the argument hint of the
// call around the caret; kept inside `bounds`.
void draw_formula_popup(const EditorSurface& surface, ImDrawList* dl, const Rect& editor, const Rect& bounds);

}  // namespace tabloom::gui
