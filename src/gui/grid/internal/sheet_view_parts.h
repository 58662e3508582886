// The parts of the application that place the active sheet's cells on the
// screen, for the functions that read where a cell is shown: in the grid
// of the sheet view, or on a page of the Page Layout view.
#pragma once

#include <optional>

#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {
struct SheetViewRequests;
struct UiState;
}  // namespace tabloom::gui

namespace tabloom::gui::page_layout {
struct PageLayoutState;
}  // namespace tabloom::gui::page_layout

namespace tabloom::gui::grid {

struct GridState;

// The engine's active sheet, the grid's line tables and gestures, where the
// frame put the sheet view and the scroll kept for each sheet, the
// interface's scale, the slot the bottom strip drew for the horizontal bar,
// and the Page Layout view's pages (none before that view was first painted;
// a press there records the page it began on).
struct SheetViewParts {
  const engine::Engine& engine;
  GridState& grid;
  const SheetViewRequests& sheet_view;
  const UiState& ui;
  std::optional<Rect> bar_slot;
  page_layout::PageLayoutState* pages = nullptr;
};

}  // namespace tabloom::gui::grid
