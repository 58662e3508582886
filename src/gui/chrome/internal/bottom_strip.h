// The application's side of the window's bottom strip: presses and keys on
// the sheet tabs, their menu and the status bar turned into commands, and
// what the status bar reads each frame. Toolkit-free; the shell draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/grid/internal/accessibility.h"
#include "gui/chrome/sheet_tabs/internal/sheet_tabs.h"
#include "gui/chrome/status_bar/internal/status_bar.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct DisplayState;
struct EditSession;
struct HostServices;
struct InputEvent;
struct UiState;
namespace grid {
struct GridState;
}

// What the sheet tabs' presses and keys read and change: the program's
// calls, the engine, the tabs' state, the open edit (a formula pointing
// into another sheet keeps it open), the window's size and the frame's time.
struct SheetTabParts {
  AppCommands& commands;
  const engine::Engine& engine;
  SheetTabsState& tabs;
  const EditSession& editing;
  const DisplayState& display;
  double now_ms = 0;
};
// What the status bar's statistics and presses read and change: its state,
// the program's calls, the engine, the grid's gestures (a selecting drag's
// cells), the interface settings and the host's clipboard.
struct StatusBarParts {
  StatusBarState& bar;
  AppCommands& commands;
  const engine::Engine& engine;
  const grid::GridState& grid;
  const UiState& ui;
  const HostServices& host;
};

// Makes the sheet at `index` active: while a formula being edited waits
// for a reference the edit stays open and points into that sheet,
// otherwise an open edit is stored first.
void activate_sheet(const SheetTabParts& ctx, std::uint64_t index);

// The tabs' step of each frame: a rename whose sheet was deleted or hidden ends.
void sheet_tabs_frame(const SheetTabParts& ctx);
// A pointer event on the tab strip, its menu or list; true when it was theirs.
bool sheet_tabs_pointer(const SheetTabParts& ctx, const InputEvent& e);
// The wheel over the open tab menu scrolls its rows when it is taller than
// the window (never the sheet under it); false when the pointer is off it.
bool sheet_tab_menu_wheel(const SheetTabParts& ctx, const InputEvent& e);
// Keys and text while a tab is being renamed; true when they were taken.
bool sheet_tabs_keyboard(const SheetTabParts& ctx, const InputEvent& e);
// The open tab menu where it shows this frame (only while one is open).
TabMenuGeometry current_tab_menu_geometry(const SheetTabsState& tabs, const engine::Engine& engine,
                                          const DisplayState& display);
// Starts the rename of the sheet at `index`.
void begin_tab_rename(const SheetTabParts& ctx, std::uint64_t index);

// The status bar's texts: the mode and the notices after it; the
// statistics of the selection (asked of the engine only when the document,
// its revision or the selection changed); the zoom shown (the slider's while it
// is held) and the active sheet's view text.
std::vector<StatusNotice> status_left_texts(const engine::Engine& engine, const UiState& ui,
                                           const EditSession& editing);
std::vector<StatItem> status_stat_items_of(const StatusBarParts& ctx);
int status_zoom(const StatusBarState& bar, const engine::Engine& engine);
std::string_view status_view_text(const engine::Engine& engine);
// For `ui.inspect`: the tabs where the last frame drew them (with the label
// they are announced by), the rename draft, the open menu's rows, and the
// status bar's notices, statistics and zoom.
core::json::JsonValue bottom_strip_report(const SheetTabsState& sheet_tabs, const StatusBarState& status_bar,
                                          const engine::Engine& engine, const DisplayState& display);
// The sheet tabs (labelled by the sheet's name, the active one selected)
// and the strip's buttons where the last frame drew them, as accessibility
// nodes; none without a drawn strip.
std::vector<grid::AccessNode> tab_strip_access_nodes(const SheetTabsState& tabs);
// The accessible node id of a strip button ("tabs:previous" ...), and the
// node of the strip's item that holds the keyboard, if one does.
std::string_view tab_button_node_id(TabButton b);
std::optional<std::string> tab_strip_focus_node(const SheetTabsState& tabs);
// A pointer event on the status bar; true when it was the bar's.
bool status_bar_pointer(const StatusBarParts& ctx, const InputEvent& e);

}  // namespace tabloom::gui
