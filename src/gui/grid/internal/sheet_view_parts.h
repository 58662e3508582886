// The parts of the application that place the active sheet's cells on the
// screen, for the functions that read where a cell is shown: in the grid
// of the sheet view, or on a page of the Page Layout view; and the parts
// the sheet view's frame steps and input change.
#pragma once

#include <memory>
#include <optional>

#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {
class AppCommands;
struct DisplayState;
struct EditSession;
struct FrameClock;
struct HostServices;
struct SheetViewRequests;
struct UiState;
struct UserMessages;
struct WindowRequests;
}  // namespace tabloom::gui

namespace tabloom::gui::objects {
struct ObjectLayer;
}  // namespace tabloom::gui::objects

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

// What the sheet view's frame steps, its input and the Page Layout view
// work with and change: the program's calls, the engine, the grid's state,
// the sheet view's requests, the interface state, the open edit, the
// window's requests, the messages, the frame clock, what the window last
// reported and the desktop's services; what floats over
// the cells and the Page Layout view's state, each made when first needed;
// the slot the bottom strip drew for the horizontal bar; and whether
// control requests are waiting (animations then jump to their end).
struct GridParts {
  AppCommands& commands;
  engine::Engine& engine;
  GridState& grid;
  SheetViewRequests& sheet_view;
  UiState& ui;
  EditSession& editing;
  WindowRequests& window;
  UserMessages& messages;
  FrameClock& clock;
  const DisplayState& display;
  const HostServices& host;
  std::shared_ptr<objects::ObjectLayer>& objects;
  std::shared_ptr<page_layout::PageLayoutState>& pages;
  std::optional<Rect> bar_slot;
  bool settle_now = false;
  SheetViewParts view() const { return SheetViewParts{engine, grid, sheet_view, ui, bar_slot, pages.get()}; }
};

}  // namespace tabloom::gui::grid
