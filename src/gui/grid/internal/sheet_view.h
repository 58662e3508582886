// The sheet view's layout in the panel (the cell area, the vertical
// scrollbar strip at the side and the horizontal one at the bottom) and the
// viewport the application's parts stand for now. Its frame steps, input
// and painting are the composed sheet view's (sheet/internal/sheet_frame.h).
#pragma once

#include <cstdint>
#include <optional>

#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/events.h"
#include "model/fill.h"
#include "model/theme.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::engine {
class Engine;
struct Document;
}  // namespace tabloom::engine

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui::grid {

struct ZoomGesture;

inline constexpr float kScrollbarSize = 14.0f;  // points
// One wheel notch scrolls three default rows at 100 %.
inline constexpr float kWheelNotch = 48.0f;

struct SheetViewLayout {
  view::RectF view;                        // headers, gutters and cells
  std::optional<view::RectF> vertical_bar;  // at the right, or left on a right-to-left sheet
  std::optional<view::RectF> horizontal_bar;
};
// `slot`: where the window's bottom strip leaves room for the horizontal
// bar beside the sheet tabs; with one the cells and the vertical bar keep
// the area's whole height. The bars are `kScrollbarSize` points thick at
// `pixels_per_point` (the interface size).
SheetViewLayout lay_out_sheet_view(const Rect& area, bool right_to_left, bool vertical, bool horizontal,
                                   const std::optional<Rect>& slot = std::nullopt, float pixels_per_point = 1);
// The viewport the application's state stands for now (the grid area of the
// last frame, the active sheet and its scroll); none before a frame placed
// the grid or without a sheet. Builds the sheet's line tables only when the
// document changed.
std::optional<GridViewport> current_viewport(const SheetViewParts& parts);

// The engine's active document and its active sheet; both null without one.
struct ActiveSheet {
  const engine::Document* doc = nullptr;
  const model::Sheet* sheet = nullptr;
};
ActiveSheet active_sheet_of(const engine::Engine& engine);
// The zoom gesture was begun on the document's active sheet.
bool gesture_belongs(const ZoomGesture& g, const engine::Document& doc);

}  // namespace tabloom::gui::grid
