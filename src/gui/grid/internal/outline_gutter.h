// The outline gutters beside the grid's headers: the level buttons and the
// groups' expand and collapse buttons laid out from the sheet's row and
// column outline levels, the hit-test of a press on them, and the command
// each button stands for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/internal/rect.h"
#include "model/line_info.h"
#include "view/painter.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui {

class AppCommands;
struct EditSession;
struct Palette;

namespace grid {
class GridViewport;
struct SheetViewParts;
}  // namespace grid

// The grid on screen as the gutters see it: its whole rectangle (gutters and
// headers included), the row-outline gutter along its left edge and the
// column-outline gutter along its top edge, the headers beside them, and
// where the lines lie: the frame's viewport, or (without one) lines of one
// size from row 1 and column A.
struct OutlineFrame {
  Rect rect;
  float row_gutter_width = 0;
  float col_gutter_height = 0;
  float header_width = 0;
  float header_height = 0;
  float row_height = 20;
  float col_width = 64;
  float zoom = 1;  // the buttons' scale
  const grid::GridViewport* grid = nullptr;
};

enum class OutlineAxis : std::uint8_t { Rows, Columns };

// What an outline button does: show the outline down to `level` (a level
// button), or expand or collapse the group of lines `first`..`last`.
struct OutlineAction {
  OutlineAxis axis = OutlineAxis::Rows;
  std::optional<std::uint8_t> level;  // set for a level button
  std::uint32_t first = 0;
  std::uint32_t last = 0;  // inclusive
  std::uint8_t group_level = 0;
  bool collapsed = false;
  bool operator==(const OutlineAction&) const = default;
};

struct OutlineButton {
  Rect rect;
  OutlineAction action;
};

// Sizes at the buttons' scale s (the sheet's scale, at least 0.75): one
// column of the gutter per level, 15 × s points rounded to whole points;
// the buttons 4 points smaller, at least 7; their labels 10 × s points, at
// most 14.
float outline_step(float scale);
float outline_button_side(float scale);
float outline_label_size(float scale);

// The width (or height) a gutter needs for an axis whose deepest level is
// `max_level`: a column per level and one more for the level buttons, and
// 3 points; 0 without an outline.
float outline_gutter_extent(std::uint8_t max_level, float zoom);

// The buttons in layout order: the row outline's before the column
// outline's, within each the level buttons before the groups' buttons. Only
// groups whose button falls inside the viewport are laid out; none while
// the sheet hides its outline symbols.
std::vector<OutlineButton> outline_buttons(const OutlineFrame& viewport, const model::Sheet& sheet);

// The bracket of an expanded group along its detail lines, in the column of
// its level, ending at its button (or its summary line); `tick` marks the
// detail's first (summary after) or last line when that line is wholly in
// view. Collapsed groups have none.
struct OutlineLine {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::optional<std::array<float, 4>> tick;  // x0, y0, x1, y1: across the gutter, half a button long
  OutlineAxis axis = OutlineAxis::Rows;
};
std::vector<OutlineLine> outline_lines(const OutlineFrame& viewport, const model::Sheet& sheet);

// The action of the button under the point, each button grown by 1.5 points
// on every side, the first listed winning; none off the gutters or while the
// sheet hides its outline symbols.
std::optional<OutlineAction> outline_hit_test(const OutlineFrame& viewport, const model::Sheet& sheet,
                                              float x, float y);

// The gutters' colours in a palette: their ground, the separator along
// their inner edge, lines, labels and button outlines, and the buttons' face.
struct OutlinePalette {
  view::Rgba ground;
  view::Rgba separator;
  view::Rgba ink;
  view::Rgba button;
};
const OutlinePalette& outline_palette(bool dark);
OutlinePalette outline_palette(const Palette& palette);
// A button's face: filled with corners of one point's radius and outlined
// inside its edges with a 1-point line.
void paint_outline_button_face(view::Painter& painter, const view::RectF& r, const OutlinePalette& palette);

// The command a button stands for, with its parameters.
std::pair<std::string, core::json::JsonValue> outline_command(const OutlineAction& action);

// The widths of the row-outline and column-outline gutters a sheet needs
// at the zoom (0 for an axis without outline, or while the sheet hides its
// outline symbols); none for no sheet.
std::pair<float, float> outline_gutters_of(const model::Sheet* sheet, float zoom);
// The same from the deepest outline levels of the rows and the columns
// (`deepest_outline_level`, kept with the frame's line tables: walking every
// line record of a big sheet for each viewport made frames slow).
std::pair<float, float> outline_gutters_of(const model::Sheet* sheet, std::uint8_t rows_level,
                                           std::uint8_t cols_level, float zoom);
// The deepest outline level among the lines (at most 7).
std::uint8_t deepest_outline_level(const model::LineMap& lines);
// The gutters' view of a frame's viewport (which must outlive it).
OutlineFrame outline_frame_of(const grid::GridViewport& viewport);
// A primary press on an outline button runs its command (before the grid's
// other pointer handling), after storing an open cell edit; false when no
// button is there.
bool press_on_outline_gutter(const grid::SheetViewParts& parts, const EditSession& editing,
                             AppCommands& commands, float x, float y);

}  // namespace tabloom::gui
